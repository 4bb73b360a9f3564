#pragma once

#include "core/rtl/Currency.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class IBookingData;
class ISettingsAccountData;

// Writes the open bookings of one own account as SEPA files: one transfer file, or debit files
// split by sequence (one-off, first, recurrent) and joined into one when asked. Bookings are
// marked as processed only after the file that holds them is complete in its place, so a failed
// write marks nothing.
class TExportSEPAManager
{
public:
    using TBookingList = QList<std::shared_ptr<IBookingData>>;
    // Moves the bookings with these ids to the history, in one database transaction.
    using TMarkAsProcessed = std::function<void(const QList<int>& pIds)>;

    explicit TExportSEPAManager(std::shared_ptr<ISettingsAccountData> pAccount);

    // One SEPA file at Path for pBookings; true when it holds at least one valid booking.
    bool SaveFile(const TBookingList& pBookings);
    // Transfers: one file. Debits: one file per sequence, joined into one file at Path when
    // UseTempFileNames is set.
    void SaveFiles(const TBookingList& pBookings);

    const QString& Path() const { return fPath; }
    void SetPath(const QString& pPath) { fPath = ResolveRandom(pPath); }
    bool AsDebit() const { return fAsDebit; }
    void SetAsDebit(bool pAsDebit) { fAsDebit = pAsDebit; }
    QDate ExecutionDate() const { return fExecutionDate; }
    void SetExecutionDate(const QDate& pDate) { fExecutionDate = pDate; }
    const QString& PmtInfId() const { return fPmtInfId; }
    void SetPmtInfId(const QString& pPmtInfId) { fPmtInfId = pPmtInfId; }
    bool BatchBooking() const { return fBatchBooking; }
    void SetBatchBooking(bool pBatchBooking) { fBatchBooking = pBatchBooking; }
    bool UseTempFileNames() const { return fUseTempFileNames; }
    void SetUseTempFileNames(bool pUse) { fUseTempFileNames = pUse; }
    bool MarkAsProcessed() const { return fMarkAsProcessed; }
    void SetMarkAsProcessed(bool pMark) { fMarkAsProcessed = pMark; }
    void SetMarkAsProcessedHandler(TMarkAsProcessed pHandler)
    {
        fMarkHandler = std::move(pHandler);
    }
    const QList<int>& InvalidIDList() const { return fInvalidIDList; }
    const QStringList& ExportPathList() const { return fExportPathList; }
    Currency ControlSum() const { return fControlSum; }
    int TransactionCount() const { return fTransactionCount; }
    const QString& ConcatIban() const { return fConcatIban; }

    // Every "%RANDOM%" (any case) replaced by a random number from 0 to 32766.
    static QString ResolveRandom(const QString& pPath);
    // The folder of pExportFileName joined with its name up to the first "." and "_LOG.xlsx".
    static QString GetLogFileNameForExport(const QString& pExportFileName);
    // One document holding every payment-information block of pFiles (written SEPA files of one
    // account and version), in list order, each block whole; the group header carries the total
    // count and control sum. Raises EExportException when a file cannot be read or is no SEPA
    // document.
    static QByteArray JoinSEPAFiles(const QStringList& pFiles);
    // Writes pContent to pPath through a temporary file that replaces the target only when it is
    // complete; raises EExportPredictableException naming the path when that fails.
    static void WriteFileComplete(const QString& pPath, const QByteArray& pContent);

private:
    // Writes the file; the ids of its valid bookings go to pWritten. Raises
    // EExportPredictableException with the exit code set.
    bool WriteFile(const TBookingList& pBookings, QList<int>& pWritten);
    void Mark(const QList<int>& pIds);

    std::shared_ptr<ISettingsAccountData> fAccount;
    QString fPath;
    bool fAsDebit = false;
    QDate fExecutionDate;
    QString fPmtInfId;
    bool fBatchBooking = true;
    bool fUseTempFileNames = true;
    bool fMarkAsProcessed = true;
    TMarkAsProcessed fMarkHandler;
    QList<int> fInvalidIDList;
    QSet<int> fWrittenIDsList; // looked up once per booking
    QStringList fExportPathList;
    Currency fControlSum;
    int fTransactionCount = 0;
    QString fConcatIban;
};
