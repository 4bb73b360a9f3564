/*
 * Table-driven tests of the import's value readers and writers: amounts read strictly against a
 * given decimal separator, a column of amounts that settles its separator from every cell, dates
 * in numeric, ISO and written-out German forms, and the texts the import writes back. Each
 * parameterized suite pairs an input text with the expected value or with an unreadable verdict.
 * Each case is named by its Name field, so a failing row names itself in the test output.
 */
#include "files/import/TImportValues.h"

#include <gtest/gtest.h>

namespace
{
struct TAmountCase
{
    const char* Name;
    QString Text;
    // The separator the reader is told to expect. With ',' a point may only group whole thousands
    // ("1.234,56"), and "12.50" is refused; with '.' the roles swap ("1,234.56").
    char16_t Decimal;
    bool Readable;
    qint64 Cents;
};

class ImportAmountTest : public ::testing::TestWithParam<TAmountCase>
{
};

TEST_P(ImportAmountTest, ReadStrictly)
{
    const TAmountCase& row = GetParam();
    Currency amount;
    // ASSERT rather than EXPECT, so a reading with the wrong verdict stops before cents are
    // compared on an amount that was never set.
    ASSERT_EQ(row.Readable, TImportValues::ReadAmount(row.Text, QChar(row.Decimal), amount));
    if (row.Readable)
    {
        // Amounts are compared in whole cents, e.g. "1.234,56" read with ',' gives 123456.
        EXPECT_EQ(row.Cents, amount.ToCents());
    }
}

// A zero third place is dropped ("12,500" gives 1250) while a nonzero one is refused ("0,001").
// Thirteen digits are read ("1234567890123" gives 123456789012300 cents) but fourteen are refused.
// One leading minus or plus is read; a lone or doubled minus is not.
INSTANTIATE_TEST_SUITE_P(
    Amounts, ImportAmountTest,
    ::testing::Values(TAmountCase{"Whole", "50", u',', true, 5000},
                      TAmountCase{"GermanCents", "12,50", u',', true, 1250},
                      TAmountCase{"GermanThousands", "1.234,56", u',', true, 123456},
                      TAmountCase{"GermanMillions", "1.234.567", u',', true, 123456700},
                      TAmountCase{"EuroAndBlanks", " 1 234,56 € ", u',', true, 123456},
                      TAmountCase{"EUR", "EUR 7,10", u',', true, 710},
                      TAmountCase{"EnglishCents", "1,234.56", u'.', true, 123456},
                      TAmountCase{"ZeroThirdPlace", "12,500", u',', true, 1250},
                      TAmountCase{"NegativeIsRead", "-5,00", u',', true, -500},
                      TAmountCase{"ThirdPlace", "0,001", u',', false, 0},
                      TAmountCase{"PointInGermanAmount", "12.50", u',', false, 0},
                      TAmountCase{"MisplacedGroup", "12.34,00", u',', false, 0},
                      TAmountCase{"GroupWithLeadingZero", "0.500", u',', false, 0},
                      TAmountCase{"TwoDecimalSeparators", "1,2,3", u',', false, 0},
                      TAmountCase{"Exponent", "1e30", u',', false, 0},
                      TAmountCase{"NotANumber", "NaN", u',', false, 0},
                      TAmountCase{"FractionOnly", ",50", u',', false, 0},
                      TAmountCase{"Empty", "", u',', false, 0},
                      TAmountCase{"PlusSign", "+12,50", u',', true, 1250},
                      TAmountCase{"SmallEUR", "12,50 eur", u',', true, 1250},
                      TAmountCase{"ThirteenDigits", "1234567890123", u',', true, 123456789012300},
                      TAmountCase{"FourteenDigits", "12345678901234", u',', false, 0},
                      TAmountCase{"MinusOnly", "-", u',', false, 0},
                      TAmountCase{"TwoMinus", "--5", u',', false, 0},
                      TAmountCase{"GroupAfterPoint", "1,234.5.6", u'.', false, 0}),
    [](const auto& pInfo) { return std::string(pInfo.param.Name); });

struct TColumnCase
{
    const char* Name;
    // The cells of one column in row order. The test numbers them from row 2 onward.
    QStringList Texts;
    bool Decided;
    // Compared only when Decided is true.
    char16_t Decimal;
};

class AmountColumnTest : public ::testing::TestWithParam<TColumnCase>
{
};

TEST_P(AmountColumnTest, DecidesFromAllAmounts)
{
    const TColumnCase& row = GetParam();
    TAmountColumn column;
    for (int i = 0; i < row.Texts.size(); ++i)
        column.Add(row.Texts.at(i), i + 2);
    ASSERT_EQ(row.Decided, column.Decided());
    if (row.Decided)
        EXPECT_EQ(QChar(row.Decimal), column.DecimalSeparator());
    else
        EXPECT_EQ("Die Beträge der Datei \"a.csv\" lassen sich nicht eindeutig lesen: Zeile 2 "
                  "(\"12,50\") hat ein Dezimalkomma, Zeile 3 (\"3.75\") einen Dezimalpunkt. Bitte "
                  "schreiben Sie alle Beträge mit demselben Dezimaltrennzeichen.",
                  column.Conflict("a.csv"));
}

// Cells such as whole amounts or "1.000" fit a decimal comma, so they leave the column German. A
// cell like "12.50" proves a point. Unreadable cells such as "abc" count for neither separator.
INSTANTIATE_TEST_SUITE_P(
    Columns, AmountColumnTest,
    ::testing::Values(
        // Ten whole amounts prove nothing; the German ones further down decide.
        TColumnCase{"WholeThenGerman",
                    {"50", "50", "50", "50", "50", "50", "50", "50", "50", "50", "12,50", "1.234,56"},
                    true,
                    u','},
        TColumnCase{"WholeOnlyIsGerman", {"50", "1.000"}, true, u','},
        TColumnCase{"EnglishProven", {"50", "12.50", "1,234.56"}, true, u'.'},
        TColumnCase{"UnreadableProvesNothing", {"abc", "1e30", "12,50"}, true, u','},
        TColumnCase{"Contradiction", {"12,50", "3.75"}, false, 0}),
    [](const auto& pInfo) { return std::string(pInfo.param.Name); });

struct TDateCase
{
    const char* Name;
    QString Text;
    QDate Date; // invalid: not readable
};

class ImportDateTest : public ::testing::TestWithParam<TDateCase>
{
};

TEST_P(ImportDateTest, GermanAndIsoForms)
{
    const TDateCase& row = GetParam();
    QDate date;
    // An invalid expected date means the reader must report failure; otherwise it must succeed and
    // give exactly that date.
    ASSERT_EQ(row.Date.isValid(), TImportValues::ReadDate(row.Text, date));
    if (row.Date.isValid())
    {
        EXPECT_EQ(row.Date, date);
    }
}

// Two-digit years fall in the 2000s ("1.2.27" is 2027). A weekday must match the date it precedes.
// English month names are refused. A decomposed umlaut reads like the composed one.
INSTANTIATE_TEST_SUITE_P(
    Dates, ImportDateTest,
    ::testing::Values(
        TDateCase{"German", "31.12.2026", QDate(2026, 12, 31)},
        TDateCase{"ShortGerman", "1.2.27", QDate(2027, 2, 1)},
        TDateCase{"GermanWithTime", "03.04.2027 10:15:00", QDate(2027, 4, 3)},
        TDateCase{"Iso", "2027-01-15", QDate(2027, 1, 15)},
        TDateCase{"IsoWithTime", "2027-01-15T08:30:00", QDate(2027, 1, 15)},
        TDateCase{"IsoWithBlankTime", "2027-01-15 08:30:00.000", QDate(2027, 1, 15)},
        TDateCase{"NoSuchDay", "31.02.2027", QDate()}, TDateCase{"American", "12/31/2026", QDate()},
        TDateCase{"Words", "morgen", QDate()}, TDateCase{"Empty", "", QDate()},
        TDateCase{"SingleDigits", "1.2.2027", QDate(2027, 2, 1)},
        TDateCase{"Blanks", " 31.12.2026 ", QDate(2026, 12, 31)},
        TDateCase{"ZeroDay", "00.01.2027", QDate()},
        TDateCase{"ThreeDigitDay", "001.01.2027", QDate()},
        TDateCase{"FiveDigitYear", "01.02.20270", QDate()},
        TDateCase{"IsoNoSuchDay", "2027-02-30", QDate()},
        TDateCase{"IsoOneDigitMonth", "2027-2-15", QDate()},
        // Written out, as a long date format or a letter writes it.
        TDateCase{"LongGerman", "17. Februar 2027", QDate(2027, 2, 17)},
        TDateCase{"LongGermanUmlautShortYear", "1. März 27", QDate(2027, 3, 1)},
        TDateCase{"LongGermanUmlautDecomposed", "1. Ma\u0308rz 2027", QDate(2027, 3, 1)},
        TDateCase{"LongGermanAbbreviated", "17. Feb. 2027", QDate(2027, 2, 17)},
        TDateCase{"LongGermanAbbreviatedNoDots", "3 Okt 2027", QDate(2027, 10, 3)},
        TDateCase{"LongGermanOtherCase", "1. DEZEMBER 2026", QDate(2026, 12, 1)},
        TDateCase{"LongGermanWeekday", "Mittwoch, 17. Februar 2027", QDate(2027, 2, 17)},
        TDateCase{"LongGermanWrongWeekday", "Montag, 17. Februar 2027", QDate()},
        TDateCase{"LongGermanNoSuchDay", "31. Februar 2027", QDate()},
        TDateCase{"LongGermanNoLeapDay", "29. Feb. 27", QDate()},
        TDateCase{"LongEnglish", "17. February 2027", QDate()},
        TDateCase{"LongUnknownMonth", "17. Foo 2027", QDate()}),
    [](const auto& pInfo) { return std::string(pInfo.param.Name); });
// The texts the import writes back: the settings' own notation, the same in every locale.
TEST(ImportValueTexts, AmountsAndDates)
{
    // Always a comma with no grouping and two places: 123456 cents gives "1234,56", -5 cents gives
    // "-0,05".
    EXPECT_EQ("1234,56", TImportValues::AmountText(Currency::FromCents(123456)));
    EXPECT_EQ("-0,05", TImportValues::AmountText(Currency::FromCents(-5)));
    EXPECT_EQ("0,00", TImportValues::AmountText(Currency()));
    // Day and month take two digits and the year four, so year 999 is written "0999"; an invalid
    // date gives an empty text.
    EXPECT_EQ("03.04.2027", TImportValues::DateText(QDate(2027, 4, 3)));
    EXPECT_EQ("05.01.0999", TImportValues::DateText(QDate(999, 1, 5)));
    EXPECT_TRUE(TImportValues::DateText(QDate()).isEmpty());
}
} // namespace
