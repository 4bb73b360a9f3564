#pragma once

#include "core/errors/Exceptions.h"

// A mandate change the rules forbid; the message is for the user.
class EMandatePredictableException : public EQuorException
{
public:
    using EQuorException::EQuorException;
};
