// The thread utilities of TThread: starting a method thread, stopping a thread with a time-out,
// pausing while watching for termination, and the priority conversions.
#include "core/utils/TThread.h"

#include "core/errors/Exceptions.h"
#include "core/utils/TMethodThread.h"
#include "core/utils/TSystem.h"

#include <QCoreApplication>

#include <thread>

TThread* TThread::StartMethodThread(const TProc& pMethod)
{
    // The new thread gets nullptr as its argument and is handed to the caller.
    return new TMethodThread<QObject*>(pMethod, nullptr);
}

void TThread::TerminateThreadWithTimeout(std::atomic<TThread*>& pThread, quint32 pTimeout)
{
    // A null pointer means there is no thread, or it is already gone, and nothing happens.
    TThread* thread = pThread.load();
    if (!thread)
        return;
    thread->Terminate();
    const quint64 start = TSystem::TickCount();
    // Checks about every 5 ms until pThread is cleared or pTimeout milliseconds have passed. The
    // unsigned difference stays correct because start is taken before the loop.
    while (TSystem::TickCount() - start < pTimeout)
    {
        if (!pThread.load())
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (IsMainThread())
            CheckSynchronize(0);
    }
    // exchange, not load, so only one caller takes the pointer. If the thread cleared it in the
    // meantime, nothing is abandoned.
    thread = pThread.exchange(nullptr);
    if (!thread)
        return;
    try
    {
        // Not killed: the thread frees itself whenever it ends (at once when it already has).
        thread->Abandon();
    }
    catch (...)
    {}
}

void TThread::SleepUnlessTerminated(qint32 pMilliseconds)
{
    const qint64 start = qint64(TSystem::TickCount());
    // Terminated is checked before each 50 ms sleep, and time after it. So the wait runs to the
    // next multiple of 50 ms: 120 ms returns after about 150. A value of 0 or less still sleeps
    // once.
    for (;;)
    {
        if (IsCurrentThreadTerminated())
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (start + pMilliseconds < qint64(TSystem::TickCount()))
            return;
    }
}

bool TThread::IsCurrentThreadTerminated()
{
    // The main thread is no TThread, so it follows the application's termination instead.
    if (IsMainThread())
        return ApplicationTerminated();
    const TThread* current = CurrentThread();
    // A thread that is not a TThread, where CurrentThread gives null, is never terminated.
    return current && current->fTerminated.load();
}

quint32 TThread::ThreadPriorityToPriorityClass(TThreadPriority pPriority)
{
    switch (pPriority)
    {
    case tpIdle:
        return 0x40;
    case tpLowest:
    // tpLowest and tpLower map to the same class.
    case tpLower:
        return 0x4000;
    case tpNormal:
        return 0x20;
    case tpHigher:
        return 0x8000;
    case tpHighest:
        return 0x80;
    case tpTimeCritical:
        return 0x100;
    }
    // Reached only with a value outside the enumeration.
    throw EUnknownEnumException(QStringLiteral("TThreadPriority"), QString::number(int(pPriority)));
}

QString TThread::ThreadPriorityToText(TThreadPriority pPriority)
{
    switch (pPriority)
    {
    case tpIdle:
        return QCoreApplication::translate("TThread", "Idle");
    case tpLowest:
        return QCoreApplication::translate("TThread", "Low");
    case tpLower:
        return QCoreApplication::translate("TThread", "Below normal");
    case tpNormal:
        return QCoreApplication::translate("TThread", "Normal");
    case tpHigher:
        return QCoreApplication::translate("TThread", "Above normal");
    case tpHighest:
        return QCoreApplication::translate("TThread", "High");
    case tpTimeCritical:
        return QCoreApplication::translate("TThread", "Realtime");
    }
    // A value outside the enumeration gives an empty text. The priority class conversion raises
    // instead.
    return {};
}
