#pragma once

#include "core/errors/Exceptions.h"

// An invalid floating-point operation: raised where a serial date that is not a number or lies
// outside the years 1 .. 9999 is turned into calendar fields.
class EInvalidOp : public Exception
{
public:
    EInvalidOp() : Exception(QStringLiteral("Invalid floating point operation")) {}
};
