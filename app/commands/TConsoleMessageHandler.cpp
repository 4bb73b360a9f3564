#include "app/commands/TConsoleMessageHandler.h"

#include <cstdio>

void TConsoleMessageHandler::WriteMessage(const QString& pMessage, const QString& pExceptionText,
                                          TMessageLevel pMessageLevel, const QString& pCategory)
{
    const QByteArray bytes = (pMessage + u'\n').toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}
