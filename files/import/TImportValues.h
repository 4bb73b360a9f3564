#pragma once

#include "core/rtl/Currency.h"
#include "core/rtl/FormatSettings.h"

#include <QChar>
#include <QDate>
#include <QString>
#include <QStringView>

// How the table importers read amounts and dates, whatever the locale of the process. Amounts are
// German unless their column proves otherwise; dates are "dd.mm.yyyy", "d.m.yy" or ISO
// "yyyy-mm-dd" (a time of day after them is allowed), or written out in German ("17. Februar
// 2027", "1. März 27", "17. Feb. 2027"). A value that cannot be read is reported as such, never
// replaced by a default.
class TImportValues
{
public:
    // The settings an import reads and writes its texts with: the German ones of the program,
    // never those of the process's locale.
    static const TFormatSettings& FormatSettings();

    // The amount of a text with pDecimalSeparator ("," or "."), the other one grouping thousands.
    // Blanks, "+", "€" and "EUR" are ignored. False for anything else, among it a third decimal
    // place that is not zero, a misplaced group separator, an exponent or a text that is no number.
    // A negative amount is read (and is a fault of the booking).
    static bool ReadAmount(QStringView pText, QChar pDecimalSeparator, Currency& pAmount);
    // The amount as the import's settings write it ("1234,56").
    static QString AmountText(Currency pAmount);

    // The date of a text in one of the forms above; false for anything else, also for a day that
    // does not exist.
    static bool ReadDate(const QString& pText, QDate& pDate);
    // The date as the import's settings write it ("31.12.2026").
    static QString DateText(const QDate& pDate);
};

// Decides from the amount texts of one column which decimal separator they use: "," unless some
// amount can only be read with "." ("12.50", "1,234.56"). When some amounts can only be read with
// "," and others only with ".", the column cannot be decided.
class TAmountColumn
{
public:
    // pRow names the row in the report of an undecidable column.
    void Add(QStringView pText, int pRow);
    bool Decided() const { return fCommaRow == 0 || fPointRow == 0; }
    // "," or "."; only meaningful when Decided.
    QChar DecimalSeparator() const { return fPointRow != 0 ? QChar(u'.') : QChar(u','); }
    // The fault of an undecidable column for the user: the two rows that contradict each other.
    QString Conflict(const QString& pSource) const;

private:
    int fCommaRow = 0;
    QString fCommaText;
    int fPointRow = 0;
    QString fPointText;
};
