#pragma once

#include <QtGlobal>

#include <functional>
#include <mutex>
#include <utility>
#include <vector>

// An event with any number of handlers, called in the order they were added. A handler may add or
// remove handlers (itself included) while the event fires: the firing works on the handlers of the
// moment it began. Safe to use from several threads; handlers run on the firing thread.
template <typename... Args> class TMulticastEvent
{
public:
    using THandler = std::function<void(Args...)>;
    // Identifies one added handler for Remove; 0 is never handed out.
    using THandle = quint64;

    THandle Add(THandler pHandler)
    {
        if (!pHandler)
            return 0;
        std::lock_guard guard(fMutex);
        const THandle handle = ++fLastHandle;
        fHandlers.emplace_back(handle, std::move(pHandler));
        return handle;
    }

    // An unknown handle is ignored.
    void Remove(THandle pHandle)
    {
        std::lock_guard guard(fMutex);
        std::erase_if(fHandlers, [pHandle](const auto& entry) { return entry.first == pHandle; });
    }

    void Clear()
    {
        std::lock_guard guard(fMutex);
        fHandlers.clear();
    }

    bool IsEmpty() const
    {
        std::lock_guard guard(fMutex);
        return fHandlers.empty();
    }

    int Count() const
    {
        std::lock_guard guard(fMutex);
        return static_cast<int>(fHandlers.size());
    }

    void Invoke(Args... pArgs) const
    {
        std::vector<std::pair<THandle, THandler>> snapshot;
        {
            std::lock_guard guard(fMutex);
            snapshot = fHandlers;
        }
        for (const auto& entry : snapshot)
            entry.second(pArgs...);
    }

    void operator()(Args... pArgs) const { Invoke(pArgs...); }

private:
    mutable std::mutex fMutex;
    std::vector<std::pair<THandle, THandler>> fHandlers;
    THandle fLastHandle = 0;
};
