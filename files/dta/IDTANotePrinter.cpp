/*
 * Keeps the installed note printer in one function-local static, which SetService overwrites and
 * Service returns as a shared copy.
 */
#include "files/dta/IDTANotePrinter.h"

namespace
{
std::shared_ptr<IDTANotePrinter>& Holder()
{
    static std::shared_ptr<IDTANotePrinter> service;
    return service;
}
} // namespace

void IDTANotePrinter::SetService(std::shared_ptr<IDTANotePrinter> pService)
{
    Holder() = std::move(pService);
}

std::shared_ptr<IDTANotePrinter> IDTANotePrinter::Service()
{
    return Holder();
}
