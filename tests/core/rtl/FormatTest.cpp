/*
 * Table tests of Format, which fills a format string from a list of TFormatArg values, optionally
 * under explicit TFormatSettings. Without settings it uses the process settings, which are German
 * in this run, so every row is checked once with those and once with freshly built US English
 * settings. A directive is "%", an optional "index:", "-" for left alignment, a width, a "."
 * precision and a type letter; width and precision may be "*" and are then taken from the next
 * argument. Further suites check that huge widths and precisions are capped, and that mismatched
 * or missing arguments raise EConvertError with a message that quotes the whole format.
 */
#include "core/rtl/Format.h"
#include "core/rtl/EConvertError.h"
#include "core/rtl/FormatSettings.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace
{
// One directive case: args are built through TFormatArg's implicit conversions from ints, doubles,
// strings, Currency, bool and characters; german is the output under the process settings, english
// the output under en-US settings.
struct FormatCase
{
    const char* name;
    const char* format;
    std::vector<TFormatArg> args;
    const char* german;
    const char* english;
};

class FormatDirectives : public ::testing::TestWithParam<FormatCase>
{
};

TEST_P(FormatDirectives, GermanAndEnglish)
{
    const FormatCase& tc = GetParam();
    const QString format = QString::fromUtf8(tc.format);
    // No settings argument, so the process settings apply and the German column is expected.
    EXPECT_EQ(Format(format, tc.args).toStdString(), tc.german);
    const TFormatSettings english =
        TFormatSettings::Create(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(Format(format, tc.args, english).toStdString(), tc.english);
}

const QString kName = QStringLiteral("Konto");

INSTANTIATE_TEST_SUITE_P(
    Cases, FormatDirectives,
    ::testing::Values(
        FormatCase{"TextAndInteger", "%s: %d", {kName, 17}, "Konto: 17", "Konto: 17"},
        FormatCase{"Thousands", "%n", {1234.5}, "1.234,50", "1,234.50"},
        FormatCase{
            "ThousandsNegativeMillions", "%n", {-1234567.891}, "-1.234.567,89", "-1,234,567.89"},
        FormatCase{"PrecisionFromArgument", "%.*n", {0, 1234.5}, "1.235", "1,235"},
        FormatCase{"ZeroPlaces", "%.0n", {1234.4}, "1.234", "1,234"},
        FormatCase{"SizeWithUnit", "%1.*n%s", {1, 1536.0 / 1024, " KB"}, "1,5 KB", "1.5 KB"},
        FormatCase{"GrowthPercent", "%s%1.*n %%", {"+", 2, 12.345}, "+12,35 %", "+12.35 %"},
        FormatCase{"FixedHalfAwayFromZero", "%.2f", {1.005}, "1,01", "1.01"},
        FormatCase{"FixedNoNegativeZero", "%f", {-0.001}, "0,00", "0.00"},
        FormatCase{"FixedWidth", "%9.2f", {3.14159}, "     3,14", "     3.14"},
        FormatCase{"PercentLiteral", "%4.2f%% SKONTO", {2.5}, "2,50% SKONTO", "2.50% SKONTO"},
        FormatCase{"FixedNoGrouping", "%1.2f", {1234567.0}, "1234567,00", "1234567.00"},
        FormatCase{"Scientific", "%e", {1234.5}, "1,23450000000000E+003", "1.23450000000000E+003"},
        FormatCase{"ScientificSmall", "%.3e", {-0.000123456}, "-1,23E-004", "-1.23E-004"},
        FormatCase{"GeneralShort", "%g", {0.1}, "0,1", "0.1"},
        FormatCase{"GeneralLarge", "%g", {1e20}, "1E20", "1E20"},
        FormatCase{"GeneralTiny", "%g", {0.00001}, "1E-5", "1E-5"},
        FormatCase{"GeneralSmallFixed", "%g", {0.0001}, "0,0001", "0.0001"},
        FormatCase{"MoneyPositive", "%m", {Currency::FromRaw(12345000)}, "1.234,50 €", "$1,234.50"},
        FormatCase{"MoneyNegative", "%m", {Currency::FromUnits(-5)}, "-5,00 €", "($5.00)"},
        FormatCase{"MoneyFromDouble", "%.0m", {-0.4}, "0 €", "$0"},
        FormatCase{"CurrencyExactHalf", "%.2f", {Currency::FromRaw(12350)}, "1,24", "1.24"},
        FormatCase{"CurrencyLargestGrouped",
                   "%.4n",
                   {Currency::FromRaw(std::numeric_limits<qint64>::max())},
                   "922.337.203.685.477,5807",
                   "922,337,203,685,477.5807"},
        FormatCase{
            "ZeroPaddedInt64", "%.17d", {qint64(12)}, "00000000000000012", "00000000000000012"},
        FormatCase{"NegativeZeroPadded", "%.3d", {-5}, "-005", "-005"},
        FormatCase{"IntegerNoGrouping", "%d", {1234567}, "1234567", "1234567"},
        FormatCase{"UpperCaseType", "%D-%S", {7, "x"}, "7-x", "7-x"},
        FormatCase{"LeftJustifiedTruncated",
                   "%-27.27s|",
                   {"abc"},
                   "abc                        |",
                   "abc                        |"},
        FormatCase{"RightJustified", "%5s|%-5s|", {"ab", "cd"}, "   ab|cd   |", "   ab|cd   |"},
        FormatCase{"TextPrecisionTruncates", "%.2s", {"abcdef"}, "ab", "ab"},
        FormatCase{"WidthFromArgument", "%*d", {5, 42}, "   42", "   42"},
        FormatCase{"Unsigned32", "%u", {-1}, "4294967295", "4294967295"},
        FormatCase{
            "Unsigned64", "%u", {qint64(-1)}, "18446744073709551615", "18446744073709551615"},
        FormatCase{"Hex", "%x %.4x %x", {255, 255, -1}, "FF 00FF FFFFFFFF", "FF 00FF FFFFFFFF"},
        FormatCase{"IndexSpecifiers", "%1:s %0:s %s", {"a", "b"}, "b a b", "b a b"},
        FormatCase{"IndexWithWidth", "%0:-4s|", {"a"}, "a   |", "a   |"},
        FormatCase{"Boolean", "%s %d", {true, false}, "True 0", "True 0"},
        FormatCase{"Char", "%s%s", {QChar(u'ä'), 'b'}, "äb", "äb"},
        FormatCase{"NotANumber", "%f", {std::numeric_limits<double>::quiet_NaN()}, "NAN", "NAN"},
        FormatCase{"NoDirectives", "100%%", {}, "100%", "100%"}),
    [](const auto& info) { return std::string(info.param.name); });

// An unscoped enumeration with an 8-bit underlying type; the test below shows such values are
// accepted and printed as numbers by "%d".
enum TSample : quint8
{
    smFirst,
    smSecond
};

// A pointer must not reach TFormatArg through the pointer-to-bool conversion, or "%s" would print
// it as True or False.
static_assert(!std::is_convertible_v<const int*, TFormatArg>, "pointers are no Booleans");

TEST(Format, EnumerationsAsNumbers)
{
    EXPECT_EQ(Format(QStringLiteral("%d"), {smSecond}), QStringLiteral("1"));
}

struct BoundCase
{
    const char* name;
    const char* format;
    std::vector<TFormatArg> args;
};

class FormatBounds : public ::testing::TestWithParam<BoundCase>
{
};

// A user's template may turn any integer argument into a width or precision; the padding stops at
// a million characters instead of exhausting memory.
TEST_P(FormatBounds, PaddingStopsAtTheLargestWidth)
{
    const BoundCase& tc = GetParam();
    // Each row formats to exactly 1 << 20 = 1048576 characters, so widths given as digits beyond
    // any integer range or as int or qint64 maxima through "*", and a qint64 precision, all stop
    // at the same cap.
    EXPECT_EQ(Format(QString::fromUtf8(tc.format), tc.args).size(), 1 << 20);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FormatBounds,
    ::testing::Values(
        BoundCase{"WidthDigits", "%99999999999999999999d", {42}},
        BoundCase{"WidthFromArgument", "%*d", {std::numeric_limits<int>::max(), 42}},
        BoundCase{"WidthFromInt64Argument", "%*g", {std::numeric_limits<qint64>::max(), 1.5}},
        BoundCase{"PrecisionFromArgument", "%.*d", {std::numeric_limits<qint64>::max(), 42}},
        BoundCase{"LeftJustifiedFromArgument", "%-*s", {std::numeric_limits<int>::max(), "a"}}),
    [](const auto& info) { return std::string(info.param.name); });

// One failing case: the format, its arguments and the exact text expected from
// EConvertError::Message().
struct ErrorCase
{
    const char* name;
    const char* format;
    std::vector<TFormatArg> args;
    const char* message;
};

class FormatErrors : public ::testing::TestWithParam<ErrorCase>
{
};

TEST_P(FormatErrors, RaiseConvertError)
{
    const ErrorCase& tc = GetParam();
    try
    {
        Format(QString::fromUtf8(tc.format), tc.args);
        // Reached only when Format returns normally; an exception of another type escapes the test
        // body, and gtest reports that as a failure too.
        FAIL() << "no exception";
    }
    catch (const EConvertError& e)
    {
        // The message quotes the entire format, including text outside the directive, as in 'Nr.
        // %s'.
        EXPECT_EQ(e.Message().toStdString(), tc.message);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FormatErrors,
    ::testing::Values(
        ErrorCase{
            "TextForInteger", "%d", {"x"}, "Format '%d' invalid or incompatible with argument"},
        ErrorCase{"IntegerForText",
                  "Nr. %s",
                  {1},
                  "Format 'Nr. %s' invalid or incompatible with argument"},
        ErrorCase{
            "IntegerForFloat", "%f", {1}, "Format '%f' invalid or incompatible with argument"},
        ErrorCase{
            "FloatForInteger", "%d", {1.5}, "Format '%d' invalid or incompatible with argument"},
        ErrorCase{"MoneyForInteger",
                  "%d",
                  {Currency::FromUnits(1)},
                  "Format '%d' invalid or incompatible with argument"},
        ErrorCase{"UnknownType", "%q", {1}, "Format '%q' invalid or incompatible with argument"},
        ErrorCase{
            "TrailingPercent", "50%", {}, "Format '50%' invalid or incompatible with argument"},
        ErrorCase{"StarNotInteger",
                  "%*d",
                  {"x", 1},
                  "Format '%*d' invalid or incompatible with argument"},
        ErrorCase{"MissingArgument", "%s %s", {"a"}, "No argument for format '%s %s'"},
        ErrorCase{"IndexBeyondArguments", "%2:s", {"a"}, "No argument for format '%2:s'"}),
    [](const auto& info) { return std::string(info.param.name); });
} // namespace
