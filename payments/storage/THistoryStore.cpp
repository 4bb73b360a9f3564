/*
 * Builds and runs the SQL behind the history window. The static builders WholeHistory,
 * FilteredHistory and Mandates only return statement text plus named bindings for the caller to
 * run, and order columns are checked against HistoryColumns. The member methods run statements on
 * fDatabase: Names reads one column, and the booking and mandate changes go through RunForIdList.
 * RunForIdList cuts an id list into statements of cIdsPerStatement ids with placeholders :id0,
 * :id1 and so on. ReopenBookings wraps it to report a failing part and carry on.
 */
#include "payments/storage/THistoryStore.h"

#include "core/utils/IQuorProgressControl.h"
#include "core/utils/StringUtils.h"
#include "payments/storage/EDatabaseError.h"
#include "payments/storage/TQuorSqlQuery.h"

#include <QSqlQuery>

namespace
{
// The select list shared by both history statements: eight booking columns, the fourteen purpose
// lines Vwz1 to Vwz14, then Ausfuehrungsart, with ID always last.
QString HistoryColumns()
{
    QString columns = QStringLiteral("KontoID, Lastschrift, ErstellDatum, EmpfaengerName, "
                                     "EmpfaengerKtoNr, EmpfaengerBLZ, Datum, Betrag");
    for (int line = 1; line <= 14; ++line)
        columns += QStringLiteral(", Vwz%1").arg(line);
    return columns + QStringLiteral(", Ausfuehrungsart, ID");
}

QString OrderBy(const QString& pField, bool pDescending)
{
    // Only a column of the list may name the order; it never comes from typed text, but the
    // statement must not depend on that.
    QString field = QStringLiteral("ErstellDatum");
    // Splitting on ", " relies on HistoryColumns joining with exactly that separator. The match
    // ignores case but the column name is taken from the list, so "betrag" yields "Betrag"; a name
    // not in the list keeps ErstellDatum.
    for (const QString& column : HistoryColumns().split(QStringLiteral(", ")))
        if (column.compare(pField, Qt::CaseInsensitive) == 0)
            field = column;
    // Equal values keep the order the bookings were made in, whichever index the database reads.
    return QStringLiteral(" ORDER BY ") + field +
           (pDescending ? QStringLiteral(" DESC") : QString()) + QStringLiteral(", ID");
}

// "KontoID IN (:a0, :a1, ...)"; no account matches nothing.
QString AccountCondition(const QStringList& pAccounts, QList<THistoryStore::TBinding>& pBindings)
{
    // An empty list gives a condition that is always false, so the statement returns no rows
    // instead of failing on an empty IN list.
    if (pAccounts.isEmpty())
        return QStringLiteral("(0 = 1)");
    QStringList names;
    for (int i = 0; i < pAccounts.size(); ++i)
    {
        // With two accounts the text is "(KontoID IN (:a0, :a1))" and both values are appended to
        // pBindings, which the caller must pass on together with the text.
        const QString name = QStringLiteral(":a%1").arg(i);
        names << name;
        pBindings.append({name, pAccounts[i]});
    }
    return QStringLiteral("(KontoID IN (%1))").arg(names.join(QStringLiteral(", ")));
}

// A LIKE pattern that finds the text anywhere, its own wildcards taken literally.
QString ContainsPattern(const QString& pText)
{
    QString escaped = pText;
    // Backslash is escaped first, so the backslashes added for % and _ are not doubled again;
    // "50%_x" becomes "%50\%\_x%", matched with ESCAPE '\' in FilteredHistory.
    escaped.replace(u'\\', QStringLiteral("\\\\"))
        .replace(u'%', QStringLiteral("\\%"))
        .replace(u'_', QStringLiteral("\\_"));
    return u'%' + escaped + u'%';
}

// The name, bank and account of the first booking that used each mandate; with pAccountBound the
// bookings are those of the account bound as :account.
QString NameForReference(bool pAccountBound)
{
    // Only the search for each reference's lowest booking id is limited to the account; the name
    // is then looked up by that id in all of Buchungen, which finds the same booking.
    const QString bookings =
        pAccountBound
            ? QStringLiteral("(SELECT * FROM Buchungen WHERE Buchungen.KontoID = :account)")
            : QStringLiteral("Buchungen");
    // MinIDForRef takes, per mandate reference, the smallest booking id among bookings whose
    // recipient account and reference match a stored mandate; IDForName joins back on that id for
    // name, bank code and account.
    return QStringLiteral(
               "(SELECT IDForName.EmpfaengerName AS EmpfaengerName, IDForName.EmpfaengerBLZ AS "
               "EmpfaengerBLZ, IDForName.KontoID AS KontoID, MinIDForRef.SEPAMandateReference AS "
               "SEPAMandateReference FROM (SELECT ID, EmpfaengerName, EmpfaengerBLZ, KontoID FROM "
               "Buchungen) AS IDForName INNER JOIN (SELECT MIN(B.ID) AS MinId, "
               "B.SEPAMandateReference AS SEPAMandateReference FROM Mandates INNER JOIN %1 AS B "
               "ON (Mandates.iban = B.EmpfaengerKtoNr) AND (Mandates.mandate_ref = "
               "B.SEPAMandateReference) GROUP BY B.SEPAMandateReference) AS MinIDForRef ON "
               "IDForName.ID = MinIDForRef.MinId) AS NameForRef")
        .arg(bookings);
}
} // namespace

THistoryStore::THistoryStore(const QSqlDatabase& pDatabase) : fDatabase(pDatabase) {}

THistoryStore::TStatement THistoryStore::WholeHistory(const QStringList& pAccounts,
                                                      const QString& pOrderBy, bool pDescending)
{
    TStatement result;
    // Rows of kind Vorlage are always excluded here. In FilteredHistory only the kind list decides
    // which kinds appear.
    result.Text = QStringLiteral("SELECT %1 FROM Erledigte WHERE %2 AND NOT (Ausfuehrungsart LIKE "
                                 "'Vorlage')")
                      .arg(HistoryColumns(), AccountCondition(pAccounts, result.Bindings)) +
                  OrderBy(pOrderBy, pDescending);
    return result;
}

THistoryStore::TStatement THistoryStore::FilteredHistory(const THistoryFilter& pFilter,
                                                         const QString& pOrderBy, bool pDescending)
{
    TStatement result;
    QStringList conditions{AccountCondition(pFilter.Accounts, result.Bindings)};

    // The IsInteger test below uses the trimmed text, but the search pattern keeps any spaces as
    // typed.
    const QString text = pFilter.SearchText;
    if (!text.isEmpty())
    {
        // One :search binding is reused by every LIKE condition built below.
        result.Bindings.append({QStringLiteral(":search"), ContainsPattern(text)});
        QStringList columns;
        // A whole number is an account number or a bank code; anything else a name or purpose.
        if (IsInteger(text.trimmed()))
            columns << QStringLiteral("EmpfaengerKtoNr") << QStringLiteral("EmpfaengerBLZ");
        else
        {
            // Text that is not a whole number searches the recipient name and all fourteen purpose
            // lines, so "Miller" yields fifteen LIKE conditions joined with OR.
            columns << QStringLiteral("EmpfaengerName");
            for (int line = 1; line <= 14; ++line)
                columns << QStringLiteral("Vwz%1").arg(line);
        }
        QStringList likes;
        for (const QString& column : columns)
            likes << QStringLiteral("(%1 LIKE :search ESCAPE '\\')").arg(column);
        conditions << u'(' + likes.join(QStringLiteral(" OR ")) + u')';
    }

    // The date bounds apply only when UseDateRange is set; From and Until are otherwise ignored
    // even if filled.
    if (pFilter.UseDateRange)
    {
        // Stored dates are ISO text, so the day after the last one bounds the whole last day.
        conditions << QStringLiteral("(ErstellDatum >= :from) AND (ErstellDatum < :until)");
        result.Bindings.append({QStringLiteral(":from"), pFilter.From});
        // An Until on the last day of a month binds the first day of the next month.
        result.Bindings.append({QStringLiteral(":until"), pFilter.Until.addDays(1)});
    }

    // The kind filter is always added. With an empty Kinds list only rows of kind unbekannt pass,
    // and each listed kind adds one bound LIKE :k0, :k1, and so on to the OR.
    QStringList kinds{QStringLiteral("(Ausfuehrungsart LIKE 'unbekannt')")};
    for (int i = 0; i < pFilter.Kinds.size(); ++i)
    {
        const QString name = QStringLiteral(":k%1").arg(i);
        kinds << QStringLiteral("(Ausfuehrungsart LIKE %1)").arg(name);
        result.Bindings.append({name, pFilter.Kinds[i]});
    }
    conditions << u'(' + kinds.join(QStringLiteral(" OR ")) + u')';

    // The account, search, date and kind conditions are joined with AND, so each active filter
    // narrows the result; OrderBy adds ID as the tie-breaker.
    result.Text = QStringLiteral("SELECT %1 FROM Erledigte WHERE %2")
                      .arg(HistoryColumns(), conditions.join(QStringLiteral(" AND "))) +
                  OrderBy(pOrderBy, pDescending);
    return result;
}

THistoryStore::TStatement THistoryStore::Mandates(TMandateScope pScope, const QString& pCreditorID,
                                                  const QString& pAccount)
{
    // Every scope selects these mandate columns in this order, with EmpfaengerName before them and
    // EmpfaengerBLZ and KontoID after, so the three results read alike.
    const QString columns = QStringLiteral(
        "iban, mandate_ref, multi, grant_date, frst_date, expiry_date, creditor_id, id");
    // The creditor identifier is compared without regard to letter case on both sides.
    const QString ofCreditor = QStringLiteral(
        "(SELECT * FROM Mandates WHERE UCASE(creditor_id) = UCASE(:creditor)) AS Mdts");
    TStatement result;
    switch (pScope)
    {
    // msAll has no placeholders, so it returns at once with no bindings; the two other scopes fall
    // through to the bindings below.
    case msAll:
        result.Text = QStringLiteral("SELECT EmpfaengerName, %1, EmpfaengerBLZ, KontoID FROM "
                                     "Mandates AS Mdts LEFT JOIN %2 ON Mdts.mandate_ref = "
                                     "NameForRef.SEPAMandateReference")
                          .arg(columns, NameForReference(false));
        return result;
    case msAccount:
        result.Text = QStringLiteral("SELECT EmpfaengerName, %1, EmpfaengerBLZ, KontoID FROM %2 "
                                     "LEFT JOIN %3 ON Mdts.mandate_ref = "
                                     "NameForRef.SEPAMandateReference")
                          .arg(columns, ofCreditor, NameForReference(true));
        break;
    // Only open bookings (Offen = 1) of the account count, grouped per reference. MAX picks one
    // name, bank code and account per group, and the inner join keeps only those mandates of the
    // creditor that such a booking uses.
    case msOpenBookings:
        result.Text =
            QStringLiteral(
                "SELECT OpenBookings.TempName AS EmpfaengerName, %1, OpenBookings.TempBLZ AS "
                "EmpfaengerBLZ, OpenBookings.TempKonto AS KontoID FROM (SELECT "
                "MAX(B.EmpfaengerName) "
                "AS TempName, MAX(B.EmpfaengerBLZ) AS TempBLZ, MAX(B.KontoID) AS TempKonto, "
                "B.SEPAMandateReference AS SEPAMandateReference FROM Mandates INNER JOIN (SELECT * "
                "FROM Buchungen WHERE Buchungen.KontoID = :account) AS B ON (Mandates.iban = "
                "B.EmpfaengerKtoNr) AND (Mandates.mandate_ref = B.SEPAMandateReference) WHERE "
                "B.Offen = 1 GROUP BY B.SEPAMandateReference) AS OpenBookings INNER JOIN %2 ON "
                "OpenBookings.SEPAMandateReference = Mdts.mandate_ref")
                .arg(columns, ofCreditor);
        break;
    }
    // Both values are bound for either scope: msAccount needs :account through
    // NameForReference(true) and msOpenBookings in its own subquery, and both need :creditor
    // through ofCreditor.
    result.Bindings = {{QStringLiteral(":creditor"), pCreditorID},
                       {QStringLiteral(":account"), pAccount}};
    return result;
}

// Runs pStatement with no bindings and returns the first column of each row as text, in the order
// the statement gives.
QStringList THistoryStore::Names(const QString& pStatement) const
{
    QStringList names;
    TQuorSqlQuery query(fDatabase);
    query.Exec(pStatement);
    while (query.Next())
        names << query.Value(0).toString();
    return names;
}

QStringList THistoryStore::AccountNames() const
{
    return Names(QStringLiteral("SELECT DISTINCT Konto FROM Kontos ORDER BY Konto"));
}

// The left join keeps bookings without a matching account row, and Kontos.Konto IS NULL leaves
// only those; bookings with no account name are left out.
QStringList THistoryStore::AccountNamesOnlyInBookings() const
{
    return Names(QStringLiteral("SELECT DISTINCT Buchungen.KontoID FROM Buchungen LEFT JOIN "
                                "Kontos ON Kontos.Konto = Buchungen.KontoID WHERE Kontos.Konto IS "
                                "NULL AND Buchungen.KontoID IS NOT NULL ORDER BY "
                                "Buchungen.KontoID"));
}

int THistoryStore::RunForIdList(const QString& pStatement, const QList<qint64>& pIds,
                                IQuorProgressControl* pProgress, const QList<TBinding>& pBindings)
{
    int statements = 0;
    // With 250 ids the parts hold 100, 100 and 50 ids and three statements run; an empty list runs
    // none and returns 0.
    for (qsizetype start = 0; start < pIds.size(); start += cIdsPerStatement)
    {
        const QList<qint64> part = pIds.mid(start, cIdsPerStatement);
        QStringList names;
        for (qsizetype i = 0; i < part.size(); ++i)
            names << QStringLiteral(":id%1").arg(i);
        // A fresh query is built for every part because the text changes with the part's size, and
        // placeholder names restart at :id0 each time.
        TQuorSqlQuery query(fDatabase, pStatement.arg(names.join(QStringLiteral(", "))));
        // The extra bindings are bound again for every part, since each part is a new query.
        for (const TBinding& binding : pBindings)
            query.Bind(binding.first, binding.second);
        for (qsizetype i = 0; i < part.size(); ++i)
            query.Bind(names[i], part[i]);
        // An error thrown by Exec is not caught here; it leaves the loop, and the parts already
        // run stay done.
        query.Exec();
        ++statements;
        if (pProgress)
        {
            pProgress->StepBy(cIdsPerStatement);
            // Cancelling is checked only after a part has run, so at least one part runs and a
            // part is never cut short.
            if (pProgress->IsCancelled())
                break;
        }
    }
    return statements;
}

int THistoryStore::DeleteBookings(const QList<qint64>& pIds, IQuorProgressControl* pProgress)
{
    return RunForIdList(QStringLiteral("DELETE FROM Buchungen WHERE ID IN (%1)"), pIds, pProgress);
}

int THistoryStore::ReopenBookings(const QString& pAccount, const QList<qint64>& pIds,
                                  const std::function<void(const EDatabaseError&)>& pOnFailure)
{
    // The condition Offen = 0 leaves bookings that are already open unchanged, so an id given
    // twice is not changed again.
    const QString statement = QStringLiteral("UPDATE Buchungen SET Offen = 1, ErstellDatum = NULL, "
                                             "KontoID = :account WHERE Offen = 0 AND ID IN (%1)");
    const QList<TBinding> account{{QStringLiteral(":account"), pAccount}};
    int statements = 0;
    bool failed = false;
    QList<qint64> pending;
    // Counts each call of send, not the statements RunForIdList runs; pending is cleared only on
    // success, so failed ids stay in the list.
    const auto send = [&] {
        ++statements;
        try
        {
            RunForIdList(statement, pending, nullptr, account);
            pending.clear();
        }
        catch (const EDatabaseError& error)
        {
            failed = true;
            if (pOnFailure)
                pOnFailure(error);
        }
    };
    // With 250 ids and a failure at the first part, ids 1 to 100 fail and pending grows to all
    // 250. The final send runs them as three statements, and the result is 2.
    for (const qint64 id : pIds)
    {
        pending << id;
        // After a failure the pending ids go together once at the end.
        if (!failed && pending.size() == cIdsPerStatement)
            send();
    }
    if (!pending.isEmpty())
        send();
    return statements;
}

// The mandate setters all run through RunForIdList without progress, so each returns the number of
// statements run: 150 ids give 2.
int THistoryStore::SetMandatesFirst(const QList<qint64>& pIds)
{
    return RunForIdList(
        QStringLiteral("UPDATE Mandates SET multi = 1, frst_date = NULL WHERE id IN (%1)"), pIds);
}

// pUsed is bound once as :used and applies to every part alike.
int THistoryStore::SetMandatesRecurrent(const QList<qint64>& pIds, const QDate& pUsed)
{
    return RunForIdList(
        QStringLiteral("UPDATE Mandates SET multi = 1, frst_date = :used WHERE id IN (%1)"), pIds,
        nullptr, {{QStringLiteral(":used"), pUsed}});
}

int THistoryStore::SetMandatesOneOff(const QList<qint64>& pIds)
{
    return RunForIdList(
        QStringLiteral("UPDATE Mandates SET multi = 0, frst_date = NULL WHERE id IN (%1)"), pIds);
}

int THistoryStore::SetMandatesExpiry(const QList<qint64>& pIds, const QDate& pExpiry)
{
    return RunForIdList(
        QStringLiteral("UPDATE Mandates SET expiry_date = :expiry WHERE id IN (%1)"), pIds, nullptr,
        {{QStringLiteral(":expiry"), pExpiry}});
}

int THistoryStore::DeleteMandates(const QList<qint64>& pIds)
{
    return RunForIdList(QStringLiteral("DELETE FROM Mandates WHERE id IN (%1)"), pIds);
}

// Deletes a single mandate by id in one statement, without the id list splitting of
// DeleteMandates.
void THistoryStore::DeleteMandate(qint64 pId)
{
    TQuorSqlQuery::Execute(fDatabase, QStringLiteral("DELETE FROM Mandates WHERE id = :id"),
                           {{QStringLiteral("id"), pId}});
}

QList<THistoryStore::TDuplicateMandate>
THistoryStore::DuplicateMandates(const QString& pCreditorID) const
{
    TQuorSqlQuery query(fDatabase);
    // The self join pairs mandates of the same creditor whose references are equal or differ only
    // in letter case. DISTINCT returns each such mandate once, even when several others share its
    // reference. The creditor identifier itself must match exactly.
    query.Exec(
        QStringLiteral("SELECT DISTINCT m1.id, m1.mandate_ref FROM Mandates AS m1 INNER "
                       "JOIN Mandates AS m2 ON UCASE(m1.mandate_ref) = UCASE(m2.mandate_ref) "
                       "AND m1.id <> m2.id AND m1.creditor_id = m2.creditor_id WHERE "
                       "m1.creditor_id = :creditor ORDER BY UCASE(m1.mandate_ref), m1.id"),
        {{QStringLiteral("creditor"), pCreditorID}});
    QList<TDuplicateMandate> result;
    while (query.Next())
        result.append({query.Value(0).toLongLong(), query.Value(1).toString()});
    return result;
}
