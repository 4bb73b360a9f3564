/*
 * Runs items that it takes from the owning TWorkerThreadPool, reached through the shared pool link
 * so that a pool that is gone reads as null. Execute first announces the thread to the pool, then
 * loops: GetNextWorkItem waits for and assigns an item, DoWork runs, the optional completion
 * callback is synchronised to the main thread, and finish marks the item and tells the pool. The
 * current item sits under its own mutex, so the pool can inspect or cancel it from other threads.
 */
#include "system/pool/TWorkerThread.h"

#include "system/pool/TThreadPoolLink.h"
#include "system/pool/TWorkerThreadPool.h"

TWorkerThread::TWorkerThread(TWorkerThreadPool* pPool)
{
    // The base version is called because no item exists yet whose status could follow.
    TQuorThread::SetPaused(pPool->Paused());
}

void TWorkerThread::Terminate()
{
    TThread::Terminate();
    // An empty filter matches any item, so the current item, if there is one, is cancelled.
    TerminateWorkItem(0, 0, {});
}

bool TWorkerThread::TerminateWorkItem(qintptr pTag, qintptr pGroupTag, const TWorkItemClass& pClass)
{
    const IWorkItemPtr item = WorkItem();
    bool result = false;
    if (item && WorkItemMatches(*item, pTag, pGroupTag, pClass))
    {
        item->Terminate();
        result = true;
    }
    // A thread that is still suspended is started here, so that it can reach its loop and see the
    // terminate flag.
    if (Suspended())
        Start();
    return result;
}

void TWorkerThread::SetPaused(bool pValue)
{
    TQuorThread::SetPaused(pValue);
    const IWorkItemPtr item = WorkItem();
    // A cancellation that came while paused is kept.
    if (item && item->GetStatus() != TTaskStatus::Canceled)
        item->SetStatus(pValue ? TTaskStatus::Paused : TTaskStatus::Running);
}

IWorkItemPtr TWorkerThread::WorkItem() const
{
    std::lock_guard guard(fItemLock);
    return fWorkItem;
}

void TWorkerThread::SetWorkItem(const IWorkItemPtr& pItem)
{
    // previous is declared before the guard, so it is destroyed after the unlock, and the old
    // item's destructor runs without fItemLock.
    IWorkItemPtr previous;
    std::lock_guard guard(fItemLock);
    previous.swap(fWorkItem);
    fWorkItem = pItem;
}

void TWorkerThread::Execute()
{
    {
        TThreadPoolLink::TAccess pool(fThreadPool.get());
        if (!pool)
            return;
        auto* workerPool = static_cast<TWorkerThreadPool*>(pool.Get());
        NameThreadForDebugging(workerPool == TWorkerThreadPool::GlobalInstanceIfCreated()
                                   ? QStringLiteral("GlobalWorker")
                                   : QStringLiteral("TWorkerThread"));
        // This runs inside the access scope, so the pool cannot be cut while its new-thread
        // handler runs.
        workerPool->DoNewThread(this);
    }
    // Ends the item also when DoWork or its callback raised; the exception then ends the worker.
    auto finish = [this](const IWorkItemPtr& pItem) {
        // finish runs for every item that was taken, and it releases the item before WorkItemDone.
        // The pool's count therefore reaches zero only after the worker has let go of the item.
        if (pItem->GetStatus() != TTaskStatus::Canceled)
            pItem->SetStatus(TTaskStatus::Completed);
        SetWorkItem(nullptr);
        TThreadPoolLink::TAccess pool(fThreadPool.get());
        if (pool)
            static_cast<TWorkerThreadPool*>(pool.Get())->WorkItemDone();
    };
    auto threadEnd = [this] {
        TThreadPoolLink::TAccess pool(fThreadPool.get());
        if (pool)
            static_cast<TWorkerThreadPool*>(pool.Get())->DoThreadEnd(this);
    };
    try
    {
        // Terminated() blocks while the thread is paused, so a paused worker takes no new item.
        while (!Terminated())
        {
            IWorkItemPtr item;
            {
                TThreadPoolLink::TAccess pool(fThreadPool.get());
                if (!pool)
                    break;
                item = static_cast<TWorkerThreadPool*>(pool.Get())->GetNextWorkItem(this);
            }
            // A null item without termination comes from GetNextWorkItem ending an idle worker,
            // and the loop condition then sees the terminate flag.
            if (!item)
                continue;
            SetWorkItem(item);
            try
            {
                // A cancellation that arrived between dequeue and this point keeps the Canceled
                // status, and DoWork still runs.
                if (item->GetStatus() != TTaskStatus::Canceled)
                    item->SetStatus(Paused() ? TTaskStatus::Paused : TTaskStatus::Running);
                item->DoWork();
                if (const std::function<void()> onWorkDone = item->GetOnWorkDone())
                    TThread::Synchronize(onWorkDone);
            }
            catch (...)
            {
                finish(item);
                throw;
            }
            finish(item);
        }
    }
    catch (...)
    {
        // The pool hears of the thread's end on both paths, before the exception is passed on.
        threadEnd();
        throw;
    }
    threadEnd();
}
