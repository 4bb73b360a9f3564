#include "app/program/TLargePageHeap.h"

#include <cstdlib>
#include <cstring>

#include <unistd.h>

namespace
{
constexpr const char* cVariable = "GLIBC_TUNABLES";
// Large pages for what the allocator takes from the system, and its heaps grown by a large page
// at a time: a heap grown by less never holds a whole large page at its end. Growing by more
// made fewer traps still, but the heaps then held megabytes more that nobody used. Each thread
// keeps up to 250 freed pieces of a small size for its next requests instead of 7: an import or
// an export frees and takes again runs of texts and of SQLite's journal pieces, which beyond the
// seventh went through the allocator's slower lists (3 % of an import's instructions, 2 % of a
// write's).
constexpr const char cSettings[] =
    "glibc.malloc.hugetlb=1:glibc.malloc.top_pad=2097152:glibc.malloc.tcache_count=250";
// The variable as the allocator reads it at most; a longer one is left as it is.
constexpr std::size_t cMostLength = 4096;
} // namespace

void TLargePageHeap::Ensure(char** pArgv)
{
    const char* present = std::getenv(cVariable);
    if (present && std::strstr(present, "glibc.malloc.hugetlb") != nullptr)
        return;
    // Other settings of the allocator stay as they were given. The launcher links the C library
    // alone, so the text is put together by hand.
    static char before[cMostLength];
    static char settings[cMostLength];
    const std::size_t length = present ? std::strlen(present) : 0;
    if (length + 1 + sizeof cSettings > cMostLength)
        return;
    if (present)
        std::memcpy(before, present, length + 1);
    std::size_t at = 0;
    if (length > 0)
    {
        std::memcpy(settings, present, length);
        settings[length] = ':';
        at = length + 1;
    }
    std::memcpy(settings + at, cSettings, sizeof cSettings);
    if (::setenv(cVariable, settings, 1) != 0)
        return;
    ::execv("/proc/self/exe", pArgv);
    // Not started again: the run goes on here, and what it starts gets the environment it had.
    if (present)
        ::setenv(cVariable, before, 1);
    else
        ::unsetenv(cVariable);
}
