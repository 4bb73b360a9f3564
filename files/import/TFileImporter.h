#pragma once

#include "files/import/TImportErrors.h"
#include "files/import/TListedLimit.h"
#include "files/import/TStatementLayout.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <exception>
#include <functional>
#include <memory>

class Exception;
class IBookingData;
class IImportSettings;
class ISettingsAccountData;
class TBookingSettings;
class TAmountColumn;
class TBookingRowAhead;
class TImportWorkers;
class TSmartBookingData;

// Sets the maximum and the caption of the progress display.
using TProgressPanelInitializeEvent = std::function<void(int pCount, const QString& pCaption)>;
// One row or order done.
using TProgressPanelStepEvent = std::function<void()>;
// True when the user cancelled.
using TImportCancelEvent = std::function<bool()>;
// One cell of the preview row.
using TOutputEvent = std::function<void(const QVariant& pValue, int pColumn)>;

// The base of every importer: reads one source and turns each row (or order of a payment file)
// into a raw-input booking, which the booking processor checks and completes and the storage
// layer stores. Faults never stop an import; they are collected per booking in Errors. An import
// is one database transaction: when a row cannot be stored, nothing of the import stays and the
// error names the source and the row.
//
// A caller makes one importer per source, runs Prepare and Import once and reads Errors. With
// DataPreview only the title row is handed to OnCellOutput and nothing is stored.
class TFileImporter
{
public:
    explicit TFileImporter(std::shared_ptr<IImportSettings> pImportSettings);
    virtual ~TFileImporter();
    TFileImporter(const TFileImporter&) = delete;
    TFileImporter& operator=(const TFileImporter&) = delete;

    // Checks and opens the source and computes RowCount; raises EImportException (or one of its
    // kinds) for a source that cannot be read.
    virtual void Prepare();
    // Reads the rows and stores their bookings in one transaction (nothing is stored in preview
    // mode). A failure rolls the whole import back and reaches the caller.
    void Import();

    bool Cancelled() const { return fCancelled; }
    bool DataPreview() const { return fDataPreview; }
    void SetDataPreview(bool pDataPreview) { fDataPreview = pDataPreview; }
    int RowCount() const { return fRowCount; }
    // Negative values are ignored.
    void SetRowCount(int pRowCount);
    const TImportErrors& Errors() const { return fErrors; }
    // Errors then keeps only the bookings with faults.
    void ListFaultsOnly(bool pFaultsOnly) { fErrors.SetFaultsOnly(pFaultsOnly); }
    // Rows (1-based, as in Errors) without payee, account and amount: skipped, not stored.
    const QList<int>& SkippedRows() const { return fSkippedRows; }
    // Rows with a serious fault left out because only valid bookings are wanted.
    const QList<int>& DroppedRows() const { return fDroppedRows; }
    // Rows of a bank's statement that are money coming in: never a payment, so not stored.
    const QList<int>& IncomingRows() const { return fIncomingRows; }
    // Rows stored on a later day than they ask for, because the account corrects execution dates
    // that the bank cannot keep (a day past, or before the earliest the bank executes).
    const QList<int>& MovedDateRows() const { return fMovedDateRows; }
    // Rows with a date that cannot be read: stored as faulty bookings, in Errors.
    int UnreadableDateRows() const { return fUnreadableDateRows; }
    // Rows dated today because no column or constant gives the execution date; the caller says
    // so once for the whole import instead of once per booking.
    int UndatedRows() const { return fUndatedRows; }
    // What the source holds that the bookings cannot carry, one line per source, for the
    // import's messages (the source named in each).
    const QStringList& Notices() const { return fNotices; }
    const std::shared_ptr<IImportSettings>& ImportSettings() const { return fImportSettings; }
    const std::shared_ptr<TBookingSettings>& BookingSettings() const { return fBookingSettings; }
    // The threads that make the bookings of a source read with ImportRows beside the one that
    // stores them: 0 makes them on the calling thread; a negative number (the default) takes
    // TImportWorkers::DefaultCount. The stored rows, faults and messages are the same for any.
    void SetWorkerCount(int pWorkers) { fWorkerCount = pWorkers; }

    TOutputEvent OnCellOutput;
    TProgressPanelInitializeEvent OnProgressPanelInitialize;
    TProgressPanelStepEvent OnProgressPanelStep;
    TImportCancelEvent OnImportCancel;

    // Source files are read into memory; larger ones are refused.
    static constexpr qint64 cMaxFileSize = qint64(512) * 1024 * 1024;

    // No booking field holds more than a spreadsheet cell can (32,767 characters); a source with
    // a longer value is refused.
    static constexpr qsizetype cMaxFieldLength = 32767;

    // Number of value-row fields without purpose lines: name, first name, account, bank, amount,
    // date, mandate reference, date of signature, first debit date, end-to-end reference.
    static constexpr int cPurposeFieldOffset = 10;

protected:
    // The reading of a source, run inside the transaction of Import (outside any transaction in
    // preview mode) after StartImport.
    virtual void DoImport() = 0;
    // The titles of the source's columns, read once before the rows, to tell a bank's statement
    // from a list of payments; empty for a source without a title row. Prepare has run.
    virtual QStringList SourceTitles();
    // Run first by every import: sizes the value row and initialises the progress display with
    // RowCount and the source's caption.
    virtual void StartImport();
    // Table sources only: the booking settings' execution-date and ignorable-fault rules of the
    // current own account.
    void ApplyAccountDefaults();
    // The rule of a payment file's importer: it makes its bookings itself.
    virtual bool IsTransactionFileImporter() const { return false; }

    // Clears the value row, fires the progress step and asks whether to cancel; true when the
    // reading must stop (Cancelled is then true).
    bool NextRow();
    // The value row from a source row's cells by the column mapping: a constant, nothing, or the
    // value of the mapped column (empty when the row is shorter). A typed cell (number, date)
    // stays typed until ImportRow reads it.
    void FillValues(const QList<QVariant>& pCells);
    void FillValues(const QStringList& pCells);
    // Adds the amount of a source row to the column that decides the decimal separator; typed
    // numbers need no decision.
    void NoteAmount(TAmountColumn& pColumn, const QList<QVariant>& pCells, int pRow) const;
    // The same for a text source: pCell gives a row's cell by its index, empty past the row's end.
    void NoteAmount(TAmountColumn& pColumn, const std::function<QStringView(int)>& pCell,
                    int pRow) const;
    // The decimal separator of the amount texts; raises EImportException naming two rows that
    // contradict each other when the column cannot be decided.
    void DecideAmounts(const TAmountColumn& pColumn);
    // Makes, processes and stores the booking of the value row; pRow (1-based) names the row in
    // the fault list and in errors.
    void ImportRow(int pRow);
    // Reads the row of index pIndex (0-based) into pValues, which comes sized as the value row
    // and empty, by FillRowValues; returns the row's 1-based number, or 0 for a row that holds
    // no record (an empty line). Called on worker threads: it may only read what stays unchanged
    // while the rows are imported.
    using TRowReader = std::function<int(int pIndex, QList<QVariant>& pValues)>;
    // Imports the rows 0 to pCount - 1 as NextRow and ImportRow one after the other would, with
    // the same stored rows, faults, messages and errors: the part of each row that depends on
    // the row alone (reading it, its values, its raw booking and, where it asks no stored data,
    // processing it) runs on worker threads a window of rows ahead, and the rest (counts, log,
    // storing, progress, cancel) on the calling thread in the order of the rows.
    void ImportRows(int pCount, const TRowReader& pReadRow);
    // The value row from a source row's cells, as FillValues makes fValues.
    void FillRowValues(QList<QVariant>& pValues, const QStringList& pCells) const;
    // Processes and stores a raw booking and records its faults (plus pExtraErrors). A table row
    // (pTableRow) with a serious fault is neither stored nor recorded when IgnoreInvalidBookings
    // is set; returns false then. A failure of the processor or the database becomes an
    // EImportException that names the source and pRow.
    bool StoreBooking(const std::shared_ptr<TSmartBookingData>& pBooking, int pRow, bool pTableRow,
                      const TErrors& pExtraErrors = {});
    // Raises EImportException when the source file is larger than cMaxFileSize.
    void RefuseOversizedFile() const;
    // The caption of the source for progress and messages: the connection's caption for a
    // database, else the file path.
    QString SourceCaption() const;
    // The end-to-end reference of an imported booking needs the account setting that lets the
    // user edit it; switched on once per import.
    void AllowEditableEndToEndId(const std::shared_ptr<ISettingsAccountData>& pOwnAccount,
                                 const QString& pEndToEndId);

    std::shared_ptr<IImportSettings> fImportSettings;
    std::shared_ptr<TBookingSettings> fBookingSettings;
    // One entry per booking field up to the last purpose line the program uses; an unassigned
    // entry is a field that is not imported.
    QList<QVariant> fValues;
    bool fCancelled = false;
    bool fDataPreview = false;
    int fRowCount = 0;
    TImportErrors fErrors;
    // Of the amount texts; German unless the column proves otherwise.
    QChar fDecimalSeparator = u',';
    QList<int> fSkippedRows;
    QList<int> fDroppedRows;
    QList<int> fIncomingRows;
    QList<int> fMovedDateRows;
    // Of a table source, by its titles.
    TStatementLayout fStatement;
    int fUndatedRows = 0;
    // No column or constant gives the execution date (table sources only).
    bool fDateColumnMissing = false;
    int fUnreadableDateRows = 0;
    QStringList fNotices;
    // The rows with an unreadable date that standard error and the log name one by one.
    TListedLimit fUnreadableDatesNamed;

private:
    // A row on its way from the source to the database; see ImportRows.
    struct TPreparedRow;
    // What the booking processor made of a booking, or the failure it raised.
    struct TProcessedBooking
    {
        std::shared_ptr<IBookingData> Output;
        TErrors Errors;
        // A table row with a serious fault while only valid bookings are wanted.
        bool Dropped = false;
        std::exception_ptr Failure;
    };

    // The part of a row's import that depends on the row alone: its values as the booking reads
    // them, its raw booking and, with pProcess, the processed booking. Any thread; failures are
    // kept on the row and raised by ImportPrepared where the row's import raised them.
    void PrepareRow(TPreparedRow& pRow, bool pProcess) const;
    // The rest, on the calling thread: counts, the log, the account setting, storing.
    void ImportPrepared(TPreparedRow& pRow);
    // Reads row pIndex with pReadRow and prepares it; never raises. pMayFree lets the row go
    // without its bookings where storing it needs nothing more of them (FreeBookings); a row
    // made again because its row no longer holds keeps them.
    void ReadAndPrepareRow(const TRowReader& pReadRow, int pIndex, TPreparedRow& pRow,
                           bool pProcess, bool pMayFree = true) const;
    // Frees the bookings of a row made ahead for storing, on the thread that made them, where
    // storing it needs nothing more of them, keeping what storing reads of them.
    void FreeBookings(TPreparedRow& pRow) const;
    // Stores a row whose bookings were freed, as StoreProcessed stores the others.
    void StoreWithoutBookings(TPreparedRow& pRow);
    // Queues a booking's rows with pQueue(TStorageDB&), noting its source row until they are
    // stored.
    template <typename TQueue>
    void QueueRow(int pRow, const TQueue& pQueue);
    // The raw-input booking of pValues for the own account pOwn. Raises for payment-file
    // importers.
    std::shared_ptr<TSmartBookingData>
    BuildBooking(const QList<QVariant>& pValues,
                 const std::shared_ptr<ISettingsAccountData>& pOwn) const;
    // The booking prepared for pRow, or what building it raised; switches on the account
    // setting its end-to-end reference needs.
    const std::shared_ptr<TSmartBookingData>& TakeBooking(const TPreparedRow& pRow);
    // Any thread.
    TProcessedBooking ProcessBooking(const std::shared_ptr<TSmartBookingData>& pBooking,
                                     bool pTableRow) const;
    // Stores a processed booking as StoreBooking does; pFirstDebit is the row's value for the
    // date of the first debit.
    // pStoreRow: the booking's row made ahead, if any.
    bool StoreProcessed(const std::shared_ptr<TSmartBookingData>& pBooking,
                        const TProcessedBooking& pProcessed, int pRow, bool pTableRow,
                        const TErrors& pExtraErrors, const QVariant& pFirstDebit,
                        TBookingRowAhead* pStoreRow = nullptr);
    // Takes the current account's id and conversion setting the rows are stored with, for the
    // rows' storing made ahead on worker threads; on the calling thread while none runs.
    void TakeStoreAccount();

    // Stores the bookings still queued for the database; a failure names its row as StoreBooking
    // does.
    void StoreQueuedBookings();
    // The row of a failure met while storing: a queued booking the database refused names its
    // own row, any other failure pRow.
    int FailedRow(int pRow) const;
    // Logs a failure met while storing the booking of pRow and raises it as the import's error
    // naming that row; a pRow of 0 names the file alone.
    [[noreturn]] void RaiseStoreFailure(const Exception& pError, int pRow) const;

    // The rows of the bookings queued for the database and not yet stored, in the order queued.
    QList<int> fQueuedRows;

    // What the rows are read and checked with, taken from the settings when the import starts,
    // as worker threads read them while the rows are imported.
    QList<int> fColumnIndices;
    QStringList fReplacementTexts;
    bool fIgnoreInvalidBookings = false;
    bool fAmountIsFatal = false;
    // The purpose lines the program uses (option AnzVwz).
    int fPurposeLinesInUse = 0;
    // The own account the rows' bookings are made for: the current account, taken again on the
    // calling thread when the import changed it.
    std::shared_ptr<ISettingsAccountData> fOwnAccount;
    // The current account's, for the rows the workers make ahead of storing (TakeStoreAccount).
    QString fStoreAccountID;
    bool fStoreConvertToIBAN = false;
    int fWorkerCount = -1;
    // While ImportRows runs on worker threads: they are waited for before the current account
    // they read is changed.
    TImportWorkers* fWorkers = nullptr;
};
