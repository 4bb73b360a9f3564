#pragma once

#include "core/files/TSpillBuffer.h"
#include "core/rtl/Currency.h"
#include "payments/records/TBookingType.h"
#include "payments/records/TMandateType.h"
#include "payments/records/TSEPAStandard.h"
#include "payments/storage/TDatasetIDList.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QDate>
#include <QList>
#include <QString>

#include <memory>

class IBACAccount1;
class IBACSepaMessage1;
class IBookingData;
class ISettingsAccountData;

// Turns the open bookings of one own account into one SEPA payment-initiation document: it
// chooses the pain version, feeds the banking component's message the ordering account, checks
// what the user can fix and patches single elements before the file is written. The bookings are
// handed over one by one (NextOrder), so the caller decides where they come from.
class TSEPAXMLFile
{
public:
    TSEPAXMLFile(std::shared_ptr<ISettingsAccountData> pAccount, int pRowCount);
    virtual ~TSEPAXMLFile();

    TSEPAXMLFile(const TSEPAXMLFile&) = delete;
    TSEPAXMLFile& operator=(const TSEPAXMLFile&) = delete;

    virtual void Start();
    virtual void NextOrder(const IBookingData& pBooking) = 0;
    virtual void Finish();
    virtual void Save() = 0;

    // The pain version for a booking type, the account's version index (0 to 3) and the versions
    // the bank accepts; empty when the bank does not list it.
    static QString GetSepaDescriptor(TBookingType pBookingType, int pPainVersionIndex,
                                     const TSEPAStandards& pSupported);
    // The format a descriptor names; raises ESEPAException for one it does not know.
    static TSEPAStandard FormatOfDescriptor(const QString& pDescriptor);
    // The business-transaction segment for a message of this kind.
    static QString GetInitialSegmentString(TBookingType pBookingType, bool pSingle, bool pCOR1,
                                           bool pB2B);
    // Upper case, umlauts spelled out (or shortened when spelling them out makes the text longer
    // than pMaxLength) and every character outside the SEPA character set dropped. The text is
    // not cut.
    static QString ReplaceOrRemoveInvalidChars(const QString& pText, int pMaxLength);
    // An amount as the document writes it: two decimals and a point.
    static QString AmountText(Currency pAmount);

    bool AsDebit() const { return fAsDebit; }
    void SetAsDebit(bool pAsDebit) { fAsDebit = pAsDebit; }
    bool B2BDebit() const { return fB2BDebit; }
    void SetB2BDebit(bool pB2BDebit) { fB2BDebit = pB2BDebit; }
    bool COR1Debit() const { return fCOR1Debit; }
    void SetCOR1Debit(bool pCOR1Debit) { fCOR1Debit = pCOR1Debit; }
    Currency ControlSum() const { return fControlSum; }
    // Counter-party IBANs of the written orders in Windows-1252 (one byte a character, as the
    // digest of an export reads them), concatenated in the order written. Kept beside memory, not
    // in it: a file of a hundred thousand orders has over two megabytes of them.
    const TSpillBuffer& ConcatIban() const { return fConcatIban; }
    QDate Date() const { return fDate; }
    void SetDate(const QDate& pDate) { fDate = pDate; }
    TBookingType TransactionType() const { return fTransactiontype; }
    void SetTransactionType(TBookingType pType) { fTransactiontype = pType; }
    // Not owned; receives the database ids of the bookings that were skipped as invalid.
    TDatasetIDList* InvalidIDList() const { return fInvalidIDList; }
    void SetInvalidIDList(TDatasetIDList* pList) { fInvalidIDList = pList; }
    const QString& Path() const { return fPath; }
    void SetPath(const QString& pPath) { fPath = pPath; }
    const QString& PmtInfId() const { return fPmtInfId; }
    void SetPmtInfId(const QString& pPmtInfId);
    bool BtchBookg() const { return fBtchBookg; }
    void SetBtchBookg(bool pBtchBookg) { fBtchBookg = pBtchBookg; }
    int TransactionsCount() const { return fTransactionCount; }
    TMandateType SequenceType() const { return fSequenceType; }
    void SetSequenceType(TMandateType pType) { fSequenceType = pType; }
    TSEPAStandard Format() const { return fFormat; }
    const std::shared_ptr<IBACSepaMessage1>& Message() const { return fSEPAMessage; }

protected:
    bool IsDebit() const { return fTransactiontype == btDebit; }
    // The root element below Document: "CstmrCdtTrfInitn", "CstmrDrctDbtInitn" or, for the
    // first generation, the descriptor itself.
    QString RootName() const;
    // Gives the message the date of a payment block: a debit's as it is, a transfer's when it
    // lies after today, else "at once".
    void ApplyExecutionDate(const QDate& pDate);
    // Adds a written order's IBAN to ConcatIban.
    void AddConcatIban(const QByteArray& pIban);

    std::shared_ptr<IBACSepaMessage1> fSEPAMessage;
    TBookingType fTransactiontype = btTransfer;
    int fInvalidTransactionCount = 0;
    int fTransactionCount = 0;
    Currency fControlSum;
    TSpillBuffer fConcatIban;
    std::shared_ptr<ISettingsAccountData> fAccount;
    int fRowCount = 0;
    QString fPath;
    bool fB2BDebit = false;
    bool fCOR1Debit = false;
    QDate fDate;
    TDatasetIDList* fInvalidIDList = nullptr;
    TSEPAStandard fFormat = ss001X02;
    bool fAsDebit = false;
    QString fPmtInfId;
    bool fBtchBookg = true;
    std::shared_ptr<IBACAccount1> fToAccount;
    TMandateType fSequenceType = mtOneOff;

private:
    // Raises ESEPAPredictableException when the account's BIC is not the one of its IBAN's bank.
    void CheckOwnBIC() const;
    void InitateSEPAMessage();
    void WriteSequenceType();
};
