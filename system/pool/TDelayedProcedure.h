#pragma once

#include "system/pool/TBasicWorkItem.h"

#include <functional>
#include <memory>

// Runs a procedure once after a delay: on the main thread (the usual case, for actions that must
// not run inside the click that asked for them) or on the worker. The wait happens on a worker of
// the global pool in 50 ms steps and ends at once when the item is cancelled; a delay of 0 still
// waits one step. It cannot be restarted: cancel it and create a new one.
class TDelayedProcedure : public TBasicWorkItem,
                          public std::enable_shared_from_this<TDelayedProcedure>
{
public:
    TDelayedProcedure(std::function<void()> pMethod, int pDelay, bool pExecuteAsynchronous);

    // Creates the item and queues it on the global pool; the returned reference cancels it.
    static std::shared_ptr<TDelayedProcedure> Create(std::function<void()> pMethod, int pDelay,
                                                     bool pExecuteAsynchronous = false);

    void DoWork() override;

protected:
    // One pause of the wait; the steps are the contract, not the clock.
    virtual void Sleep(int pMilliseconds);

private:
    // Milliseconds; a negative delay counts as 0.
    int fDelay;
    std::function<void()> fMethod;
    bool fExecuteAsynchronous;
};
