/*
 * Checks how TFormatSettings is built from a QLocale, how the process-wide settings returned by
 * FormatSettings() follow the default locale, and how they can be swapped for a scope with
 * TFormatSettingsGuard or reread with ResetFormatSettings. FormatSettings() returns a handle used
 * with -> and *, and a handle taken earlier keeps its values while the process settings change.
 * Several tests expect the process settings to be German ones (comma decimal, point thousands) on
 * entry. Each test that changes them restores them before it ends, so later tests still find the
 * German values.
 */
#include "core/rtl/FormatSettings.h"
#include "core/rtl/Format.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <stdexcept>

namespace
{
// One row of the locale table: the locale to build from and the fields expected from it; the
// separators are char16_t literals and are wrapped in QChar for comparison.
struct LocaleCase
{
    const char* name;
    QLocale locale;
    char16_t decimal;
    char16_t thousand;
    char16_t list;
    char16_t dateSeparator;
    // Picture strings in the letters the settings use: "mm" is the month in a date, while minutes
    // are "nn", as the time rows show.
    const char* shortDate;
    const char* shortTime;
    const char* longTime;
    // Both currency codes are compared as the integers the settings hold; the rows give the
    // expected code for each locale and nothing here interprets them.
    int currencyFormat;
    int negCurrFormat;
};

class FormatSettingsFromLocale : public ::testing::TestWithParam<LocaleCase>
{
};

TEST_P(FormatSettingsFromLocale, Fields)
{
    const LocaleCase& tc = GetParam();
    const TFormatSettings s = TFormatSettings::Create(tc.locale);
    EXPECT_EQ(s.DecimalSeparator, QChar(tc.decimal));
    EXPECT_EQ(s.ThousandSeparator, QChar(tc.thousand));
    EXPECT_EQ(s.ListSeparator, QChar(tc.list));
    EXPECT_EQ(s.DateSeparator, QChar(tc.dateSeparator));
    // The time separator and, below, the two currency decimals are the same for every row, so they
    // are checked as constants rather than carried in LocaleCase.
    EXPECT_EQ(s.TimeSeparator, QChar(u':'));
    EXPECT_EQ(s.ShortDateFormat.toStdString(), tc.shortDate);
    EXPECT_EQ(s.ShortTimeFormat.toStdString(), tc.shortTime);
    EXPECT_EQ(s.LongTimeFormat.toStdString(), tc.longTime);
    EXPECT_EQ(s.CurrencyFormat, tc.currencyFormat);
    EXPECT_EQ(s.NegCurrFormat, tc.negCurrFormat);
    EXPECT_EQ(s.CurrencyDecimals, 2);
}

// The name lambda turns each row's name into the test suffix, so the names must be unique and
// usable as gtest identifiers.
INSTANTIATE_TEST_SUITE_P(
    Locales, FormatSettingsFromLocale,
    ::testing::Values(LocaleCase{"German", QLocale(QLocale::German, QLocale::Germany), u',', u'.',
                                 u';', u'.', "dd.mm.yyyy", "hh:nn", "hh:nn:ss", 3, 8},
                      LocaleCase{"EnglishUS", QLocale(QLocale::English, QLocale::UnitedStates),
                                 u'.', u',', u',', u'/', "m/d/yyyy", "h:nn AMPM", "h:nn:ss AMPM", 0,
                                 0},
                      LocaleCase{"EnglishUK", QLocale(QLocale::English, QLocale::UnitedKingdom),
                                 u'.', u',', u',', u'/', "dd/mm/yyyy", "hh:nn", "hh:nn:ss", 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FormatSettings, ProcessSettingsFollowTheDefaultLocale)
{
    // With no argument the process settings are read; the German expectations show that the
    // default locale in this test run is German.
    const auto settings = FormatSettings();
    EXPECT_EQ(settings->DecimalSeparator, QChar(u','));
    EXPECT_EQ(settings->ThousandSeparator, QChar(u'.'));
    EXPECT_EQ(settings->ShortDateFormat, QStringLiteral("dd.mm.yyyy"));
    EXPECT_EQ(settings->ListSeparator, QChar(u';'));
    EXPECT_EQ(settings->CurrencyString, QStringLiteral("€"));
    // Month and day arrays are zero-based: index 2 is the third month, and index 0 of the day
    // names is Sunday.
    EXPECT_EQ(settings->LongMonthNames[2], QStringLiteral("März"));
    EXPECT_EQ(settings->LongDayNames[0], QStringLiteral("Sonntag"));
}

TEST(FormatSettings, UserShortDateOutlivesARereadOfTheLocale)
{
    // The user format and its separator are set before the reread, and ResetFormatSettings must
    // carry both over instead of taking the locale's date pattern.
    SetUserShortDateFormat(QStringLiteral("yyyy-mm-dd"), QStringLiteral("-"));
    ResetFormatSettings();
    EXPECT_EQ(FormatSettings()->ShortDateFormat, QStringLiteral("yyyy-mm-dd"));
    EXPECT_EQ(FormatSettings()->DateSeparator, u'-');
    // Empty strings clear the user format, so the next reread falls back to the locale's
    // "dd.mm.yyyy"; this also leaves the global state as the other tests expect it.
    SetUserShortDateFormat(QString(), QString());
    ResetFormatSettings();
    EXPECT_EQ(FormatSettings()->ShortDateFormat, QStringLiteral("dd.mm.yyyy"));
    EXPECT_EQ(FormatSettings()->DateSeparator, u'.');
}

TEST(FormatSettings, InvariantUsesPointAndEnglishNames)
{
    const TFormatSettings s = TFormatSettings::Invariant();
    EXPECT_EQ(s.DecimalSeparator, QChar(u'.'));
    EXPECT_EQ(s.ThousandSeparator, QChar(u','));
    EXPECT_EQ(s.LongMonthNames[0], QStringLiteral("January"));
    // %n groups thousands with the settings' separators and defaults to two decimals: 1234.5
    // becomes "1,234.50".
    EXPECT_EQ(Format(QStringLiteral("%n"), {1234.5}, s), QStringLiteral("1,234.50"));
}

TEST(FormatSettings, GuardRestoresAfterException)
{
    const auto before = FormatSettings();
    // A copy of the current settings with a point decimal and a null thousand separator; the
    // expected "1234.50" shows that a null QChar turns grouping off.
    TFormatSettings point = *before;
    point.DecimalSeparator = u'.';
    point.ThousandSeparator = QChar();
    try
    {
        // The guard installs the copy for its scope, so Format without a settings argument uses
        // it.
        TFormatSettingsGuard guard(point);
        EXPECT_EQ(Format(QStringLiteral("%n"), {1234.5}), QStringLiteral("1234.50"));
        // The throw leaves the scope through the guard's destructor, which must put the previous
        // settings back before the catch runs.
        throw std::runtime_error("import failed");
    }
    catch (const std::runtime_error&)
    {}
    // Whole-struct equality with the handle taken before the guard, then a German formatting run,
    // prove the restore is complete.
    EXPECT_EQ(*FormatSettings(), *before);
    EXPECT_EQ(Format(QStringLiteral("%n"), {1234.5}), QStringLiteral("1.234,50"));
}

TEST(FormatSettings, SnapshotIsUnaffectedByLaterChanges)
{
    // This handle is taken before any change; the checks below show it still reports the German
    // comma while the guard and the English reset are in effect.
    const auto snapshot = FormatSettings();
    {
        TFormatSettingsGuard guard(TFormatSettings::Invariant());
        EXPECT_EQ(snapshot->DecimalSeparator, QChar(u','));
        EXPECT_EQ(FormatSettings()->DecimalSeparator, QChar(u'.'));
    }
    // A locale argument rereads the process settings from that locale; the call without an
    // argument returns them to the default locale, and the final equality shows that the reread
    // reproduces the earlier settings field for field.
    ResetFormatSettings(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(FormatSettings()->DecimalSeparator, QChar(u'.'));
    ResetFormatSettings();
    EXPECT_EQ(*FormatSettings(), *snapshot);
}
} // namespace
