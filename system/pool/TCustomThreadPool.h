#pragma once

#include "core/utils/TThread.h"

#include <QList>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class TQuorThread;
class TThreadPoolLink;
class TCustomThreadPool;

using TPoolNotifyEvent = std::function<void(TCustomThreadPool* pSender)>;
using TPoolThreadNotifyEvent = std::function<void(TQuorThread* pThread)>;

// A list of self-freeing threads with a limit on how many run at once, a common priority, pausing,
// and stopping with a time limit. The list does not own its threads: a thread removes itself when
// it ends and frees itself. A thread that does not end within MaxTimeUntilHardTerminate is given up
// (never killed) and a warning is logged.
class TCustomThreadPool
{
public:
    TCustomThreadPool();
    virtual ~TCustomThreadPool();
    TCustomThreadPool(const TCustomThreadPool&) = delete;
    TCustomThreadPool& operator=(const TCustomThreadPool&) = delete;

    int Count() const;
    bool ThreadsActive() const;
    bool ThreadExists(TQuorThread* pThread) const;
    TQuorThread* GetThread(int pIndex) const;

    // Appends the thread, makes it the pool's, gives it the pool's priority and starts it when the
    // pool has room; returns its index.
    virtual int AddThread(TQuorThread* pThread);
    // A thread that has not finished is stopped and waited for instead.
    virtual void RemoveThread(TQuorThread* pThread);
    virtual void TerminateThreads(bool pForce);
    // Called by an ending thread of this pool.
    void ThreadTerminated(TQuorThread* pThread);

    quint32 MaxTimeUntilHardTerminate() const { return fMaxTimeUntilHardTerminate.load(); }
    void SetMaxTimeUntilHardTerminate(quint32 pValue) { fMaxTimeUntilHardTerminate = pValue; }
    int MaxRunningThreads() const { return fMaxRunningThreads.load(); }
    void SetMaxRunningThreads(int pValue);
    bool Terminated() const { return fTerminated.load(); }
    bool Paused() const { return fPaused.load(); }
    void SetPaused(bool pValue);
    TThreadPriority Priority() const { return fPriority.load(); }
    void SetPriority(TThreadPriority pValue);
    // Runs on the main thread, the ending thread waiting.
    void SetOnThreadTerminated(TPoolThreadNotifyEvent pValue);
    // Queued to the main thread when the last thread left the pool.
    void SetOnAllThreadsTerminated(TPoolNotifyEvent pValue);

protected:
    // Waits for the thread to leave the list; gives it up after MaxTimeUntilHardTerminate.
    void TerminateThreadAndWait(TQuorThread* pThread);
    void DoThreadTerminated(TQuorThread* pThread);
    // The same search as ThreadExists, for callers that hold the lock.
    bool ContainsThread(TQuorThread* pThread) const;
    // Stops every thread and cuts the threads' way back to the pool. The most derived destructor
    // calls it while its own members still exist; a second call does nothing.
    void Shutdown();
    // Runs pMethod on the main thread later, unless the pool is gone by then.
    void QueueToMainThread(std::function<void(TCustomThreadPool*)> pMethod);
    // On the main thread, runs the calls threads wait to hand over to it, so that a thread blocked
    // in Synchronize can finish while the pool waits for it; elsewhere it does nothing.
    static void ServiceMainThread();

    // Recursive like the critical section it stands for: the pool's own operations nest.
    mutable std::recursive_mutex fLock;
    QList<TQuorThread*> fThreads;
    std::atomic<bool> fTerminated{false};
    std::shared_ptr<TThreadPoolLink> fLink;

private:
    std::atomic<int> fMaxRunningThreads;
    std::atomic<bool> fPaused{false};
    std::atomic<TThreadPriority> fPriority{tpNormal};
    std::atomic<quint32> fMaxTimeUntilHardTerminate{3000};
    TPoolThreadNotifyEvent fOnThreadTerminated;
    TPoolNotifyEvent fOnAllThreadsTerminated;
    bool fShutDown = false;
};
