/*
 * Turns serial date values into text after a pattern, and reads dates and times back from text.
 * TDateWriter decodes the value once into calendar fields. It then walks the pattern run by run,
 * appending to one result string, and descends into the patterns of the settings for fields such
 * as c, t and ddddd. Parsing moves one TDateReader along the text: TryStrToDateTime reads a date,
 * then either the end or a time, and each public reader requires that only blanks remain. The
 * Str-To forms turn a failed Try into an EConvertError.
 */
#include "core/rtl/DateTimeText.h"

#include "core/rtl/EConvertError.h"
#include "core/rtl/FormatSettings.h"

#include <optional>

namespace
{
// The calendar fields of the value being written. WeekDay runs 1 (Sunday) .. 7 and, like Month, is
// used minus one as an index into the name lists of the settings.
struct TFields
{
    int Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0, MSec = 0, WeekDay = 0;
};

bool StartsWithText(const QString& pText, qsizetype pAt, QLatin1StringView pWhat)
{
    return QStringView(pText).mid(pAt).startsWith(pWhat, Qt::CaseInsensitive);
}

class TDateWriter
{
public:
    // Decoding happens before the pattern is read, so a value that is not a date raises EInvalidOp
    // before any text is written. Every field comes from these rounded fields.
    TDateWriter(TDateTime pValue, const TFormatSettings& pSettings) : fSettings(pSettings)
    {
        DecodeDateTime(pValue, fFields.Year, fFields.Month, fFields.Day, fFields.Hour,
                       fFields.Minute, fFields.Second, fFields.MSec);
        fFields.WeekDay = DayOfWeek(pValue);
    }

    QString Write(const QString& pFormat)
    {
        Append(pFormat.isEmpty() ? QStringLiteral("c") : pFormat, 0);
        return fResult;
    }

private:
    // Pads with zeros to at least pDigits but never cuts: Number(7, 2) writes "07" and
    // Number(2024, 2) writes all four digits, which is why the two-digit year passes Year % 100.
    void Number(int pValue, int pDigits)
    {
        fResult += QString::number(pValue).rightJustified(pDigits, u'0');
    }

    // True when a half-day marker follows before the next hour field.
    static bool TwelveHourClock(const QString& pFormat, qsizetype pFrom)
    {
        QChar quote;
        // Quoted text is skipped. A later h field ends the search, since a marker after it belongs
        // to that field. The first unquoted a decides alone: "hh:nn am/pm" gives true, while in
        // "hh aaaa am/pm" the day name stops the search with false.
        for (qsizetype i = pFrom; i < pFormat.size(); ++i)
        {
            const QChar c = pFormat[i];
            if (!quote.isNull())
            {
                if (c == quote)
                    quote = QChar();
            }
            else if (c == u'"' || c == u'\'')
                quote = c;
            else if (c == u'h' || c == u'H')
                return false;
            else if (c == u'a' || c == u'A')
                return StartsWithText(pFormat, i, QLatin1StringView("am/pm")) ||
                       StartsWithText(pFormat, i, QLatin1StringView("a/p")) ||
                       StartsWithText(pFormat, i, QLatin1StringView("ampm"));
        }
        return false;
    }

    // Nested patterns (the short date inside "ddddd" and the like) go two levels deep at most, so
    // a pattern that names itself cannot recurse without end.
    void Append(const QString& pFormat, int pLevel)
    {
        // Level 0 is the caller's pattern and level 1 a pattern from the settings; whatever those
        // would nest further writes nothing.
        if (pLevel >= 2)
            return;
        // The last ASCII letter field seen, so that m after an hour field, with only non-letters
        // between, means minutes: in "hh:mm" the m run becomes N, while in "hh:nn/mm" it stays the
        // month.
        char16_t lastToken = 0;
        qsizetype i = 0;
        const qsizetype length = pFormat.size();
        while (i < length)
        {
            const QChar starter = pFormat[i];
            char16_t token = starter.toUpper().unicode();
            if (starter.unicode() < 128 && token >= u'A' && token <= u'Z')
            {
                if (token == u'M' && lastToken == u'H')
                    token = u'N';
                lastToken = token;
            }
            // A run needs the very same character, so "Mm" is two one-letter month fields even
            // though the token ignores case.
            qsizetype count = 1;
            while (i + count < length && pFormat[i + count] == starter)
                ++count;
            switch (token)
            {
            case u'Y':
                // One or two y give the year modulo 100 in two digits; three or more give four
                // digits.
                if (count <= 2)
                    Number(fFields.Year % 100, 2);
                else
                    Number(fFields.Year, 4);
                break;
            case u'M':
                if (count <= 2)
                    Number(fFields.Month, int(count));
                else if (count == 3)
                    fResult += fSettings.ShortMonthNames[fFields.Month - 1];
                else
                    fResult += fSettings.LongMonthNames[fFields.Month - 1];
                break;
            case u'D':
                // Five d nest the short date, six or more the long date.
                if (count <= 2)
                    Number(fFields.Day, int(count));
                else if (count == 3)
                    fResult += fSettings.ShortDayNames[fFields.WeekDay - 1];
                else if (count == 4)
                    fResult += fSettings.LongDayNames[fFields.WeekDay - 1];
                else if (count == 5)
                    Append(fSettings.ShortDateFormat, pLevel + 1);
                else
                    Append(fSettings.LongDateFormat, pLevel + 1);
                break;
            case u'H': {
                int hour = fFields.Hour;
                // On a 12-hour clock 0 becomes 12 and 13..23 become 1..11. The width is capped at
                // two digits, but the whole run is consumed.
                if (TwelveHourClock(pFormat, i + count))
                {
                    if (hour == 0)
                        hour = 12;
                    else if (hour > 12)
                        hour -= 12;
                }
                Number(hour, int(qMin<qsizetype>(count, 2)));
                break;
            }
            case u'N':
                Number(fFields.Minute, int(qMin<qsizetype>(count, 2)));
                break;
            case u'S':
                Number(fFields.Second, int(qMin<qsizetype>(count, 2)));
                break;
            case u'Z':
                // 5 ms writes as "5", "05" or "005" for z, zz and zzz.
                Number(fFields.MSec, int(qMin<qsizetype>(count, 3)));
                break;
            case u'T':
                Append(count == 1 ? fSettings.ShortTimeFormat : fSettings.LongTimeFormat,
                       pLevel + 1);
                break;
            case u'C':
                Append(fSettings.ShortDateFormat, pLevel + 1);
                // The fields are the rounded ones, so a value less than half a millisecond after
                // midnight writes as the date alone.
                if (fFields.Hour || fFields.Minute || fFields.Second || fFields.MSec)
                {
                    fResult += u' ';
                    Append(fSettings.LongTimeFormat, pLevel + 1);
                }
                break;
            case u'A':
                // HalfDay returns how many characters the marker or day name takes, which need not
                // be the run length: "ampm" is a run of one a but four characters.
                count = HalfDay(pFormat, i);
                break;
            case u'/':
                // A null separator writes nothing; otherwise one separator is written per
                // character of the run.
                if (!fSettings.DateSeparator.isNull())
                    fResult += QString(count, fSettings.DateSeparator);
                break;
            case u':':
                if (!fSettings.TimeSeparator.isNull())
                    fResult += QString(count, fSettings.TimeSeparator);
                break;
            case u'"':
            case u'\'': {
                // Text up to the matching quote of the same kind is copied without its quotes, and
                // an unclosed quote copies to the end. For "'at' h" the count becomes 4 and "at"
                // is written; two adjacent quotes write nothing.
                const qsizetype close = pFormat.indexOf(starter, i + 1);
                const qsizetype end = close < 0 ? length : close;
                fResult += QStringView(pFormat).mid(i + 1, end - i - 1);
                count = (close < 0 ? length : close + 1) - i;
                break;
            }
            default:
                fResult += QString(count, starter);
                break;
            }
            i += count;
        }
    }

    // Writes the half-day marker or day name that starts with "a" at pAt; returns its length.
    qsizetype HalfDay(const QString& pFormat, qsizetype pAt)
    {
        const bool afternoon = fFields.Hour >= 12;
        // am/pm and a/p copy from the pattern itself, so the output keeps the pattern's case:
        // "AM/PM" yields "AM" or "PM".
        if (StartsWithText(pFormat, pAt, QLatin1StringView("am/pm")))
        {
            fResult += pFormat.mid(pAt + (afternoon ? 3 : 0), 2);
            return 5;
        }
        if (StartsWithText(pFormat, pAt, QLatin1StringView("a/p")))
        {
            fResult += pFormat[pAt + (afternoon ? 2 : 0)];
            return 3;
        }
        if (StartsWithText(pFormat, pAt, QLatin1StringView("ampm")))
        {
            fResult += afternoon ? fSettings.TimePMString : fSettings.TimeAMString;
            return 4;
        }
        // Not a marker: aaaa and aaa are the long and short day names, checked longest first, and
        // a lone a is copied.
        if (StartsWithText(pFormat, pAt, QLatin1StringView("aaaa")))
        {
            fResult += fSettings.LongDayNames[fFields.WeekDay - 1];
            return 4;
        }
        if (StartsWithText(pFormat, pAt, QLatin1StringView("aaa")))
        {
            fResult += fSettings.ShortDayNames[fFields.WeekDay - 1];
            return 3;
        }
        fResult += pFormat[pAt];
        return 1;
    }

    // Held by reference, so the settings must outlive the writer; FormatDateTime uses it only as a
    // temporary.
    const TFormatSettings& fSettings;
    TFields fFields;
    QString fResult;
};

// Reads dates and times from a text, position by position.
class TDateReader
{
public:
    TDateReader(const QString& pText, const TFormatSettings& pSettings)
        : fText(pText), fSettings(pSettings)
    {}

    bool AtEnd()
    {
        // Trailing spaces are accepted because they are skipped first.
        SkipBlanks();
        return fPos >= fText.size();
    }

    bool Date(TDateTime& pDate)
    {
        enum TOrder
        {
            doMDY,
            doDMY,
            doYMD
        };
        // The order comes from the first y (or e), m or d in the short date pattern. It is
        // month-day-year when the pattern names none; "dd/mm/yyyy" reads the day first.
        TOrder order = doMDY;
        for (const QChar c : fSettings.ShortDateFormat)
        {
            const char16_t upper = c.toUpper().unicode();
            if (upper == u'Y' || upper == u'E')
                order = doYMD;
            else if (upper == u'M')
                order = doMDY;
            else if (upper == u'D')
                order = doDMY;
            else
                continue;
            break;
        }
        int n1 = 0, n2 = 0, n3 = 0, l1 = 0, l3 = 0, l2 = 0;
        // At least two numbers joined by the date separator are needed. With a null separator Char
        // never matches, so no date can be read.
        if (!Number(n1, l1) || !Char(fSettings.DateSeparator) || !Number(n2, l2))
            return false;
        int year, month, day;
        if (Char(fSettings.DateSeparator))
        {
            if (!Number(n3, l3))
                return false;
            const bool yearFirst = order == doYMD;
            // With three numbers, year-month-day takes the year first and the others take it last.
            // The month comes first only in month-day-year; otherwise it is the middle number.
            year = yearFirst ? n1 : n3;
            const int yearLength = yearFirst ? l1 : l3;
            month = order == doDMY ? n2 : (yearFirst ? n2 : n1);
            day = order == doDMY ? n1 : (yearFirst ? n3 : n2);
            // Only a year written with one or two digits is windowed; "0024" keeps the year 24. If
            // the current year is 2030 and the window 50, the base is 1980, so "95" becomes 1995,
            // while "05" becomes 1905 and is then moved up to 2005. With a window of 0 the year
            // falls into the current century.
            if (yearLength <= 2)
            {
                const int window = fSettings.TwoDigitYearCenturyWindow;
                const int centuryBase = QDate::currentDate().year() - window;
                year += centuryBase / 100 * 100;
                if (window > 0 && year < centuryBase)
                    year += 100;
            }
        }
        else
        {
            year = QDate::currentDate().year();
            // Two numbers take the current year. Only day-month-year reads the day first, so
            // year-month-day reads month, then day.
            day = order == doDMY ? n1 : n2;
            month = order == doDMY ? n2 : n1;
        }
        Char(fSettings.DateSeparator); // a trailing separator is allowed
        // A field out of range for the calendar makes the read fail here.
        return TryEncodeDate(year, month, day, pDate);
    }

    bool Time(TDateTime& pTime)
    {
        // The marker may stand before the hours, as in "PM 3:15", or after the time. It is looked
        // for after the time only when none came first.
        int baseHour = HalfDay();
        int hour = 0, minute = 0, second = 0, msec = 0, length = 0;
        if (!Number(hour, length))
            return false;
        if (Char(fSettings.TimeSeparator))
        {
            if (!Number(minute, length))
                return false;
            if (Char(fSettings.TimeSeparator))
            {
                if (!Number(second, length))
                    return false;
                // The decimal separator and a fraction may follow only the seconds, and a
                // separator with no digits after it fails.
                if (Char(fSettings.DecimalSeparator) && !Fraction(msec))
                    return false;
            }
        }
        if (baseHour < 0)
            baseHour = HalfDay();
        if (baseHour >= 0)
        {
            // With a marker, the hour must be 1..12 and 12 counts as 0: "12 AM" is 0, "12 PM" is
            // 12 and "3 PM" is 15. Without a marker, TryEncodeTime checks the hour as on a 24-hour
            // clock.
            if (hour == 0 || hour > 12)
                return false;
            hour = (hour == 12 ? 0 : hour) + baseHour;
        }
        return TryEncodeTime(hour, minute, second, msec, pTime);
    }

private:
    void SkipBlanks()
    {
        while (fPos < fText.size() && fText[fPos] == u' ')
            ++fPos;
    }

    // Digits until the value reaches four places, as years have at most four.
    bool Number(int& pValue, int& pLength)
    {
        SkipBlanks();
        int value = 0;
        int length = 0;
        // Reading stops once the value reaches 1000: "12345" reads 1234 and leaves "5" unread.
        // Leading zeros count towards the length, so "0024" has length 4.
        while (fPos < fText.size() && value < 1000 && fText[fPos] >= u'0' && fText[fPos] <= u'9')
        {
            value = value * 10 + (fText[fPos].unicode() - u'0');
            ++fPos;
            ++length;
        }
        if (length == 0)
            return false;
        pValue = value;
        pLength = length;
        return true;
    }

    // The fraction of a second, to the millisecond.
    bool Fraction(int& pMSec)
    {
        int value = 0;
        int digits = 0;
        const qsizetype start = fPos;
        // Digits beyond the third are consumed but dropped, not rounded, and fewer digits are
        // scaled up: ".5" is 500 ms and ".1239" is 123. No blanks are skipped before the digits.
        while (fPos < fText.size() && fText[fPos] >= u'0' && fText[fPos] <= u'9')
        {
            if (digits < 3)
            {
                value = value * 10 + (fText[fPos].unicode() - u'0');
                ++digits;
            }
            ++fPos;
        }
        if (fPos == start)
            return false;
        while (digits++ < 3)
            value *= 10;
        pMSec = value;
        return true;
    }

    bool Char(QChar pChar)
    {
        SkipBlanks();
        if (pChar.isNull() || fPos >= fText.size() || fText[fPos] != pChar)
            return false;
        ++fPos;
        return true;
    }

    bool Word(const QString& pWord)
    {
        SkipBlanks();
        // A case-insensitive prefix match, so whatever follows the word is left for the next step.
        // An empty setting never counts as a marker.
        if (pWord.isEmpty() || !QStringView(fText).mid(fPos).startsWith(pWord, Qt::CaseInsensitive))
            return false;
        fPos += pWord.size();
        return true;
    }

    // 0 for a morning marker, 12 for an afternoon marker, -1 when none stands here.
    int HalfDay()
    {
        if (Word(fSettings.TimeAMString) || Word(QStringLiteral("AM")))
            return 0;
        if (Word(fSettings.TimePMString) || Word(QStringLiteral("PM")))
            return 12;
        return -1;
    }

    // fPos is the reader's only state. Each step advances it past what it consumed, so Time
    // continues where Date stopped.
    const QString& fText;
    const TFormatSettings& fSettings;
    qsizetype fPos = 0;
};

[[noreturn]] void RaiseInvalid(const QString& pText, const char* pWhat)
{
    throw EConvertError(QStringLiteral("'%1' is not a valid %2").arg(pText, QLatin1String(pWhat)));
}
} // namespace

QString FormatDateTime(const QString& pFormat, TDateTime pValue)
{
    return FormatDateTime(pFormat, pValue, *FormatSettings());
}

QString FormatDateTime(const QString& pFormat, TDateTime pValue, const TFormatSettings& pSettings)
{
    return TDateWriter(pValue, pSettings).Write(pFormat);
}

QString DateToStr(TDateTime pValue)
{
    return DateToStr(pValue, *FormatSettings());
}

QString DateToStr(TDateTime pValue, const TFormatSettings& pSettings)
{
    return FormatDateTime(pSettings.ShortDateFormat, pValue, pSettings);
}

QString TimeToStr(TDateTime pValue)
{
    return TimeToStr(pValue, *FormatSettings());
}

QString TimeToStr(TDateTime pValue, const TFormatSettings& pSettings)
{
    return FormatDateTime(pSettings.LongTimeFormat, pValue, pSettings);
}

QString DateTimeToStr(TDateTime pValue)
{
    return DateTimeToStr(pValue, *FormatSettings());
}

QString DateTimeToStr(TDateTime pValue, const TFormatSettings& pSettings)
{
    return FormatDateTime(QStringLiteral("c"), pValue, pSettings);
}

bool TryStrToDate(const QString& pText, TDateTime& pValue)
{
    return TryStrToDate(pText, pValue, *FormatSettings());
}

bool TryStrToDate(const QString& pText, TDateTime& pValue, const TFormatSettings& pSettings)
{
    TDateReader reader(pText, pSettings);
    TDateTime date = 0;
    // pValue is left unchanged unless the text is a single date.
    if (!reader.Date(date) || !reader.AtEnd())
        return false;
    pValue = date;
    return true;
}

TDateTime StrToDate(const QString& pText)
{
    return StrToDate(pText, *FormatSettings());
}

TDateTime StrToDate(const QString& pText, const TFormatSettings& pSettings)
{
    TDateTime value = 0;
    if (!TryStrToDate(pText, value, pSettings))
        RaiseInvalid(pText, "date");
    return value;
}

bool TryStrToTime(const QString& pText, TDateTime& pValue)
{
    return TryStrToTime(pText, pValue, *FormatSettings());
}

bool TryStrToTime(const QString& pText, TDateTime& pValue, const TFormatSettings& pSettings)
{
    TDateReader reader(pText, pSettings);
    TDateTime time = 0;
    if (!reader.Time(time) || !reader.AtEnd())
        return false;
    pValue = time;
    return true;
}

TDateTime StrToTime(const QString& pText)
{
    return StrToTime(pText, *FormatSettings());
}

TDateTime StrToTime(const QString& pText, const TFormatSettings& pSettings)
{
    TDateTime value = 0;
    if (!TryStrToTime(pText, value, pSettings))
        RaiseInvalid(pText, "time");
    return value;
}

bool TryStrToDateTime(const QString& pText, TDateTime& pValue)
{
    return TryStrToDateTime(pText, pValue, *FormatSettings());
}

bool TryStrToDateTime(const QString& pText, TDateTime& pValue, const TFormatSettings& pSettings)
{
    TDateReader reader(pText, pSettings);
    TDateTime date = 0;
    // A text that starts with a date must be that date alone or the date followed by a time. If
    // the rest is no time, the read fails without trying a time-only read.
    if (reader.Date(date))
    {
        if (reader.AtEnd())
        {
            pValue = date;
            return true;
        }
        TDateTime time = 0;
        if (!reader.Time(time) || !reader.AtEnd())
            return false;
        // CombineDateTime applies the rule for negative serial values, where the time still counts
        // forward.
        pValue = CombineDateTime(date, time);
        return true;
    }
    // No date at the start, so a new reader rereads the whole text as a time alone, giving a value
    // without a date part.
    return TryStrToTime(pText, pValue, pSettings);
}

TDateTime StrToDateTime(const QString& pText)
{
    return StrToDateTime(pText, *FormatSettings());
}

TDateTime StrToDateTime(const QString& pText, const TFormatSettings& pSettings)
{
    TDateTime value = 0;
    if (!TryStrToDateTime(pText, value, pSettings))
        RaiseInvalid(pText, "date and time");
    return value;
}

TDateTime StrToDateTimeDef(const QString& pText, TDateTime pDefault)
{
    return StrToDateTimeDef(pText, pDefault, *FormatSettings());
}

TDateTime StrToDateTimeDef(const QString& pText, TDateTime pDefault,
                           const TFormatSettings& pSettings)
{
    TDateTime value = 0;
    // Any text that does not parse gives pDefault; no EConvertError is raised.
    return TryStrToDateTime(pText, value, pSettings) ? value : pDefault;
}
