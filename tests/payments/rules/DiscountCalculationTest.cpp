/*
 * Checks TDiscountCalculation, which reads a gross amount and a percentage from German-formatted
 * text and derives the discount, the net amount and fixed-width text lines for a payment purpose.
 * Invoice fills only the two text fields, and Line builds an expected 27-character line so that
 * the assertions need not count spaces. The tests cover halves rounded to the even cent, text that
 * is no number read as zero, the sign flip for a negative gross, how PurposeLines limits the
 * purpose, and the one-line small-discount form.
 */
#include "payments/rules/TDiscountCalculation.h"

#include <gtest/gtest.h>

namespace
{
// pLabel, then pValue right-aligned to a line of 27 characters.
QString Line(const QString& pLabel, const QString& pValue)
{
    // The value fills the space left after the label. For example "NETTO " has 6 characters, so
    // "98,00" is padded to 21 and the line is 27 long. A label of 27 characters or more leaves the
    // value unpadded, because rightJustified returns the string unchanged when the width is not
    // larger.
    return pLabel + pValue.rightJustified(27 - pLabel.size(), u' ');
}

TDiscountCalculation Invoice(const QString& pGross, const QString& pPercent)
{
    TDiscountCalculation discount;
    discount.GrossText = pGross;
    discount.PercentText = pPercent;
    return discount;
}

TEST(DiscountCalculationTest, TwoPercentOfOneHundred)
{
    // 2% of 100,00 gives 2,00 off and 98,00 net. The discount line prints the percentage with two
    // decimals and the discount with a minus sign, right-aligned to the same 27 characters as the
    // other lines.
    const TDiscountCalculation discount = Invoice(QStringLiteral("100,00"), QStringLiteral("2"));
    EXPECT_EQ(Currency::FromCents(200), discount.Discount());
    EXPECT_EQ(Currency::FromCents(9800), discount.Net());
    EXPECT_EQ(QStringLiteral("2,00% SKONTO          -2,00"), discount.DiscountLine());
    EXPECT_EQ(27, discount.DiscountLine().size());
    EXPECT_EQ(Line(QStringLiteral("NETTO "), QStringLiteral("98,00")), discount.NetLine());
}

struct TRoundingCase
{
    const char* Name;
    QString Gross;
    QString Percent;
    qint64 DiscountCents;
};

class DiscountRoundingTest : public ::testing::TestWithParam<TRoundingCase>
{
};

// Each row gives gross and percent as text and the expected discount in cents.
TEST_P(DiscountRoundingTest, RoundsHalvesToTheEvenCent)
{
    EXPECT_EQ(Currency::FromCents(GetParam().DiscountCents),
              Invoice(GetParam().Gross, GetParam().Percent).Discount());
}

// 10% of 0,25 is 0,025 and rounds down to 2 cents, while 10% of 0,35 is 0,035 and rounds up to 4
// cents, both to the even neighbour. In "1.234,56" the dot separates thousands, so 3% of 1234,56
// is 37,0368 and gives 3704 cents. "viel" is not read as a number and yields no discount.
INSTANTIATE_TEST_SUITE_P(
    Cases, DiscountRoundingTest,
    ::testing::Values(TRoundingCase{"HalfDownToEven", QStringLiteral("0,25"),
                                    QStringLiteral("10"), 2},
                      TRoundingCase{"HalfUpToEven", QStringLiteral("0,35"), QStringLiteral("10"),
                                    4},
                      TRoundingCase{"NotANumberIsZero", QStringLiteral("viel"),
                                    QStringLiteral("3"), 0},
                      TRoundingCase{"Thousands", QStringLiteral("1.234,56"),
                                    QStringLiteral("3"), 3704}),
    [](const auto& pInfo) { return std::string(pInfo.param.Name); });

// With a gross of -50,00 the invoice line is labelled "Gesamt ", and the 2% discount of 1,00 is
// printed with a plus sign instead of a minus sign.
TEST(DiscountCalculationTest, ANegativeGrossAmountIsATotalWithAPositiveDiscount)
{
    TDiscountCalculation discount = Invoice(QStringLiteral("-50,00"), QStringLiteral("2"));
    discount.InvoiceNumber = QStringLiteral("R-17");
    EXPECT_EQ(Line(QStringLiteral("Gesamt "), QStringLiteral("R-17")), discount.InvoiceLine());
    EXPECT_TRUE(discount.DiscountLine().endsWith(QStringLiteral("+1,00")));
}

TEST(DiscountCalculationTest, FewPurposeLinesLeaveOutNetAndBookingAccount)
{
    TDiscountCalculation discount = Invoice(QStringLiteral("100,00"), QStringLiteral("2"));
    discount.CustomerNumber = QStringLiteral("K1");
    discount.InvoiceNumber = QStringLiteral("R2");
    discount.BookingAccount = QStringLiteral("4400");
    // With PurposeLines at 3 the purpose still has four lines joined by CRLF (customer, invoice,
    // gross and discount), but the net and booking account lines are left out. With 14, both are
    // added at the end, net first.
    discount.PurposeLines = 3;
    EXPECT_EQ((QStringList{Line(QStringLiteral("Kunden Nr. "), QStringLiteral("K1")),
                           Line(QStringLiteral("Rechnung Nr. "), QStringLiteral("R2")),
                           Line(QStringLiteral("Brutto "), QStringLiteral("100,00")),
                           Line(QStringLiteral("2,00% SKONTO"), QStringLiteral("-2,00"))}
                   .join(QStringLiteral("\r\n"))),
              discount.DiscountPurpose());

    discount.PurposeLines = 14;
    EXPECT_TRUE(discount.DiscountPurpose().endsWith(
        QStringLiteral("\r\n") + Line(QStringLiteral("NETTO "), QStringLiteral("98,00")) +
        QStringLiteral("\r\n") + Line(QStringLiteral("BUKTO "), QStringLiteral("4400"))));
}

TEST(DiscountCalculationTest, TheSmallDiscountIsOneLineWhateverElseIsFilledIn)
{
    // In the small form the percentage stays as entered ("2,5", not "2,50"), the customer and
    // booking account are ignored, and the whole purpose is one line without padding.
    TDiscountCalculation discount = Invoice(QStringLiteral("100,00"), QStringLiteral("2,5"));
    discount.CustomerNumber = QStringLiteral("K1");
    discount.BookingAccount = QStringLiteral("4400");
    discount.SmallDiscount = true;
    EXPECT_EQ(QStringLiteral("-2,5% Skonto 2,50"), discount.DiscountPurpose());
}

TEST(DiscountCalculationTest, NothingFilledInGivesNoPurpose)
{
    // A default-constructed calculation yields a null QString rather than lines of labels with
    // empty values.
    EXPECT_EQ(QString(), TDiscountCalculation().DiscountPurpose());
}
} // namespace
