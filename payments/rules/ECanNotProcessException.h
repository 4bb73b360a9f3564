#pragma once

#include "core/errors/Exceptions.h"

// A processor was run without input or settings, or its record has faults while its settings
// say to abort on faults; the processor's faults stay readable for the caller.
class ECanNotProcessException : public Exception
{
public:
    using Exception::Exception;
};
