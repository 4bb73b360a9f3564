#include "app/program/TLargePageHeap.h"

#include <cstdlib>
#include <cstring>

#include <unistd.h>

namespace
{
constexpr const char* cVariable = "GLIBC_TUNABLES";
// Large pages for what the allocator takes from the system, and its heap grown by a large page at
// a time: a heap grown by less never holds a whole large page at its end. Growing by more made
// fewer traps still, but the heap then held megabytes more that nobody used. Each thread keeps up
// to 250 freed pieces of a small size for its next requests instead of 7: an import or an export
// frees and takes again runs of texts and of SQLite's journal pieces, which beyond the seventh
// went through the allocator's slower lists (3 % of an import's instructions, 2 % of a write's).
// One heap for every thread: the allocator grows the heaps it makes for further threads a small
// page at a time and gives them no large pages, so the pages SQLite caches while a thread stores
// or marks bookings cost one trap each (an export of 100,000 bookings took 10,800 traps, 3,300
// with one heap; an import 7,800 and 3,800). Most small pieces never reach the shared heap, as
// each thread keeps its own freed ones.
// Pieces of up to 32 MiB come from the heap too: the allocator maps a larger piece of its own and
// gives it back when it is freed, so that the next one is made afresh, a large page zeroed by the
// system each time. An export took about 4,100 traps and an import 3,700 that way, 2,500 and
// 2,400 from the heap, and the export about a tenth less time. The heap keeps up to a few
// megabytes more.
constexpr const char* cSettings[] = {"glibc.malloc.hugetlb=1", "glibc.malloc.top_pad=2097152",
                                     "glibc.malloc.tcache_count=250", "glibc.malloc.arena_max=1",
                                     "glibc.malloc.mmap_threshold=33554432"};
// The variable as the allocator reads it at most; a longer one is left as it is.
constexpr std::size_t cMostLength = 4096;
// The user's settings, carried across the second start (empty where there were none): the
// allocator reads its own when the program starts, and what the program starts gets the user's.
constexpr const char* cGiven = "REMITRA_GIVEN_TUNABLES";

// True when pSettings names the setting of pSetting ("name=value").
bool Names(const char* pSettings, const char* pSetting)
{
    const std::size_t nameLength = std::strchr(pSetting, '=') - pSetting + 1;
    for (const char* at = pSettings;; ++at)
    {
        if (std::strncmp(at, pSetting, nameLength) == 0)
            return true;
        at = std::strchr(at, ':');
        if (!at)
            return false;
    }
}

// Puts back the settings the user gave, where the start before carried them here.
void HandBackGiven()
{
    const char* given = std::getenv(cGiven);
    if (!given)
        return;
    if (*given)
        ::setenv(cVariable, given, 1);
    else
        ::unsetenv(cVariable);
    ::unsetenv(cGiven);
}
} // namespace

void TLargePageHeap::Ensure(char** pArgv)
{
    const char* present = std::getenv(cVariable);
    if (present && Names(present, cSettings[0]))
    {
        HandBackGiven();
        return;
    }
    // Other settings of the allocator stay as they were given, and a setting of ours that they
    // name is left to them. The launcher links the C library alone, so the text is put together
    // by hand.
    static char before[cMostLength];
    static char settings[cMostLength];
    const std::size_t length = present ? std::strlen(present) : 0;
    if (length >= cMostLength)
        return;
    if (present)
    {
        std::memcpy(before, present, length + 1);
        std::memcpy(settings, present, length + 1);
    }
    std::size_t at = length;
    for (const char* setting : cSettings)
    {
        if (present && Names(present, setting))
            continue;
        const std::size_t settingLength = std::strlen(setting);
        if (at + 1 + settingLength + 1 > cMostLength)
            return;
        if (at > 0)
            settings[at++] = ':';
        std::memcpy(settings + at, setting, settingLength + 1);
        at += settingLength;
    }
    if (::setenv(cGiven, before, 1) != 0)
        return;
    if (::setenv(cVariable, settings, 1) == 0)
        ::execv("/proc/self/exe", pArgv);
    // Not started again: the run goes on here, and what it starts gets the environment it had.
    HandBackGiven();
}
