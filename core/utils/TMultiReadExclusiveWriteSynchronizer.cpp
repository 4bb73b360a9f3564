/*
 * Keeps all lock state under one mutex and wakes every waiter through one condition variable
 * whenever a read or write side is fully released; each waiter then rechecks its own condition.
 */
#include "core/utils/TMultiReadExclusiveWriteSynchronizer.h"

#include <QtGlobal>

void TMultiReadExclusiveWriteSynchronizer::BeginRead()
{
    const std::thread::id self = std::this_thread::get_id();
    std::unique_lock lock(fMutex);
    // The writer reads without waiting; its read depth is still counted so that EndRead can find
    // it.
    if (fWriter == self)
    {
        ++fReaders[self];
        return;
    }
    auto existing = fReaders.find(self);
    // A thread that already reads re-enters even when writers wait, since those writers are
    // waiting for its reads to end.
    if (existing != fReaders.end())
    {
        ++existing->second;
        return;
    }
    fChanged.wait(lock, [this] { return fWriteDepth == 0 && fWaitingWriters == 0; });
    fReaders[self] = 1;
}

void TMultiReadExclusiveWriteSynchronizer::EndRead()
{
    const std::thread::id self = std::this_thread::get_id();
    std::unique_lock lock(fMutex);
    auto existing = fReaders.find(self);
    Q_ASSERT(existing != fReaders.end());
    if (existing == fReaders.end())
        return;
    if (--existing->second == 0)
    {
        fReaders.erase(existing);
        lock.unlock();
        fChanged.notify_all();
    }
}

void TMultiReadExclusiveWriteSynchronizer::BeginWrite()
{
    const std::thread::id self = std::this_thread::get_id();
    std::unique_lock lock(fMutex);
    if (fWriter == self)
    {
        ++fWriteDepth;
        return;
    }
    // Our own reads step aside while we wait; they come back once the write side is ours.
    int ownReads = 0;
    auto existing = fReaders.find(self);
    if (existing != fReaders.end())
    {
        ownReads = existing->second;
        fReaders.erase(existing);
        // Dropping our entry may empty fReaders and let another waiting writer through.
        fChanged.notify_all();
    }
    ++fWaitingWriters;
    fChanged.wait(lock, [this] { return fWriteDepth == 0 && fReaders.empty(); });
    --fWaitingWriters;
    fWriter = self;
    fWriteDepth = 1;
    // The reads are restored only once the write side is ours, so the count matches the EndRead
    // calls still to come.
    if (ownReads > 0)
        fReaders[self] = ownReads;
}

void TMultiReadExclusiveWriteSynchronizer::EndWrite()
{
    std::unique_lock lock(fMutex);
    Q_ASSERT(fWriter == std::this_thread::get_id() && fWriteDepth > 0);
    if (fWriteDepth == 0)
        return;
    if (--fWriteDepth == 0)
    {
        fWriter = std::thread::id();
        lock.unlock();
        fChanged.notify_all();
    }
}
