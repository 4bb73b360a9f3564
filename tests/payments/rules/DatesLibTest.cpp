/*
 * Checks TDatesLib's date rules: its Easter Sunday against a separately computed one for every
 * Gregorian year from 1583 to 4099, a table of days that do or do not count as weekend or holiday,
 * and the step back from a given moment to the nearest earlier working day. MeeusEaster gives the
 * expected Easter, and the two Serial helpers turn a QDate or a year, month and day into the
 * TDateTime that TDatesLib's calls take. The cases show Good Friday, Easter Monday, Christmas Day,
 * Boxing Day, New Year's Day and May Day as holidays. Maundy Thursday, the Tuesday after Easter,
 * Christmas Eve and New Year's Eve are shown as working days.
 */
#include "payments/rules/TDatesLib.h"

#include <gtest/gtest.h>

namespace
{
// Easter Sunday by the anonymous Gregorian algorithm (Meeus, Jones, Butcher): a derivation of its
// own, so that a slip in the production rule cannot hide behind the same slip here.
QDate MeeusEaster(int pYear)
{
    const int a = pYear % 19;
    const int b = pYear / 100;
    const int c = pYear % 100;
    const int d = b / 4;
    const int e = b % 4;
    const int f = (b + 8) / 25;
    const int g = (b - f + 1) / 3;
    const int h = (19 * a + b - d - g + 15) % 30;
    const int i = c / 4;
    const int k = c % 4;
    const int l = (32 + 2 * e + 2 * i - h - k) % 7;
    const int m = (a + 11 * h + 22 * l) / 451;
    // For 2016 the steps give a = 2, b = 20, c = 16, d = 5, e = 0, f = 1, g = 6, h = 2, i = 4, k =
    // 0, l = 3 and m = 0, so h + l - 7m + 114 = 119, which makes month 119 / 31 = 3 and day 119 %
    // 31 + 1 = 27, that is 27 March 2016.
    const int month = (h + l - 7 * m + 114) / 31;
    const int day = (h + l - 7 * m + 114) % 31 + 1;
    return QDate(pYear, month, day);
}

// Both overloads yield the TDateTime that IsWeekendOrHolliday and
// GetEarlierDateThatIsNoWeekendOrHoliday take, from either a QDate or plain numbers.
TDateTime Serial(const QDate& pDate)
{
    return QDateToDateTime(pDate);
}

TDateTime Serial(int pYear, int pMonth, int pDay)
{
    return EncodeDate(pYear, pMonth, pDay);
}
} // namespace

TEST(DatesLibTest, EasterAgreesWithAnIndependentAlgorithmForEveryGregorianYear)
{
    // ASSERT stops the loop at the first year that disagrees, and the streamed year names it, so
    // one slip does not flood the output with thousands of failures.
    for (int year = 1583; year <= 4099; ++year)
    {
        const QDate easter = MeeusEaster(year);
        // Starting at 0 means an EasterSunday that leaves an out-parameter unset builds an invalid
        // QDate, which cannot equal the expected date.
        int month = 0;
        int day = 0;
        TDatesLib::EasterSunday(year, month, day);
        ASSERT_EQ(easter, QDate(year, month, day)) << "year " << year;

        // Each year's moving holidays are checked against that year's computed Easter, so the rule
        // must follow Easter rather than fixed dates: the Friday before and the Monday after are
        // holidays, and the Thursday before and the Tuesday after are not.
        ASSERT_TRUE(TDatesLib::IsWeekendOrHolliday(Serial(easter.addDays(-2))))
            << "Good Friday " << year;
        ASSERT_TRUE(TDatesLib::IsWeekendOrHolliday(Serial(easter.addDays(1))))
            << "Easter Monday " << year;
        ASSERT_FALSE(TDatesLib::IsWeekendOrHolliday(Serial(easter.addDays(-3))))
            << "Maundy Thursday " << year;
        ASSERT_FALSE(TDatesLib::IsWeekendOrHolliday(Serial(easter.addDays(2))))
            << "Tuesday after Easter " << year;
    }
}

// One row of the table, with fName doubling as the test's name suffix, so it must stay a valid
// gtest name of letters, digits and underscores.
struct TDayCase
{
    const char* fName;
    int fYear;
    int fMonth;
    int fDay;
    bool fHoliday;
};

class DatesLibDayTest : public ::testing::TestWithParam<TDayCase>
{
};

TEST_P(DatesLibDayTest, TellsWorkingDaysFromWeekendsAndHolidays)
{
    const TDayCase& row = GetParam();
    // Each row is checked twice, once at midnight and once at 0.99 of the day, which is late in
    // the evening of the same date.
    EXPECT_EQ(row.fHoliday,
              TDatesLib::IsWeekendOrHolliday(Serial(row.fYear, row.fMonth, row.fDay)));
    // The time of day never changes the answer.
    EXPECT_EQ(row.fHoliday,
              TDatesLib::IsWeekendOrHolliday(Serial(row.fYear, row.fMonth, row.fDay) + 0.99));
}

// The name generator reports a failing row by its fName instead of by its index. The dates fix the
// weekday, for example 12 December 2026 is a Saturday.
INSTANTIATE_TEST_SUITE_P(
    Days, DatesLibDayTest,
    ::testing::Values(TDayCase{"Saturday", 2026, 12, 12, true},
                      TDayCase{"Sunday", 2026, 12, 13, true},
                      TDayCase{"PlainMonday", 2026, 12, 14, false},
                      TDayCase{"ChristmasEveOnThursday", 2026, 12, 24, false},
                      TDayCase{"NewYearsEveOnThursday", 2026, 12, 31, false},
                      TDayCase{"ChristmasDayOnFriday", 2026, 12, 25, true},
                      TDayCase{"BoxingDayOnTuesday", 2028, 12, 26, true},
                      TDayCase{"NewYearsDayOnFriday", 2027, 1, 1, true},
                      TDayCase{"MayDayOnFriday", 2026, 5, 1, true},
                      TDayCase{"GoodFriday2016", 2016, 3, 25, true},
                      TDayCase{"EasterMonday2016", 2016, 3, 28, true},
                      TDayCase{"MaundyThursday2016", 2016, 3, 24, false},
                      TDayCase{"TuesdayAfterEaster2016", 2016, 3, 29, false},
                      TDayCase{"EasterMonday2019", 2019, 4, 22, true},
                      TDayCase{"EasterMonday2038", 2038, 4, 26, true},
                      // d = 29, e = 6: Easter on 19 April, not 26 April.
                      TDayCase{"EasterMonday1981", 1981, 4, 20, true},
                      TDayCase{"Monday26April1981", 1981, 4, 27, false},
                      // d = 28, e = 6, a > 10: Easter on 18 April.
                      TDayCase{"EasterMonday1954", 1954, 4, 19, true},
                      TDayCase{"Monday26April1954", 1954, 4, 26, false},
                      // Easter Monday 2027 falls on 29 March; in 2026 that Sunday's Monday is a
                      // working day, so each day is tested against its own year's Easter.
                      TDayCase{"EasterMonday2027", 2027, 3, 29, true},
                      TDayCase{"EasterMonday2026", 2026, 4, 6, true},
                      TDayCase{"Monday30March2026", 2026, 3, 30, false}),
    [](const ::testing::TestParamInfo<TDayCase>& pInfo) { return std::string(pInfo.param.fName); });

struct TEarlierCase
{
    const char* fName;
    QDate fDay;
    QDate fExpected;
};

class DatesLibEarlierTest : public ::testing::TestWithParam<TEarlierCase>
{
};

// The expected QDateTime carries 14:30, so the call must move only the date part and keep the time
// of day.
TEST_P(DatesLibEarlierTest, StepsBackToTheNearestWorkingDayKeepingTheTime)
{
    const TEarlierCase& row = GetParam();
    const TDateTime time = EncodeTime(14, 30, 0, 0);
    EXPECT_EQ(QDateTime(row.fExpected, QTime(14, 30)),
              DateTimeToQDateTime(
                  TDatesLib::GetEarlierDateThatIsNoWeekendOrHoliday(Serial(row.fDay) + time)));
}

// SundayToFriday steps back from 13 to 11 December 2026 over the Saturday. From Easter Monday 2016
// (28 March) it steps back over Easter Sunday, Saturday and Good Friday to Thursday 24 March. From
// Boxing Day 2028 it steps back over Christmas Day and the weekend before it to Friday 22
// December.
INSTANTIATE_TEST_SUITE_P(
    Days, DatesLibEarlierTest,
    ::testing::Values(
        TEarlierCase{"WorkingDayItself", QDate(2026, 12, 14), QDate(2026, 12, 14)},
        TEarlierCase{"SundayToFriday", QDate(2026, 12, 13), QDate(2026, 12, 11)},
        TEarlierCase{"EasterMondayToMaundyThursday", QDate(2016, 3, 28), QDate(2016, 3, 24)},
        TEarlierCase{"EasterSundayToMaundyThursday", QDate(2016, 3, 27), QDate(2016, 3, 24)},
        TEarlierCase{"NewYearsDayOverTheWeekend", QDate(2029, 1, 1), QDate(2028, 12, 29)},
        TEarlierCase{"BoxingDayOverChristmasAndWeekend", QDate(2028, 12, 26), QDate(2028, 12, 22)}),
    [](const ::testing::TestParamInfo<TEarlierCase>& pInfo) {
        return std::string(pInfo.param.fName);
    });
