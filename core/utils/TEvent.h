#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

// An auto-reset event: SetEvent lets exactly one waiter through (or the next one to wait), after
// which the event is unsignalled again.
class TEvent
{
public:
    void SetEvent()
    {
        {
            std::lock_guard guard(fLock);
            fSignalled = true;
        }
        fChanged.notify_one();
    }

    void ResetEvent()
    {
        std::lock_guard guard(fLock);
        fSignalled = false;
    }

    // True when the event was signalled within pMilliseconds; consumes the signal.
    bool WaitFor(int pMilliseconds)
    {
        std::unique_lock guard(fLock);
        if (!fChanged.wait_for(guard, std::chrono::milliseconds(pMilliseconds),
                               [this] { return fSignalled; }))
            return false;
        fSignalled = false;
        return true;
    }

private:
    std::mutex fLock;
    std::condition_variable fChanged;
    bool fSignalled = false;
};
