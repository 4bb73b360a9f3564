/*
 * Formats, parses and compares date-time values with the run-time library's pattern letters (d, m,
 * y, h, n, s, z, am/pm, t), and turns them into serial day counts and English names.
 * LocaleSettings rebuilds the format settings from the default QLocale for each formatting or
 * parsing call, converting Qt's pattern letters through FromQtPattern; only the short date pattern
 * is fixed once per process. FormatLocal walks a pattern one run of letters at a time, while
 * TryParse reads day, month and year in the short date's order and then an optional time. Date
 * arithmetic works on the wall-clock fields and keeps each value's zone form. The serial form
 * counts days since 1899-12-30, with the time of day as the fraction.
 */
#include "core/system/TDateUtils.h"

#include "core/errors/Exceptions.h"
#include "core/rtl/EConvertError.h"

#include <QLocale>
#include <QStringList>

#include <cmath>

// The helpers in this anonymous namespace stand in for the run-time layer's format settings,
// date formatting and serial-date form until this module moves onto them.
namespace
{
// A function-local static, so the epoch is built once on first use and then shared by every
// caller.
const QDate& SerialEpoch()
{
    static const QDate epoch(1899, 12, 30);
    return epoch;
}

// Days since 1899-12-30 with the time of day as fraction, from the value's own wall-clock fields.
double ToSerial(const QDateTime& pDateTime)
{
    // Example: 1970-01-01 12:00 is 25569 days after the epoch plus 0.5 for noon, giving 25569.5.
    // The zone is ignored, so equal fields in different zones give equal serials.
    return double(SerialEpoch().daysTo(pDateTime.date())) +
           pDateTime.time().msecsSinceStartOfDay() / 86400000.0;
}

// The same wall-clock fields in another date, time or zone form.
QDateTime WithFields(const QDateTime& pModel, const QDate& pDate, const QTime& pTime)
{
    // Copying the model first keeps its time spec or zone; only the date and time fields are
    // replaced.
    QDateTime result = pModel;
    result.setDate(pDate);
    result.setTime(pTime);
    return result;
}

// Adds seconds to the wall-clock fields, ignoring changes to or from summer time.
QDateTime AddSecondsToFields(const QDateTime& pDateTime, qint64 pSeconds)
{
    // Doing the sum on a UTC copy of the fields avoids the local zone's skipped or repeated hours:
    // 23:30 plus 3600 seconds gives 00:30 on the next day, whatever the zone.
    const QDateTime naive =
        QDateTime(pDateTime.date(), pDateTime.time(), Qt::UTC).addSecs(pSeconds);
    return WithFields(pDateTime, naive.date(), naive.time());
}

// Format settings seeded from the locale, in the run-time library's pattern letters.
struct TLocalFormatSettings
{
    QString ShortDateFormat;
    QString ShortTimeFormat;
    QString LongTimeFormat;
    QChar DateSeparator;
    QChar TimeSeparator;
    QStringList ShortMonthNames, LongMonthNames, ShortDayNames, LongDayNames;
};

// The first character that is not a letter, quote or space is the separator: "dd.MM.yy" gives '.',
// "HH:mm" gives ':', and a pattern with none gives pDefault.
QChar FirstSeparator(const QString& pPattern, QChar pDefault)
{
    for (QChar c : pPattern)
        if (!c.isLetter() && c != u'\'' && c != u' ')
            return c;
    return pDefault;
}

// Qt's pattern letters to the run-time library's: M is month, m minutes, H 24-hour; a two-digit
// year is widened, as the desktop's German short date shows four digits.
QString FromQtPattern(const QString& pPattern)
{
    QString result;
    for (qsizetype i = 0; i < pPattern.size(); ++i)
    {
        const QChar c = pPattern.at(i);
        // Each pass handles a whole run of one letter, so "MMM" is converted as one unit; adding
        // run - 1 after the branch, together with the loop's increment, moves past the run.
        qsizetype run = 1;
        while (i + run < pPattern.size() && pPattern.at(i + run) == c)
            ++run;
        // Examples: "dd.MM.yy" becomes "dd.mm.yyyy", "HH:mm" becomes "hh:nn", and "h:mm AP"
        // becomes "h:nn am/pm", with the A and the P after it consumed together.
        if (c == u'y')
            result += run <= 2 ? QStringLiteral("yyyy") : QString(run, u'y');
        else if (c == u'M')
            result += QString(run, u'm');
        else if (c == u'm')
            result += QString(run, u'n');
        else if (c == u'H' || c == u'h')
            result += QString(run, u'h');
        else if (c == u'A' || c == u'a')
            result += (i + 1 < pPattern.size() && pPattern.at(i + 1).toLower() == u'p')
                          ? (++i, QStringLiteral("am/pm"))
                          : QString(run, c);
        else if (c == u't')
            ; // zone names are not part of our patterns
        else
            result += QString(run, c);
        i += run - 1;
    }
    // Trimming drops the space that a removed zone letter leaves behind, as in "h:mm:ss t".
    return result.trimmed();
}

TLocalFormatSettings LocaleSettings()
{
    // A default QLocale, so the settings follow whatever default locale is current at each call.
    const QLocale locale;
    TLocalFormatSettings settings;
    const QString shortDate = locale.dateFormat(QLocale::ShortFormat);
    const QString shortTime = locale.timeFormat(QLocale::ShortFormat);
    settings.ShortDateFormat = FromQtPattern(shortDate);
    settings.ShortTimeFormat = FromQtPattern(shortTime);
    settings.LongTimeFormat = FromQtPattern(locale.timeFormat(QLocale::LongFormat));
    settings.DateSeparator = FirstSeparator(shortDate, u'/');
    settings.TimeSeparator = FirstSeparator(shortTime, u':');
    // Month names are listed January first; day names follow Qt's numbering, Monday first, which
    // FormatLocal indexes with dayOfWeek() - 1.
    for (int i = 1; i <= 12; ++i)
    {
        settings.ShortMonthNames << locale.monthName(i, QLocale::ShortFormat);
        settings.LongMonthNames << locale.monthName(i, QLocale::LongFormat);
    }
    for (int i = 1; i <= 7; ++i)
    {
        settings.ShortDayNames << locale.dayName(i, QLocale::ShortFormat);
        settings.LongDayNames << locale.dayName(i, QLocale::LongFormat);
    }
    return settings;
}

QString Pad(int pValue, int pWidth)
{
    // Zero-pads to pWidth without truncating: Pad(7, 2) is "07", and Pad(2024, 2) stays "2024".
    return QStringLiteral("%1").arg(pValue, pWidth, 10, QLatin1Char('0'));
}

// Formats with the run-time library's pattern letters (case-insensitive): y, m (minutes right
// after an hour), d, h, n, s, z, am/pm, t and tt, "/" and ":", quoted literals.
QString FormatLocal(const QString& pFormat, const QDateTime& pDateTime,
                    const TLocalFormatSettings& pSettings)
{
    const QDate date = pDateTime.date();
    const QTime time = pDateTime.time();
    // The 12-hour clock applies to every h in the pattern once am/pm or ampm appears anywhere in
    // it, even after the hour.
    const bool twelveHours = pFormat.contains(QStringLiteral("am/pm"), Qt::CaseInsensitive) ||
                             pFormat.contains(QStringLiteral("ampm"), Qt::CaseInsensitive);
    QString result;
    // afterHour is set by an h run and cleared by y, m, d, n, s and z; separators, literals and t
    // leave it unchanged, so in "hh:mm" the mm reads as minutes, while in "d/m/yyyy" the m is the
    // month.
    bool afterHour = false;
    for (qsizetype i = 0; i < pFormat.size();)
    {
        const QChar c = pFormat.at(i);
        const QChar lower = c.toLower();
        // Runs are counted case-insensitively, so "Dd" is a run of two days.
        qsizetype run = 1;
        while (i + run < pFormat.size() && pFormat.at(i + run).toLower() == lower)
            ++run;
        // A quoted literal is copied without its quotes; an unclosed quote takes the rest of the
        // pattern.
        if (c == u'\'' || c == u'"')
        {
            const qsizetype end = pFormat.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? pFormat.size() : end;
            result += pFormat.mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        // Checked before the letter switch, because a and p are otherwise plain literals; am/pm
        // writes lower case and ampm upper case.
        if (pFormat.mid(i, 5).compare(QStringLiteral("am/pm"), Qt::CaseInsensitive) == 0)
        {
            result += time.hour() < 12 ? QStringLiteral("am") : QStringLiteral("pm");
            i += 5;
            continue;
        }
        if (pFormat.mid(i, 4).compare(QStringLiteral("ampm"), Qt::CaseInsensitive) == 0)
        {
            result += time.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
            i += 4;
            continue;
        }
        switch (lower.unicode())
        {
        case u'y':
            // One or two y give the year modulo 100 ("24"), three or more the four-digit year.
            result += run <= 2 ? Pad(date.year() % 100, 2) : Pad(date.year(), 4);
            afterHour = false;
            break;
        case u'm':
            // After an hour, m or mm is minutes; three m give the short month name and four or
            // more the long one, even after an hour; value() yields an empty string rather than
            // failing.
            if (afterHour && run <= 2)
                result += Pad(time.minute(), run);
            else if (run <= 2)
                result += Pad(date.month(), run);
            else
                result += (run == 3 ? pSettings.ShortMonthNames : pSettings.LongMonthNames)
                              .value(date.month() - 1);
            afterHour = false;
            break;
        case u'd':
            // d and dd are the day number, ddd and dddd the short and long weekday name, and five
            // or more the whole short date pattern.
            if (run <= 2)
                result += Pad(date.day(), run);
            else if (run <= 4)
                result += (run == 3 ? pSettings.ShortDayNames : pSettings.LongDayNames)
                              .value(date.dayOfWeek() - 1);
            else
                result += FormatLocal(pSettings.ShortDateFormat, pDateTime, pSettings);
            afterHour = false;
            break;
        case u'h': {
            int hour = time.hour();
            // 12-hour conversion: 0 becomes 12, 13 becomes 1, and 12 stays 12.
            if (twelveHours)
                hour = hour % 12 == 0 ? 12 : hour % 12;
            result += Pad(hour, run >= 2 ? 2 : 1);
            afterHour = true;
            break;
        }
        case u'n':
            result += Pad(time.minute(), run >= 2 ? 2 : 1);
            afterHour = false;
            break;
        case u's':
            result += Pad(time.second(), run >= 2 ? 2 : 1);
            afterHour = false;
            break;
        case u'z':
            result += Pad(time.msec(), run >= 3 ? 3 : 1);
            afterHour = false;
            break;
        case u't':
            // t inserts the short time pattern and tt or longer the long one, each formatted
            // recursively with the same settings.
            result += FormatLocal(run >= 2 ? pSettings.LongTimeFormat : pSettings.ShortTimeFormat,
                                  pDateTime, pSettings);
            break;
        case u'/':
            // / and : stand for the locale's separators, one per character of the run.
            result += QString(run, pSettings.DateSeparator);
            break;
        case u':':
            result += QString(run, pSettings.TimeSeparator);
            break;
        default:
            // Any other run, such as '-', '.' or a space, is copied as it stands.
            result += pFormat.mid(i, run);
            break;
        }
        i += run;
    }
    return result;
}

// Reads up to four digits; false when none are there.
bool ScanNumber(const QString& pText, qsizetype& pPos, int& pValue, int& pDigits)
{
    // At most four digits are read: in "12345" the value is 1234 and the 5 stays unread, so a
    // following separator check fails.
    pValue = 0;
    pDigits = 0;
    while (pPos < pText.size() && pText.at(pPos).isDigit() && pDigits < 4)
    {
        pValue = pValue * 10 + pText.at(pPos).digitValue();
        ++pPos;
        ++pDigits;
    }
    return pDigits > 0;
}

bool ScanChar(const QString& pText, qsizetype& pPos, QChar pChar)
{
    if (pPos < pText.size() && pText.at(pPos) == pChar)
    {
        ++pPos;
        return true;
    }
    return false;
}

void SkipBlanks(const QString& pText, qsizetype& pPos)
{
    while (pPos < pText.size() && pText.at(pPos) == u' ')
        ++pPos;
}

// Day, month and year as the short date pattern orders them, two-digit years in the window of
// fifty years around now.
bool ScanDate(const QString& pText, qsizetype& pPos, const TLocalFormatSettings& pSettings,
              QDate& pDate)
{
    int n[3] = {0, 0, 0};
    int digits[3] = {0, 0, 0};
    // Works on a copy of the position, so pPos moves only after a valid date has been read.
    qsizetype pos = pPos;
    if (!ScanNumber(pText, pos, n[0], digits[0]) ||
        !ScanChar(pText, pos, pSettings.DateSeparator) || !ScanNumber(pText, pos, n[1], digits[1]))
        return false;
    // Two numbers with one separator are accepted as a date without a year, which is then the
    // current year.
    int count = 2;
    if (ScanChar(pText, pos, pSettings.DateSeparator))
    {
        if (!ScanNumber(pText, pos, n[2], digits[2]))
            return false;
        count = 3;
    }
    // The first of d, m or y in the short date pattern decides the order; d is assumed when the
    // pattern has none of them.
    QChar order = u'd';
    for (QChar c : pSettings.ShortDateFormat)
        if (c.toLower() == u'd' || c.toLower() == u'm' || c.toLower() == u'y')
        {
            order = c.toLower();
            break;
        }
    int year = QDate::currentDate().year();
    int yearDigits = 4;
    int month = 0;
    int day = 0;
    // Without a year, a day-first pattern reads day then month, and month-first and year-first
    // patterns both read month then day: "5.3" with a d-first pattern is 5 March.
    if (count == 2)
    {
        month = order == u'd' ? n[1] : n[0];
        day = order == u'd' ? n[0] : n[1];
    }
    else if (order == u'y')
    {
        year = n[0], yearDigits = digits[0], month = n[1], day = n[2];
    }
    else if (order == u'm')
    {
        month = n[0], day = n[1], year = n[2], yearDigits = digits[2];
    }
    else
    {
        day = n[0], month = n[1], year = n[2], yearDigits = digits[2];
    }
    // Only a year typed with one or two digits is windowed; "0005" stays year 5.
    if (year <= 99 && yearDigits <= 2)
    {
        // Example in 2024: the base is 1974, so "80" becomes 1980, and "05" first becomes 1905,
        // which is below the base, and then 2005; the window runs from the base to 99 years after
        // it.
        const int centuryBase = QDate::currentDate().year() - 50;
        year += centuryBase / 100 * 100;
        if (year < centuryBase)
            year += 100;
    }
    // QDate rejects impossible dates such as 31 February, so the scan fails and pPos stays where
    // it was.
    pDate = QDate(year, month, day);
    if (!pDate.isValid())
        return false;
    pPos = pos;
    return true;
}

bool ScanTime(const QString& pText, qsizetype& pPos, const TLocalFormatSettings& pSettings,
              QTime& pTime)
{
    int hour = 0, minute = 0, second = 0, msec = 0, digits = 0;
    qsizetype pos = pPos;
    // An hour alone is refused, so at least an hour and a minute must be given; the seconds and
    // the part after a dot are optional.
    if (!ScanNumber(pText, pos, hour, digits))
        return false;
    if (ScanChar(pText, pos, pSettings.TimeSeparator))
    {
        if (!ScanNumber(pText, pos, minute, digits))
            return false;
        if (ScanChar(pText, pos, pSettings.TimeSeparator))
        {
            if (!ScanNumber(pText, pos, second, digits))
                return false;
            if (ScanChar(pText, pos, u'.') && !ScanNumber(pText, pos, msec, digits))
                return false;
        }
    }
    else
        return false;
    SkipBlanks(pText, pos);
    const QString rest = pText.mid(pos);
    // am or pm must be all that is left of the text after blanks; any other remainder leaves pos
    // in front of it, so TryParse fails for not reaching the end.
    if (rest.compare(QStringLiteral("am"), Qt::CaseInsensitive) == 0 ||
        rest.compare(QStringLiteral("pm"), Qt::CaseInsensitive) == 0)
    {
        // With am or pm the hour must be 1 to 12: 12am gives 0, 12pm gives 12 and 1pm gives 13.
        if (hour == 0 || hour > 12)
            return false;
        hour = hour % 12 + (rest.at(0).toLower() == u'p' ? 12 : 0);
        pos = pText.size();
    }
    pTime = QTime(hour, minute, second, msec);
    if (!pTime.isValid())
        return false;
    pPos = pos;
    return true;
}

bool TryParse(const QString& pText, const QString& pFormat, QChar pDateSeparator,
              QChar pTimeSeparator, QDateTime& pResult)
{
    // pFormat replaces the locale's short date pattern, so it only decides the order of day, month
    // and year; null separators keep the locale's.
    TLocalFormatSettings settings = LocaleSettings();
    settings.ShortDateFormat = pFormat;
    if (!pDateSeparator.isNull())
        settings.DateSeparator = pDateSeparator;
    if (!pTimeSeparator.isNull())
        settings.TimeSeparator = pTimeSeparator;

    const QString text = pText.trimmed();
    qsizetype pos = 0;
    // A time without a date gets the serial epoch 1899-12-30, and a date without a time gets
    // midnight.
    QDate date = SerialEpoch();
    QTime time(0, 0);
    // A failed date scan leaves pos at 0, so the same text is then tried as a time: "14:30" fails
    // as a date when the date separator is not ':' and then parses as a time.
    const bool hasDate = ScanDate(text, pos, settings, date);
    SkipBlanks(text, pos);
    if (pos < text.size() && !ScanTime(text, pos, settings, time))
        return false;
    // Rejects empty or blank text, where neither scan moved.
    if (!hasDate && pos == 0)
        return false;
    // Any trailing text that neither scan consumed makes the whole parse fail.
    if (pos != text.size())
        return false;
    // Built in local time; false when Qt reports the result invalid.
    pResult = QDateTime(date, time);
    return pResult.isValid();
}

// Later than 1970-01-01 00:00: anything at or before it counts as an unset date.
bool IsShowable(const QDateTime& pDateTime)
{
    // 25569 is the serial of 1970-01-01 00:00, so that instant itself and anything earlier count
    // as unset.
    return pDateTime.isValid() && ToSerial(pDateTime) > 25569.0;
}
} // namespace

QString TDateUtils::GetShortDateFormat()
{
    // Computed once per process on the first call, with '/' replaced by the locale's separator, so
    // a later locale change does not reach it, unlike the time patterns, which are read on each
    // call. Example: a German locale gives "dd.mm.yyyy".
    static const QString pattern = [] {
        const TLocalFormatSettings settings = LocaleSettings();
        QString result = settings.ShortDateFormat;
        return result.replace(u'/', settings.DateSeparator);
    }();
    return pattern;
}

QString TDateUtils::GetDateFormat(TDateFormat pDateFormat)
{
    switch (pDateFormat)
    {
    case dfDate:
        return GetShortDateFormat();
    case dfDateTimeShort:
        return GetShortDateFormat() + u' ' + LocaleSettings().ShortTimeFormat;
    case dfDateTimeLong:
        return GetShortDateFormat() + u' ' + LocaleSettings().LongTimeFormat;
    case dfDateTimeISO:
        return GetShortDateFormat() + QStringLiteral("Thh:nn:ss");
    case dfTimeShort:
        return LocaleSettings().ShortTimeFormat;
    }
    // Reached only for a value outside the enumerators, since every case returns.
    throw EUnknownEnumException(QStringLiteral("TDateFormat"), QString::number(int(pDateFormat)));
}

QString TDateUtils::DateTimeToString(const QString& pFormat, const QDateTime& pDateTime)
{
    // Rebuilds the locale settings on every call.
    return FormatLocal(pFormat, pDateTime, LocaleSettings());
}

QString TDateUtils::DateTimeToString(const QDateTime& pDateTime, bool pWithTime,
                                     bool pCatchInvalidOpError)
{
    // Invalid values and those at or before 1970-01-01 00:00 give an empty string.
    if (!IsShowable(pDateTime))
        return {};
    return DateTimeToString(pWithTime ? GetDateFormat(dfDateTimeShort) : GetShortDateFormat(),
                            pDateTime);
}

QString TDateUtils::DateTimeToString(const QDateTime& pDateTime, TDateFormat pDateTimeFormat,
                                     bool pCatchInvalidOpError)
{
    if (!IsShowable(pDateTime))
        return {};
    if (pDateTimeFormat == dfDateTimeISO)
    {
        // Converting to a fixed offset equal to the local one at that instant makes the ISO text
        // end in that offset.
        const QDateTime local = pDateTime.toLocalTime();
        return local.toOffsetFromUtc(local.offsetFromUtc()).toString(Qt::ISODate);
    }
    return DateTimeToString(GetDateFormat(pDateTimeFormat), pDateTime);
}

QString TDateUtils::GetPrefixByDate(const QDateTime& pDate)
{
    // Lower-case m here is the month, as no hour precedes it; dashes and underscores are literals,
    // so these prefixes ignore the locale. Example: 2024-03-05 14:07:09 gives "2024-03-05", and
    // with the time "2024-03-05_14-07-09".
    return DateTimeToString(QStringLiteral("yyyy-mm-dd"), pDate);
}

QString TDateUtils::GetPrefixByDateTime(const QDateTime& pDateTime)
{
    return DateTimeToString(QStringLiteral("yyyy-mm-dd_hh-nn-ss"), pDateTime);
}

QString TDateUtils::GetPrefixByTime(const QDateTime& pTime)
{
    return DateTimeToString(QStringLiteral("hh-nn-ss"), pTime);
}

QDateTime TDateUtils::StringToDateTime(const QString& pDateStr, const QString& pFormat,
                                       QChar pDateSeparator, QChar pTimeSeparator)
{
    QDateTime result;
    // Unparseable text raises EConvertError naming the text; StringToDateTimeDef returns pDefault
    // instead.
    if (!TryParse(pDateStr, pFormat, pDateSeparator, pTimeSeparator, result))
        throw EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(pDateStr));
    return result;
}

QDateTime TDateUtils::StringToDateTimeDef(const QString& pDateStr, const QDateTime& pDefault,
                                          const QString& pFormat, QChar pDateSeparator,
                                          QChar pTimeSeparator)
{
    QDateTime result;
    if (!TryParse(pDateStr, pFormat, pDateSeparator, pTimeSeparator, result))
        return pDefault;
    return result;
}

int TDateUtils::Compare(const QDateTime& pDateTime1, const QDateTime& pDateTime2,
                        double pResolution)
{
    // Both sides are serial days taken from their wall-clock fields, so pResolution is in days:
    // 1/86400.0 treats values less than a second apart as equal.
    const double difference = ToSerial(pDateTime1) - ToSerial(pDateTime2);
    if (std::abs(difference) < pResolution)
        return 0;
    return difference < 0 ? -1 : 1;
}

QDateTime TDateUtils::GetLastDayOfMonth(const QDateTime& pDateTime)
{
    const QDate date = pDateTime.date();
    // Keeps the time and zone form: any day in February 2024 gives 29 February at the same time.
    return WithFields(pDateTime, QDate(date.year(), date.month(), date.daysInMonth()),
                      pDateTime.time());
}

QDateTime TDateUtils::GetFirstDayOfNextMonth(const QDateTime& pDateTime)
{
    const QDateTime last = GetLastDayOfMonth(pDateTime);
    // The day after the month's last, so 31 December rolls over to 1 January of the next year.
    return WithFields(last, last.date().addDays(1), last.time());
}

QDateTime TDateUtils::GetFirstWeekDayOfNextMonth(int pDayOfWeek, const QDateTime& pDateTime)
{
    const QDateTime first = GetFirstDayOfNextMonth(pDateTime);
    // A day outside Sunday to Saturday returns the first of the next month unchanged.
    if (pDayOfWeek < dwSunday || pDayOfWeek > dwSaturday)
        return first;
    // Qt's 1 to 7 from Monday becomes 1 to 7 from Sunday: Sunday (7) gives 1 and Monday (1) gives
    // 2.
    const int firstDayOfWeek = first.date().dayOfWeek() % 7 + 1; // Qt counts Monday as 1
    // Days forward to the wanted weekday: 1 June 2024 is a Saturday (7), so Monday (2) gives (2 -
    // 7 + 7) % 7 = 2, which is 3 June.
    const int forward = (pDayOfWeek - firstDayOfWeek + 7) % 7;
    return WithFields(first, first.date().addDays(forward), first.time());
}

bool TDateUtils::IsUTCSummerTime(const QDateTime& pDateUTC)
{
    const int year = pDateUTC.date().year();
    // The fields are read as UTC, whatever the value's own spec.
    const QDateTime value(pDateUTC.date(), pDateUTC.time(), Qt::UTC);
    // Start and end are the last Sundays of March and October at 01:00 UTC: for 2024, 5 * 2024 / 4
    // = 2530, (2530 + 4) % 7 = 0 gives 31 March, and (2530 + 1) % 7 = 4 gives 27 October.
    const QDateTime start(QDate(year, 3, 31 - (5 * year / 4 + 4) % 7), QTime(1, 0), Qt::UTC);
    const QDateTime end(QDate(year, 10, 31 - (5 * year / 4 + 1) % 7), QTime(1, 0), Qt::UTC);
    // Both ends of the window are included.
    return start <= value && value <= end;
}

QDateTime TDateUtils::ExtractDaylightFromUTC(const QDateTime& pDateUTC)
{
    // Inside that window the fields move back one hour, ignoring the local zone's own changes.
    return IsUTCSummerTime(pDateUTC) ? AddSecondsToFields(pDateUTC, -3600) : pDateUTC;
}

QString TDateUtils::DayOfWeekToString(int pDayOfWeek)
{
    // Indexed by the value itself: 0 gives the empty name, and 1 to 7 give Sunday through
    // Saturday.
    static const char* const names[] = {"",          "Sunday",   "Monday", "Tuesday",
                                        "Wednesday", "Thursday", "Friday", "Saturday"};
    if (pDayOfWeek < dwNone || pDayOfWeek > dwSaturday)
        throw EUnknownEnumException(QStringLiteral("TDayOfWeek"), QString::number(pDayOfWeek));
    return QString::fromLatin1(names[pDayOfWeek]);
}

QString TDateUtils::DaysOfWeekToString(const TDaysOfWeek& pDaysOfWeek, const QString& pSeparator)
{
    QStringList names;
    // Days are listed Sunday first whatever the set's order; an empty set gives an empty string.
    for (int day = dwSunday; day <= dwSaturday; ++day)
        if (pDaysOfWeek.Contains(TDayOfWeek(day)))
            names << DayOfWeekToString(day);
    return names.join(pSeparator);
}

QString TDateUtils::DayOfMonthToString(TDayOfMonth pDayOfMonth)
{
    // md_None gives an empty string, md_Last gives "Last", and any other day gives its
    // enumerator's number.
    if (pDayOfMonth == md_None)
        return {};
    if (pDayOfMonth == md_Last)
        return QStringLiteral("Last");
    return QString::number(int(pDayOfMonth));
}

QString TDateUtils::DaysOfMonthToString(const TDaysOfMonth& pDaysOfMonth, const QString& pSeparator)
{
    QStringList names;
    // Runs from md_1 through md_Last, so a set that holds md_Last ends with "Last".
    for (int day = md_1; day <= md_Last; ++day)
        if (pDaysOfMonth.Contains(TDayOfMonth(day)))
            names << DayOfMonthToString(TDayOfMonth(day));
    return names.join(pSeparator);
}

// Example: 1970-01-01 12:00 gives "25569.5".
QString TDateUtils::ToSQLString(const QDateTime& pDateTime)
{
    // Fifteen significant digits, as the run-time library's shortest float text gives.
    return QString::number(ToSerial(pDateTime), 'g', 15).replace(u',', u'.');
}

QString TDateUtils::ToMSSQLString(const QDateTime& pDateTime, int pOffset)
{
    // Shifts the date by pOffset days first, so an offset of -2 turns 25569.5 into 25567.5.
    return ToSQLString(WithFields(pDateTime, pDateTime.date().addDays(pOffset), pDateTime.time()));
}

QDateTime TDateUtils::MoveToNextFullHour(const QDateTime& pDateTime)
{
    // Truncates to the hour and then adds one, so 14:25 and 14:00 both give 15:00, and 23:10 gives
    // 00:00 on the next day.
    const QTime hour(pDateTime.time().hour(), 0);
    return AddSecondsToFields(WithFields(pDateTime, pDateTime.date(), hour), 3600);
}

QString TDateUtils::SecondsToTimeString(int pSecondsValue)
{
    // Example: 90061 seconds is 1 day, 1 hour, 1 minute and 1 second, written "1 day, 1 hour, 1
    // minute, 1 second"; zero parts are left out, so 3600 gives "1 hour" and 0 gives an empty
    // string.
    const int days = pSecondsValue / 86400;
    const int hours = pSecondsValue % 86400 / 3600;
    const int minutes = pSecondsValue % 86400 % 3600 / 60;
    const int seconds = pSecondsValue % 60;
    auto part = [](int pCount, const char* pSingular, const char* pPlural) {
        if (pCount >= 2)
            return QStringLiteral("%1 %2").arg(pCount).arg(QLatin1String(pPlural));
        if (pCount == 1)
            return QStringLiteral("1 %1").arg(QLatin1String(pSingular));
        return QString();
    };
    QString result = part(days, "day", "days");
    for (const QString& next : {part(hours, "hour", "hours"), part(minutes, "minute", "minutes"),
                                part(seconds, "second", "seconds")})
    {
        if (next.isEmpty())
            continue;
        if (!result.isEmpty())
            result += QStringLiteral(", ");
        result += next;
    }
    return result;
}
