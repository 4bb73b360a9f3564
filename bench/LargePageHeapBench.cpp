// The benchmarks run with the heap the program runs with: its launcher starts it with the
// allocator's large pages (app/program/TLargePageHeap.h), and so does this program, before
// anything else of it runs. As the launcher does for the user, it then gives the programs it
// starts, ours and the peers, the allocator's settings the user gave it, not its own: AqBanking's
// tool ran about a sixth faster with ours, and our program starts itself again with its own.
#include "app/program/TLargePageHeap.h"

namespace
{
// The C library hands an executable's constructors the program's arguments.
__attribute__((constructor(101))) void StartWithLargePageHeap(int, char** pArgv, char**)
{
    TLargePageHeap::Ensure(pArgv);
}
} // namespace
