#pragma once

#include "core/utils/IQuorDialogService.h"
#include "core/utils/TModalResult.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <mutex>
#include <thread>

// The dialog service of tests: it records every window it was asked to show and answers from a
// script, first in first out; with the script used up it answers the default button. A scripted
// answer may also tick the check box of a task dialog.
class TScriptedDialogService : public IQuorDialogService
{
public:
    // One window as it would have been shown.
    struct TCall
    {
        QString Kind; // "Show", "ShowError", "ShowTaskDialog" or "PromptForFileNames"
        QString Title;
        QString Text;
        QString Caption;
        TQuorDialogButtons Buttons;
        TModalResult DefaultButton = mrNone;
        TQuorDialogIcon Icon = diBlank;
        QStringList CustomButtons;
        QString CheckBoxMessage;
        std::thread::id Thread;
    };

    void Answer(TModalResult pAnswer, bool pTickCheckBox = false);
    void AnswerFileName(const QString& pFileName);
    QList<TCall> Calls() const;
    int CallCount() const;

    TQuorDialogResult Show(const QString& pUpperText, const QString& pLowerText,
                           TQuorDialogType pDlgType, TQuorDialogButtons pButtons,
                           TQuorDialogResult pDefaultButton) override;
    TQuorDialogResult ShowError(const QString& pMessage, TQuorDialogType pDlgType,
                                TQuorDialogButtons pButtons,
                                TQuorDialogResult pDefaultButton) override;
    TQuorDialogResult ShowError(const QString& pTitle, const QString& pMessage,
                                TQuorDialogType pDlgType, TQuorDialogButtons pButtons,
                                TQuorDialogResult pDefaultButton) override;
    TModalResult ShowTaskDialog(TTaskDialogProperties& pProperties) override;
    QString PromptForFileNames(const TFileFilters& pExtensions, TFileFilter pDefaultExt,
                               const QString& pCaption, const TOpenOptions& pAdditionalOptions,
                               bool pSaveFileDialog) override;

private:
    struct TAnswer
    {
        TModalResult Result = mrNone;
        bool TickCheckBox = false;
    };

    TAnswer NextAnswer(TModalResult pDefault, TCall pCall);

    mutable std::mutex fLock;
    QList<TAnswer> fAnswers;
    QStringList fFileNames;
    QList<TCall> fCalls;
};
