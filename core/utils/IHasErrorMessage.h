#pragma once

#include <QString>

// An object that keeps the text of its last failure (a finished work item, for one).
class IHasErrorMessage
{
public:
    virtual ~IHasErrorMessage() = default;
    virtual QString ErrorMessage() const = 0;
};
