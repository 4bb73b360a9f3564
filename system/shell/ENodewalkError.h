#pragma once

#include "core/errors/Exceptions.h"

#include <QtGlobal>

// The shell layer's exception: a namespace object could not be had or resolved. A coded error
// carries the library's result code and starts its message with the code's text.
class ENodewalkError : public EQuorException
{
public:
    using EQuorException::EQuorException;
    // The text of the code, then pMessage after one blank when it is not empty.
    ENodewalkError(quint32 pErrorCode, const QString& pMessage);

    quint32 ErrorCode() const { return fErrorCode; }

private:
    quint32 fErrorCode = 0;
};
