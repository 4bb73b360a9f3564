#pragma once

#include "core/errors/Exceptions.h"

// The shell layer's exception: a namespace object could not be had or resolved.
class ENodewalkError : public EQuorException
{
public:
    using EQuorException::EQuorException;
};
