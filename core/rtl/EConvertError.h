#pragma once

#include "core/errors/Exceptions.h"

// A text that does not convert to the number or date asked for, or a format text that does not fit
// its arguments. Raised by the run-time conversions; callers that test input use the Try forms.
class EConvertError : public Exception
{
public:
    using Exception::Exception;
};
