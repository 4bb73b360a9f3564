#include "files/import/TImportValues.h"

#include "core/rtl/DateTime.h"
#include "core/rtl/DateTimeText.h"

#include <QLocale>
#include <QRegularExpression>

namespace
{
// More integer digits than any payment has; a longer number is no amount.
constexpr int cMaxIntegerDigits = 13;

bool IsDigit(QChar pChar)
{
    return pChar >= u'0' && pChar <= u'9';
}

// The text without what may stand around an amount: blanks, a plus sign, the euro sign or "EUR".
QString Bare(const QString& pText)
{
    QString text;
    text.reserve(pText.size());
    for (const QChar c : pText)
        if (!c.isSpace() && c != u'€')
            text += c;
    if (text.endsWith(QLatin1String("EUR"), Qt::CaseInsensitive))
        text.chop(3);
    if (text.startsWith(QLatin1String("EUR"), Qt::CaseInsensitive))
        text.remove(0, 3);
    if (text.startsWith(u'+'))
        text.remove(0, 1);
    return text;
}

// Whether Bare could change pText: only a text with other characters than digits, separators
// and a minus has what Bare takes away. Most amounts stand alone.
bool NeedsBaring(QStringView pText)
{
    for (const QChar c : pText)
        if (!IsDigit(c) && c != u',' && c != u'.' && c != u'-')
            return true;
    return false;
}

// The place of pChar in pText from pFrom on, or -1.
qsizetype IndexOf(QStringView pText, QChar pChar, qsizetype pFrom = 0)
{
    for (qsizetype i = pFrom; i < pText.size(); ++i)
        if (pText.at(i) == pChar)
            return i;
    return -1;
}

// The whole units of pText, with the group separator only between groups of three ("1.234.567":
// the first group has one to three digits and no leading zero, every further group exactly
// three). False for anything else and for more digits than any payment has.
bool ReadInteger(QStringView pText, QChar pGroup, qint64& pUnits)
{
    pUnits = 0;
    if (pText.isEmpty())
        return false;
    const bool grouped = IndexOf(pText, pGroup) >= 0;
    int digits = 0;
    qsizetype groupStart = 0;
    for (qsizetype i = 0; i <= pText.size(); ++i)
    {
        if (i == pText.size() || pText.at(i) == pGroup)
        {
            const qsizetype length = i - groupStart;
            if (grouped)
            {
                if (groupStart == 0 &&
                    (length == 0 || length > 3 || pText.at(0) == u'0'))
                    return false;
                if (groupStart > 0 && length != 3)
                    return false;
            }
            groupStart = i + 1;
            continue;
        }
        const QChar c = pText.at(i);
        if (!IsDigit(c) || ++digits > cMaxIntegerDigits)
            return false;
        pUnits = pUnits * 10 + (c.unicode() - u'0');
    }
    return digits > 0;
}

bool ReadBareAmount(QStringView pText, QChar pDecimalSeparator, Currency& pAmount)
{
    QStringView text = pText;
    bool negative = false;
    if (text.startsWith(u'-'))
    {
        negative = true;
        text = text.sliced(1);
    }
    const QChar group = pDecimalSeparator == u',' ? QChar(u'.') : QChar(u',');
    const qsizetype point = IndexOf(text, pDecimalSeparator);
    if (point >= 0 && IndexOf(text, pDecimalSeparator, point + 1) >= 0)
        return false;
    qint64 units = 0;
    if (!ReadInteger(text.left(point < 0 ? text.size() : point), group, units))
        return false;
    qint64 cents = 0;
    if (point >= 0)
    {
        const QStringView fraction = text.sliced(point + 1);
        if (fraction.isEmpty())
            return false;
        for (qsizetype i = 0; i < fraction.size(); ++i)
        {
            if (!IsDigit(fraction.at(i)))
                return false;
            // Money has cents: a third place is allowed only as a zero.
            if (i >= 2 && fraction.at(i) != u'0')
                return false;
        }
        cents = fraction.at(0).unicode() - u'0';
        cents = cents * 10 + (fraction.size() > 1 ? fraction.at(1).unicode() - u'0' : 0);
    }
    const Currency amount = Currency::FromCents(units * 100 + cents);
    pAmount = negative ? -amount : amount;
    return true;
}

// The two digits of pValue (0..99) at pOut.
void PutTwoDigits(QChar* pOut, int pValue)
{
    pOut[0] = QChar(u'0' + pValue / 10);
    pOut[1] = QChar(u'0' + pValue % 10);
}

// The ASCII digits of pText from pFrom on, at least pMin and at most pMax of them, as a number;
// -1 when there are fewer or more. pFrom moves past them.
int ReadDigits(QStringView pText, qsizetype& pFrom, int pMin, int pMax)
{
    int value = 0;
    int count = 0;
    while (pFrom < pText.size() && IsDigit(pText.at(pFrom)))
    {
        if (++count > pMax)
            return -1;
        value = value * 10 + (pText.at(pFrom).unicode() - u'0');
        ++pFrom;
    }
    return count < pMin ? -1 : value;
}

// The plain forms "d.m.yyyy" and "yyyy-mm-dd" without a time, as nearly every file writes its
// dates. False when the text has another form, which the full rules then read.
bool ReadPlainDate(QStringView pText, int& pYear, int& pMonth, int& pDay)
{
    qsizetype at = 0;
    if (pText.size() == 10 && pText.at(4) == u'-' && pText.at(7) == u'-')
    {
        pYear = ReadDigits(pText, at, 4, 4);
        if (pYear < 0 || pText.at(at++) != u'-')
            return false;
        pMonth = ReadDigits(pText, at, 2, 2);
        if (pMonth < 0 || pText.at(at++) != u'-')
            return false;
        pDay = ReadDigits(pText, at, 2, 2);
        return pDay >= 0 && at == pText.size();
    }
    pDay = ReadDigits(pText, at, 1, 2);
    if (pDay < 0 || at >= pText.size() || pText.at(at++) != u'.')
        return false;
    pMonth = ReadDigits(pText, at, 1, 2);
    if (pMonth < 0 || at >= pText.size() || pText.at(at++) != u'.')
        return false;
    pYear = ReadDigits(pText, at, 4, 4);
    return pYear >= 0 && at == pText.size();
}
} // namespace

const TFormatSettings& TImportValues::FormatSettings()
{
    static const TFormatSettings settings = [] {
        TFormatSettings german = TFormatSettings::Create(QLocale(QLocale::German, QLocale::Germany));
        german.ShortDateFormat = QStringLiteral("dd.mm.yyyy");
        german.DateSeparator = u'.';
        german.LongTimeFormat = QStringLiteral("hh:nn:ss");
        german.TimeSeparator = u':';
        german.DecimalSeparator = u',';
        german.ThousandSeparator = u'.';
        german.ListSeparator = u';';
        return german;
    }();
    return settings;
}

bool TImportValues::ReadAmount(QStringView pText, QChar pDecimalSeparator, Currency& pAmount)
{
    if (NeedsBaring(pText))
        return ReadBareAmount(Bare(pText.toString()), pDecimalSeparator, pAmount);
    return ReadBareAmount(pText, pDecimalSeparator, pAmount);
}

QString TImportValues::AmountText(Currency pAmount)
{
    // The plain characters of "1234.56" with the import's separator: the same text as
    // Currency::ToString without grouping, without a string per step.
    char plain[Currency::MaxCChars];
    const int size = pAmount.ToCChars(plain, 2);
    QString text(size, Qt::Uninitialized);
    QChar* const out = text.data();
    for (int i = 0; i < size; ++i)
        out[i] = plain[i] == '.' ? FormatSettings().DecimalSeparator : QChar(uchar(plain[i]));
    return text;
}

bool TImportValues::ReadDate(const QString& pText, QDate& pDate)
{
    // The date, then perhaps a time of day ("2026-12-31T10:00:00", "31.12.2026 10:00") that a
    // database or a workbook adds.
    static const QRegularExpression german(
        QStringLiteral("^(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4}|\\d{2})(?:[ T]\\d{1,2}:\\d{2}(?::\\d{2}(?:"
                       "[.,]\\d+)?)?)?$"));
    static const QRegularExpression iso(
        QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})(?:[ T]\\d{2}:\\d{2}(?::\\d{2}(?:\\.\\d+)?)?(?:Z|"
                       "[+-]\\d{2}:?\\d{2})?)?$"));
    const QString text = pText.trimmed();
    int year = 0;
    int month = 0;
    int day = 0;
    if (ReadPlainDate(text, year, month, day))
    {
        const QDate date(year, month, day);
        if (!date.isValid())
            return false;
        pDate = date;
        return true;
    }
    if (const QRegularExpressionMatch match = german.match(text); match.hasMatch())
    {
        day = match.captured(1).toInt();
        month = match.captured(2).toInt();
        year = match.captured(3).toInt();
        if (match.capturedLength(3) == 2)
        {
            // Two-digit years as the program reads them everywhere: within the window around now.
            TDateTime date = 0;
            if (!TryStrToDate(QStringLiteral("%1.%2.%3").arg(day).arg(month).arg(match.captured(3)),
                              date, FormatSettings()))
                return false;
            pDate = DateTimeToQDate(date);
            return pDate.isValid();
        }
    }
    else if (const QRegularExpressionMatch isoMatch = iso.match(text); isoMatch.hasMatch())
    {
        year = isoMatch.captured(1).toInt();
        month = isoMatch.captured(2).toInt();
        day = isoMatch.captured(3).toInt();
    }
    else
        return false;
    const QDate date(year, month, day);
    if (!date.isValid())
        return false;
    pDate = date;
    return true;
}

QString TImportValues::DateText(const QDate& pDate)
{
    int year = 0;
    int month = 0;
    int day = 0;
    pDate.getDate(&year, &month, &day);
    if (year < 1 || year > 9999)
        return pDate.toString(QStringLiteral("dd.MM.yyyy"));
    QString text(10, Qt::Uninitialized);
    QChar* const out = text.data();
    PutTwoDigits(out, day);
    out[2] = u'.';
    PutTwoDigits(out + 3, month);
    out[5] = u'.';
    PutTwoDigits(out + 6, year / 100);
    PutTwoDigits(out + 8, year % 100);
    return text;
}

void TAmountColumn::Add(QStringView pText, int pRow)
{
    if (fCommaRow != 0 && fPointRow != 0)
        return;
    Currency amount;
    const bool comma = TImportValues::ReadAmount(pText, u',', amount);
    const bool point = TImportValues::ReadAmount(pText, u'.', amount);
    // A text both read alike ("50") or neither reads ("abc") proves nothing.
    if (comma == point)
        return;
    if (comma && fCommaRow == 0)
    {
        fCommaRow = pRow;
        fCommaText = pText.toString();
    }
    if (point && fPointRow == 0)
    {
        fPointRow = pRow;
        fPointText = pText.toString();
    }
}

QString TAmountColumn::Conflict(const QString& pSource) const
{
    return QStringLiteral("Die Beträge der Datei \"%1\" lassen sich nicht eindeutig lesen: Zeile %2 "
                          "(\"%3\") hat ein Dezimalkomma, Zeile %4 (\"%5\") einen Dezimalpunkt. "
                          "Bitte schreiben Sie alle Beträge mit demselben Dezimaltrennzeichen.")
        .arg(pSource)
        .arg(fCommaRow)
        .arg(fCommaText)
        .arg(fPointRow)
        .arg(fPointText);
}
