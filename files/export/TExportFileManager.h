#pragma once

#include "core/rtl/Currency.h"
#include "files/export/TExportClaim.h"
#include "payments/storage/TDatasetIDList.h"
#include "payments/storage/TOpenForWalk.h"
#include "payments/storage/TRecordSet.h"
#include "payments/storage/TransactionExecuteType.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

class IQuorProgressControl;
class ISettingsAccountData;
class TDatamodBookings;
class TSpillBuffer;

// What every export of open bookings into a payment file shares: the bookings dataset, the
// target path, the execution dates and their rules, the sums and counts of what was written, the
// ids of bookings found invalid, progress and cancel, and the marking of the written bookings as
// processed. A derived manager writes the file itself (SaveFile), under the hidden name its claim
// gives, and hands it to CommitFiles, which marks and puts it in place.
class TExportFileManager
{
public:
    // pProgress shows the progress and reports a cancel; not owned, may be null, and then
    // nothing is shown and the progress only goes to the message log.
    explicit TExportFileManager(IQuorProgressControl* pProgress = nullptr,
                                const QString& pTitle = QString());
    virtual ~TExportFileManager();

    TExportFileManager(const TExportFileManager&) = delete;
    TExportFileManager& operator=(const TExportFileManager&) = delete;

    // Writes the file for the dataset as it is filtered; true when a file with at least one valid
    // booking was written.
    virtual bool SaveFile() = 0;
    // Marks the run cancelled and removes what it staged. A file at Path is left alone: the run
    // never wrote there, so it can only be one the user had.
    virtual void AfterCancel();

    // The claim the export works under (not owned): a caller that selects the bookings takes it
    // before, so no other export selects them meanwhile. Without one, each SaveFile takes its own.
    void SetClaim(TExportClaim* pClaim) { fClaim = pClaim; }
    // The bookings are a batch executed before and written again: marking them again is
    // expected, not a second claim on open bookings.
    void SetRewritesExecuted(bool pValue) { fRewritesExecuted = pValue; }
    // The files the user agreed to replace, as they were when asked (TExportClaim::Seen): only
    // these very files are replaced; anything else at a target keeps its place.
    void SetReplaceable(const QHash<QString, TExportClaim::TSeenFile>& pSeen)
    {
        fReplaceable = pSeen;
    }

    // The bookings; not owned. Opened by the export when closed and closed again afterwards.
    TRecordSet* ADODataset() const { return fADODataset; }
    void SetADODataset(TRecordSet* pDataset) { fADODataset = pDataset; }
    // Where the written bookings are marked as processed; not owned. Without one nothing is
    // marked.
    TDatamodBookings* Datamod() const { return fDatamod; }
    void SetDatamod(TDatamodBookings* pDatamod) { fDatamod = pDatamod; }

    bool AsDebit() const { return fAsDebit; }
    void SetAsDebit(bool pAsDebit) { fAsDebit = pAsDebit; }
    bool Cancelled() const { return fCancelled; }
    const QString& Path() const { return fPath; }
    // Every "%RANDOM%" (any case) becomes a random number from 0 to 32766.
    void SetPath(const QString& pPath) { fPath = ResolveRandom(pPath); }
    // The expanded, cleaned target path a derived manager works out.
    const QString& FullPath() const { return fFullPath; }
    // A progress display was given: progress is shown.
    bool Visible() const { return fProgress != nullptr; }
    bool MarkAsProcessed() const { return fMarkAsProcessed; }
    void SetMarkAsProcessed(bool pMark) { fMarkAsProcessed = pMark; }
    bool DeleteHistory() const { return fDeleteHistory; }
    void SetDeleteHistory(bool pDelete) { fDeleteHistory = pDelete; }
    const TDatasetIDList& InvalidIDList() const { return fInvalidIDList; }
    // Bookings no file of the run holds since they are due later: those dated beyond the last
    // day the account's bank takes today, and those a file of one date cannot carry. They stay
    // open for a later export.
    const TDatasetIDList& HeldIDList() const { return fHeldIDList; }
    // The bookings of the dataset no written file holds: the invalid ones and those held back.
    TDatasetIDList NotWrittenIDList() const { return fInvalidIDList + fHeldIDList; }
    // The execution dates the written files carry, earliest first; "at once" counts as today.
    const QList<QDate>& ExecutionDates() const { return fExecutionDates; }
    // The last execution date the account's bank takes today: today plus the account's maximum
    // of days ahead. A booking dated later is held back, never moved earlier.
    QDate LastAcceptedDate() const;
    // What the user is told about pCount bookings held back, the earliest dated pEarliest, with
    // pLastAccepted the last date the bank takes now and pMaximumDays the days it looks ahead.
    static QString HeldBackText(int pCount, const QDate& pEarliest, const QDate& pLastAccepted,
                                int pMaximumDays);
    TransactionExecuteType ExecutionType() const { return fExecutionType; }
    void SetExecutionType(TransactionExecuteType pType) { fExecutionType = pType; }
    Currency ControlSum() const { return fControlSum; }
    // Lower-case hexadecimal MD5 of the counter-party IBANs of every written order, concatenated
    // in Windows-1252. Summed up file by file, so an export of any size keeps no list of them.
    // Empty when the IBANs of a file could not be read back: no checksum rather than a wrong one.
    QString ConcatIbanMd5() const;
    // Last-write time of the file at Path in local time; invalid when there is none.
    QDateTime CreationDateTime() const;
    int TransactionCount() const { return fTransactionCount; }

    QDateTime ExecutionDate() const { return fExecutionDate; }
    // A date not after now becomes now; one beyond the account's maximum becomes the start of
    // the last allowed day, which with a maximum above 14 days steps back from a weekend day or
    // holiday to the previous working day. A date within the maximum is kept, also on a weekend
    // day: the bank executes it on the next working day, never earlier.
    void SetExecutionDate(const QDateTime& pDate);
    // The execution date of recurrent debits: the fitting date of the dataset's recurring debits
    // that are not first uses (all recurring ones for a version without first debits), kept
    // within the account's maximum; ExecutionDate when there are none. The dataset's filter is
    // put back afterwards.
    QDateTime RecurringExecutionDate();

    static QString ResolveRandom(const QString& pPath);

    // The rows of the bookings dataset by kind; "Frst_Date" in 1899 or null means the mandate was
    // never used.
    static bool IsTransferRow(const TRecordSet& pRow);
    static bool IsDebitRow(const TRecordSet& pRow);
    static bool IsSingleDebitRow(const TRecordSet& pRow);
    static bool IsRecurringDebitRow(const TRecordSet& pRow);
    static bool IsFirstDebitRow(const TRecordSet& pRow);
    static bool IsFollowingDebitRow(const TRecordSet& pRow);
    // The booking id of the current row ("offeneTemp.ID" where a join has no plain "ID").
    static qint64 RowID(const TRecordSet& pRow);

protected:
    // The own account whose execution-date rules and pain version apply; the current account
    // unless a derived manager has its own.
    virtual std::shared_ptr<ISettingsAccountData> DateRulesAccount() const;

    // The dataset's filter: every change goes through here, so that it can be put back.
    void SetDatasetFilter(TRecordSet::TFilter pFilter);
    const TRecordSet::TFilter& DatasetFilter() const { return fDatasetFilter; }

    void SetFullPath(const QString& pPath) { fFullPath = pPath; }
    void SetCancelled(bool pCancelled) { fCancelled = pCancelled; }
    TDatasetIDList& InvalidIDs() { return fInvalidIDList; }
    // Lists the booking pId, dated pDate after LastAcceptedDate, as waiting for a later export.
    void HoldBack(const QDate& pDate, qint64 pId);
    // Lists the booking pId, due after the date of the file written, as waiting for a later
    // export; the derived manager tells the user why.
    void HoldForLaterFile(qint64 pId) { fHeldIDList.append(pId); }
    // The text about the bookings held back beyond the bank's window so far; empty when there
    // are none.
    QString HeldBackText() const;
    // Adds the execution dates of a written file.
    void AddExecutionDates(const QList<QDate>& pDates);
    // Adds what one written file holds to the sums and counts; pConcatIban, when given, are its
    // counter-party IBANs in Windows-1252, in the order written. Raises
    // EExportPredictableException, adding nothing, when they cannot be read back.
    void AddWritten(Currency pControlSum, int pTransactionCount,
                    const TSpillBuffer* pConcatIban = nullptr);
    // The claim of the running SaveFile (taken when none was given).
    TExportClaim& Claim();
    // Every SaveFile runs inside one: however it ends, what it staged and did not commit is
    // removed, and a claim of its own is released.
    class TClaimScope
    {
    public:
        explicit TClaimScope(TExportFileManager& pManager) : fManager(pManager)
        {
            fManager.Claim();
        }
        ~TClaimScope() { fManager.EndClaim(); }
        TClaimScope(const TClaimScope&) = delete;
        TClaimScope& operator=(const TClaimScope&) = delete;

    private:
        TExportFileManager& fManager;
    };
    // A SaveFile's claim and its read of the bookings, in this order: read before the claim,
    // the bookings could be the ones another export writes meanwhile, and a set read row by row
    // would keep that export from marking them while this one waits for it. A closed set is
    // opened for the walk and closed again afterwards.
    class TClaimedRead
    {
    public:
        TClaimedRead(TExportFileManager& pManager, TRecordSet& pDataset)
            : fClaim(pManager), fOpen(pDataset)
        {}

    private:
        TClaimScope fClaim;
        TOpenForWalk fOpen;
    };
    // Marks pIds as processed (when marking is on and a data module is set) and records pFiles
    // in one transaction, then puts the files in place; clears the history afterwards when asked.
    // Raises EExportPredictableException when that fails, and then nothing is marked or placed.
    // pMeanwhile, when given, completes the files that pFiles then names while the bookings are
    // marked; it must not use the database, and when it raises nothing is marked or placed.
    // pWalked, when given, is the walked set the bookings were read from.
    void CommitFiles(const QList<qint64>& pIds, const QList<TExportClaim::TFile>& pFiles,
                     const std::function<void()>& pMeanwhile = {}, TRecordSet* pWalked = nullptr);
    // For a run that marks its bookings only after it has handed the files on (to the bank, to
    // the mail program), under the claim it holds until then: raises EExportPredictableException,
    // with exit code 1, when any of pIds is no longer open. Such a run may have read its bookings
    // before its claim (the user chose them in a window), when another run could still take them.
    void CheckStillOpen(const QList<qint64>& pIds);
    // A file for pTarget was put under pName beside it, since pTarget was taken: what follows
    // (the file to open or mail, the overview sheets) names the file where it lies.
    virtual void PlacedBeside(const QString& pTarget, const QString& pName);

    // Progress, shown when a display was given; otherwise start and end are logged (the start
    // only with a count: pMax -1 when it is not known).
    void ShowProgress(int pMax);
    void StepProgress();
    bool ProgressCancelled() const;
    void CloseProgress();

    // The latest day the account accepts (midnight), moved back to a working day when the
    // account's maximum exceeds 14 days.
    QDateTime LatestExecutionDate() const;
    // pDate, or LatestExecutionDate when pDate lies beyond the account's maximum.
    QDateTime WithinMaximum(const QDateTime& pDate) const;

private:
    void EndClaim();

    TExportClaim* fClaim = nullptr;
    std::unique_ptr<TExportClaim> fOwnClaim;
    QHash<QString, TExportClaim::TSeenFile> fReplaceable;
    bool fRewritesExecuted = false;
    TRecordSet* fADODataset = nullptr;
    TDatamodBookings* fDatamod = nullptr;
    IQuorProgressControl* fProgress = nullptr;
    QString fTitle;
    TRecordSet::TFilter fDatasetFilter;
    bool fAsDebit = false;
    bool fCancelled = false;
    QString fPath;
    QString fFullPath;
    bool fMarkAsProcessed = true;
    bool fDeleteHistory = false;
    TDatasetIDList fInvalidIDList;
    TDatasetIDList fHeldIDList;
    // Of them, held beyond the bank's window, and the earliest date among those.
    int fBeyondWindow = 0;
    QDate fEarliestHeld;
    QList<QDate> fExecutionDates;
    TransactionExecuteType fExecutionType = teDTAFile;
    Currency fControlSum;
    QCryptographicHash fConcatIbanDigest{QCryptographicHash::Md5};
    bool fConcatIbanBroken = false;
    QDateTime fExecutionDate;
    int fTransactionCount = 0;
};
