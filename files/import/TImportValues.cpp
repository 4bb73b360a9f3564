#include "files/import/TImportValues.h"

#include "core/rtl/DateTime.h"
#include "core/rtl/DateTimeText.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringList>

#include <array>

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
// The date of day, month and a year of four digits or of two, which are read within the window
// around now as the program reads two-digit years everywhere. False for a day that does not
// exist ("31.02.2027").
bool DateOf(int pDay, int pMonth, const QString& pYear, QDate& pDate)
{
    if (pYear.size() == 2)
    {
        TDateTime date = 0;
        if (!TryStrToDate(QStringLiteral("%1.%2.%3").arg(pDay).arg(pMonth).arg(pYear), date,
                          TImportValues::FormatSettings()))
            return false;
        const QDate read = DateTimeToQDate(date);
        // A 29 February read into a year without one is no date.
        if (!read.isValid() || read.day() != pDay || read.month() != pMonth)
            return false;
        pDate = read;
        return true;
    }
    const QDate date(pYear.toInt(), pMonth, pDay);
    if (!date.isValid())
        return false;
    pDate = date;
    return true;
}

// The 1-based place of the entry of pNames that lists pWord (in lower case), or 0.
template <std::size_t N>
int NumberOfName(const std::array<QStringList, N>& pNames, const QString& pWord)
{
    const QString word = pWord.toLower();
    for (std::size_t i = 0; i < N; ++i)
        if (pNames.at(i).contains(word))
            return int(i) + 1;
    return 0;
}

// The month of a German month name or of its usual abbreviation, in any case ("Februar", "feb",
// "März", "Mrz"); 0 for any other word.
int GermanMonth(const QString& pWord)
{
    static const std::array<QStringList, 12> names{
        QStringList{QStringLiteral("januar"), QStringLiteral("jänner"), QStringLiteral("jan")},
        QStringList{QStringLiteral("februar"), QStringLiteral("feber"), QStringLiteral("feb")},
        QStringList{QStringLiteral("märz"), QStringLiteral("maerz"), QStringLiteral("mär"),
                    QStringLiteral("mrz")},
        QStringList{QStringLiteral("april"), QStringLiteral("apr")},
        QStringList{QStringLiteral("mai")},
        QStringList{QStringLiteral("juni"), QStringLiteral("jun")},
        QStringList{QStringLiteral("juli"), QStringLiteral("jul")},
        QStringList{QStringLiteral("august"), QStringLiteral("aug")},
        QStringList{QStringLiteral("september"), QStringLiteral("sept"), QStringLiteral("sep")},
        QStringList{QStringLiteral("oktober"), QStringLiteral("okt")},
        QStringList{QStringLiteral("november"), QStringLiteral("nov")},
        QStringList{QStringLiteral("dezember"), QStringLiteral("dez")}};
    return NumberOfName(names, pWord);
}

// The day of the week (1 Monday ... 7 Sunday) of a German weekday name or its abbreviation; 0 for
// any other word.
int GermanWeekday(const QString& pWord)
{
    static const std::array<QStringList, 7> names{
        QStringList{QStringLiteral("montag"), QStringLiteral("mo")},
        QStringList{QStringLiteral("dienstag"), QStringLiteral("di")},
        QStringList{QStringLiteral("mittwoch"), QStringLiteral("mi")},
        QStringList{QStringLiteral("donnerstag"), QStringLiteral("do")},
        QStringList{QStringLiteral("freitag"), QStringLiteral("fr")},
        QStringList{QStringLiteral("samstag"), QStringLiteral("sonnabend"), QStringLiteral("sa")},
        QStringList{QStringLiteral("sonntag"), QStringLiteral("so")}};
    return NumberOfName(names, pWord);
}

// A date written out the German way, as a word processor or a spreadsheet with a long date format
// writes it: "17. Februar 2027", "1. März 27", "17. Feb. 2027", "Mittwoch, 17. Februar 2027".
// The month names are German only; a weekday that does not fit the date makes it no date.
bool ReadLongDate(const QString& pText, QDate& pDate)
{
    static const QRegularExpression pattern(
        QStringLiteral(
            "^(?:(\\w+)\\.?,\\s*)?(\\d{1,2})\\.?\\s*(\\w+?)(?:\\.\\s*|\\s+)(\\d{4}|\\d{2})$"),
        QRegularExpression::UseUnicodePropertiesOption);
    // An umlaut may come as a letter and a combining mark.
    const QRegularExpressionMatch match =
        pattern.match(pText.normalized(QString::NormalizationForm_C));
    if (!match.hasMatch())
        return false;
    const int month = GermanMonth(match.captured(3));
    if (month == 0)
        return false;
    QDate date;
    if (!DateOf(match.captured(2).toInt(), month, match.captured(4), date))
        return false;
    if (match.hasCaptured(1) && GermanWeekday(match.captured(1)) != date.dayOfWeek())
        return false;
    pDate = date;
    return true;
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
        return DateOf(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3),
                      pDate);
    if (const QRegularExpressionMatch isoMatch = iso.match(text); isoMatch.hasMatch())
        return DateOf(isoMatch.captured(3).toInt(), isoMatch.captured(2).toInt(),
                      isoMatch.captured(1), pDate);
    return ReadLongDate(text, pDate);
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
    if (fCommaRow != 0 || fPointRow != 0)
    {
        // Only the other separator can still prove something: a text that does not read with it
        // proves nothing new, and most texts of a column do not, so they are read once, not twice.
        const bool commaKnown = fCommaRow != 0;
        if (!TImportValues::ReadAmount(pText, commaKnown ? u'.' : u',', amount) ||
            TImportValues::ReadAmount(pText, commaKnown ? u',' : u'.', amount))
            return;
        (commaKnown ? fPointRow : fCommaRow) = pRow;
        (commaKnown ? fPointText : fCommaText) = pText.toString();
        return;
    }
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
