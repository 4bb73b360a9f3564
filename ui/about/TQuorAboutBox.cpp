/*
 * Holds the about box settings as plain fields. Execute copies them into a form on the stack, runs
 * it modally and destroys it when it returns.
 */
#include "ui/about/TQuorAboutBox.h"

#include "ui/about/TQuorAboutForm.h"
#include "ui/dialogs/TWidgetDialogService.h"

#include <QWidget>

TQuorAboutBox::TQuorAboutBox(QObject* pOwner) : QObject(pOwner) {}

void TQuorAboutBox::Execute()
{
    // Either half of the product page stands for both when only one is set.
    const QString label = fProductHomeLabel.isEmpty() ? fProductHomeUrl : fProductHomeLabel;
    const QString url = fProductHomeUrl.isEmpty() ? fProductHomeLabel : fProductHomeUrl;
    // The parent only serves as the dialog owner when it is a widget. A TAboutAction parent is a
    // QAction and not a QWidget, so that case falls back to the dialog service's owner.
    auto* owner = qobject_cast<QWidget*>(parent());
    TQuorAboutForm form(owner ? owner : TWidgetDialogService::DialogOwner());
    form.SetEMail(fEMail);
    form.SetProductHomeLink(label, url);
    form.SetAdditionalCopyRightText(fAdditionalCopyRightText);
    form.SetShowBitness(fShowBitness);
    form.exec();
}
