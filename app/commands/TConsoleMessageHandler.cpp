#include "app/commands/TConsoleMessageHandler.h"

#include <cstdio>

void TConsoleMessageHandler::WriteMessage(const QString& pMessage, const QString& pExceptionText,
                                          TMessageLevel pMessageLevel, const QString& pCategory)
{
    // A log line with the exception it records belongs to the log: the user is told about the
    // failure in a message of its own, and the line alone ("Class.Method") says nothing.
    if (!pExceptionText.isEmpty())
        return;
    const QByteArray bytes = (pMessage + u'\n').toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}
