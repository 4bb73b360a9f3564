#pragma once

#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

// A few threads of an import's own that make the bookings of the rows ahead while the calling
// thread stores the rows before, one after the other. The threads take the rows in their order,
// at most a fixed number past the last row the calling thread has finished with, so that the
// rows' places can be reused and what is held stays small. Only the calling thread starts, waits,
// pauses and stops; the threads run work that touches no database, widget or log.
class TImportWorkers
{
public:
    // At most this many threads work beside the calling one: the calling thread stores the rows
    // one by one, and more threads make bookings faster than it can store them.
    static constexpr int cMaxWorkers = 4;

    explicit TImportWorkers(int pThreads);
    // Stops.
    ~TImportWorkers();
    TImportWorkers(const TImportWorkers&) = delete;
    TImportWorkers& operator=(const TImportWorkers&) = delete;

    // Runs pWork(i) for every i from 0 to pCount - 1 on the threads, never for a row pAhead or
    // more past the oldest row not yet released, and returns at once. pWork must not raise.
    void Start(int pCount, int pAhead, std::function<void(int)> pWork);
    // Returns when the work of row pIndex is done; what it wrote may then be read here. A row
    // that no thread has taken yet is done on the calling thread.
    void WaitFor(int pIndex);
    // The calling thread is done with row pIndex and every row before it: their work's places
    // may be written again.
    void Release(int pIndex);
    // Returns when no work runs, and starts none until Resume: for a change of what the work
    // reads.
    void Pause();
    void Resume();
    // Starts no more work and returns when the threads are done.
    void Stop();

    // The threads an import uses beside the calling one: one less than the processor cores the
    // process may run on (its CPU affinity), at most cMaxWorkers; 0 on a single core, where the
    // rows are made on the calling thread.
    static int DefaultCount();

private:
    void Run();

    // Rows a thread takes at once, and rows released at once: a thread that waits or wakes for
    // every row costs more than the row. Fewer rows are released at once where fewer may be
    // ahead: a step of more places than there are would keep the places from ever coming back.
    static constexpr int cChunk = 16;
    static constexpr int cReleaseStep = 64;
    int ReleaseStep() const { return std::min(cReleaseStep, fAhead / 2); }

    QThreadPool fPool;
    int fThreads = 1;
    std::function<void(int)> fWork;

    std::mutex fLock;
    // The threads wait here for rows they may take, the calling thread for a row's work or for
    // the threads to be idle.
    std::condition_variable fWorkersWake;
    std::condition_variable fCallerWake;
    int fCount = 0;
    int fAhead = 1;
    int fNext = 0;
    int fReleased = 0;
    int fBusy = 0;
    bool fPaused = false;
    bool fStopping = false;
    // The row the calling thread waits for, or -1.
    std::atomic<int> fAwaited{-1};
    // Per place (row modulo fAhead): 1 + the row whose work is done there.
    std::unique_ptr<std::atomic<int>[]> fDone;
};
