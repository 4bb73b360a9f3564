#pragma once

#include "payments/records/TBookingType.h"
#include "payments/storage/TDBOperation.h"
#include "payments/storage/TDatasetIDList.h"
#include "payments/storage/TRecordSet.h"
#include "payments/storage/TransactionExecuteType.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <optional>

// The execution date that fits bookings seen one by one: the latest of their dates for debits,
// the earliest for transfers; now when that lies in the past, today's start without bookings.
class TFittingTransactionDate
{
public:
    explicit TFittingTransactionDate(bool pDebit) : fDebit(pDebit) {}
    void Add(const QDateTime& pDate)
    {
        fAny = true;
        if (!fFitting.isValid() || (fDebit ? pDate > fFitting : pDate < fFitting))
            fFitting = pDate;
    }
    bool Empty() const { return !fAny; }
    QDateTime Result() const;

private:
    bool fDebit;
    bool fAny = false;
    QDateTime fFitting;
};

// The data module's datasets that windows, exports and print code bind to: the open bookings of
// the current account (option KontoAktuell), the own accounts, the templates and the manually
// entered bank codes, with their handlers and the running sum; and the operations on bookings
// held in datasets: marking them processed, clearing history or open bookings, dates of a set.
// User-interface thread only; the connection must outlive the object.
class TDatamodBookings
{
public:
    // Without a connection until SetConnection.
    TDatamodBookings();
    explicit TDatamodBookings(const QSqlDatabase& pConnection);
    ~TDatamodBookings();
    TDatamodBookings(const TDatamodBookings&) = delete;
    TDatamodBookings& operator=(const TDatamodBookings&) = delete;

    // Closes the datasets and puts them on pConnection (an invalid one while disconnected), with
    // the statements for KontoAktuell.
    void SetConnection(const QSqlDatabase& pConnection);

    TRecordSet& BetterADODataSetBuchungen() { return fBuchungen; }
    TRecordSet& BetterADODataSetEinst() { return fEinst; }
    TRecordSet& BetterADODataSetVorlagen() { return fVorlagen; }
    TRecordSet& BetterADODataSetBLZ() { return fBLZ; }

    // Sets the statements of the open bookings and templates for KontoAktuell.
    void SetCommandTexts();
    // Opens the accounts first (which may switch the current account), then the others; the open
    // bookings and the templates only while they are to be opened with the others.
    void OpenDatasets();
    // A run without windows never shows the open bookings, so it does not read them all when it
    // connects; the main window opens them when it comes up.
    void SetOpenBookingsWithDatasets(bool pOpen) { fOpenBookingsWithDatasets = pOpen; }
    // Likewise the templates, which only the windows show and use: reading them groups every
    // booking of the account.
    void SetOpenTemplatesWithDatasets(bool pOpen) { fOpenTemplatesWithDatasets = pOpen; }
    void CloseDatasets();
    // After KontoAktuell changed: the open bookings and templates of the new account, reopened
    // when they were open.
    void ReopenForCurrentAccount();

    // Edit, post or delete the current open booking. A change the database refuses, or one that
    // meets a row another user deleted, reads the open bookings again and raises
    // EMultiUserDatabaseException; the user is told when the main window is on screen. With more
    // than one user on the file the bookings are read again after every post.
    void DoDBStateChange(TDBOperation pOperation);
    void DoEdit() { DoDBStateChange(dboEdit); }
    void DoPost() { DoDBStateChange(dboPost); }
    void DoDelete() { DoDBStateChange(dboDelete); }
    // Opens a closed set and puts it into edit state unless it is editing or inserting.
    static void EnsureDataSetInEditMode(TRecordSet& pDataSet);
    // Writes pType into the current open booking as its DTA fields (Lastschrift,
    // Zahlungsschluessel for the current account's debit kind) and the template flag the options
    // restore; the row is left unposted.
    void SetTransactiontype(TBookingType pType);
    // Stores one column of the current account's row through the accounts dataset and drops the
    // cached current account, so that the next access reads it again.
    void UpdateBetterADODataSetEinst(const QString& pColumn, const QVariant& pValue);
    // The bank-code table shows only banks whose name contains pText (case-sensitive) while the
    // search is by name and pText is no whole number; every bank otherwise.
    void SetBankSearch(bool pByName, const QString& pText);

    // Reads the open bookings again, back on the current booking, and sums them again.
    void DoBuchungsRequery();
    // After the current booking was posted: with the file to ourselves the posted row already
    // holds what is stored, so it only moves to its place in the name order; with other users on
    // the file the open bookings are read again.
    void RefreshCurrentBooking();
    // Removes blanks from EmpfaengerBLZ in every row; of a set that reads its rows on demand, in
    // the rows pSpacedIds names (PassOverOpenBookings finds them), as it has not read the others.
    void CorrectBLZ(TRecordSet& pDataSet, const QList<qint64>& pSpacedIds);
    // What one pass over the open bookings of the current account tells: their sum as the amounts
    // are stored, and those whose bank code holds a blank.
    struct TOpenBookingsPass
    {
        qint64 Sum = 0;
        QList<qint64> SpacedBankCodeIds;
    };
    TOpenBookingsPass PassOverOpenBookings() const;
    void RecalculateTransactionsSum();
    double TransactionsSum() const { return fTransactionsSum; }

    // Marks every booking of pDataset except those in pInvalidIDs as processed, in batches of
    // 100 ids, with the mandates' expiry and first-use dates that follow. All batches are one
    // transaction: when the database refuses one, or a booking is no longer open, the error is
    // shown, no booking is marked and the result is false, so an export never leaves part of its
    // bookings open and never marks a booking twice.
    bool MarkAsProcessed(TRecordSet& pDataset, TransactionExecuteType pType,
                         const TDatasetIDList& pInvalidIDs, bool pClearHistory);
    // The same for the bookings with these ids, batched in the order given; a walk that wrote
    // the bookings already has them, so the dataset need not be read again.
    bool MarkAsProcessed(const QList<qint64>& pIds, TransactionExecuteType pType,
                         bool pClearHistory);
    // The marking itself, without any message: raises EDatabaseError when the database refuses
    // or, with pOnlyOpen, when any of the bookings is not open any more. pAlso runs inside the
    // same transaction after the marking (an export records its files there), so both are kept
    // or neither.
    // pMeanwhile, when given, runs on the calling thread while the bookings are marked on
    // another, before pAlso; it must not use the database. When it raises, nothing is marked and
    // its exception is passed on.
    // The database's write lock is waited for up to pWaitMilliseconds: an import writes in one
    // transaction that may last as long as the import.
    // pWalked, when given, is the walked set the bookings were read from, on this connection: the
    // marking may put it behind its end once it holds the database (see OpenIndexToRemake).
    void MarkExported(const QList<qint64>& pIds, TransactionExecuteType pType, bool pOnlyOpen,
                      const std::function<void()>& pAlso = {},
                      const std::function<void()>& pMeanwhile = {},
                      int pWaitMilliseconds = cMarkLockWait, TRecordSet* pWalked = nullptr);
    // How long a marking waits for another program's write to end by default, in milliseconds:
    // as long as an export waits for another export.
    static constexpr int cMarkLockWait = 60000;
    // The ids of pDataset's rows ("ID", or "offeneTemp.ID" in a join) without pLeftOut.
    static QList<qint64> IdsOf(TRecordSet& pDataset, const TDatasetIDList& pLeftOut);
    // How many of the bookings pIds (each once) are still open. Raises EDatabaseError.
    qsizetype OpenAmong(const QList<qint64>& pIds) const;
    const QSqlDatabase& Connection() const { return fConnection; }
    // Deletes the processed bookings of the current account, templates excepted.
    void ClearHistory();
    // Deletes the open bookings of the current account.
    void ClearOpen();

    static QDateTime GetFittingTransactionDate(TRecordSet& pDataset, bool pDebit);
    // The dataset must be open.
    static bool HasTransactionDateInFuture(TRecordSet& pDataset);
    static bool HasDifferentDates(TRecordSet& pDataset, const QString& pDateField);
    // The banking bridge's name for the bank code, else the manually entered one of the open
    // bank-code table; false with an empty name when neither knows it.
    bool FindBank(const QString& pBLZ, QString& pName);
    // The open bookings of the account bound as ":konto1" and ":konto2", read from pSource (the
    // table "Buchungen", perhaps "INDEXED BY" one of its indexes, or a subquery) under the name
    // pAlias, each with the facts of its stored
    // mandate ("Multi", "Frst_Date": by reference, among the mandates of the account's
    // creditor), which split debits by sequence: what an export reads. The rest of the mandate
    // comes along ("Grant_Date", "Expiry_Date", "Mandate_IBAN", "Mandate_Creditor_ID",
    // "Mandate_Ref"); "Mandates_Shared" is 1 on every row when some reference of the creditor
    // is stored for more than one mandate. Conditions ("AND ...") and an order may follow. Of
    // the bookings, pColumns are read where given, every column otherwise.
    static QString OpenBookingsWithMandatesStatement(const QString& pSource, const QString& pAlias,
                                                     const QStringList& pColumns = {});
    // The same rows of the table "Buchungen" with ids from ":fromId" to ":toId", read by their
    // ids, not by the account's index: a part of a long list, which several connections read at
    // once. "Mandates_Shared" is bound as ":mandatesShared", as the whole list's statement found
    // it: the parts would each look for it again. Conditions ("AND ...") and an order may follow.
    static QString OpenBookingsInIdRangeStatement(const QStringList& pColumns = {});
    // The ids of the bookings of the account pAccount: the first and the last, each read off the
    // account's index; both 0 without any.
    struct TIdSpan
    {
        qint64 First = 0;
        qint64 Last = 0;
    };
    static TIdSpan AccountIdSpan(const QSqlDatabase& pConnection, const QString& pAccount);
    // The columns that statement adds from the mandate.
    static QStringList MandateColumnNames();
    // "*" and the fourteen print columns PrnVerw1..PrnVerw14 for the option AnzVwz.
    static QString GetBuchungsFields();
    // The log workbook of an export: one new sheet in the workbook at pSavePath (environment
    // variables expanded, characters not allowed in file names replaced) with a titled row per
    // booking of pDataSet that is not in pInvalidIDList. pWrittenPath is the file written, empty
    // when nothing was asked for or the file could not be written.
    static void SaveToExcel(TRecordSet& pDataSet, const QString& pSavePath, QString& pWrittenPath,
                            const TDatasetIDList& pInvalidIDList);

    // The sum of the open bookings after every change of it.
    std::function<void(double)> OnTransactionsSumChanged;
    // Status-bar texts of the current booking ("Buchung Nr. 3 von 9") and of the account.
    std::function<void(const QString& pPosition, const QString& pAccount)> OnStatusTextChanged;
    // Mandates changed in the database: the mandate manager drops its cache.
    std::function<void()> OnDeleteMandateCache;
    // How many users have the database file open; one when not set.
    std::function<int()> ConnectionCount;

private:
    void AttachBookingHandlers();
    // Keeps the open bookings' sum, given as the amounts are stored, and tells it.
    void SetTransactionsSum(qint64 pStored);
    int Connections() const;
    // The open bookings after a failed change: the pending edit is dropped, the rows read again.
    void RecoverFromFailedChange();
    void EinstAfterOpen();
    // Runs a delete of the current account's rows with the two datasets closed around it.
    void ClearBookings(const QString& pStatement, const QList<TRecordSet::TBinding>& pBindings);
    // What every batch of one marking writes.
    struct TMarkValues
    {
        QString Kind;
        bool DebitOrder;
        QDateTime Stamp;
        QDate Expiry;
        QString Creditor;
        bool FirstUse;
        // Whether the creditor has any stored mandate the batches could update.
        bool AnyMandate;
        // Only bookings still open are marked.
        bool OnlyOpen;
    };
    class TMarkStatements;
    static QString KontoAktuell();
    // The statement that makes the index of open bookings by name, when a marking of pMarked
    // bookings inside its transaction should drop the index and make it again afterwards.
    std::optional<QString> OpenIndexToRemake(qsizetype pMarked, TRecordSet* pWalked);

    QSqlDatabase fConnection;
    TRecordSet fBuchungen;
    TRecordSet fEinst;
    TRecordSet fVorlagen;
    TRecordSet fBLZ;
    bool fUpdateTransactionsSum = false;
    bool fOpenBookingsWithDatasets = true;
    bool fOpenTemplatesWithDatasets = true;
    double fTransactionsSum = 0;
};
