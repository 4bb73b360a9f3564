/*
 * Keeps a locked list of threads that end and free themselves, and stops them within a time limit.
 * AddThread gives a thread the shared link and starts it while the count stays within
 * MaxRunningThreads. As the thread ends it calls ThreadTerminated, which runs the per-thread
 * handler on the main thread and then RemoveThread, which drops the thread and, for the last one,
 * queues the all-terminated handler. TerminateThreads and TerminateThreadAndWait ask threads to
 * end and poll the list, running the main thread's hand-overs while they wait; Shutdown cuts the
 * link so that later queued calls no longer reach the pool.
 */
#include "system/pool/TCustomThreadPool.h"

#include "core/log/TCommonMessageManager.h"
#include "core/utils/TSystem.h"
#include "system/pool/TQuorThread.h"
#include "system/pool/TThreadPoolLink.h"
#include "system/pool/TWorkerThread.h"

#include <QThread>

#include <thread>

// The default limit scales with the cores: 8 reported cores give 8 * 3 + 2 = 26 threads running at
// once.
TCustomThreadPool::TCustomThreadPool()
    : fLink(std::make_shared<TThreadPoolLink>(this)),
      fMaxRunningThreads(QThread::idealThreadCount() * 3 + 2)
{}

TCustomThreadPool::~TCustomThreadPool()
{
    Shutdown();
}

void TCustomThreadPool::Shutdown()
{
    if (fShutDown)
        return;
    fShutDown = true;
    TerminateThreads(true);
    // The link is cut only after the threads have been stopped, so queued main-thread calls that
    // run later find no pool.
    fLink->Cut();
}

int TCustomThreadPool::Count() const
{
    std::lock_guard guard(fLock);
    return int(fThreads.size());
}

bool TCustomThreadPool::ThreadsActive() const
{
    return Count() > 0;
}

bool TCustomThreadPool::ThreadExists(TQuorThread* pThread) const
{
    std::lock_guard guard(fLock);
    return ContainsThread(pThread);
}

bool TCustomThreadPool::ContainsThread(TQuorThread* pThread) const
{
    return fThreads.contains(pThread);
}

TQuorThread* TCustomThreadPool::GetThread(int pIndex) const
{
    std::lock_guard guard(fLock);
    return fThreads.value(pIndex, nullptr);
}

int TCustomThreadPool::AddThread(TQuorThread* pThread)
{
    std::lock_guard guard(fLock);
    fThreads.append(pThread);
    pThread->fThreadPool = fLink;
    pThread->SetPriority(Priority());
    // Only a suspended thread is started, and only while the list holds no more threads than the
    // limit: with a limit of 26, the 27th thread added stays suspended.
    if (pThread->Suspended() && fThreads.size() <= MaxRunningThreads())
        pThread->Start();
    // The index is the thread's position when it was added; removing earlier threads shifts it.
    return int(fThreads.size()) - 1;
}

void TCustomThreadPool::ThreadTerminated(TQuorThread* pThread)
{
    // The handler runs before the removal, so it still sees the thread in the pool.
    DoThreadTerminated(pThread);
    RemoveThread(pThread);
}

void TCustomThreadPool::DoThreadTerminated(TQuorThread* pThread)
{
    TPoolThreadNotifyEvent handler;
    {
        std::lock_guard guard(fLock);
        handler = fOnThreadTerminated;
    }
    // Synchronize waits for the main thread, so the lock is not held across it; a main-thread pool
    // call that needs the lock would otherwise wait on this thread.
    if (handler)
        TThread::Synchronize([&] { handler(pThread); });
}

void TCustomThreadPool::RemoveThread(TQuorThread* pThread)
{
    bool finished = false;
    {
        std::lock_guard guard(fLock);
        if (!ContainsThread(pThread))
            return;
        finished = pThread->IsFinished();
    }
    // A thread that is still running is only asked to end and waited for; it leaves the list
    // through its own ThreadTerminated call as it ends.
    if (!finished)
    {
        TerminateThreadAndWait(pThread);
        return;
    }
    bool nowEmpty = false;
    {
        std::lock_guard guard(fLock);
        // This is true only for the call that removed the thread and left the list empty, so two
        // removals cannot both report the pool as empty.
        nowEmpty = fThreads.removeOne(pThread) && fThreads.isEmpty();
    }
    if (!nowEmpty)
        return;
    bool notify = false;
    {
        std::lock_guard guard(fLock);
        notify = bool(fOnAllThreadsTerminated);
    }
    if (notify)
        QueueToMainThread([](TCustomThreadPool* pPool) {
            TPoolNotifyEvent handler;
            {
                std::lock_guard guard(pPool->fLock);
                handler = pPool->fOnAllThreadsTerminated;
            }
            if (handler)
                handler(pPool);
        });
    fTerminated = false;
}

void TCustomThreadPool::QueueToMainThread(std::function<void(TCustomThreadPool*)> pMethod)
{
    // The queued call keeps only the link alive; once Shutdown has cut it, the call finds no pool
    // and skips pMethod.
    std::shared_ptr<TThreadPoolLink> link = fLink;
    TThread::Queue([link, pMethod] {
        TThreadPoolLink::TAccess pool(link.get());
        if (pool)
            pMethod(pool.Get());
    });
}

void TCustomThreadPool::TerminateThreads(bool pForce)
{
    {
        std::lock_guard guard(fLock);
        if (fThreads.isEmpty())
            return;
        fTerminated = true;
        for (qsizetype i = fThreads.size() - 1; i >= 0; --i)
        {
            TQuorThread* thread = fThreads.at(i);
            if (auto* worker = dynamic_cast<TWorkerThread*>(thread))
                worker->Terminate();
            else
                thread->TThread::Terminate();
            // A suspended thread is started after it has been told to end, so it can run far
            // enough to see the request and leave the list.
            if (thread->Suspended())
                thread->Start();
        }
    }
    if (pForce)
    {
        // With force, a short pause lets the threads react and pending hand-overs are run. Then
        // each first thread is waited for until the list is empty; TerminateThreadAndWait returns
        // once the thread has left or been given up, so this loop ends.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ServiceMainThread();
        for (;;)
        {
            TQuorThread* first = nullptr;
            {
                std::lock_guard guard(fLock);
                if (fThreads.isEmpty())
                    break;
                first = fThreads.first();
            }
            TerminateThreadAndWait(first);
            // A thread that has finished but not yet left the list returns at once; give it
            // the moment it needs instead of spinning.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // Both paths end by running the hand-overs that ending threads asked for in the meantime.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ServiceMainThread();
}

void TCustomThreadPool::ServiceMainThread()
{
    if (!TThread::IsMainThread())
        return;
    // A failing hand-over must not stop the pool from being torn down.
    try
    {
        TThread::CheckSynchronize(0);
    }
    catch (...)
    {}
}

void TCustomThreadPool::TerminateThreadAndWait(TQuorThread* pThread)
{
    fTerminated = true;
    {
        // The thread object is only touched while it is in the list: a thread leaves the list
        // under the lock before it frees itself.
        std::lock_guard guard(fLock);
        if (!ContainsThread(pThread) || pThread->IsFinished())
        {
            // A finished thread may still be waiting in Synchronize before it leaves the list, so
            // the main thread runs pending hand-overs even here.
            if (TThread::IsMainThread())
                TThread::CheckSynchronize(0);
            return;
        }
        if (auto* worker = dynamic_cast<TWorkerThread*>(pThread))
            worker->TThread::Terminate();
        else
            pThread->TThread::Terminate();
        if (pThread->Suspended())
            pThread->Start();
    }
    // With the default limit of 3000 ms, the thread is checked about every 10 ms, roughly 300
    // times, before it is given up.
    const quint64 start = TSystem::TickCount();
    for (;;)
    {
        {
            std::lock_guard guard(fLock);
            if (!ContainsThread(pThread))
                return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // On the main thread the wait has to run hand-overs itself; otherwise a thread waiting in
        // Synchronize, such as for the per-thread handler, could never leave the list.
        if (TThread::IsMainThread())
            TThread::CheckSynchronize(0);
        if (TSystem::TickCount() - start < MaxTimeUntilHardTerminate())
            continue;

        // The last check and the removal happen under one lock, so the thread cannot leave and
        // free itself between them.
        std::lock_guard guard(fLock);
        if (!ContainsThread(pThread))
            return;
        QString what;
        auto* worker = dynamic_cast<TWorkerThread*>(pThread);
        const IWorkItemPtr item = worker ? worker->WorkItem() : nullptr;
        if (item)
            what = QStringLiteral("worker thread with work item %1").arg(item->ClassName());
        else
            what = QStringLiteral("thread %1").arg(pThread->ThreadID());
        TCommonMessageManager::WriteWarning(
            QStringLiteral("TCustomThreadPool.TerminateThreadAndWait: giving up %1; it did not "
                           "end within %2 ms and frees itself when it does.")
                .arg(what)
                .arg(MaxTimeUntilHardTerminate()));
        // Once it is out of the list, the thread is no longer waited for, and the forced loop in
        // TerminateThreads moves on to the next one.
        fThreads.removeOne(pThread);
        pThread->Abandon();
        return;
    }
}

void TCustomThreadPool::SetMaxRunningThreads(int pValue)
{
    // exchange stores the new limit and returns the old one; an unchanged limit leaves the threads
    // alone.
    if (fMaxRunningThreads.exchange(pValue) == pValue)
        return;
    std::lock_guard guard(fLock);
    // Running threads beyond the new limit, in list order, are told to end; suspended ones are
    // then started until the limit is filled. Lowering 26 to 4 with 6 running ends the 5th and
    // 6th, while raising 4 to 10 with 4 running and 3 suspended starts all 3.
    int running = 0;
    for (TQuorThread* thread : std::as_const(fThreads))
    {
        if (thread->Suspended())
            continue;
        if (running < pValue)
            ++running;
        else
            thread->TThread::Terminate();
    }
    for (TQuorThread* thread : std::as_const(fThreads))
    {
        if (running >= pValue)
            break;
        if (thread->Suspended())
        {
            thread->Start();
            ++running;
        }
    }
}

void TCustomThreadPool::SetPaused(bool pValue)
{
    std::lock_guard guard(fLock);
    if (fPaused.load() == pValue)
        return;
    for (TQuorThread* thread : std::as_const(fThreads))
        thread->SetPaused(pValue);
    fPaused = pValue;
}

void TCustomThreadPool::SetPriority(TThreadPriority pValue)
{
    if (fPriority.load() == pValue)
        return;
    std::lock_guard guard(fLock);
    for (TQuorThread* thread : std::as_const(fThreads))
        thread->SetPriority(pValue);
    // The stored value is what AddThread gives to threads added later.
    fPriority = pValue;
}

void TCustomThreadPool::SetOnThreadTerminated(TPoolThreadNotifyEvent pValue)
{
    // The handlers are set under the lock because their readers copy them under it.
    std::lock_guard guard(fLock);
    fOnThreadTerminated = std::move(pValue);
}

void TCustomThreadPool::SetOnAllThreadsTerminated(TPoolNotifyEvent pValue)
{
    std::lock_guard guard(fLock);
    fOnAllThreadsTerminated = std::move(pValue);
}
