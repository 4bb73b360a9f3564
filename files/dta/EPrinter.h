#pragma once

#include "core/errors/Exceptions.h"

// The print system refused or broke off a print job (no printer set up, the job could not be
// started).
class EPrinter : public EQuorException
{
public:
    using EQuorException::EQuorException;
};
