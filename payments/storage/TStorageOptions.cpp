#include "payments/storage/TStorageOptions.h"

namespace
{
std::shared_ptr<IStorageOptions>& Installed()
{
    static std::shared_ptr<IStorageOptions> installed;
    return installed;
}

std::shared_ptr<TStorageOptions>& Plain()
{
    static std::shared_ptr<TStorageOptions> plain = std::make_shared<TStorageOptions>();
    return plain;
}
} // namespace

std::shared_ptr<IStorageOptions> TStorageOptions::Get()
{
    if (Installed())
        return Installed();
    return Plain();
}

void TStorageOptions::Install(std::shared_ptr<IStorageOptions> pOptions)
{
    Installed() = std::move(pOptions);
}

void TStorageOptions::Reset()
{
    Installed().reset();
    Plain() = std::make_shared<TStorageOptions>();
}
