#include "payments/records/TRecordClock.h"

namespace
{
std::function<TDateTime()>& NowFunction()
{
    static std::function<TDateTime()> now;
    return now;
}
} // namespace

TDateTime TRecordClock::Now()
{
    const std::function<TDateTime()>& now = NowFunction();
    return now ? now() : ::Now();
}

TDateTime TRecordClock::Today()
{
    if (const std::function<TDateTime()>& now = NowFunction())
        return DateOf(now());
    // Reading the local date reads the time zone; an import asks for every row, and the date
    // cannot change between two asks within one second of the same thread.
    thread_local qint64 second = -1;
    thread_local TDateTime today = 0;
    const qint64 current = QDateTime::currentSecsSinceEpoch();
    if (current != second)
    {
        today = DateOf(::Now());
        second = current;
    }
    return today;
}

void TRecordClock::SetNow(std::function<TDateTime()> pNow)
{
    NowFunction() = std::move(pNow);
}

TDateTime IncMonth(TDateTime pDate, int pNumberOfMonths)
{
    // QDate::addMonths clamps the day to the end of the target month.
    return QDateToDateTime(DateTimeToQDate(pDate).addMonths(pNumberOfMonths));
}
