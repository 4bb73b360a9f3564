#pragma once

#include <QString>
#include <QtGlobal>

#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class TThread;

// Scheduling priority of a thread, in the order the platform thread class defines it.
enum TThreadPriority : quint8
{
    tpIdle,
    tpLowest,
    tpLower,
    tpNormal,
    tpHigher,
    tpHighest,
    tpTimeCritical
};

using TProc = std::function<void()>;
using TThreadNotifyEvent = std::function<void(TThread* pSender)>;

// The program's thread class: a thread that runs Execute once, may be created suspended and
// started later, and may free itself when it ends. Besides it offers the hand-over to the main
// thread: Synchronize runs a call there and waits for it, Queue posts it without waiting, and
// CheckSynchronize (on the main thread) runs what is pending. Qt's event loop calls
// CheckSynchronize by itself; code that waits on the main thread calls it in its wait loop.
//
// A thread is never killed: Abandon gives up a thread that does not end in time, which then frees
// itself whenever Execute returns.
class TThread
{
public:
    explicit TThread(bool pCreateSuspended);
    virtual ~TThread();
    TThread(const TThread&) = delete;
    TThread& operator=(const TThread&) = delete;

    // Starts a thread that was created suspended; a second call does nothing.
    void Start();
    // Sets the terminate flag only; Execute is expected to poll it.
    void Terminate();
    // Waits until Execute returned; on the main thread pending synchronisations run meanwhile.
    void WaitFor();
    // Gives up waiting for a running thread: it frees itself when it ends. A thread that already
    // ended is freed at once. The caller must not use the object afterwards.
    void Abandon();

    // The terminate flag as set, without waiting.
    bool Terminated() const { return fTerminated.load(); }
    bool Finished() const { return fFinished.load(); }
    bool Suspended() const { return !fStarted.load(); }
    bool FreeOnTerminate() const;
    void SetFreeOnTerminate(bool pValue);
    // The kernel's id of the thread once it runs, 0 before.
    quint64 ThreadID() const { return fThreadID.load(); }
    TThreadPriority Priority() const { return fPriority.load(); }
    void SetPriority(TThreadPriority pValue);
    // The exception that escaped Execute, if any.
    std::exception_ptr FatalException() const;
    // Runs on the main thread (through Synchronize) when the thread ends.
    void SetOnTerminate(TThreadNotifyEvent pHandler) { fOnTerminate = std::move(pHandler); }

    // Runs pMethod on the main thread and waits; an exception it raises is raised again here.
    // On the main thread it runs at once.
    static void Synchronize(const TProc& pMethod);
    // Posts pMethod to the main thread without waiting; on the main thread it runs at once. An
    // exception it raises is written to the message log.
    static void Queue(const TProc& pMethod);
    // Main thread only: runs the pending calls; with pTimeout > 0 waits that many milliseconds
    // for one to arrive. True when something ran.
    static bool CheckSynchronize(int pTimeout = 0);
    // The calls posted to the main thread that have not run yet.
    static int PendingCalls();
    static bool IsMainThread();
    static quint64 CurrentThreadID();
    // The TThread object of the calling thread, or null for a thread not made by this class.
    static TThread* CurrentThread();
    // Names the calling thread for debuggers (the kernel keeps 15 characters).
    static void NameThreadForDebugging(const QString& pName);

    // True when the application was told to end (TerminateApplication or Qt's aboutToQuit).
    static bool ApplicationTerminated();
    // Tells the application to end: sets the flag and quits Qt's event loop.
    static void TerminateApplication();
    static void ResetApplicationTerminated();

    // Thread utilities.
    // Starts a self-freeing thread that runs pMethod; the reference is valid only while it runs.
    static TThread* StartMethodThread(const TProc& pMethod);
    // Asks the thread to end and waits up to pTimeout ms for its owner to clear pThread (which the
    // owner does when the thread ends). A thread still set then is abandoned, never killed, and
    // the variable is cleared.
    static void TerminateThreadWithTimeout(std::atomic<TThread*>& pThread, quint32 pTimeout);
    // Sleeps pMilliseconds in 50 ms steps (at least one), returning early when the calling thread
    // is told to terminate.
    static void SleepUnlessTerminated(qint32 pMilliseconds);
    // Main thread: ApplicationTerminated; any other thread: the Terminated flag of its TThread.
    static bool IsCurrentThreadTerminated();
    // The Windows priority class of a priority; EUnknownEnumException for a value outside the
    // enumeration.
    static quint32 ThreadPriorityToPriorityClass(TThreadPriority pPriority);
    // Display text of a priority; empty for a value outside the enumeration.
    static QString ThreadPriorityToText(TThreadPriority pPriority);

protected:
    virtual void Execute() = 0;
    // Runs on the ending thread after Execute; calls OnTerminate on the main thread.
    virtual void DoTerminate();

private:
    void Run();
    void ApplyPriority();

    std::atomic<bool> fTerminated{false};
    std::atomic<bool> fStarted{false};
    std::atomic<bool> fFinished{false};
    std::atomic<quint64> fThreadID{0};
    std::atomic<TThreadPriority> fPriority{tpNormal};
    TThreadNotifyEvent fOnTerminate;

    // Guards the end of the run against Abandon and SetFreeOnTerminate, so that exactly one side
    // frees the object.
    mutable std::mutex fStateLock;
    std::condition_variable fEnded;
    bool fFreeOnTerminate = false;
    bool fRunEnded = false;
    std::exception_ptr fFatalException;
    std::thread fThread;
};
