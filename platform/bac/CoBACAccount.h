#pragma once

#include "platform/bac/IBACAccount1.h"

#include <memory>

// Creates the banking component's account objects.
class CoBACAccount
{
public:
    static std::shared_ptr<IBACAccount1> Create();
};
