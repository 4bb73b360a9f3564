#pragma once

#include "core/rtl/TSet.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

enum TDateFormat : quint8
{
    dfDate,
    dfDateTimeShort,
    dfDateTimeLong,
    dfDateTimeISO,
    dfTimeShort
};

// Day of the week numbered 1 = Sunday .. 7 = Saturday; dwNone (0) means none.
enum TDayOfWeek : quint8
{
    dwNone,
    dwSunday,
    dwMonday,
    dwTuesday,
    dwWednesday,
    dwThursday,
    dwFriday,
    dwSaturday
};
using TDaysOfWeek = TSet<TDayOfWeek, 8>;

enum TDayOfMonth : quint8
{
    md_None,
    md_1,
    md_2,
    md_3,
    md_4,
    md_5,
    md_6,
    md_7,
    md_8,
    md_9,
    md_10,
    md_11,
    md_12,
    md_13,
    md_14,
    md_15,
    md_16,
    md_17,
    md_18,
    md_19,
    md_20,
    md_21,
    md_22,
    md_23,
    md_24,
    md_25,
    md_26,
    md_27,
    md_28,
    md_29,
    md_30,
    md_Last
};
using TDaysOfMonth = TSet<TDayOfMonth, 32>;

// Dates and times for file names, lists, SQL text and logs, and calendar questions. Date patterns
// use the run-time library's letters (d, m, y, h, n, s, z; "/" and ":" stand for the separators).
// Calendar arithmetic works on the wall-clock fields of a value, as the serial date form does
// (days since 1899-12-30 with the time as fraction); a local value keeps its time of day across a
// change to or from summer time.
class TDateUtils
{
public:
    TDateUtils() = delete;

    // The locale's short date pattern with every "/" replaced by the date separator; computed once
    // per process.
    static QString GetShortDateFormat();
    // Raises EUnknownEnumException for a value outside the enumeration.
    static QString GetDateFormat(TDateFormat pDateFormat);

    static QString DateTimeToString(const QString& pFormat, const QDateTime& pDateTime);
    // Empty unless the value is valid and later than 1970-01-01 00:00 (an unset or zero date).
    // A value beyond the calendar (after 9999) raises EInvalidOp, or gives an empty text when
    // pCatchInvalidOpError is set.
    static QString DateTimeToString(const QDateTime& pDateTime, bool pWithTime,
                                    bool pCatchInvalidOpError);
    // dfDateTimeISO gives the XML Schema dateTime with the local offset; the flag as above.
    static QString DateTimeToString(const QDateTime& pDateTime, TDateFormat pDateTimeFormat,
                                    bool pCatchInvalidOpError);

    // "yyyy-mm-dd", "yyyy-mm-dd_hh-nn-ss" and "hh-nn-ss", for file names.
    static QString GetPrefixByDate(const QDateTime& pDate);
    static QString GetPrefixByDateTime(const QDateTime& pDateTime);
    static QString GetPrefixByTime(const QDateTime& pTime);

    // Reads a date (ordered as pFormat orders day, month and year) and an optional time with the
    // process format settings. A null date separator takes the one written in pFormat ("-" of
    // "yyyy-mm-dd"), or the settings' one when pFormat has "/" or none; a null time separator keeps
    // the settings' one. Raises EConvertError on bad text.
    static QDateTime StringToDateTime(const QString& pDateStr, const QString& pFormat,
                                      QChar pDateSeparator = QChar(),
                                      QChar pTimeSeparator = QChar());
    static QDateTime StringToDateTimeDef(const QString& pDateStr, const QDateTime& pDefault,
                                         const QString& pFormat, QChar pDateSeparator = QChar(),
                                         QChar pTimeSeparator = QChar());

    static QDate ExtractDate(const QDateTime& pDateTime) { return pDateTime.date(); }
    static QTime ExtractTime(const QDateTime& pDateTime) { return pDateTime.time(); }

    // 0 when the two differ by less than pResolution days; else -1 when pDateTime1 is earlier.
    static int Compare(const QDateTime& pDateTime1, const QDateTime& pDateTime2,
                       double pResolution);
    static bool Equal(const QDateTime& pDateTime1, const QDateTime& pDateTime2, double pResolution)
    {
        return Compare(pDateTime1, pDateTime2, pResolution) == 0;
    }

    // The time of day is kept by all three.
    static QDateTime GetLastDayOfMonth(const QDateTime& pDateTime);
    static QDateTime GetFirstDayOfNextMonth(const QDateTime& pDateTime);
    // The first day of the next month, moved forward to the given weekday unless it is 0.
    static QDateTime GetFirstWeekDayOfNextMonth(int pDayOfWeek, const QDateTime& pDateTime);

    // European summer time on UTC fields: from the last Sunday of March 01:00 to the last Sunday
    // of October 01:00, both included.
    static bool IsUTCSummerTime(const QDateTime& pDateUTC);
    static QDateTime ExtractDaylightFromUTC(const QDateTime& pDateUTC);

    // Raises EUnknownEnumException outside 0..7.
    static QString DayOfWeekToString(int pDayOfWeek);
    static QString DaysOfWeekToString(const TDaysOfWeek& pDaysOfWeek, const QString& pSeparator);
    static QString DayOfMonthToString(TDayOfMonth pDayOfMonth);
    static QString DaysOfMonthToString(const TDaysOfMonth& pDaysOfMonth, const QString& pSeparator);

    // The serial number as text with a "." whatever the locale.
    static QString ToSQLString(const QDateTime& pDateTime);
    static QString ToMSSQLString(const QDateTime& pDateTime, int pOffset);

    // The next full hour, strictly later: a value on the full hour moves one hour on.
    static QDateTime MoveToNextFullHour(const QDateTime& pDateTime);
    // "1 day, 1 hour, 1 minute, 1 second"; parts of 0 are left out, 0 gives an empty text.
    static QString SecondsToTimeString(int pSecondsValue);
};
