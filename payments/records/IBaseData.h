#pragma once

#include "payments/records/TError.h"

#include <memory>

// What every payment record offers: its faults and copying from another record of its kind.
class IBaseData
{
public:
    virtual ~IBaseData() = default;

    virtual TErrors GetErrors() const = 0;
    // True while the fault set is not empty; a record nobody filled reports deEmpty.
    virtual bool GetHasErrors() const = 0;
    // Copies content and faults from a record of the same kind (or a descendant of it).
    virtual void Assign(const std::shared_ptr<IBaseData>& pData) = 0;
};
