#pragma once

#include "files/export/TExportFileManager.h"
#include "files/export/TWrittenIds.h"
#include "files/import/TImportErrors.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class ISettingsAccountData;
class TFittingTransactionDate;
class TSEPAOrderRenderer;
class TSEPAStreamFile;

// Writes the open bookings of one own account, given as a bookings dataset, as SEPA files: one
// transfer file, or debit files split by sequence (one-off, first, recurrent) and joined into one
// when asked, with the log workbook. Every file is written under a hidden name; the bookings are
// marked in one database transaction with the record of the files, and the files are put in
// place after that commit, so a failed write marks nothing and a failed marking places nothing.
class TExportSEPAManager : public TExportFileManager
{
public:
    explicit TExportSEPAManager(std::shared_ptr<ISettingsAccountData> pAccount,
                                IQuorProgressControl* pProgress = nullptr,
                                const QString& pTitle = QString());

    // One SEPA file at Path for the dataset as it is filtered; true when it holds at least one
    // valid booking. Raises EExportPredictableException, with the exit code set, when nothing can
    // be written, and after the file was written when some bookings were invalid (402).
    bool SaveFile() override;
    // Transfers: one file. Debits: one file per sequence, joined into one file at Path when
    // UseTempFileNames is set. Collected failures are shown together at the end (402); raises
    // EExportPredictableException when no valid booking could be written.
    void SaveFiles();
    void AfterCancel() override;
    // Deletes the file at Path and every listed file that exists, and empties the list.
    void CleanUp();

    const std::shared_ptr<ISettingsAccountData>& Account() const { return fAccount; }
    void SetAccount(std::shared_ptr<ISettingsAccountData> pAccount);
    // The files written by the current run.
    const QStringList& ExportPathList() const { return fExportPathList; }
    // The ids of the bookings in each file of ExportPathList, in the same order, so a caller
    // that hands the files on one by one knows whose bookings each one holds.
    const QList<QList<qint64>>& ExportIDLists() const { return fExportIDLists; }
    bool BatchBooking() const { return fBatchBooking; }
    void SetBatchBooking(bool pBatchBooking) { fBatchBooking = pBatchBooking; }
    const QString& PmtInfId() const { return fPmtInfId; }
    void SetPmtInfId(const QString& pPmtInfId) { fPmtInfId = pPmtInfId; }
    bool UseTempFileNames() const { return fUseTempFileNames; }
    void SetUseTempFileNames(bool pUse) { fUseTempFileNames = pUse; }
    bool WriteLogFile() const { return fWriteLogFile; }
    void SetWriteLogFile(bool pWrite) { fWriteLogFile = pWrite; }
    // With it, SaveFiles takes the fitting date of the bookings it walks as the execution date
    // (the latest for debits, the earliest for transfers; see TFittingTransactionDate), as a walk
    // of its own over the same rows would find it, without reading them twice.
    bool ExecutionDateFromBookings() const { return fDateFromBookings; }
    void SetExecutionDateFromBookings(bool pFromBookings) { fDateFromBookings = pFromBookings; }
    // The files are the user's to hand to the bank (the default): a run whose version takes one
    // date per file tells which files it wrote, and does not end as a success, since the name
    // asked for holds none of them. Off where the program hands the files on itself.
    bool HandedOnByUser() const { return fHandedOnByUser; }
    void SetHandedOnByUser(bool pByUser) { fHandedOnByUser = pByUser; }
    // The log workbook written by the last SaveFiles; empty when none was.
    const QString& ExcelLogFilePath() const { return fExcelLogFilePath; }

    // Points pBookings at the open bookings of the account of one kind, in id order, each row
    // with its stored mandate's facts (Multi, Frst_Date) by which debits are split. With
    // pOnlyWritten, of the bookings only the columns a file is written from are read (no log
    // workbook, which shows more of them).
    static void SelectOpenBookings(TRecordSet& pBookings, const QString& pAccountName, bool pDebit,
                                   bool pOnlyWritten = false);

    // The folder of pExportFileName joined with its name up to the first "." and "_LOG.xlsx".
    static QString GetLogFileNameForExport(const QString& pExportFileName);
    // The exit code an export message stands for: 401 no open bookings, 402 some invalid, 403 none
    // valid, 404 European transfers in a DTA file, 1 anything else. The DTA export uses the same
    // texts.
    static int ExitCodeOfMessage(const QString& pText);
    // How many threads build the bookings of a walk beside the walking thread: -1 (the default)
    // chooses by the processors the process may use, 0 builds them on the walking thread. The
    // files, messages and marked bookings are the same either way; for tests and benchmarks.
    static void SetWorkerCount(int pCount);
    // From how many bookings of the account on a walk of the open bookings' statement
    // (SelectOpenBookings) reads them in parts of their ids, on several connections at once: -1
    // (the default) from as many as make that worth its cost. The files, messages and marked
    // bookings are the same either way; for tests.
    static void SetPartsFrom(qint64 pCount);

    // The bookings the writers refused in this run, each with the faults that made them invalid.
    const TImportErrors& InvalidFaults() const { return fInvalidFaults; }
    // Writes one document holding every payment-information block of pFiles (SEPA files of one
    // account and version written by this program), in list order, each block whole, to pPath
    // as WriteFileComplete writes; the group header carries the total count and control sum.
    // The files' bytes are copied and none of them is held in memory: their blocks are in the
    // form a parsed document is written in again, so the file is that of parsing the documents,
    // moving the blocks and writing the whole. Raises EExportException when a file cannot be
    // read or is no SEPA document, EExportPredictableException naming the path when the file
    // cannot be written.
    static void WriteJoinedSEPAFile(const QStringList& pFiles, const QString& pPath);
    // The file of the bookings dated pDate when a version takes one date per file: pTarget's name
    // with the date, or "sofort" for those due at once (pDate not after pToday), before its
    // extension: "sepa (2026-03-02).xml", "sepa (sofort).xml".
    static QString DatedFileName(const QString& pTarget, const QDate& pDate, const QDate& pToday);
    // Writes pContent to pPath through a temporary file that replaces the target only when it is
    // complete; raises EExportPredictableException naming the path when that fails.
    static void WriteFileComplete(const QString& pPath, const QByteArray& pContent);

protected:
    std::shared_ptr<ISettingsAccountData> DateRulesAccount() const override { return fAccount; }

private:
    struct TFileJob;
    // A file of one date, where the version takes one payment block per message.
    struct TDatedFile
    {
        QString Target;
        QString Staging;
        QDate Date;
        int Count = 0;
        Currency Sum;
        QList<qint64> Ids;
    };
    struct TWalkRow;
    struct TWalkResult;
    struct TWalkBatch;
    struct TWalkBatchResult;
    struct TWalkPart;

    // On a worker: the booking of pRow made with pRenderer, or what keeps it for this thread.
    static void MakeBooking(TSEPAOrderRenderer& pRenderer, const TWalkRow& pRow,
                            TWalkResult& pResult);

    TRecordSet& Dataset() const;
    std::unique_ptr<TSEPAStreamFile> NewWriter(TFileJob& pJob);
    // A row goes to the file's writer (pWrite, with the row's id from pId) unless it was written
    // already, the file failed, or it is dated (pDate) beyond the bank's window and waits for a
    // later export; a predictable failure of the writer stops the file, not the walk.
    void Feed(TFileJob& pJob, const QDateTime* pDate, const std::function<qint64()>& pId,
              const std::function<void(TSEPAStreamFile&, qint64)>& pWrite);
    // Walks the dataset as filtered once and hands each row to the first file whose filter
    // takes it. False when the user cancelled (AfterCancel has run).
    bool Walk(std::vector<TFileJob>& pJobs);
    // The walk's loop over the rows, with the bookings made on this thread or, with renderers,
    // on workers, one renderer each (the last is this thread's), while this thread reads the rows
    // ahead and hands the results to the files in row order.
    void WalkRows(std::vector<TFileJob>& pJobs, TFittingTransactionDate& pFitting);
    void WalkRowsOnWorkers(std::vector<TFileJob>& pJobs, TFittingTransactionDate& pFitting,
                           std::vector<std::unique_ptr<TSEPAOrderRenderer>>& pRenderers);
    // A long list of the open bookings' statement (SelectOpenBookings) is read in parts of its
    // ids, each part by a worker on a connection of its own, which also makes the part's
    // bookings; this thread only hands them to the files, in the order of the ids. False when
    // the dataset reads another statement, or its rows cannot be read so: nothing is walked then.
    bool WalkPartsOnWorkers(std::vector<TFileJob>& pJobs, TFittingTransactionDate& pFitting);
    // The current row of pData as the walk takes it, with the file it goes to.
    void ReadRow(const TRecordSet& pData, const std::vector<TFileJob>& pJobs, TWalkRow& pRow) const;
    // pCount rows and what was made of them handed to their files in order; false when the user
    // cancelled.
    bool FeedRows(std::vector<TFileJob>& pJobs, TFittingTransactionDate& pFitting,
                  const TWalkRow* pRows, const TWalkResult* pResults, int pCount);
    // pCount renderers for the workers of this walk; none when the bookings are made on this
    // thread.
    std::vector<std::unique_ptr<TSEPAOrderRenderer>> WalkRenderers(int pCount);
    // Completes the walked files with pFinish, which adds the bookings written to pWritten, while
    // the bookings the files took are marked; true when they are committed then. False when the
    // commit is left to the caller, with pWritten: with the Excel log, which reads the bookings as
    // they were, or when a file failed, whose bookings the marking then drops again.
    bool FinishWhileMarking(const std::vector<TFileJob>& pJobs, const QList<qint64>& pWritten,
                            const std::function<void()>& pFinish);
    // The ids pJob took without those found invalid: what FinishFile leaves it.
    static QList<qint64> ValidIds(const TFileJob& pJob);
    // Completes a walked file in its place; the ids of its valid bookings go to pWritten. Uses no
    // database, so it may run while the bookings are marked.
    // Raises EExportPredictableException with the exit code set.
    bool FinishFile(TFileJob& pJob, QList<qint64>& pWritten);
    void WriteLog();
    // Tells the user which files of one date each the run wrote, where they lie now.
    void TellDatedFiles() const;
    void PlacedBeside(const QString& pTarget, const QString& pName) override;

    std::shared_ptr<ISettingsAccountData> fAccount;
    QStringList fExportPathList;
    QList<QList<qint64>> fExportIDLists;
    bool fUseTempFileNames = true;
    bool fWriteLogFile = false;
    bool fBatchBooking = true;
    bool fDateFromBookings = false;
    bool fHandedOnByUser = true;
    QString fPmtInfId;
    QString fExcelLogFilePath;
    // The files of this run waiting for their commit.
    QList<TExportClaim::TFile> fStagedFiles;
    // Every booking handed to a writer in this run, so a booking is written at most once.
    TWrittenIds fWrittenIDsList;
    // The last execution date the bank takes, as the walk found it.
    QDate fLastAccepted;
    // The option AnzVwz as the walk read it, for the rows taken on workers.
    int fWalkPurposeLines = -1;
    TImportErrors fInvalidFaults;
    // The files of one date each that the run's transfers went to; empty when they are one file.
    QList<TDatedFile> fDatedFiles;
};
