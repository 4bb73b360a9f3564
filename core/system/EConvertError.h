#pragma once

#include "core/errors/Exceptions.h"

// A text could not be converted to the number, date or digest it should hold.
class EConvertError : public Exception
{
public:
    using Exception::Exception;
};
