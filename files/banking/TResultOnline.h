#pragma once

#include "core/errors/Exceptions.h"

#include <QtGlobal>

// The outcome of a send as the user sees it, mapped from the bank's highest return code.
enum TResultOnline : quint8
{
    hrSuccess,
    hrInformation,
    hrWarning,
    hrFailure,
    hrUserCancel
};

// A dialogue that could not be opened or a segment that failed; the message is the text to show.
class EOnlineSendException : public Exception
{
public:
    using Exception::Exception;
};
