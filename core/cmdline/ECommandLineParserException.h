#pragma once

#include "core/errors/Exceptions.h"

// A switch or its value that the command-line parser or a switch's command rejects. The parser
// writes the message to the log and goes on with the next parameter.
class ECommandLineParserException : public Exception
{
public:
    using Exception::Exception;
};

// A rejection that ends the walk over the parameters; its exit code becomes the process's.
class ECommandLineParserCriticalException : public ECommandLineParserException
{
public:
    ECommandLineParserCriticalException(const QString& pMessage, int pExitCode)
        : ECommandLineParserException(pMessage), fExitCode(pExitCode)
    {}
    int ExitCode() const { return fExitCode; }

private:
    int fExitCode;
};
