#pragma once

#include "core/utils/TThread.h"

#include <atomic>
#include <memory>

class TCustomThreadPool;
class TThreadPoolLink;

// The base of the pool's threads (and of other long-lived threads of the program): a thread that
// is created suspended, frees itself when it ends, can be paused, and tells its pool when it ends.
class TQuorThread : public TThread
{
public:
    TQuorThread();
    explicit TQuorThread(qint32 pThreadId);

    bool Paused() const { return fPaused.load(); }
    virtual void SetPaused(bool pValue);
    // The terminate flag; while the thread is paused and not told to end, waits in 100 ms steps,
    // so loops that test it stand still.
    bool Terminated() const;
    bool IsFinished() const { return fIsFinished.load(); }
    // The id given at creation, or the kernel's thread id when none was given.
    qint32 ThreadId() const;
    bool BackgroundMode() const { return fBackgroundMode.load(); }
    // Called by the thread itself: background mode lowers its CPU and I/O priority.
    void SetBackgroundMode(bool pValue);
    // Null when the thread belongs to no pool.
    TCustomThreadPool* ThreadPool() const;

protected:
    void DoTerminate() override;
    virtual void ThreadTerminated();

    // Set by the pool when it takes the thread.
    std::shared_ptr<TThreadPoolLink> fThreadPool;

private:
    friend class TCustomThreadPool;

    std::atomic<bool> fIsFinished{false};
    std::atomic<bool> fPaused{false};
    std::atomic<bool> fBackgroundMode{false};
    qint32 fThreadId;
};
