#pragma once

#include "core/rtl/Currency.h"

#include <QLatin1StringView>
#include <QString>
#include <QStringView>

#include <concepts>
#include <type_traits>

// One argument of Format: a number, money, a text or a Boolean, converted implicitly so that
// callers write Format(QStringLiteral("%s: %d"), {name, count}). Integers remember whether they
// came from a 32-bit type, since "%u" and "%x" show negative 32-bit values in 32 bits.
class TFormatArg
{
public:
    enum TKind : quint8
    {
        fakInteger,
        fakInt64,
        fakUInt64,
        fakFloat,
        fakCurrency,
        fakString,
        fakBoolean
    };

    template <typename T>
    requires std::integral<T> &&
        (!std::same_as<T, bool>)&&(!std::same_as<T, char>)&&(!std::same_as<T, char16_t>)&&(
            !std::same_as<T, wchar_t>)&&(!std::same_as<T, char8_t>)&&(!std::same_as<T, char32_t>)
            TFormatArg(T pValue)
    {
        if constexpr (std::is_signed_v<T> && sizeof(T) <= 4)
        {
            fKind = fakInteger;
            fInt = pValue;
        }
        else if constexpr (std::is_signed_v<T> || sizeof(T) <= 4)
        {
            fKind = fakInt64;
            fInt = static_cast<qint64>(pValue);
        }
        else
        {
            fKind = fakUInt64;
            fUInt = pValue;
        }
    }
    // Enumerations as their number, for "%d".
    template <typename T>
    requires std::is_enum_v<T> TFormatArg(T pValue)
        : TFormatArg(static_cast<std::underlying_type_t<T>>(pValue))
    {}
    // Any other pointer would silently turn into a Boolean.
    template <typename T> TFormatArg(const T*) = delete;
    TFormatArg(bool pValue) : fKind(fakBoolean), fInt(pValue ? 1 : 0) {}
    TFormatArg(double pValue) : fKind(fakFloat), fFloat(pValue) {}
    TFormatArg(float pValue) : fKind(fakFloat), fFloat(pValue) {}
    TFormatArg(Currency pValue) : fKind(fakCurrency), fCurrency(pValue) {}
    TFormatArg(const QString& pValue) : fKind(fakString), fString(pValue) {}
    TFormatArg(QStringView pValue) : fKind(fakString), fString(pValue.toString()) {}
    TFormatArg(QLatin1StringView pValue) : fKind(fakString), fString(pValue) {}
    // UTF-8, as string literals in our sources are.
    TFormatArg(const char* pValue) : fKind(fakString), fString(QString::fromUtf8(pValue)) {}
    TFormatArg(QChar pValue) : fKind(fakString), fString(pValue) {}
    TFormatArg(char pValue) : fKind(fakString), fString(QChar::fromLatin1(pValue)) {}
    TFormatArg(char16_t pValue) : fKind(fakString), fString(QChar(pValue)) {}

    TKind Kind() const { return fKind; }
    qint64 Int() const { return fInt; }
    quint64 UInt() const { return fUInt; }
    double Float() const { return fFloat; }
    Currency Money() const { return fCurrency; }
    const QString& String() const { return fString; }

private:
    TKind fKind;
    union {
        qint64 fInt;
        quint64 fUInt;
        double fFloat;
    };
    Currency fCurrency;
    QString fString;
};
