/*
 * Lets only fcDTA and fcSEPA through unchanged; any other category raises EInvalidCast with its
 * numeric value.
 */
#include "app/commands/TSendCommand.h"

#include "core/errors/SysUtilsExceptions.h"

TCommandFileCategory CheckedOutputCategory(TCommandFileCategory pValue)
{
    if (pValue != fcDTA && pValue != fcSEPA)
        throw EInvalidCast(QStringLiteral("Unsupported category for sending: %1").arg(int(pValue)));
    return pValue;
}
