/*
 * The About menu action: on first use it creates one about box as its child, and it passes the
 * bitness and extra-notice settings through to that box. Triggering the action runs the box's
 * modal form.
 */
#include "ui/about/TAboutAction.h"

#include "ui/about/TQuorAboutBox.h"

TAboutAction::TAboutAction(QObject* pParent) : QAction(QStringLiteral("&About..."), pParent)
{
    // AboutRole lets Qt move the action into the platform's application menu where the platform
    // has one.
    setMenuRole(QAction::AboutRole);
    connect(this, &QAction::triggered, this, [this] { AboutBox()->Execute(); });
}

TQuorAboutBox* TAboutAction::AboutBox()
{
    if (!fAboutBox)
    {
        fAboutBox = new TQuorAboutBox(this);
        fAboutBox->setObjectName(QStringLiteral("QuorAboutBox"));
    }
    return fAboutBox;
}

bool TAboutAction::ShowBitness()
{
    return AboutBox()->ShowBitness();
}

void TAboutAction::SetShowBitness(bool pValue)
{
    AboutBox()->SetShowBitness(pValue);
}

QString TAboutAction::AdditionalCopyRightText()
{
    return AboutBox()->AdditionalCopyRightText();
}

void TAboutAction::SetAdditionalCopyRightText(const QString& pValue)
{
    AboutBox()->SetAdditionalCopyRightText(pValue);
}
