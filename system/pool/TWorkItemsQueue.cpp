/*
 * Each method holds the queue's mutex only around the list operations.
 */
#include "system/pool/TWorkItemsQueue.h"

void TWorkItemsQueue::Add(const IWorkItemPtr& pItem)
{
    // The status is set before the lock is taken, so the item is already WaitingToRun when a
    // worker can see it.
    pItem->SetStatus(TTaskStatus::WaitingToRun);
    std::lock_guard guard(fLock);
    fList.append(pItem);
}

IWorkItemPtr TWorkItemsQueue::DequeueFirst()
{
    std::lock_guard guard(fLock);
    return fList.isEmpty() ? nullptr : fList.takeFirst();
}

IWorkItemPtr TWorkItemsQueue::DequeueLast()
{
    std::lock_guard guard(fLock);
    return fList.isEmpty() ? nullptr : fList.takeLast();
}

int TWorkItemsQueue::Clear()
{
    QList<IWorkItemPtr> released;
    {
        std::lock_guard guard(fLock);
        // Swapping leaves the queue empty at once. The references in released are dropped when the
        // function returns, after the lock is freed.
        released.swap(fList);
    }
    // The items are released outside the lock: a destructor may well queue new work.
    return int(released.size());
}

int TWorkItemsQueue::RemoveItemsWithTag(qintptr pTag, qintptr pGroupTag,
                                        const TWorkItemClass& pClass)
{
    QList<IWorkItemPtr> released;
    {
        std::lock_guard guard(fLock);
        // The walk goes backwards so that takeAt does not shift the indices still to be visited,
        // which is why items leave newest first.
        for (qsizetype i = fList.size() - 1; i >= 0; --i)
        {
            if (WorkItemMatches(*fList.at(i), pTag, pGroupTag, pClass))
                released.append(fList.takeAt(i));
        }
    }
    // released is destroyed at return, after the guard's scope ended, so destructors run without
    // the queue lock.
    return int(released.size());
}

bool TWorkItemsQueue::ContainsWorkItem(qintptr pTag, qintptr pGroupTag,
                                       const TWorkItemClass& pClass) const
{
    std::lock_guard guard(fLock);
    for (const IWorkItemPtr& item : fList)
    {
        if (WorkItemMatches(*item, pTag, pGroupTag, pClass))
            return true;
    }
    return false;
}

int TWorkItemsQueue::Count() const
{
    std::lock_guard guard(fLock);
    return int(fList.size());
}
