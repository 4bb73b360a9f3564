#pragma once

#include "core/log/TAbstractMessageHandler.h"

// Writes the messages it accepts to standard error, one per line: a command-line run reports its
// refusals where the calling script sees them, whatever else receives the log. Log lines that
// record an exception stay in the log.
class TConsoleMessageHandler : public TAbstractMessageHandler
{
protected:
    void WriteMessage(const QString& pMessage, const QString& pExceptionText,
                      TMessageLevel pMessageLevel, const QString& pCategory) override;
};
