#pragma once

#include "system/pool/IWorkItem.h"
#include "system/pool/TQuorThread.h"

#include <mutex>

class TWorkerThreadPool;

// One worker of a TWorkerThreadPool: takes items from the pool's queue and runs them until it is
// told to end or stays idle longer than the pool's MaxIdleTime.
class TWorkerThread : public TQuorThread
{
public:
    explicit TWorkerThread(TWorkerThreadPool* pPool);

    // Ends the thread and cancels its current item.
    void Terminate();
    // Cancels the current item when it passes the filters (tag 0 and an empty class match all);
    // true when it did. A suspended thread is started in any case, so that it can end.
    bool TerminateWorkItem(qintptr pTag, qintptr pGroupTag, const TWorkItemClass& pClass);
    void SetPaused(bool pValue) override;
    // The item being run, null while idle.
    IWorkItemPtr WorkItem() const;

protected:
    void Execute() override;

private:
    friend class TWorkerThreadPool;

    void SetWorkItem(const IWorkItemPtr& pItem);

    mutable std::mutex fItemLock;
    IWorkItemPtr fWorkItem;
};
