/*
 * Extends TThread with a pause flag that stalls Terminated() checks, a finished flag, a switch to
 * Linux's idle scheduling class and a link to the owning pool. When DoTerminate ends the thread,
 * it reports this to the pool through that link, whether termination completed or threw.
 */
#include "system/pool/TQuorThread.h"

#include "system/pool/TCustomThreadPool.h"
#include "system/pool/TThreadPoolLink.h"

#include <sched.h>
#include <thread>

TQuorThread::TQuorThread() : TQuorThread(-1) {}

TQuorThread::TQuorThread(qint32 pThreadId) : TThread(true), fThreadId(pThreadId)
{
    // With FreeOnTerminate set, the thread object is destroyed by the thread's end, so no one may
    // keep using the pointer once it has finished.
    SetFreeOnTerminate(true);
}

void TQuorThread::SetPaused(bool pValue)
{
    fPaused = pValue;
}

bool TQuorThread::Terminated() const
{
    // The loop is left early when termination is requested, so a paused thread can still be
    // stopped.
    while (fPaused.load() && !TThread::Terminated())
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return TThread::Terminated();
}

qint32 TQuorThread::ThreadId() const
{
    return fThreadId != -1 ? fThreadId : qint32(ThreadID());
}

void TQuorThread::SetBackgroundMode(bool pValue)
{
    // exchange returns the previous mode, so repeating the current mode makes no system call.
    if (fBackgroundMode.exchange(pValue) == pValue)
        return;
    // The idle scheduling class is Linux's background mode: the thread runs only on otherwise
    // idle processors. Leaving it may be refused to unprivileged users; the thread then stays.
    sched_param param{};
    ::sched_setscheduler(0, pValue ? SCHED_IDLE : SCHED_OTHER, &param);
}

TCustomThreadPool* TQuorThread::ThreadPool() const
{
    TThreadPoolLink::TAccess pool(fThreadPool.get());
    return pool.Get();
}

void TQuorThread::DoTerminate()
{
    // The flag is set before the base termination runs, so IsFinished is already true while the
    // termination handlers run.
    fIsFinished = true;
    try
    {
        TThread::DoTerminate();
    }
    catch (...)
    {
        // The pool is told also when the base termination throws, so it never keeps a thread that
        // ended, and the exception is then passed on.
        if (fThreadPool)
            ThreadTerminated();
        throw;
    }
    if (fThreadPool)
        ThreadTerminated();
}

void TQuorThread::ThreadTerminated()
{
    TThreadPoolLink::TAccess pool(fThreadPool.get());
    if (pool)
        pool->ThreadTerminated(this);
}
