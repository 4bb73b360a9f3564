#pragma once

#include "core/errors/Exceptions.h"

#include <memory>

// Holds the one reference of an interface that the program keeps once per process (the current
// own account, the schema updater): made on the first GetInstance by TDerived::CreateInstance,
// kept until DestroyInstance, which callers use after they changed what it was made from and
// tests use to start afresh.
//
// TDerived is the class deriving from the holder; it declares the public static
// std::shared_ptr<I> CreateInstance() that makes the reference. The holder is not locked: it is
// made and dropped on the user-interface thread; while it is held, other threads may read it.
template <typename I, typename TDerived> class TSingletonIntf
{
public:
    // The holder is reached through its class operations, never through an object.
    TSingletonIntf()
    {
        throw Exception(QStringLiteral("Singleton object. Use GetInstance instead."));
    }
    virtual ~TSingletonIntf() = default;
    TSingletonIntf(const TSingletonIntf&) = delete;
    TSingletonIntf& operator=(const TSingletonIntf&) = delete;

    // The held reference, made when there is none. When making it raises, nothing is held and
    // the failure reaches the caller. A caller that keeps it beyond DestroyInstance copies it.
    static const std::shared_ptr<I>& GetInstance()
    {
        if (!fInstance)
            fInstance = TDerived::CreateInstance();
        return fInstance;
    }
    static bool HasInstance() { return fInstance != nullptr; }
    // Releases the held reference; the next GetInstance makes a new one.
    static void DestroyInstance() { fInstance.reset(); }

private:
    inline static std::shared_ptr<I> fInstance;
};
