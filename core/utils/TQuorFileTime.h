#pragma once

#include "core/utils/TDateUtils.h"

#include <QDateTime>
#include <QString>

#include <ctime>
#include <limits>

// A file time: 100-nanosecond intervals since 1601-01-01 UTC, the form in which the library
// stores and compares file times. A zero high half counts as no time at all.
struct TQuorFileTime
{
    quint64 Date = 0;

    TQuorFileTime() = default;
    explicit TQuorFileTime(quint64 pValue) : Date(pValue) {}
    static TQuorFileTime FromHalves(quint32 pLow, quint32 pHigh)
    {
        return TQuorFileTime(quint64(pHigh) << 32 | pLow);
    }

    quint32 dwLowDateTime() const { return quint32(Date & 0xFFFFFFFFu); }
    quint32 dwHighDateTime() const { return quint32(Date >> 32); }

    // The file system's time stamps.
    static TQuorFileTime FromTimeSpec(const timespec& pTime);
    timespec ToTimeSpec() const;

    // From a date-time of any zone (a local one is converted with the current zone rules).
    static TQuorFileTime FromDateTime(const QDateTime& pDateTime);
    // Local date-time; an invalid value when the time cannot be represented.
    QDateTime ToDateTime() const;
    // The same instant as UTC, without zone conversion of the fields.
    QDateTime ToUTCDateTime() const;

    // Empty for no time (a zero high half) and for a time beyond the year 9999.
    QString ToString(bool pWithTime) const;
    QString ToString(TDateFormat pDateFormat) const;

    // 1 when this time is later than pFileTime by at least pResolution (100-ns units), -1 when
    // earlier by at least pResolution, else 0.
    int Compare(const TQuorFileTime& pFileTime, qint64 pResolution) const;

    auto operator<=>(const TQuorFileTime&) const = default;
};
