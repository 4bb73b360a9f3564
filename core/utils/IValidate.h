#pragma once

#include <QString>

// An object that can check its own state and say what is wrong with it.
class IValidate
{
public:
    virtual ~IValidate() = default;
    // On false pErrorMessage names the first fault; on true it is cleared.
    virtual bool IsValid(QString& pErrorMessage) = 0;
};
