/*
 * Checks the date helpers in TDateUtils and the file-time type TQuorFileTime against fixed values,
 * with German date patterns and texts expected throughout. Plain tests cover single helpers, while
 * parameterised suites run one check over a table of case structs whose name field becomes the
 * test's suffix. The translation test installs a stub QTranslator only for the calls it checks and
 * removes it before comparing. File times are counted in 100-nanosecond units, so the saturation
 * and round-trip cases are given as raw counts.
 */
#include "core/utils/TDateUtils.h"
#include "core/rtl/EConvertError.h"
#include "core/rtl/EInvalidOp.h"
#include "core/utils/TQuorFileTime.h"

#include <QCoreApplication>
#include <QHash>
#include <QTranslator>

#include <gtest/gtest.h>

namespace
{
// Builds a local-time value whose time parts default to zero; an impossible date such as year
// 10000 still passes through to the helpers under test.
QDateTime At(int y, int m, int d, int h = 0, int n = 0, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, n, s));
}

// UTC value to the minute, for rules that depend on the UTC instant rather than the wall clock.
QDateTime Utc(int y, int m, int d, int h, int n)
{
    return QDateTime(QDate(y, m, d), QTime(h, n), Qt::UTC);
}

TEST(DateUtils, GermanPatterns)
{
    EXPECT_EQ(TDateUtils::GetShortDateFormat(), "dd.mm.yyyy");
    EXPECT_EQ(TDateUtils::GetDateFormat(dfDateTimeISO), "dd.mm.yyyyThh:nn:ss");
    // Enum value 9 lies outside TDateFormat; the FAIL after the call makes the test fail if
    // nothing is thrown at all.
    try
    {
        TDateUtils::GetDateFormat(TDateFormat(9));
        FAIL() << "no exception";
    }
    catch (const EUnknownEnumException& e)
    {
        EXPECT_EQ(e.Message(), "Unexpected flag found for enum type TDateFormat: 9");
    }
}

TEST(DateUtils, UnsetDatesPrintEmpty)
{
    // Only the exact unset instants print empty: midnight on 1970-01-01 and 1899-12-30, or an
    // invalid value, while 12:00 on 1970-01-01 prints normally.
    EXPECT_TRUE(TDateUtils::DateTimeToString(At(1970, 1, 1), true, true).isEmpty());
    EXPECT_TRUE(TDateUtils::DateTimeToString(At(1899, 12, 30), false, true).isEmpty());
    EXPECT_TRUE(TDateUtils::DateTimeToString(QDateTime(), dfDate, true).isEmpty());
    EXPECT_EQ(TDateUtils::DateTimeToString(At(1970, 1, 1, 12), true, true), "01.01.1970 12:00");
    EXPECT_EQ(TDateUtils::DateTimeToString(At(2016, 2, 9, 8, 5, 7), dfDateTimeLong, false),
              "09.02.2016 08:05:07");
}

TEST(DateUtils, DatesBeyondTheCalendarRaiseUnlessCaught)
{
    const QDateTime beyond = At(10000, 1, 1);
    // With the last argument true the out-of-range year yields an empty string; with false the
    // same input throws EInvalidOp.
    EXPECT_TRUE(TDateUtils::DateTimeToString(beyond, true, true).isEmpty());
    EXPECT_TRUE(TDateUtils::DateTimeToString(beyond, dfDate, true).isEmpty());
    EXPECT_THROW(TDateUtils::DateTimeToString(beyond, false, false), EInvalidOp);
    EXPECT_THROW(TDateUtils::DateTimeToString(beyond, dfDateTimeShort, false), EInvalidOp);
}

TEST(DateUtils, IsoFormCarriesTheLocalOffset)
{
    const QDateTime value = At(2016, 7, 1, 13, 14, 15);
    const QString iso = TDateUtils::DateTimeToString(value, dfDateTimeISO, false);
    EXPECT_TRUE(iso.startsWith("2016-07-01T13:14:15")) << iso.toStdString();
    // Reading the ISO text back with Qt must give the same instant, so the offset it carries has
    // to match the local zone.
    EXPECT_EQ(QDateTime::fromString(iso, Qt::ISODate).toMSecsSinceEpoch(),
              value.toMSecsSinceEpoch());
}

TEST(DateUtils, FileNamePrefixes)
{
    const QDateTime value = At(2016, 3, 4, 5, 6, 7);
    EXPECT_EQ(TDateUtils::GetPrefixByDate(value), "2016-03-04");
    EXPECT_EQ(TDateUtils::GetPrefixByDateTime(value), "2016-03-04_05-06-07");
    EXPECT_EQ(TDateUtils::GetPrefixByTime(value), "05-06-07");
}

struct ParseCase
{
    const char* name;
    const char* text;
    const char* format;
    // Zero means no separator was given; the test turns it into a null QChar.
    char dateSeparator;
    QDateTime expected; // invalid: the text must be refused
};

class DateParse : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P(DateParse, ReadsOrRefuses)
{
    const ParseCase& tc = GetParam();
    const QChar separator = tc.dateSeparator ? QChar(tc.dateSeparator) : QChar();
    // The fallback date differs from every expected value, so a refused text cannot pass as a
    // parsed one.
    const QDateTime fallback = At(2000, 1, 1);
    const QDateTime parsed =
        TDateUtils::StringToDateTimeDef(tc.text, fallback, tc.format, separator, QChar());
    if (!tc.expected.isValid())
    {
        EXPECT_EQ(parsed, fallback);
        // A refused text must also make the throwing variant raise EConvertError, so both parse
        // paths agree.
        EXPECT_THROW(TDateUtils::StringToDateTime(tc.text, tc.format, separator, QChar()),
                     EConvertError);
        return;
    }
    EXPECT_EQ(parsed, tc.expected);
}

// The lambda names each case after its name field, so names must be unique and valid as test
// names; e.g. TwoDigitYear reads 16 as 2016, and NoSuchDay refuses 30 February.
INSTANTIATE_TEST_SUITE_P(
    Cases, DateParse,
    ::testing::Values(
        ParseCase{"German", "27.03.2016", "dd.mm.yyyy", 0, At(2016, 3, 27)},
        ParseCase{"GermanWithTime", "27.03.2016 14:05:09", "dd.mm.yyyy", 0,
                  At(2016, 3, 27, 14, 5, 9)},
        ParseCase{"IsoOrder", "2016-10-30", "yyyy-mm-dd", '-', At(2016, 10, 30)},
        // The pattern's own separator, although the German one is a point.
        ParseCase{"IsoWithoutSeparator", "2016-10-30", "yyyy-mm-dd", 0, At(2016, 10, 30)},
        ParseCase{"IsoWithTime", "2016-10-30 01:02:03", "yyyy-mm-dd", 0, At(2016, 10, 30, 1, 2, 3)},
        ParseCase{"IsoRefusesGermanText", "30.10.2016", "yyyy-mm-dd", 0, QDateTime()},
        ParseCase{"SlashMeansTheSettingsSeparator", "30.10.2016", "dd/mm/yyyy", 0,
                  At(2016, 10, 30)},
        ParseCase{"GivenSeparatorWins", "2016/10/30", "yyyy-mm-dd", '/', At(2016, 10, 30)},
        ParseCase{"MonthFirst", "10/30/2016 01:00", "mm/dd/yyyy", '/', At(2016, 10, 30, 1)},
        ParseCase{"TwoDigitYear", "01.02.16", "dd.mm.yy", 0, At(2016, 2, 1)},
        ParseCase{"NoSuchDay", "30.02.2016", "dd.mm.yyyy", 0, QDateTime()},
        ParseCase{"Letters", "morgen", "dd.mm.yyyy", 0, QDateTime()},
        ParseCase{"TrailingText", "27.03.2016 abc", "dd.mm.yyyy", 0, QDateTime()},
        ParseCase{"Empty", "", "dd.mm.yyyy", 0, QDateTime()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DateUtils, CompareWithResolution)
{
    const QDateTime a = At(2016, 1, 1, 12);
    const QDateTime b = At(2016, 1, 1, 12, 0, 30);
    // Resolution is a fraction of a day: 1/1440 is one minute, 1/86400 one second; a and b lie 30
    // seconds apart, so they are equal at minute resolution and ordered at second resolution.
    EXPECT_EQ(TDateUtils::Compare(a, b, 1.0 / 1440), 0); // within a minute
    EXPECT_EQ(TDateUtils::Compare(a, b, 1.0 / 86400), -1);
    EXPECT_EQ(TDateUtils::Compare(b, a, 1.0 / 86400), 1);
    EXPECT_TRUE(TDateUtils::Equal(a, b, 1.0 / 1440));
}

struct CalendarCase
{
    const char* name;
    // The expected dates keep the input's time of day, as the 14:00 in the leap-year case shows.
    QDateTime input;
    QDateTime lastDay;
    QDateTime firstMonday;
};

class Calendar : public ::testing::TestWithParam<CalendarCase>
{
};

TEST_P(Calendar, MonthEndsAndWeekdays)
{
    const CalendarCase& tc = GetParam();
    EXPECT_EQ(TDateUtils::GetLastDayOfMonth(tc.input), tc.lastDay);
    // The first day of the next month is checked as one day after the expected last day.
    EXPECT_EQ(TDateUtils::GetFirstDayOfNextMonth(tc.input), tc.lastDay.addDays(1));
    EXPECT_EQ(TDateUtils::GetFirstWeekDayOfNextMonth(dwMonday, tc.input), tc.firstMonday);
}

// 1 March 2015 and 1 January 2017 are Sundays, so the first Mondays fall on 2 March and 2 January.
INSTANTIATE_TEST_SUITE_P(
    Cases, Calendar,
    ::testing::Values(
        CalendarCase{"LeapYear", At(2016, 2, 10, 14), At(2016, 2, 29, 14), At(2016, 3, 7, 14)},
        CalendarCase{"CommonYear", At(2015, 2, 10), At(2015, 2, 28), At(2015, 3, 2)},
        // 1 November 2016 is a Tuesday.
        CalendarCase{"October", At(2016, 10, 5, 9), At(2016, 10, 31, 9), At(2016, 11, 7, 9)},
        CalendarCase{"YearEnd", At(2016, 12, 24), At(2016, 12, 31), At(2017, 1, 2)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DateUtils, WeekdayZeroKeepsTheFirstOfTheMonth)
{
    // dwNone asks for no weekday, so the first of the next month is returned unchanged.
    EXPECT_EQ(TDateUtils::GetFirstWeekDayOfNextMonth(dwNone, At(2016, 10, 5)), At(2016, 11, 1));
    // The first is already the asked weekday (1 November 2016 is a Tuesday).
    EXPECT_EQ(TDateUtils::GetFirstWeekDayOfNextMonth(dwTuesday, At(2016, 10, 5)), At(2016, 11, 1));
}

struct SummerCase
{
    const char* name;
    QDateTime utc;
    bool summer;
};

class SummerTime : public ::testing::TestWithParam<SummerCase>
{
};

TEST_P(SummerTime, BothEndsIncluded)
{
    // 2016 summer time runs from 01:00 UTC on 27 March to 01:00 UTC on 30 October; both instants
    // count as summer, one minute outside either does not.
    EXPECT_EQ(TDateUtils::IsUTCSummerTime(GetParam().utc), GetParam().summer);
}

INSTANTIATE_TEST_SUITE_P(Cases, SummerTime,
                         ::testing::Values(SummerCase{"StartsAt", Utc(2016, 3, 27, 1, 0), true},
                                           SummerCase{"EndsAt", Utc(2016, 10, 30, 1, 0), true},
                                           SummerCase{"BeforeStart", Utc(2016, 3, 27, 0, 59),
                                                      false},
                                           SummerCase{"AfterEnd", Utc(2016, 10, 30, 1, 1), false},
                                           SummerCase{"Winter", Utc(2016, 1, 15, 12, 0), false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DateUtils, DaylightIsTakenOffInSummerOnly)
{
    // In summer one hour is taken off, which here crosses back into 30 June; the January value
    // comes back unchanged.
    EXPECT_EQ(TDateUtils::ExtractDaylightFromUTC(Utc(2016, 7, 1, 0, 30)), Utc(2016, 6, 30, 23, 30));
    EXPECT_EQ(TDateUtils::ExtractDaylightFromUTC(Utc(2016, 1, 1, 0, 30)), Utc(2016, 1, 1, 0, 30));
}

TEST(DateUtils, DayNames)
{
    // Days are numbered 1 for Sunday to 7 for Saturday; 0 gives an empty name and 8 throws.
    EXPECT_TRUE(TDateUtils::DayOfWeekToString(0).isEmpty());
    EXPECT_EQ(TDateUtils::DayOfWeekToString(1), "Sunday");
    EXPECT_EQ(TDateUtils::DayOfWeekToString(7), "Saturday");
    EXPECT_THROW(TDateUtils::DayOfWeekToString(8), EUnknownEnumException);
    // The result is in week order from Sunday whatever the input order, joined with the given
    // separator.
    EXPECT_EQ(TDateUtils::DaysOfWeekToString({dwSaturday, dwMonday, dwSunday}, "/"),
              "Sunday/Monday/Saturday");
    EXPECT_EQ(TDateUtils::DayOfMonthToString(md_None), "");
    // md_None contributes nothing and the list is dropped from the output, while Last comes after
    // the numbered days.
    EXPECT_EQ(TDateUtils::DaysOfMonthToString({md_Last, md_1, md_15, md_None}, ", "),
              "1, 15, Last");
}

// Stands for the program's German translation.
class TGermanDateTexts : public QTranslator
{
public:
    QString translate(const char* pContext, const char* pSourceText, const char*,
                      int) const override
    {
        // An empty result tells Qt there is no translation here, so other contexts and unknown
        // texts fall back to the source text.
        if (QByteArrayView(pContext) != "TDateUtils")
            return {};
        static const QHash<QByteArray, QString> texts{
            {"Sunday", "Sonntag"}, {"Last", "Letzter"}, {"hours", "Stunden"}};
        return texts.value(pSourceText);
    }
    // Reports itself as holding texts, so installTranslator accepts this stub although nothing was
    // loaded into it.
    bool isEmpty() const override { return false; }
};

TEST(DateUtils, NamesAreTranslatedWithTheProgram)
{
    TGermanDateTexts german;
    ASSERT_TRUE(QCoreApplication::installTranslator(&german));
    const QString sunday = TDateUtils::DayOfWeekToString(dwSunday);
    const QString last = TDateUtils::DayOfMonthToString(md_Last);
    const QString hours = TDateUtils::SecondsToTimeString(7200);
    // The results are taken before the translator is removed, so a failing expectation cannot
    // leave it installed for later tests.
    QCoreApplication::removeTranslator(&german);
    EXPECT_EQ(sunday, "Sonntag");
    EXPECT_EQ(last, "Letzter");
    EXPECT_EQ(hours, "2 Stunden");
}

TEST(DateUtils, SqlTextUsesAPointWhateverTheLocale)
{
    // Serial 42705.5 is 2016-12-01 12:00; the German locale's decimal separator is a comma.
    EXPECT_EQ(TDateUtils::ToSQLString(At(2016, 12, 1, 12)), "42705.5");
    // The second argument shifts the serial by two days: 42705.5 + 2 = 42707.5.
    EXPECT_EQ(TDateUtils::ToMSSQLString(At(2016, 12, 1, 12), 2), "42707.5");
    // The day 1899-12-30 is serial zero and prints without a fraction.
    EXPECT_EQ(TDateUtils::ToSQLString(At(1899, 12, 30)), "0");
}

TEST(DateUtils, NextFullHourIsStrictlyLater)
{
    // An exact full hour still moves a whole hour ahead; the last case rolls over into the next
    // year.
    EXPECT_EQ(TDateUtils::MoveToNextFullHour(At(2016, 1, 1, 10)), At(2016, 1, 1, 11));
    EXPECT_EQ(TDateUtils::MoveToNextFullHour(At(2016, 1, 1, 10, 59, 59)), At(2016, 1, 1, 11));
    EXPECT_EQ(TDateUtils::MoveToNextFullHour(At(2016, 12, 31, 23, 1)), At(2017, 1, 1, 0));
}

struct SecondsCase
{
    const char* name;
    int seconds;
    const char* text;
};

class SecondsText : public ::testing::TestWithParam<SecondsCase>
{
};

TEST_P(SecondsText, Parts)
{
    EXPECT_EQ(TDateUtils::SecondsToTimeString(GetParam().seconds).toStdString(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SecondsText,
    ::testing::Values(SecondsCase{"AllSingular", 90061, "1 day, 1 hour, 1 minute, 1 second"},
                      SecondsCase{"TwoHours", 7200, "2 hours"}, SecondsCase{"Zero", 0, ""},
                      SecondsCase{"GapsSkipped", 2 * 86400 + 5, "2 days, 5 seconds"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(QuorFileTime, NoTimeAndHalves)
{
    // This value stands for no time and prints empty.
    EXPECT_TRUE(TQuorFileTime(0xFFFFFFFFu).ToString(false).isEmpty());
    EXPECT_NE(TQuorFileTime::FromHalves(7, 1), TQuorFileTime::FromHalves(7, 2));
    // FromHalves takes the low half first and the high half second.
    EXPECT_EQ(TQuorFileTime::FromHalves(7, 2).dwHighDateTime(), 2u);
    EXPECT_EQ(TQuorFileTime::FromHalves(7, 2).dwLowDateTime(), 7u);
    // The order is unsigned, so 1 lies below the value with only the top bit set.
    EXPECT_LT(TQuorFileTime(1), TQuorFileTime(0x8000000000000000ULL)); // unsigned order
}

TEST(QuorFileTime, TimesBeyondTheCalendarPrintEmpty)
{
    // The largest signed file time lies in the year 30828.
    const TQuorFileTime far(0x7FFFFFFFFFFFFFFFULL);
    // The value still converts to a valid QDateTime, yet every string form is empty, since the
    // year lies beyond what the formats print.
    ASSERT_TRUE(far.ToDateTime().isValid());
    EXPECT_TRUE(far.ToString(true).isEmpty());
    EXPECT_TRUE(far.ToString(false).isEmpty());
    EXPECT_TRUE(far.ToString(dfDateTimeLong).isEmpty());
    EXPECT_TRUE(far.ToString(dfDateTimeISO).isEmpty());
}

TEST(QuorFileTime, CompareWithResolution)
{
    const TQuorFileTime early(5000000);
    const TQuorFileTime late(15000000);
    EXPECT_EQ(early.Compare(late, 10000000), -1);
    EXPECT_EQ(late.Compare(early, 10000000), 1);
    // The two times lie exactly 10,000,000 units apart; a resolution equal to that still orders
    // them, and one unit more makes them equal.
    EXPECT_EQ(early.Compare(late, 10000001), 0);
}

TEST(QuorFileTime, RoundTripsThroughDateTimeAndTimeSpec)
{
    const QDateTime local = At(2016, 7, 1, 13, 14, 15);
    const TQuorFileTime fileTime = TQuorFileTime::FromDateTime(local);
    EXPECT_EQ(fileTime.ToDateTime(), local);
    EXPECT_EQ(fileTime.ToUTCDateTime(), local.toUTC());
    EXPECT_EQ(fileTime.ToString(true), "01.07.2016 13:14");

    const timespec unixEpoch{0, 0};
    // 116444736000000000 counts the 100-nanosecond intervals from 1601 to the Unix epoch.
    EXPECT_EQ(TQuorFileTime::FromTimeSpec(unixEpoch).Date, 116444736000000000ULL);
    // The nanoseconds are a multiple of 100, so nothing is lost in 100-nanosecond units and the
    // round trip is exact.
    const timespec stamp{1467371655, 123456700};
    const timespec back = TQuorFileTime::FromTimeSpec(stamp).ToTimeSpec();
    EXPECT_EQ(back.tv_sec, stamp.tv_sec);
    EXPECT_EQ(back.tv_nsec, stamp.tv_nsec);
    // The all-ones value has no valid date.
    EXPECT_FALSE(TQuorFileTime(~0ULL).ToDateTime().isValid());
}

TEST(QuorFileTime, TimeSpecsOutsideTheRangeSaturate)
{
    // One second before the 1601 origin saturates to zero, and the largest time_t saturates to all
    // ones.
    const timespec beforeFirst{-11644473601, 0};
    EXPECT_EQ(TQuorFileTime::FromTimeSpec(beforeFirst).Date, 0u);
    const timespec farFuture{std::numeric_limits<time_t>::max(), 999999999};
    EXPECT_EQ(TQuorFileTime::FromTimeSpec(farFuture).Date, std::numeric_limits<quint64>::max());
    const timespec latest = TQuorFileTime(std::numeric_limits<quint64>::max()).ToTimeSpec();
    // (2^64 - 1) units are 1844674407370.9551615 seconds; subtracting 11644473600 leaves
    // 1833029933770 seconds and 955161500 nanoseconds.
    EXPECT_EQ(latest.tv_sec, 1833029933770LL);
    EXPECT_EQ(latest.tv_nsec, 955161500);
}
} // namespace
