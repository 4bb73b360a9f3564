/*
 * Implements a worker thread that is either joined or frees itself, plus a queue that hands calls
 * over to the main thread. Start spawns a std::thread running Run. Run records the kernel id and
 * priority, calls Execute and keeps what escapes it, calls DoTerminate through Synchronize, then
 * sets fRunEnded under fStateLock and deletes the object when FreeOnTerminate is set. Synchronize
 * and Queue push requests onto a global queue guarded by gSyncLock; CheckSynchronize on the main
 * thread swaps it out, runs each request and wakes waiting callers through gSyncChanged. WaitFor
 * on the main thread keeps draining that queue, so an ending thread blocked in Synchronize can
 * still finish.
 */
#include "core/utils/TThread.h"

#include "core/log/TCommonMessageManager.h"

#include <QCoreApplication>
#include <QThread>

#include <deque>

#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace
{
// The thread that ran the program's start-up; the main thread before an application exists.
const std::thread::id gStartupThread = std::this_thread::get_id();

// Set at the start of Run and cleared at its end; null on the main thread and on threads this
// class did not start.
thread_local TThread* gCurrentThread = nullptr;

// Set by TerminateApplication, or by aboutToQuit once WatchApplicationEnd has connected; only
// ResetApplicationTerminated clears it.
std::atomic<bool> gApplicationTerminated{false};

// One pending main-thread call. A synchronous one is waited for by its caller.
struct TSyncRequest
{
    TProc Method;
    bool Wait = false;
    // Written under gSyncLock; the waiting Synchronize caller tests it under the same lock as its
    // wait predicate.
    bool Done = false;
    // Filled only for a waited request, so Synchronize can rethrow on its own thread what Method
    // threw on the main thread.
    std::exception_ptr Error;
};

std::mutex gSyncLock;
std::condition_variable gSyncChanged;
// Shared pointers keep a request alive for both the main thread that runs it and the Synchronize
// caller that waits on it, whichever lets go last.
std::deque<std::shared_ptr<TSyncRequest>> gSyncQueue;

// Lets Qt's event loop run the pending calls when the main thread is not waiting itself.
void WakeMainThread()
{
    // Without an application object nothing is posted; the calls then run only when main-thread
    // code calls CheckSynchronize itself.
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            app, [] { TThread::CheckSynchronize(0); }, Qt::QueuedConnection);
}

void PostRequest(const std::shared_ptr<TSyncRequest>& pRequest)
{
    {
        std::lock_guard guard(gSyncLock);
        gSyncQueue.push_back(pRequest);
    }
    // Notified after the lock is released; this wakes a main thread that waits in CheckSynchronize
    // with a timeout.
    gSyncChanged.notify_all();
    WakeMainThread();
}

void WatchApplicationEnd()
{
    static std::once_flag connected;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    // Connects at most once; a call made before the application exists returns before call_once,
    // so a later call can still connect.
    std::call_once(connected, [app] {
        QObject::connect(app, &QCoreApplication::aboutToQuit,
                         [] { gApplicationTerminated = true; });
    });
}

// Maps to Linux nice values, where lower means more CPU: tpIdle gives 19, tpNormal 0,
// tpTimeCritical -15; a value outside the enumeration gives 0.
int NiceValue(TThreadPriority pPriority)
{
    switch (pPriority)
    {
    case tpIdle:
        return 19;
    case tpLowest:
        return 15;
    case tpLower:
        return 5;
    case tpNormal:
        return 0;
    case tpHigher:
        return -5;
    case tpHighest:
        return -10;
    case tpTimeCritical:
        return -15;
    }
    return 0;
}
} // namespace

TThread::TThread(bool pCreateSuspended)
{
    if (!pCreateSuspended)
        Start();
}

TThread::~TThread()
{
    // Not joinable when never started or when already detached for FreeOnTerminate.
    if (fThread.joinable())
    {
        // Deleting a running thread object asks it to end and waits, as nothing may run on a
        // freed object.
        if (fThread.get_id() != std::this_thread::get_id())
        {
            // From another thread: ask, wait for Run to end, then join; on the thread itself the
            // std::thread is detached instead, as a thread cannot join itself.
            Terminate();
            WaitFor();
            fThread.join();
        }
        else
            fThread.detach();
    }
}

void TThread::Start()
{
    // The lock makes concurrent Start calls spawn at most one thread.
    std::lock_guard guard(fStateLock);
    if (fStarted.load())
        return;
    // Raises std::system_error when the system has no thread left; the object stays unstarted.
    fThread = std::thread([this] { Run(); });
    fStarted = true;
    // A self-freeing thread is detached at once, since nobody joins it and its destructor then
    // finds it not joinable.
    if (fFreeOnTerminate)
        fThread.detach();
}

void TThread::Terminate()
{
    fTerminated = true;
}

void TThread::WaitFor()
{
    std::unique_lock guard(fStateLock);
    if (!fStarted.load())
        return;
    const bool onMain = IsMainThread();
    while (!fRunEnded)
    {
        if (!onMain)
        {
            fEnded.wait(guard);
            continue;
        }
        // The ending thread may wait in Synchronize for us.
        fEnded.wait_for(guard, std::chrono::milliseconds(10));
        // The lock is dropped so the ending thread can take fStateLock to set fRunEnded while this
        // thread runs pending calls; each round waits at most 10 ms.
        guard.unlock();
        CheckSynchronize(0);
        guard.lock();
    }
}

void TThread::Abandon()
{
    std::unique_lock guard(fStateLock);
    // When nothing will run on the object any more it is deleted here; otherwise Run deletes it at
    // its end, as Run reads fFreeOnTerminate under the same lock.
    if (fRunEnded || !fStarted.load())
    {
        guard.unlock();
        delete this;
        return;
    }
    fFreeOnTerminate = true;
    if (fThread.joinable())
        fThread.detach();
}

bool TThread::FreeOnTerminate() const
{
    std::lock_guard guard(fStateLock);
    return fFreeOnTerminate;
}

void TThread::SetFreeOnTerminate(bool pValue)
{
    std::lock_guard guard(fStateLock);
    fFreeOnTerminate = pValue;
    // Detached only while Run has not ended; once Run has ended it has already read the flag as
    // false, so the owner still deletes the object and the destructor joins.
    if (pValue && fThread.joinable() && !fRunEnded)
        fThread.detach();
}

void TThread::SetPriority(TThreadPriority pValue)
{
    fPriority = pValue;
    ApplyPriority();
}

void TThread::ApplyPriority()
{
    // Zero until Run stores the kernel id; SetPriority before the start only records the value,
    // and Run applies it.
    const quint64 id = fThreadID.load();
    if (id == 0)
        return;
    // Raising the priority needs a privilege most users lack; the thread then keeps its priority.
    ::setpriority(PRIO_PROCESS, id_t(id), NiceValue(fPriority.load()));
}

std::exception_ptr TThread::FatalException() const
{
    std::lock_guard guard(fStateLock);
    return fFatalException;
}

void TThread::DoTerminate()
{
    if (fOnTerminate)
        Synchronize([this] { fOnTerminate(this); });
}

void TThread::Run()
{
    gCurrentThread = this;
    fThreadID = CurrentThreadID();
    if (fPriority.load() != tpNormal)
        ApplyPriority();
    // A thread terminated before it ran skips Execute but still goes through DoTerminate and the
    // end handling.
    if (!fTerminated.load())
    {
        try
        {
            Execute();
        }
        catch (const std::exception& e)
        {
            {
                std::lock_guard guard(fStateLock);
                fFatalException = std::current_exception();
            }
            TCommonMessageManager::WriteError(QStringLiteral("TThread.Execute: thread %1 ended by "
                                                             "an exception")
                                                  .arg(fThreadID.load()),
                                              e);
        }
        catch (...)
        {
            {
                std::lock_guard guard(fStateLock);
                fFatalException = std::current_exception();
            }
            // Whatever was thrown, the end of the thread is on record.
            TCommonMessageManager::WriteError(
                QStringLiteral("TThread.Execute: thread %1 ended by an exception of unknown type")
                    .arg(fThreadID.load()));
        }
    }
    // Set before DoTerminate, so the OnTerminate handler already sees Finished as true.
    fFinished = true;
    // An exception from DoTerminate, including one the handler raised on the main thread and
    // Synchronize rethrew, must not stop the end handling below.
    try
    {
        DoTerminate();
    }
    catch (const std::exception& e)
    {
        TCommonMessageManager::WriteError(QStringLiteral("TThread.DoTerminate"), e);
    }
    catch (...)
    {}
    // fRunEnded and the free decision are taken in one step under fStateLock, so Abandon and
    // SetFreeOnTerminate find either a finished run, which they handle, or a running one that will
    // free itself.
    bool freeSelf = false;
    {
        std::lock_guard guard(fStateLock);
        fRunEnded = true;
        freeSelf = fFreeOnTerminate;
        fEnded.notify_all();
    }
    gCurrentThread = nullptr;
    if (freeSelf)
        delete this;
}

void TThread::Synchronize(const TProc& pMethod)
{
    // Runs directly on the main thread; queuing there would wait forever, because only this thread
    // drains the queue.
    if (IsMainThread())
    {
        pMethod();
        return;
    }
    auto request = std::make_shared<TSyncRequest>();
    request->Method = pMethod;
    request->Wait = true;
    PostRequest(request);
    std::unique_lock guard(gSyncLock);
    // The predicate reads Done under gSyncLock, where CheckSynchronize sets it, so no wake-up is
    // lost.
    gSyncChanged.wait(guard, [&] { return request->Done; });
    if (request->Error)
        std::rethrow_exception(request->Error);
}

void TThread::Queue(const TProc& pMethod)
{
    if (IsMainThread())
    {
        try
        {
            pMethod();
        }
        catch (const std::exception& e)
        {
            TCommonMessageManager::WriteError(QStringLiteral("TThread.Queue"), e);
        }
        return;
    }
    auto request = std::make_shared<TSyncRequest>();
    request->Method = pMethod;
    // Wait stays false: nobody waits, and CheckSynchronize logs what Method throws.
    PostRequest(request);
}

bool TThread::CheckSynchronize(int pTimeout)
{
    if (!IsMainThread())
        return false;
    std::deque<std::shared_ptr<TSyncRequest>> pending;
    {
        std::unique_lock guard(gSyncLock);
        // Waits only when nothing is pending and a timeout was given; pTimeout 0 just drains what
        // is already there.
        if (gSyncQueue.empty() && pTimeout > 0)
            gSyncChanged.wait_for(guard, std::chrono::milliseconds(pTimeout),
                                  [] { return !gSyncQueue.empty(); });
        // The whole queue is swapped out, so calls run without gSyncLock and requests posted
        // meanwhile wait for the next round.
        pending.swap(gSyncQueue);
    }
    for (const std::shared_ptr<TSyncRequest>& request : pending)
    {
        try
        {
            request->Method();
        }
        catch (const std::exception& e)
        {
            if (request->Wait)
                request->Error = std::current_exception();
            else
                TCommonMessageManager::WriteError(QStringLiteral("TThread.CheckSynchronize"), e);
        }
        catch (...)
        {
            // For a queued request an exception of unknown type is dropped without a log entry.
            if (request->Wait)
                request->Error = std::current_exception();
        }
        if (request->Wait)
        {
            std::lock_guard guard(gSyncLock);
            request->Done = true;
        }
    }
    // Wakes the Synchronize callers whose Done was set in the loop above.
    if (!pending.empty())
        gSyncChanged.notify_all();
    return !pending.empty();
}

int TThread::PendingCalls()
{
    std::lock_guard guard(gSyncLock);
    return int(gSyncQueue.size());
}

bool TThread::IsMainThread()
{
    // With an application, the main thread is the one that owns it; before that, the thread that
    // ran static initialisation.
    if (QCoreApplication* app = QCoreApplication::instance())
        return QThread::currentThread() == app->thread();
    return std::this_thread::get_id() == gStartupThread;
}

quint64 TThread::CurrentThreadID()
{
    // The kernel thread id, which setpriority accepts as a PRIO_PROCESS target meaning this one
    // thread.
    return quint64(::syscall(SYS_gettid));
}

TThread* TThread::CurrentThread()
{
    return gCurrentThread;
}

void TThread::NameThreadForDebugging(const QString& pName)
{
    // The main thread's name is the process name that ps and top show; it stays the program's.
    if (IsMainThread())
        return;
    ::pthread_setname_np(::pthread_self(), pName.left(15).toUtf8().constData());
}

bool TThread::ApplicationTerminated()
{
    // Connects the aboutToQuit watch on the first query that finds an application.
    WatchApplicationEnd();
    return gApplicationTerminated.load();
}

void TThread::TerminateApplication()
{
    gApplicationTerminated = true;
    // Only the event loop quits; worker threads learn of it by polling ApplicationTerminated.
    QCoreApplication::quit();
}

void TThread::ResetApplicationTerminated()
{
    gApplicationTerminated = false;
}
