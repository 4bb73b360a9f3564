#pragma once

#include "core/errors/Exceptions.h"

// The failures of the command-line mode. Creating one, not only raising it, makes its code the
// process exit code and writes its message to the message log, so that a caller that only
// builds one to report still leaves the right code behind. Each later exception or explicit
// setting overwrites the code.
class ECommandException : public Exception
{
public:
    explicit ECommandException(const QString& pMessage);

    // Makes pExitCode the process exit code.
    static void SetExitCode(quint16 pExitCode);

protected:
    // For descendants: the message and their own code, logged once.
    ECommandException(const QString& pMessage, quint16 pExitCode);

private:
    void Report() const;
};

class EParameterMissingCommand : public ECommandException
{
public:
    EParameterMissingCommand();
};

class EParameterNoGUINotCompatible : public ECommandException
{
public:
    EParameterNoGUINotCompatible();
};

class EParameterMissingForCommand : public ECommandException
{
public:
    explicit EParameterMissingForCommand(const QString& pCommandName);
    const QString& CommandName() const { return fCommandName; }

private:
    QString fCommandName;
};

class EImportFileNotFound : public ECommandException
{
public:
    explicit EImportFileNotFound(const QString& pFilePath);
    const QString& FilePath() const { return fFilePath; }

private:
    QString fFilePath;
};

class EAccountNotFound : public ECommandException
{
public:
    explicit EAccountNotFound(const QString& pAccountName);
    const QString& AccountName() const { return fAccountName; }

private:
    QString fAccountName;
};

class EOnlineBankingNotEnabled : public ECommandException
{
public:
    EOnlineBankingNotEnabled();
};
