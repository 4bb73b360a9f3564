#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>
#include <unordered_map>

// A multi-reader, single-writer lock that one thread may nest freely: a writer may take the read or
// write side again, and a reader may take the write side. The caches need this because their
// notification hooks and expiry handlers run inside the lock and may read, refill or clear the
// cache.
//
// Taking the write side while holding the read side gives up the read side while waiting, so two
// readers that both ask for the write side cannot deadlock; what was read before may have changed
// by the time the write side is held. Waiting writers keep new readers out, so a stream of readers
// cannot starve a writer; a thread that already reads may always read again.
class TMultiReadExclusiveWriteSynchronizer
{
public:
    TMultiReadExclusiveWriteSynchronizer() = default;
    TMultiReadExclusiveWriteSynchronizer(const TMultiReadExclusiveWriteSynchronizer&) = delete;
    TMultiReadExclusiveWriteSynchronizer&
    operator=(const TMultiReadExclusiveWriteSynchronizer&) = delete;

    void BeginRead();
    void EndRead();
    void BeginWrite();
    void EndWrite();

    class TReadGuard
    {
    public:
        explicit TReadGuard(TMultiReadExclusiveWriteSynchronizer& pLock) : fLock(pLock)
        {
            fLock.BeginRead();
        }
        ~TReadGuard() { fLock.EndRead(); }
        TReadGuard(const TReadGuard&) = delete;
        TReadGuard& operator=(const TReadGuard&) = delete;

    private:
        TMultiReadExclusiveWriteSynchronizer& fLock;
    };

    class TWriteGuard
    {
    public:
        explicit TWriteGuard(TMultiReadExclusiveWriteSynchronizer& pLock) : fLock(pLock)
        {
            fLock.BeginWrite();
        }
        ~TWriteGuard() { fLock.EndWrite(); }
        TWriteGuard(const TWriteGuard&) = delete;
        TWriteGuard& operator=(const TWriteGuard&) = delete;

    private:
        TMultiReadExclusiveWriteSynchronizer& fLock;
    };

private:
    std::mutex fMutex;
    std::condition_variable fChanged;
    // Read depth per thread that holds the read side.
    std::unordered_map<std::thread::id, int> fReaders;
    std::thread::id fWriter;
    int fWriteDepth = 0;
    int fWaitingWriters = 0;
};
