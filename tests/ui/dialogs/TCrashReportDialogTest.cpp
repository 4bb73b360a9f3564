// The crash report's send button: where the maker's server cannot be reached, the report goes
// to the user's mail program.
#include "ui/dialogs/TCrashReportDialog.h"

#include "core/crash/TCrashHandler.h"
#include "core/log/TExceptionLogUtils.h"
#include "tests/support/MailProgramStandIn.h"
#include "tests/ui/WhenModalShows.h"

#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
struct SendCase
{
    const char* name;
    // How the user's mail program ends.
    int mailExitCode;
    bool sent;
};

class CrashReportSendTest : public ::testing::TestWithParam<SendCase>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fFolder.isValid());
        TExceptionLogUtils::ConfigureCrashReport();
        // Nothing listens there: the upload fails at once, as it does against the configured
        // host of an installed program.
        TExceptionLogUtils::SetBugReportServer(QStringLiteral("127.0.0.1:9"));
    }
    void TearDown() override
    {
        TExceptionLogUtils::SetBugReportServer(QStringLiteral("bugreport.quor.invalid"));
    }

    QString ReadAll(const QString& pPath)
    {
        QFile file(pPath);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QTemporaryDir fFolder;
};

TEST_P(CrashReportSendTest, UnreachableServerHandsTheReportToTheMailProgram)
{
    const TMailProgramStandIn mailProgram(fFolder.filePath(QStringLiteral("bin")),
                                          GetParam().mailExitCode);
    TBugReport report;
    report.ExceptionClass = QStringLiteral("EAccessViolation");
    report.ExceptionMessage = QStringLiteral("Zugriffsverletzung bei Adresse 0x10.");
    report.CallStack = QStringLiteral("TMainForm::ActionSEPAFileExecute");
    report.MailSubject = QStringLiteral("Remitra Error Log V1.0");
    report.BugReportFile = fFolder.filePath(QStringLiteral("Remitra/bugreport.jer"));
    ASSERT_TRUE(TCrashHandler::SaveBugReport(report));

    TCrashReportDialog dialog(report);
    auto* send = dialog.findChild<QPushButton*>(QStringLiteral("SendButton"));
    ASSERT_NE(send, nullptr);
    QString warning;
    if (!GetParam().sent)
        WhenModalShows([&warning](QWidget* pWindow) {
            auto* box = qobject_cast<QMessageBox*>(pWindow);
            ASSERT_NE(box, nullptr);
            warning = box->text();
            box->done(QMessageBox::Ok);
        });
    send->click();

    EXPECT_EQ(dialog.Sent(), GetParam().sent);
    // A report that went out is not sent twice; one that did not may be tried again.
    EXPECT_EQ(send->isEnabled(), !GetParam().sent);
    EXPECT_EQ(warning, GetParam().sent ? QString()
                                       : TCrashHandler::Settings().Texts.value(
                                             QStringLiteral("SendFailureMsg")));
    const QString text = fFolder.filePath(QStringLiteral("Remitra/bugreport.txt"));
    EXPECT_EQ(mailProgram.Arguments(),
              (QStringList{QStringLiteral("--utf8"), QStringLiteral("--subject"),
                           report.MailSubject, QStringLiteral("--body"),
                           QStringLiteral("EAccessViolation: Zugriffsverletzung bei Adresse 0x10."),
                           QStringLiteral("--attach"), text, QStringLiteral("--attach"),
                           report.BugReportFile, TCrashHandler::Settings().MailAddr}));
    // The attached report is the one shown, readable by the user alone.
    EXPECT_EQ(ReadAll(text), report.ToText());
    struct stat info = {};
    ASSERT_EQ(::stat(QFile::encodeName(text).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

INSTANTIATE_TEST_SUITE_P(Cases, CrashReportSendTest,
                         ::testing::Values(SendCase{"MailProgramTakesIt", 0, true},
                                           SendCase{"MailProgramFails", 3, false}),
                         [](const auto& pInfo) { return std::string(pInfo.param.name); });
} // namespace
