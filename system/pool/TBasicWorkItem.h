#pragma once

#include "system/pool/IWorkItem.h"

#include <atomic>
#include <functional>
#include <mutex>

class TBasicWorkItem;

using TWorkItemNotifyEvent = std::function<void(TBasicWorkItem* pSender)>;

// The base of every work item: status, tags and the completion callback. Subclasses supply
// DoWork and call CheckCanceled at their natural steps, stopping when it returns true.
class TBasicWorkItem : public IWorkItem
{
public:
    TBasicWorkItem() = default;

    std::function<void()> GetOnWorkDone() const override;
    qintptr GetTag() const override { return fTag.load(); }
    qintptr GetGroupTag() const override { return fGroupTag.load(); }
    void SetTag(qintptr pValue) { fTag = pValue; }
    void SetGroupTag(qintptr pValue) { fGroupTag = pValue; }
    void Terminate() override;
    // A cancellation is never undone by a worker's bookkeeping: Running, Paused and Completed leave
    // a cancelled item cancelled, as Terminate may come between a worker's look at the status and
    // its change of it.
    void SetStatus(TTaskStatus pValue) override;
    TTaskStatus GetStatus() const override { return fStatus.load(); }
    QString ClassName() const override;

    // With a handler the completion callback becomes one that calls it with this item; without
    // one the callback is cleared. A callback a subclass installed itself is replaced either way.
    void SetOnTerminate(TWorkItemNotifyEvent pValue);
    // Waits in 100 ms steps while the item is paused; then true when it was cancelled.
    bool CheckCanceled() const;

protected:
    void SetOnWorkDone(std::function<void()> pValue);
    void DoOnTerminate();

    std::atomic<TTaskStatus> fStatus{TTaskStatus::Created};

private:
    mutable std::mutex fCallbackLock;
    std::function<void()> fOnWorkDone;
    TWorkItemNotifyEvent fOnTerminate;
    std::atomic<qintptr> fTag{0};
    std::atomic<qintptr> fGroupTag{0};
};
