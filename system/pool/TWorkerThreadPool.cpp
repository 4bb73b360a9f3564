/*
 * Implements the global worker pool on top of TCustomThreadPool. AddWorkItem counts an item,
 * queues it, signals the new-work event and may start a worker. Each worker loops through
 * GetNextWorkItem, which dequeues under the pool lock and assigns the item to the worker in the
 * same step, and through WorkItemDone when the item ends. fWorkItemsCount covers items both queued
 * and running. When it falls to zero, DoAllWorkItemsDone posts one notification to the main
 * thread. Growth beyond the minimum is throttled by time and by the system processor load read
 * from /proc/stat.
 */
#include "system/pool/TWorkerThreadPool.h"

#include "core/utils/TSystem.h"
#include "system/pool/TDelayedProcedure.h"
#include "system/pool/TThreadPoolLink.h"
#include "system/pool/TWorkerThread.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <memory>
#include <system_error>
#include <thread>

namespace
{
constexpr quint64 cGrowthInterval = 400;    // ms between growth checks above the minimum
constexpr quint64 cCpuSampleInterval = 200; // ms between processor-load samples
constexpr int cIdleWaitSlice = 500;         // ms a worker waits for new work at a time

std::unique_ptr<TWorkerThreadPool>& GlobalHolder()
{
    // A function-local static, so the holder exists before the first use.
    static std::unique_ptr<TWorkerThreadPool> holder;
    return holder;
}

std::atomic<TWorkerThreadPool*> gGlobalInstance{nullptr};

void DestroyGlobalInstance()
{
    // The pointer is cleared first, so GlobalInstanceIfCreated returns null while the pool shuts
    // down.
    gGlobalInstance = nullptr;
    GlobalHolder().reset();
}

// Busy and total jiffies of all processors since boot, from the first line of /proc/stat.
bool ReadProcessorTimes(quint64& pIdle, quint64& pTotal)
{
    QFile file(QStringLiteral("/proc/stat"));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // simplified() collapses the runs of spaces in "cpu  user nice system idle iowait ..." so that
    // split gives one field per value.
    const QList<QByteArray> fields = file.readLine().simplified().split(' ');
    if (fields.size() < 5 || fields.first() != "cpu")
        return false;
    pTotal = 0;
    for (qsizetype i = 1; i < fields.size(); ++i)
        pTotal += fields.at(i).toULongLong();
    // idle and iowait
    pIdle = fields.at(4).toULongLong() + (fields.size() > 5 ? fields.at(5).toULongLong() : 0);
    return true;
}
} // namespace

TWorkerThreadPool::TWorkerThreadPool(bool pInitializeCOM) : fInitializeCOM(pInitializeCOM) {}

TWorkerThreadPool::~TWorkerThreadPool()
{
    Shutdown();
}

TWorkerThreadPool* TWorkerThreadPool::Instance()
{
    static std::once_flag created;
    // call_once makes concurrent first calls create exactly one pool, and later calls only read
    // the atomic pointer.
    std::call_once(created, [] {
        auto pool = std::make_unique<TWorkerThreadPool>(true);
        // Always an executable here, so the minimum is doubled.
        pool->SetMinWorkerThreads(std::max(QThread::idealThreadCount(), 2) * 2);
        // This runs after SetMinWorkerThreads, which may already have raised the maximum to the
        // minimum, and sets the maximum to twice the minimum. With 8 processors the minimum is 16
        // and the maximum 32.
        pool->SetMaxRunningThreads(2 * pool->MinWorkerThreads());
        gGlobalInstance = pool.get();
        GlobalHolder() = std::move(pool);
        // Stopped while Qt still runs, so that ending workers can still synchronise.
        if (QCoreApplication::instance())
            qAddPostRoutine(DestroyGlobalInstance);
    });
    return gGlobalInstance.load();
}

TWorkerThreadPool* TWorkerThreadPool::GlobalInstanceIfCreated()
{
    return gGlobalInstance.load();
}

void TWorkerThreadPool::AddWorkItem(const IWorkItemPtr& pWorkItem)
{
    if (!pWorkItem || fIsTerminating.load())
        return;
    // The count is raised before the item is visible in the queue, so a worker that finishes it at
    // once cannot push the count below the item.
    fWorkItemsCount.fetch_add(1);
    fWorkerItemsQueue.Add(pWorkItem);
    fNewWorkItemEvent.SetEvent();
    CheckAddNewWorkerThread();
}

IWorkItemPtr TWorkerThreadPool::QueueWorkItem(const std::function<void()>& pProcedure)
{
    return TDelayedProcedure::Create(pProcedure, 0, true);
}

int TWorkerThreadPool::TerminateWorkItems(qintptr pOnlyForTag, qintptr pOnlyForTagGroup,
                                          const TWorkItemClass& pOnlyForClass)
{
    if (fWorkItemsCount.load() == 0)
        return 0;
    // While the flag is set, AddWorkItem drops new items, and the guard below clears it again on
    // every way out.
    fIsTerminating = true;
    struct TResetTerminating
    {
        std::atomic<bool>& Flag;
        ~TResetTerminating() { Flag = false; }
    } resetTerminating{fIsTerminating};

    const bool anyFilter = pOnlyForTag != 0 || pOnlyForTagGroup != 0 || !pOnlyForClass.IsEmpty();
    // Clear is used when no filter is given because it empties the queue in one swap, without
    // testing each item.
    int count = anyFilter ? fWorkerItemsQueue.RemoveItemsWithTag(pOnlyForTag, pOnlyForTagGroup,
                                                                 pOnlyForClass)
                          : fWorkerItemsQueue.Clear();
    if (count > 0)
    {
        fTerminated = true;
        // fetch_sub returns the value before subtracting. For example, with 3 counted and 3
        // removed, 3 - 3 = 0, so nothing is running and the done event fires at once.
        if (fWorkItemsCount.fetch_sub(count) - count <= 0)
        {
            fWorkItemsCount = 0;
            fIsTerminating = false;
            DoAllWorkItemsDone();
            return count;
        }
    }
    std::lock_guard guard(fLock);
    // The walk over the workers runs under the pool lock, which GetNextWorkItem also holds while
    // it moves an item from the queue to a worker.
    for (qsizetype i = fThreads.size() - 1; i >= 0; --i)
    {
        if (auto* worker = dynamic_cast<TWorkerThread*>(fThreads.at(i)))
        {
            if (worker->TerminateWorkItem(pOnlyForTag, pOnlyForTagGroup, pOnlyForClass))
                ++count;
        }
    }
    return count;
}

bool TWorkerThreadPool::ContainsWorkItem(qintptr pTag, qintptr pGroupTag,
                                         const TWorkItemClass& pClass) const
{
    // The queue is checked first, under its own lock. An item that moves to a worker between the
    // two checks may therefore be missed.
    if (fWorkerItemsQueue.ContainsWorkItem(pTag, pGroupTag, pClass))
        return true;
    std::lock_guard guard(fLock);
    for (TQuorThread* thread : fThreads)
    {
        auto* worker = dynamic_cast<TWorkerThread*>(thread);
        const IWorkItemPtr item = worker ? worker->WorkItem() : nullptr;
        if (item && WorkItemMatches(*item, pTag, pGroupTag, pClass))
            return true;
    }
    return false;
}

bool TWorkerThreadPool::WorkActive() const
{
    return fWorkItemsCount.load() > 0 || fAllWorkItemsDoneEventCount.load() > 0;
}

int TWorkerThreadPool::ActiveThreadCount() const
{
    std::lock_guard guard(fLock);
    int result = 0;
    for (TQuorThread* thread : fThreads)
    {
        auto* worker = dynamic_cast<TWorkerThread*>(thread);
        if (worker && worker->WorkItem())
            ++result;
    }
    return result;
}

void TWorkerThreadPool::SetMaxCpuUsage(int pValue)
{
    // Values are kept within 0 to 100. With 0, the load test never lets the pool grow beyond the
    // minimum.
    fMaxCpuUsage = std::clamp(pValue, 0, 100);
}

void TWorkerThreadPool::SetMinWorkerThreads(int pValue)
{
    fMinWorkerThreads = pValue;
    // The maximum is raised so that it never lies below the minimum.
    if (MaxRunningThreads() < pValue)
        SetMaxRunningThreads(pValue);
    CheckAddNewWorkerThread();
}

void TWorkerThreadPool::SetOnAllWorkItemsDone(TPoolNotifyEvent pValue)
{
    std::lock_guard guard(fLock);
    fOnAllWorkItemsDone = std::move(pValue);
}

void TWorkerThreadPool::SetOnNewThread(TNewThreadEvent pValue)
{
    std::lock_guard guard(fLock);
    fOnNewThread = std::move(pValue);
}

int TWorkerThreadPool::GetCPUUsage()
{
    static std::mutex lock;
    static quint64 lastSampleTick = 0;
    static quint64 previousIdle = 0;
    static quint64 previousTotal = 0;
    static double lastSample = 0;

    std::lock_guard guard(lock);
    const quint64 now = TSystem::TickCount();
    // When the last read is 200 ms old or less, the stored sample is returned without reading
    // /proc/stat.
    if (lastSampleTick == 0 || now - lastSampleTick > cCpuSampleInterval)
    {
        lastSampleTick = now;
        quint64 idle = 0;
        quint64 total = 0;
        if (!ReadProcessorTimes(idle, total))
            lastSample = -1;
        else if (total > previousTotal)
        {
            // The first sample compares with boot, which gives the average load since then.
            const double dIdle = double(idle - previousIdle);
            const double dTotal = double(total - previousTotal);
            // The 0.5 rounds to the nearest percent on truncation. For example, 30 idle out of 200
            // ticks gives 100 - 15 + 0.5 = 85.5, returned as 85.
            lastSample = 100.0 - dIdle / dTotal * 100.0 + 0.5;
            previousIdle = idle;
            previousTotal = total;
        }
        // Two reads within one kernel tick carry no news: the last sample stands.
    }
    return lastSample < 0 ? 0 : int(lastSample);
}

void TWorkerThreadPool::RemoveThread(TQuorThread* pThread)
{
    TCustomThreadPool::RemoveThread(pThread);
    // An ending worker may leave queued items behind, so replacement is checked.
    if (QueueLength() > 0)
        CheckAddNewWorkerThread();
}

void TWorkerThreadPool::TerminateThreads(bool pForce)
{
    // The first, non-forced call stops the threads before the items are cancelled. Waking the
    // event then lets waiting workers see their terminate flag.
    TCustomThreadPool::TerminateThreads(false);
    TerminateWorkItems(0, 0, {});
    fNewWorkItemEvent.SetEvent();
    TCustomThreadPool::TerminateThreads(pForce);
    if (pForce)
    {
        fWorkerItemsQueue.Clear();
        // After a forced stop, no running item is waited for, so the count is reset and the done
        // event raised if anything was still counted.
        if (fWorkItemsCount.exchange(0) != 0)
            DoAllWorkItemsDone();
    }
    ServiceMainThread();
}

void TWorkerThreadPool::DoNewThread(TQuorThread* pThread)
{
    // The handler is copied under the lock and called outside it, so it may call back into the
    // pool.
    TNewThreadEvent handler;
    {
        std::lock_guard guard(fLock);
        handler = fOnNewThread;
    }
    if (handler)
        handler(this, pThread);
}

void TWorkerThreadPool::DoThreadEnd(TQuorThread* pThread) {}

void TWorkerThreadPool::CheckAddNewWorkerThread()
{
    const quint64 now = TSystem::TickCount();
    const quint64 last = fLastCheckAddNewWorkerThread.load();
    // At or below the minimum, every call goes on to the check. Above it, a call within 400 ms of
    // the last completed check returns at once, and a tick count that went backwards counts as
    // within.
    if ((now < last || now - last < cGrowthInterval) && Count() > MinWorkerThreads())
        return;
    {
        std::lock_guard guard(fLock);
        const int threads = int(fThreads.size());
        if (threads < MaxRunningThreads() && QueueLength() > 0 && !fTerminated.load())
        {
            // Growth beyond the minimum stops while the load is at or above MaxCpuUsage.
            if (threads >= MinWorkerThreads() && GetCPUUsage() >= MaxCpuUsage())
                fTerminated = false;
            else
            {
                auto* thread = new TWorkerThread(this);
                try
                {
                    AddThread(thread);
                    fTerminated = false;
                }
                catch (const std::system_error&)
                {
                    fThreads.removeOne(thread);
                    delete thread;
                    if (fThreads.isEmpty())
                        throw;
                }
            }
        }
    }
    fLastCheckAddNewWorkerThread = TSystem::TickCount();
}

IWorkItemPtr TWorkerThreadPool::GetNextWorkItem(TWorkerThread* pThread)
{
    // The item goes from the queue to the worker under the pool lock, so that TerminateWorkItems,
    // which walks the workers under that lock after it emptied the queue, finds it in one place
    // or the other and never misses it on its way.
    auto dequeue = [this, pThread] {
        std::lock_guard guard(fLock);
        IWorkItemPtr result =
            UseLIFO() ? fWorkerItemsQueue.DequeueLast() : fWorkerItemsQueue.DequeueFirst();
        if (result)
            pThread->SetWorkItem(result);
        return result;
    };
    // The base Terminated() is used so that a paused worker is not held here.
    if (pThread->TThread::Terminated())
        return nullptr;
    IWorkItemPtr item = dequeue();
    const quint64 waitStart = TSystem::TickCount();
    while (!item)
    {
        const quint64 now = TSystem::TickCount();
        // An idle worker ends once it has waited longer than MaxIdleTime, which is 60 s unless
        // changed. It first ends itself and then returns null.
        if (now < waitStart || now - waitStart > MaxIdleTime())
        {
            pThread->Terminate();
            return nullptr;
        }
        // Waiting in 500 ms slices bounds how late a terminate request or the idle limit is
        // noticed.
        fNewWorkItemEvent.WaitFor(cIdleWaitSlice);
        if (pThread->TThread::Terminated())
            return nullptr;
        item = dequeue();
    }
    // The event wakes one worker; the next one is woken for what is left.
    if (QueueLength() > 0)
        fNewWorkItemEvent.SetEvent();
    // Each item that is taken may start one more worker while the queue is still non-empty.
    CheckAddNewWorkerThread();
    return item;
}

void TWorkerThreadPool::WorkItemDone()
{
    int count = fWorkItemsCount.load();
    // Never below zero: a forced stop may have zeroed the count before a late item ended.
    while (count > 0 && !fWorkItemsCount.compare_exchange_weak(count, count - 1))
    {}
    // count holds the value before the decrement, so 1 means this item brought the count to zero.
    // A count already at 0 neither changes nor fires the event.
    if (count == 1)
        DoAllWorkItemsDone();
}

void TWorkerThreadPool::DoAllWorkItemsDone()
{
    {
        std::lock_guard guard(fLock);
        if (!fOnAllWorkItemsDone)
            return;
    }
    // Only the first of overlapping calls posts a notification, and the counter stays raised until
    // the main thread handles it, which WorkActive reports as activity.
    if (fAllWorkItemsDoneEventCount.fetch_add(1) != 0)
    {
        fAllWorkItemsDoneEventCount.fetch_sub(1);
        return;
    }
    QueueToMainThread([](TCustomThreadPool* pPool) {
        auto* pool = static_cast<TWorkerThreadPool*>(pPool);
        // The counter is lowered before the handler runs, so work that the handler queues and that
        // ends can post the next notification.
        pool->fAllWorkItemsDoneEventCount.fetch_sub(1);
        TPoolNotifyEvent handler;
        {
            std::lock_guard guard(pool->fLock);
            handler = pool->fOnAllWorkItemsDone;
        }
        if (handler)
            handler(pool);
        // The flag that TerminateWorkItems set, and that blocks growth in CheckAddNewWorkerThread,
        // is cleared only here, after the handler has run.
        pool->fTerminated = false;
    });
}
