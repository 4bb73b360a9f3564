#pragma once

#include "core/rtl/DateTime.h"
#include "payments/rules/TDatesLib.h"

#include <QDate>

// The bank working day pDays working days after today. A run refuses a booking dated on a
// weekend or a holiday, or before its lead time in working days, so a fixed number of calendar
// days from today fails a test on some days of the year: ten days from the 15th of December is
// Christmas Day, and from the 18th the lead time runs over Christmas.
inline QDate WorkingDaysAhead(int pDays)
{
    QDate date = QDate::currentDate();
    for (int left = pDays; left > 0;)
    {
        date = date.addDays(1);
        if (!TDatesLib::IsWeekendOrHolliday(QDateToDateTime(date)))
            --left;
    }
    return date;
}
