#pragma once

#include "core/errors/Exceptions.h"

// A failure of the SEPA writer.
class ESEPAException : public EQuorException
{
public:
    using EQuorException::EQuorException;
};

// A condition the user can fix (no open bookings, no creditor identifier, ...): shown as a
// message, not as a fault of the program.
class ESEPAPredictableException : public ESEPAException
{
public:
    using ESEPAException::ESEPAException;
};

// The banking component could not make a usable message.
class ESEPADDBACNotFunctionalException : public ESEPAException
{
public:
    using ESEPAException::ESEPAException;
};
