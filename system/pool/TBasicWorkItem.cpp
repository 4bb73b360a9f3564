/*
 * Carries out the work item's status rules, its completion callback and its class name for log
 * lines. SetStatus never lets a worker's Running, Paused or Completed overwrite a cancellation.
 * The completion callback and the terminate handler share one mutex, and SetOnTerminate installs
 * the handler as the callback.
 */
#include "system/pool/TBasicWorkItem.h"

#include <cxxabi.h>
#include <thread>
#include <typeinfo>

std::function<void()> TBasicWorkItem::GetOnWorkDone() const
{
    std::lock_guard guard(fCallbackLock);
    // A copy is returned under the lock, so the caller runs it without holding the lock.
    return fOnWorkDone;
}

void TBasicWorkItem::Terminate()
{
    fStatus = TTaskStatus::Canceled;
}

void TBasicWorkItem::SetStatus(TTaskStatus pValue)
{
    if (pValue != TTaskStatus::Running && pValue != TTaskStatus::Paused &&
        pValue != TTaskStatus::Completed)
    {
        fStatus = pValue;
        return;
    }
    TTaskStatus current = fStatus.load();
    // compare_exchange_weak reloads current when it fails, so a Terminate that lands between the
    // load and the exchange ends the loop without being overwritten.
    while (current != TTaskStatus::Canceled && !fStatus.compare_exchange_weak(current, pValue))
    {}
}

QString TBasicWorkItem::ClassName() const
{
    const char* mangled = typeid(*this).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    QString result = QString::fromLatin1(status == 0 && demangled ? demangled : mangled);
    std::free(demangled);
    // Keeps the part after the last "::": "app::TDelayedProcedure" gives "TDelayedProcedure", and
    // a name with no "::" stays whole.
    return result.mid(result.lastIndexOf(QLatin1String("::")) + 1).remove(u':');
}

void TBasicWorkItem::SetOnTerminate(TWorkItemNotifyEvent pValue)
{
    std::lock_guard guard(fCallbackLock);
    fOnTerminate = std::move(pValue);
    if (fOnTerminate)
        fOnWorkDone = [this] { DoOnTerminate(); };
    else
        fOnWorkDone = nullptr;
}

bool TBasicWorkItem::CheckCanceled() const
{
    while (fStatus.load() == TTaskStatus::Paused)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return fStatus.load() == TTaskStatus::Canceled;
}

void TBasicWorkItem::SetOnWorkDone(std::function<void()> pValue)
{
    std::lock_guard guard(fCallbackLock);
    fOnWorkDone = std::move(pValue);
}

void TBasicWorkItem::DoOnTerminate()
{
    TWorkItemNotifyEvent handler;
    {
        std::lock_guard guard(fCallbackLock);
        // The handler is copied under the lock and called outside it, so it can call
        // SetOnTerminate itself without blocking on the non-recursive mutex.
        handler = fOnTerminate;
    }
    if (handler)
        handler(this);
}
