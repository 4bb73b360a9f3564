#include "system/cmdline/TStandardOptionServices.h"

#include "core/cmdline/TCommandLineParser.h"
#include "core/log/TApplicationHelper.h"
#include "tests/core/cmdline/CommandLineTestSupport.h"

#include <QFile>
#include <QTemporaryDir>

namespace
{
class StandardOptionsWithFile : public TCommandLineFixture
{
};

// The services the program installs do the work: the entry starts through pkexec afterwards, and a
// logon that cannot be made is logged without its password.
TEST_F(StandardOptionsWithFile, ProgramServicesMarkTheEntryAndSupplyTheUser)
{
    IStandardOptionServices::Install(std::make_shared<TStandardOptionServices>());
    QTemporaryDir dir;
    const QString shortcut = dir.filePath(QStringLiteral("remitra.desktop"));
    QFile entry(shortcut);
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.write("[Desktop Entry]\nType=Application\nName=Remitra\nExec=remitra %F\n");
    entry.close();
    SetArguments(
        {"/SETADMINFLAG", shortcut, "/USERNAME", "no-such-account-here", "/PASSWORD", "geheim"});
    TCommandLineParser::HandleStandardOptions();
    TApplicationHelper::ResetState();

    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    EXPECT_TRUE(entry.readAll().contains("\nExec=pkexec remitra %F\n"));
    // One line for the logon, without the password.
    const QStringList logon = log->lines.filter(
        QStringLiteral("TUser.SupplyUser: logon as no-such-account-here failed: "));
    EXPECT_EQ(logon.size(), 1) << qPrintable(log->lines.join(u'\n'));
    EXPECT_TRUE(log->lines.filter(QStringLiteral("geheim")).isEmpty());
}
} // namespace
