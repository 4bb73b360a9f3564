// The benchmarks run with the heap the program runs with: its launcher starts it with the
// allocator's large pages (app/program/TLargePageHeap.h), and so does this program, before
// anything else of it runs. The programs a benchmark starts inherit the setting.
#include "app/program/TLargePageHeap.h"

namespace
{
// The C library hands an executable's constructors the program's arguments.
__attribute__((constructor(101))) void StartWithLargePageHeap(int, char** pArgv, char**)
{
    TLargePageHeap::Ensure(pArgv);
}
} // namespace
