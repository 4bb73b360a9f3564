#pragma once

#include <QSemaphore>
#include <QThreadPool>

#include <atomic>
#include <functional>

// A few threads of an import's own that make the bookings of a window of rows while the calling
// thread stores the window before. Only the calling thread starts and waits; the threads run work
// that touches no database, widget or log, and finish it before Wait returns.
class TImportWorkers
{
public:
    // At most this many threads work beside the calling one: the calling thread stores the rows
    // one by one, and more threads make bookings faster than it can store them.
    static constexpr int cMaxWorkers = 4;

    explicit TImportWorkers(int pThreads);
    // Waits for the work started last.
    ~TImportWorkers();
    TImportWorkers(const TImportWorkers&) = delete;
    TImportWorkers& operator=(const TImportWorkers&) = delete;

    // Runs pWork(i) for every i from 0 to pCount - 1 on the threads and returns at once; pWork
    // must not raise. The work started before must be waited for.
    void Start(int pCount, std::function<void(int)> pWork);
    // Returns when the work started last is done; at once when none is running.
    void Wait();

    // The threads an import uses beside the calling one: one less than the processor cores the
    // process may run on (its CPU affinity), at most cMaxWorkers; 0 on a single core, where the
    // rows are made on the calling thread.
    static int DefaultCount();

private:
    QThreadPool fPool;
    int fThreads = 1;
    std::function<void(int)> fWork;
    int fCount = 0;
    std::atomic<int> fNext{0};
    // Released once by each thread that ran out of rows.
    QSemaphore fDone;
    int fRunning = 0;
};
