#pragma once

#include "core/errors/Exceptions.h"

// A mail transport could not hand the mail on; the message is the transport's.
class EMailException : public EQuorException
{
public:
    using EQuorException::EQuorException;
};
