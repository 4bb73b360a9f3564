/*
 * Keeps one process-wide options set in a function-local static; Get creates the global options
 * when none is installed, whether on first use or after Reset, and Install replaces it.
 */
#include "payments/storage/TStorageOptions.h"

#include "payments/storage/TGlobalStorageOptions.h"

namespace
{
std::shared_ptr<IStorageOptions>& Installed()
{
    static std::shared_ptr<IStorageOptions> installed;
    return installed;
}
} // namespace

std::shared_ptr<IStorageOptions> TStorageOptions::Get()
{
    if (!Installed())
        Installed() = std::make_shared<TGlobalStorageOptions>();
    return Installed();
}

void TStorageOptions::Install(std::shared_ptr<IStorageOptions> pOptions)
{
    Installed() = std::move(pOptions);
}

void TStorageOptions::Reset()
{
    Installed().reset();
}
