#pragma once

#include "core/errors/Exceptions.h"

#include <memory>

// Holds the one object of a class that the program keeps once per process (the storage layer):
// made on the first GetInstance, dropped by DestroyInstance, which tests call to start afresh.
//
// T derives from TSingleton<T> and has a constructor taking TInternalCreate, through which the
// holder makes it. A class that must be made otherwise declares its own public static
// CreateInstance returning std::unique_ptr<T>; the holder calls T::CreateInstance, so the nearest
// one wins. The holder is not locked: it is made and dropped on the user-interface thread; while
// it is held, other threads may read it.
template <typename T> class TSingleton
{
public:
    // Constructing the class directly would make a second instance beside the held one.
    TSingleton() { throw Exception(QStringLiteral("Singleton object. Use GetInstance instead.")); }
    virtual ~TSingleton() = default;
    TSingleton(const TSingleton&) = delete;
    TSingleton& operator=(const TSingleton&) = delete;

    // The held object, made when there is none; never null.
    static T* GetInstance()
    {
        if (!fInstance)
            fInstance = T::CreateInstance();
        return fInstance.get();
    }
    static bool HasInstance() { return fInstance != nullptr; }
    // Frees the held object; the next GetInstance makes a new one.
    static void DestroyInstance() { fInstance.reset(); }
    // Public so that the holder also reaches the version a subclass declares.
    static std::unique_ptr<T> CreateInstance()
    {
        return std::unique_ptr<T>(new T(TInternalCreate()));
    }

protected:
    // The key to the internal constructor, which only the holder and its subclasses can name.
    struct TInternalCreate
    {
        explicit TInternalCreate() = default;
    };
    explicit TSingleton(TInternalCreate) {}

private:
    inline static std::unique_ptr<T> fInstance;
};
