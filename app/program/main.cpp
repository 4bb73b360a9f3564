// Entry point of the remitra program. This executable links the C library only: it answers a
// command line that its arguments alone decide, and loads the program proper for everything else.
#include "app/program/TEarlyRefusal.h"
#include "app/program/TLargePageHeap.h"
#include "app/program/TProgramLibrary.h"

int main(int argc, char** argv)
{
    TEarlyRefusal refusal;
    if (TEarlyRefusal::Find(argc, argv, refusal))
        return refusal.Report();
    TLargePageHeap::Ensure(argv);
    return TProgramLibrary::Run(argc, argv);
}
