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

// The user gave up waiting for another export of the database: nothing was written or marked.
// A predictable failure, so that every road that ends on one ends on this too; a window that
// knows it says nothing more, since the user chose it.
class EExportCancelledException : public EExportPredictableException
{
public:
    using EExportPredictableException::EExportPredictableException;
};
