#pragma once

#include "core/rtl/DateTime.h"

// Bank working days of the SEPA payment system: every day but Saturdays, Sundays, New Year's Day,
// Good Friday, Easter Monday, 1 May and the two Christmas days. The rule is fixed across the
// system, so no regional holidays and no table of dates: Easter is computed for the day's year.
class TDatesLib
{
public:
    TDatesLib() = delete;

    // True when pDate (only its calendar day counts) is no bank working day.
    static bool IsWeekendOrHolliday(TDateTime pDate);
    // pDate itself on a working day, else the nearest earlier one; the time of day is kept.
    static TDateTime GetEarlierDateThatIsNoWeekendOrHoliday(TDateTime pDate);
    // Easter Sunday of the Gregorian year pYear as month and day.
    static void EasterSunday(int pYear, int& pMonth, int& pDay);
};
