/*
 * Routes every user-facing message and question to a dialog service chosen at each call. Silent
 * runs use one shared console service that also writes to the event log. Other runs use the
 * installed service, or a console service without the event log that is created on first use.
 * Calls from worker threads are handed to the user-interface thread one at a time, and the calling
 * thread waits for the answer. Answers to silenced questions are kept in the global options'
 * do-not-ask-again list, keyed by the caller's unique id.
 */
#include "core/utils/TDialog.h"

#include "core/eventlog/IEventLogService.h"
#include "core/eventlog/TWindowsEventLog.h"
#include "core/log/TApplicationHelper.h"
#include "core/log/TCommonMessageManager.h"
#include "core/log/TMessageManager.h"
#include "core/options/TQUORCommonGlobalOptions.h"
#include "core/options/TQuorGlobalOptions.h"
#include "core/utils/MaskPasswords.h"
#include "core/utils/PlatformApi.h"
#include "core/utils/TThread.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>
#include <mutex>
#include <type_traits>

// The default implementation shows nothing and returns the default button, so a service that does
// not override it answers every task dialog as if nobody were asked.
TModalResult IQuorDialogService::ShowTaskDialog(TTaskDialogProperties& pProperties)
{
    return pProperties.DefaultButton;
}

namespace
{
// Answers with the default button and writes the text to standard error; in silent runs also to
// the system's event log, where an administrator looks for what an unattended run met.
class TConsoleDialogService final : public IQuorDialogService
{
public:
    // Only the silent instance made in AskingService passes true; the fallback made by
    // TDialog::Service passes false.
    explicit TConsoleDialogService(bool pToEventLog) : fToEventLog(pToEventLog) {}

    TQuorDialogResult Show(const QString& pUpperText, const QString& pLowerText,
                           TQuorDialogType pDlgType, TQuorDialogButtons pButtons,
                           TQuorDialogResult pDefaultButton) override
    {
        // The line break goes in only when both parts have text: "A" and "B" give "A\nB", while ""
        // and "B" give just "B".
        QString text = pUpperText;
        if (!text.isEmpty() && !pLowerText.isEmpty())
            text += u'\n';
        text += pLowerText;
        WriteConsole(text);
        WriteEventLog(text, EventType(pDlgType));
        return pDefaultButton;
    }

    TQuorDialogResult ShowError(const QString& pMessage, TQuorDialogType pDlgType,
                                TQuorDialogButtons pButtons,
                                TQuorDialogResult pDefaultButton) override
    {
        WriteConsole(pMessage);
        WriteEventLog(pMessage, EventType(pDlgType));
        return pDefaultButton;
    }

    TQuorDialogResult ShowError(const QString& pTitle, const QString& pMessage,
                                TQuorDialogType pDlgType, TQuorDialogButtons pButtons,
                                TQuorDialogResult pDefaultButton) override
    {
        WriteConsole(pMessage);
        // A titled error always goes to the log with the error type, whatever pDlgType says.
        WriteEventLog(Joined(pTitle, pMessage), EVENTLOG_ERROR_TYPE);
        return pDefaultButton;
    }

    TModalResult ShowTaskDialog(TTaskDialogProperties& pProperties) override
    {
        WriteConsole(pProperties.MessageText);
        WriteEventLog(Joined(pProperties.MessageTitle, pProperties.MessageText),
                      EventType(pProperties.IconType));
        return pProperties.DefaultButton;
    }

private:
    // The title and a blank line before the text; the event log trims a missing title away.
    static QString Joined(const QString& pTitle, const QString& pText)
    {
        return pTitle + QStringLiteral("\n\n") + pText;
    }

    static quint16 EventType(TQuorDialogType pDlgType)
    {
        switch (pDlgType)
        {
        case dtError:
            return EVENTLOG_ERROR_TYPE;
        case dtWarning:
            return EVENTLOG_WARNING_TYPE;
        case dtInformation:
        case dtConfirmation:
        case dtCustom:
            return EVENTLOG_INFORMATION_TYPE;
        }
        // Reached for a value outside the listed cases, which is then logged as information.
        return EVENTLOG_INFORMATION_TYPE;
    }

    static quint16 EventType(TQuorDialogIcon pIcon)
    {
        if (pIcon == diWarning)
            return EVENTLOG_WARNING_TYPE;
        if (pIcon == diError)
            return EVENTLOG_ERROR_TYPE;
        return EVENTLOG_INFORMATION_TYPE;
    }

    static void WriteConsole(const QString& pText)
    {
        // A single mutex is shared by every instance, so messages written by several threads at
        // once never interleave on standard error.
        static std::mutex outputLock;
        // Passwords are masked before the text leaves the process, and the newline ends each
        // message as a separate line.
        const QByteArray bytes = (MaskPasswords(pText) + u'\n').toUtf8();
        std::lock_guard guard(outputLock);
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
        // Flushed at once so the text is written even if the process ends right after.
        std::fflush(stderr);
    }

    void WriteEventLog(const QString& pText, quint16 pEventType) const
    {
        if (fToEventLog)
            TWindowsEventLog::LogError(pText, pEventType);
    }

    bool fToEventLog;
};

// A function-local static is built on first use, so it exists before any caller needs it, whatever
// the initialisation order of other files.
std::mutex& ServiceLock()
{
    static std::mutex lock;
    return lock;
}

// Read or replaced only while ServiceLock is held.
std::shared_ptr<IQuorDialogService>& InstalledService()
{
    static std::shared_ptr<IQuorDialogService> service;
    return service;
}

// A silent run never asks, whichever service is installed: a confirmation such as "delete a
// whole drive?" must get its default answer even when a windowed service is in place.
std::shared_ptr<IQuorDialogService> AskingService()
{
    // One console instance that writes to the event log; it is made on the first silent call and
    // reused after that.
    static const std::shared_ptr<IQuorDialogService> silent =
        std::make_shared<TConsoleDialogService>(true);
    return SilentMode() ? silent : TDialog::Service();
}

// Runs pCall on the user-interface thread and gives its answer to the calling thread. Worker
// calls take turns, so two of them never stack their windows. A silent run answers on the calling
// thread: nothing is shown, and the user-interface thread may itself be waiting for the worker.
template <typename TCall> std::invoke_result_t<TCall> OnUserInterfaceThread(TCall&& pCall)
{
    // Calls already on the main thread run directly. Calls made before any QCoreApplication exists
    // also run directly, because there is no user-interface thread to hand them to.
    if (SilentMode() || TThread::IsMainThread() || !QCoreApplication::instance())
        return pCall();
    static std::mutex oneAtATime;
    std::lock_guard guard(oneAtATime);
    // The result starts value-initialised and is filled by the synchronised call, so the result
    // type must be default-constructible.
    std::invoke_result_t<TCall> result{};
    TThread::Synchronize([&] { result = pCall(); });
    return result;
}

std::shared_ptr<TSerializableStringIntDictionary> SilencedQuestions()
{
    TQuorGlobalOptions* options = TQuorGlobalOptions::Instance();
    // Without an options instance this is null, so silenced answers are neither looked up nor
    // remembered.
    return options ? options->DoNotAskAgainList() : nullptr;
}

bool TryGetSilencedAnswer(const QString& pUniqueId, int& pAnswer)
{
    const auto questions = SilencedQuestions();
    return questions && questions->TryGetValue(pUniqueId, pAnswer);
}

void RememberAnswer(const QString& pUniqueId, int pAnswer)
{
    if (const auto questions = SilencedQuestions())
        questions->AddOrSetValue(pUniqueId, pAnswer);
}
} // namespace

TQuorDialogResult TDialog::Show(const QString& pUpperText, const QString& pLowerText,
                                TQuorDialogType pDlgType, TQuorDialogButtons pButtons,
                                TQuorDialogResult pDefaultButton)
{
    // The service is chosen inside the call, on the thread that runs it, so a SetService made
    // meanwhile takes effect.
    return OnUserInterfaceThread([&] {
        return AskingService()->Show(pUpperText, pLowerText, pDlgType, pButtons, pDefaultButton);
    });
}

TQuorDialogResult TDialog::Show(const QString& pMessageText, TQuorDialogType pDlgType,
                                TQuorDialogButtons pButtons, TQuorDialogResult pDefaultButton)
{
    // An empty upper text makes the console service write only the message text.
    return Show(QString(), pMessageText, pDlgType, pButtons, pDefaultButton);
}

TQuorDialogResult TDialog::ShowError(const QString& pTitle, const QString& pMessage,
                                     TQuorDialogType pDlgType, TQuorDialogButtons pButtons,
                                     TQuorDialogResult pDefaultButton)
{
    // An empty title falls back to the untitled error.
    if (pTitle.isEmpty())
        return ShowError(pMessage, pDlgType, pButtons, pDefaultButton);
    return OnUserInterfaceThread([&] {
        return AskingService()->ShowError(pTitle, pMessage, pDlgType, pButtons, pDefaultButton);
    });
}

TQuorDialogResult TDialog::ShowError(const QString& pMessage, TQuorDialogType pDlgType,
                                     TQuorDialogButtons pButtons, TQuorDialogResult pDefaultButton)
{
    return OnUserInterfaceThread(
        [&] { return AskingService()->ShowError(pMessage, pDlgType, pButtons, pDefaultButton); });
}

TQuorDialogResult TDialog::ShowError(quint32 pErrorID, const QString& pAdditionalMessage)
{
    // The line break is added even when the additional text is empty, so "Access denied." with ""
    // gives "Access denied.\n".
    return ShowError(GetErrorMessageText(pErrorID) + u'\n' + pAdditionalMessage, dtError,
                     TQuorDialogButtons{dbClose}, drClose);
}

TQuorDialogResult TDialog::ShowError(const std::exception& pException,
                                     const QString& pAdditionalMessage)
{
    // The exception is logged before the dialog opens, so the log has it even if the dialog blocks
    // or fails.
    TMessageManager::Write(QString(), pException);
    return ShowError(TMessageManager::ExceptionMessage(pException) + u'\n' + pAdditionalMessage,
                     dtError, TQuorDialogButtons{dbClose}, drClose);
}

TQuorDialogResult TDialog::ShowUACElevationError()
{
    return ShowError(QStringLiteral("This task requires administrator\nprivileges"),
                     QStringLiteral("To perform this task, you must log on using an administrator "
                                    "account."),
                     dtError, TQuorDialogButtons{dbClose}, drClose);
}

TModalResult TDialog::ShowTaskDialog(TTaskDialogProperties& pDialogProperties)
{
    return OnUserInterfaceThread(
        [&] { return AskingService()->ShowTaskDialog(pDialogProperties); });
}

TModalResult TDialog::ShowTaskDialog(const QString& pMessageText, const QString& pMessageTitle,
                                     const QString& pDialogCaption, TQuorDialogIcon pIconType,
                                     TQuorDialogButtons pCommonButtons,
                                     const QStringList& pCustomButtons,
                                     const QStringList& pCustomButtonsDescription,
                                     int pDefaultButton)
{
    TTaskDialogProperties properties = TTaskDialogProperties::Create(pDialogCaption);
    properties.MessageText = pMessageText;
    properties.MessageTitle = pMessageTitle;
    properties.DialogCaption = pDialogCaption;
    properties.IconType = pIconType;
    properties.CommonButtons = pCommonButtons;
    // Pairs each custom button with the description at the same position.
    properties.CustomButtons()->Assign(pCustomButtons, pCustomButtonsDescription);
    properties.DefaultButton = pDefaultButton;
    return ShowTaskDialog(properties);
}

TModalResult TDialog::ShowDoNotAskAgainDialog(TTaskDialogProperties& pDialogProperties,
                                              const QString& pUniqueId)
{
    // The nested ShowTaskDialog below runs on this same thread, so it passes the main-thread check
    // and never waits on the one-at-a-time mutex held here.
    return OnUserInterfaceThread([&] {
        int stored = 0;
        // This overload looks up a remembered answer before anything else, so a silenced question
        // gets its stored answer even in a silent run.
        if (TryGetSilencedAnswer(pUniqueId, stored))
            return TModalResult(stored);
        pDialogProperties.CheckBoxMessage = DoNotShowAgainText();
        pDialogProperties.CheckState = false;
        const TModalResult answer = ShowTaskDialog(pDialogProperties);
        // A silent run never stores an answer, whatever the check box state holds.
        if (pDialogProperties.CheckState && !SilentMode())
            RememberAnswer(pUniqueId, answer);
        return answer;
    });
}

TQuorDialogResult
TDialog::ShowDoNotAskAgainDialog(const QString& pMessageText, const QString& pMessageTitle,
                                 TQuorDialogIcon pIconType, TQuorDialogButtons pButtons,
                                 TQuorDialogResult pDefaultButton, const QString& pUniqueID)
{
    return OnUserInterfaceThread([&] {
        TTaskDialogProperties properties = TTaskDialogProperties::Create(pMessageTitle);
        properties.MessageText = pMessageText;
        // The caption is always the application title; the message title goes to Create.
        properties.DialogCaption = TApplicationHelper::Title();
        properties.IconType = pIconType;
        properties.CommonButtons = pButtons;
        properties.DefaultButton = pDefaultButton;
        // A silent run answers the default before it looks for a remembered answer.
        if (SilentMode())
            return TQuorDialogResult(AskingService()->ShowTaskDialog(properties));
        int stored = 0;
        if (TryGetSilencedAnswer(pUniqueID, stored))
            return TQuorDialogResult(stored);
        properties.CheckBoxMessage = DoNotShowAgainText();
        properties.CheckState = false;
        const TModalResult answer = AskingService()->ShowTaskDialog(properties);
        // With default drYes, a ticked box and Cancel store drYes, so later calls return drYes
        // without asking, not Cancel.
        if (properties.CheckState)
            RememberAnswer(pUniqueID, answer == mrCancel ? pDefaultButton : answer);
        return TQuorDialogResult(answer);
    });
}

TQuorDialogResult TDialog::ShowDoNotAskAgainDialog(const QString& pMessage,
                                                   TQuorDialogIcon pIconType,
                                                   TQuorDialogButtons pButtons,
                                                   TQuorDialogResult pDefaultButton,
                                                   const QString& pUniqueID)
{
    return ShowDoNotAskAgainDialog(pMessage, QString(), pIconType, pButtons, pDefaultButton,
                                   pUniqueID);
}

void TDialog::ShowDoNotAskAgainDialog(const QString& pMessage, const QString& pUniqueID,
                                      TQuorDialogIcon pIconType)
{
    // A notice that offers only OK; its answer is discarded.
    ShowDoNotAskAgainDialog(pMessage, QString(), pIconType, TQuorDialogButtons{dbOk}, drOk,
                            pUniqueID);
}

QString TDialog::PromptForFileNames(const TFileFilters& pExtensions, TFileFilter pDefaultExt,
                                    const QString& pCaption, const TOpenOptions& pAdditionalOptions,
                                    bool pSaveFileDialog)
{
    return OnUserInterfaceThread([&] {
        // A silent run returns an empty name, the same as a cancelled prompt.
        if (SilentMode())
            return QString();
        const QString chosen = Service()->PromptForFileNames(pExtensions, pDefaultExt, pCaption,
                                                             pAdditionalOptions, pSaveFileDialog);
        // A name that has an extension comes back unchanged: "report.txt" stays as it is, while
        // "report" gets a dot and the default filter's extension.
        if (chosen.isEmpty() || !QFileInfo(chosen).suffix().isEmpty())
            return chosen;
        return QString(chosen + u'.' + GetFileFilterExtension(pDefaultExt));
    });
}

QString TDialog::DoNotShowAgainText()
{
    return QStringLiteral("&Do not show again");
}

void TDialog::SetService(std::shared_ptr<IQuorDialogService> pService)
{
    std::lock_guard guard(ServiceLock());
    // Replaced under the lock. A caller that already holds the old service keeps it alive through
    // its shared pointer until that call ends.
    InstalledService() = std::move(pService);
}

std::shared_ptr<IQuorDialogService> TDialog::Service()
{
    std::lock_guard guard(ServiceLock());
    // Created on first use, and again after SetService(nullptr); this console writes to standard
    // error only.
    if (!InstalledService())
        InstalledService() = std::make_shared<TConsoleDialogService>(false);
    return InstalledService();
}
