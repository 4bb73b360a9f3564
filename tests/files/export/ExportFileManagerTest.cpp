/*
 * Checks the date rules, row kinds, running sums and path handling of TExportFileManager without a
 * database or real files. TTestExportManager hands the base a TDateRulesAccount with a chosen
 * maximum execution window and replaces SaveFile with calls to AddWritten over fixed IBAN buffers.
 * Bookings are TRecordSet rows built in memory by FillBookings, so the static row predicates and
 * RecurringExecutionDate run over known columns. Expected dates are computed from today with the
 * same holiday calendar the export uses, so every case holds on any day the suite runs.
 */
#include "files/export/TExportFileManager.h"

#include "core/cmdline/TExitCode.h"
#include "core/files/Files.h"
#include "core/files/TSpillBuffer.h"
#include "files/export/EExportException.h"
#include "payments/rules/TDatesLib.h"
#include "tests/files/sepa/SEPATestRecords.h"
#include "tests/support/OpenDescriptors.h"
#include "tests/support/TestEnvironment.h"

#include <QFile>

#include <gtest/gtest.h>

#include <unistd.h>

namespace
{
// An own account whose maximum number of days ahead for an execution date is set directly, so each
// case picks its own window.
class TDateRulesAccount : public TTestOwnAccount
{
public:
    TDateRulesAccount(TSEPAStandard pVersion, int pMaximumDays) : TTestOwnAccount(pVersion, "")
    {
        // Written after the base constructor has run, so it overrides whatever maximum the base
        // set.
        fMaximumExecutionDateMeasuredInDays = pMaximumDays;
    }
};

// The base with an account of its own and a file writer that only records what it was given.
class TTestExportManager : public TExportFileManager
{
public:
    // The account is created here and returned by DateRulesAccount, so the manager's date checks
    // read the test's maximum and version.
    explicit TTestExportManager(int pMaximumDays, TSEPAStandard pVersion = ss00800302)
        : fAccount(std::make_shared<TDateRulesAccount>(pVersion, pMaximumDays))
    {}
    // Feeds AddWritten two fake files instead of writing: 10.50 for 1 transaction and 2.50 for 2.
    // The sums therefore come to 13.00 and 3 transactions, and the digest runs over the two IBANs
    // in this order.
    bool SaveFile() override
    {
        TSpillBuffer first;
        first.Append("DE02120300000000202051");
        AddWritten(Currency::FromCents(1050), 1, &first);
        TSpillBuffer second;
        second.Append("DE89370400440532013000");
        AddWritten(Currency::FromCents(250), 2, &second);
        return true;
    }
    using TExportFileManager::AddWritten;
    using TExportFileManager::SetDatasetFilter;

protected:
    // The hook the base reads its date rules from; without it the manager would not see the test's
    // maximum.
    std::shared_ptr<ISettingsAccountData> DateRulesAccount() const override { return fAccount; }

private:
    std::shared_ptr<ISettingsAccountData> fAccount;
};

bool IsWorkingDay(const QDate& pDate)
{
    // Uses the export's own weekend and holiday table, so expected days match the days the manager
    // chooses.
    return !TDatesLib::IsWeekendOrHolliday(QDateToDateTime(pDate));
}

// The next day on or after today + pFrom that is (or is not) a working day.
QDate NextDay(int pFrom, bool pWorking)
{
    // Starts at today + pFrom and moves forward one day at a time until the day's working state
    // matches pWorking. For example, NextDay(3, false) is the first weekend or holiday on or after
    // three days from now.
    QDate day = QDate::currentDate().addDays(pFrom);
    while (IsWorkingDay(day) != pWorking)
        day = day.addDays(1);
    return day;
}

struct TExecutionDateCase
{
    // Names the generated test, through the lambda of the instantiation.
    const char* Name;
    // The account's maximum days ahead given to TTestExportManager.
    int MaximumDays;
    // The date handed to SetExecutionDate; an invalid QDateTime is allowed.
    QDateTime Requested;
    // Null: now. Otherwise the day expected (at midnight when StartOfDay).
    QDate Expected;
    // True when the manager is expected to move the time to midnight; false when the requested
    // time must survive.
    bool StartOfDay;
};

class ExecutionDateTest : public ::testing::TestWithParam<TExecutionDateCase>
{
};

TEST_P(ExecutionDateTest, FollowsTheAccountsRules)
{
    // The result is read back through ExecutionDate, so the test covers both the setter's
    // correction and the getter.
    const TExecutionDateCase& c = GetParam();
    TTestExportManager manager(c.MaximumDays);
    // Taken before the call, so a result of "now" must lie between this moment and the moment
    // after it.
    const QDateTime before = QDateTime::currentDateTime();
    manager.SetExecutionDate(c.Requested);
    const QDateTime result = manager.ExecutionDate();
    if (c.Expected.isNull())
    {
        EXPECT_GE(result, before);
        EXPECT_LE(result, QDateTime::currentDateTime());
        return;
    }
    EXPECT_EQ(c.Expected, result.date());
    if (c.StartOfDay)
        EXPECT_EQ(QTime(0, 0), result.time());
    else
        EXPECT_EQ(c.Requested.time(), result.time());
}

// The last allowed day for a maximum above 14 days: the working day on or before today + days.
QDate LastWorkingDayWithin(int pDays)
{
    // Steps back from today + pDays over weekends and holidays. If that day is a Sunday with no
    // holiday before it, the result is the Friday two days earlier.
    QDate day = QDate::currentDate().addDays(pDays);
    while (!IsWorkingDay(day))
        day = day.addDays(-1);
    return day;
}

// Noon is used so that a result at midnight can only come from the manager moving it.
const QTime cNoon(12, 0);

// Past, today and invalid requests all turn into now. Three days ahead stays at its time. Beyond a
// maximum of 10 the date is clipped to today + 10 at midnight with no working-day check. Beyond a
// maximum of 30 it is clipped to LastWorkingDayWithin(30). The two weekend cases check that
// weekend days inside the window are left as asked under both window sizes.
INSTANTIATE_TEST_SUITE_P(
    ExportFileManagerTest, ExecutionDateTest,
    ::testing::Values(
        TExecutionDateCase{"PastBecomesNow", 10, QDateTime(QDate(2020, 1, 3), cNoon), {}, false},
        TExecutionDateCase{
            "TodayBecomesNow", 10, QDateTime(QDate::currentDate(), QTime(0, 0, 1)), {}, false},
        TExecutionDateCase{"InvalidBecomesNow", 10, QDateTime(), {}, false},
        TExecutionDateCase{"WithinTheMaximumStays", 10,
                           QDateTime(QDate::currentDate().addDays(3), cNoon),
                           QDate::currentDate().addDays(3), false},
        TExecutionDateCase{"BeyondASmallMaximumIsTheLastDay", 10,
                           QDateTime(QDate::currentDate().addDays(40), cNoon),
                           QDate::currentDate().addDays(10), true},
        TExecutionDateCase{"BeyondALargeMaximumIsTheLastWorkingDay", 30,
                           QDateTime(QDate::currentDate().addDays(90), cNoon),
                           LastWorkingDayWithin(30), true},
        // Only the last day of the window steps back; a weekend day within it is never
        // executed earlier than asked.
        TExecutionDateCase{"WeekendUnderALargeMaximumStays", 30,
                           QDateTime(NextDay(3, false), cNoon), NextDay(3, false), false},
        TExecutionDateCase{"WeekendUnderASmallMaximumStays", 14,
                           QDateTime(NextDay(3, false), cNoon), NextDay(3, false), false}),
    [](const auto& pInfo) { return std::string(pInfo.param.Name); });

// A bookings dataset in memory: Lastschrift, Multi, Frst_Date and Datum per row.
struct TRow
{
    // 1 marks a direct debit, 0 a transfer; written to the Lastschrift column.
    int Debit;
    // 1 marks a mandate for repeated use; written to Multi.
    int Multi;
    // Stored as given in Frst_Date; a null QVariant stays null.
    QVariant FirstDate;
    // Offset from today written as an ISO date string to Datum.
    int DaysAhead;
};

void FillBookings(TRecordSet& pSet, const QList<TRow>& pRows)
{
    // Columns are declared before Open; the row predicates and RowID read them by these names.
    pSet.AddFieldDef("ID", QMetaType::LongLong);
    pSet.AddFieldDef("Lastschrift", QMetaType::Int);
    pSet.AddFieldDef("Multi", QMetaType::Int);
    pSet.AddFieldDef("Frst_Date", QMetaType::QString);
    pSet.AddFieldDef("Datum", QMetaType::QString);
    pSet.Open();
    // IDs count up from 1 in row order, which the RowID check below relies on.
    qint64 id = 1;
    for (const TRow& row : pRows)
    {
        pSet.Append();
        pSet.SetValue("ID", id++);
        pSet.SetValue("Lastschrift", row.Debit);
        pSet.SetValue("Multi", row.Multi);
        pSet.SetValue("Frst_Date", row.FirstDate);
        pSet.SetValue("Datum", QDate::currentDate().addDays(row.DaysAhead).toString(Qt::ISODate));
        pSet.Post();
    }
}

// RowKindsFollowDebitMultiAndFirstUse shows that a row with this value counts as a first debit,
// just like a null Frst_Date. A row with cUsed counts as a following debit.
const QVariant cUnused = QString("1899-12-30");
const QVariant cUsed = QString("2024-02-01");

// The rows, in order: a transfer; a one-off debit; a recurring debit with no first use; the same
// with cUnused; and the same with cUsed. Only the last is a following debit, and first versus
// following is decided only for recurring rows.
TEST(ExportFileManagerTest, RowKindsFollowDebitMultiAndFirstUse)
{
    TRecordSet set;
    FillBookings(set, {{0, 0, QVariant(), 1},
                       {1, 0, QVariant(), 1},
                       {1, 1, QVariant(), 1},
                       {1, 1, cUnused, 1},
                       {1, 1, cUsed, 1}});
    // Per row: transfer, debit, single, recurring, first, following.
    const QList<QList<bool>> expected{{true, false, false, false, false, false},
                                      {false, true, true, false, false, false},
                                      {false, true, false, true, true, false},
                                      {false, true, false, true, true, false},
                                      {false, true, false, true, false, true}};
    int row = 0;
    for (set.First(); !set.Eof(); set.Next(), ++row)
    {
        const QList<bool> kinds{TExportFileManager::IsTransferRow(set),
                                TExportFileManager::IsDebitRow(set),
                                TExportFileManager::IsSingleDebitRow(set),
                                TExportFileManager::IsRecurringDebitRow(set),
                                TExportFileManager::IsFirstDebitRow(set),
                                TExportFileManager::IsFollowingDebitRow(set)};
        EXPECT_EQ(expected.at(row), kinds) << "row " << row;
        // FillBookings numbered the IDs from 1, so the current row's ID is its index plus one.
        EXPECT_EQ(row + 1, TExportFileManager::RowID(set));
    }
}

struct TRecurringCase
{
    const char* Name;
    TSEPAStandard Version;
    QList<TRow> Rows;
    // A negative value compares with ExecutionDate instead of a day offset.
    int ExpectedDaysAhead; // -1: the execution date
};

class RecurringExecutionDateTest : public ::testing::TestWithParam<TRecurringCase>
{
};

TEST_P(RecurringExecutionDateTest, ComesFromTheRecurrentDebits)
{
    const TRecurringCase& c = GetParam();
    TRecordSet set;
    FillBookings(set, c.Rows);
    // A maximum of 10 days, which the KeptWithinTheMaximum case clips to.
    TTestExportManager manager(10, c.Version);
    manager.SetADODataset(&set);
    // The execution date is two days ahead, which is the fallback when no recurring debit
    // qualifies.
    manager.SetExecutionDate(QDateTime(QDate::currentDate().addDays(2), QTime(0, 0)));
    manager.SetDatasetFilter(&TExportFileManager::IsDebitRow);
    // Counted with the caller's debit filter in place. The last check then shows that
    // RecurringExecutionDate leaves this filter as it found it after applying its own.
    const int visible = set.RecordCount();

    const QDateTime date = manager.RecurringExecutionDate();

    EXPECT_EQ(c.ExpectedDaysAhead < 0 ? manager.ExecutionDate().date()
                                      : QDate::currentDate().addDays(c.ExpectedDaysAhead),
              date.date());
    EXPECT_EQ(visible, set.RecordCount()) << "the filter before is back";
}

// LatestFollowingDebit takes the following debit at 6 days. The first debit (cUnused) at 8 and the
// one-off at 9 are ignored. Under ss00100103 the first debit with a null Frst_Date at 8 counts as
// recurrent, giving 8. With no following debit the date is the execution date, two days ahead. A
// following debit 30 days ahead is held at the 10-day maximum.
INSTANTIATE_TEST_SUITE_P(
    ExportFileManagerTest, RecurringExecutionDateTest,
    ::testing::Values(
        TRecurringCase{"LatestFollowingDebit",
                       ss00800302,
                       {{1, 1, cUsed, 4}, {1, 1, cUsed, 6}, {1, 1, cUnused, 8}, {1, 0, cUsed, 9}},
                       6},
        TRecurringCase{"FirstUsesCountWithoutFirstDebits",
                       ss00100103,
                       {{1, 1, cUsed, 4}, {1, 1, QVariant(), 8}},
                       8},
        TRecurringCase{"NoFollowingDebitGivesTheExecutionDate",
                       ss00800302,
                       {{1, 1, cUnused, 4}, {1, 0, QVariant(), 5}},
                       -1},
        TRecurringCase{"KeptWithinTheMaximum", ss00800302, {{1, 1, cUsed, 30}}, 10}),
    [](const auto& pInfo) { return std::string(pInfo.param.Name); });

TEST(ExportFileManagerTest, SumsIbansAndTheirDigest)
{
    TTestExportManager manager(10);
    // The digest with nothing added yet. It changes only once SaveFile has added the two IBAN
    // buffers.
    EXPECT_EQ("d41d8cd98f00b204e9800998ecf8427e", manager.ConcatIbanMd5());
    ASSERT_TRUE(manager.SaveFile());
    // 10.50 + 2.50 from the fake SaveFile, over 1 + 2 transactions.
    EXPECT_EQ(Currency::FromCents(1300), manager.ControlSum());
    EXPECT_EQ(3, manager.TransactionCount());
    EXPECT_EQ("dc68c7178d8ea212cab31d0d5a3a6775", manager.ConcatIbanMd5());
}

// A file whose IBANs cannot be read back for the checksum is refused: it adds nothing to the sums,
// and the report shows no checksum rather than one over part of the IBANs.
TEST(ExportFileManagerTest, IbansThatCannotBeReadBackRefuseTheFile)
{
    TTestExportManager manager(10);
    // The path is set so that the refusal message can be checked to name the file.
    manager.SetPath(TTestEnvironment::Home() + "/Export.xml");
    TSpillBuffer first;
    first.Append("DE02120300000000202051");
    manager.AddWritten(Currency::FromCents(1050), 1, &first);
    // The descriptors open before the buffer is filled. The one that appears afterwards
    // (NewDescriptor) is the buffer's backing file.
    const std::set<int> before = OpenDescriptors();
    TSpillBuffer cut(64);
    for (int i = 0; i < 10; ++i)
        cut.Append("DE89370400440532013000");
    const int file = NewDescriptor(before);
    ASSERT_GE(file, 0);
    // Emptying the backing file makes the IBANs written into the buffer unreadable for the digest.
    ASSERT_EQ(0, ::ftruncate(file, 0));
    // Starts at 0, so the 1 checked afterwards can only come from the refused file.
    TExitCode::Set(0);
    try
    {
        manager.AddWritten(Currency::FromCents(250), 10, &cut);
        ADD_FAILURE() << "the file was taken";
    }
    catch (const EExportPredictableException& e)
    {
        // The message names the target file and says that it was not stored.
        EXPECT_TRUE(e.Message().contains("Export.xml")) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains("nicht abgelegt")) << e.Message().toStdString();
    }
    EXPECT_EQ(1, TExitCode::Get());
    // Only the first file's 10.50 and single transaction remain. The refused 2.50 and 10
    // transactions are never added.
    EXPECT_EQ(Currency::FromCents(1050), manager.ControlSum());
    EXPECT_EQ(1, manager.TransactionCount());
    // An empty digest instead of one over only part of the IBANs.
    EXPECT_EQ(QString(), manager.ConcatIbanMd5());
    TExitCode::Set(0);
}

TEST(ExportFileManagerTest, PathAndCancel)
{
    TTestExportManager manager(10);
    // %RANDOM% in the path is replaced by a number of at most 32766, read back here from the base
    // name.
    manager.SetPath(TTestEnvironment::Home() + "/%RANDOM%.xml");
    const QString name = QFileInfo(manager.Path()).completeBaseName();
    bool number = false;
    EXPECT_LE(name.toInt(&number), 32766);
    EXPECT_TRUE(number) << name.toStdString();
    // Invalid while no file exists at the path.
    EXPECT_FALSE(manager.CreationDateTime().isValid());

    // The file system's clock may lag a tick behind the one the program reads.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    QFile file(manager.Path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_GE(manager.CreationDateTime(), before);
    EXPECT_LE(manager.CreationDateTime(), QDateTime::currentDateTime());

    // A cancelled run never wrote to its target: a file there is the user's and stays.
    manager.AfterCancel();
    EXPECT_TRUE(manager.Cancelled());
    EXPECT_TRUE(FileExists(manager.Path()));
    QFile::remove(manager.Path());
}
} // namespace
