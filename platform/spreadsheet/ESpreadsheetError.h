#pragma once

#include "core/errors/Exceptions.h"

// A workbook that cannot be read or written: a damaged or foreign file, a missing part, a value the
// format cannot hold. The message names the file and what was wrong with it.
class ESpreadsheetError : public EQuorException
{
public:
    using EQuorException::EQuorException;
};
