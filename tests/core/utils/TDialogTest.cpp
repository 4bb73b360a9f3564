/*
 * Tests TDialog, the static front end to dialogs, which forwards to a process-wide service set by
 * SetService. With no service it answers the given default and writes the texts to standard error.
 * In silent mode, switched on by a /NOGUI or -nogui parameter and then InitializeSilentMode, it
 * also writes to the event log and never asks the service. The fixture tests cover "do not ask
 * again" answers kept in a TQUORCommonGlobalOptions list, numbering of custom buttons, composed
 * error texts, file prompts and calls from a worker thread. Each test sets the global service,
 * parameters and event log back, because later tests share them.
 */
#include "core/utils/TDialog.h"

#include "core/cmdline/TProcessParameters.h"
#include "core/errors/Exceptions.h"
#include "core/eventlog/IEventLogService.h"
#include "core/eventlog/TWindowsEventLog.h"
#include "core/options/TQUORCommonGlobalOptions.h"
#include "core/registry/TRegistryStore.h"
#include "core/utils/PlatformApi.h"
#include "core/utils/TScriptedDialogService.h"
#include "core/utils/TThread.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

namespace
{
TEST(Dialog, WithoutServiceAnswersDefaultAndWritesToStandardError)
{
    // Clears any service left by another test, so the fallback path runs.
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
    // Each text ends up on its own line: upper then lower for Show, and only the message for
    // ShowError.
    EXPECT_EQ(output, "Confirm Delete Operation\nAre you sure you want to proceed?\n"
                      "Printer Error: kaputt\n");
}

// Answers from a script and records what was asked, as a test double of the dialog service.
class TAnsweringDialogService : public IQuorDialogService
{
public:
    // Records "upper|lower" and the buttons, and always answers drYes, whatever default it is
    // given.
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
    auto service = std::make_shared<TAnsweringDialogService>();
    TDialog::SetService(service);
    // The answer is drYes although the default is drNo, so the installed service decides the
    // result.
    EXPECT_EQ(TDialog::Show("upper", "lower", dtConfirmation, {dbYes, dbNo}, drNo), drYes);
    EXPECT_EQ(service->fButtons, (TQuorDialogButtons{dbYes, dbNo}));
    // 0xC0 has bits 6 and 7 set, one for each of the two buttons.
    EXPECT_EQ(service->fButtons.ToMask(), 0xC0u); // bit n is the button of ordinal n
    TDialog::ShowError("message", dtError, {dbClose}, drClose);
    EXPECT_EQ(service->fAsked, (QStringList{"upper|lower", "message"}));
    // Removes the service, since SetService is global and later tests expect none.
    TDialog::SetService(nullptr);
}
// Keeps every event-log entry as "type|text".
class TRecordingEventLogService : public IEventLogService
{
public:
    // Returns a fixed handle, because the recorder has no real event source to open.
    quintptr RegisterEventSource(const QString&) override { return 1; }
    bool DeregisterEventSource(quintptr) override { return true; }
    bool ReportEvent(quintptr, quint16 pEventType, quint16, quint16, const QString& pMessage,
                     const QByteArray&) override
    {
        // Stores the numeric event type before the message, so the tests can check which type each
        // kind of dialog maps to.
        fEntries << QStringLiteral("%1|%2").arg(pEventType).arg(pMessage);
        return true;
    }
    QString LastErrorText() const override { return {}; }

    QStringList fEntries;
};

TEST(Dialog, SilentRunNeverAsksAndWritesToStandardErrorAndEventLog)
{
    auto service = std::make_shared<TAnsweringDialogService>();
    auto eventLog = std::make_shared<TRecordingEventLogService>();
    TDialog::SetService(service);
    IEventLogService::Install(eventLog);
    // Silent mode is read from these process parameters only when InitializeSilentMode runs next.
    TProcessParameters::Set({QStringLiteral("remitra"), QStringLiteral("/NOGUI")});
    InitializeSilentMode();
    ::testing::internal::CaptureStderr();
    const TQuorDialogResult answer = TDialog::Show("Confirm Delete Operation", "/media/usb",
                                                   dtConfirmation, {dbYes, dbNo}, drNo);
    const TQuorDialogResult closed =
        TDialog::ShowError("Printer Error", dtError, {dbClose}, drClose);
    const std::string output = ::testing::internal::GetCapturedStderr();
    // Clears the parameters and then runs InitializeSilentMode again, so silent mode is off for
    // later tests. The event log and registry store folder are released and removed for the same
    // reason.
    TProcessParameters::Reset();
    InitializeSilentMode();
    TWindowsEventLog::Release();
    IEventLogService::Install(nullptr);
    TDialog::SetService(nullptr);
    TTestEnvironment::RemoveTree(TRegistryStore::Folder());

    EXPECT_EQ(answer, drNo);
    EXPECT_EQ(closed, drClose);
    // No call reached the installed service, so silent mode bypasses it entirely.
    EXPECT_TRUE(service->fAsked.isEmpty());
    EXPECT_EQ(output, "Confirm Delete Operation\n/media/usb\nPrinter Error\n");
    // The confirmation is logged as type 4, with upper and lower text joined by a newline. The
    // error is logged as type 1.
    EXPECT_EQ(eventLog->fEntries,
              (QStringList{"4|Confirm Delete Operation\n/media/usb", "1|Printer Error"}));
}

} // namespace

namespace
{
// Installs a scripted service and an options store in the test's HOME for one test.
class DialogQuestionsTest : public ::testing::Test
{
protected:
    // Creates the options object whose DoNotAskAgainList stores remembered answers, then installs
    // the scripted service. ShowDoNotAskAgainDialog reads from and writes to that list.
    void SetUp() override
    {
        fOptions = std::make_unique<TQUORCommonGlobalOptions>(nullptr, sbdNever, true,
                                                              OptionsFile(), 0, true);
        TDialog::SetService(fDialogs);
    }
    // Removes the service first, then destroys the options object before deleting its file.
    void TearDown() override
    {
        TDialog::SetService(nullptr);
        fOptions.reset();
        QFile::remove(OptionsFile());
    }
    static QString OptionsFile() { return TTestEnvironment::Home() + "/Fragen.config"; }
    // Returns -1 when the key is not in the list. The test cases use -1 to mean nothing was
    // remembered.
    int Remembered(const QString& pUniqueId) const
    {
        int answer = -1;
        fOptions->DoNotAskAgainList()->TryGetValue(pUniqueId, answer);
        return answer;
    }

    // Answers calls in the order they were queued with Answer or AnswerFileName, and records each
    // call for inspection.
    std::shared_ptr<TScriptedDialogService> fDialogs = std::make_shared<TScriptedDialogService>();
    std::unique_ptr<TQUORCommonGlobalOptions> fOptions;
};

// What the text form of a silenced question answers and remembers for one click.
struct TSilencedAnswerCase
{
    const char* Name;
    TModalResult Click;
    bool Ticked;
    TQuorDialogResult Expected;
    int Remembered; // -1: nothing remembered
};

class SilencedAnswerTest : public DialogQuestionsTest,
                           public ::testing::WithParamInterface<TSilencedAnswerCase>
{
};

TEST_P(SilencedAnswerTest, TextFormRemembersTickedAnswers)
{
    // Queues one click along with the state of the "do not show again" box.
    fDialogs->Answer(GetParam().Click, GetParam().Ticked);
    const TQuorDialogResult answer = TDialog::ShowDoNotAskAgainDialog(
        "Die Datei ist vorhanden. Überschreiben?", "Datei überschreiben", diQuestion,
        {dbYes, dbNo, dbCancel}, drNo, "OverwriteFile");
    EXPECT_EQ(answer, GetParam().Expected);
    EXPECT_EQ(Remembered("OverwriteFile"), GetParam().Remembered);
    // The checkbox label and the window caption come from TDialog itself. The caption argument
    // becomes the dialog's title.
    const auto call = fDialogs->Calls().constFirst();
    EXPECT_EQ(call.CheckBoxMessage, "&Do not show again");
    EXPECT_EQ(call.Caption, "Remitra");
    EXPECT_EQ(call.Title, "Datei überschreiben");
}

INSTANTIATE_TEST_SUITE_P(
    Dialog, SilencedAnswerTest,
    ::testing::Values(TSilencedAnswerCase{"YesTicked", mrYes, true, drYes, mrYes},
                      TSilencedAnswerCase{"YesNotTicked", mrYes, false, drYes, -1},
                      // Cancel is never remembered: the default stands in for it.
                      TSilencedAnswerCase{"CancelTicked", mrCancel, true, drCancel, drNo}),
    [](const auto& pInfo) { return std::string(pInfo.param.Name); });

// The properties form writes CheckState back and stores the Cancel result itself, unlike the text
// form, which stores the default instead.
TEST_F(DialogQuestionsTest, RecordFormRemembersCancelItself)
{
    fDialogs->Answer(mrCancel, true);
    TTaskDialogProperties properties = TTaskDialogProperties::DoNotShowAgain();
    properties.MessageText = "Sollen die Buchungen korrigiert werden?";
    properties.CommonButtons = {dbYes, dbCancel};
    properties.DefaultButton = mrYes;
    EXPECT_EQ(TDialog::ShowDoNotAskAgainDialog(properties, "CorrectBookings"), mrCancel);
    EXPECT_TRUE(properties.CheckState);
    EXPECT_EQ(Remembered("CorrectBookings"), mrCancel);
}

TEST_F(DialogQuestionsTest, RememberedAnswerSurvivesARestartWithoutAWindow)
{
    fDialogs->Answer(mrNo, true);
    EXPECT_EQ(TDialog::ShowDoNotAskAgainDialog("Geöffnete Datei anzeigen?", diQuestion,
                                               {dbYes, dbNo}, drYes, "OpenCreatedFile"),
              drNo);
    // Writes the list to the options file, so the options object built next can read the answer
    // back.
    fOptions->WriteOptions();
    fOptions.reset();

    fOptions =
        std::make_unique<TQUORCommonGlobalOptions>(nullptr, sbdNever, true, OptionsFile(), 0, true);
    fDialogs->Answer(mrYes);
    EXPECT_EQ(TDialog::ShowDoNotAskAgainDialog("Geöffnete Datei anzeigen?", diQuestion,
                                               {dbYes, dbNo}, drYes, "OpenCreatedFile"),
              drNo);
    // The queued Yes is never used: the second question is answered from the file and only the
    // first one reached the service.
    EXPECT_EQ(fDialogs->CallCount(), 1);
}

// Without an options object nothing is stored, so both queued answers are used in order.
TEST_F(DialogQuestionsTest, WithoutOptionsTheQuestionIsAskedEveryTime)
{
    fOptions.reset();
    fDialogs->Answer(mrYes, true);
    fDialogs->Answer(mrNo, true);
    EXPECT_EQ(TDialog::ShowDoNotAskAgainDialog("Frage", diQuestion, {dbYes, dbNo}, drYes, "Q"),
              drYes);
    EXPECT_EQ(TDialog::ShowDoNotAskAgainDialog("Frage", diQuestion, {dbYes, dbNo}, drYes, "Q"),
              drNo);
}

TEST_F(DialogQuestionsTest, TaskDialogFromTextsNumbersItsCustomButtons)
{
    // Custom buttons are numbered from 100 in the order given, so 101 is "&Verwerfen" and the
    // default 100 is "&Speichern".
    fDialogs->Answer(101);
    EXPECT_EQ(TDialog::ShowTaskDialog("Text", "Titel", "Fenster", diInformation, {dbCancel},
                                      {"&Speichern", "&Verwerfen"}, {"Speichert alles"}, 100),
              101);
    const auto call = fDialogs->Calls().constFirst();
    EXPECT_EQ(call.CustomButtons, (QStringList{"&Speichern", "&Verwerfen"}));
    EXPECT_EQ(call.Caption, "Fenster");
    EXPECT_EQ(call.DefaultButton, 100);
    EXPECT_EQ(call.Icon, diInformation);
}

// Each error overload joins a base text and the extra text with a newline. The code overload uses
// GetErrorMessageText as its base, and the exception overload uses the exception's message.
TEST_F(DialogQuestionsTest, ErrorOverloadsComposeTheirText)
{
    TDialog::ShowError(2u, "Datei: /tmp/x");
    TDialog::ShowError(EQuorException("kaputt"), "beim Lesen");
    TDialog::ShowUACElevationError();
    const auto calls = fDialogs->Calls();
    ASSERT_EQ(calls.size(), 3);
    EXPECT_EQ(calls[0].Text, GetErrorMessageText(2u) + "\nDatei: /tmp/x");
    EXPECT_EQ(calls[0].Buttons, TQuorDialogButtons{dbClose});
    EXPECT_EQ(calls[0].DefaultButton, drClose);
    EXPECT_EQ(calls[1].Text, "kaputt\nbeim Lesen");
    EXPECT_EQ(calls[2].Caption, "This task requires administrator\nprivileges");
    EXPECT_EQ(calls[2].Text,
              "To perform this task, you must log on using an administrator account.");
}

TEST_F(DialogQuestionsTest, FilePromptAppendsTheDefaultExtension)
{
    // The first name has no extension, so the default filter's ".xlsx" is added. The second
    // already ends in ".csv" and comes back unchanged.
    fDialogs->AnswerFileName(TTestEnvironment::Home() + "/Buchungen");
    fDialogs->AnswerFileName(TTestEnvironment::Home() + "/Liste.csv");
    const TFileFilters filters{ffExcelSave, ffCsv};
    EXPECT_EQ(TDialog::PromptForFileNames(filters, ffExcelSave, "Speichern", {}, true),
              TTestEnvironment::Home() + "/Buchungen.xlsx");
    EXPECT_EQ(TDialog::PromptForFileNames(filters, ffExcelSave, "Speichern", {}, true),
              TTestEnvironment::Home() + "/Liste.csv");
    // Cancelled.
    EXPECT_EQ(TDialog::PromptForFileNames(filters, ffExcelSave, "Speichern", {}, true), "");
}

// One answer is queued for each of the two Show calls.
TEST_F(DialogQuestionsTest, WorkerThreadGetsTheSameAnswerFromTheUserInterfaceThread)
{
    fDialogs->Answer(mrNo);
    fDialogs->Answer(mrNo);
    const TQuorDialogResult onMain =
        TDialog::Show("Löschen?", "Alles", dtConfirmation, {dbYes, dbNo}, drYes);
    std::atomic<int> onWorker{-1};
    std::atomic<bool> done{false};
    std::thread worker([&] {
        onWorker = TDialog::Show("Löschen?", "Alles", dtConfirmation, {dbYes, dbNo}, drYes);
        done = true;
    });
    // Pumps TThread::CheckSynchronize while the worker waits. Calls[1].Thread equal to
    // calls[0].Thread shows the worker's dialog ran on this thread.
    while (!done)
        TThread::CheckSynchronize(10);
    worker.join();
    EXPECT_EQ(onMain, drNo);
    EXPECT_EQ(onWorker.load(), drNo);
    const auto calls = fDialogs->Calls();
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[1].Thread, calls[0].Thread);
    EXPECT_EQ(calls[1].Text, calls[0].Text);
}

TEST_F(DialogQuestionsTest, SilentTaskDialogWritesTextAndAnswersDefault)
{
    // Stores a remembered Yes beforehand, to show that silent mode neither uses nor changes it.
    fOptions->DoNotAskAgainList()->AddOrSetValue("OverwriteFile", mrYes);
    auto eventLog = std::make_shared<TRecordingEventLogService>();
    IEventLogService::Install(eventLog);
    // The lower-case "-nogui" form also switches on silent mode.
    TProcessParameters::Set({QStringLiteral("remitra"), QStringLiteral("-nogui")});
    InitializeSilentMode();
    ::testing::internal::CaptureStderr();
    TTaskDialogProperties properties = TTaskDialogProperties::Create("Export");
    properties.MessageText = "Keine offenen Buchungen.";
    properties.IconType = diError;
    properties.DefaultButton = mrClose;
    // Answers mrClose, the DefaultButton, with no dialog shown. The log entry joins the "Export"
    // title, a blank line and the message.
    const TModalResult task = TDialog::ShowTaskDialog(properties);
    // The text form answers the default before it looks at remembered answers.
    const TQuorDialogResult silenced = TDialog::ShowDoNotAskAgainDialog(
        "Überschreiben?", diWarning, {dbYes, dbNo}, drNo, "OverwriteFile");
    const std::string output = ::testing::internal::GetCapturedStderr();
    TProcessParameters::Reset();
    InitializeSilentMode();
    TWindowsEventLog::Release();
    IEventLogService::Install(nullptr);
    TTestEnvironment::RemoveTree(TRegistryStore::Folder());

    EXPECT_EQ(task, mrClose);
    EXPECT_EQ(silenced, drNo);
    EXPECT_EQ(fDialogs->CallCount(), 0);
    EXPECT_EQ(output, "Keine offenen Buchungen.\nÜberschreiben?\n");
    EXPECT_EQ(eventLog->fEntries,
              (QStringList{"1|Export\n\nKeine offenen Buchungen.", "2|Überschreiben?"}));
    EXPECT_EQ(Remembered("OverwriteFile"), mrYes);
}

TEST(DialogCustomButtons, AssignNumbersButtonsAndPairsHints)
{
    // Buttons are numbered from 100 and paired with hints by position. A button without a hint
    // gets an empty one, and GetHints pads to the button count.
    TQuorDialogCustomButtons buttons({"A", "B", "C"}, {"erster"});
    ASSERT_EQ(buttons.Count(), 3);
    EXPECT_EQ(buttons.Get(0), TQuorDialogCustomButton::Create("A", "erster", 100));
    EXPECT_EQ(buttons.Get(2), TQuorDialogCustomButton::Create("C", "", 102));
    EXPECT_FALSE(buttons.AllHintsEmpty());
    QStringList hints;
    buttons.GetHints(hints);
    EXPECT_EQ(hints, (QStringList{"erster", "", ""}));
    // Assign replaces both the buttons and the hints, so an empty hint list leaves every hint
    // empty.
    buttons.Assign({"X"}, {});
    EXPECT_TRUE(buttons.AllHintsEmpty());
    EXPECT_TRUE(TQuorDialogCustomButtons().AllHintsEmpty());
}
} // namespace
