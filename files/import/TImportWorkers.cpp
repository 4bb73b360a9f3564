#include "files/import/TImportWorkers.h"

#include "core/system/TOrderedWorkers.h"

#include <algorithm>

TImportWorkers::TImportWorkers(int pThreads) : fThreads(std::max(1, pThreads))
{
    fPool.setMaxThreadCount(fThreads);
}

TImportWorkers::~TImportWorkers()
{
    Stop();
}

void TImportWorkers::Start(int pCount, int pAhead, std::function<void(int)> pWork)
{
    fWork = std::move(pWork);
    {
        const std::lock_guard lock(fLock);
        fCount = pCount;
        fAhead = std::max(cChunk, pAhead);
        fNext = 0;
        fReleased = 0;
        fDone = std::make_unique<std::atomic<int>[]>(std::size_t(fAhead));
        for (int place = 0; place < fAhead; ++place)
            fDone[std::size_t(place)].store(0, std::memory_order_relaxed);
    }
    for (int i = 0; i < std::min(fThreads, pCount); ++i)
        fPool.start([this] { Run(); });
}

void TImportWorkers::Run()
{
    std::unique_lock lock(fLock);
    while (true)
    {
        // A chunk is taken whole once its last row has a place; the last chunk may be shorter.
        fWorkersWake.wait(lock, [this] {
            return fStopping || fNext >= fCount ||
                   (!fPaused && std::min(fNext + cChunk, fCount) <= fReleased + fAhead);
        });
        if (fStopping || fNext >= fCount)
            return;
        const int first = fNext;
        const int end = std::min(fNext + cChunk, fCount);
        fNext = end;
        ++fBusy;
        lock.unlock();
        for (int row = first; row < end; ++row)
        {
            fWork(row);
            // Sequentially consistent with the calling thread's fAwaited and its reading of the
            // place: either it sees the row done, or this sees it waiting and wakes it.
            fDone[std::size_t(row % fAhead)].store(row + 1);
            if (fAwaited.load() == row)
            {
                const std::lock_guard wake(fLock);
                fCallerWake.notify_one();
            }
        }
        lock.lock();
        --fBusy;
        if (fPaused && fBusy == 0)
            fCallerWake.notify_one();
    }
}

void TImportWorkers::WaitFor(int pIndex)
{
    std::atomic<int>& done = fDone[std::size_t(pIndex % fAhead)];
    if (done.load(std::memory_order_acquire) == pIndex + 1)
        return;
    std::unique_lock lock(fLock);
    // Rather than wait for a row a thread is still making, the calling thread makes the next row
    // no thread has taken, where its place is free: the row asked for first, if no thread has
    // taken it (while the threads are held up, as on a busy machine, the rows go on at the pace
    // of one thread), else one further on. A calling thread that stores faster than the threads
    // make rows would otherwise sleep and be woken for nearly every row, and leave its processor
    // idle meanwhile.
    while (done.load() != pIndex + 1)
    {
        if (!fPaused && fNext < fCount && fNext < fReleased + fAhead)
        {
            const int row = fNext++;
            lock.unlock();
            fWork(row);
            fDone[std::size_t(row % fAhead)].store(row + 1);
            lock.lock();
            continue;
        }
        fAwaited.store(pIndex);
        fCallerWake.wait(lock, [&done, pIndex] { return done.load() == pIndex + 1; });
        fAwaited.store(-1);
    }
}

void TImportWorkers::Release(int pIndex)
{
    // Places are handed back in steps, so that a thread waiting for one is woken once a step.
    if ((pIndex + 1) % ReleaseStep() != 0 && pIndex + 1 < fCount)
        return;
    {
        const std::lock_guard lock(fLock);
        fReleased = pIndex + 1;
    }
    fWorkersWake.notify_all();
}

void TImportWorkers::Pause()
{
    std::unique_lock lock(fLock);
    fPaused = true;
    fCallerWake.wait(lock, [this] { return fBusy == 0; });
}

void TImportWorkers::Resume()
{
    {
        const std::lock_guard lock(fLock);
        fPaused = false;
    }
    fWorkersWake.notify_all();
}

void TImportWorkers::Stop()
{
    {
        const std::lock_guard lock(fLock);
        fStopping = true;
    }
    fWorkersWake.notify_all();
    fPool.waitForDone();
}

int TImportWorkers::DefaultCount()
{
    return WorkersBesideCaller(cMaxWorkers);
}
