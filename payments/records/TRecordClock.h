#pragma once

#include "core/rtl/DateTime.h"

#include <functional>

// The clock the payment records compare dates with: the system clock in the program, a fixed
// moment in tests, so that the rules around month ends and "today" give the same answer every day.
class TRecordClock
{
public:
    static TDateTime Now();
    // Now without the time of day.
    static TDateTime Today();
    // An empty function goes back to the system clock.
    static void SetNow(std::function<TDateTime()> pNow);
};

// Calendar months added to a date; the day of the month is kept and clamped to the month's last
// day (31 January plus one month is 28 or 29 February). The time of day is dropped.
TDateTime IncMonth(TDateTime pDate, int pNumberOfMonths);
