#pragma once

#include "platform/bac/sepa/TSepaVersion.h"

#include <QByteArray>
#include <QString>

#include <cstring>
#include <string_view>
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
    // The same appended to pText, whose storage is reused when it has room.
    static void AppendTransactionUtf8(QByteArray& pText, const TSepaTransaction& pTransaction,
                                      TSepaVersion pVersion);
    // The whole document as text, with its XML declaration.
    static QString DocumentXml(const TSepaDocument& pDocument);

private:
    // Writes into pText instead of a device, on one line.
    explicit TSepaXmlWriter(QByteArray* pText, TSepaVersion pVersion);

    // The emitter: elements, attributes and escaped text into fBuffer. Names are views of
    // literals or of fNames, so that their length is known where they are written.
    void Open(std::string_view pName);
    void Attribute(std::string_view pName, const QString& pValue);
    void Close();
    void AppendEscaped(const QString& pText);
    void CloseStartTag();
    void NewLine(int pLevel);
    // A child element of the open one, started: indentation, "<" and the name.
    void StartChild(std::string_view pName);
    void EndTag(std::string_view pName);
    // Inside an element whose children stay on its line (a transaction), a fixed run of start or
    // end tags is copied as one piece instead of element by element: about a hundred and fifty
    // instructions less per element, for every element of every payment.
    bool InlineHere() const { return !fStack.empty() && fStack.back().fInline; }
    // Completes the inline parent's start tag and counts it as having children, as StartChild
    // does for one element; the literal tags follow.
    void BeginInlineChildren();
    // "<pName>value</pName>" between the literal start tags pOpen and end tags pClose of its
    // wrappers, inside an inline element.
    void WriteInlineText(std::string_view pOpen, std::string_view pName, const QString& pValue,
                         std::string_view pClose);

    // The bytes go straight into fBuffer's storage, which is kept at its full capacity while
    // writing: Qt's append costs about a hundred instructions per call, and a transaction takes
    // some hundred of them. Sync gives fBuffer its real size again.
    char* Room(qsizetype pBytes)
    {
        if (fEnd - fPos < pBytes)
            Grow(pBytes);
        return fPos;
    }
    void Put(char pChar) { *Room(1) = pChar, ++fPos; }
    void Put(std::string_view pText)
    {
        const qsizetype size = qsizetype(pText.size());
        std::memcpy(Room(size), pText.data(), size_t(size));
        fPos += size;
    }
    void Grow(qsizetype pBytes);
    void Sync();

    void WriteText(std::string_view pName, const QString& pValue);
    void WriteText(std::string_view pName, std::string_view pValue);
    void WriteOptionalText(std::string_view pName, const QString& pValue);
    // A party: its name, then what was carried through for it from a file (address, id).
    void WriteNamed(std::string_view pElement, const QString& pName,
                    const std::vector<TSepaElement>& pExtras);
    void WriteOptionalNamed(std::string_view pElement, const QString& pName,
                            const std::vector<TSepaElement>& pExtras);
    void WriteExtras(std::string_view pParty, const std::vector<TSepaElement>& pExtras);
    void WriteElement(const TSepaElement& pElement, const QString& pName);
    void WriteAgent(std::string_view pElement, const QString& pBic, bool pNotProvidedAllowed);
    void WriteAmount(std::string_view pName, const TSepaTransaction& pTransaction);
    // pElement empty: the identification without an element of its own around it.
    void WriteSchemeId(std::string_view pElement, const QString& pId);
    void WriteRemittance(const TSepaTransaction& pTransaction);
    // The payment's ids, first in a transaction.
    void WritePaymentId(const TSepaTransaction& pTransaction);
    void WriteTransferTransaction(const TSepaTransaction& pTransaction);
    void WriteDebitTransaction(const TSepaTransaction& pTransaction);
    void WriteMandate(const TSepaTransaction& pTransaction);
    void FlushIfFull();

    struct TFrame
    {
        std::string_view fName;
        bool fHasChild;
        bool fInline; // children on the same line
    };
    QByteArray fOwnBuffer;
    QByteArray& fBuffer;  // UTF-8; full chunks go to fDevice
    char* fPos = nullptr; // the next byte to write in fBuffer
    char* fEnd = nullptr; // the end of fBuffer's storage
    QIODevice* fDevice = nullptr;
    bool fDeviceError = false;
    bool fIndent = false;
    bool fStartTagOpen = false;
    std::vector<TFrame> fStack;
    std::vector<QByteArray> fNames; // of open carried elements, which fStack points into
    const TSepaVersionInfo& fInfo;
};
