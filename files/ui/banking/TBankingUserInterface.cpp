/*
 * Carries out the banking layer's user interface by opening each dialog modally over the active
 * window and turning the dialog's result into the return value.
 */
#include "files/ui/banking/TBankingUserInterface.h"

#include "files/ui/banking/TBankingQuestionDialog.h"
#include "files/ui/banking/TContactsPanel.h"
#include "files/ui/banking/TNewContactWizard.h"
#include "files/ui/banking/TTanDialog.h"

#include <QApplication>
#include <QWidget>

QWidget* TBankingUserInterface::Parent()
{
    // Null when no window of the application is active; the dialogs then open without a parent.
    return QApplication::activeWindow();
}

bool TBankingUserInterface::AskPIN(const QString& pContactText, QString& pPIN)
{
    return TBankingQuestionDialog::AskPIN(pContactText, pPIN, Parent());
}

bool TBankingUserInterface::AskTAN(const TBACTanChallenge& pChallenge, QString& pTAN)
{
    return TTanDialog::Ask(pChallenge, pTAN, Parent());
}

std::shared_ptr<IBACCustomer4> TBankingUserInterface::RunNewContactWizard(const QString& pBankCode)
{
    TNewContactWizard wizard(pBankCode, Parent());
    // A cancelled wizard yields an empty pointer.
    if (wizard.exec() != QDialog::Accepted)
        return {};
    return wizard.Contact();
}

void TBankingUserInterface::RunContactsPanel()
{
    TContactsPanel panel(Parent());
    panel.exec();
}
