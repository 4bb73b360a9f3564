#pragma once

#include "core/errors/Exceptions.h"

// Another user changed or deleted a row while this program worked on it; carries the message,
// the error code and the source text of the failure.
class EMultiUserDatabaseException : public EOleException
{
public:
    EMultiUserDatabaseException(const QString& pMessage, qint32 pErrorCode, const QString& pSource)
        : EOleException(pMessage, pErrorCode, pSource)
    {}
};
