/*
 * Checks TCheckForUpdateAction. ParseVersionReply turns an XML reply into an outcome, a new
 * version and a minimum system build. A user check through ExecuteTarget and an automatic check
 * run on a thread both talk to a local server. Dialogs go through a scripted service and log
 * entries go to a log that keeps them. SetUp sets product id 42 and points the maker's web site at
 * the server. It installs both services, creates the global options in a temporary folder and
 * fixes the running version at 9.3.1.897. TearDown undoes these steps in reverse. The last test
 * checks that settings reach the registry when no options exist.
 */
#include "ui/update/TCheckForUpdateAction.h"

#include "core/cmdline/TProcessParameters.h"
#include "core/eventlog/IEventLogService.h"
#include "core/log/TApplicationHelper.h"
#include "core/options/TCheckForUpdateOptions.h"
#include "core/options/TQuorGlobalOptions.h"
#include "core/registry/TRegistry.h"
#include "core/rtl/DateTime.h"
#include "core/utils/TDialog.h"
#include "core/utils/TScriptedDialogService.h"
#include "tests/support/WaitUntil.h"
#include "tests/ui/net/TLocalHttpServer.h"
#include "ui/product/QuorProduct.h"
#include "ui/update/TCheckForUpdateThread.h"

#include <QCoreApplication>
#include <QMutex>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

namespace
{
// Keeps the system log's entries, from whatever thread they come.
class TKeptEventLog : public IEventLogService
{
public:
    // Every source gets handle 1, and registering and deregistering always succeed.
    quintptr RegisterEventSource(const QString&) override { return 1; }
    bool DeregisterEventSource(quintptr) override { return true; }
    bool ReportEvent(quintptr, quint16, quint16, quint16, const QString& pMessage,
                     const QByteArray&) override
    {
        // The lock is needed because the automatic check writes entries from its own thread.
        QMutexLocker locker(&fLock);
        fEntries.append(pMessage);
        return true;
    }
    QString LastErrorText() const override { return {}; }
    QStringList Entries() const
    {
        QMutexLocker locker(&fLock);
        return fEntries;
    }

private:
    mutable QMutex fLock;
    QStringList fEntries;
};

// %1 takes the product id; the fixture uses 42.
const QString cVersionPath =
    QStringLiteral("/functions/getCurrentVersion.php?article=%1&version=1");

class UpdateCheck : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetProductId(42);
        SetMakerWebSite(fServer.BaseUrl());
        fDialogs = std::make_shared<TScriptedDialogService>();
        TDialog::SetService(fDialogs);
        fEventLog = std::make_shared<TKeptEventLog>();
        IEventLogService::Install(fEventLog);
        // The options file lives in the temporary folder, so the tests never touch a real
        // configuration.
        fOptions = std::make_unique<TQuorGlobalOptions>(
            nullptr, sbdNever, true, fFolder.filePath(QStringLiteral("Remitra.config")), 0, true);
        fAction = std::make_unique<TCheckForUpdateAction>();
        // Compared with this version, a reply of "9.31" is not newer.
        fAction->SetRunningVersion(TVersion(9, 3, 1, 897));
        fAction->SetAutoCheckExecDelay(0);
    }
    void TearDown() override
    {
        // The action goes first because it was made after the options.
        fAction.reset();
        fOptions.reset();
        TDialog::SetService(nullptr);
        IEventLogService::Install(nullptr);
        SetMakerWebSite(QString());
        // INT_MAX lies above any minOS a reply names, so the 7600 set in one test does not reach
        // the others.
        TCheckForUpdateAction::SetRunningOSBuildNumber(INT_MAX);
        ResetProductId();
    }

    void Reply(const QByteArray& pBody, int pStatus = 200)
    {
        auto route = TLocalHttpServer::Answer(pStatus, pBody);
        route.ContentType = "text/xml";
        // The reply is registered under the exact path the action requests for product 42.
        fServer.SetRoute(cVersionPath.arg(42), route);
    }

    // Runs the automatic check as its delayed start would and waits for its end handler.
    void RunAutomaticCheck()
    {
        // Moving the last check back by 15 makes RunAutomaticCheck start a thread, which the next
        // assertion requires.
        fOptions->CheckForUpdateOptions()->SetLastAutomaticCheckForUpdate(Now() - 15);
        fAction->RunAutomaticCheck();
        ASSERT_NE(fAction->AutoCheckThread(), nullptr);
        // Events must run on this thread, because that is where the end handler clears
        // AutoCheckThread.
        RunEventsUntil([this] { return !fAction->AutoCheckThread(); });
        ASSERT_EQ(fAction->AutoCheckThread(), nullptr);
    }

    TLocalHttpServer fServer;
    QTemporaryDir fFolder;
    std::shared_ptr<TScriptedDialogService> fDialogs;
    std::shared_ptr<TKeptEventLog> fEventLog;
    std::unique_ptr<TQuorGlobalOptions> fOptions;
    std::unique_ptr<TCheckForUpdateAction> fAction;
};

struct TReplyCase
{
    const char* Name;
    const char* Version;
    TVersion Running;
    const char* NewVersion; // empty: not newer
};

class VersionReply : public ::testing::TestWithParam<TReplyCase>
{
};

TEST_P(VersionReply, MinorAndRevisionAreOneRunOfDigits)
{
    // The fixed minOS of 7601 lets every case check MinOSBuildNumber as well.
    const QString reply = QStringLiteral("<?xml version=\"1.0\"?><info><version>%1</version>"
                                         "<minOS>7601</minOS></info>")
                              .arg(QLatin1String(GetParam().Version));
    const TUpdateCheckResult result =
        TCheckForUpdateAction::ParseVersionReply(reply, GetParam().Running);
    ASSERT_EQ(result.Outcome, TUpdateCheckResult::ucVersionRead);
    EXPECT_EQ(result.NewVersion, QLatin1String(GetParam().NewVersion));
    // IsNewer must be true exactly when the expected version text is not empty.
    EXPECT_EQ(result.IsNewer, *GetParam().NewVersion != 0);
    EXPECT_EQ(result.MinOSBuildNumber, 7601);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, VersionReply,
    ::testing::Values(TReplyCase{"SameRevisionAnyBuild", "9.31", TVersion(9, 3, 1, 897), ""},
                      TReplyCase{"NewerRevision", "9.31", TVersion(9, 3, 0, 0), "9.3.1"},
                      TReplyCase{"WithBuild", "9.31.897", TVersion(9, 3, 1, 800), "9.3.1.897"},
                      TReplyCase{"OlderOnline", "9.20", TVersion(9, 3, 1, 897), ""},
                      TReplyCase{"NextMajor", "10.00", TVersion(9, 3, 1, 897), "10.0"}),
    [](const auto& pInfo) { return std::string(pInfo.param.Name); });

TEST(VersionReplyErrors, BrokenOrEmptyRepliesAreTold)
{
    // Empty text means no reply, an unclosed element is a parse error, and a missing or
    // non-numeric version is invalid.
    EXPECT_EQ(TCheckForUpdateAction::ParseVersionReply("", TVersion()).Outcome,
              TUpdateCheckResult::ucNoReply);
    EXPECT_EQ(TCheckForUpdateAction::ParseVersionReply("<info><version>9.31", TVersion()).Outcome,
              TUpdateCheckResult::ucParseError);
    EXPECT_EQ(TCheckForUpdateAction::ParseVersionReply("<info><minOS>1</minOS></info>", TVersion())
                  .Outcome,
              TUpdateCheckResult::ucInvalidVersion);
    EXPECT_EQ(
        TCheckForUpdateAction::ParseVersionReply("<info><version>n/a</version></info>", TVersion())
            .Outcome,
        TUpdateCheckResult::ucInvalidVersion);
    // A minimum build that is no number keeps -1.
    EXPECT_EQ(TCheckForUpdateAction::ParseVersionReply(
                  "<info><version>9.31</version><minOS>x</minOS></info>", TVersion())
                  .MinOSBuildNumber,
              -1);
}

TEST_F(UpdateCheck, UserCheckOffersTheNewerVersionAndStoresItOnTheUserInterfaceThread)
{
    fAction->SetRunningVersion(TVersion(9, 3, 0, 0));
    Reply("<info><version>9.31</version><minOS>-1</minOS></info>");
    // The answer is queued before ExecuteTarget, so the scripted dialog returns it at once.
    fDialogs->Answer(103); // Cancel
    fAction->ExecuteTarget();

    ASSERT_EQ(fDialogs->CallCount(), 1);
    const auto call = fDialogs->Calls().first();
    EXPECT_EQ(call.Title, "Update Available");
    EXPECT_TRUE(call.Text.contains("A newer version (V9.3.1) of ")) << call.Text.toStdString();
    EXPECT_EQ(call.CustomButtons.first(), "&Update Now");
    EXPECT_EQ(call.CheckBoxMessage, "&Check for updates regularly");
    // The stored version is the reply's number as a double. The major part stays 9, so the update
    // is not major. A single request reached the version path.
    EXPECT_DOUBLE_EQ(fOptions->CheckForUpdateOptions()->LatestOnlineVersion(), 9.31);
    EXPECT_FALSE(fAction->NextUpdateIsMajor());
    const QList<QByteArray> requests = fServer.Requests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_TRUE(requests.first().startsWith("GET " + cVersionPath.arg(42).toUtf8()));
}

TEST_F(UpdateCheck, CurrentVersionSaysUpToDate)
{
    Reply("<info><version>9.31</version></info>");
    fAction->ExecuteTarget();
    ASSERT_EQ(fDialogs->CallCount(), 1);
    EXPECT_EQ(fDialogs->Calls().first().Title, "Your version is up to date");
    // Nothing newer was found, so no online version is stored and the value stays -1.
    EXPECT_DOUBLE_EQ(fOptions->CheckForUpdateOptions()->LatestOnlineVersion(), -1);
}

TEST_F(UpdateCheck, UpdateForANewerSystemOffersTheWebSite)
{
    // Build 7600 is below the reply's minOS of 7601, so the update button gives way to the web
    // site button.
    TCheckForUpdateAction::SetRunningOSBuildNumber(7600);
    fAction->SetRunningVersion(TVersion(9, 3, 0, 0));
    Reply("<info><version>9.31</version><minOS>7601</minOS></info>");
    fAction->ExecuteTarget();
    ASSERT_EQ(fDialogs->CallCount(), 1);
    const auto call = fDialogs->Calls().first();
    EXPECT_EQ(call.Title, "Update not Compatible");
    EXPECT_FALSE(call.CustomButtons.contains("&Update Now"));
    EXPECT_TRUE(call.CustomButtons.contains("&Go to Web Site"));
}

TEST_F(UpdateCheck, ErrorPageIsAFailedConnection)
{
    // A 404 page counts as a failed connection and writes nothing to the log.
    Reply("<html>not here</html>", 404);
    fAction->ExecuteTarget();
    ASSERT_EQ(fDialogs->CallCount(), 1);
    EXPECT_EQ(fDialogs->Calls().first().Text, "Unable to connect to the server.");
    EXPECT_TRUE(fEventLog->Entries().isEmpty());
}

// The maker's host down: the user is told, as for an error page, and nothing waits for ever.
TEST_F(UpdateCheck, HostThatDoesNotAnswerIsAFailedConnection)
{
    // The port is freed again, so the connection is refused and the check must end on its own.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    SetMakerWebSite(QStringLiteral("http://127.0.0.1:%1").arg(port));
    fAction->ExecuteTarget();
    ASSERT_EQ(fDialogs->CallCount(), 1);
    EXPECT_EQ(fDialogs->Calls().first().Text, "Unable to connect to the server.");
}

TEST_F(UpdateCheck, BrokenReplyOfTheUserCheckIsLoggedAndShown)
{
    // The info element is never closed, so the parse error is logged once and the dialog points to
    // the event log.
    Reply("<info><version>9.31</version>");
    fAction->ExecuteTarget();
    ASSERT_EQ(fEventLog->Entries().size(), 1);
    EXPECT_TRUE(fEventLog->Entries().first().contains("XML parse error"));
    ASSERT_EQ(fDialogs->CallCount(), 1);
    EXPECT_TRUE(fDialogs->Calls().first().Text.contains("event log"));
}

TEST_F(UpdateCheck, AutomaticCheckLogsABrokenReplyWithoutAnyDialog)
{
    Reply("<info><version>9.31</version>");
    RunAutomaticCheck();
    ASSERT_EQ(fEventLog->Entries().size(), 1);
    EXPECT_TRUE(fEventLog->Entries().first().contains("XML parse error"));
    EXPECT_EQ(fDialogs->CallCount(), 0);
}

TEST_F(UpdateCheck, AutomaticCheckReportsANewerVersionFromTheUserInterfaceThread)
{
    Reply("<info><version>10.02</version></info>");
    fDialogs->Answer(103);
    RunAutomaticCheck();
    ASSERT_EQ(fDialogs->CallCount(), 1);
    EXPECT_EQ(fDialogs->Calls().first().Thread, std::this_thread::get_id());
    EXPECT_TRUE(fDialogs->Calls().first().Text.contains("(V10.0.2)"));
    EXPECT_TRUE(fAction->NextUpdateIsMajor());
    EXPECT_DOUBLE_EQ(fOptions->CheckForUpdateOptions()->LatestOnlineVersion(), 10.02);
    // The last check moved to now, so the next one waits for the interval.
    EXPECT_GT(fOptions->CheckForUpdateOptions()->LastAutomaticCheckForUpdate(), Now() - 1);
}

TEST_F(UpdateCheck, RestrictedStartChecksNothingByItself)
{
    // With /RESTRICTED no thread starts and no request is sent, even though the last check was 30
    // back.
    TProcessParameters::Set({QStringLiteral("remitra"), QStringLiteral("/RESTRICTED")});
    fOptions->CheckForUpdateOptions()->SetLastAutomaticCheckForUpdate(Now() - 30);
    fAction->RunAutomaticCheck();
    // The parameters can be reset here because RunAutomaticCheck has already made its decision.
    TProcessParameters::Reset();
    EXPECT_EQ(fAction->AutoCheckThread(), nullptr);
    EXPECT_TRUE(fServer.Requests().isEmpty());
}

TEST_F(UpdateCheck, FirstStartWaitsOneIntervalAndUnticking)
{
    // A last check of 0 counts as a first start. No thread starts, and the last check is set to
    // now, so the first automatic check waits a full interval.
    fOptions->CheckForUpdateOptions()->SetLastAutomaticCheckForUpdate(0);
    fAction->RunAutomaticCheck();
    EXPECT_EQ(fAction->AutoCheckThread(), nullptr);
    EXPECT_GT(fOptions->CheckForUpdateOptions()->LastAutomaticCheckForUpdate(), Now() - 1);

    // Unticking the box in the dialog switches the automatic check off for good.
    Reply("<info><version>9.31</version></info>");
    // mrOk with the checkbox cleared switches the automatic check off.
    fDialogs->Answer(mrOk, false);
    fAction->ExecuteTarget();
    EXPECT_TRUE(fAction->AutoCheckDeactivatedByUser());
    EXPECT_FALSE(fOptions->CheckForUpdateOptions()->CheckForUpdatesAutomatically());
    // Even with the last check 30 back, a check switched off by the user starts no thread.
    fOptions->CheckForUpdateOptions()->SetLastAutomaticCheckForUpdate(Now() - 30);
    fAction->RunAutomaticCheck();
    EXPECT_EQ(fAction->AutoCheckThread(), nullptr);
}
} // namespace

namespace
{
TEST(UpdateCheckSettings, WithoutOptionsTheRegistryKeepsThem)
{
    // There must be no global options, so the action keeps its settings in the registry.
    ASSERT_EQ(TQuorGlobalOptions::Instance(), nullptr);
    {
        TCheckForUpdateAction action;
        action.SetLastAutoCheck(45000.5);
        action.SetAutoCheckDeactivatedByUser(true);
    }
    // A second action, made after the first one was destroyed, must read both values back through
    // LoadSettings.
    TCheckForUpdateAction action;
    action.LoadSettings();
    EXPECT_TRUE(action.AutoCheckDeactivatedByUser());
    EXPECT_DOUBLE_EQ(action.LastAutoCheck(), 45000.5);

    TRegistry registry;
    registry.SetRootKey(HKEY_CURRENT_USER);
    ASSERT_TRUE(registry.OpenKey(
        QStringLiteral("SOFTWARE\\QUOR Software\\") + TApplicationHelper::Title(), false));
    // Both values are deleted from the current user's key, so the test leaves nothing behind.
    registry.DeleteValue(QStringLiteral("AutoCheckDeactivatedByUser"));
    registry.DeleteValue(QStringLiteral("LastAutoCheck"));
}
} // namespace
