/*
 * Formats, parses and shifts dates, taking QDateTime values in and out and working on the serial
 * TDateTime form inside. Calendar steps convert to the serial form, compute with the rtl helpers
 * and go back through InZoneOf, which keeps the input's time zone. Formatting reads the process
 * format settings, with the short date pattern cached on first use. Parsing builds a private copy
 * of the settings for each call through ParseSettings. Day names and duration words go through the
 * Qt translator under the TDateUtils context.
 */
#include "core/utils/TDateUtils.h"

#include "core/errors/Exceptions.h"
#include "core/rtl/DateTime.h"
#include "core/rtl/DateTimeText.h"
#include "core/rtl/EInvalidOp.h"
#include "core/rtl/FormatSettings.h"
#include "core/rtl/NumberText.h"

#include <QCoreApplication>
#include <QStringList>

#include <cmath>

namespace
{
// Calendar arithmetic runs on the serial form; the result keeps the wall-clock fields in the time
// zone of the value it came from, so a UTC value stays UTC and a local one keeps its time of day.
QDateTime InZoneOf(const QDateTime& pModel, TDateTime pValue)
{
    // Copying the model keeps its time spec or zone; only the date and time fields are replaced,
    // so no conversion between zones takes place.
    QDateTime result = pModel;
    result.setDate(DateTimeToQDate(pValue));
    result.setTime(DateTimeToQTime(pValue));
    return result;
}

// The first character between the fields of a date pattern; null when there is none or it is "/",
// which stands for the settings' separator.
QChar PatternSeparator(const QString& pFormat)
{
    // Quoted literals are skipped up to their matching quote, so no character inside them is taken
    // as the separator. For example "dd.mm.yyyy" gives ".", "yyyy-mm-dd" gives "-" and
    // "dd/mm/yyyy" gives null.
    QChar quote;
    for (const QChar c : pFormat)
    {
        if (!quote.isNull())
        {
            if (c == quote)
                quote = QChar();
        }
        else if (c == u'"' || c == u'\'')
            quote = c;
        else if (!c.isLetter())
            return c == u'/' ? QChar() : c;
    }
    return {};
}

// The process settings with pFormat as the date pattern and the separators replaced unless null.
// Without a date separator the pattern's own one is read: "yyyy-mm-dd" must read 2016-03-27 also
// where the locale separates dates by points.
TFormatSettings ParseSettings(const QString& pFormat, QChar pDateSeparator, QChar pTimeSeparator)
{
    // The copy belongs to this call, so the process settings are never changed. An explicit date
    // separator wins over the pattern's own, and a null time separator keeps the process one.
    TFormatSettings settings = *FormatSettings();
    settings.ShortDateFormat = pFormat;
    settings.LongDateFormat = pFormat;
    if (pDateSeparator.isNull())
        pDateSeparator = PatternSeparator(pFormat);
    if (!pDateSeparator.isNull())
        settings.DateSeparator = pDateSeparator;
    if (!pTimeSeparator.isNull())
        settings.TimeSeparator = pTimeSeparator;
    return settings;
}

// The texts of day names and durations are resources of the program, translated with it.
QString Tr(const char* pText)
{
    return QCoreApplication::translate("TDateUtils", pText);
}

// Later than 1970-01-01 00:00: anything at or before it counts as an unset date.
bool IsShowable(const QDateTime& pDateTime)
{
    // Invalid values are filtered first, so they never reach the conversion to the serial form.
    return pDateTime.isValid() && QDateTimeToDateTime(pDateTime) > 25569.0;
}

// A value outside the calendar cannot be formatted; callers that ask for it get an empty text.
QString FormatCatching(const QString& pFormat, const QDateTime& pDateTime,
                       bool pCatchInvalidOpError)
{
    try
    {
        return TDateUtils::DateTimeToString(pFormat, pDateTime);
    }
    catch (const EInvalidOp&)
    {
        // Only EInvalidOp is caught; any other exception passes through.
        if (!pCatchInvalidOpError)
            throw;
        return {};
    }
}
} // namespace

QString TDateUtils::GetShortDateFormat()
{
    // Computed on the first call and cached for the life of the process, so later changes to the
    // format settings are not seen. Each "/" is replaced by the separator, so the result holds the
    // literal character.
    static const QString pattern = [] {
        const auto settings = FormatSettings();
        QString result = settings->ShortDateFormat;
        return result.replace(u'/', settings->DateSeparator);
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
        return GetShortDateFormat() + u' ' + FormatSettings()->ShortTimeFormat;
    case dfDateTimeLong:
        return GetShortDateFormat() + u' ' + FormatSettings()->LongTimeFormat;
    case dfDateTimeISO:
        // This pattern serves callers that ask for it directly. DateTimeToString with
        // dfDateTimeISO does not use it and formats through Qt instead.
        return GetShortDateFormat() + QStringLiteral("Thh:nn:ss");
    case dfTimeShort:
        return FormatSettings()->ShortTimeFormat;
    }
    // Reached only for a value outside the enumeration, since every listed case returns.
    throw EUnknownEnumException(QStringLiteral("TDateFormat"), QString::number(int(pDateFormat)));
}

QString TDateUtils::DateTimeToString(const QString& pFormat, const QDateTime& pDateTime)
{
    // No validity or 1970 check is made here, unlike the overloads below, which can catch
    // EInvalidOp around this call.
    return FormatDateTime(pFormat, QDateTimeToDateTime(pDateTime));
}

QString TDateUtils::DateTimeToString(const QDateTime& pDateTime, bool pWithTime,
                                     bool pCatchInvalidOpError)
{
    // Values at or before the 1970 cutoff give an empty text before any formatting.
    if (!IsShowable(pDateTime))
        return {};
    return FormatCatching(pWithTime ? GetDateFormat(dfDateTimeShort) : GetShortDateFormat(),
                          pDateTime, pCatchInvalidOpError);
}

QString TDateUtils::DateTimeToString(const QDateTime& pDateTime, TDateFormat pDateTimeFormat,
                                     bool pCatchInvalidOpError)
{
    if (!IsShowable(pDateTime))
        return {};
    if (pDateTimeFormat == dfDateTimeISO)
    {
        // Converting to a fixed offset makes Qt's ISO text end with the local offset, such as
        // "+02:00".
        const QDateTime local = pDateTime.toLocalTime();
        return local.toOffsetFromUtc(local.offsetFromUtc()).toString(Qt::ISODate);
    }
    return FormatCatching(GetDateFormat(pDateTimeFormat), pDateTime, pCatchInvalidOpError);
}

QString TDateUtils::GetPrefixByDate(const QDateTime& pDate)
{
    // These patterns use "nn" for minutes, as FormatDateTime reads it, and hold only digits, "-"
    // and "_".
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
    return DateTimeToQDateTime(
        StrToDateTime(pDateStr, ParseSettings(pFormat, pDateSeparator, pTimeSeparator)));
}

QDateTime TDateUtils::StringToDateTimeDef(const QString& pDateStr, const QDateTime& pDefault,
                                          const QString& pFormat, QChar pDateSeparator,
                                          QChar pTimeSeparator)
{
    TDateTime value = 0;
    // Any parse failure returns pDefault unchanged, zone included.
    if (!TryStrToDateTime(pDateStr, value, ParseSettings(pFormat, pDateSeparator, pTimeSeparator)))
        return pDefault;
    return DateTimeToQDateTime(value);
}

int TDateUtils::Compare(const QDateTime& pDateTime1, const QDateTime& pDateTime2,
                        double pResolution)
{
    // pResolution is in units of the serial form, where one day is 1.0; for example 1.0 / 86400
    // treats values less than a second apart as equal.
    const double difference = QDateTimeToDateTime(pDateTime1) - QDateTimeToDateTime(pDateTime2);
    if (std::abs(difference) < pResolution)
        return 0;
    return difference < 0 ? -1 : 1;
}

QDateTime TDateUtils::GetLastDayOfMonth(const QDateTime& pDateTime)
{
    const TDateTime value = QDateTimeToDateTime(pDateTime);
    int year, month, day;
    DecodeDate(value, year, month, day);
    // The time of day is kept. DaysInAMonth picks the last day, so a leap-year February ends on
    // the 29th.
    return InZoneOf(pDateTime, CombineDateTime(EncodeDate(year, month, DaysInAMonth(year, month)),
                                               TimeOf(value)));
}

QDateTime TDateUtils::GetFirstDayOfNextMonth(const QDateTime& pDateTime)
{
    const QDateTime last = GetLastDayOfMonth(pDateTime);
    // Going through the last day avoids month overflow: one day after it is always the 1st of the
    // next month, also from December into January.
    return InZoneOf(last, IncDay(QDateTimeToDateTime(last)));
}

QDateTime TDateUtils::GetFirstWeekDayOfNextMonth(int pDayOfWeek, const QDateTime& pDateTime)
{
    const QDateTime first = GetFirstDayOfNextMonth(pDateTime);
    // A day outside Sunday to Saturday, including none, returns the 1st itself.
    if (pDayOfWeek < dwSunday || pDayOfWeek > dwSaturday)
        return first;
    const TDateTime value = QDateTimeToDateTime(first);
    // The days to move forward from the 1st, always 0 to 6. Asking for day 2 when the 1st is day 4
    // gives (2 - 4 + 7) % 7 = 5; asking for the same day gives 0, so the 1st itself is returned.
    const int forward = (pDayOfWeek - DayOfWeek(value) + 7) % 7;
    return InZoneOf(first, IncDay(value, forward));
}

bool TDateUtils::IsUTCSummerTime(const QDateTime& pDateUTC)
{
    const int year = pDateUTC.date().year();
    // The fields are reread as UTC whatever the input's spec, so a local value is treated as UTC
    // without any conversion.
    const QDateTime value(pDateUTC.date(), pDateUTC.time(), Qt::UTC);
    // The bounds are the last Sundays of March and October at 01:00 UTC. For year 2000, 5 * 2000 /
    // 4 = 2500, (2500 + 4) % 7 = 5 gives 26 March and (2500 + 1) % 7 = 2 gives 29 October. Both
    // ends count as summer time.
    const QDateTime start(QDate(year, 3, 31 - (5 * year / 4 + 4) % 7), QTime(1, 0), Qt::UTC);
    const QDateTime end(QDate(year, 10, 31 - (5 * year / 4 + 1) % 7), QTime(1, 0), Qt::UTC);
    return start <= value && value <= end;
}

QDateTime TDateUtils::ExtractDaylightFromUTC(const QDateTime& pDateUTC)
{
    if (!IsUTCSummerTime(pDateUTC))
        return pDateUTC;
    // During the summer window one hour is taken off and the input's zone is kept; outside it, the
    // value is returned as it came.
    return InZoneOf(pDateUTC, IncHour(QDateTimeToDateTime(pDateUTC), -1));
}

QString TDateUtils::DayOfWeekToString(int pDayOfWeek)
{
    static const char* const names[] = {"",          "Sunday",   "Monday", "Tuesday",
                                        "Wednesday", "Thursday", "Friday", "Saturday"};
    // The array is indexed by the enumeration value, so its order must follow the enumeration.
    // Values below none or above Saturday raise, and none gives an empty text without translation.
    if (pDayOfWeek < dwNone || pDayOfWeek > dwSaturday)
        throw EUnknownEnumException(QStringLiteral("TDayOfWeek"), QString::number(pDayOfWeek));
    return pDayOfWeek == dwNone ? QString() : Tr(names[pDayOfWeek]);
}

QString TDateUtils::DaysOfWeekToString(const TDaysOfWeek& pDaysOfWeek, const QString& pSeparator)
{
    QStringList names;
    // Days are listed from Sunday to Saturday whatever order the set holds them in, and each is
    // translated through DayOfWeekToString.
    for (int day = dwSunday; day <= dwSaturday; ++day)
        if (pDaysOfWeek.Contains(TDayOfWeek(day)))
            names << DayOfWeekToString(day);
    return names.join(pSeparator);
}

QString TDateUtils::DayOfMonthToString(TDayOfMonth pDayOfMonth)
{
    if (pDayOfMonth == md_None)
        return {};
    if (pDayOfMonth == md_Last)
        return Tr("Last");
    return QString::number(int(pDayOfMonth));
}

QString TDateUtils::DaysOfMonthToString(const TDaysOfMonth& pDaysOfMonth, const QString& pSeparator)
{
    QStringList names;
    // The loop starts at md_1, so md_None is never listed. md_Last, the highest value, comes last
    // as the translated "Last".
    for (int day = md_1; day <= md_Last; ++day)
        if (pDaysOfMonth.Contains(TDayOfMonth(day)))
            names << DayOfMonthToString(TDayOfMonth(day));
    return names.join(pSeparator);
}

QString TDateUtils::ToSQLString(const QDateTime& pDateTime)
{
    // FloatToStr follows the process decimal separator; a comma becomes a point so that SQL reads
    // a number, e.g. "42000,5" becomes "42000.5".
    return FloatToStr(QDateTimeToDateTime(pDateTime)).replace(u',', u'.');
}

QString TDateUtils::ToMSSQLString(const QDateTime& pDateTime, int pOffset)
{
    // pOffset days are added to the serial value before it is written, and the input's zone is
    // kept.
    return ToSQLString(InZoneOf(pDateTime, IncDay(QDateTimeToDateTime(pDateTime), pOffset)));
}

// Built from the fields rather than by truncating the serial number times 24, whose rounding
// could land a value on the full hour one hour short and return it unchanged.
QDateTime TDateUtils::MoveToNextFullHour(const QDateTime& pDateTime)
{
    int year, month, day, hour, minute, second, msec;
    DecodeDateTime(QDateTimeToDateTime(pDateTime), year, month, day, hour, minute, second, msec);
    // Minutes, seconds and milliseconds are dropped and one hour is added, so 10:15 gives 11:00,
    // and exactly 10:00 also gives 11:00.
    return InZoneOf(pDateTime, IncHour(EncodeDateTime(year, month, day, hour, 0, 0, 0)));
}

QString TDateUtils::SecondsToTimeString(int pSecondsValue)
{
    // Days and hours come from the whole value, and seconds straight from modulo 60. For example,
    // 90061 gives 1 day, 1 hour, 1 minute and 1 second.
    const int days = pSecondsValue / 86400;
    const int hours = pSecondsValue % 86400 / 3600;
    const int minutes = pSecondsValue % 86400 % 3600 / 60;
    const int seconds = pSecondsValue % 60;
    auto part = [](int pCount, const char* pSingular, const char* pPlural) {
        // Zero and negative counts give no part, so an input of 0 or below yields an empty text,
        // and 3660 gives "1 hour, 1 minute".
        if (pCount >= 2)
            return QStringLiteral("%1 %2").arg(pCount).arg(Tr(pPlural));
        if (pCount == 1)
            return QStringLiteral("1 %1").arg(Tr(pSingular));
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
