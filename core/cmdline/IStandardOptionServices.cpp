/*
 * Keeps one process-wide slot with the installed services and a default, both guarded by a single
 * mutex. Get returns the installed services when there are any and otherwise the default. If no
 * default has been set, Get first creates one that does nothing. Install and InstallDefault each
 * replace only their own pointer, so installing null makes Get fall back to the default again.
 */
#include "core/cmdline/IStandardOptionServices.h"

#include <QMutex>

namespace
{
// Reached only through Slot(), so every caller shares one lock and one pair of pointers.
struct TServicesSlot
{
    QMutex lock;
    std::shared_ptr<IStandardOptionServices> services;
    std::shared_ptr<IStandardOptionServices> defaultServices;
};

// Without the system library the options have no one to act for them; they do nothing.
class TNoStandardOptionServices final : public IStandardOptionServices
{
public:
    bool SetShortcutRunAsAdministrator(const QString&) override { return false; }
    void EndWithoutMainWindow() override {}
    void SetShortDateFormat(const QString&, const QString&) override {}
    void SupplyUser(const QString&, const QString&) override {}
    void ProcessMailCommandLineOptions() override {}
};

TServicesSlot& Slot()
{
    static TServicesSlot slot;
    return slot;
}
} // namespace

std::shared_ptr<IStandardOptionServices> IStandardOptionServices::Get()
{
    TServicesSlot& slot = Slot();
    QMutexLocker locker(&slot.lock);
    if (slot.services)
        return slot.services;
    // The default is created lazily under the lock. A null passed to InstallDefault also ends up
    // here, and the next Get then makes a fresh do-nothing default.
    if (!slot.defaultServices)
        slot.defaultServices = std::make_shared<TNoStandardOptionServices>();
    return slot.defaultServices;
}

void IStandardOptionServices::Install(const std::shared_ptr<IStandardOptionServices>& pServices)
{
    TServicesSlot& slot = Slot();
    QMutexLocker locker(&slot.lock);
    slot.services = pServices;
}

void IStandardOptionServices::InstallDefault(
    const std::shared_ptr<IStandardOptionServices>& pServices)
{
    TServicesSlot& slot = Slot();
    QMutexLocker locker(&slot.lock);
    slot.defaultServices = pServices;
}
