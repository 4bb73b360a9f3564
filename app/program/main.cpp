// Entry point of the remitra program.
#include "RemitraBuild.h"

#include "core/cmdline/TCommandLineParser.h"
#include "core/cmdline/TExitCode.h"
#include "core/cmdline/TQuorCommandLineParser.h"
#include "core/log/TCommonMessageManager.h"
#include "core/log/TDebug.h"
#include "core/log/TExceptionLogUtils.h"
#include "core/rtl/FormatSettings.h"
#include "core/system/TTranslation.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLocale>
#include <QSysInfo>
#include <QTextStream>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace
{
bool HasArgument(int argc, char** argv, const char* pName)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], pName) == 0)
            return true;
    return false;
}

QString CommandLine(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments.join(u' ');
}

// Without a display there is nothing to show yet; the offscreen platform lets the start finish
// instead of aborting in the platform plug-in.
void SelectPlatformWithoutDisplay()
{
    if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") &&
        !std::getenv("WAYLAND_DISPLAY"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
}
} // namespace

int main(int argc, char** argv)
{
    if (HasArgument(argc, argv, "--version"))
    {
        QTextStream(stdout) << "Remitra " << REMITRA_VERSION_TEXT << " (" << REMITRA_BUILD_DATE
                            << ")\n";
        return 0;
    }
    try
    {
        QCoreApplication::setApplicationName(QStringLiteral("Remitra"));
        QCoreApplication::setOrganizationName(QStringLiteral("QUOR Software"));
        TMessageManager::RouteQtMessages();
        // The library's start, in the order its parts depend on each other.
        TDebug::Initialize();
        TCommandLineParser::HandleStandardOptions();
        TExceptionLogUtils::Initialize();

        SelectPlatformWithoutDisplay();
        QApplication app(argc, argv);
        TTranslation::Initialize();
        // The application object has taken the user's locale; numbers and dates follow it from
        // here on.
        QLocale::setDefault(QLocale::system());
        ResetFormatSettings();
        TCommonMessageManager::WriteDebug(QStringLiteral("Main: Begin"));
        TCommonMessageManager::WriteDebug(
            QStringLiteral("Application title: %1").arg(QCoreApplication::applicationName()));
        TCommonMessageManager::WriteDebug(
            QStringLiteral("Application version: %1 on %2")
                .arg(QStringLiteral(REMITRA_VERSION_TEXT), QSysInfo::prettyProductName()));
        TCommonMessageManager::WriteDebug(
            QStringLiteral("Command line: %1").arg(CommandLine(argc, argv)));
        // The standard switches act when the parser is created; the program's own switches
        // act when their moment is fired.
        const auto parser = TQuorCommandLineParser::GetInstance();
        int exitCode = TExitCode::Get();
        const int createExitCode = parser->FireMoment(tmCreate);
        if (exitCode == 0)
            exitCode = createExitCode;
        TCommonMessageManager::WriteDebug(QStringLiteral("Main: End"));
        TQuorCommandLineParser::ReleaseInstance();
        // The exit code is logged before the debug log closes, so the file shows how the run ended.
        const int processStatus = TExitCode::Finish(exitCode == 0 ? TExitCode::Get() : exitCode);
        TDebug::Finalize();
        return processStatus;
    }
    catch (const std::exception& e)
    {
        TCommonMessageManager::WriteError(QStringLiteral("Main: start failed"), e);
        QTextStream(stderr) << TMessageManager::ExceptionMessage(e) << '\n';
        return 1;
    }
}
