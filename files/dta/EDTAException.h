#pragma once

#include "core/errors/Exceptions.h"

// Every error of the DTAUS writer and reader: invalid payment data, misuse of the write sequence,
// a file that does not follow the format, and failures of the file underneath.
class EDTAException : public EQuorException
{
public:
    using EQuorException::EQuorException;
};
