/*
 * Each command-line failure, as soon as it is constructed, sets the process exit code and logs its
 * message under "Command-Exec", once as an error and once as a debug line. Each descendant passes
 * a fixed message and code: 101, 103, 142, 201, 301 or 802. The public constructor gives code 1.
 */
#include "app/commands/ECommandException.h"

#include "app/commands/TCommandWords.h"
#include "core/cmdline/TExitCode.h"
#include "core/log/TCommonMessageManager.h"

namespace
{
QString Category()
{
    return QStringLiteral("Command-Exec");
}
} // namespace

// Delegates to the two-argument constructor, so a plain failure is reported once, with code 1.
ECommandException::ECommandException(const QString& pMessage) : ECommandException(pMessage, 1) {}

ECommandException::ECommandException(const QString& pMessage, quint16 pExitCode)
    : Exception(pMessage)
{
    SetExitCode(pExitCode);
    Report();
}

void ECommandException::SetExitCode(quint16 pExitCode)
{
    TExitCode::Set(pExitCode);
}

void ECommandException::Report() const
{
    TCommonMessageManager::WriteError(Message(), Category());
    TCommonMessageManager::WriteDebug(QStringLiteral("ECommandException: ") + Message(),
                                      Category());
}

EParameterMissingCommand::EParameterMissingCommand()
    : ECommandException(QStringLiteral("No command parameter given."), 101)
{}

EParameterNoGUINotCompatible::EParameterNoGUINotCompatible()
    : ECommandException(QStringLiteral("Parameter NoGUI not compatible with specified command(s)."),
                        103)
{}

EParameterMissingForCommand::EParameterMissingForCommand(const QString& pCommandName)
    : ECommandException(
          QStringLiteral("Not enough actual parameters for command \"%1\".").arg(pCommandName),
          142),
      fCommandName(pCommandName)
{}

EImportFileNotFound::EImportFileNotFound(const QString& pFilePath)
    : ECommandException(QString::fromLatin1(TCommandWords::FileNotFound).arg(pFilePath), 201),
      fFilePath(pFilePath)
{}

EAccountNotFound::EAccountNotFound(const QString& pAccountName)
    : ECommandException(
          QStringLiteral("No account by the name of \"%1\" exists.").arg(pAccountName), 301),
      fAccountName(pAccountName)
{}

EOnlineBankingNotEnabled::EOnlineBankingNotEnabled()
    : ECommandException(QStringLiteral("Online banking is not enabled for this account."), 802)
{}
