/*
 * Builds one report text from a .NET failure: the message, then the type and the call stack under
 * CRLF headings, then a blank line and the original call stack. Each part is also kept in its own
 * field for callers.
 */
#include "core/errors/EDotNetException.h"

EDotNetException::EDotNetException(const QString& pMsg, const QString& pType,
                                   const QString& pCallStack, const QString& pOriginalCallStack,
                                   const QString& pSource, const QString& pHelpLink)
    : Exception(pMsg + QStringLiteral("\r\nException Type: \r\n") + pType +
                QStringLiteral("\r\nCallstack: \r\n") + pCallStack + QStringLiteral("\r\n\r\n") +
                pOriginalCallStack),
      FType(pType), FMessage(pMsg), FCallStack(pCallStack), FSourceDLL(pSource),
      FHelpLink(pHelpLink), fOriginalCallStack(pOriginalCallStack)
{}
