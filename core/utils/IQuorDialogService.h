#pragma once

#include "core/enum/TFileFilterUtils.h"
#include "core/utils/TModalResult.h"
#include "core/utils/TQuorDialogTypes.h"

#include <QString>

struct TTaskDialogProperties;

// The windows behind TDialog. The user-interface library implements them with widgets; the
// program installs that implementation at start-up, and tests install a scripted one. TDialog has
// already dealt with silent runs, worker threads and remembered answers when a call arrives here,
// so an implementation only shows and answers, on the user-interface thread.
//
// The operations beyond the first two have a default that answers as if nobody could be asked, so
// a test double needs to write only what it expects.
class IQuorDialogService
{
public:
    virtual ~IQuorDialogService() = default;
    // A message with the upper text as title line and the lower text as body.
    virtual TQuorDialogResult Show(const QString& pUpperText, const QString& pLowerText,
                                   TQuorDialogType pDlgType, TQuorDialogButtons pButtons,
                                   TQuorDialogResult pDefaultButton) = 0;
    // An error message without a window caption of its own.
    virtual TQuorDialogResult ShowError(const QString& pMessage, TQuorDialogType pDlgType,
                                        TQuorDialogButtons pButtons,
                                        TQuorDialogResult pDefaultButton) = 0;
    // An error message with pTitle as window caption.
    virtual TQuorDialogResult ShowError(const QString& pTitle, const QString& pMessage,
                                        TQuorDialogType pDlgType, TQuorDialogButtons pButtons,
                                        TQuorDialogResult pDefaultButton)
    {
        return ShowError(pMessage, pDlgType, pButtons, pDefaultButton);
    }
    // Writes the check box's final state back into pProperties.
    virtual TModalResult ShowTaskDialog(TTaskDialogProperties& pProperties);
    // The chosen file, empty when cancelled. pDefaultExt's filter comes first.
    virtual QString PromptForFileNames(const TFileFilters& pExtensions, TFileFilter pDefaultExt,
                                       const QString& pCaption,
                                       const TOpenOptions& pAdditionalOptions, bool pSaveFileDialog)
    {
        return {};
    }
};
