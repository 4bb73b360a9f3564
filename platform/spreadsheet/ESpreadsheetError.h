#pragma once

#include "core/errors/Exceptions.h"

// A workbook that cannot be read or written: a damaged or foreign file, a missing part, a value the
// format cannot hold. The message names the file and what was wrong with it.
class ESpreadsheetError : public EQuorException
{
public:
    using EQuorException::EQuorException;

    // A workbook that cannot be read, for the user as it is: the file first, then pReason, a
    // German sentence.
    static ESpreadsheetError Unreadable(const QString& pFileName, const QString& pReason)
    {
        return ESpreadsheetError(
            QStringLiteral("Die Datei \"%1\" ist keine lesbare Arbeitsmappe: %2")
                .arg(pFileName, pReason));
    }
};
