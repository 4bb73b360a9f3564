/*
 * Puts the given progress panel in a dialog that has only a title bar and stays on top. When a
 * caption is given, stretches on both sides centre a Cancel button beneath the panel.
 */
#include "ui/progress/TQUORProgressForm.h"

#include "ui/progress/TProgressPanel.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TQUORProgressForm::TQUORProgressForm(TProgressPanel* pPanel, const QString& pCaptionCancel,
                                     QWidget* pParent)
    : QDialog(pParent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowStaysOnTopHint),
      fPanel(pPanel)
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fPanel, 1);
    fPanel->show();
    if (!pCaptionCancel.isEmpty())
    {
        fCancelButton = new QPushButton(pCaptionCancel, this);
        // Not auto-default, so pressing Enter in the dialog does not cancel the work.
        fCancelButton->setAutoDefault(false);
        auto* row = new QHBoxLayout();
        row->addStretch(1);
        row->addWidget(fCancelButton);
        row->addStretch(1);
        layout->addLayout(row);
    }
}

// Escape arrives here and never closes the dialog by itself; a missing or disabled button leaves
// it open.
void TQUORProgressForm::reject()
{
    if (fCancelButton && fCancelButton->isEnabled())
        fCancelButton->click();
}
