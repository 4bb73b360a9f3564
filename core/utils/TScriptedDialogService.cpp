/*
 * Stands in for dialog windows. Each Show, ShowError, ShowTaskDialog and PromptForFileNames call
 * records a TCall, with the calling thread, and takes its answer from the front of a queue filled
 * by Answer or AnswerFileName. Button answers and file names sit in separate queues, so a file
 * prompt never consumes a button answer. One mutex guards both queues and the record, so dialogs
 * raised from worker threads can be scripted and inspected while a test runs.
 */
#include "core/utils/TScriptedDialogService.h"

#include "core/utils/TTaskDialogProperties.h"

void TScriptedDialogService::Answer(TModalResult pAnswer, bool pTickCheckBox)
{
    std::lock_guard guard(fLock);
    fAnswers.append({pAnswer, pTickCheckBox});
}

void TScriptedDialogService::AnswerFileName(const QString& pFileName)
{
    std::lock_guard guard(fLock);
    fFileNames.append(pFileName);
}

// Returns a copy, so callers can iterate without holding the lock.
QList<TScriptedDialogService::TCall> TScriptedDialogService::Calls() const
{
    std::lock_guard guard(fLock);
    return fCalls;
}

int TScriptedDialogService::CallCount() const
{
    std::lock_guard guard(fLock);
    return int(fCalls.size());
}

// Recording and dequeuing share one lock, so the recorded order matches the order answers were
// handed out. The thread id is taken first because it belongs to the caller. An empty script
// yields the default with the box unticked.
TScriptedDialogService::TAnswer TScriptedDialogService::NextAnswer(TModalResult pDefault,
                                                                   TCall pCall)
{
    pCall.Thread = std::this_thread::get_id();
    std::lock_guard guard(fLock);
    fCalls.append(pCall);
    if (fAnswers.isEmpty())
        return {pDefault, false};
    return fAnswers.takeFirst();
}

TQuorDialogResult TScriptedDialogService::Show(const QString& pUpperText, const QString& pLowerText,
                                               TQuorDialogType pDlgType,
                                               TQuorDialogButtons pButtons,
                                               TQuorDialogResult pDefaultButton)
{
    TCall call;
    call.Kind = QStringLiteral("Show");
    call.Title = pUpperText;
    call.Text = pLowerText;
    call.Buttons = pButtons;
    call.DefaultButton = pDefaultButton;
    // The scripted modal result is converted to a dialog result by value; the dialog type is not
    // recorded.
    return TQuorDialogResult(NextAnswer(pDefaultButton, call).Result);
}

TQuorDialogResult TScriptedDialogService::ShowError(const QString& pMessage,
                                                    TQuorDialogType pDlgType,
                                                    TQuorDialogButtons pButtons,
                                                    TQuorDialogResult pDefaultButton)
{
    // The single-message form records an empty caption.
    return ShowError(QString(), pMessage, pDlgType, pButtons, pDefaultButton);
}

TQuorDialogResult TScriptedDialogService::ShowError(const QString& pTitle, const QString& pMessage,
                                                    TQuorDialogType pDlgType,
                                                    TQuorDialogButtons pButtons,
                                                    TQuorDialogResult pDefaultButton)
{
    TCall call;
    call.Kind = QStringLiteral("ShowError");
    call.Caption = pTitle;
    call.Text = pMessage;
    call.Buttons = pButtons;
    call.DefaultButton = pDefaultButton;
    // The icon is recorded as error whatever pDlgType says.
    call.Icon = diError;
    return TQuorDialogResult(NextAnswer(pDefaultButton, call).Result);
}

TModalResult TScriptedDialogService::ShowTaskDialog(TTaskDialogProperties& pProperties)
{
    TCall call;
    call.Kind = QStringLiteral("ShowTaskDialog");
    call.Title = pProperties.MessageTitle;
    call.Text = pProperties.MessageText;
    call.Caption = pProperties.DialogCaption;
    call.Buttons = pProperties.CommonButtons;
    call.DefaultButton = pProperties.DefaultButton;
    call.Icon = pProperties.IconType;
    call.CheckBoxMessage = pProperties.CheckBoxMessage;
    if (pProperties.fCustomButtons)
        pProperties.fCustomButtons->GetCaptions(call.CustomButtons);
    const TAnswer answer = NextAnswer(pProperties.DefaultButton, call);
    // The tick is written back only when the dialog has a check box, otherwise CheckState stays as
    // the caller set it; a tick scripted for a box-less dialog is consumed and lost.
    if (!pProperties.CheckBoxMessage.isEmpty())
        pProperties.CheckState = answer.TickCheckBox;
    return answer.Result;
}

QString TScriptedDialogService::PromptForFileNames(const TFileFilters& pExtensions,
                                                   TFileFilter pDefaultExt, const QString& pCaption,
                                                   const TOpenOptions& pAdditionalOptions,
                                                   bool pSaveFileDialog)
{
    // Only the caption is recorded. The name comes from the file-name queue, and an empty name is
    // returned once that queue is used up.
    TCall call;
    call.Kind = QStringLiteral("PromptForFileNames");
    call.Caption = pCaption;
    call.Thread = std::this_thread::get_id();
    std::lock_guard guard(fLock);
    fCalls.append(call);
    return fFileNames.isEmpty() ? QString() : fFileNames.takeFirst();
}
