#pragma once

#include "platform/bac/sepa/TSepaVersion.h"

#include <QByteArray>
#include <QString>

#include <vector>

class QIODevice;
struct TSepaDocument;
struct TSepaElement;
struct TSepaGroupHeader;
struct TSepaPaymentInfo;
struct TSepaTransaction;

// Writes SEPA documents as a stream, element by element, so that a file of any size never
// exists as a whole in memory: either a complete document, or head, blocks and transactions one
// at a time. Output is UTF-8 without byte-order mark; amounts have "." and exactly two
// decimals; dates are ISO; free text is cleaned by the SEPA character rules (TSepaText) and an
// identifier that does not fit them raises the component's error instead of being changed.
// Head and blocks are indented, each transaction takes one line: readable, and small enough
// that files of hundreds of thousands of payments stay quick to write and to read. The XML is
// emitted by hand: the values are ASCII after the character rules, and a general XML writer
// spent more time per element than a file of 100,000 payments may take in all.
class TSepaXmlWriter
{
public:
    // pIndent: head and blocks one element per line, indented by two blanks.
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

    // Hands what is buffered to the device (EndDocument does it too).
    void Flush();
    // True when the device refused a write.
    bool HasError() const;

    // One transaction element on one line, without namespace: "<CdtTrfTxInf>...</CdtTrfTxInf>".
    static QString TransactionXml(const TSepaTransaction& pTransaction, TSepaVersion pVersion);
    static QByteArray TransactionUtf8(const TSepaTransaction& pTransaction, TSepaVersion pVersion);
    // The whole document as text, with its XML declaration.
    static QString DocumentXml(const TSepaDocument& pDocument);

private:
    // Writes into pText instead of a device, on one line.
    explicit TSepaXmlWriter(QByteArray* pText, TSepaVersion pVersion);

    // The emitter: elements, attributes and escaped text into fBuffer.
    void Open(const char* pName);
    void Attribute(const char* pName, const QString& pValue);
    void Close();
    void AppendEscaped(const QString& pText);
    void CloseStartTag();
    void NewLine(int pLevel);

    void WriteText(const char* pName, const QString& pValue);
    void WriteOptionalText(const char* pName, const QString& pValue);
    // A party: its name, then what was carried through for it from a file (address, id).
    void WriteNamed(const char* pElement, const QString& pName,
                    const std::vector<TSepaElement>& pExtras);
    void WriteOptionalNamed(const char* pElement, const QString& pName,
                            const std::vector<TSepaElement>& pExtras);
    void WriteExtras(const char* pParty, const std::vector<TSepaElement>& pExtras);
    void WriteElement(const TSepaElement& pElement, const QString& pName);
    void WriteAgent(const char* pElement, const QString& pBic, bool pNotProvidedAllowed);
    void WriteAmount(const char* pName, const TSepaTransaction& pTransaction);
    void WriteSchemeId(const char* pElement, const QString& pId);
    void WriteRemittance(const TSepaTransaction& pTransaction);
    void WriteTransferTransaction(const TSepaTransaction& pTransaction);
    void WriteDebitTransaction(const TSepaTransaction& pTransaction);
    void WriteMandate(const TSepaTransaction& pTransaction);
    void FlushIfFull();

    struct TFrame
    {
        const char* fName;
        bool fHasChild;
        bool fInline; // children on the same line
    };
    QByteArray fOwnBuffer;
    QByteArray& fBuffer; // UTF-8; full chunks go to fDevice
    QIODevice* fDevice = nullptr;
    bool fDeviceError = false;
    bool fIndent = false;
    bool fStartTagOpen = false;
    std::vector<TFrame> fStack;
    std::vector<QByteArray> fNames; // of open carried elements, which fStack points into
    const TSepaVersionInfo& fInfo;
};
