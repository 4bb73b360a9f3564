/*
 * Converts between numbers and their texts. Integers are read by a local parser that accepts
 * decimal or hexadecimal; floating and currency values go through TDecimalDigits, whose Parse and
 * GeneralText read and write them with the settings' decimal separator. For FormatFloat and
 * FormatCurr, the picture is split by Sections, the chosen section is analysed into a TPicture,
 * and FillPicture walks the section text again, writing digits at its placeholders. Each form
 * without a settings argument dereferences a FormatSettings() snapshot, whose temporary shared
 * pointer keeps those settings alive until the call returns.
 */
#include "core/rtl/NumberText.h"

#include "core/rtl/DecimalDigits.h"
#include "core/rtl/EConvertError.h"
#include "core/rtl/FormatSettings.h"

#include <QStringList>

#include <limits>

namespace
{
// pValue is written only on success, so a failed parse leaves the caller's variable as it was. The
// sign comes before any hexadecimal prefix ("-$FF" is -255, "$-FF" fails). Blanks are trimmed only
// at the ends, and a prefix with no digit after it ("0x", "$") fails.
bool ParseInteger(const QString& pText, qint64 pMin, qint64 pMax, qint64& pValue)
{
    const QString text = pText.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';
    int base = 10;
    if (i < text.size() && text[i] == u'$')
    {
        base = 16;
        ++i;
    }
    else if (i + 1 < text.size() && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X'))
    {
        base = 16;
        i += 2;
    }
    if (i >= text.size())
        return false;
    // Accumulated negatively so that the smallest value of the type fits.
    qint64 value = 0;
    for (; i < text.size(); ++i)
    {
        const char16_t c = text[i].unicode();
        int digit;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (base == 16 && c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (base == 16 && c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        else
            return false;
        // Rejects the digit if value * base - digit would fall below the minimum. The division
        // truncates toward zero, which for this negative quotient is the ceiling, so the bound is
        // exact: with base 10 and digit 8, value -922337203685477580 passes and lands exactly on
        // the minimum.
        if (value < (std::numeric_limits<qint64>::min() + digit) / base)
            return false;
        value = value * base - digit;
    }
    if (!negative)
    {
        // The minimum has no positive counterpart, so "9223372036854775808" fails here while the
        // same digits after "-" are accepted.
        if (value == std::numeric_limits<qint64>::min())
            return false;
        value = -value;
    }
    // Narrower types are held to their range only here: "$FFFFFFFF" accumulates to 4294967295 and
    // then fails the int range of TryStrToInt.
    if (value < pMin || value > pMax)
        return false;
    pValue = value;
    return true;
}

[[noreturn]] void RaiseInvalid(const QString& pText, const char* pWhat)
{
    throw EConvertError(QStringLiteral("'%1' is not a valid %2").arg(pText, QLatin1String(pWhat)));
}

// One section of a number picture, analysed.
struct TPicture
{
    QString Text;
    int IntegerPlaceholders = 0;
    // Every integer placeholder from the first "0" on is mandatory, so "#,#00" and "#0#" both give
    // 2.
    int MinIntegerDigits = 0;
    int MaxDecimals = 0;
    // Set by the last "0" after the point: "0.0##" keeps at least one decimal, "0.#0" two.
    int MinDecimals = 0;
    bool Thousands = false;
    bool Scientific = false;
    // The number of "0" after the exponent sign, the width the exponent is padded to with zeros.
    int ExponentDigits = 0;
    bool AnyPlaceholder = false;

    explicit TPicture(const QString& pText) : Text(pText)
    {
        bool afterPoint = false;
        bool afterExponent = false;
        QChar quote;
        int zeroFrom = -1;
        for (qsizetype i = 0; i < Text.size(); ++i)
        {
            const QChar c = Text[i];
            if (!quote.isNull())
            {
                if (c == quote)
                    quote = QChar();
                continue;
            }
            if (c == u'"' || c == u'\'')
                quote = c;
            else if (afterExponent)
            {
                if (c == u'0')
                    ++ExponentDigits;
            }
            else if (c == u'0' || c == u'#')
            {
                AnyPlaceholder = true;
                if (afterPoint)
                {
                    ++MaxDecimals;
                    if (c == u'0')
                        MinDecimals = MaxDecimals;
                }
                else
                {
                    if (c == u'0' && zeroFrom < 0)
                        zeroFrom = IntegerPlaceholders;
                    ++IntegerPlaceholders;
                }
            }
            else if (c == u'.' && !afterPoint)
                afterPoint = true;
            else if (c == u',' && !afterPoint)
                Thousands = true;
            else if ((c == u'E' || c == u'e') && i + 1 < Text.size() &&
                     (Text[i + 1] == u'+' || Text[i + 1] == u'-'))
            {
                // "E" or "e" counts only when a sign follows; otherwise it is an ordinary
                // character. The sign is skipped so it is not read as a picture character.
                Scientific = true;
                afterExponent = true;
                ++i;
            }
        }
        MinIntegerDigits = zeroFrom < 0 ? 0 : IntegerPlaceholders - zeroFrom;
    }
};

// Splits at ";" outside quotes into at most three sections; once two are complete, later
// semicolons stay in the third ("a;b;c;d" gives "a", "b" and "c;d"). Quote characters stay in the
// section text. The result always holds at least one section, possibly empty.
QStringList Sections(const QString& pFormat)
{
    QStringList sections;
    QString current;
    QChar quote;
    for (const QChar c : pFormat)
    {
        if (!quote.isNull())
        {
            if (c == quote)
                quote = QChar();
        }
        else if (c == u'"' || c == u'\'')
            quote = c;
        else if (c == u';' && sections.size() < 2)
        {
            sections << current;
            current.clear();
            continue;
        }
        current += c;
    }
    sections << current;
    return sections;
}

// The picture filled with the magnitude of pValue.
QString FillPicture(const TPicture& pPicture, TDecimalDigits pValue,
                    const TFormatSettings& pSettings)
{
    QString integerDigits;
    QString fraction;
    int exponent = 0;
    // The loops below read Exponent as the count of digits before the point. In scientific form
    // the significant digits fill the integer placeholders (at least one) and the decimals;
    // Exponent is moved to the integer count and the difference becomes the written exponent. For
    // 12345 and "0.00E+00": digits "123" with Exponent 5, written exponent 4, text "1.23E+04".
    if (pPicture.Scientific)
    {
        const int integerCount = qMax(1, pPicture.IntegerPlaceholders);
        pValue.RoundToSignificant(integerCount + pPicture.MaxDecimals);
        if (!pValue.IsZero())
            exponent = pValue.Exponent - integerCount;
        pValue.Exponent = pValue.IsZero() ? 0 : integerCount;
    }
    else
        pValue.RoundToDecimals(pPicture.MaxDecimals);
    const QString digits = QString::fromLatin1(pValue.Digits);
    // A negative Exponent (0.05: digits "5", Exponent -1) leaves integerDigits empty, and fraction
    // positions before the first digit become zeros.
    for (int k = 0; k < pValue.Exponent; ++k)
        integerDigits += k < digits.size() ? digits[k] : QChar(u'0');
    for (int k = 0; k < pPicture.MaxDecimals; ++k)
    {
        const int position = pValue.Exponent + k;
        fraction += position >= 0 && position < digits.size() ? digits[position] : QChar(u'0');
    }
    // Trailing zeros are dropped down to MinDecimals, so "#.##" writes 1.50 as "1.5" and 2 as "2".
    while (fraction.size() > pPicture.MinDecimals && fraction.endsWith(u'0'))
        fraction.chop(1);
    // Only this padding brings in leading zeros; with "#.##" the value 0.5 has no integer digits
    // and is written ".5".
    if (integerDigits.size() < pPicture.MinIntegerDigits)
        integerDigits = integerDigits.rightJustified(pPicture.MinIntegerDigits, u'0');

    QString result;
    const qsizetype digitCount = integerDigits.size();
    qsizetype nextDigit = 0;
    // With grouping on, a separator follows each digit that still has a positive multiple of three
    // digits after it: seven digits give "1,234,567".
    auto putIntegerDigit = [&](qsizetype pIndex) {
        result += integerDigits[pIndex];
        const qsizetype fromRight = digitCount - 1 - pIndex;
        if (pPicture.Thousands && fromRight > 0 && fromRight % 3 == 0 &&
            !pSettings.ThousandSeparator.isNull())
            result += pSettings.ThousandSeparator;
    };
    int integerPlaceholder = 0;
    int decimalPlaceholder = 0;
    bool afterPoint = false;
    bool afterExponent = false;
    QChar quote;
    const QString& text = pPicture.Text;
    for (qsizetype i = 0; i < text.size(); ++i)
    {
        const QChar c = text[i];
        if (!quote.isNull())
        {
            if (c == quote)
                quote = QChar();
            else
                result += c;
            continue;
        }
        if (c == u'"' || c == u'\'')
        {
            quote = c;
            continue;
        }
        if (afterExponent)
        {
            // The exponent's "0" placeholders were consumed by the padded number written at the
            // "E"; other characters after it are copied.
            if (c != u'0')
                result += c;
            continue;
        }
        if ((c == u'0' || c == u'#') && !afterPoint)
        {
            // Digits beyond the placeholders all go to the first one.
            const qsizetype upTo =
                digitCount - (pPicture.IntegerPlaceholders - integerPlaceholder) + 1;
            // Digits are right-aligned to the placeholders: "12345" with "#0" writes "1234" at the
            // first and "5" at the second; "5" with "##0" writes only at the last.
            for (; nextDigit < upTo && nextDigit < digitCount; ++nextDigit)
                putIntegerDigit(nextDigit);
            ++integerPlaceholder;
        }
        else if ((c == u'0' || c == u'#') && afterPoint)
        {
            // A decimal beyond the trimmed fraction is not written, which is how "#" after the
            // point drops insignificant zeros.
            if (decimalPlaceholder < fraction.size())
                result += fraction[decimalPlaceholder];
            ++decimalPlaceholder;
        }
        else if (c == u'.' && !afterPoint)
        {
            // The point flushes every remaining integer digit, which covers pictures like ".00"
            // with no integer placeholder. The separator is written only when a decimal survives
            // trimming.
            afterPoint = true;
            for (; nextDigit < digitCount; ++nextDigit)
                putIntegerDigit(nextDigit);
            if (!fraction.isEmpty())
                result += pSettings.DecimalSeparator;
        }
        else if (c == u',' && !afterPoint)
            continue;
        else if ((c == u'E' || c == u'e') && i + 1 < text.size() &&
                 (text[i + 1] == u'+' || text[i + 1] == u'-'))
        {
            // A minus is written for a negative exponent whatever sign the picture has, a plus
            // only after "E+", so "E-" leaves positive exponents unsigned.
            for (; nextDigit < digitCount; ++nextDigit)
                putIntegerDigit(nextDigit);
            afterExponent = true;
            result += c;
            if (exponent < 0)
                result += u'-';
            else if (text[i + 1] == u'+')
                result += u'+';
            result +=
                QString::number(std::abs(exponent)).rightJustified(pPicture.ExponentDigits, u'0');
            ++i;
        }
        else
            result += c;
    }
    return result;
}

// Zero takes the third section when it is non-empty, else the first. A negative value takes the
// second when it is non-empty, which writes no sign of its own ("0.00;(0.00)" writes -1.5 as
// "(1.50)"); otherwise the first, with "-" prepended.
QString FormatDecimal(const QString& pFormat, const TDecimalDigits& pValue, int pShortestDigits,
                      const TFormatSettings& pSettings)
{
    if (pValue.Special != TDecimalDigits::dsFinite)
        return pValue.SpecialText();
    if (pFormat.isEmpty())
        return pValue.GeneralText(pShortestDigits, pSettings.DecimalSeparator);
    const QStringList sections = Sections(pFormat);
    const bool hasNegative = sections.size() > 1 && !sections[1].isEmpty();
    const bool hasZero = sections.size() > 2 && !sections[2].isEmpty();
    int section = 0;
    if (pValue.IsZero())
        section = hasZero ? 2 : 0;
    else if (pValue.Negative && hasNegative)
        section = 1;
    TPicture picture(sections[section]);
    // A value that the picture rounds to zero is written as zero.
    if (section != 2 && !pValue.IsZero() && !picture.Scientific &&
        pValue.RoundsToZero(picture.MaxDecimals))
    {
        // This path returns before any "-" is prepended, so -0.001 with "0.00" gives "0.00".
        // Without a zero section the chosen section stays, so "0.00;(0.00)" gives "(0.00)".
        // Scientific pictures are excluded here.
        if (hasZero)
            picture = TPicture(sections[2]);
        return FillPicture(picture, TDecimalDigits(), pSettings);
    }
    const QString text = FillPicture(picture, pValue, pSettings);
    // A negative zero gets no minus, since IsZero holds for it.
    return pValue.Negative && !pValue.IsZero() && section == 0 ? u'-' + text : text;
}
} // namespace

QString IntToStr(qint64 pValue)
{
    return QString::number(pValue);
}

bool TryStrToInt(const QString& pText, int& pValue)
{
    qint64 value = 0;
    if (!ParseInteger(pText, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(),
                      value))
        return false;
    // The cast cannot lose digits, as ParseInteger already held the value to the int range.
    pValue = int(value);
    return true;
}

bool TryStrToInt64(const QString& pText, qint64& pValue)
{
    return ParseInteger(pText, std::numeric_limits<qint64>::min(),
                        std::numeric_limits<qint64>::max(), pValue);
}

int StrToInt(const QString& pText)
{
    int value = 0;
    if (!TryStrToInt(pText, value))
        RaiseInvalid(pText, "integer value");
    return value;
}

qint64 StrToInt64(const QString& pText)
{
    qint64 value = 0;
    if (!TryStrToInt64(pText, value))
        RaiseInvalid(pText, "integer value");
    return value;
}

int StrToIntDef(const QString& pText, int pDefault)
{
    int value = 0;
    return TryStrToInt(pText, value) ? value : pDefault;
}

qint64 StrToInt64Def(const QString& pText, qint64 pDefault)
{
    qint64 value = 0;
    return TryStrToInt64(pText, value) ? value : pDefault;
}

QString FloatToStr(double pValue)
{
    return FloatToStr(pValue, *FormatSettings());
}

QString FloatToStr(double pValue, const TFormatSettings& pSettings)
{
    return TDecimalDigits::FromDouble(pValue).GeneralText(15, pSettings.DecimalSeparator);
}

bool TryStrToFloat(const QString& pText, double& pValue)
{
    return TryStrToFloat(pText, pValue, *FormatSettings());
}

bool TryStrToFloat(const QString& pText, double& pValue, const TFormatSettings& pSettings)
{
    TDecimalDigits digits;
    double value = 0;
    if (!TDecimalDigits::Parse(pText, pSettings.DecimalSeparator, digits) ||
        !digits.ToDouble(value))
        return false;
    pValue = value;
    return true;
}

double StrToFloat(const QString& pText)
{
    return StrToFloat(pText, *FormatSettings());
}

double StrToFloat(const QString& pText, const TFormatSettings& pSettings)
{
    double value = 0;
    if (!TryStrToFloat(pText, value, pSettings))
        RaiseInvalid(pText, "floating point value");
    return value;
}

double StrToFloatDef(const QString& pText, double pDefault)
{
    double value = 0;
    return TryStrToFloat(pText, value) ? value : pDefault;
}

QString CurrToStr(Currency pValue)
{
    return CurrToStr(pValue, *FormatSettings());
}

QString CurrToStr(Currency pValue, const TFormatSettings& pSettings)
{
    // Nineteen digits hold every amount, so the text is always exact and never scientific.
    return TDecimalDigits::FromCurrency(pValue).GeneralText(19, pSettings.DecimalSeparator);
}

bool TryStrToCurr(const QString& pText, Currency& pValue)
{
    return TryStrToCurr(pText, pValue, *FormatSettings());
}

bool TryStrToCurr(const QString& pText, Currency& pValue, const TFormatSettings& pSettings)
{
    TDecimalDigits digits;
    Currency value;
    if (!TDecimalDigits::Parse(pText, pSettings.DecimalSeparator, digits) ||
        !digits.ToCurrency(value))
        return false;
    pValue = value;
    return true;
}

Currency StrToCurr(const QString& pText)
{
    return StrToCurr(pText, *FormatSettings());
}

Currency StrToCurr(const QString& pText, const TFormatSettings& pSettings)
{
    Currency value;
    // The message uses the same "floating point value" wording as StrToFloat.
    if (!TryStrToCurr(pText, value, pSettings))
        RaiseInvalid(pText, "floating point value");
    return value;
}

Currency StrToCurrDef(const QString& pText, Currency pDefault)
{
    Currency value;
    return TryStrToCurr(pText, value) ? value : pDefault;
}

QString FormatFloat(const QString& pFormat, double pValue)
{
    return FormatFloat(pFormat, pValue, *FormatSettings());
}

QString FormatFloat(const QString& pFormat, double pValue, const TFormatSettings& pSettings)
{
    return FormatDecimal(pFormat, TDecimalDigits::FromDouble(pValue), 15, pSettings);
}

QString FormatCurr(const QString& pFormat, Currency pValue)
{
    return FormatCurr(pFormat, pValue, *FormatSettings());
}

QString FormatCurr(const QString& pFormat, Currency pValue, const TFormatSettings& pSettings)
{
    // 19 digits for the empty picture, as in CurrToStr, where FormatFloat uses 15.
    return FormatDecimal(pFormat, TDecimalDigits::FromCurrency(pValue), 19, pSettings);
}
