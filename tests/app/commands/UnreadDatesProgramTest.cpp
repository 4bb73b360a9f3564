// A booking whose execution date could not be read (an import stores it on a day before any a
// booking may carry) is never given a date by the program: every road of the real program that
// corrects or writes leaves it open and faulty until the user types a date, and says so.
#include "core/cmdline/TExitCode.h"
#include "tests/app/commands/ProgramTestSupport.h"
#include "tests/payments/rules/WorkingDaysAhead.h"
#include "tests/support/TestEnvironment.h"

#include <QDate>
#include <QFile>

#include <gtest/gtest.h>

namespace
{
const char* const cPayeeIBAN = "DE02120300000000202051";

struct TUnreadRoad
{
    const char* Name;
    QStringList Arguments; // "%OUT%" stands for the output folder
    int ExitCode;
    // Texts standard error must hold.
    QStringList Said;
    // The bookings of "Verein" afterwards as "name|date|open", by name; "today" for today,
    // "ahead" for Anton's own day.
    QStringList Stored;
};

class UnreadDates : public ::testing::TestWithParam<TUnreadRoad>
{
};

TEST_P(UnreadDates, AreNeverReplacedByADate)
{
    const TUnreadRoad& road = GetParam();
    const QString folder =
        TTestEnvironment::Home() + QStringLiteral("/unread/") + QString::fromLatin1(road.Name);
    TTestEnvironment::RemoveTree(folder);
    TSeededDatabase database(folder);
    const auto add = [&database](const QString& pName, const QString& pDate) {
        database.AddBooking(QStringLiteral("Verein"), false, 384696,
                            QString::fromLatin1(cPayeeIBAN), pName);
        database.Execute(
            QStringLiteral("UPDATE Buchungen SET Datum = '%1' WHERE EmpfaengerName = '%2'")
                .arg(pDate, pName));
    };
    add(QStringLiteral("Anton"), WorkingDaysAhead(3).toString(Qt::ISODate));
    add(QStringLiteral("Falsch"), QStringLiteral("1800-01-01"));
    // The mark of a date that was never set, which the repair does replace.
    add(QStringLiteral("Leer"), QStringLiteral("1899-12-30"));
    database.WriteOptions();
    QStringList arguments;
    for (QString argument : road.Arguments)
        arguments << argument.replace(QStringLiteral("%OUT%"), database.OutputFolder());

    const TProgramRun run = RunProgram(arguments);
    EXPECT_EQ(TExitCode::ToProcessStatus(road.ExitCode), run.exitCode)
        << run.standardError.toStdString();
    for (const QString& said : road.Said)
        EXPECT_TRUE(run.standardError.contains(said))
            << "missing \"" << said.toStdString() << "\" in:\n"
            << run.standardError.toStdString();
    QStringList expected;
    for (QString line : road.Stored)
        expected << line.replace(QStringLiteral("today"),
                                 QDate::currentDate().toString(Qt::ISODate))
                        .replace(QStringLiteral("ahead"),
                                 WorkingDaysAhead(3).toString(Qt::ISODate));
    EXPECT_EQ(expected.join(u','),
              database.Value(QStringLiteral(
                  "SELECT group_concat(line, ',') FROM (SELECT EmpfaengerName || '|' || "
                  "date(Datum) || '|' || Offen AS line FROM Buchungen WHERE KontoID = 'Verein' "
                  "AND EmpfaengerName IN ('Anton', 'Falsch', 'Leer') ORDER BY EmpfaengerName)")));
    TTestEnvironment::RemoveTree(folder);
}

INSTANTIATE_TEST_SUITE_P(
    Roads, UnreadDates,
    ::testing::Values(
        // The repair switch gives an unset date today, but not one that could not be read.
        TUnreadRoad{"CorrectExecutionDatesSwitch",
                    {"/nogui", "/CorrectExecutionDates"},
                    0,
                    {"1 Buchung wurde nicht geändert: Das Ausführungsdatum konnte nicht gelesen "
                     "werden."},
                    {"Anton|ahead|1", "Falsch|1800-01-01|1", "Leer|today|1"}},
        // The write leaves it open and unwritten, and ends with the code for invalid bookings.
        TUnreadRoad{"WriteSEPA",
                    {"/nogui", "/command", "write", "/sepa", "%OUT%/pay.xml"},
                    402,
                    {"Das Ausführungsdatum wurde nicht erkannt."},
                    {"Anton|ahead|0", "Falsch|1800-01-01|1", "Leer|1899-12-30|0"}}),
    [](const auto& pInfo) { return std::string(pInfo.param.Name); });
} // namespace
