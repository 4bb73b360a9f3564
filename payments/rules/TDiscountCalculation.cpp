/*
 * Turns the typed gross amount and percentage into a cash discount and lays out the booking
 * purpose text that documents it. Gross and Percent parse their texts again on each call, Discount
 * multiplies and rounds them, and Net subtracts the discount from the gross amount. Each line
 * builder pads its value so that label and value fill exactly cLineLength characters.
 * DiscountPurpose gives either the one-line short form or the filled-in lines, and leaves room for
 * the booking account within PurposeLines.
 */
#include "payments/rules/TDiscountCalculation.h"

#include "core/rtl/FormatSettings.h"
#include "core/rtl/NumberText.h"
#include "core/utils/StringUtils.h"

#include <cmath>

namespace
{
// Halves go to the even cent, as the booking rules round.
Currency RoundToCentsEven(qint64 pTenThousandths)
{
    // The input is in ten-thousandths, and integer division truncates toward zero. For example,
    // 12345 gives 123 cents with a rest of 45, which stays 123. 12350 gives odd 123 with a rest of
    // 50, which becomes 124. 12250 stays 122. -12350 becomes -124.
    qint64 cents = pTenThousandths / 100;
    const qint64 rest = pTenThousandths % 100;
    const qint64 magnitude = rest < 0 ? -rest : rest;
    if (magnitude > 50 || (magnitude == 50 && cents % 2 != 0))
        cents += pTenThousandths < 0 ? -1 : 1;
    return Currency::FromCents(cents);
}

QString RightAligned(const QString& pText, int pWidth)
{
    // Only pads and never cuts: a text longer than pWidth is returned whole.
    return pText.rightJustified(pWidth, u' ');
}
} // namespace

Currency TDiscountCalculation::Gross() const
{
    // Grouped amounts ("1.234,56") are read as well as plain ones.
    return Currency::Parse(GrossText.trimmed(), FormatSettings()->DecimalSeparator)
        .value_or(Currency());
}

double TDiscountCalculation::Percent() const
{
    // An unparseable text gives 0, so Discount is 0 and Net equals Gross.
    return StrToFloatDef(PercentText.trimmed(), 0);
}

Currency TDiscountCalculation::Discount() const
{
    const double rate = Percent() / 100.0;
    // Guards against a percentage text that parses to infinity or NaN.
    if (!std::isfinite(rate))
        return {};
    try
    {
        // Any std::exception from the product or its rounding yields a zero discount.
        return RoundToCentsEven(Gross().MulRate(rate).Raw());
    }
    catch (const std::exception&)
    {
        return {};
    }
}

QString TDiscountCalculation::AmountText(Currency pAmount, bool pSigned)
{
    const auto settings = FormatSettings();
    const QString text =
        pAmount.ToString(settings->DecimalSeparator, settings->ThousandSeparator, 2);
    // Zero and negative amounts get no "+".
    return pSigned && pAmount > Currency() ? u'+' + text : text;
}

QString TDiscountCalculation::PercentText27() const
{
    // Always formats with two decimals and a dot, then swaps the dot for the configured decimal
    // separator, so 2 becomes "2,00".
    QString number = QString::number(Percent(), 'f', 2);
    number.replace(u'.', FormatSettings()->DecimalSeparator);
    return RightAligned(number, 4) + QStringLiteral("% SKONTO");
}

QString TDiscountCalculation::CustomerLine() const
{
    // Each label plus its field width makes 27: 11+16 here, 7+20 for gross, 6+21 for net and
    // account.
    return QStringLiteral("Kunden Nr. ") + RightAligned(CustomerNumber, 16);
}

QString TDiscountCalculation::InvoiceLine() const
{
    // A negative gross uses the shorter label, and its wider field still adds up to 27 (7+20
    // against 13+14).
    if (Gross() < Currency())
        return QStringLiteral("Gesamt ") + RightAligned(InvoiceNumber, 20);
    return QStringLiteral("Rechnung Nr. ") + RightAligned(InvoiceNumber, 14);
}

QString TDiscountCalculation::GrossLine() const
{
    return QStringLiteral("Brutto ") + RightAligned(AmountText(Gross()), 20);
}

QString TDiscountCalculation::DiscountLine() const
{
    // Negating a positive discount gives a "-" amount. A negative gross gives a negative discount,
    // and negating it shows "+".
    const QString amount = AmountText(-Discount(), true);
    // Example: "2,00% SKONTO" (12 characters) and "-2,00" (5) make 22 padded characters plus 5 =
    // 27. Longer text is cut at 27.
    return PercentText27().leftJustified(cLineLength - amount.size(), u' ').append(amount).left(
        cLineLength);
}

QString TDiscountCalculation::NetLine() const
{
    return QStringLiteral("NETTO ") + RightAligned(AmountText(Net()), 21);
}

QString TDiscountCalculation::AccountLine() const
{
    return QStringLiteral("BUKTO ") + RightAligned(BookingAccount, 21);
}

QString TDiscountCalculation::DiscountPurpose() const
{
    // The short form is a single line, and the fields below are not used.
    if (SmallDiscount)
    {
        const QString discount = FormatFloat(QStringLiteral("0.00"), Discount().ToDouble());
        return QStringLiteral("-%1% Skonto %2")
            .arg(CurrToStr(Currency::FromDouble(Percent())), discount);
    }
    const bool hasAccount = !BookingAccount.isEmpty();
    QStringList lines;
    if (!CustomerNumber.isEmpty())
        lines << CustomerLine();
    if (!InvoiceNumber.isEmpty())
        lines << InvoiceLine();
    if (!GrossText.isEmpty())
        lines << GrossLine();
    // A percentage that parses to zero adds no discount line and no net line.
    if (!PercentText.isEmpty() && Percent() != 0)
    {
        const QString percent = PercentText27();
        const QString amount = AmountText(-Discount());
        // If percent and amount do not fit together in 27 characters, they go on two text lines
        // within one list entry.
        if (percent.size() + amount.size() <= cLineLength)
            lines << percent.leftJustified(cLineLength - amount.size(), u' ') + amount;
        else
            lines << percent + QStringLiteral("\r\n") + amount;
        // The net line is dropped when adding it would leave no room for the account. With
        // PurposeLines 4, three lines and an account: 3+1 >= 4, so the account becomes the fourth
        // line.
        if (!(lines.size() + 1 >= PurposeLines && hasAccount))
            lines << NetLine();
    }
    if (lines.size() < PurposeLines && hasAccount)
        lines << AccountLine();
    QString purpose;
    for (const QString& line : std::as_const(lines))
        purpose = ConcatWithSeparator(purpose, line, QStringLiteral("\r\n"));
    return purpose;
}
