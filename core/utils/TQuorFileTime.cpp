#include "core/utils/TQuorFileTime.h"

namespace
{
// 100-ns intervals from 1601-01-01 to 1970-01-01.
constexpr qint64 cUnixEpochAsFileTime = 116444736000000000LL;
} // namespace

// A file system may hold any 64-bit time stamp; one before 1601 is no time, one beyond the range
// of a file time the latest file time, rather than a value that wrapped around.
TQuorFileTime TQuorFileTime::FromTimeSpec(const timespec& pTime)
{
    const __int128 value =
        __int128(pTime.tv_sec) * 10000000 + pTime.tv_nsec / 100 + cUnixEpochAsFileTime;
    if (value < 0)
        return TQuorFileTime();
    if (value > __int128(std::numeric_limits<quint64>::max()))
        return TQuorFileTime(std::numeric_limits<quint64>::max());
    return TQuorFileTime(quint64(value));
}

timespec TQuorFileTime::ToTimeSpec() const
{
    const __int128 sinceEpoch = __int128(Date) - cUnixEpochAsFileTime;
    timespec result{};
    result.tv_sec = time_t(sinceEpoch / 10000000);
    result.tv_nsec = long(sinceEpoch % 10000000) * 100;
    if (result.tv_nsec < 0)
    {
        result.tv_nsec += 1000000000;
        --result.tv_sec;
    }
    return result;
}

TQuorFileTime TQuorFileTime::FromDateTime(const QDateTime& pDateTime)
{
    if (!pDateTime.isValid())
        return TQuorFileTime();
    const qint64 value = pDateTime.toMSecsSinceEpoch() * 10000 + cUnixEpochAsFileTime;
    return TQuorFileTime(value < 0 ? 0 : quint64(value));
}

QDateTime TQuorFileTime::ToDateTime() const
{
    const QDateTime utc = ToUTCDateTime();
    return utc.isValid() ? utc.toLocalTime() : QDateTime();
}

QDateTime TQuorFileTime::ToUTCDateTime() const
{
    // Beyond what a date-time can hold (the unsigned value exceeds the signed range) is no time.
    if (Date > quint64(std::numeric_limits<qint64>::max()))
        return {};
    const qint64 msecs = (qint64(Date) - cUnixEpochAsFileTime) / 10000;
    const QDateTime result = QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
    return result.isValid() ? result : QDateTime();
}

// A file time after the year 9999 cannot be written as a date; such a stamp shows as no time.
QString TQuorFileTime::ToString(bool pWithTime) const
{
    if (dwHighDateTime() == 0)
        return {};
    return TDateUtils::DateTimeToString(ToDateTime(), pWithTime, true);
}

QString TQuorFileTime::ToString(TDateFormat pDateFormat) const
{
    if (dwHighDateTime() == 0)
        return {};
    return TDateUtils::DateTimeToString(ToDateTime(), pDateFormat, true);
}

int TQuorFileTime::Compare(const TQuorFileTime& pFileTime, qint64 pResolution) const
{
    const quint64 resolution = pResolution < 0 ? 0 : quint64(pResolution);
    if (Date > pFileTime.Date && Date - pFileTime.Date >= resolution)
        return 1;
    if (Date < pFileTime.Date && pFileTime.Date - Date >= resolution)
        return -1;
    return 0;
}
