#include "core/utils/TDialog.h"

#include "core/cmdline/TProcessParameters.h"
#include "core/log/TWindowsEventLog.h"
#include "core/options/TQUORCommonGlobalOptions.h"
#include "platform/eventlog/IEventLogService.h"
#include "platform/registry/TRegistryStore.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>

#include <gtest/gtest.h>

namespace
{
TEST(Dialog, WithoutServiceAnswersDefaultAndWritesToStandardError)
{
    TDialog::SetService(nullptr);
    ::testing::internal::CaptureStderr();
    const TQuorDialogResult answer =
        TDialog::Show("Confirm Delete Operation", "Are you sure you want to proceed?",
                      dtConfirmation, {dbYes, dbNo}, drNo);
    const TQuorDialogResult closed =
        TDialog::ShowError("Printer Error: kaputt", dtError, {dbClose}, drClose);
    const std::string output = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(answer, drNo);
    EXPECT_EQ(closed, drClose);
    EXPECT_EQ(output, "Confirm Delete Operation\nAre you sure you want to proceed?\n"
                      "Printer Error: kaputt\n");
}

// Answers from a script and records what was asked, as a test double of the dialog service.
class TScriptedDialogService : public IQuorDialogService
{
public:
    TQuorDialogResult Show(const QString& pUpperText, const QString& pLowerText,
                           TQuorDialogType pDlgType, TQuorDialogButtons pButtons,
                           TQuorDialogResult pDefaultButton) override
    {
        fAsked << pUpperText + "|" + pLowerText;
        fButtons = pButtons;
        return drYes;
    }
    TQuorDialogResult ShowError(const QString& pMessage, TQuorDialogType pDlgType,
                                TQuorDialogButtons pButtons,
                                TQuorDialogResult pDefaultButton) override
    {
        fAsked << pMessage;
        return drClose;
    }
    QStringList fAsked;
    TQuorDialogButtons fButtons;
};

TEST(Dialog, InstalledServiceAnswers)
{
    auto service = std::make_shared<TScriptedDialogService>();
    TDialog::SetService(service);
    EXPECT_EQ(TDialog::Show("upper", "lower", dtConfirmation, {dbYes, dbNo}, drNo), drYes);
    EXPECT_EQ(service->fButtons, (TQuorDialogButtons{dbYes, dbNo}));
    EXPECT_EQ(service->fButtons.ToMask(), 0xC0u); // bit n is the button of ordinal n
    TDialog::ShowError("message", dtError, {dbClose}, drClose);
    EXPECT_EQ(service->fAsked, (QStringList{"upper|lower", "message"}));
    TDialog::SetService(nullptr);
}
// Keeps every event-log entry as "type|text".
class TRecordingEventLogService : public IEventLogService
{
public:
    quintptr RegisterEventSource(const QString&) override { return 1; }
    bool DeregisterEventSource(quintptr) override { return true; }
    bool ReportEvent(quintptr, quint16 pEventType, quint16, quint16, const QString& pMessage,
                     const QByteArray&) override
    {
        fEntries << QStringLiteral("%1|%2").arg(pEventType).arg(pMessage);
        return true;
    }
    QString LastErrorText() const override { return {}; }

    QStringList fEntries;
};

TEST(Dialog, SilentRunNeverAsksAndWritesToStandardErrorAndEventLog)
{
    auto service = std::make_shared<TScriptedDialogService>();
    auto eventLog = std::make_shared<TRecordingEventLogService>();
    TDialog::SetService(service);
    IEventLogService::Install(eventLog);
    TProcessParameters::Set({QStringLiteral("remitra"), QStringLiteral("/NOGUI")});
    InitializeSilentMode();
    ::testing::internal::CaptureStderr();
    const TQuorDialogResult answer = TDialog::Show("Confirm Delete Operation", "/media/usb",
                                                   dtConfirmation, {dbYes, dbNo}, drNo);
    const TQuorDialogResult closed =
        TDialog::ShowError("Printer Error", dtError, {dbClose}, drClose);
    const std::string output = ::testing::internal::GetCapturedStderr();
    TProcessParameters::Reset();
    InitializeSilentMode();
    TWindowsEventLog::Release();
    IEventLogService::Install(nullptr);
    TDialog::SetService(nullptr);
    TTestEnvironment::RemoveTree(TRegistryStore::Folder());

    EXPECT_EQ(answer, drNo);
    EXPECT_EQ(closed, drClose);
    EXPECT_TRUE(service->fAsked.isEmpty());
    EXPECT_EQ(output, "Confirm Delete Operation\n/media/usb\nPrinter Error\n");
    EXPECT_EQ(eventLog->fEntries,
              (QStringList{"4|Confirm Delete Operation\n/media/usb", "1|Printer Error"}));
}

} // namespace
