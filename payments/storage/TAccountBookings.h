#pragma once

#include "payments/storage/TRecordSet.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

// What windows and the command line count, select and convert among the bookings of one own
// account, straight on the connection with every value bound. Callers that count the same thing
// share one function here, so a window and the command line never disagree on which bookings
// a step touches.
class TAccountBookings
{
public:
    TAccountBookings(const QSqlDatabase& pConnection, const QString& pAccountName);

    // The open bookings of the account.
    int OpenCount() const;
    // Whether the account has at least pCount open bookings, reading no more of them than that
    // off the index of the open bookings: a decision on how to read them costs little even
    // before a walk of a hundred thousand.
    bool OpenAtLeast(qint64 pCount) const;
    // Whether the open bookings are at least pCount and a good part of the ids from the
    // account's first booking to its last: not a few among a long history of written bookings
    // or among another account's, which a reading of every row of those ids would pass as well.
    bool OpenAreManyAmongIds(qint64 pCount = 0) const;
    // The table as the account's open bookings are best read in id order from: through the
    // account's index, which passes every booking of the account, open or not; or, where few
    // are open among many ids, "INDEXED BY" the index of the open bookings, then sorted by id.
    // That index is only named where the file has it.
    QString OpenBookingsSource() const;
    // The open debits (pDebit) or the open transfers, salary and capital-forming payments.
    int OpenCount(bool pDebit) const;
    // The open bookings whose recipient is the account itself: account number or IBAN in
    // pAccountNumber, bank code or BIC in pBankCode.
    int OpenToOwnAccountCount(const QString& pAccountNumber, const QString& pBankCode) const;
    // The open debits (pDebit) or transfers with text in a purpose line after line pLines: those
    // whose purpose a file that takes only pLines lines would cut.
    int OpenWithPurposeBeyondCount(bool pDebit, int pLines) const;
    // Both counts above in one reading of the open bookings, for a write that warns about both:
    // each count is a walk over every open booking of the account.
    struct TWriteWarningCounts
    {
        int ToOwnAccount = 0;
        int PurposeBeyond = 0;
    };
    TWriteWarningCounts WriteWarningCounts(const QString& pAccountNumber, const QString& pBankCode,
                                           bool pDebit, int pLines) const;

    // Open salary ("53000") and capital-forming ("5400...") payments. A debit is a debit whatever
    // key it carries, so a debit with such a key is neither counted nor converted.
    int OpenSalaryCount() const;
    // Turns those into plain transfers ("51000") in one transaction; the number converted.
    int ConvertSalaryToTransfers();

    // Executed bookings that were written to a DTAUS file.
    int DTAFileCount() const;
    // The bookings the list printout offers batches of (pWriteAgain: only those written to a
    // DTAUS file), counting rows that carry no execution kind at all.
    int ListableCount(bool pWriteAgain) const;
    // Puts on pBatches one row per batch (Erstelldatum, Ausfuehrungsart, Lastschrift), newest
    // first: the executed batches (pWriteAgain: only DTAUS files) and, unless pWriteAgain, one
    // row per execution date of the open bookings with the kind "offen".
    void SelectBatches(TRecordSet& pBatches, bool pWriteAgain) const;

    // Which bookings of the account a list printout shows.
    struct TBatchFilter
    {
        enum TScope
        {
            bfAllOpen,
            // Open bookings executed on Day, or on and before it.
            bfOpenOn,
            bfOpenUntil,
            // The executed batch of Kind written at Stamp (to the second); a kind the program
            // does not write matches any kind.
            bfExecuted,
        };
        TScope Scope = bfAllOpen;
        QDate Day;
        QString Kind;
        QDateTime Stamp;
        // Goes to the column PrintVerw1 of every row.
        bool OnlyFirstPurpose = false;
    };
    // Puts the bookings of pFilter, with the print columns, by recipient name on pBookings.
    void SelectBatchBookings(TRecordSet& pBookings, const TBatchFilter& pFilter) const;

    // Puts the open bookings of the account as both print sides see them, each with the facts of
    // its stored mandate, on pBookings: sorted by the set's own field pSortField to be shown, or
    // in id order to be exported, bookings of 0 only with pWithZeroAmounts.
    void SelectOpenWithMandates(TRecordSet& pBookings, const QString& pSortField) const;
    // The same in no particular order, for a caller that orders the rows it holds itself: ordering
    // a long list's whole rows costs the database more than the rest of the statement.
    void SelectOpenWithMandates(TRecordSet& pBookings) const;
    void SelectOpenWithMandatesForExport(TRecordSet& pBookings, bool pWithZeroAmounts) const;
    // The same in no particular order, read as shown: pBookings holds the keys and the values of
    // pHeldFields of every booking and reads the rest of a row when it is asked for. Each booking
    // also carries "PurposeLinesUsed", the number of its last purpose line with text (0 without
    // any).
    void SelectOpenWithMandatesOnDemand(TRecordSet& pBookings,
                                        const QStringList& pHeldFields) const;

    // Puts the open booking pId of any account, with the print columns, on pBooking.
    static void SelectOpenBooking(TRecordSet& pBooking, qint64 pId);

private:
    void SelectOpenWithMandates(TRecordSet& pBookings, const QString& pConditions,
                                const QString& pOrder) const;
    void SelectOpenWithMandates(TRecordSet& pBookings, const QString& pSource,
                                const QString& pConditions, const QString& pOrder) const;
    int Count(const QString& pCondition, const QList<TRecordSet::TBinding>& pBindings) const;

    QSqlDatabase fConnection;
    QString fAccountName;
};
