#pragma once

#include "core/errors/Exceptions.h"

// A regular expression that does not compile; the message names the offset and the reason.
class ERegularExpressionError : public Exception
{
public:
    using Exception::Exception;
};
