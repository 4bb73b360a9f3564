/*
 * Checks the number text routines: FormatFloat and FormatCurr with picture strings, FloatToStr and
 * CurrToStr for the shortest text, and the float, currency and integer parsers with their Try,
 * raising and default-returning forms. Without a settings argument each routine uses the process
 * settings, which are German here, while English() supplies US settings for the second column. The
 * parsers accept only the settings' decimal separator and no thousands separator, and a failing
 * Try call returns false. Currency values are compared through Raw(), a qint64 in ten-thousandths
 * of a unit.
 */
#include "core/rtl/NumberText.h"
#include "core/rtl/EConvertError.h"
#include "core/rtl/FormatSettings.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <limits>
#include <optional>

namespace
{
// Builds new US English settings on each call, so no test depends on the process settings for the
// English column.
TFormatSettings English()
{
    return TFormatSettings::Create(QLocale(QLocale::English, QLocale::UnitedStates));
}

// One picture case: "0" is a digit always shown, "#" a digit shown only when needed, "," asks for
// grouping, ";" separates positive, negative and zero sections, and quoted text is copied as it
// stands.
struct PictureCase
{
    const char* name;
    const char* picture;
    double value;
    const char* german;
    const char* english;
};

class FormatFloatPictures : public ::testing::TestWithParam<PictureCase>
{
};

TEST_P(FormatFloatPictures, GermanAndEnglish)
{
    const PictureCase& tc = GetParam();
    const QString picture = QString::fromUtf8(tc.picture);
    EXPECT_EQ(FormatFloat(picture, tc.value).toStdString(), tc.german);
    EXPECT_EQ(FormatFloat(picture, tc.value, English()).toStdString(), tc.english);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FormatFloatPictures,
    ::testing::Values(
        PictureCase{"Places", "0.00", 1234.5, "1234,50", "1234.50"},
        PictureCase{"PlacesHalfAwayFromZero", "0.00", 1.005, "1,01", "1.01"},
        PictureCase{"Grouped", "#,##0.00", 1234567.891, "1.234.567,89", "1,234,567.89"},
        PictureCase{"GroupedBelowOne", "#,##0.00", 0.5, "0,50", "0.50"},
        PictureCase{"GroupedNegative", "#,##0.00", -1234.5, "-1.234,50", "-1,234.50"},
        PictureCase{"OptionalPlacesDropped", "0.##", 5.0, "5", "5"},
        PictureCase{"OptionalPlacesKept", "0.##", 5.1, "5,1", "5.1"},
        PictureCase{"LeadingZeros", "000", 7.0, "007", "007"},
        PictureCase{"MoreDigitsThanPlaceholders", "00", 12345.0, "12345", "12345"},
        PictureCase{"HashOfZero", "#", 0.0, "", ""},
        PictureCase{"NegativeSection", "0.00;(0.00);'null'", -2.0, "(2,00)", "(2.00)"},
        PictureCase{"ZeroSection", "0.00;(0.00);'null'", 0.0, "null", "null"},
        PictureCase{"RoundsToZeroSection", "0.00;(0.00);'null'", -0.001, "null", "null"},
        PictureCase{"RoundsToZeroNoMinus", "0.00", -0.001, "0,00", "0.00"},
        PictureCase{"Scientific", "0.00E+00", 12345.0, "1,23E+04", "1.23E+04"},
        PictureCase{"ScientificNegativeExponent", "0.0E-0", 0.00125, "1,3E-3", "1.3E-3"},
        PictureCase{"QuotedText", "'EUR' #,##0.00", 1234.0, "EUR 1.234,00", "EUR 1,234.00"},
        PictureCase{"EmptyPictureIsShortest", "", 1234.5, "1234,5", "1234.5"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FormatCurr, ExactForTheLargestAmount)
{
    // The picture is applied to the raw integer, so all four places of the largest raw value
    // survive; raw -12350 is exactly -1.235 and rounds away from zero to -1,24.
    EXPECT_EQ(FormatCurr(QStringLiteral("#,##0.0000"),
                         Currency::FromRaw(std::numeric_limits<qint64>::max())),
              QStringLiteral("922.337.203.685.477,5807"));
    EXPECT_EQ(FormatCurr(QStringLiteral("#,##0.00"), Currency::FromRaw(-12350)),
              QStringLiteral("-1,24"));
}

struct ShortestCase
{
    const char* name;
    double value;
    const char* german;
};

class FloatToStrShortest : public ::testing::TestWithParam<ShortestCase>
{
};

TEST_P(FloatToStrShortest, German)
{
    EXPECT_EQ(FloatToStr(GetParam().value).toStdString(), GetParam().german);
}

// Shortest text keeps at most fifteen significant digits, so 123456789012345678 becomes
// 1,23456789012346E17, and large or tiny values switch to an exponent without padding, unlike
// "%e".
INSTANTIATE_TEST_SUITE_P(
    Cases, FloatToStrShortest,
    ::testing::Values(ShortestCase{"Fraction", 1234.5, "1234,5"}, ShortestCase{"Tenth", 0.1, "0,1"},
                      ShortestCase{"Zero", 0.0, "0"}, ShortestCase{"Large", 1e20, "1E20"},
                      ShortestCase{"Tiny", -1.5e-10, "-1,5E-10"},
                      ShortestCase{"FifteenDigits", 123456789012345678.0, "1,23456789012346E17"}),
    [](const auto& info) { return std::string(info.param.name); });

// value is empty for text that must fail to parse.
struct ParseCase
{
    const char* name;
    const char* text;
    std::optional<double> value;
};

class StrToFloatGerman : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P(StrToFloatGerman, Value)
{
    const ParseCase& tc = GetParam();
    // The sentinel -99 detects whether a failed parse wrote to the variable.
    double value = -99;
    ASSERT_EQ(TryStrToFloat(QString::fromUtf8(tc.text), value), tc.value.has_value());
    if (tc.value)
    {
        EXPECT_DOUBLE_EQ(value, *tc.value);
    }
    else
    {
        EXPECT_EQ(value, -99) << "a failed conversion leaves the variable alone";
    }
}

// Blanks around the number and a leading separator are accepted; a thousands separator, a point
// under German settings, a bare "E" and a value out of double range all fail.
INSTANTIATE_TEST_SUITE_P(
    Cases, StrToFloatGerman,
    ::testing::Values(ParseCase{"Comma", "1,5", 1.5}, ParseCase{"BlanksAndSign", " -2,25 ", -2.25},
                      ParseCase{"Exponent", "1,5E3", 1500.0},
                      ParseCase{"LeadingSeparator", ",5", 0.5},
                      ParseCase{"ThousandsNotAccepted", "1.234,5", {}},
                      ParseCase{"PointNotDecimal", "1.5", {}}, ParseCase{"Letters", "abc", {}},
                      ParseCase{"Empty", "", {}}, ParseCase{"ExponentWithoutDigits", "1E", {}},
                      ParseCase{"Overflow", "1E400", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StrToFloat, RaisesWithTheText)
{
    try
    {
        StrToFloat(QStringLiteral("x1"));
        FAIL() << "no exception";
    }
    catch (const EConvertError& e)
    {
        EXPECT_EQ(e.Message(), QStringLiteral("'x1' is not a valid floating point value"));
    }
    // The same "1.5" parses under English settings but not under the German default, so
    // StrToFloatDef returns its default 7.0.
    EXPECT_DOUBLE_EQ(StrToFloat(QStringLiteral("1.5"), English()), 1.5);
    EXPECT_DOUBLE_EQ(StrToFloatDef(QStringLiteral("1.5"), 7.0), 7.0);
}

struct CurrCase
{
    const char* name;
    const char* text;
    std::optional<qint64> raw;
};

class StrToCurrGerman : public ::testing::TestWithParam<CurrCase>
{
};

TEST_P(StrToCurrGerman, Exact)
{
    const CurrCase& tc = GetParam();
    // A default Currency is used as the target; unlike the float test, nothing checks that a
    // failed parse leaves it untouched.
    Currency value;
    ASSERT_EQ(TryStrToCurr(QString::fromUtf8(tc.text), value), tc.raw.has_value());
    if (tc.raw)
    {
        EXPECT_EQ(value.Raw(), *tc.raw);
    }
}

// A fifth decimal place is rounded half away from zero: 0,00005 gives raw 1, -0,00005 gives -1 and
// 0,00004 gives 0; the limits are the qint64 range, so ,5808 fails positive but fits negative.
INSTANTIATE_TEST_SUITE_P(
    Cases, StrToCurrGerman,
    ::testing::Values(
        CurrCase{"FourPlaces", "1234,5678", 12345678}, CurrCase{"FifthPlaceRoundsUp", "0,00005", 1},
        CurrCase{"FifthPlaceNegative", "-0,00005", -1},
        CurrCase{"FifthPlaceRoundsDown", "0,00004", 0},
        CurrCase{"Largest", "922337203685477,5807", std::numeric_limits<qint64>::max()},
        CurrCase{"Smallest", "-922337203685477,5808", std::numeric_limits<qint64>::min()},
        CurrCase{"JustTooLarge", "922337203685477,5808", {}}, CurrCase{"Exponent", "1E2", 1000000},
        CurrCase{"ManyLeadingZeros", "0000000000000000000000012,5", 125000},
        CurrCase{"ThousandsNotAccepted", "1.234,50", {}}, CurrCase{"Empty", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CurrToStr, ShortestExactText)
{
    // Trailing zeros of the fraction are dropped (raw 12345000 is "1234,5"), zero prints as "0",
    // and raw -1 keeps its single ten-thousandth.
    EXPECT_EQ(CurrToStr(Currency::FromRaw(12345000)), QStringLiteral("1234,5"));
    EXPECT_EQ(CurrToStr(Currency()), QStringLiteral("0"));
    EXPECT_EQ(CurrToStr(Currency::FromRaw(-1)), QStringLiteral("-0,0001"));
    EXPECT_EQ(CurrToStr(Currency::FromRaw(std::numeric_limits<qint64>::max()), English()),
              QStringLiteral("922337203685477.5807"));
}

// int64 is the expected result of the 64-bit parser, empty for failure; fitsInt says whether the
// 32-bit parsers must also succeed.
struct IntCase
{
    const char* name;
    const char* text;
    std::optional<qint64> int64;
    bool fitsInt;
};

class StrToIntCases : public ::testing::TestWithParam<IntCase>
{
};

TEST_P(StrToIntCases, Value)
{
    const IntCase& tc = GetParam();
    const QString text = QString::fromUtf8(tc.text);
    qint64 value64 = 0;
    ASSERT_EQ(TryStrToInt64(text, value64), tc.int64.has_value());
    if (tc.int64)
    {
        EXPECT_EQ(value64, *tc.int64);
    }
    int value = 0;
    EXPECT_EQ(TryStrToInt(text, value), tc.fitsInt);
    // StrToIntDef returns the 32-bit value when it fits and its default -42 otherwise, so the
    // expected value is derived from the same row.
    EXPECT_EQ(StrToIntDef(text, -42), tc.fitsInt ? int(*tc.int64) : -42);
}

// "$" and "0x" prefixes read hexadecimal; -2147483648 still fits int, 2147483648 fits only qint64,
// and a decimal comma is rejected.
INSTANTIATE_TEST_SUITE_P(
    Cases, StrToIntCases,
    ::testing::Values(IntCase{"Plain", "42", 42, true}, IntCase{"BlanksAndSign", " -7 ", -7, true},
                      IntCase{"PlusSign", "+5", 5, true}, IntCase{"Dollar", "$FF", 255, true},
                      IntCase{"ZeroX", "0x10", 16, true},
                      IntCase{"IntMin", "-2147483648", -2147483648LL, true},
                      IntCase{"AboveInt", "2147483648", 2147483648LL, false},
                      IntCase{"Int64Min", "-9223372036854775808",
                              std::numeric_limits<qint64>::min(), false},
                      IntCase{"AboveInt64", "9223372036854775808", {}, false},
                      IntCase{"Fraction", "1,0", {}, false}, IntCase{"Empty", "", {}, false},
                      IntCase{"SignOnly", "-", {}, false}),
    [](const auto& info) { return std::string(info.param.name); });
} // namespace
