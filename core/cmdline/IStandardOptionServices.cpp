#include "core/cmdline/IStandardOptionServices.h"

#include "core/cmdline/TStandardOptionServices.h"

#include <QMutex>

namespace
{
struct TServicesSlot
{
    QMutex lock;
    std::shared_ptr<IStandardOptionServices> services;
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
    if (!slot.services)
        slot.services = std::make_shared<TStandardOptionServices>();
    return slot.services;
}

void IStandardOptionServices::Install(const std::shared_ptr<IStandardOptionServices>& pServices)
{
    TServicesSlot& slot = Slot();
    QMutexLocker locker(&slot.lock);
    slot.services = pServices;
}
