#pragma once

#include "core/utils/TThread.h"
#include "system/pool/TBasicWorkItem.h"

#include <memory>

// A work item that runs a procedure on the global worker pool, and optionally a second one on the
// main thread when it is done. Create queues it at once; the pool keeps it alive until it ran.
class TProcedureWorkItem : public TBasicWorkItem
{
public:
    TProcedureWorkItem(TProc pMethod, TProc pOnWorkDone, qintptr pTag, qintptr pGroupTag);

    static std::shared_ptr<TProcedureWorkItem> Create(TProc pMethod, qintptr pTag = 0,
                                                      qintptr pGroupTag = 0);
    static std::shared_ptr<TProcedureWorkItem> Create(TProc pMethod, TProc pOnWorkDone,
                                                      qintptr pTag, qintptr pGroupTag);

    // Waits while paused; runs the procedure unless the item was cancelled.
    void DoWork() override;

private:
    TProc fProcedure;
    TProc fOnWorkDoneProcedure;
};
