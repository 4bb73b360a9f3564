#pragma once

#include "core/utils/TMulticastEvent.h"
#include "payments/records/TFileType.h"
#include "payments/records/TSingleton.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

class IBookingData;
class IMandateData;
class ISettingsAccountData;
class TBookingRowAhead;
class TQuorSqlQuery;

// The program's data access for own accounts, bookings, mandates and stored import settings:
// records become rows and rows records through statements that are prepared once on the data
// module's connection and bind every value. Lookups of mandates and the account a booking is
// filed under follow the current own account. One process-wide instance; user-interface thread
// only, as the prepared statements are shared state. The data module must be connected before
// the first GetInstance.
class TStorageDB : public TSingleton<TStorageDB>
{
public:
    explicit TStorageDB(TInternalCreate);
    ~TStorageDB() override;

    // --- own accounts ---
    // Every account, ordered by name.
    QList<std::shared_ptr<ISettingsAccountData>> SelectAccounts();
    // Raise ESelectAccountDBException unless exactly one account matches.
    std::shared_ptr<ISettingsAccountData> SelectAccountByID(int pDBID);
    std::shared_ptr<ISettingsAccountData> SelectAccountByName(const QString& pAccountName);
    // Stores the account under its database id, or under the next free one when it has none.
    void InsertAccount(const std::shared_ptr<ISettingsAccountData>& pAccount);
    // The same row on another connection (a database being created or updated), under pID.
    static void InsertAccountOn(const QSqlDatabase& pDatabase,
                                const std::shared_ptr<ISettingsAccountData>& pAccount, int pID);
    // Raises ESelectAccountDBException unless exactly one row changed.
    void UpdateAccount(const std::shared_ptr<ISettingsAccountData>& pAccount);
    // The account's bookings go with it.
    void DeleteAccount(int pDBID);
    // Every account with bank code pBLZ, as the placeholder code of the sample account.
    void DeleteAccountsWithBLZ(const QString& pBLZ);

    // --- bookings ---
    // Files the booking under the current account; a booking that is also a template is stored a
    // second time as the template.
    void InsertBooking(const std::shared_ptr<IBookingData>& pBooking);
    // The same for an import of many bookings: the booking's values are taken now, and its rows
    // reach the file several at a time, in the order queued, at the latest with
    // FlushQueuedBookings or before any other statement of this class but those on mandates
    // (which never read a booking row). One statement per booking cost more than its row.
    // pDateUnread: the execution date the booking came with could not be read. Its row is dated
    // on a day before any the program accepts (UnreadExecutionDay), so that the booking reads back
    // without a recognised date and stays faulty, never exported, until the date is corrected.
    // pAhead: the booking's row as TakeRowAhead made it, which is taken as it is when the current
    // account and today are still what it was made with, and made anew otherwise.
    void QueueBooking(const std::shared_ptr<IBookingData>& pBooking, bool pDateUnread = false,
                      TBookingRowAhead* pAhead = nullptr);
    // The row of a booking, made on any thread ahead of QueueBooking, so that a thread beside the
    // one that stores takes that work: pAccountID and pConvertToIBAN are the current account's
    // id and conversion setting as the caller read them on this class's thread.
    static void TakeRowAhead(const IBookingData& pBooking, const QString& pAccountID,
                             bool pConvertToIBAN, TBookingRowAhead& pAhead);
    // True while a row made ahead is still the row QueueBooking would make of its booking now:
    // the current account, its conversion setting and today are what it was made with.
    bool RowAheadHolds(const TBookingRowAhead& pAhead);
    // Queues a row made ahead whose booking may be gone (TBookingRowAhead::LetBookingGo), as
    // QueueBooking queues a booking's: pAsTemplate as the booking's kind says. Only a row that
    // holds (RowAheadHolds) can go without its booking; any other raises EInvalidOpException.
    void QueueRowAhead(TBookingRowAhead& pAhead, bool pAsTemplate);
    static QDate UnreadExecutionDay();
    void FlushQueuedBookings();
    // Forgets the rows not yet stored, as the rollback of their transaction forgets the others.
    void DiscardQueuedBookings();
    // The bookings queued and not yet stored.
    int QueuedBookingCount() const;
    // After QueueBooking, FlushQueuedBookings or another statement raised because the database
    // refused a queued booking's row: its place among the bookings that were queued then, in the
    // order queued (from 0); otherwise -1.
    int RefusedQueuedBooking() const { return fRefusedQueuedBooking; }
    // Made before an import's transaction begins, and destroyed after it ends. SQLite copies every
    // page a statement of many rows changes before changing it, so that a row that the bookings'
    // foreign key to their account refuses undoes that statement alone: for a large import a page
    // for nearly every booking, as the rows go into the name index all over it. While the object
    // lives SQLite checks no foreign key on the connection, and the queued bookings are checked
    // here for the one key they concern (their account exists); a row the key refuses is refused
    // as SQLite refuses it, with its words. Nothing changes when a transaction is open already
    // (SQLite keeps its check then) or the connection checks no foreign keys.
    class TAccountKeyCheck
    {
    public:
        TAccountKeyCheck();
        ~TAccountKeyCheck();
        TAccountKeyCheck(const TAccountKeyCheck&) = delete;
        TAccountKeyCheck& operator=(const TAccountKeyCheck&) = delete;

        // Before the commit: raises EDatabaseError when an account that was there at the start,
        // or that a booking stored meanwhile names, is gone or has another name. SQLite's key
        // would have taken such a change to the account's bookings, which this check cannot.
        void Verify();

    private:
        // Hands the key back to SQLite.
        void End();

        bool fOwnCheck = false;
    };

    // pDBIDs: booking ids separated by commas. Raises EInvalidArgumentValue for an entry that is
    // not a whole number; nothing is deleted then.
    void DeleteBookings(const QString& pDBIDs);
    // Open debits of the account named pAccountID.
    int NumberOfOpenDebits(const QString& pAccountID);
    // 0, 1, or 2 for two and more: bookings of the current account using the reference that are
    // open or executed (templates do not count).
    int NumberOfBookingsPerMandate(const QString& pMandateReference);

    // --- mandates of the current account's creditor ---
    // The references of the creditor's mandates for the IBAN; false and an empty list when there
    // are none. Callers compare the references without regard to case.
    bool TryFindMandate(const QString& pIBAN, QStringList& pMandateReferencesList);
    // Null when the creditor has no mandate with the reference.
    std::shared_ptr<IMandateData> GetMandateByRef(const QString& pMandateRef);
    // Every mandate of the creditor in one read, ordered by debtor IBAN and then as stored: the
    // order in which the two lookups above list them. None when the creditor has more than
    // pAtMost, so that a caller can keep its memory.
    QList<std::shared_ptr<IMandateData>> SelectMandates(qsizetype pAtMost);
    // The mandate a stored row with these column values reads as, the same as the lookups above
    // make of it.
    static std::shared_ptr<IMandateData>
    StoredMandate(const QVariant& pCreditorID, const QVariant& pIBAN, const QVariant& pReference,
                  const QVariant& pMulti, const QVariant& pGrantDate, const QVariant& pFirstDate,
                  const QVariant& pExpiryDate);
    // Deletes the mandate with the reference (the oldest one when there are duplicates).
    void DeleteMandate(const QString& pReference);
    // False when the database refused the row.
    bool InsertMandate(const std::shared_ptr<IMandateData>& pMandate);
    // Writes the mandate over the stored one with its reference. Raises
    // EMultiUserDatabaseException when the row went meanwhile or the database refused it.
    void UpdateMandate(const std::shared_ptr<IMandateData>& pMandate);

    // --- stored import settings, as the import library's XML text ---
    // Replaces every stored settings text naming the same file path (or, for ftDBConnection, the
    // same connection string) by pXML, which becomes the latest. Texts under 100 characters are
    // not stored.
    void InsertOrUpdateImportSettings(const QString& pXML, TFileType pFileType,
                                      const QString& pFilePathOrDBConnection);
    // The same on another connection (a database being updated).
    static void InsertOrUpdateImportSettingsOn(const QSqlDatabase& pDatabase, const QString& pXML,
                                               TFileType pFileType,
                                               const QString& pFilePathOrDBConnection);
    // Empty when none is stored.
    QString GetImportSettingsForFilePathOrDBConnection(const QString& pFilePathOrDBConnection);
    QString GetLatestImportSettings();
    QString GetLatestImportSettingsForFileType(TFileType pFileType);
    // Up to ten, latest first; empty when none is stored.
    QStringList GetTOP10LatestImportSettings();
    QStringList GetTOP10LatestImportSettingsForFileType(TFileType pFileType);

    // The values of one booking row, in the order the insert names its columns.
    struct TBookingRow;

private:
    // What a statement's places hold.
    struct TBoundRow;

    // The prepared statement of a field, created on first use. Queued bookings are stored first,
    // so that the statement sees them.
    TQuorSqlQuery& Query(std::unique_ptr<TQuorSqlQuery>& pField, const QString& pStatement);
    // The same for statements on mandates only, which the queued bookings do not concern.
    TQuorSqlQuery& MandateQuery(std::unique_ptr<TQuorSqlQuery>& pField, const QString& pStatement);
    TQuorSqlQuery& PreparedQuery(std::unique_ptr<TQuorSqlQuery>& pField, const QString& pStatement);
    // Drops every prepared statement, so that the connection can close.
    void ReleaseQueries();
    QSqlDatabase Connection() const;

    int GetNextAccountID();
    // The account of the query's current row.
    std::shared_ptr<ISettingsAccountData> ReadAccount(const TQuorSqlQuery& pQuery);
    // Runs the query and reads its only row; raises ESelectAccountDBException for another count.
    std::shared_ptr<ISettingsAccountData> SelectAccountCommon(TQuorSqlQuery& pQuery);
    static QString InsertAccountStatement();
    static void SetValuesForAccountQuery(const std::shared_ptr<ISettingsAccountData>& pAccount,
                                         TQuorSqlQuery& pQuery);
    // The row of the booking, and that row turned into the template a booking that is also one
    // stores as its second row.
    static void FillBookingRow(const IBookingData& pBooking, TBookingRow& pRow);
    static void FillBookingRow(const IBookingData& pBooking, const QString& pAccountID,
                               bool pConvertToIBAN, QDate pToday, TBookingRow& pRow);
    static void MakeTemplateRow(TBookingRow& pRow);
    // Binds pRow as the pIndex-th row of a statement that inserts several and names
    // pPurposeColumns purpose lines. pBound, when given, holds what the statement's places hold,
    // and places that hold the value already are left.
    static void BindBookingRow(const TBookingRow& pRow, int pIndex, TQuorSqlQuery& pQuery,
                               int pPurposeColumns, TBoundRow* pBound = nullptr);
    void InsertBookingRow(const TBookingRow& pRow);
    // False when the account the row names does not exist while a TAccountKeyCheck leaves that
    // key to this class: SQLite would refuse the row.
    bool AccountKeyHolds(const TBookingRow& pRow);
    // Whether an account of that name exists, as SQLite's key compares it.
    bool AccountExists(const QString& pAccount);
    // Stores the queued rows, all in one statement when there are as many as it takes.
    void StoreQueuedBookings();
    // Places for the rows of the next booking queued: made at the first, and freed by storing
    // the rows queued before where too few are left.
    void MakeRoomFor(bool pAsTemplate);
    // The next booking's row is at pPlace, the first free place: counts it, adds its template
    // row, and stores the rows once the statement is full.
    void Queued(int pPlace, bool pAsTemplate);
    // Binds the mandate's columns by place on the driver's own statement, in the order
    // creditor_id, expiry_date, frst_date, grant_date, iban, mandate_ref, multi (places 0 to 6):
    // an import stores a mandate for many of its debits.
    void SetValuesForMandateQuery(const std::shared_ptr<IMandateData>& pMandate,
                                  TQuorSqlQuery& pQuery);
    int GetMandateIDForReference(const QString& pReference);
    QStringList SelectImportSettings(TQuorSqlQuery& pQuery);

    std::unique_ptr<TQuorSqlQuery> fDeleteAccountQuery;
    std::unique_ptr<TQuorSqlQuery> fGetNextAccountIDQuery;
    std::unique_ptr<TQuorSqlQuery> fInsertAccountQuery;
    std::unique_ptr<TQuorSqlQuery> fSelectAccountByIDQuery;
    std::unique_ptr<TQuorSqlQuery> fSelectAccountByNameQuery;
    std::unique_ptr<TQuorSqlQuery> fSelectAccountsQuery;
    std::unique_ptr<TQuorSqlQuery> fUpdateAccountQuery;
    std::unique_ptr<TQuorSqlQuery> fDeleteBookingsQuery;
    std::unique_ptr<TQuorSqlQuery> fGetImportSettingsForFilePathOrDBConnectionQuery;
    std::unique_ptr<TQuorSqlQuery> fGetLatestImportSettingsQuery;
    std::unique_ptr<TQuorSqlQuery> fGetTOP10LatestImportSettingsQuery;
    std::unique_ptr<TQuorSqlQuery> fGetLatestImportSettingsForFileTypeQuery;
    std::unique_ptr<TQuorSqlQuery> fGetTOP10LatestImportSettingsForFileTypeQuery;
    std::unique_ptr<TQuorSqlQuery> fInsertBookingQuery;
    // A statement that inserts a full queue of rows, with what its places hold.
    struct TBookingsStatement;
    // One per number of purpose lines it names, made on first use.
    std::vector<TBookingsStatement> fInsertBookingsQueries;
    std::unique_ptr<TQuorSqlQuery> fTryFindMandateQuery;
    std::unique_ptr<TQuorSqlQuery> fGetMandateByRefQuery;
    std::unique_ptr<TQuorSqlQuery> fCountMandatesQuery;
    std::unique_ptr<TQuorSqlQuery> fSelectMandatesQuery;
    std::unique_ptr<TQuorSqlQuery> fGetMandateIDForReferenceQuery;
    std::unique_ptr<TQuorSqlQuery> fDeleteMandateQuery;
    std::unique_ptr<TQuorSqlQuery> fInsertMandateQuery;
    std::unique_ptr<TQuorSqlQuery> fUpdateMandateQuery;
    std::unique_ptr<TQuorSqlQuery> fNumberOfBookingsPerMandateQuery;
    std::unique_ptr<TQuorSqlQuery> fNumberOfOpenDebitsQuery;

    // The queued rows are the first fQueuedCount; by pointer, so that a row made ahead takes its
    // place without a copy.
    std::vector<std::unique_ptr<TBookingRow>> fQueuedBookings;
    int fQueuedCount = 0;
    int fRefusedQueuedBooking = -1;

    // Set while a TAccountKeyCheck leaves the bookings' account key to this class: the accounts
    // there when it began, and those a stored row named since.
    bool fCheckingAccountKeys = false;
    QStringList fAccountsAtStart;
    QStringList fAccountsNamed;
    std::unique_ptr<TQuorSqlQuery> fAccountExistsQuery;

    TMulticastEvent<>::THandle fDisconnectHandle = 0;
};

// A booking's row made ahead of TStorageDB::QueueBooking, with what it was made with. The memory of
// the row is kept for the next booking.
class TBookingRowAhead
{
public:
    TBookingRowAhead();
    ~TBookingRowAhead();
    TBookingRowAhead(TBookingRowAhead&& pOther) noexcept;
    TBookingRowAhead& operator=(TBookingRowAhead&& pOther) noexcept;

    // No row, as before the first TakeRowAhead.
    void Clear()
    {
        fBooking = nullptr;
        fMade = false;
    }
    // The row stays made while its booking may be freed: TStorageDB::QueueRowAhead queues it
    // without the booking, and QueueBooking no longer takes it for any.
    void LetBookingGo() { fBooking = nullptr; }
    // Whether the row is made, of pBooking.
    bool IsMadeOf(const IBookingData& pBooking) const { return fMade && fBooking == &pBooking; }

private:
    friend class TStorageDB;
    std::unique_ptr<TStorageDB::TBookingRow> fRow;
    // Of the booking the row is of; null when there is none or it went.
    const IBookingData* fBooking = nullptr;
    bool fMade = false;
    QString fAccountID;
    bool fConvertToIBAN = false;
    QDate fToday;
};
