/*
 * Carries out each standard command-line option by forwarding it to a system facility. A failed
 * shortcut marking and a failed logon are written to the common message log, and the shortcut
 * marking also returns its result.
 */
#include "system/cmdline/TStandardOptionServices.h"

#include "core/errors/Exceptions.h"
#include "core/files/FileCopy.h"
#include "core/log/TApplicationHelper.h"
#include "core/log/TCommonMessageManager.h"
#include "core/rtl/FormatSettings.h"
#include "core/security/TUser.h"
#include "system/mail/TMapiMessage.h"

bool TStandardOptionServices::SetShortcutRunAsAdministrator(const QString& pShortcutPath)
{
    // The :: qualifier calls the free function of the same name, not this member, so the call does
    // not recurse.
    const bool marked = ::SetShortcutRunAsAdministrator(pShortcutPath);
    if (!marked)
        TCommonMessageManager::WriteError(
            QStringLiteral("TCommandLineParser.SetShortcutRunAsAdministrator: %1 cannot be marked "
                           "to run as administrator")
                .arg(pShortcutPath));
    return marked;
}

void TStandardOptionServices::EndWithoutMainWindow()
{
    // The main form is switched off before termination is requested, so ending does not first
    // bring up the main window.
    TApplicationHelper::SetShowMainForm(false);
    TApplicationHelper::Terminate();
}

void TStandardOptionServices::SetShortDateFormat(const QString& pFormat,
                                                 const QString& pDateSeparator)
{
    SetUserShortDateFormat(pFormat, pDateSeparator);
}

void TStandardOptionServices::SupplyUser(const QString& pUserName, const QString& pPassword)
{
    const quint32 result = TUser::SupplyUser(pUserName, pPassword);
    // Zero means the logon succeeded. Any other value is a system error code, turned into readable
    // text by SysErrorMessage; the password is never part of the message.
    if (result != 0)
        TCommonMessageManager::WriteError(QStringLiteral("TUser.SupplyUser: logon as %1 failed: %2")
                                              .arg(pUserName, SysErrorMessage(result)));
}

void TStandardOptionServices::ProcessMailCommandLineOptions()
{
    TMapiMessage::ProcessCommandLineOptions();
}
