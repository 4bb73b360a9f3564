/*
 * Keeps the installed medium and hands it out to exports.
 */
#include "files/export/IExportMedium.h"

#include "files/export/TSystemExportMedium.h"

namespace
{
std::shared_ptr<IExportMedium>& Holder()
{
    static std::shared_ptr<IExportMedium> service;
    return service;
}
} // namespace

void IExportMedium::SetService(std::shared_ptr<IExportMedium> pService)
{
    Holder() = std::move(pService);
}

std::shared_ptr<IExportMedium> IExportMedium::Service()
{
    // Made on the first request, and again after an empty SetService, so Service never returns
    // empty.
    if (!Holder())
        Holder() = std::make_shared<TSystemExportMedium>();
    return Holder();
}
