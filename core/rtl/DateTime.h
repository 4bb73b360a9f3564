#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>

// A moment as a serial date: days since 1899-12-30 in the whole part, the time of day as the
// fraction. Before 1899-12-30 the fraction still counts forward from midnight: -1.25 is
// 1899-12-29 06:00 (the whole part is the day, the magnitude of the fraction the time). Stored
// files and several records keep dates in this form; the calendar fields are local clock time.
using TDateTime = double;

// The value callers use for a date that is not set. It is a valid serial date (1899-12-29), so
// callers compare with it and do not decode it.
constexpr TDateTime NoDateTime = -1.0;

constexpr int MSecsPerDay = 24 * 60 * 60 * 1000;

bool IsLeapYear(int pYear);
int DaysInAMonth(int pYear, int pMonth);

// Years 1 .. 9999. The Encode forms raise EConvertError "Invalid argument to date encode" or
// "Invalid argument to time encode" on an invalid field.
bool TryEncodeDate(int pYear, int pMonth, int pDay, TDateTime& pDate);
TDateTime EncodeDate(int pYear, int pMonth, int pDay);
bool TryEncodeTime(int pHour, int pMinute, int pSecond, int pMSec, TDateTime& pTime);
TDateTime EncodeTime(int pHour, int pMinute, int pSecond, int pMSec);
// A date and a time of day joined by the rule for dates before 1899-12-30.
TDateTime CombineDateTime(TDateTime pDate, TDateTime pTime);
TDateTime EncodeDateTime(int pYear, int pMonth, int pDay, int pHour, int pMinute, int pSecond,
                         int pMSec);

// The decoders round to the millisecond (so 23:59:59.9999 is the next midnight) and raise
// EInvalidOp for a value that is not a number or lies outside the years 1 .. 9999.
void DecodeDate(TDateTime pValue, int& pYear, int& pMonth, int& pDay);
void DecodeTime(TDateTime pValue, int& pHour, int& pMinute, int& pSecond, int& pMSec);
void DecodeDateTime(TDateTime pValue, int& pYear, int& pMonth, int& pDay, int& pHour, int& pMinute,
                    int& pSecond, int& pMSec);
// 1 = Sunday .. 7 = Saturday.
int DayOfWeek(TDateTime pValue);

// The date part (whole days, truncated towards zero) and the time of day.
TDateTime DateOf(TDateTime pValue);
TDateTime TimeOf(TDateTime pValue);
// The date part: the serial value truncated, or midnight of the same day in the same time zone.
inline TDateTime TruncDateTime(TDateTime pValue)
{
    return DateOf(pValue);
}
QDateTime TruncDateTime(const QDateTime& pValue);

// Moves a moment by whole days or hours on the calendar, keeping the clock time (no summer-time
// shift), also across 1899-12-30 where the serial form turns negative. Rounds to the millisecond
// and raises EInvalidOp like the decoders.
TDateTime IncDay(TDateTime pValue, int pNumberOf = 1);
TDateTime IncHour(TDateTime pValue, qint64 pNumberOf = 1);

TDateTime Date();
TDateTime Time();
TDateTime Now();

// An invalid QDate or QDateTime for a value outside the years 1 .. 9999.
QDate DateTimeToQDate(TDateTime pValue);
QTime DateTimeToQTime(TDateTime pValue);
QDateTime DateTimeToQDateTime(TDateTime pValue);
// The calendar fields as they are (no time-zone conversion); 0 for an invalid date.
TDateTime QDateToDateTime(const QDate& pDate);
TDateTime QDateTimeToDateTime(const QDateTime& pDateTime);

// "yyyy-MM-dd", as QDate writes it, without the calendar and locale machinery of QDate's own
// formatting, which files of many payments would run for every date they hold.
QString IsoDateText(const QDate& pDate);
