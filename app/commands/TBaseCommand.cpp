/*
 * Translates each valid command type into its lowercase dialect name. GetCommandName and
 * RequireComplete use this name, the latter for the EParameterMissingForCommand message.
 */
#include "app/commands/TBaseCommand.h"

#include "core/errors/SysUtilsExceptions.h"

QString TBaseCommand::CommandName(TCommandType pCommand)
{
    switch (pCommand)
    {
    case ctAccount:
        return QStringLiteral("account");
    case ctBalance:
        return QStringLiteral("balance");
    case ctClearHistory:
        return QStringLiteral("clearhistory");
    case ctClearOpen:
        return QStringLiteral("clearopen");
    case ctImport:
        return QStringLiteral("import");
    case ctJustSend:
        return QStringLiteral("justsend");
    case ctSend:
        return QStringLiteral("send");
    case ctSettings:
        return QStringLiteral("settings");
    case ctWrite:
        return QStringLiteral("write");
    case ctInvalid:
        break;
    }
    // Reached for ctInvalid and for any value no case names; the message carries the integer
    // value.
    throw EInvalidCast(QStringLiteral("Unknown Action: %1").arg(int(pCommand)));
}

QString TBaseCommand::GetCommandName() const
{
    return CommandName(fCommand);
}
