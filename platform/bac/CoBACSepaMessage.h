#pragma once

#include "platform/bac/IBACSepaMessage1.h"

#include <memory>

// Creates the banking component's SEPA messages.
class CoBACSepaMessage
{
public:
    static std::shared_ptr<IBACSepaMessage1> Create();
};
