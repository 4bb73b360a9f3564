/*
 * Holds one process-wide shell service behind a lock; SetService replaces it, and Service returns
 * a shared copy that outlives a later replacement.
 */
#include "core/utils/IShellServices.h"

#include <mutex>

namespace
{
std::mutex& ServiceLock()
{
    static std::mutex lock;
    return lock;
}

std::shared_ptr<IShellServices>& InstalledService()
{
    static std::shared_ptr<IShellServices> service;
    return service;
}
} // namespace

void IShellServices::SetService(std::shared_ptr<IShellServices> pService)
{
    std::lock_guard guard(ServiceLock());
    InstalledService() = std::move(pService);
}

std::shared_ptr<IShellServices> IShellServices::Service()
{
    std::lock_guard guard(ServiceLock());
    // Null until something is installed.
    return InstalledService();
}
