/*
 * Keeps the clipboard the user interface installs; Service returns it as set, empty until
 * SetService gives one.
 */
#include "files/export/IExportClipboard.h"

namespace
{
std::shared_ptr<IExportClipboard>& Holder()
{
    static std::shared_ptr<IExportClipboard> service;
    return service;
}
} // namespace

void IExportClipboard::SetService(std::shared_ptr<IExportClipboard> pService)
{
    Holder() = std::move(pService);
}

std::shared_ptr<IExportClipboard> IExportClipboard::Service()
{
    return Holder();
}
