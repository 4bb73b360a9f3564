/*
 * Wraps a procedure, and an optional completion procedure, as a work item that Create queues on
 * the global pool with the given tags.
 */
#include "system/pool/TProcedureWorkItem.h"

#include "system/pool/TWorkerThreadPool.h"

#include <thread>

TProcedureWorkItem::TProcedureWorkItem(TProc pMethod, TProc pOnWorkDone, qintptr pTag,
                                       qintptr pGroupTag)
    : fProcedure(std::move(pMethod)), fOnWorkDoneProcedure(std::move(pOnWorkDone))
{
    SetTag(pTag);
    SetGroupTag(pGroupTag);
    // The completion callback is installed only when a procedure was given, so otherwise the pool
    // sees an empty callback.
    if (fOnWorkDoneProcedure)
        SetOnWorkDone([this] { fOnWorkDoneProcedure(); });
}

std::shared_ptr<TProcedureWorkItem> TProcedureWorkItem::Create(TProc pMethod, qintptr pTag,
                                                               qintptr pGroupTag)
{
    return Create(std::move(pMethod), nullptr, pTag, pGroupTag);
}

std::shared_ptr<TProcedureWorkItem> TProcedureWorkItem::Create(TProc pMethod, TProc pOnWorkDone,
                                                               qintptr pTag, qintptr pGroupTag)
{
    auto item = std::make_shared<TProcedureWorkItem>(std::move(pMethod), std::move(pOnWorkDone),
                                                     pTag, pGroupTag);
    TWorkerThreadPool::Instance()->AddWorkItem(item);
    return item;
}

void TProcedureWorkItem::DoWork()
{
    // The status is checked only at the start: the item waits in 100 ms steps while paused and is
    // skipped when cancelled, but a later cancellation does not stop a procedure that is already
    // running.
    while (GetStatus() == TTaskStatus::Paused)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (GetStatus() != TTaskStatus::Canceled && fProcedure)
        fProcedure();
}
