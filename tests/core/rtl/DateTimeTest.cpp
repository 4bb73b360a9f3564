/*
 * Tests the serial date-time functions, where a TDateTime is a double that counts days from
 * 1899-12-30 and holds the time of day as its fraction. Before that day the whole part counts
 * backwards but the fraction still counts forward into the day, so -1.25 is 1899-12-29 06:00.
 * Encoding and decoding, the QDateTime conversions, the part accessors and the day and hour steps
 * must all follow that rule. Further tests cover invalid dates, decoding rounded to the
 * millisecond, the range from year 1 to 9999, the day of the week and the ISO date text.
 */
#include "core/rtl/DateTime.h"
#include "core/rtl/EConvertError.h"
#include "core/rtl/EInvalidOp.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
struct SerialCase
{
    const char* name;
    int year, month, day, hour, minute;
    double serial;
};

class SerialDates : public ::testing::TestWithParam<SerialCase>
{
};

TEST_P(SerialDates, EncodeDecodeAndQt)
{
    const SerialCase& tc = GetParam();
    // Each case is checked in both directions, then against QDateTime in both directions.
    EXPECT_DOUBLE_EQ(EncodeDateTime(tc.year, tc.month, tc.day, tc.hour, tc.minute, 0, 0),
                     tc.serial);
    int y, m, d, h, n, s, ms;
    DecodeDateTime(tc.serial, y, m, d, h, n, s, ms);
    EXPECT_EQ((std::array{y, m, d, h, n, s, ms}),
              (std::array{tc.year, tc.month, tc.day, tc.hour, tc.minute, 0, 0}));
    const QDateTime expected(QDate(tc.year, tc.month, tc.day), QTime(tc.hour, tc.minute));
    EXPECT_EQ(DateTimeToQDateTime(tc.serial), expected);
    EXPECT_DOUBLE_EQ(QDateTimeToDateTime(expected), tc.serial);
}

// Worked serials: -1.75 has whole part -1 and fraction .75 read forward, which is 18:00 on
// 1899-12-29. 1900-03-01 is day 61 because 1900 has no February 29. The range runs from -693593
// for 0001-01-01 to 2958465 for 9999-12-31.
INSTANTIATE_TEST_SUITE_P(
    Cases, SerialDates,
    ::testing::Values(SerialCase{"Zero", 1899, 12, 30, 0, 0, 0.0},
                      SerialCase{"ZeroNoon", 1899, 12, 30, 12, 0, 0.5},
                      SerialCase{"DayBefore", 1899, 12, 29, 0, 0, -1.0},
                      SerialCase{"DayBeforeMorningCountsForward", 1899, 12, 29, 6, 0, -1.25},
                      SerialCase{"DayBeforeEvening", 1899, 12, 29, 18, 0, -1.75},
                      SerialCase{"TwoDaysBeforeNoon", 1899, 12, 28, 12, 0, -2.5},
                      SerialCase{"DayAfter", 1899, 12, 31, 0, 0, 1.0},
                      SerialCase{"NineteenHundredNotLeap", 1900, 3, 1, 0, 0, 61.0},
                      SerialCase{"UnixEpoch", 1970, 1, 1, 0, 0, 25569.0},
                      SerialCase{"LeapCentury", 2000, 2, 29, 0, 0, 36585.0},
                      SerialCase{"LeapDay", 2016, 2, 29, 14, 0, 42429.0 + 14.0 / 24},
                      SerialCase{"AfterLeapDay", 2016, 3, 1, 0, 0, 42430.0},
                      SerialCase{"FirstDay", 1, 1, 1, 0, 0, -693593.0},
                      SerialCase{"LastDay", 9999, 12, 31, 0, 0, 2958465.0}),
    [](const auto& info) { return std::string(info.param.name); });

struct InvalidDateCase
{
    const char* name;
    int year, month, day;
};

class InvalidDates : public ::testing::TestWithParam<InvalidDateCase>
{
};

TEST_P(InvalidDates, AreRejected)
{
    const InvalidDateCase& tc = GetParam();
    // The value is preset so the test can check that a failed TryEncodeDate leaves its output
    // unchanged.
    TDateTime value = 123;
    EXPECT_FALSE(TryEncodeDate(tc.year, tc.month, tc.day, value));
    EXPECT_EQ(value, 123);
    EXPECT_THROW(EncodeDate(tc.year, tc.month, tc.day), EConvertError);
}

// Only years 1 to 9999 are accepted, and February 29 only in leap years, so 1900 fails while 2000
// passes.
INSTANTIATE_TEST_SUITE_P(Cases, InvalidDates,
                         ::testing::Values(InvalidDateCase{"CenturyNotLeap", 1900, 2, 29},
                                           InvalidDateCase{"CommonYear", 2015, 2, 29},
                                           InvalidDateCase{"LeapYearThirtieth", 2016, 2, 30},
                                           InvalidDateCase{"MonthThirteen", 2016, 13, 1},
                                           InvalidDateCase{"DayZero", 2016, 1, 0},
                                           InvalidDateCase{"YearZero", 0, 1, 1},
                                           InvalidDateCase{"YearTenThousand", 10000, 1, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DateTime, TimeEncodingLimits)
{
    TDateTime time = 0;
    // 23:59:59.999 is the last time that can be encoded; hour 24, minute 60 and 1000 ms are all
    // rejected.
    EXPECT_TRUE(TryEncodeTime(23, 59, 59, 999, time));
    EXPECT_FALSE(TryEncodeTime(24, 0, 0, 0, time));
    EXPECT_FALSE(TryEncodeTime(0, 60, 0, 0, time));
    EXPECT_THROW(EncodeTime(0, 0, 0, 1000), EConvertError);
}

TEST(DateTime, DecodingRoundsToTheMillisecondAcrossMidnight)
{
    int y, m, d, h, n, s, ms;
    // 0.99999999999 of a day is under a millisecond short of midnight, so rounding to the
    // millisecond carries into the next date, 2016-03-01 at 00:00.
    DecodeDateTime(EncodeDate(2016, 2, 29) + 0.99999999999, y, m, d, h, n, s, ms);
    EXPECT_EQ((std::array{y, m, d, h, n, s, ms}), (std::array{2016, 3, 1, 0, 0, 0, 0}));
    DecodeTime(EncodeTime(10, 20, 30, 456), h, n, s, ms);
    EXPECT_EQ((std::array{h, n, s, ms}), (std::array{10, 20, 30, 456}));
}

TEST(DateTime, DatePartAndTimeOfDay)
{
    EXPECT_EQ(DateOf(42429.75), 42429.0);
    // DateOf keeps the whole part and TimeOf returns the forward fraction, so -1.25 splits into -1
    // and 0.25.
    EXPECT_EQ(DateOf(-1.25), -1.0);
    EXPECT_EQ(TimeOf(-1.25), 0.25);
    // -0.5 has whole part 0, so it is noon on 1899-12-30, the same moment as 0.5.
    EXPECT_EQ(DateOf(-0.5), 0.0);
    EXPECT_EQ(DateTimeToQDateTime(-0.5), QDateTime(QDate(1899, 12, 30), QTime(12, 0)));
    // CombineDateTime places the time on the negative side for negative dates, so -2 and 0.5 give
    // -2.5 and not -1.5.
    EXPECT_EQ(CombineDateTime(-2.0, 0.5), -2.5);
    EXPECT_EQ(TruncDateTime(-1.25), -1.0);
    const QDateTime utc(QDate(2016, 3, 27), QTime(23, 59, 59, 999), Qt::UTC);
    // The QDateTime overload keeps the UTC spec and only sets the time to midnight; an invalid
    // input stays invalid.
    EXPECT_EQ(TruncDateTime(utc), QDateTime(QDate(2016, 3, 27), QTime(0, 0), Qt::UTC));
    EXPECT_FALSE(TruncDateTime(QDateTime()).isValid());
}

struct IncCase
{
    const char* name;
    TDateTime start;
    int days;
    int hours;
    TDateTime expected;
};

class CalendarSteps : public ::testing::TestWithParam<IncCase>
{
};

TEST_P(CalendarSteps, KeepTheClockTime)
{
    const IncCase& tc = GetParam();
    // IncDay is applied first and its result is passed to IncHour.
    EXPECT_DOUBLE_EQ(IncHour(IncDay(tc.start, tc.days), tc.hours), tc.expected);
}

// Worked case: 1899-12-30 06:00 is 0.25, and plain subtraction of half a day gives -0.25, whose
// whole part 0 reads as 06:00 on that same day, but the expected result is -1.75.
INSTANTIATE_TEST_SUITE_P(
    Cases, CalendarSteps,
    ::testing::Values(
        IncCase{"IntoLeapDay", EncodeDateTime(2016, 2, 28, 14, 0, 0, 0), 1, 0,
                EncodeDateTime(2016, 2, 29, 14, 0, 0, 0)},
        IncCase{"BackIntoLeapDay", EncodeDateTime(2016, 3, 1, 8, 0, 0, 0), -1, 0,
                EncodeDateTime(2016, 2, 29, 8, 0, 0, 0)},
        IncCase{"HourIntoNextYear", EncodeDateTime(2016, 12, 31, 23, 30, 0, 0), 0, 1,
                EncodeDateTime(2017, 1, 1, 0, 30, 0, 0)},
        // Before 1899-12-30 the fraction counts forward, so plain addition would go backwards.
        IncCase{"HoursBeforeTheEpoch", EncodeDateTime(1899, 12, 29, 6, 0, 0, 0), 0, 12,
                EncodeDateTime(1899, 12, 29, 18, 0, 0, 0)},
        IncCase{"HoursBackAcrossTheEpoch", EncodeDateTime(1899, 12, 30, 6, 0, 0, 0), 0, -12,
                EncodeDateTime(1899, 12, 29, 18, 0, 0, 0)},
        IncCase{"DayForwardAcrossTheEpoch", EncodeDateTime(1899, 12, 29, 18, 0, 0, 0), 1, 0,
                EncodeDateTime(1899, 12, 30, 18, 0, 0, 0)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DateTime, DayOfWeekStartsOnSunday)
{
    EXPECT_EQ(DayOfWeek(0.0), 7); // 1899-12-30 was a Saturday
    EXPECT_EQ(DayOfWeek(EncodeDate(2016, 11, 1)), 3);
    // 2016-10-30 was a Sunday, and the .9 fraction leaves the weekday unchanged.
    EXPECT_EQ(DayOfWeek(EncodeDate(2016, 10, 30) + 0.9), 1);
}

TEST(DateTime, ValuesOutsideTheCalendar)
{
    int y, m, d;
    EXPECT_THROW(DecodeDate(std::numeric_limits<double>::quiet_NaN(), y, m, d), EInvalidOp);
    // 1e12 lies far beyond 9999-12-31 and -693594 is the day before 0001-01-01, so DecodeDate
    // raises EInvalidOp for both, as it does for NaN.
    EXPECT_THROW(DecodeDate(1e12, y, m, d), EInvalidOp);
    EXPECT_THROW(DecodeDate(-693594.0, y, m, d), EInvalidOp);
    // The Qt conversions return invalid values for such inputs instead of raising, and an invalid
    // QDate maps to 0.0.
    EXPECT_FALSE(DateTimeToQDate(std::numeric_limits<double>::infinity()).isValid());
    EXPECT_FALSE(DateTimeToQDateTime(3e6).isValid());
    EXPECT_EQ(QDateToDateTime(QDate()), 0.0);
}

TEST(DateTime, TodayAndNowAgree)
{
    const TDateTime now = Now();
    const TDateTime today = Date();
    // Midnight may pass between the two calls.
    EXPECT_TRUE(DateOf(now) == today || DateOf(now) + 1 == today);
}

// The fast form writes what QDate writes, at the ends of the years it covers too.
TEST(IsoDateText, WritesAsQDate)
{
    for (const QDate date : {QDate(2025, 1, 2), QDate(1, 1, 1), QDate(9999, 12, 31),
                             QDate(1999, 10, 9), QDate(2024, 2, 29)})
        EXPECT_EQ(date.toString(Qt::ISODate), IsoDateText(date)) << date.toJulianDay();
    // For an invalid date the fast form must give what QDate gives for the same pattern.
    EXPECT_EQ(QDate().toString(u"yyyy-MM-dd"), IsoDateText(QDate()));
}
} // namespace
