/*
 * Builds preset dialog property sets and creates the custom-button list on first request, which
 * HasCustomButtons and the dialog code then read.
 */
#include "core/utils/TTaskDialogProperties.h"

#include "core/log/TApplicationHelper.h"
#include "core/utils/TDialog.h"

TTaskDialogProperties TTaskDialogProperties::Create(const QString& pTitle)
{
    TTaskDialogProperties properties;
    properties.MessageTitle = pTitle;
    return properties;
}

TTaskDialogProperties TTaskDialogProperties::DoNotShowAgain()
{
    // Starts with an empty title, so the caller sets the question text afterwards.
    TTaskDialogProperties properties = Create(QString());
    properties.DialogCaption = TApplicationHelper::Title();
    properties.IconType = diQuestion;
    properties.CheckBoxMessage = TDialog::DoNotShowAgainText();
    return properties;
}

std::shared_ptr<IQuorDialogCustomButtons> TTaskDialogProperties::CustomButtons()
{
    if (!fCustomButtons)
        fCustomButtons = std::make_shared<TQuorDialogCustomButtons>();
    return fCustomButtons;
}
