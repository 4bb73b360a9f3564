/*
 * Converts between serial date-times and calendar fields or Qt types, going through QDate's Julian
 * day numbers. A serial date-time is a double whose whole part counts days from 1899-12-30 and
 * whose fraction is the time of day. Every decoder goes through Split, which rounds to
 * milliseconds and checks the range 0001-01-01 to 9999-12-31. Before the zero date the fraction
 * still counts forward from that day's midnight, so -1.25 is 1899-12-29 06:00. For that reason day
 * and hour arithmetic converts to a linear millisecond count and back.
 */
#include "core/rtl/DateTime.h"

#include "core/rtl/EConvertError.h"
#include "core/rtl/EInvalidOp.h"

#include <cmath>

namespace
{
// Julian day number of 1899-12-30, the serial date 0.
constexpr qint64 JulianDayOfZero = 2415019;
// 0001-01-01 and the day after 9999-12-31 as serial dates.
constexpr qint64 FirstDay = -693593;
constexpr qint64 EndDay = 2958466;

struct TSplit
{
    qint64 Day;
    int MSec;
};

// Rounds the whole value to milliseconds first, so that a time a hair before midnight becomes the
// next day instead of 24:00.
TSplit Split(TDateTime pValue)
{
    // The first check keeps llround below from overflowing; the second catches a value just below
    // EndDay that rounds up to it.
    if (!std::isfinite(pValue) || pValue <= double(FirstDay - 1) || pValue >= double(EndDay))
        throw EInvalidOp();
    const qint64 msecs = std::llround(pValue * MSecsPerDay);
    const qint64 day = msecs / MSecsPerDay; // truncates towards zero, as the serial rule wants
    const qint64 rest = msecs % MSecsPerDay;
    if (day < FirstDay || day >= EndDay)
        throw EInvalidOp();
    // Example: -1.25 gives msecs -108000000, day -1 and rest -21600000, so MSec is 21600000
    // (06:00). A value between -1 and 0 truncates to day 0 and reads like its positive
    // counterpart.
    return {day, int(rest < 0 ? -rest : rest)};
}

// Milliseconds since 1899-12-30 00:00 on a straight line: the serial form counts the time forward
// from the start of a day even before that date, so plain addition would run backwards there.
qint64 LinearMSecs(TDateTime pValue)
{
    const TSplit split = Split(pValue);
    // -1.25 becomes -86400000 + 21600000 = -64800000.
    return split.Day * MSecsPerDay + split.MSec;
}

TDateTime FromLinearMSecs(qint64 pMSecs)
{
    // The division is floored by hand: -64800000 gives day 0 and msec -64800000, corrected to day
    // -1 and 21600000, which CombineDateTime turns back into -1.25.
    qint64 day = pMSecs / MSecsPerDay;
    qint64 msec = pMSecs % MSecsPerDay;
    if (msec < 0)
    {
        --day;
        msec += MSecsPerDay;
    }
    return CombineDateTime(double(day), double(msec) / MSecsPerDay);
}
} // namespace

bool IsLeapYear(int pYear)
{
    return pYear % 4 == 0 && (pYear % 100 != 0 || pYear % 400 == 0);
}

int DaysInAMonth(int pYear, int pMonth)
{
    static constexpr int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Returns 0 for a bad month, which TryEncodeDate's day check then rejects.
    if (pMonth < 1 || pMonth > 12)
        return 0;
    return pMonth == 2 && IsLeapYear(pYear) ? 29 : days[pMonth - 1];
}

bool TryEncodeDate(int pYear, int pMonth, int pDay, TDateTime& pDate)
{
    // The year range matches FirstDay and EndDay, so every date accepted here lies within Split's
    // range.
    if (pYear < 1 || pYear > 9999 || pDay < 1 || pDay > DaysInAMonth(pYear, pMonth))
        return false;
    pDate = double(QDate(pYear, pMonth, pDay).toJulianDay() - JulianDayOfZero);
    return true;
}

TDateTime EncodeDate(int pYear, int pMonth, int pDay)
{
    TDateTime date = 0;
    if (!TryEncodeDate(pYear, pMonth, pDay, date))
        throw EConvertError(QStringLiteral("Invalid argument to date encode"));
    return date;
}

bool TryEncodeTime(int pHour, int pMinute, int pSecond, int pMSec, TDateTime& pTime)
{
    if (pHour < 0 || pHour > 23 || pMinute < 0 || pMinute > 59 || pSecond < 0 || pSecond > 59 ||
        pMSec < 0 || pMSec > 999)
        return false;
    pTime = double(((pHour * 60 + pMinute) * 60 + pSecond) * 1000 + pMSec) / MSecsPerDay;
    return true;
}

TDateTime EncodeTime(int pHour, int pMinute, int pSecond, int pMSec)
{
    TDateTime time = 0;
    if (!TryEncodeTime(pHour, pMinute, pSecond, pMSec, time))
        throw EConvertError(QStringLiteral("Invalid argument to time encode"));
    return time;
}

TDateTime CombineDateTime(TDateTime pDate, TDateTime pTime)
{
    // A negative date moves away from zero by the time: date -1 with 0.25 gives -1.25. Date 0
    // counts as positive.
    return pDate < 0 ? pDate - std::fabs(pTime) : pDate + std::fabs(pTime);
}

TDateTime EncodeDateTime(int pYear, int pMonth, int pDay, int pHour, int pMinute, int pSecond,
                         int pMSec)
{
    return CombineDateTime(EncodeDate(pYear, pMonth, pDay),
                           EncodeTime(pHour, pMinute, pSecond, pMSec));
}

void DecodeDate(TDateTime pValue, int& pYear, int& pMonth, int& pDay)
{
    QDate::fromJulianDay(Split(pValue).Day + JulianDayOfZero).getDate(&pYear, &pMonth, &pDay);
}

void DecodeTime(TDateTime pValue, int& pHour, int& pMinute, int& pSecond, int& pMSec)
{
    int msec = Split(pValue).MSec;
    pMSec = msec % 1000;
    msec /= 1000;
    pSecond = msec % 60;
    msec /= 60;
    pMinute = msec % 60;
    pHour = msec / 60;
}

void DecodeDateTime(TDateTime pValue, int& pYear, int& pMonth, int& pDay, int& pHour, int& pMinute,
                    int& pSecond, int& pMSec)
{
    DecodeDate(pValue, pYear, pMonth, pDay);
    DecodeTime(pValue, pHour, pMinute, pSecond, pMSec);
}

int DayOfWeek(TDateTime pValue)
{
    // QDate counts Monday = 1 .. Sunday = 7.
    return QDate::fromJulianDay(Split(pValue).Day + JulianDayOfZero).dayOfWeek() % 7 + 1;
}

TDateTime DateOf(TDateTime pValue)
{
    return std::trunc(pValue);
}

TDateTime TimeOf(TDateTime pValue)
{
    // The absolute value makes the time of -1.25 read 0.25, matching the forward-counted fraction;
    // unlike Split, it does not round to milliseconds.
    return std::fabs(pValue - std::trunc(pValue));
}

QDateTime TruncDateTime(const QDateTime& pValue)
{
    if (!pValue.isValid())
        return pValue;
    QDateTime result = pValue;
    // The time spec of pValue is kept; only the time becomes midnight.
    result.setTime(QTime(0, 0));
    return result;
}

TDateTime IncDay(TDateTime pValue, int pNumberOf)
{
    return FromLinearMSecs(LinearMSecs(pValue) + qint64(pNumberOf) * MSecsPerDay);
}

TDateTime IncHour(TDateTime pValue, qint64 pNumberOf)
{
    // Goes through the linear count: IncHour(-1.25, 1) gives -1.2917 (07:00), where adding 1/24
    // directly would give -1.2083 (05:00).
    return FromLinearMSecs(LinearMSecs(pValue) + pNumberOf * 60 * 60 * 1000);
}

TDateTime Date()
{
    return QDateToDateTime(QDate::currentDate());
}

TDateTime Time()
{
    return TimeOf(Now());
}

TDateTime Now()
{
    return QDateTimeToDateTime(QDateTime::currentDateTime());
}

QDate DateTimeToQDate(TDateTime pValue)
{
    try
    {
        // An out-of-range value yields an invalid QDate instead of raising.
        return QDate::fromJulianDay(Split(pValue).Day + JulianDayOfZero);
    }
    catch (const EInvalidOp&)
    {
        return {};
    }
}

QTime DateTimeToQTime(TDateTime pValue)
{
    try
    {
        return QTime::fromMSecsSinceStartOfDay(Split(pValue).MSec);
    }
    catch (const EInvalidOp&)
    {
        return {};
    }
}

QDateTime DateTimeToQDateTime(TDateTime pValue)
{
    const QDate date = DateTimeToQDate(pValue);
    if (!date.isValid())
        return {};
    return QDateTime(date, DateTimeToQTime(pValue));
}

TDateTime QDateToDateTime(const QDate& pDate)
{
    // An invalid date maps to 0, the same as 1899-12-30 itself.
    if (!pDate.isValid())
        return 0;
    return double(pDate.toJulianDay() - JulianDayOfZero);
}

TDateTime QDateTimeToDateTime(const QDateTime& pDateTime)
{
    if (!pDateTime.isValid())
        return 0;
    const QTime time = pDateTime.time();
    return CombineDateTime(QDateToDateTime(pDateTime.date()),
                           double(time.msecsSinceStartOfDay()) / MSecsPerDay);
}

QString IsoDateText(const QDate& pDate)
{
    int year = 0;
    int month = 0;
    int day = 0;
    pDate.getDate(&year, &month, &day);
    // Years outside 1..9999 do not fit the four digits built below, so they and invalid dates take
    // the slower QDate formatting.
    if (!pDate.isValid() || year < 1 || year > 9999)
        return pDate.toString(u"yyyy-MM-dd");
    const char text[10] = {char('0' + year / 1000),
                           char('0' + year / 100 % 10),
                           char('0' + year / 10 % 10),
                           char('0' + year % 10),
                           '-',
                           char('0' + month / 10),
                           char('0' + month % 10),
                           '-',
                           char('0' + day / 10),
                           char('0' + day % 10)};
    return QString::fromLatin1(text, 10);
}
