#pragma once

#include "core/rtl/Currency.h"

#include <QByteArray>
#include <QString>

// A number as decimal digit text, the common ground of the number formats: the value is
// 0.d1 d2 d3 ... x 10^Exponent, without leading or trailing zero digits (zero has no digits).
// Doubles enter with 15 significant digits, so that 1.005 is written as 1.01 and not as the 1.00
// that its binary value would give; money enters exactly.
struct TDecimalDigits
{
    enum TSpecial : quint8
    {
        dsFinite,
        dsNaN,
        dsInfinite
    };

    bool Negative = false;
    TSpecial Special = dsFinite;
    QByteArray Digits;
    int Exponent = 0;

    static TDecimalDigits FromDouble(double pValue, int pPrecision = 15);
    static TDecimalDigits FromCurrency(Currency pValue);
    // Reads "[blanks][sign]digits[separator digits][E[sign]digits][blanks]" with pDecimalSeparator
    // as the only separator (no thousands separators); false on anything else.
    static bool Parse(QStringView pText, QChar pDecimalSeparator, TDecimalDigits& pValue);

    // Exact, rounded halves away from zero to ten-thousandths; false when out of range.
    bool ToCurrency(Currency& pValue) const;
    // False when out of range of a double.
    bool ToDouble(double& pValue) const;

    bool IsZero() const { return Special == dsFinite && Digits.isEmpty(); }
    // "NAN", "INF" or "-INF" for the special values, else empty.
    QString SpecialText() const;

    // Rounds halves away from zero to pCount significant digits.
    void RoundToSignificant(int pCount);
    void RoundToDecimals(int pDecimals) { RoundToSignificant(Exponent + pDecimals); }

    // The magnitude with exactly pDecimals places (rounded), grouped by pThousandSeparator unless
    // it is null; no sign.
    QString FixedMagnitude(int pDecimals, QChar pDecimalSeparator, QChar pThousandSeparator) const;
    // Sign (none for a value that rounds to zero) and FixedMagnitude.
    QString FixedText(int pDecimals, QChar pDecimalSeparator, QChar pThousandSeparator) const;
    // "-d.ddddE+ddd": pPrecision significant digits, at least pExponentDigits exponent digits.
    QString ScientificText(int pPrecision, int pExponentDigits, QChar pDecimalSeparator) const;
    // The shortest text of pPrecision significant digits: fixed notation unless the value has more
    // than pPrecision integer digits or is below 0.0001, then "1.5E-10" style.
    QString GeneralText(int pPrecision, QChar pDecimalSeparator) const;
    // True when the value rounded to pDecimals places is zero.
    bool RoundsToZero(int pDecimals) const;
};

// Money text after a currency or negative-currency format number (see TFormatSettings); pNumber is
// the unsigned magnitude.
QString CurrencyPatternText(const QString& pNumber, const QString& pSymbol, bool pNegative,
                            int pCurrencyFormat, int pNegCurrFormat);
