#pragma once

#include "core/errors/Exceptions.h"

// A failure reported by a .NET component that has no closer counterpart among our exception
// classes. Its message carries the .NET type and both call stacks for the bug report.
class EDotNetException : public Exception
{
public:
    EDotNetException(const QString& pMsg, const QString& pType, const QString& pCallStack,
                     const QString& pOriginalCallStack, const QString& pSource,
                     const QString& pHelpLink);

    QString FType;
    QString FMessage;
    QString FCallStack;
    QString FSourceDLL;
    QString FHelpLink;
    QString fOriginalCallStack;
};
