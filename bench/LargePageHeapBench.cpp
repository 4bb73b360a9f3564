// The benchmarks run with the heap the program runs with: its launcher starts it with the
// allocator's large pages (app/program/TLargePageHeap.h), and so does this program, before
// anything else of it runs. The programs a benchmark starts, ours and the peers, get the
// allocator's settings as the user gave them to this program, not the ones its start added:
// AqBanking's tool ran about a sixth faster with ours, and our program then starts itself again
// with its own, as it does for the user.
#include "app/program/TLargePageHeap.h"

#include <cstdlib>

namespace
{
constexpr const char* cTunables = "GLIBC_TUNABLES";
// The user's settings, kept across the start again; empty where the user gave none.
constexpr const char* cGiven = "REMITRA_BENCH_GIVEN_TUNABLES";

// The C library hands an executable's constructors the program's arguments.
__attribute__((constructor(101))) void StartWithLargePageHeap(int, char** pArgv, char**)
{
    if (!std::getenv(cGiven))
    {
        const char* given = std::getenv(cTunables);
        ::setenv(cGiven, given ? given : "", 1);
    }
    TLargePageHeap::Ensure(pArgv);
    const char* given = std::getenv(cGiven);
    if (*given)
        ::setenv(cTunables, given, 1);
    else
        ::unsetenv(cTunables);
    ::unsetenv(cGiven);
}
} // namespace
