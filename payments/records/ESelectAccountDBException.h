#pragma once

#include "core/errors/Exceptions.h"

// The database holds no own account of the name asked for.
class ESelectAccountDBException : public EQuorException
{
public:
    using EQuorException::EQuorException;
};
