#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// Money as a whole number of ten-thousandths, so that sums of payments are exact. Rounding to
// fewer places rounds halves away from zero; money never passes through a double.
class Currency
{
public:
    static constexpr qint64 Scale = 10000;

    constexpr Currency() = default;
    constexpr static Currency FromRaw(qint64 pTenThousandths)
    {
        Currency c;
        c.fValue = pTenThousandths;
        return c;
    }
    constexpr static Currency FromCents(qint64 pCents) { return FromRaw(pCents * 100); }
    constexpr static Currency FromUnits(qint64 pUnits) { return FromRaw(pUnits * Scale); }
    // Rounds to the nearest ten-thousandth, halves away from zero: for amounts that arrive as
    // floating point from a foreign source (a workbook cell, say). A value that is not a number or
    // lies beyond the range raises EInvalidOp.
    static Currency FromDouble(double pValue);

    constexpr qint64 Raw() const { return fValue; }
    // Whole cents, rounding halves away from zero.
    qint64 ToCents() const;
    double ToDouble() const { return double(fValue) / Scale; }

    // Rounded to pDecimals places (0..4), halves away from zero.
    Currency Rounded(int pDecimals) const;
    Currency Abs() const { return FromRaw(fValue < 0 ? -fValue : fValue); }
    bool IsZero() const { return fValue == 0; }

    // "1234.5" style: "." as separator, no grouping, exactly pDecimals places (negative: as few as
    // needed, at least none). For file formats.
    QString ToCString(int pDecimals = 2) const;
    // The same for pDecimals 0..4 as plain characters at pOut, which has room for MaxCChars;
    // returns how many were written. For writers of large files, without a string per amount.
    static constexpr int MaxCChars = 24;
    int ToCChars(char* pOut, int pDecimals = 2) const;
    // With the given separators; a null pThousandSeparator means no grouping. Exactly pDecimals
    // places (0..4), rounded halves away from zero.
    QString ToString(QChar pDecimalSeparator, QChar pThousandSeparator, int pDecimals = 2) const;

    // Parses "1234.56", "1.234,56", "-12,5", "+3": the decimal separator is taken from
    // pDecimalSeparator, the other of "." and "," is a thousands separator. More than four places
    // are rounded. Empty optional on anything else or on overflow.
    static std::optional<Currency> Parse(const QString& pText, QChar pDecimalSeparator);
    static std::optional<Currency> ParseC(const QString& pText) { return Parse(pText, u'.'); }

    constexpr Currency operator+(Currency pOther) const { return FromRaw(fValue + pOther.fValue); }
    constexpr Currency operator-(Currency pOther) const { return FromRaw(fValue - pOther.fValue); }
    constexpr Currency operator-() const { return FromRaw(-fValue); }
    Currency& operator+=(Currency pOther)
    {
        fValue += pOther.fValue;
        return *this;
    }
    Currency& operator-=(Currency pOther)
    {
        fValue -= pOther.fValue;
        return *this;
    }
    // Multiplying by a whole number is exact; by a rate, rounded to ten-thousandths (EInvalidOp
    // when the product leaves the range).
    constexpr Currency operator*(qint64 pFactor) const { return FromRaw(fValue * pFactor); }
    Currency MulRate(double pRate) const;
    // Percentage of the amount (3 for three percent), rounded to ten-thousandths.
    Currency Percent(Currency pPercent) const;

    constexpr auto operator<=>(const Currency&) const = default;

private:
    qint64 fValue = 0;
};
