#pragma once

// The program's heap in large pages. A page of memory is made on its first use, one trap per
// 4 KiB; on virtual machines a trap costs several microseconds, and a long import or export
// touches tens of megabytes afresh. The C library's allocator takes large pages (2 MiB, one trap
// each) only when its settings in the environment say so, and it reads them when a program
// starts: so the launcher starts itself once more with them, with how many freed small pieces
// each thread keeps for its next requests, and with one heap for every thread.
class TLargePageHeap
{
public:
    // Starts the running executable again with pArgv and the allocator's settings for large
    // pages. Returns only where that is not done: the settings are there already (this is the
    // second start, or whoever started the program set the allocator's large pages themselves),
    // or the executable could not be started again, which leaves the allocator as it was. In the
    // second start, the environment is given back the settings the user gave (none, if none), so
    // that the programs this one starts run as their user runs them, not with ours.
    static void Ensure(char** pArgv);
};
