#pragma once

#include "core/errors/Exceptions.h"

// A path that the path class cannot work with.
class EInvalidPathException : public Exception
{
public:
    using Exception::Exception;
};
