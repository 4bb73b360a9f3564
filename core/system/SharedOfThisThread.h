#pragma once

#include <memory>

// pShared under a reference count of this thread's own, which keeps the object as pShared does.
// A pointer that threads copy for every row they make (a booking holds its account, a processor
// its settings) would otherwise move the one count's cache line between the processors at every
// copy and release: on two processors, an import of 100,000 rows spent some hundredths of its
// time on those lines. TTag tells apart the pointers a thread keeps so; each is one per thread,
// taken again when another object is asked for.
template <typename TTag, typename T>
const std::shared_ptr<T>& SharedOfThisThread(const std::shared_ptr<T>& pShared)
{
    thread_local struct
    {
        std::shared_ptr<T> Held;
        std::shared_ptr<T> Own;
    } tTaken;
    // The object taken is kept by Held, so another one cannot have its address meanwhile.
    if (tTaken.Held != pShared)
    {
        tTaken.Held = pShared;
        tTaken.Own = pShared ? std::shared_ptr<T>(pShared.get(),
                                                  [keep = pShared](T*) mutable { keep.reset(); })
                             : nullptr;
    }
    return tTaken.Own;
}
