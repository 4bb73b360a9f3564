/*
 * Tests Currency, a fixed-point amount held as a 64-bit count of ten-thousandths, together with
 * the small bit set TSet. Formatting uses chosen separators and decimals, and the tests also cover
 * parsing, exact arithmetic and conversion from double. The format and parse tables are
 * parameterized and named by their name field, so each case runs as its own test. Rounding to
 * fewer decimals goes half away from zero. Results outside the qint64 range are rejected, either
 * by Parse returning nullopt or by an EInvalidOp exception.
 */
#include "core/rtl/Currency.h"
#include "core/rtl/EInvalidOp.h"
#include "core/rtl/TSet.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
// raw is the amount in ten-thousandths; german uses ',' for decimals and '.' for grouping, while c
// uses '.' for decimals and no grouping.
struct FormatCase
{
    const char* name;
    qint64 raw;
    int decimals;
    const char* german;
    const char* c;
};

class CurrencyFormat : public ::testing::TestWithParam<FormatCase>
{
};

TEST_P(CurrencyFormat, GermanAndC)
{
    const FormatCase& tc = GetParam();
    const Currency value = Currency::FromRaw(tc.raw);
    EXPECT_EQ(value.ToString(u',', u'.', tc.decimals).toStdString(), tc.german);
    EXPECT_EQ(value.ToCString(tc.decimals).toStdString(), tc.c);
    // ToCChars fills a caller buffer of MaxCChars and returns the count written; the string is
    // built from that count, so no terminator is needed.
    char text[Currency::MaxCChars];
    EXPECT_EQ(std::string(text, size_t(value.ToCChars(text, tc.decimals))), tc.c);
}

// Worked rounding: raw 12350 is 1.2350, which rounds up to 1.24, and 12344 is 1.2344, which rounds
// down to 1.23. Raw -40 is -0.0040, which rounds to zero and is shown without a sign. Raw 25000 is
// 2.5, which becomes 3 with no decimals. The qint64 minimum has no positive counterpart, so its
// text must be produced without negating the raw value.
INSTANTIATE_TEST_SUITE_P(
    Cases, CurrencyFormat,
    ::testing::Values(FormatCase{"Zero", 0, 2, "0,00", "0.00"},
                      FormatCase{"Grouping", 12345000, 2, "1.234,50", "1234.50"},
                      FormatCase{"HalfUpAwayFromZero", 12350, 2, "1,24", "1.24"},
                      FormatCase{"HalfNegativeAwayFromZero", -12350, 2, "-1,24", "-1.24"},
                      FormatCase{"BelowHalfDown", 12344, 2, "1,23", "1.23"},
                      FormatCase{"SmallNegativeRoundsToZero", -40, 2, "0,00", "0.00"},
                      FormatCase{"Millions", 12345678900000, 2, "1.234.567.890,00",
                                 "1234567890.00"},
                      FormatCase{"NoDecimals", 25000, 0, "3", "3"},
                      FormatCase{"FourDecimals", 10001, 4, "1,0001", "1.0001"},
                      FormatCase{"MostNegative", std::numeric_limits<qint64>::min(), 4,
                                 "-922.337.203.685.477,5808", "-922337203685477.5808"}),
    [](const auto& info) { return std::string(info.param.name); });

// raw is nullopt where Parse must reject the text.
struct ParseCase
{
    const char* name;
    const char* text;
    QChar decimal;
    std::optional<qint64> raw;
};

class CurrencyParse : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P(CurrencyParse, Value)
{
    const ParseCase& tc = GetParam();
    const auto parsed = Currency::Parse(QString::fromUtf8(tc.text), tc.decimal);
    ASSERT_EQ(parsed.has_value(), tc.raw.has_value());
    if (parsed)
    {
        EXPECT_EQ(parsed->Raw(), *tc.raw);
    }
}

// Worked limits: "0.00005" rounds its fifth place up to one ten-thousandth. The largest amount is
// 922337203685477.5807, so 922337203685479 times 10000 overflows even though the whole part fits.
// In the same way, .58075 rounds to .5808, one past the largest amount.
INSTANTIATE_TEST_SUITE_P(
    Cases, CurrencyParse,
    ::testing::Values(
        ParseCase{"German", "1.234,56", u',', 12345600}, ParseCase{"C", "1234.56", u'.', 12345600},
        ParseCase{"NegativeComma", "-12,5", u',', -125000},
        ParseCase{"PlusSign", "+3", u',', 30000},
        ParseCase{"FifthPlaceRoundsUp", "0.00005", u'.', 1},
        ParseCase{"FifthPlaceRoundsDown", "0.00004", u'.', 0},
        ParseCase{"Blanks", "  7,10 ", u',', 71000}, ParseCase{"Empty", "", u',', std::nullopt},
        ParseCase{"SignOnly", "-", u',', std::nullopt},
        ParseCase{"Letters", "12a", u',', std::nullopt},
        ParseCase{"TwoDecimalSeparators", "1,2,3", u',', std::nullopt},
        ParseCase{"Overflow", "99999999999999999999", u'.', std::nullopt},
        // The whole part fits 64 bits, the amount in ten-thousandths does not.
        ParseCase{"WholePartBeyondRange", "922337203685479", u'.', std::nullopt},
        ParseCase{"Largest", "922337203685477.5807", u'.', std::numeric_limits<qint64>::max()},
        ParseCase{"LargestPlusOne", "922337203685477.5808", u'.', std::nullopt},
        ParseCase{"RoundingBeyondLargest", "922337203685477.58075", u'.', std::nullopt},
        ParseCase{"MostNegative", "-922337203685477.5808", u'.',
                  std::numeric_limits<qint64>::min()},
        ParseCase{"BelowMostNegative", "-922337203685477.5809", u'.', std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Currency, ArithmeticIsExact)
{
    Currency sum;
    for (int i = 0; i < 10; ++i)
        sum += Currency::FromCents(10);
    EXPECT_EQ(sum, Currency::FromUnits(1));
    // 19.99 times 3 percent is 0.5997, which is raw 5997.
    EXPECT_EQ(Currency::FromCents(1999).Percent(Currency::FromUnits(3)).Raw(), 5997);
    // Rounded(3) keeps three decimals, so -0.0005 rounds away from zero to -0.001, which is raw
    // -10.
    EXPECT_EQ(Currency::FromRaw(-5).Rounded(3).Raw(), -10);
    // ToCents rounds at the half cent: 0.0015 gives 0 cents and 0.0050 gives 1 cent.
    EXPECT_EQ(Currency::FromRaw(15).ToCents(), 0);
    EXPECT_EQ(Currency::FromRaw(50).ToCents(), 1);
}

TEST(Currency, FromDoubleRoundsOrRaisesBeyondTheRange)
{
    // 1.00005 is expected to round its fifth place up to 1.0001, and -0.00005 rounds to -0.0001.
    EXPECT_EQ(Currency::FromDouble(1.00005).Raw(), 10001);
    EXPECT_EQ(Currency::FromDouble(-0.00005).Raw(), -1);
    // -1.25 times 0.5 is -0.625, which is raw -6250.
    EXPECT_EQ(Currency::FromDouble(-1.25).MulRate(0.5).Raw(), -6250);
    // 1e15 lies beyond the largest amount of about 9.22e14, in either sign.
    EXPECT_THROW(Currency::FromDouble(1e15), EInvalidOp);
    EXPECT_THROW(Currency::FromDouble(-1e15), EInvalidOp);
    EXPECT_THROW(Currency::FromDouble(std::numeric_limits<double>::quiet_NaN()), EInvalidOp);
    EXPECT_THROW(Currency::FromDouble(std::numeric_limits<double>::infinity()), EInvalidOp);
    // 9e14 times 2 overflows inside MulRate, which raises EInvalidOp rather than wrapping.
    EXPECT_THROW(Currency::FromUnits(900000000000000).MulRate(2.0), EInvalidOp);
}

enum TColour : quint8
{
    clRed,
    clGreen,
    clBlue
};
using TColours = TSet<TColour, 3>;

// TSet over the three colours: <= tests for a subset, - is the difference and * the intersection,
// and ToMask/FromMask round-trips the set.
TEST(TSet, SetAlgebra)
{
    TColours warm{clRed};
    TColours all = TColours::All();
    EXPECT_EQ(all.Count(), 3u);
    EXPECT_TRUE(warm <= all);
    EXPECT_FALSE(all <= warm);
    EXPECT_EQ((all - warm), (TColours{clGreen, clBlue}));
    EXPECT_EQ((all * warm), warm);
    EXPECT_EQ(TColours::FromMask(all.ToMask()), all);
    EXPECT_TRUE(TColours().IsEmpty());
}
} // namespace
