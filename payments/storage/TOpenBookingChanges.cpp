/*
 * Runs bulk edits of open bookings (Offen = 1) in Buchungen on the given connection. The per-id
 * changes share UpdateEach: a statement prepared with fixed values runs once per id inside a
 * transaction, counts the ids it changed, and logs and skips ids whose update throws.
 * MoveExecutionDatesTo, MarkAsDone and DeleteAllOpen each use a single statement instead.
 * CorrectDatesBefore repairs execution and mandate dates of all accounts in one transaction.
 */
#include "payments/storage/TOpenBookingChanges.h"

#include "core/log/TMessageManager.h"
#include "core/rtl/DateTime.h"
#include "payments/records/TSmartBookingData.h"
#include "payments/storage/TQuorSqlQuery.h"
#include "payments/storage/TTransactionGuard.h"

namespace
{
// Purpose lines are stored in the columns Vwz1 to Vwz14.
constexpr int cPurposeLines = 14;

// Runs the prepared update once per id; a refused row is logged and the others go on.
int UpdateEach(TQuorSqlQuery& pUpdate, const QList<qint64>& pIds)
{
    int changed = 0;
    for (qint64 id : pIds)
    {
        pUpdate.Bind(QStringLiteral("id"), id);
        try
        {
            pUpdate.Exec();
            // An id counts only if a row matched, so closed or unknown ids (and, for mandate
            // dates, non-debits) are not counted.
            changed += pUpdate.NumRowsAffected() > 0 ? 1 : 0;
        }
        catch (const std::exception& e)
        {
            TMessageManager::Write(
                QStringLiteral("Could not set bookmark: ") + QString::fromUtf8(e.what()), mlDebug);
        }
    }
    return changed;
}
} // namespace

TOpenBookingChanges::TOpenBookingChanges(const QSqlDatabase& pConnection)
    : fConnection(pConnection)
{}

bool TOpenBookingChanges::IsExecutionDateAllowed(const QDate& pDate, const QDate& pToday)
{
    // An invalid date is never allowed. Today itself passes both this check and the mandate check.
    return pDate.isValid() && pDate >= pToday;
}

bool TOpenBookingChanges::IsMandateDateAllowed(const QDate& pDate, const QDate& pToday)
{
    return pDate.isValid() && pDate <= pToday;
}

int TOpenBookingChanges::ChangeExecutionDate(const QList<qint64>& pIds, const QDate& pDate)
{
    TTransactionGuard transaction(fConnection,
                                  QStringLiteral("TOpenBookingChanges.ChangeExecutionDate"));
    TQuorSqlQuery update(fConnection, QStringLiteral("UPDATE Buchungen SET Datum = :datum "
                                                     "WHERE ID = :id AND Offen = 1"));
    // The date is bound once; UpdateEach rebinds only the id.
    update.Bind(QStringLiteral("datum"), pDate);
    const int changed = UpdateEach(update, pIds);
    transaction.Commit();
    return changed;
}

void TOpenBookingChanges::MoveExecutionDatesTo(const QList<qint64>& pIds, const QDate& pDate)
{
    // One statement over all ids changes all of them or, when refused, none.
    QStringList ids;
    for (qint64 id : pIds)
        ids << QString::number(id);
    TQuorSqlQuery::Execute(fConnection,
                           QStringLiteral("UPDATE Buchungen SET Datum = :datum WHERE Datum < "
                                          ":datum AND ID IN (SELECT value FROM json_each(:ids))"),
                           {{QStringLiteral("datum"), pDate},
                            {QStringLiteral("ids"), u'[' + ids.join(u',') + u']'}});
}

int TOpenBookingChanges::ChangeMandateDate(const QList<qint64>& pIds, const QDate& pDate)
{
    TTransactionGuard transaction(fConnection,
                                  QStringLiteral("TOpenBookingChanges.ChangeMandateDate"));
    TQuorSqlQuery update(fConnection,
                         QStringLiteral("UPDATE Buchungen SET SEPAMandateDate = :datum WHERE "
                                        "ID = :id AND Offen = 1 AND Lastschrift = 1"));
    update.Bind(QStringLiteral("datum"), pDate);
    const int changed = UpdateEach(update, pIds);
    transaction.Commit();
    return changed;
}

int TOpenBookingChanges::ChangePurposes(const QList<qint64>& pIds, const QStringList& pLines,
                                        int pLineCount)
{
    // One statement for every booking: a null value keeps the stored line.
    QStringList assignments;
    for (int line = 1; line <= cPurposeLines; ++line)
        assignments << QStringLiteral("Vwz%1 = COALESCE(:v%1, Vwz%1)").arg(line);
    TTransactionGuard transaction(fConnection,
                                  QStringLiteral("TOpenBookingChanges.ChangePurposes"));
    TQuorSqlQuery update(fConnection, QStringLiteral("UPDATE Buchungen SET ") +
                                          assignments.join(QStringLiteral(", ")) +
                                          QStringLiteral(" WHERE ID = :id AND Offen = 1"));
    bool anyLine = false;
    // With pLineCount 2 and pLines {"A", ""}, v1 is "A" and v2 to v14 are null, so only Vwz1
    // changes.
    for (int line = 1; line <= cPurposeLines; ++line)
    {
        const QString text = line <= pLineCount ? pLines.value(line - 1) : QString();
        anyLine = anyLine || !text.isEmpty();
        update.Bind(QStringLiteral("v%1").arg(line),
                    text.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(text));
    }
    // When no line has text, 0 is returned and no booking is touched.
    if (!anyLine)
        return 0;
    const int changed = UpdateEach(update, pIds);
    transaction.Commit();
    return changed;
}

bool TOpenBookingChanges::MarkAsDone(qint64 pId, const QDateTime& pWhen)
{
    TQuorSqlQuery update(fConnection);
    update.Exec(QStringLiteral("UPDATE Buchungen SET Erstelldatum = :when, Ausfuehrungsart = "
                               "'Benutzer', Offen = 0 WHERE ID = :id AND Offen = 1"),
                {{QStringLiteral("when"), pWhen}, {QStringLiteral("id"), pId}});
    // False when the id is unknown or the booking is already closed.
    return update.NumRowsAffected() > 0;
}

QDate TOpenBookingChanges::FirstReadableExecutionDay()
{
    return DateTimeToQDate(TSmartBookingData::EarliestExecutionDate());
}

int TOpenBookingChanges::CorrectDatesBefore(const QDate& pLimit, const QDate& pToday)
{
    TTransactionGuard transaction(fConnection,
                                  QStringLiteral("TOpenBookingChanges.CorrectDatesBefore"));
    // Dates from FirstReadableExecutionDay up to pLimit become pToday; earlier dates stay for the
    // user to set.
    TQuorSqlQuery::Execute(fConnection,
                           QStringLiteral("UPDATE Buchungen SET Datum = :newDate WHERE Offen = 1 "
                                          "AND Datum < :wrongDate AND Datum >= :firstRead"),
                           {{QStringLiteral("newDate"), pToday},
                            {QStringLiteral("wrongDate"), pLimit},
                            {QStringLiteral("firstRead"), FirstReadableExecutionDay()}});
    TQuorSqlQuery mandateDates(fConnection);
    mandateDates.Exec(QStringLiteral("UPDATE Buchungen SET SEPAMandateDate = :newDate WHERE "
                                     "Offen = 1 AND SEPAMandateDate < :wrongDate"),
                      {{QStringLiteral("newDate"), pToday}, {QStringLiteral("wrongDate"), pLimit}});
    // Mandates change only when some open booking's mandate date moved.
    if (mandateDates.NumRowsAffected() > 0)
    {
        // frst_date must change first, because its condition reads the old grant_date; once
        // grant_date is pToday, no mandate would match any more.
        TQuorSqlQuery::Execute(
            fConnection,
            QStringLiteral("UPDATE Mandates SET frst_date = :newDate WHERE grant_date < "
                           ":wrongDate AND frst_date IS NOT NULL"),
            {{QStringLiteral("newDate"), pToday}, {QStringLiteral("wrongDate"), pLimit}});
        TQuorSqlQuery::Execute(
            fConnection,
            QStringLiteral("UPDATE Mandates SET grant_date = :newDate, expiry_date = "
                           ":newExpiryDate WHERE grant_date < :wrongDate"),
            {{QStringLiteral("newDate"), pToday},
             {QStringLiteral("newExpiryDate"), pToday.addMonths(36)},
             {QStringLiteral("wrongDate"), pLimit}});
    }
    // Counted after the updates and inside the transaction, so the number fits what is committed.
    const int unread =
        TQuorSqlQuery::SelectValue(fConnection,
                                   QStringLiteral("SELECT COUNT(*) FROM Buchungen WHERE Offen = 1 "
                                                  "AND Datum < :firstRead"),
                                   {{QStringLiteral("firstRead"), FirstReadableExecutionDay()}})
            .toInt();
    transaction.Commit();
    return unread;
}

int TOpenBookingChanges::DeleteAllOpen(const QString& pAccountName)
{
    TQuorSqlQuery remove(fConnection);
    // KontoID is compared with pAccountName as given.
    remove.Exec(QStringLiteral("DELETE FROM Buchungen WHERE KontoID = :konto AND Offen = 1"),
                {{QStringLiteral("konto"), pAccountName}});
    return remove.NumRowsAffected();
}
