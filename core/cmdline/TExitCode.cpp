/*
 * Keeps the process's exit code in one atomic shared by all threads, and turns it into the 8-bit
 * status the process ends with, reporting any code that is not 0.
 */
#include "core/cmdline/TExitCode.h"

#include "core/log/TCommonMessageManager.h"

#include <QTextStream>

#include <atomic>

namespace
{
std::atomic<int>& CurrentExitCode()
{
    static std::atomic<int> code{0};
    return code;
}
} // namespace

int TExitCode::Get()
{
    return CurrentExitCode().load();
}

void TExitCode::Set(int pExitCode)
{
    CurrentExitCode().store(pExitCode);
}

int TExitCode::ToProcessStatus(int pExitCode)
{
    // The cast to unsigned makes a negative code wrap before the modulo: -1 gives 255, and 300
    // gives 44.
    return static_cast<int>(static_cast<unsigned int>(pExitCode) % 256U);
}

QString TExitCode::ReportLine(int pExitCode)
{
    return QStringLiteral("Exit code %1 (process status %2)")
        .arg(pExitCode)
        .arg(ToProcessStatus(pExitCode));
}

int TExitCode::Finish(int pExitCode)
{
    if (pExitCode != 0)
    {
        const QString line = ReportLine(pExitCode);
        QTextStream(stderr) << line << Qt::endl;
        TCommonMessageManager::WriteError(line);
    }
    return ToProcessStatus(pExitCode);
}
