#pragma once

#include "core/utils/TEvent.h"
#include "system/pool/IWorkItem.h"
#include "system/pool/TCustomThreadPool.h"
#include "system/pool/TWorkItemsQueue.h"

#include <atomic>
#include <functional>

class TWorkerThread;
class TWorkerThreadPool;

using TNewThreadEvent = std::function<void(TWorkerThreadPool* pSender, TQuorThread* pThread)>;

// The process-wide pool of background workers. Any code hands it a work item; a worker runs its
// DoWork and then, when the item has one, its completion callback on the main thread. The pool
// grows on demand up to MaxRunningThreads (beyond MinWorkerThreads at most one thread per 400 ms
// and only while the processor load is below MaxCpuUsage) and a worker idle for MaxIdleTime ends.
class TWorkerThreadPool : public TCustomThreadPool
{
public:
    explicit TWorkerThreadPool(bool pInitializeCOM = false);
    ~TWorkerThreadPool() override;

    // The global pool, created on first use with twice max(processors, 2) workers as minimum and
    // twice that as maximum.
    static TWorkerThreadPool* Instance();

    // Queues the item. While TerminateWorkItems runs, the item is dropped without a trace.
    void AddWorkItem(const IWorkItemPtr& pWorkItem);
    // Runs the procedure on a worker as soon as possible, through a delayed procedure of delay 0.
    static IWorkItemPtr QueueWorkItem(const std::function<void()>& pProcedure);
    // Removes the matching queued items and cancels the matching running ones (tag 0 and an empty
    // class match all); returns their number.
    virtual int TerminateWorkItems(qintptr pOnlyForTag = 0, qintptr pOnlyForTagGroup = 0,
                                   const TWorkItemClass& pOnlyForClass = {});
    bool ContainsWorkItem(qintptr pTag, qintptr pGroupTag, const TWorkItemClass& pClass) const;

    int QueueLength() const { return fWorkerItemsQueue.Count(); }
    // Items queued or running.
    int WorkItemsCount() const { return fWorkItemsCount.load(); }
    bool WorkActive() const;
    // Workers that hold an item.
    int ActiveThreadCount() const;

    quint32 MaxIdleTime() const { return fMaxIdleTime.load(); }
    void SetMaxIdleTime(quint32 pValue) { fMaxIdleTime = pValue; }
    int MaxCpuUsage() const { return fMaxCpuUsage.load(); }
    void SetMaxCpuUsage(int pValue);
    int MinWorkerThreads() const { return fMinWorkerThreads.load(); }
    void SetMinWorkerThreads(int pValue);
    bool UseLIFO() const { return fUseLIFO.load(); }
    void SetUseLIFO(bool pValue) { fUseLIFO = pValue; }
    // Runs on the main thread (queued) when the last counted item is done.
    void SetOnAllWorkItemsDone(TPoolNotifyEvent pValue);
    // Runs on each new worker before it takes its first item.
    void SetOnNewThread(TNewThreadEvent pValue);

    // System processor load in whole percent, sampled at most every 200 ms; 0 when unknown.
    static int GetCPUUsage();

    void RemoveThread(TQuorThread* pThread) override;
    void TerminateThreads(bool pForce) override;

protected:
    virtual void DoNewThread(TQuorThread* pThread);

private:
    friend class TWorkerThread;

    // The global pool without creating it; null before the first Instance call.
    static TWorkerThreadPool* GlobalInstanceIfCreated();

    void CheckAddNewWorkerThread();
    IWorkItemPtr GetNextWorkItem(TWorkerThread* pThread);
    void DoThreadEnd(TQuorThread* pThread);
    void DoAllWorkItemsDone();
    void WorkItemDone();

    TPoolNotifyEvent fOnAllWorkItemsDone;
    std::atomic<int> fMinWorkerThreads{1};
    std::atomic<bool> fUseLIFO{false};
    TNewThreadEvent fOnNewThread;
    TWorkItemsQueue fWorkerItemsQueue;
    std::atomic<quint32> fMaxIdleTime{60000};
    std::atomic<bool> fIsTerminating{false};
    std::atomic<int> fWorkItemsCount{0};
    std::atomic<int> fAllWorkItemsDoneEventCount{0};
    std::atomic<quint64> fLastCheckAddNewWorkerThread{0};
    // Kept for the callers that ask for it; threads here need no component initialisation.
    bool fInitializeCOM;
    std::atomic<int> fMaxCpuUsage{80};
    TEvent fNewWorkItemEvent;
};
