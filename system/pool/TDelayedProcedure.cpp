/*
 * Waits out the delay on a pool worker in cancellable steps, then either calls the procedure there
 * or queues it to the main thread.
 */
#include "system/pool/TDelayedProcedure.h"

#include "core/utils/TThread.h"
#include "system/pool/TWorkerThreadPool.h"

#include <algorithm>
#include <thread>

namespace
{
constexpr int cStep = 50; // ms between two looks at the cancel flag
}

TDelayedProcedure::TDelayedProcedure(std::function<void()> pMethod, int pDelay,
                                     bool pExecuteAsynchronous)
    : fDelay(std::max(pDelay, 0)), fMethod(std::move(pMethod)),
      fExecuteAsynchronous(pExecuteAsynchronous)
{}

std::shared_ptr<TDelayedProcedure> TDelayedProcedure::Create(std::function<void()> pMethod,
                                                             int pDelay, bool pExecuteAsynchronous)
{
    auto item =
        std::make_shared<TDelayedProcedure>(std::move(pMethod), pDelay, pExecuteAsynchronous);
    TWorkerThreadPool::Instance()->AddWorkItem(item);
    return item;
}

void TDelayedProcedure::Sleep(int pMilliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(pMilliseconds));
}

void TDelayedProcedure::DoWork()
{
    // The wait is fDelay / cStep + 1 steps of 50 ms, then the remainder: 120 ms gives 3 steps plus
    // 20 ms more, 170 ms of sleep in all.
    for (int step = 0; step < fDelay / cStep + 1; ++step)
    {
        Sleep(cStep);
        if (CheckCanceled())
            return;
    }
    Sleep(fDelay % cStep);
    if (CheckCanceled())
        return;
    if (!fMethod)
        return;
    if (fExecuteAsynchronous)
    {
        fMethod();
        return;
    }
    // A cancellation that arrives after the hand-over still holds: the owner that cancels before
    // it goes away is never called afterwards.
    TThread::Queue([self = shared_from_this()] {
        if (self->GetStatus() != TTaskStatus::Canceled)
            self->fMethod();
    });
}
