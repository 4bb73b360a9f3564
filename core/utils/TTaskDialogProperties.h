#pragma once

#include "core/utils/TModalResult.h"
#include "core/utils/TQuorDialogCustomButtons.h"
#include "core/utils/TQuorDialogTypes.h"

#include <QString>

#include <functional>
#include <memory>

// Everything one task dialog shows and answers. CheckState goes in as the initial state of the
// verification check box and comes back as its state when the dialog closed.
struct TTaskDialogProperties
{
    std::shared_ptr<IQuorDialogCustomButtons> fCustomButtons;
    QString MessageText;
    // The main instruction: the large title line inside the dialog.
    QString MessageTitle;
    // The window caption.
    QString DialogCaption;
    TQuorDialogIcon IconType = diWarning;
    // Empty: no check box.
    QString CheckBoxMessage;
    bool CheckState = false;
    // The default button, and the answer when nobody can be asked.
    TModalResult DefaultButton = mrOk;
    TQuorDialogResult DialogResult = drNone;
    TQuorDialogButtons CommonButtons{dbOk};
    // Called with the target of a hyperlink the user clicks; when set, links in the text work.
    std::function<void(const QString& pLink)> OnHyperLinkClicked;

    static TTaskDialogProperties Create(const QString& pTitle);
    // A question the user may silence: the application title as caption, a question icon and the
    // "do not show again" check box.
    static TTaskDialogProperties DoNotShowAgain();
    // Created empty on first use.
    std::shared_ptr<IQuorDialogCustomButtons> CustomButtons();
    bool HasCustomButtons() const { return fCustomButtons && fCustomButtons->Count() > 0; }
};
