#pragma once

#include <QtGlobal>

// Questions to the operating system and process-level services, as class operations only. For now
// it holds the millisecond tick on which every time-out and cache of the library is measured.
class TSystem
{
public:
    TSystem() = delete;

    // Milliseconds since an arbitrary fixed point (boot); monotonic, so a change of the wall clock
    // never makes a cache entry or time-out look older or younger than it is.
    static quint64 TickCount();
};
