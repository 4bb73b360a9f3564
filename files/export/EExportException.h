#pragma once

#include "files/sepa/ESEPAException.h"

// A failure of the export of payment files.
class EExportException : public ESEPAException
{
public:
    using ESEPAException::ESEPAException;
};

// A condition of the export the user can fix. Not an ESEPAPredictableException: callers tell the
// export's messages from the writer's by class.
class EExportPredictableException : public EExportException
{
public:
    using EExportException::EExportException;
};
