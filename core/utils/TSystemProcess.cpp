// The system's programs and processes as TSystem and the start routines see them: installed
// programs, PowerShell and the sleep inhibitor. Starts of documents and of the program itself go
// through TProcess and are the system library's (system/process/ProcessStart.h).
#include "core/utils/TSystem.h"

#include "core/cmdline/TProcessParameters.h"
#include "core/errors/ErrnoToWinError.h"
#include "core/log/TApplicationHelper.h"
#include "core/log/TCommonMessageManager.h"
#include "core/utils/TVersion.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <cerrno>

namespace
{
// Every folder that may hold desktop entries, the user's first.
QStringList ApplicationFolders()
{
    return QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
}

// The Name key of the main group of a desktop entry.
QString EntryName(const QString& pPath)
{
    QFile file(pPath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    bool inMainGroup = false;
    while (!file.atEnd())
    {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(u'['))
            inMainGroup = line == QLatin1String("[Desktop Entry]");
        else if (inMainGroup && line.startsWith(QLatin1String("Name=")))
            return line.mid(5).trimmed();
    }
    return {};
}
} // namespace

bool TSystem::CheckIfProgramIsInstalled(const QString& pProgramName)
{
    if (pProgramName.trimmed().isEmpty())
        return false;
    for (const QString& folder : ApplicationFolders())
    {
        const QDir dir(folder);
        for (const QFileInfo& entry :
             dir.entryInfoList({QStringLiteral("*.desktop")}, QDir::Files | QDir::Readable))
        {
            if (entry.completeBaseName().compare(pProgramName, Qt::CaseInsensitive) == 0 ||
                EntryName(entry.filePath()).compare(pProgramName, Qt::CaseInsensitive) == 0)
                return true;
        }
    }
    return !pProgramName.contains(u'/') && !QStandardPaths::findExecutable(pProgramName).isEmpty();
}

TVersion TSystem::GetPowerShellVersion()
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("pwsh"));
    if (program.isEmpty())
        return {};
    QProcess process;
    process.start(program, {QStringLiteral("--version")});
    if (!process.waitForFinished(15000) || process.exitStatus() != QProcess::NormalExit)
    {
        process.kill();
        process.waitForFinished(1000);
        return {};
    }
    // "PowerShell 7.4.1"
    static const QRegularExpression number(QStringLiteral("(\\d+(?:\\.\\d+){0,3})"));
    const QRegularExpressionMatch match =
        number.match(QString::fromLocal8Bit(process.readAllStandardOutput()));
    return match.hasMatch() ? TVersion::Parse(match.captured(1)) : TVersion();
}

bool TSystem::DisablePowerSave()
{
    const QString inhibit = QStandardPaths::findExecutable(QStringLiteral("systemd-inhibit"));
    const QString tail = QStandardPaths::findExecutable(QStringLiteral("tail"));
    if (inhibit.isEmpty() || tail.isEmpty())
    {
        TCommonMessageManager::WriteWarning(QStringLiteral(
            "TSystem.DisablePowerSave: the system has no sleep inhibitor (systemd-inhibit)"));
        return false;
    }
    // The lock lasts as long as its helper, and "tail --pid" ends with this process, also when
    // it crashes.
    const QStringList arguments{QStringLiteral("--what=sleep"),
                                QStringLiteral("--who=") + QCoreApplication::applicationName(),
                                QStringLiteral("--why=") +
                                    QStringLiteral("Zahlungen werden verarbeitet"),
                                QStringLiteral("--mode=block"),
                                tail,
                                QStringLiteral("--pid=%1").arg(QCoreApplication::applicationPid()),
                                QStringLiteral("-f"),
                                QStringLiteral("/dev/null")};
    if (!QProcess::startDetached(inhibit, arguments))
    {
        TCommonMessageManager::WriteWarning(
            QStringLiteral("TSystem.DisablePowerSave: %1 could not be started").arg(inhibit));
        return false;
    }
    return true;
}
