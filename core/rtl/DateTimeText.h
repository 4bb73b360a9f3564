#pragma once

#include "core/rtl/DateTime.h"

#include <QString>

struct TFormatSettings;

// Dates and times as text, after the patterns of the format settings. The forms without settings
// use the process-wide ones.
//
// Pattern letters (a run of the same letter is one field):
//   d dd        day, ddd dddd short/long day name, ddddd the short date, dddddd the long date
//   m mm        month (minutes right after an hour field), mmm mmmm short/long month name
//   yy yyyy     two-digit / four-digit year
//   h hh        hour (12-hour clock when an am/pm field follows), n nn minutes, s ss seconds
//   z zzz       milliseconds; am/pm a/p ampm the half-day marker ("ampm" from the settings)
//   c           short date, plus the long time unless it is midnight; t tt short/long time
//   /  :        the settings' date and time separators
//   "..." '...' literal text; any other character is copied.
// An empty pattern is "c". Formatting a value that is not a date raises EInvalidOp.
QString FormatDateTime(const QString& pFormat, TDateTime pValue);
QString FormatDateTime(const QString& pFormat, TDateTime pValue, const TFormatSettings& pSettings);
QString DateToStr(TDateTime pValue);
QString DateToStr(TDateTime pValue, const TFormatSettings& pSettings);
QString TimeToStr(TDateTime pValue);
QString TimeToStr(TDateTime pValue, const TFormatSettings& pSettings);
QString DateTimeToStr(TDateTime pValue);
QString DateTimeToStr(TDateTime pValue, const TFormatSettings& pSettings);

// Reading: a date is two or three numbers joined by the date separator, in the order of the short
// date pattern (day-month-year, month-day-year or year-month-day); without a year the current one
// is taken, and a year of one or two digits falls into the century window of the settings. A time
// is hours[:minutes[:seconds[<decimal separator>fraction]]], optionally with an am/pm marker. A
// date and time is a date, blanks and a time. Blanks around are allowed, anything else fails. The
// Str-To forms raise EConvertError "'<text>' is not a valid date" (time, date and time).
bool TryStrToDate(const QString& pText, TDateTime& pValue);
bool TryStrToDate(const QString& pText, TDateTime& pValue, const TFormatSettings& pSettings);
TDateTime StrToDate(const QString& pText);
TDateTime StrToDate(const QString& pText, const TFormatSettings& pSettings);
bool TryStrToTime(const QString& pText, TDateTime& pValue);
bool TryStrToTime(const QString& pText, TDateTime& pValue, const TFormatSettings& pSettings);
TDateTime StrToTime(const QString& pText);
TDateTime StrToTime(const QString& pText, const TFormatSettings& pSettings);
bool TryStrToDateTime(const QString& pText, TDateTime& pValue);
bool TryStrToDateTime(const QString& pText, TDateTime& pValue, const TFormatSettings& pSettings);
TDateTime StrToDateTime(const QString& pText);
TDateTime StrToDateTime(const QString& pText, const TFormatSettings& pSettings);
TDateTime StrToDateTimeDef(const QString& pText, TDateTime pDefault);
TDateTime StrToDateTimeDef(const QString& pText, TDateTime pDefault,
                           const TFormatSettings& pSettings);
