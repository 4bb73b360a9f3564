#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

// One value for the whole process, installed now and then and read very often, from several
// threads at once: each thread reads it through a reference of its own, taken again only after
// another value was installed. A read then neither locks nor counts on a count every thread
// shares. TTag tells the values of one type apart; each holder is one per process.
template <typename T, typename TTag> class TThreadTakenValue
{
public:
    // The value as this thread took it last. pMake(value) runs under the lock when the installed
    // value is taken again, to make one where there is none. The reference is this thread's and
    // stays until the thread takes a newer value; a caller that keeps the value beyond that copies
    // it.
    template <typename TMake> const std::shared_ptr<T>& Get(TMake pMake)
    {
        TTaken& taken = Taken();
        if (taken.Generation != fGeneration.load(std::memory_order_acquire))
        {
            const std::lock_guard lock(fLock);
            pMake(fValue);
            taken = {fGeneration.load(std::memory_order_relaxed), fValue};
        }
        return taken.Value;
    }
    const std::shared_ptr<T>& Get()
    {
        return Get([](std::shared_ptr<T>&) {});
    }
    // Installs pValue; every thread takes it at its next Get. The calling thread lets go of the
    // value it took at once.
    void Set(std::shared_ptr<T> pValue)
    {
        const std::lock_guard lock(fLock);
        fValue = std::move(pValue);
        fGeneration.fetch_add(1, std::memory_order_release);
        Taken() = {};
    }

private:
    struct TTaken
    {
        std::uint64_t Generation = 0;
        std::shared_ptr<T> Value;
    };
    static TTaken& Taken()
    {
        thread_local TTaken taken;
        return taken;
    }

    std::mutex fLock;
    std::shared_ptr<T> fValue;
    std::atomic<std::uint64_t> fGeneration = 1;
};
