/*
 * Formats text by scanning a format string once, copying literal runs and turning each percent
 * directive into text. Directive reads an optional index, a left-justify flag, a width and a
 * precision, and Convert dispatches on the type letter to the integer, floating or string
 * conversion. Arguments are consumed in order through fArgIndex, which an explicit index moves so
 * that later directives continue from there. Floating and money values go through TDecimalDigits,
 * using the separators and currency layout of the settings. Each public overload builds a
 * temporary TFormatter, and those without settings use the current global snapshot.
 */
#include "core/rtl/Format.h"

#include "core/rtl/DecimalDigits.h"
#include "core/rtl/EConvertError.h"
#include "core/rtl/FormatSettings.h"

#include <algorithm>
#include <optional>

namespace
{
[[noreturn]] void RaiseInvalid(const QString& pFormat)
{
    throw EConvertError(
        QStringLiteral("Format '%1' invalid or incompatible with argument").arg(pFormat));
}

// The widest width and the largest precision a directive gets, whether written as digits or
// taken from an argument: a template (log line formats are the user's) can never make one
// directive allocate more than this many characters.
constexpr qint64 MaxWidth = 1 << 20;

// Uses pDefault when no value was written, then forces the result into [pMin, pMax]. For example,
// "%.40e" gives 18 significant digits, "%e" gives 15, and a negative precision taken from "*"
// becomes pMin.
int Clamp(std::optional<qint64> pValue, qint64 pDefault, int pMin, int pMax)
{
    return int(std::clamp<qint64>(pValue.value_or(pDefault), pMin, pMax));
}

[[noreturn]] void RaiseMissing(const QString& pFormat)
{
    throw EConvertError(QStringLiteral("No argument for format '%1'").arg(pFormat));
}

class TFormatter
{
public:
    TFormatter(const QString& pFormat, std::span<const TFormatArg> pArgs,
               const TFormatSettings& pSettings)
        : fFormat(pFormat), fArgs(pArgs), fSettings(pSettings)
    {}

    QString Run()
    {
        QString result;
        // This is only a capacity guess of 16 characters per argument; the result grows past it as
        // needed.
        result.reserve(fFormat.size() + 16 * qsizetype(fArgs.size()));
        const qsizetype length = fFormat.size();
        while (fPos < length)
        {
            const qsizetype percent = fFormat.indexOf(u'%', fPos);
            if (percent < 0)
            {
                result += QStringView(fFormat).mid(fPos);
                break;
            }
            result += QStringView(fFormat).mid(fPos, percent - fPos);
            fPos = percent + 1;
            // A lone "%" at the very end of the format has no directive to read.
            if (fPos >= length)
                RaiseInvalid(fFormat);
            if (fFormat[fPos] == u'%')
            {
                result += u'%';
                ++fPos;
                continue;
            }
            result += Directive();
        }
        return result;
    }

private:
    // At the end of the format this yields a null QChar, which matches no digit, '*', ':', '-' or
    // '.', so every scanning loop stops there.
    QChar Peek() const { return fPos < fFormat.size() ? fFormat[fPos] : QChar(); }

    const TFormatArg& NextArg()
    {
        if (fArgIndex >= fArgs.size())
            RaiseMissing(fFormat);
        return fArgs[fArgIndex++];
    }

    // A number or "*"; none when neither stands here.
    std::optional<qint64> Number()
    {
        if (Peek() == u'*')
        {
            ++fPos;
            const TFormatArg& arg = NextArg();
            if (arg.Kind() != TFormatArg::fakInteger && arg.Kind() != TFormatArg::fakInt64)
                RaiseInvalid(fFormat);
            // Only the upper end is capped. A negative value from "*" passes through: as an index
            // it raises, as a precision it counts as absent, and as a width it pads nothing
            // because it never exceeds the text length.
            return std::min(arg.Int(), MaxWidth);
        }
        // Only ASCII digits count, because the value is computed as the offset from u'0'.
        // QChar::isDigit also accepts other scripts' digits, which would give wrong numbers.
        if (!Peek().isDigit() || Peek().unicode() > 127)
            return std::nullopt;
        qint64 value = 0;
        while (Peek().isDigit() && Peek().unicode() <= 127)
        {
            // The value saturates instead of overflowing, so "%99999999999d" reads as width
            // MaxWidth (1048576).
            value = qMin<qint64>(value * 10 + (Peek().unicode() - u'0'), MaxWidth);
            ++fPos;
        }
        return value;
    }

    QString Directive()
    {
        std::optional<qint64> number = Number();
        // A number followed by ':' is an argument index and not a width. Setting fArgIndex makes
        // this directive and the following ones read from there, so "%1:s %s" uses arguments 1 and
        // 2. An index past the end raises only when NextArg is called.
        if (number && Peek() == u':')
        {
            ++fPos;
            if (*number < 0)
                RaiseInvalid(fFormat);
            fArgIndex = size_t(*number);
            number.reset();
        }
        bool leftJustify = false;
        // The '-' is accepted only at the start or right after an index, so "%-5d" left-justifies
        // while "%5-d" fails because '-' is then read as the type.
        if (!number)
        {
            if (Peek() == u'-')
            {
                leftJustify = true;
                ++fPos;
            }
            number = Number();
        }
        const qint64 width = number.value_or(0);
        std::optional<qint64> precision;
        if (Peek() == u'.')
        {
            ++fPos;
            // A '.' with no number after it, as in "%.d", means precision 0.
            precision = Number().value_or(0);
            if (*precision < 0)
                precision.reset();
        }
        if (fPos >= fFormat.size())
            RaiseInvalid(fFormat);
        // The type is lower-cased, so "%D" and "%d" behave the same.
        const char16_t type = fFormat[fPos++].toLower().unicode();
        const QString text = Convert(type, precision);
        // Width only pads and never truncates a longer text.
        if (width <= text.size())
            return text;
        return leftJustify ? text.leftJustified(width, u' ') : text.rightJustified(width, u' ');
    }

    QString Convert(char16_t pType, std::optional<qint64> pPrecision)
    {
        switch (pType)
        {
        case u'd':
        case u'u':
        case u'x':
            return IntegerText(pType, NextArg(), pPrecision);
        case u'e':
        case u'f':
        case u'g':
        case u'n':
        case u'm':
            return FloatText(pType, NextArg(), pPrecision);
        case u's': {
            const TFormatArg& arg = NextArg();
            QString text;
            if (arg.Kind() == TFormatArg::fakString)
                text = arg.String();
            else if (arg.Kind() == TFormatArg::fakBoolean)
                text = arg.Int() ? QStringLiteral("True") : QStringLiteral("False");
            else
                RaiseInvalid(fFormat);
            // The precision truncates strings, so "%.3s" of "abcdef" gives "abc"; a Boolean is
            // truncated the same way.
            if (pPrecision && *pPrecision < text.size())
                text.truncate(*pPrecision);
            return text;
        }
        default:
            RaiseInvalid(fFormat);
        }
    }

    QString IntegerText(char16_t pType, const TFormatArg& pArg, std::optional<qint64> pPrecision)
    {
        bool negative = false;
        quint64 magnitude = 0;
        switch (pArg.Kind())
        {
        case TFormatArg::fakInteger:
        case TFormatArg::fakInt64:
        case TFormatArg::fakBoolean: {
            const qint64 value = pArg.Int();
            // Only 'd' treats the value as signed. For 'u' and 'x', a value from a 32-bit type is
            // reinterpreted in 32 bits, so -1 gives 4294967295 or FFFFFFFF, while a 64-bit -1
            // gives 18446744073709551615.
            if (pType == u'd')
            {
                negative = value < 0;
                // Subtracting in unsigned arithmetic avoids the overflow of negating the minimum
                // qint64, whose magnitude comes out as 9223372036854775808.
                magnitude = negative ? quint64(0) - quint64(value) : quint64(value);
            }
            else if (pArg.Kind() == TFormatArg::fakInteger)
                magnitude = quint32(qint32(value));
            else
                magnitude = quint64(value);
            break;
        }
        // A 64-bit unsigned value never gets a sign, even under 'd'.
        case TFormatArg::fakUInt64:
            magnitude = pArg.UInt();
            break;
        case TFormatArg::fakFloat:
        case TFormatArg::fakCurrency:
        case TFormatArg::fakString:
            RaiseInvalid(fFormat);
        }
        QString digits =
            pType == u'x' ? QString::number(magnitude, 16).toUpper() : QString::number(magnitude);
        // The zero padding goes between the sign and the digits, so "%.5d" of -42 gives "-00042".
        if (pPrecision && *pPrecision > digits.size())
            digits = digits.rightJustified(*pPrecision, u'0');
        return negative ? u'-' + digits : digits;
    }

    QString FloatText(char16_t pType, const TFormatArg& pArg, std::optional<qint64> pPrecision)
    {
        TDecimalDigits value;
        if (pArg.Kind() == TFormatArg::fakFloat)
            value = TDecimalDigits::FromDouble(pArg.Float());
        else if (pArg.Kind() == TFormatArg::fakCurrency)
            value = TDecimalDigits::FromCurrency(pArg.Money());
        else
            RaiseInvalid(fFormat);
        const QChar decimal = fSettings.DecimalSeparator;
        switch (pType)
        {
        case u'e':
            return value.ScientificText(Clamp(pPrecision, 15, 1, 18), 3, decimal);
        case u'g':
            return value.GeneralText(Clamp(pPrecision, 15, 1, 18), decimal);
        case u'f':
            return value.FixedText(Clamp(pPrecision, 2, 0, 18), decimal, QChar());
        case u'n':
            return value.FixedText(Clamp(pPrecision, 2, 0, 18), decimal,
                                   fSettings.ThousandSeparator);
        default: {
            // NaN and infinities are returned as their special text, with no currency symbol.
            if (value.Special != TDecimalDigits::dsFinite)
                return value.SpecialText();
            const int decimals = Clamp(pPrecision, fSettings.CurrencyDecimals, 0, 18);
            const QString number =
                value.FixedMagnitude(decimals, decimal, fSettings.ThousandSeparator);
            return CurrencyPatternText(number, fSettings.CurrencyString,
                                       value.Negative && !value.RoundsToZero(decimals),
                                       fSettings.CurrencyFormat, fSettings.NegCurrFormat);
        }
        }
    }

    // This is held by reference, so the formatter must not outlive the format string; Format only
    // uses it as a temporary within one call.
    const QString& fFormat;
    std::span<const TFormatArg> fArgs;
    const TFormatSettings& fSettings;
    qsizetype fPos = 0;
    size_t fArgIndex = 0;
};
} // namespace

QString Format(const QString& pFormat, std::span<const TFormatArg> pArgs,
               const TFormatSettings& pSettings)
{
    return TFormatter(pFormat, pArgs, pSettings).Run();
}

QString Format(const QString& pFormat, std::span<const TFormatArg> pArgs)
{
    // The temporary shared_ptr keeps this settings snapshot alive until the call returns, even if
    // another thread replaces the global settings meanwhile.
    return Format(pFormat, pArgs, *FormatSettings());
}

QString Format(const QString& pFormat, std::initializer_list<TFormatArg> pArgs)
{
    return Format(pFormat, std::span<const TFormatArg>(pArgs.begin(), pArgs.size()),
                  *FormatSettings());
}

QString Format(const QString& pFormat, std::initializer_list<TFormatArg> pArgs,
               const TFormatSettings& pSettings)
{
    return Format(pFormat, std::span<const TFormatArg>(pArgs.begin(), pArgs.size()), pSettings);
}
