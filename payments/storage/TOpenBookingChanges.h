#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The changes the main window makes to many open bookings at once, straight on the connection:
// execution date, mandate date and purpose lines of chosen bookings, marking one as done by the
// user, deleting all of an account. Each change is one prepared statement run per booking id
// inside one transaction, so a failure never leaves half of a selection changed unless the
// change is documented to go on row by row.
class TOpenBookingChanges
{
public:
    explicit TOpenBookingChanges(const QSqlDatabase& pConnection);

    // A new execution date may not lie before today; a new mandate date not after today.
    static bool IsExecutionDateAllowed(const QDate& pDate, const QDate& pToday);
    static bool IsMandateDateAllowed(const QDate& pDate, const QDate& pToday);

    // The number of open bookings changed. A booking whose update the database refuses is
    // written to the debug log ("Could not set bookmark: ...") and the others still change.
    int ChangeExecutionDate(const QList<qint64>& pIds, const QDate& pDate);
    // Moves every booking of pIds whose execution date lies before pDate to pDate. Unlike the
    // change above, a refused row raises and leaves every booking as it was.
    void MoveExecutionDatesTo(const QList<qint64>& pIds, const QDate& pDate);
    // Only the debits among pIds get the date.
    int ChangeMandateDate(const QList<qint64>& pIds, const QDate& pDate);
    // pLines holds the new text of purpose line 1, 2, ...; an empty entry, and every line beyond
    // pLineCount, keeps the stored line. The number of bookings changed.
    int ChangePurposes(const QList<qint64>& pIds, const QStringList& pLines, int pLineCount);
    // Moves one open booking to the history as executed by the user ("Benutzer") at pWhen.
    bool MarkAsDone(qint64 pId, const QDateTime& pWhen);
    // Open bookings of every account whose execution or mandate date lies before pLimit (the
    // mark of a date that was never set) get pToday. When a mandate date moved, the mandates
    // granted before pLimit are granted pToday, expire 36 months later and, when used before,
    // were first used pToday. One transaction. An execution date that could not be read (stored
    // before any day a booking may carry) stays: the booking is never sent on a day nobody
    // gave it. The number of open bookings left so, which wait for the user to type a date.
    int CorrectDatesBefore(const QDate& pLimit, const QDate& pToday);
    // The first day a stored execution date may be moved from: earlier ones were never read.
    static QDate FirstReadableExecutionDay();
    // Deletes every open booking of the own account; the number deleted.
    int DeleteAllOpen(const QString& pAccountName);

private:
    QSqlDatabase fConnection;
};
