#pragma once

#include "platform/bac/sepa/TSepaVersion.h"

#include <QXmlStreamWriter>

#include <memory>

class QIODevice;
struct TSepaDocument;
struct TSepaGroupHeader;
struct TSepaPaymentInfo;
struct TSepaTransaction;

// Writes SEPA documents as a stream, element by element, so that a file of any size never
// exists as a whole in memory: either a complete document, or head, blocks and transactions one
// at a time. Output is UTF-8 without byte-order mark; amounts have "." and exactly two
// decimals; dates are ISO; every text passes the SEPA character rules (TSepaText) first.
class TSepaXmlWriter
{
public:
    // pIndent: one element per line, indented by two blanks.
    TSepaXmlWriter(QIODevice* pDevice, TSepaVersion pVersion, bool pIndent = true);
    ~TSepaXmlWriter();

    void WriteDocument(const TSepaDocument& pDocument);

    // Streaming: BeginDocument, then per block BeginPaymentInfo, WriteTransaction for each
    // payment and EndPaymentInfo, then EndDocument. The totals of header and blocks are written
    // as they stand at their Begin call (a header without a count says 0 transactions), so a
    // streaming caller sets them beforehand.
    void BeginDocument(const TSepaGroupHeader& pHeader, qint64 pComputedCount = 0);
    void BeginPaymentInfo(const TSepaPaymentInfo& pBlock);
    void WriteTransaction(const TSepaTransaction& pTransaction);
    void EndPaymentInfo();
    void EndDocument();

    // True when the device refused a write.
    bool HasError() const;

    // One transaction element on one line, without namespace: "<CdtTrfTxInf>...</CdtTrfTxInf>".
    static QString TransactionXml(const TSepaTransaction& pTransaction, TSepaVersion pVersion);
    // The whole document as text, with its XML declaration.
    static QString DocumentXml(const TSepaDocument& pDocument);

private:
    TSepaXmlWriter(QString* pText, TSepaVersion pVersion);

    void WriteText(const QString& pName, const QString& pValue);
    void WriteOptionalText(const QString& pName, const QString& pValue);
    void WriteNamed(const QString& pElement, const QString& pName);
    void WriteAgent(const QString& pElement, const QString& pBic, bool pNotProvidedAllowed);
    void WriteAmount(const QString& pName, const TSepaTransaction& pTransaction);
    void WriteCreditorId(const QString& pElement, const QString& pCreditorId);
    void WriteRemittance(const TSepaTransaction& pTransaction);
    void WriteTransferTransaction(const TSepaTransaction& pTransaction);
    void WriteDebitTransaction(const TSepaTransaction& pTransaction);
    void WriteMandate(const TSepaTransaction& pTransaction);

    QXmlStreamWriter fWriter;
    const TSepaVersionInfo& fInfo;
};
