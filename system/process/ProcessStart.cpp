/*
 * Wraps TProcess::Start for three cases: opening a file only while a user interface is shown,
 * restarting the program's own executable, and starting a program with the runas verb. Each
 * function catches exceptions from the start, writes them to the error log and turns them into a
 * failure value.
 */
#include "system/process/ProcessStart.h"

#include "core/cmdline/TProcessParameters.h"
#include "core/errors/ErrnoToWinError.h"
#include "core/log/TApplicationHelper.h"
#include "core/log/TCommonMessageManager.h"
#include "core/utils/TSystem.h"
#include "system/process/TProcess.h"

#include <QFileInfo>

#include <cerrno>

int ShellExecuteIfGUI(const QString& pOperation, const QString& pFile, const QString& pParameters,
                      const QString& pDirectory, int pShowCommand)
{
    // -1 means nothing was tried, so the caller can tell a suppressed start apart from an error
    // code.
    if (FindCmdLineSwitch(QStringLiteral("NOGUI")) || !TApplicationHelper::IsMainFormVisible())
        return -1;
    // errno is cleared first, so a failed start that sets no error is reported as 31 and not as an
    // earlier error.
    errno = 0;
    try
    {
        // A pShowCommand of 0 hides the window and any other value shows it; 42 stands for any
        // success value above 32.
        if (TProcess::Start(pFile, pParameters, false, pDirectory,
                            pShowCommand == 0 ? pwsHidden : pwsNormal, pOperation))
            return 42;
    }
    catch (const std::exception& e)
    {
        TCommonMessageManager::WriteError(QStringLiteral("ShellExecuteIfGUI: ") + pFile, e);
        return int(WinError::cFileNotFound);
    }
    // 31: no program is associated with the document.
    return errno != 0 ? int(ErrnoToWinError(errno)) : 31;
}

bool StartOwnExecutable(const QString& pParameters)
{
    try
    {
        return TProcess::Start(TProcessParameters::ParamStr(0), pParameters, false, QString(),
                               pwsNormal);
    }
    catch (const std::exception& e)
    {
        TCommonMessageManager::WriteError(QStringLiteral("StartOwnExecutable"), e);
        return false;
    }
}

bool RunElevated(const QString& pFileName, const QString& pParameters, bool pNoWait,
                 bool pHideWindow)
{
    QString file = pFileName;
    QString parameters = pParameters;
    if (file.isEmpty())
    {
        // For example, RunElevated with an empty file and empty parameters starts the program
        // again with its own arguments.
        file = TProcessParameters::ParamStr(0);
        if (parameters.isEmpty())
            parameters = TApplicationHelper::GetCommandLineArguments();
    }
    try
    {
        // The working folder is the program's own folder, and the process waits only when pNoWait
        // is false.
        return TProcess::Start(file, parameters, !pNoWait, QFileInfo(file).absolutePath(),
                               pHideWindow, QStringLiteral("runas"));
    }
    catch (const std::exception& e)
    {
        TCommonMessageManager::WriteError(QStringLiteral("RunElevated: ") + file, e);
        return false;
    }
}
