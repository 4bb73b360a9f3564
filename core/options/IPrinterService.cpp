/*
 * Keeps the installed printer service in one process-wide holder under a mutex; Service hands out
 * a shared copy, so callers keep their service alive even if it is replaced.
 */
#include "core/options/IPrinterService.h"

#include <mutex>

namespace
{
struct TServiceHolder
{
    std::mutex Lock;
    std::shared_ptr<IPrinterService> Service;
};

TServiceHolder& Holder()
{
    static TServiceHolder holder;
    return holder;
}
} // namespace

void IPrinterService::SetService(std::shared_ptr<IPrinterService> pService)
{
    std::lock_guard guard(Holder().Lock);
    Holder().Service = std::move(pService);
}

std::shared_ptr<IPrinterService> IPrinterService::Service()
{
    std::lock_guard guard(Holder().Lock);
    return Holder().Service;
}
