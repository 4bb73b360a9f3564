#pragma once

#include "core/utils/IHasErrorMessage.h"

#include <QString>

// An object that answers whether it is valid and, when not, why.
class IValidator : public IHasErrorMessage
{
public:
    virtual bool Validate() const = 0;
    virtual QString ValidationErrorText() const = 0;
};
