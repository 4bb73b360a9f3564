#include "core/rtl/Currency.h"

#include "core/rtl/EInvalidOp.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr qint64 Pow10(int pExp)
{
    qint64 result = 1;
    for (int i = 0; i < pExp; ++i)
        result *= 10;
    return result;
}

// Divides rounding halves away from zero.
qint64 DivRound(qint64 pValue, qint64 pDivisor)
{
    const qint64 quotient = pValue / pDivisor;
    const qint64 remainder = pValue % pDivisor;
    if (2 * (remainder < 0 ? -remainder : remainder) >= pDivisor)
        return quotient + (pValue < 0 ? -1 : 1);
    return quotient;
}
} // namespace

namespace
{
// A double in ten-thousandths as a whole number; beyond the range (or not a number) there is no
// amount, and a silently wrapped one would be a payment of a wrong sum.
qint64 RoundToRaw(double pTenThousandths)
{
    // 2^63 is exactly representable; every double below it converts without overflow.
    constexpr double limit = 9223372036854775808.0;
    const double rounded = std::round(pTenThousandths);
    if (!std::isfinite(rounded) || rounded >= limit || rounded < -limit)
        throw EInvalidOp();
    return static_cast<qint64>(rounded);
}
} // namespace

Currency Currency::FromDouble(double pValue)
{
    return FromRaw(RoundToRaw(pValue * Scale));
}

qint64 Currency::ToCents() const
{
    return DivRound(fValue, 100);
}

Currency Currency::Rounded(int pDecimals) const
{
    pDecimals = qBound(0, pDecimals, 4);
    const qint64 unit = Pow10(4 - pDecimals);
    return FromRaw(DivRound(fValue, unit) * unit);
}

QString Currency::ToCString(int pDecimals) const
{
    if (pDecimals >= 0)
    {
        char text[MaxCChars];
        return QString::fromLatin1(text, ToCChars(text, pDecimals));
    }
    QString text = ToString(u'.', QChar(), 4);
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text;
}

int Currency::ToCChars(char* pOut, int pDecimals) const
{
    pDecimals = qBound(0, pDecimals, 4);
    const qint64 rounded = DivRound(fValue, Pow10(4 - pDecimals));
    // The magnitude fits unsigned even for the most negative raw value.
    quint64 magnitude = rounded < 0 ? quint64(0) - quint64(rounded) : quint64(rounded);
    // Digits from the right: the decimals, the point, then at least one whole digit.
    char digits[MaxCChars];
    char* const end = digits + MaxCChars;
    char* first = end;
    for (int place = 0; place < pDecimals; ++place, magnitude /= 10)
        *--first = char('0' + magnitude % 10);
    if (pDecimals > 0)
        *--first = '.';
    do
    {
        *--first = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (rounded < 0)
        *--first = '-';
    std::copy(first, end, pOut);
    return int(end - first);
}

QString Currency::ToString(QChar pDecimalSeparator, QChar pThousandSeparator, int pDecimals) const
{
    pDecimals = qBound(0, pDecimals, 4);
    const qint64 rounded = DivRound(fValue, Pow10(4 - pDecimals));
    const bool negative = rounded < 0;
    // The magnitude fits unsigned even for the most negative raw value.
    const quint64 magnitude = negative ? quint64(0) - quint64(rounded) : quint64(rounded);
    const quint64 unit = quint64(Pow10(pDecimals));
    QString whole = QString::number(magnitude / unit);
    if (!pThousandSeparator.isNull())
        for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
            whole.insert(i, pThousandSeparator);
    QString text = negative ? u'-' + whole : whole;
    if (pDecimals > 0)
        text +=
            pDecimalSeparator + QString::number(magnitude % unit).rightJustified(pDecimals, u'0');
    return text;
}

std::optional<Currency> Currency::Parse(const QString& pText, QChar pDecimalSeparator)
{
    const QString text = pText.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    const QChar thousands = pDecimalSeparator == u',' ? u'.' : u',';
    qsizetype pos = 0;
    bool negative = false;
    if (text[0] == u'-' || text[0] == u'+')
    {
        negative = text[0] == u'-';
        ++pos;
    }
    qint64 whole = 0;
    qint64 fraction = 0; // in hundred-thousandths, one digit more than we keep, for rounding
    int fractionDigits = 0;
    bool inFraction = false;
    bool anyDigit = false;
    bool roundUp = false;
    constexpr qint64 limit = std::numeric_limits<qint64>::max() / (10 * Scale);
    for (; pos < text.size(); ++pos)
    {
        const QChar c = text[pos];
        if (c.isDigit() && c.unicode() < 128)
        {
            anyDigit = true;
            const int digit = c.unicode() - u'0';
            if (!inFraction)
            {
                if (whole > limit)
                    return std::nullopt;
                whole = whole * 10 + digit;
            }
            else if (fractionDigits < 4)
            {
                fraction = fraction * 10 + digit;
                ++fractionDigits;
            }
            else if (fractionDigits == 4)
            {
                roundUp = digit >= 5;
                ++fractionDigits;
            }
        }
        else if (c == pDecimalSeparator && !inFraction)
            inFraction = true;
        else if (c == thousands && !inFraction)
            continue;
        else
            return std::nullopt;
    }
    if (!anyDigit)
        return std::nullopt;
    fraction *= Pow10(4 - qMin(fractionDigits, 4));
    // The whole part alone may still fit while the amount in ten-thousandths does not (it cannot
    // overflow unsigned here); the most negative amount has one unit more than the most positive.
    const quint64 magnitude =
        quint64(whole) * quint64(Scale) + quint64(fraction) + (roundUp ? 1u : 0u);
    const quint64 largest = quint64(std::numeric_limits<qint64>::max()) + (negative ? 1u : 0u);
    if (magnitude > largest)
        return std::nullopt;
    return FromRaw(negative ? qint64(quint64(0) - magnitude) : qint64(magnitude));
}

Currency Currency::MulRate(double pRate) const
{
    return FromRaw(RoundToRaw(double(fValue) * pRate));
}

Currency Currency::Percent(Currency pPercent) const
{
    // raw * percentRaw / (100 * Scale), in 128 bits so large amounts cannot overflow.
    const __int128 product = static_cast<__int128>(fValue) * pPercent.fValue;
    const __int128 divisor = static_cast<__int128>(100) * Scale;
    __int128 quotient = product / divisor;
    const __int128 remainder = product % divisor;
    if (2 * (remainder < 0 ? -remainder : remainder) >= divisor)
        quotient += product < 0 ? -1 : 1;
    return FromRaw(static_cast<qint64>(quotient));
}
