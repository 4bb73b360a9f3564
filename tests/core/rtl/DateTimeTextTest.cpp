/*
 * Tests the text side of TDateTime: FormatDateTime turns a pattern of letter codes into text, and
 * the StrTo and TryStrTo functions read text back. Both are driven by TFormatSettings. Calls
 * without settings use the default settings, which these tests expect to give dd.mm.yyyy with '.'
 * as the date separator and German names. English and Invariant settings are passed explicitly
 * where they are needed. Patterns that refer to each other are caught and give empty text rather
 * than looping.
 */
#include "core/rtl/DateTimeText.h"
#include "core/rtl/EConvertError.h"
#include "core/rtl/FormatSettings.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <optional>

namespace
{
// 2016-02-29 (a Monday) 14:05:09.042
const TDateTime kLeapAfternoon = EncodeDateTime(2016, 2, 29, 14, 5, 9, 42);

struct PatternCase
{
    const char* name;
    const char* pattern;
    TDateTime value;
    const char* german;
};

class FormatDateTimePatterns : public ::testing::TestWithParam<PatternCase>
{
};

TEST_P(FormatDateTimePatterns, German)
{
    const PatternCase& tc = GetParam();
    EXPECT_EQ(FormatDateTime(QString::fromUtf8(tc.pattern), tc.value).toStdString(), tc.german);
}

// mm after an hour field means minutes, otherwise month, so "hh:mm" gives 14:05 while "hh dd.mm"
// shows the month; nn always means minutes. A '/' writes the DateSeparator of the settings. An
// am/pm marker switches h to a 12-hour clock, with hour 0 shown as 12. "c" is the short date plus
// the long time and drops the time at exactly midnight, and an empty pattern acts as "c".
INSTANTIATE_TEST_SUITE_P(
    Cases, FormatDateTimePatterns,
    ::testing::Values(
        PatternCase{"IsoDate", "yyyy-mm-dd", kLeapAfternoon, "2016-02-29"},
        PatternCase{"LongTime", "hh:nn:ss", kLeapAfternoon, "14:05:09"},
        PatternCase{"GermanDate", "dd.mm.yyyy", kLeapAfternoon, "29.02.2016"},
        PatternCase{"Compact", "yyyymmdd", kLeapAfternoon, "20160229"},
        PatternCase{"ShortFields", "d.m.yy", kLeapAfternoon, "29.2.16"},
        PatternCase{"MinutesAfterHour", "hh:mm", kLeapAfternoon, "14:05"},
        PatternCase{"MonthAfterDay", "hh dd.mm", kLeapAfternoon, "14 29.02"},
        PatternCase{"FileNamePrefix", "yyyy-mm-dd_hh-nn-ss", kLeapAfternoon, "2016-02-29_14-05-09"},
        PatternCase{"Milliseconds", "s.zzz|z", kLeapAfternoon, "9.042|42"},
        PatternCase{"TwelveHourLowerCase", "h:nn am/pm", kLeapAfternoon, "2:05 pm"},
        PatternCase{"TwelveHourMidnight", "hh AM/PM", EncodeDateTime(2016, 2, 29, 0, 30, 0, 0),
                    "12 AM"},
        PatternCase{"TwelveHourLetter", "h a/p", EncodeDateTime(2016, 2, 29, 12, 0, 0, 0), "12 p"},
        PatternCase{"HourWithoutMarkerStays24", "hh", kLeapAfternoon, "14"},
        PatternCase{"SlashIsDateSeparator", "dd/mm/yyyy", kLeapAfternoon, "29.02.2016"},
        PatternCase{"QuotedLiteral", "'Datum:' dd", kLeapAfternoon, "Datum: 29"},
        PatternCase{"DoubleQuotedLetter", "yyyy-mm-dd\"T\"hh:nn", kLeapAfternoon,
                    "2016-02-29T14:05"},
        PatternCase{"Names", "dddd, d. mmmm yyyy", kLeapAfternoon, "Montag, 29. Februar 2016"},
        PatternCase{"ShortDateOfSettings", "ddddd", kLeapAfternoon, "29.02.2016"},
        PatternCase{"DateAndTime", "c", kLeapAfternoon, "29.02.2016 14:05:09"},
        PatternCase{"DateAndTimeAtMidnight", "c", EncodeDate(2016, 2, 29), "29.02.2016"},
        PatternCase{"EmptyIsC", "", kLeapAfternoon, "29.02.2016 14:05:09"},
        PatternCase{"ShortAndLongTime", "t|tt", kLeapAfternoon, "14:05|14:05:09"},
        PatternCase{"BeforeSerialZero", "yyyy-mm-dd hh:nn", -1.25, "1899-12-29 06:00"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FormatDateTime, EnglishSettings)
{
    const TFormatSettings english =
        TFormatSettings::Create(QLocale(QLocale::English, QLocale::UnitedStates));
    // With English settings '/' stays '/', and ddd and mmm give short English names; DateTimeToStr
    // uses the locale's m/d/yyyy and a 12-hour long time.
    EXPECT_EQ(FormatDateTime(QStringLiteral("dd/mm/yyyy ddd mmm"), kLeapAfternoon, english),
              QStringLiteral("29/02/2016 Mon Feb"));
    EXPECT_EQ(DateTimeToStr(kLeapAfternoon, english), QStringLiteral("2/29/2016 2:05:09 PM"));
    // The Invariant settings give a two-digit month and day in month/day/year order.
    EXPECT_EQ(DateToStr(kLeapAfternoon, TFormatSettings::Invariant()),
              QStringLiteral("02/29/2016"));
}

TEST(FormatDateTime, SelfNamingPatternDoesNotRecurse)
{
    TFormatSettings settings = *FormatSettings();
    // ddddd stands for the short date, so a short date of ddddd names itself; FormatDateTime then
    // returns empty text instead of recursing.
    settings.ShortDateFormat = QStringLiteral("ddddd");
    EXPECT_EQ(FormatDateTime(QStringLiteral("c"), EncodeDate(2016, 2, 29), settings), QString());
}

struct ReadCase
{
    const char* name;
    const char* text;
    std::optional<TDateTime> value;
};

class StrToDateTimeGerman : public ::testing::TestWithParam<ReadCase>
{
};

TEST_P(StrToDateTimeGerman, Value)
{
    const ReadCase& tc = GetParam();
    TDateTime value = 0;
    ASSERT_EQ(TryStrToDateTime(QString::fromUtf8(tc.text), value), tc.value.has_value());
    if (tc.value)
    {
        EXPECT_DOUBLE_EQ(value, *tc.value);
    }
}

// Two-digit years land near the present, so 16 becomes 2016 and 99 becomes 1999. A seconds
// fraction uses the ',' decimal separator, so 09,5 is 9.5 seconds. A PM marker after hour 13 is
// rejected. The ISO form fails because the default settings expect day.month.year.
INSTANTIATE_TEST_SUITE_P(
    Cases, StrToDateTimeGerman,
    ::testing::Values(
        ReadCase{"Date", "29.02.2016", EncodeDate(2016, 2, 29)},
        ReadCase{"ShortFields", "1.3.2016", EncodeDate(2016, 3, 1)},
        ReadCase{"Blanks", " 01.03.2016 ", EncodeDate(2016, 3, 1)},
        ReadCase{"TwoDigitYearRecent", "29.02.16", EncodeDate(2016, 2, 29)},
        ReadCase{"TwoDigitYearLastCentury", "01.03.99", EncodeDate(1999, 3, 1)},
        ReadCase{"DateAndTime", "01.03.2016 14:05", EncodeDateTime(2016, 3, 1, 14, 5, 0, 0)},
        ReadCase{"SecondsAndFraction", "01.03.2016 14:05:09,5",
                 EncodeDateTime(2016, 3, 1, 14, 5, 9, 500)},
        ReadCase{"AfternoonMarker", "01.03.2016 2:05 PM", EncodeDateTime(2016, 3, 1, 14, 5, 0, 0)},
        ReadCase{"TimeOnly", "14:05", EncodeTime(14, 5, 0, 0)},
        ReadCase{"BeforeSerialZero", "29.12.1899 06:00", -1.25},
        ReadCase{"NotLeapYear", "29.02.2015", {}}, ReadCase{"NoSuchDay", "31.04.2016", {}},
        ReadCase{"TrailingText", "01.03.2016x", {}}, ReadCase{"IsoNotGerman", "2016-03-01", {}},
        ReadCase{"HourTooLarge", "25:00", {}},
        ReadCase{"MarkerWithAfternoonHour", "01.03.2016 13:00 PM", {}}, ReadCase{"Empty", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StrToDate, WithoutYearTakesTheCurrentOne)
{
    // Text without a year takes the current year.
    EXPECT_EQ(StrToDate(QStringLiteral("01.03")), EncodeDate(QDate::currentDate().year(), 3, 1));
}

TEST(StrToDate, PatternAndSeparatorOfTheSettings)
{
    // A copy of the default settings with an ISO short date and '-' separator; the reader follows
    // both the pattern and the separator.
    TFormatSettings iso = *FormatSettings();
    iso.ShortDateFormat = QStringLiteral("yyyy-mm-dd");
    iso.DateSeparator = u'-';
    EXPECT_EQ(StrToDate(QStringLiteral("2016-03-01"), iso), EncodeDate(2016, 3, 1));
    const TFormatSettings english =
        TFormatSettings::Create(QLocale(QLocale::English, QLocale::UnitedStates));
    // English settings read the month first, so 3/1/2016 is March 1.
    EXPECT_EQ(StrToDate(QStringLiteral("3/1/2016"), english), EncodeDate(2016, 3, 1));
}

TEST(StrToDate, RaisesWithTheText)
{
    try
    {
        StrToDate(QStringLiteral("morgen"));
        FAIL() << "no exception";
    }
    catch (const EConvertError& e)
    {
        // The message quotes the rejected text.
        EXPECT_EQ(e.Message(), QStringLiteral("'morgen' is not a valid date"));
    }
    // StrToDate rejects text that carries a time, and StrToTime rejects a date alone.
    EXPECT_THROW(StrToDate(QStringLiteral("01.03.2016 14:00")), EConvertError);
    EXPECT_THROW(StrToTime(QStringLiteral("01.03.2016")), EConvertError);
    // StrToDateTimeDef returns the given default instead of raising.
    EXPECT_EQ(StrToDateTimeDef(QStringLiteral("?"), NoDateTime), NoDateTime);
}
} // namespace
