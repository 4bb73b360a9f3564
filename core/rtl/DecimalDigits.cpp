#include "core/rtl/DecimalDigits.h"

#include <cmath>
#include <limits>

namespace
{
void StripTrailingZeros(QByteArray& pDigits)
{
    qsizetype end = pDigits.size();
    while (end > 0 && pDigits[end - 1] == '0')
        --end;
    pDigits.truncate(end);
}

QString GroupDigits(const QString& pDigits, QChar pSeparator)
{
    if (pSeparator.isNull())
        return pDigits;
    QString grouped = pDigits;
    // Inserts from the right every three digits. Earlier positions stay valid because an insertion
    // shifts only what follows: "1234567" becomes "1,234,567".
    for (qsizetype i = grouped.size() - 3; i > 0; i -= 3)
        grouped.insert(i, pSeparator);
    return grouped;
}
} // namespace

TDecimalDigits TDecimalDigits::FromDouble(double pValue, int pPrecision)
{
    TDecimalDigits result;
    // The sign is taken before the checks, so -0.0 stays negative with no digits; a NaN is never
    // negative.
    result.Negative = std::signbit(pValue);
    if (std::isnan(pValue))
    {
        result.Special = dsNaN;
        result.Negative = false;
        return result;
    }
    if (std::isinf(pValue))
    {
        result.Special = dsInfinite;
        return result;
    }
    pPrecision = qBound(1, pPrecision, 17);
    // "d.dddde+xx": the digits before and after the point, then the exponent.
    const QByteArray text = QByteArray::number(std::fabs(pValue), 'e', pPrecision - 1);
    const qsizetype e = text.indexOf('e');
    QByteArray digits;
    for (qsizetype i = 0; i < e; ++i)
        if (text[i] != '.')
            digits += text[i];
    // One more than the printed exponent, since the digits sit after the point. At precision 15,
    // 123.45 prints as 1.23450000000000e+02, giving exponent 3 and, once stripped, the digits
    // "12345".
    result.Exponent = text.mid(e + 1).toInt() + 1;
    // Leading zeros only occur for zero itself.
    if (digits.count('0') == digits.size())
        digits.clear();
    StripTrailingZeros(digits);
    result.Digits = digits;
    if (result.Digits.isEmpty())
        result.Exponent = 0;
    return result;
}

TDecimalDigits TDecimalDigits::FromCurrency(Currency pValue)
{
    TDecimalDigits result;
    const qint64 raw = pValue.Raw();
    result.Negative = raw < 0;
    // Unsigned arithmetic gives even the lowest raw value a magnitude, though its negation does
    // not fit in qint64.
    const quint64 magnitude = raw < 0 ? quint64(0) - quint64(raw) : quint64(raw);
    if (magnitude == 0)
        return result;
    QByteArray digits = QByteArray::number(magnitude);
    // The raw value counts ten-thousandths, so the point falls four digits from the right: raw
    // -15000 gives "15000" with exponent 1, stripped to "15", that is -1.5.
    result.Exponent = int(digits.size()) - 4;
    StripTrailingZeros(digits);
    result.Digits = digits;
    return result;
}

bool TDecimalDigits::Parse(QStringView pText, QChar pDecimalSeparator, TDecimalDigits& pValue)
{
    pValue = TDecimalDigits();
    const QStringView text = pText.trimmed();
    qsizetype i = 0;
    const qsizetype length = text.size();
    auto isDigit = [&](qsizetype pAt) {
        return pAt < length && text[pAt] >= u'0' && text[pAt] <= u'9';
    };
    if (i < length && (text[i] == u'+' || text[i] == u'-'))
        pValue.Negative = text[i++] == u'-';
    QByteArray digits;
    int integerDigits = 0;
    bool anyDigit = false;
    for (; isDigit(i); ++i)
    {
        anyDigit = true;
        // Zeros after the point that come before any significant digit lower the exponent instead
        // of being stored.
        if (digits.isEmpty() && text[i] == u'0')
            continue; // leading zeros carry no value
        digits += char(text[i].unicode());
        ++integerDigits;
    }
    int fractionZeros = 0;
    if (i < length && text[i] == pDecimalSeparator)
        for (++i; isDigit(i); ++i)
        {
            anyDigit = true;
            if (digits.isEmpty() && text[i] == u'0')
                ++fractionZeros;
            else
                digits += char(text[i].unicode());
        }
    // At least one digit is needed on either side of the point: "5." and ".5" are read, while "."
    // is not.
    if (!anyDigit)
        return false;
    long long exponent = 0;
    if (i < length && (text[i] == u'e' || text[i] == u'E'))
    {
        ++i;
        bool negativeExponent = false;
        if (i < length && (text[i] == u'+' || text[i] == u'-'))
            negativeExponent = text[i++] == u'-';
        if (!isDigit(i))
            return false;
        for (; isDigit(i); ++i)
            exponent = qMin(exponent * 10 + (text[i].unicode() - u'0'), 100000LL);
        if (negativeExponent)
            exponent = -exponent;
    }
    // Nothing may follow, so thousand separators or trailing text make the whole text invalid.
    if (i != length)
        return false;
    StripTrailingZeros(digits);
    pValue.Digits = digits;
    // "0.0012e3" has no integer digits, two fraction zeros and exponent 3, so the digits are "12"
    // and the exponent is 1, that is 1.2.
    pValue.Exponent = digits.isEmpty() ? 0 : int(integerDigits - fractionZeros + exponent);
    return true;
}

bool TDecimalDigits::ToCurrency(Currency& pValue) const
{
    if (Special != dsFinite)
        return false;
    TDecimalDigits rounded = *this;
    rounded.RoundToDecimals(4);
    const int places = rounded.Exponent + 4; // digits of the raw ten-thousandths
    if (rounded.IsZero())
    {
        pValue = Currency();
        return true;
    }
    // More than 19 raw digits cannot fit. Up to 19 fit in quint64, and the limit below allows one
    // more for a negative value so the lowest raw value can be reached.
    if (places > 19)
        return false;
    quint64 magnitude = 0;
    // Missing digits are zeros: 1.5 is "15" with exponent 1, so places is 5 and the raw value
    // 15000.
    for (int k = 0; k < places; ++k)
        magnitude = magnitude * 10 + (k < rounded.Digits.size() ? rounded.Digits[k] - '0' : 0);
    const quint64 limit = quint64(std::numeric_limits<qint64>::max()) + (Negative ? 1 : 0);
    if (magnitude > limit)
        return false;
    pValue = Currency::FromRaw(Negative ? qint64(quint64(0) - magnitude) : qint64(magnitude));
    return true;
}

bool TDecimalDigits::ToDouble(double& pValue) const
{
    if (Special == dsNaN)
        pValue = std::numeric_limits<double>::quiet_NaN();
    else if (Special == dsInfinite)
        pValue = Negative ? -std::numeric_limits<double>::infinity()
                          : std::numeric_limits<double>::infinity();
    else if (Digits.isEmpty())
        pValue = Negative ? -0.0 : 0.0;
    else
    {
        // The digits go to the library parser as "0.<digits>e<exponent>". An overflow to infinity
        // counts as failure.
        const QByteArray text = (Negative ? QByteArray("-0.") : QByteArray("0.")) + Digits + 'e' +
                                QByteArray::number(Exponent);
        bool ok = false;
        pValue = text.toDouble(&ok);
        return ok && std::isfinite(pValue);
    }
    return true;
}

QString TDecimalDigits::SpecialText() const
{
    switch (Special)
    {
    case dsFinite:
        return {};
    case dsNaN:
        return QStringLiteral("NAN");
    case dsInfinite:
        return Negative ? QStringLiteral("-INF") : QStringLiteral("INF");
    }
    return {};
}

void TDecimalDigits::RoundToSignificant(int pCount)
{
    if (Special != dsFinite || pCount >= Digits.size())
        return;
    // A negative count rounds everything away. A count of 0 rounds at the place before the first
    // digit, so 0.7 becomes 1.
    if (pCount < 0)
    {
        Digits.clear();
        Exponent = 0;
        return;
    }
    // Rounds half up on the first dropped digit, and a carry through nines lengthens the number:
    // 995 rounded to two digits becomes "1" with exponent 4, that is 1000.
    const bool up = Digits[pCount] >= '5';
    Digits.truncate(pCount);
    if (up)
    {
        qsizetype i = Digits.size() - 1;
        while (i >= 0 && Digits[i] == '9')
            Digits[i--] = '0';
        if (i < 0)
        {
            Digits.prepend('1');
            ++Exponent;
        }
        else
            Digits[i] = char(Digits[i] + 1);
    }
    StripTrailingZeros(Digits);
    if (Digits.isEmpty())
        Exponent = 0;
}

bool TDecimalDigits::RoundsToZero(int pDecimals) const
{
    TDecimalDigits copy = *this;
    copy.RoundToDecimals(pDecimals);
    return copy.IsZero();
}

QString TDecimalDigits::FixedMagnitude(int pDecimals, QChar pDecimalSeparator,
                                       QChar pThousandSeparator) const
{
    if (Special != dsFinite)
        return SpecialText();
    TDecimalDigits rounded = *this;
    rounded.RoundToDecimals(pDecimals);
    QString whole;
    // The whole part takes Exponent digits, padded with zeros beyond the stored ones, or is 0
    // below one.
    if (rounded.Exponent <= 0 || rounded.Digits.isEmpty())
        whole = QStringLiteral("0");
    else
        for (int i = 0; i < rounded.Exponent; ++i)
            whole += QChar(i < rounded.Digits.size() ? rounded.Digits[i] : '0');
    QString text = GroupDigits(whole, pThousandSeparator);
    if (pDecimals > 0)
    {
        text += pDecimalSeparator;
        for (int k = 0; k < pDecimals; ++k)
        {
            // 0.05 to three decimals has digits "5" and exponent -1, so positions -1, 0 and 1
            // write "050".
            const int position = rounded.Exponent + k;
            text += QChar(
                position >= 0 && position < rounded.Digits.size() ? rounded.Digits[position] : '0');
        }
    }
    return text;
}

QString TDecimalDigits::FixedText(int pDecimals, QChar pDecimalSeparator,
                                  QChar pThousandSeparator) const
{
    if (Special != dsFinite)
        return SpecialText();
    const QString magnitude = FixedMagnitude(pDecimals, pDecimalSeparator, pThousandSeparator);
    // A minus is written only when the rounded value is not zero, so -0.001 to two decimals writes
    // "0.00".
    return Negative && !RoundsToZero(pDecimals) ? u'-' + magnitude : magnitude;
}

QString TDecimalDigits::ScientificText(int pPrecision, int pExponentDigits,
                                       QChar pDecimalSeparator) const
{
    if (Special != dsFinite)
        return SpecialText();
    pPrecision = qBound(1, pPrecision, 19);
    TDecimalDigits rounded = *this;
    rounded.RoundToSignificant(pPrecision);
    QByteArray digits = rounded.Digits;
    digits = digits.leftJustified(pPrecision, '0');
    // One digit goes before the point: at precision 3, 1234.5 rounds to "123" with exponent 4 and
    // writes "1.23E+03". The exponent is padded to pExponentDigits but never cut.
    const int exponent = rounded.IsZero() ? 0 : rounded.Exponent - 1;
    QString text;
    if (Negative && !rounded.IsZero())
        text += u'-';
    text += QChar(digits[0]);
    if (pPrecision > 1)
        text += pDecimalSeparator + QString::fromLatin1(digits.mid(1));
    text += exponent < 0 ? QStringLiteral("E-") : QStringLiteral("E+");
    text += QString::number(std::abs(exponent)).rightJustified(pExponentDigits, u'0');
    return text;
}

QString TDecimalDigits::GeneralText(int pPrecision, QChar pDecimalSeparator) const
{
    if (Special != dsFinite)
        return SpecialText();
    pPrecision = qBound(1, pPrecision, 19);
    TDecimalDigits rounded = *this;
    rounded.RoundToSignificant(pPrecision);
    if (rounded.IsZero())
        return QStringLiteral("0");
    QString text = rounded.Negative ? QStringLiteral("-") : QString();
    const QString digits = QString::fromLatin1(rounded.Digits);
    // Scientific form is used for values of 10^precision or more, or below 0.0001, with an
    // unpadded exponent: 0.00001 writes "1E-5".
    if (rounded.Exponent > pPrecision || rounded.Exponent < -3)
    {
        text += digits[0];
        if (digits.size() > 1)
            text += pDecimalSeparator + digits.mid(1);
        text += u'E' + QString::number(rounded.Exponent - 1);
        return text;
    }
    // 0.0012 (exponent -2) writes "0.0012"; 1200 (digits "12", exponent 4) writes "1200".
    if (rounded.Exponent <= 0)
        return text + u'0' + pDecimalSeparator + QString(-rounded.Exponent, u'0') + digits;
    if (digits.size() <= rounded.Exponent)
        return text + digits + QString(rounded.Exponent - digits.size(), u'0');
    return text + digits.left(rounded.Exponent) + pDecimalSeparator + digits.mid(rounded.Exponent);
}

// The sign comes only from pNegative and the format. Any format code not listed falls to the last
// form of its switch. With "1.50" and "$", positive format 2 gives "$ 1.50" and negative format 8
// gives "-1.50 $".
QString CurrencyPatternText(const QString& pNumber, const QString& pSymbol, bool pNegative,
                            int pCurrencyFormat, int pNegCurrFormat)
{
    const QString& n = pNumber;
    const QString& s = pSymbol;
    if (!pNegative)
        switch (pCurrencyFormat)
        {
        case 0:
            return s + n;
        case 1:
            return n + s;
        case 2:
            return s + u' ' + n;
        default:
            return n + u' ' + s;
        }
    switch (pNegCurrFormat)
    {
    case 0:
        return u'(' + s + n + u')';
    case 1:
        return u'-' + s + n;
    case 2:
        return s + u'-' + n;
    case 3:
        return s + n + u'-';
    case 4:
        return u'(' + n + s + u')';
    case 5:
        return u'-' + n + s;
    case 6:
        return n + u'-' + s;
    case 7:
        return n + s + u'-';
    case 8:
        return u'-' + n + u' ' + s;
    case 9:
        return u'-' + s + u' ' + n;
    case 10:
        return n + u' ' + s + u'-';
    case 11:
        return s + u' ' + n + u'-';
    case 12:
        return s + u' ' + u'-' + n;
    case 13:
        return n + u'-' + u' ' + s;
    case 14:
        return u'(' + s + u' ' + n + u')';
    default:
        return u'(' + n + u' ' + s + u')';
    }
}
