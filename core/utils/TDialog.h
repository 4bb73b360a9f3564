#pragma once

#include "core/utils/IQuorDialogService.h"
#include "core/utils/TModalResult.h"
#include "core/utils/TQuorDialogTypes.h"
#include "core/utils/TTaskDialogProperties.h"

#include <QString>
#include <QStringList>

#include <exception>
#include <memory>

// How every part of the program informs and asks the user: messages, task dialogs with custom
// buttons, links and a check box, error dialogs, questions the user may silence for good, and the
// file prompt. Three circumstances stay hidden from the callers:
// - in silent runs ("NOGUI", "EMBEDDING") nothing is shown whatever service is installed: the text
//   goes to standard error and the system log and the answer is the default button, so a question
//   such as "delete a whole drive?" is refused when nobody can be asked;
// - a call from another thread runs on the user-interface thread while the caller waits, one such
//   call at a time;
// - until a service is installed the console answers as in a silent run, without the system log.
// The only lasting state is the list of silenced questions in the options.
class TDialog
{
public:
    TDialog() = delete;

    // Shows the upper text as title line and the lower text as body; returns the button pressed.
    static TQuorDialogResult Show(const QString& pUpperText, const QString& pLowerText,
                                  TQuorDialogType pDlgType, TQuorDialogButtons pButtons,
                                  TQuorDialogResult pDefaultButton);
    static TQuorDialogResult Show(const QString& pMessageText, TQuorDialogType pDlgType,
                                  TQuorDialogButtons pButtons, TQuorDialogResult pDefaultButton);

    // An error dialog with pTitle as caption; it offers a search of the maker's knowledge base.
    static TQuorDialogResult ShowError(const QString& pTitle, const QString& pMessage,
                                       TQuorDialogType pDlgType, TQuorDialogButtons pButtons,
                                       TQuorDialogResult pDefaultButton);
    // Shows the message as an error without a title.
    static TQuorDialogResult ShowError(const QString& pMessage, TQuorDialogType pDlgType,
                                       TQuorDialogButtons pButtons,
                                       TQuorDialogResult pDefaultButton);
    // The system's text of the error code, a line break and the additional text, with Close.
    static TQuorDialogResult ShowError(quint32 pErrorID, const QString& pAdditionalMessage);
    // Logs the exception at debug level, then shows its message, a line break and the additional
    // text, with Close.
    static TQuorDialogResult ShowError(const std::exception& pException,
                                       const QString& pAdditionalMessage);
    static TQuorDialogResult ShowUACElevationError();

    // Writes the check box's final state back into pDialogProperties.
    static TModalResult ShowTaskDialog(TTaskDialogProperties& pDialogProperties);
    // Custom button i answers 100 + i; a description i makes the buttons command links.
    static TModalResult ShowTaskDialog(const QString& pMessageText, const QString& pMessageTitle,
                                       const QString& pDialogCaption, TQuorDialogIcon pIconType,
                                       TQuorDialogButtons pCommonButtons,
                                       const QStringList& pCustomButtons,
                                       const QStringList& pCustomButtonsDescription,
                                       int pDefaultButton);

    // A question the user may silence: a remembered answer for pUniqueId comes back at once;
    // otherwise the dialog asks with the "do not show again" box, and a ticked box remembers the
    // answer, whatever it was.
    static TModalResult ShowDoNotAskAgainDialog(TTaskDialogProperties& pDialogProperties,
                                                const QString& pUniqueId);
    // The same from texts; a ticked box with Cancel remembers the default button instead, so that
    // a silenced question never answers Cancel for good.
    static TQuorDialogResult
    ShowDoNotAskAgainDialog(const QString& pMessageText, const QString& pMessageTitle,
                            TQuorDialogIcon pIconType, TQuorDialogButtons pButtons,
                            TQuorDialogResult pDefaultButton, const QString& pUniqueID);
    static TQuorDialogResult ShowDoNotAskAgainDialog(const QString& pMessage,
                                                     TQuorDialogIcon pIconType,
                                                     TQuorDialogButtons pButtons,
                                                     TQuorDialogResult pDefaultButton,
                                                     const QString& pUniqueID);
    // A notice with OK that the user may silence.
    static void ShowDoNotAskAgainDialog(const QString& pMessage, const QString& pUniqueID,
                                        TQuorDialogIcon pIconType);

    // The chosen file name, with the default extension appended when it has none; empty when
    // cancelled.
    static QString PromptForFileNames(const TFileFilters& pExtensions, TFileFilter pDefaultExt,
                                      const QString& pCaption,
                                      const TOpenOptions& pAdditionalOptions, bool pSaveFileDialog);

    // The text of the verification check box of silenced questions.
    static QString DoNotShowAgainText();

    // Null restores the console default.
    static void SetService(std::shared_ptr<IQuorDialogService> pService);
    static std::shared_ptr<IQuorDialogService> Service();
};
