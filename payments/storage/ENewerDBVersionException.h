#pragma once

#include "core/errors/Exceptions.h"

// The database was written by a newer program version; it is refused and left as it is.
class ENewerDBVersionException : public EQuorException
{
public:
    ENewerDBVersionException()
        : EQuorException(QStringLiteral("The database was used with a newer version of Remitra "
                                        "and is incompatible with this version."))
    {}
};
