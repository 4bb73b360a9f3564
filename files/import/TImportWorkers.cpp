#include "files/import/TImportWorkers.h"

#include <QThread>

#include <sched.h>

#include <algorithm>

TImportWorkers::TImportWorkers(int pThreads) : fThreads(std::max(1, pThreads))
{
    fPool.setMaxThreadCount(fThreads);
}

TImportWorkers::~TImportWorkers()
{
    Wait();
    fPool.waitForDone();
}

void TImportWorkers::Start(int pCount, std::function<void(int)> pWork)
{
    Q_ASSERT(fRunning == 0);
    fWork = std::move(pWork);
    fCount = pCount;
    fNext.store(0, std::memory_order_relaxed);
    fRunning = std::clamp(pCount, 0, fThreads);
    // Each thread takes the next row not taken: rows differ in cost (a quoted line, a debit with
    // a mandate), and a fixed share per thread would wait for the slowest.
    for (int i = 0; i < fRunning; ++i)
        fPool.start([this] {
            for (int row = fNext.fetch_add(1, std::memory_order_relaxed); row < fCount;
                 row = fNext.fetch_add(1, std::memory_order_relaxed))
                fWork(row);
            fDone.release();
        });
}

void TImportWorkers::Wait()
{
    if (fRunning == 0)
        return;
    fDone.acquire(fRunning);
    fRunning = 0;
}

int TImportWorkers::DefaultCount()
{
    int cores = 0;
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0)
        cores = CPU_COUNT(&set);
    if (cores <= 0)
        cores = QThread::idealThreadCount();
    return std::clamp(cores - 1, 0, cMaxWorkers);
}
