/*
 * Counts processors from the CPU affinity, else from hardware_concurrency, never below 1.
 */
#include "core/system/TOrderedWorkers.h"

#include <sched.h>

#include <algorithm>

int ProcessorsAvailable()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) != 0)
        return std::max(1, int(std::thread::hardware_concurrency()));
    return std::max(1, CPU_COUNT(&set));
}

int WorkersBesideCaller(int pMost)
{
    // Four processors with pMost 2: min(3, 2) gives 2.
    return std::clamp(ProcessorsAvailable() - 1, 0, pMost);
}
