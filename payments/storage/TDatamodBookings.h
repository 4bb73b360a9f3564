#pragma once

#include "payments/storage/TDatasetIDList.h"
#include "payments/storage/TRecordSet.h"
#include "payments/storage/TransactionExecuteType.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

#include <functional>

// The data module's datasets that windows, exports and print code bind to: the open bookings of
// the current account (option KontoAktuell), the own accounts, the templates and the manually
// entered bank codes, with their handlers and the running sum; and the operations on bookings
// held in datasets: marking them processed, clearing history or open bookings, dates of a set.
// User-interface thread only; the connection must outlive the object.
class TDatamodBookings
{
public:
    explicit TDatamodBookings(const QSqlDatabase& pConnection);
    ~TDatamodBookings();

    TRecordSet& BetterADODataSetBuchungen() { return fBuchungen; }
    TRecordSet& BetterADODataSetEinst() { return fEinst; }
    TRecordSet& BetterADODataSetVorlagen() { return fVorlagen; }
    TRecordSet& BetterADODataSetBLZ() { return fBLZ; }

    // Sets the statements of the open bookings and templates for KontoAktuell.
    void SetCommandTexts();
    // Opens the accounts first (which may switch the current account), then the others.
    void OpenDatasets();
    void CloseDatasets();

    // Reads the open bookings again, back on the current booking, and sums them again.
    void DoBuchungsRequery();
    // Removes blanks from EmpfaengerBLZ in every row.
    void CorrectBLZ(TRecordSet& pDataSet);
    void RecalculateTransactionsSum();
    double TransactionsSum() const { return fTransactionsSum; }

    // Marks every booking of pDataset except those in pInvalidIDs as processed, in batches of
    // 100 ids, with the mandates' expiry and first-use dates that follow. All batches are one
    // transaction: when the database refuses one, the error is shown and no booking is marked,
    // so an export never leaves part of its bookings open.
    void MarkAsProcessed(TRecordSet& pDataset, TransactionExecuteType pType,
                         const TDatasetIDList& pInvalidIDs, bool pClearHistory);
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

private:
    void AttachBookingHandlers();
    void EinstAfterOpen();
    // Runs a delete of the current account's rows with the two datasets closed around it.
    void ClearBookings(const QString& pStatement, const QList<TRecordSet::TBinding>& pBindings);
    void MarkBatch(const QList<QVariant>& pIds, const QStringList& pReferences,
                   const QString& pKind, const QDateTime& pStamp, const QVariant& pBatchDate);
    static QString KontoAktuell();

    QSqlDatabase fConnection;
    TRecordSet fBuchungen;
    TRecordSet fEinst;
    TRecordSet fVorlagen;
    TRecordSet fBLZ;
    bool fUpdateTransactionsSum = false;
    double fTransactionsSum = 0;
};
