/*
 * Reads the monotonic clock and converts seconds and nanoseconds to whole milliseconds.
 */
#include "core/system/TSystem.h"

#include <ctime>

quint64 TSystem::TickCount()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<quint64>(now.tv_sec) * 1000u + static_cast<quint64>(now.tv_nsec) / 1000000u;
}
