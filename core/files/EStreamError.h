#pragma once

#include "core/errors/Exceptions.h"

// Failures of the file stream: a file that cannot be created or opened, with the Windows error
// code of the cause. Messages are "Cannot create file "<name>". <reason>" and
// "Cannot open file "<name>". <reason>".
class EStreamError : public Exception
{
public:
    EStreamError(const QString& pMessage, quint32 pErrorCode)
        : Exception(pMessage), fErrorCode(pErrorCode)
    {}
    quint32 ErrorCode() const { return fErrorCode; }

private:
    quint32 fErrorCode;
};

class EFCreateError : public EStreamError
{
public:
    EFCreateError(const QString& pFileName, quint32 pErrorCode)
        : EStreamError(QStringLiteral("Cannot create file \"%1\". %2")
                           .arg(pFileName, SysErrorMessage(pErrorCode)),
                       pErrorCode)
    {}
};

class EFOpenError : public EStreamError
{
public:
    EFOpenError(const QString& pFileName, quint32 pErrorCode)
        : EStreamError(QStringLiteral("Cannot open file \"%1\". %2")
                           .arg(pFileName, SysErrorMessage(pErrorCode)),
                       pErrorCode)
    {}
};
