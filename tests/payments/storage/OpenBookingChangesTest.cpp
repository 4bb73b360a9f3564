/*
 * Checks the changes TOpenBookingChanges makes to open bookings in the database prepared by
 * TBookingsDatabaseTest: moving execution dates, rewriting purpose lines, marking a booking done
 * and deleting every open booking of one account. Each test builds the class on the fixture's
 * database and makes one change. It then reads the affected columns back with plain SQL, so the
 * result is checked in the table and not inside the class. A parameterised suite checks the two
 * static date rules against a fixed day.
 */
#include "payments/storage/TOpenBookingChanges.h"

#include "payments/storage/TQuorSqlQuery.h"
#include "tests/payments/storage/BookingsTestSupport.h"

namespace
{
class OpenBookingChangesTest : public TBookingsDatabaseTest
{
protected:
    void SetUp() override
    {
        TBookingsDatabaseTest::SetUp();
        // The fifth booking names this account, so the account row must exist in Kontos before
        // that booking is inserted.
        TQuorSqlQuery::Execute(fDb, QStringLiteral("INSERT INTO Kontos (Nr, Konto) VALUES (3, "
                                                   "'Anderes')"));
        // Three open bookings on the test account. The second keeps the default date 2026-01-15,
        // which the first test expects to stay unchanged.
        fFirst = InsertBooking({QStringLiteral("Anna")});
        fSecond = InsertBooking({QStringLiteral("Bernd")});
        fThird = InsertBooking({QStringLiteral("Carl")});
        // The fourth argument false makes this booking done, so changes for open bookings must
        // skip it. The last booking is open but belongs to the account added above, so
        // DeleteAllOpen must spare it.
        fDone = InsertBooking({QStringLiteral("Dora"), 100, QDate(2026, 1, 15), false,
                               QStringLiteral("SEPA-Datei")});
        fOther = InsertBooking({QStringLiteral("Emil"), 100, QDate(2026, 1, 15), true,
                                QStringLiteral("Unbekannt"), {}, QStringLiteral("Anderes")});
    }

    // Returns one column of one booking as text. The id is bound as a parameter, while the column
    // name is spliced into the statement.
    QString Text(qint64 pId, const QString& pColumn)
    {
        // Column names come from the tests themselves.
        return TQuorSqlQuery::SelectValue(
                   fDb, QStringLiteral("SELECT %1 FROM Buchungen WHERE ID = :id").arg(pColumn),
                   {{QStringLiteral("id"), pId}})
            .toString();
    }

    qint64 fFirst = 0, fSecond = 0, fThird = 0, fDone = 0, fOther = 0;
};

TEST_F(OpenBookingChangesTest, ExecutionDateChangesTheChosenOpenBookingsOnly)
{
    TOpenBookingChanges changes(fDb);
    // The booking already executed is not touched, though it was asked for.
    EXPECT_EQ(2, changes.ChangeExecutionDate({fFirst, fThird, fDone}, QDate(2026, 3, 2)));
    // left(10) compares only the date part of whatever text the column holds.
    EXPECT_EQ(QStringLiteral("2026-03-02"), Text(fFirst, QStringLiteral("Datum")).left(10));
    EXPECT_EQ(QStringLiteral("2026-01-15"), Text(fSecond, QStringLiteral("Datum")).left(10));
    EXPECT_EQ(QStringLiteral("2026-03-02"), Text(fThird, QStringLiteral("Datum")).left(10));
    EXPECT_EQ(QStringLiteral("2026-01-15"), Text(fDone, QStringLiteral("Datum")).left(10));
}

TEST_F(OpenBookingChangesTest, ValuesWithQuotesAreStoredAsTyped)
{
    TOpenBookingChanges changes(fDb);
    // The lines hold an apostrophe, double quotes, an empty middle line and a fragment that would
    // close a quoted SQL value. The count of 5 rows afterwards shows that no row was lost or
    // added.
    const QStringList lines{QStringLiteral("O'Neill \"Miete\""), {}, QStringLiteral("'); DROP")};
    EXPECT_EQ(1, changes.ChangePurposes({fSecond}, lines, 14));
    EXPECT_EQ(lines[0], Text(fSecond, QStringLiteral("Vwz1")));
    EXPECT_EQ(lines[2], Text(fSecond, QStringLiteral("Vwz3")));
    EXPECT_EQ(5, Count(QStringLiteral("SELECT COUNT(*) FROM Buchungen")));
}

TEST_F(OpenBookingChangesTest, EmptyPurposeLinesAndLinesBeyondTheCountKeepTheStoredText)
{
    TQuorSqlQuery::Execute(fDb,
                           QStringLiteral("UPDATE Buchungen SET Vwz1 = 'ALT 1', Vwz2 = 'ALT 2', "
                                          "Vwz3 = 'ALT 3'"));
    TOpenBookingChanges changes(fDb);
    EXPECT_EQ(2, changes.ChangePurposes({fFirst, fSecond},
                                        {{}, QStringLiteral("NEU 2"), QStringLiteral("NEU 3")}, 2));
    EXPECT_EQ(QStringLiteral("ALT 1"), Text(fFirst, QStringLiteral("Vwz1")));
    EXPECT_EQ(QStringLiteral("NEU 2"), Text(fFirst, QStringLiteral("Vwz2")));
    EXPECT_EQ(QStringLiteral("ALT 3"), Text(fFirst, QStringLiteral("Vwz3")));
    // The third booking was not among the chosen ids, so its stored text stays.
    EXPECT_EQ(QStringLiteral("ALT 2"), Text(fThird, QStringLiteral("Vwz2")));
    // Nothing typed changes nothing.
    EXPECT_EQ(0, changes.ChangePurposes({fThird}, {}, 14));
}

TEST_F(OpenBookingChangesTest, MarkAsDoneMovesTheBookingToTheHistoryAsTheUsersOwn)
{
    TOpenBookingChanges changes(fDb);
    // Marking a booking done clears Offen and sets the execution kind to Benutzer. It also stores
    // the given time as Erstelldatum in yyyy-MM-dd hh:mm:ss form.
    EXPECT_TRUE(changes.MarkAsDone(fSecond, QDateTime(QDate(2026, 2, 3), QTime(10, 11, 12))));
    EXPECT_EQ(QStringLiteral("0"), Text(fSecond, QStringLiteral("Offen")));
    EXPECT_EQ(QStringLiteral("Benutzer"), Text(fSecond, QStringLiteral("Ausfuehrungsart")));
    EXPECT_EQ(QStringLiteral("2026-02-03 10:11:12"), Text(fSecond, QStringLiteral("Erstelldatum")));
    // A booking that is already done is refused with false.
    EXPECT_FALSE(changes.MarkAsDone(fDone, QDateTime::currentDateTime()));
}

TEST_F(OpenBookingChangesTest, DeleteAllKeepsTheHistoryAndOtherAccounts)
{
    TOpenBookingChanges changes(fDb);
    // Only the three open bookings of Testkonto go, and the count of 2 confirms that the done
    // booking and the open one on the other account stay. A second call finds nothing left and
    // returns 0.
    EXPECT_EQ(3, changes.DeleteAllOpen(QStringLiteral("Testkonto")));
    EXPECT_EQ(2, Count(QStringLiteral("SELECT COUNT(*) FROM Buchungen")));
    EXPECT_EQ(0, changes.DeleteAllOpen(QStringLiteral("Testkonto")));
}

struct TDateCase
{
    const char* Name;
    int DaysFromToday;
    bool ExecutionAllowed;
    bool MandateAllowed;
};

class OpenBookingDateTest : public ::testing::TestWithParam<TDateCase>
{
};

TEST_P(OpenBookingDateTest, PastExecutionDatesAndFutureMandateDatesAreRefused)
{
    // A fixed day keeps the cases independent of the clock.
    const QDate today(2026, 5, 20);
    const QDate date = today.addDays(GetParam().DaysFromToday);
    EXPECT_EQ(GetParam().ExecutionAllowed, TOpenBookingChanges::IsExecutionDateAllowed(date, today));
    EXPECT_EQ(GetParam().MandateAllowed, TOpenBookingChanges::IsMandateDateAllowed(date, today));
}

// An execution date may be today or later, and a mandate date today or earlier, so only today
// passes both.
INSTANTIATE_TEST_SUITE_P(Dates, OpenBookingDateTest,
                         ::testing::Values(TDateCase{"Yesterday", -1, false, true},
                                           TDateCase{"Today", 0, true, true},
                                           TDateCase{"Tomorrow", 1, true, false}),
                         [](const auto& pInfo) { return std::string(pInfo.param.Name); });
} // namespace
