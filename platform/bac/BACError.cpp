/*
 * Reports banking-layer failures by throwing EOleException with the generic failure code.
 */
#include "platform/bac/BACError.h"

#include "core/errors/Exceptions.h"

void RaiseBACError(const QString& pMessage)
{
    throw EOleException(pMessage, BAC_E_FAIL, QStringLiteral("Remitra.BAC"));
}
