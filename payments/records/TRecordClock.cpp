#include "payments/records/TRecordClock.h"

#include <QDateTime>

#include <limits>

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
    if (const std::function<TDateTime()>& now = NowFunction())
        return now();
    // Converting to local time makes the C library check the zone file on every call while TZ is
    // unset, and the export asks once per booking. The offset from UTC only changes on a whole
    // second, so it is looked up once a second and added to the UTC clock.
    thread_local qint64 second = std::numeric_limits<qint64>::min();
    thread_local qint64 offsetMSecs = 0;
    const qint64 msecs = QDateTime::currentMSecsSinceEpoch();
    const qint64 current = msecs / 1000;
    if (current != second)
    {
        offsetMSecs = qint64(QDateTime::fromMSecsSinceEpoch(msecs).offsetFromUtc()) * 1000;
        second = current;
    }
    return QDateTimeToDateTime(QDateTime::fromMSecsSinceEpoch(msecs + offsetMSecs, Qt::UTC));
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
