#pragma once

#include "payments/storage/TRecordSet.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>

class EDatabaseError;
class IQuorProgressControl;

// The statements of the history window: the executed bookings of chosen accounts with their
// filters, the stored mandates in three scopes, and the changes made to selected rows (deleting,
// reopening, mandate types and dates). Every value is bound; id lists are cut into statements of
// at most 100 ids, so a large selection never meets the database's limit of bound values.
class THistoryStore
{
public:
    using TBinding = TRecordSet::TBinding;

    struct TStatement
    {
        QString Text;
        QList<TBinding> Bindings;
    };

    // What the history tab filters by.
    struct THistoryFilter
    {
        QStringList Accounts;
        // Searched literally: quotes, "%" and "_" are ordinary characters.
        QString SearchText;
        bool UseDateRange = false;
        QDate From;
        // Inclusive: every booking completed during that day is shown.
        QDate Until;
        // Stored execution kinds; rows of the kind "unbekannt" are always shown.
        QStringList Kinds;
    };

    enum TMandateScope : quint8
    {
        msAll,
        msAccount,
        msOpenBookings
    };

    // One mandate among several of a creditor that share a reference.
    struct TDuplicateMandate
    {
        qint64 Id = 0;
        QString Reference;
    };

    static constexpr int cIdsPerStatement = 100;

    explicit THistoryStore(const QSqlDatabase& pDatabase);

    // The executed bookings of the accounts, templates excepted, by completion date or by the
    // history column pOrderBy (another name falls back to the completion date).
    static TStatement WholeHistory(const QStringList& pAccounts, const QString& pOrderBy = {},
                                   bool pDescending = false);
    static TStatement FilteredHistory(const THistoryFilter& pFilter, const QString& pOrderBy = {},
                                      bool pDescending = false);
    // The mandates with the name and bank of the first booking that used each; msAccount and
    // msOpenBookings are those of the creditor identifier, the bookings those of the account.
    static TStatement Mandates(TMandateScope pScope, const QString& pCreditorID,
                               const QString& pAccount);

    // Names of the own accounts, sorted.
    QStringList AccountNames() const;
    // Account names that occur only in bookings (their account was deleted), sorted.
    QStringList AccountNamesOnlyInBookings() const;

    // Runs pStatement, whose "%1" stands for the id list, once per part of at most 100 ids, with
    // pBindings bound as well; returns the number of statements run. With a progress control it
    // steps by 100 after each part and drops the remaining parts once the user cancelled.
    int RunForIdList(const QString& pStatement, const QList<qint64>& pIds,
                     IQuorProgressControl* pProgress = nullptr,
                     const QList<TBinding>& pBindings = {});

    int DeleteBookings(const QList<qint64>& pIds, IQuorProgressControl* pProgress = nullptr);
    // Makes executed bookings open bookings of pAccount again, in statements of 100 ids. A
    // statement the database refuses is reported to pOnFailure; its ids stay pending and go
    // again, with all ids that follow, in one last statement. Returns the statements tried.
    int ReopenBookings(const QString& pAccount, const QList<qint64>& pIds,
                       const std::function<void(const EDatabaseError&)>& pOnFailure);

    int SetMandatesFirst(const QList<qint64>& pIds);
    // Recurrent mandates used on pUsed.
    int SetMandatesRecurrent(const QList<qint64>& pIds, const QDate& pUsed);
    int SetMandatesOneOff(const QList<qint64>& pIds);
    int SetMandatesExpiry(const QList<qint64>& pIds, const QDate& pExpiry);
    int DeleteMandates(const QList<qint64>& pIds);
    void DeleteMandate(qint64 pId);

    // Mandates of the creditor whose reference another mandate of the creditor carries too,
    // letter case disregarded, ordered by reference and id.
    QList<TDuplicateMandate> DuplicateMandates(const QString& pCreditorID) const;

private:
    QStringList Names(const QString& pStatement) const;

    QSqlDatabase fDatabase;
};
