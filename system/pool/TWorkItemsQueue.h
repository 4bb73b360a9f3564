#pragma once

#include "system/pool/IWorkItem.h"

#include <QList>

#include <mutex>

// The pool's queue of waiting items in arrival order, with its own lock. Removing an item only
// releases the queue's reference: it is not told to terminate and keeps its status.
class TWorkItemsQueue
{
public:
    // Marks the item WaitingToRun and appends it.
    void Add(const IWorkItemPtr& pItem);
    // The oldest or newest item, removed from the queue; null when empty.
    IWorkItemPtr DequeueFirst();
    IWorkItemPtr DequeueLast();
    // Returns how many items the queue held.
    int Clear();
    // Removes every item passing the filters (tag 0 and an empty class match all), newest first;
    // returns the number removed.
    int RemoveItemsWithTag(qintptr pTag, qintptr pGroupTag, const TWorkItemClass& pClass);
    bool ContainsWorkItem(qintptr pTag, qintptr pGroupTag, const TWorkItemClass& pClass) const;
    int Count() const;

private:
    mutable std::mutex fLock;
    QList<IWorkItemPtr> fList;
};
