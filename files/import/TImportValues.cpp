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

// The integer digits of pText up to pEnd, with the group separator only between groups of three.
bool ReadInteger(QStringView pText, QChar pGroup, QString& pDigits)
{
    pDigits.clear();
    if (pText.isEmpty())
        return false;
    const QList<QStringView> groups = pText.split(pGroup);
    for (qsizetype i = 0; i < groups.size(); ++i)
    {
        const QStringView group = groups.at(i);
        for (const QChar c : group)
            if (!IsDigit(c))
                return false;
        if (groups.size() > 1)
        {
            // "1.234.567": the first group has one to three digits and no leading zero, every
            // further group exactly three.
            if (i == 0 && (group.isEmpty() || group.size() > 3 || group.at(0) == u'0'))
                return false;
            if (i > 0 && group.size() != 3)
                return false;
        }
        pDigits += group;
    }
    return !pDigits.isEmpty() && pDigits.size() <= cMaxIntegerDigits;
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

bool TImportValues::ReadAmount(const QString& pText, QChar pDecimalSeparator, Currency& pAmount)
{
    QString text = Bare(pText);
    bool negative = false;
    if (text.startsWith(u'-'))
    {
        negative = true;
        text.remove(0, 1);
    }
    const QChar group = pDecimalSeparator == u',' ? QChar(u'.') : QChar(u',');
    const qsizetype point = text.indexOf(pDecimalSeparator);
    if (point >= 0 && text.indexOf(pDecimalSeparator, point + 1) >= 0)
        return false;
    QString digits;
    if (!ReadInteger(QStringView(text).left(point < 0 ? text.size() : point), group, digits))
        return false;
    qint64 cents = 0;
    if (point >= 0)
    {
        const QStringView fraction = QStringView(text).sliced(point + 1);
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
    const qint64 units = digits.toLongLong();
    const Currency amount = Currency::FromCents(units * 100 + cents);
    pAmount = negative ? -amount : amount;
    return true;
}

QString TImportValues::AmountText(Currency pAmount)
{
    return pAmount.ToString(FormatSettings().DecimalSeparator, QChar(), 2);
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
    return pDate.toString(QStringLiteral("dd.MM.yyyy"));
}

void TAmountColumn::Add(const QString& pText, int pRow)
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
        fCommaText = pText;
    }
    if (point && fPointRow == 0)
    {
        fPointRow = pRow;
        fPointText = pText;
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
