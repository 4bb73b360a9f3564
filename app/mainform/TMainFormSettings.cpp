/*
 * Opens the settings dialog and the account wizard from the main window, and on first show starts
 * the wizard when the current account is the sample account. Both dialogs run with the grid
 * disabled, and a local guard re-enables it on every return. Afterwards the window reloads its
 * account data and account selection. A settings change that needs a restart skips the reload and
 * hands over to OnRestartProgram.
 */
#include "app/mainform/TMainForm.h"

#include "app/cards/TMainFormCards.h"
#include "app/editor/TBookingEditor.h"
#include "app/settings/TSettingsUI.h"
#include "app/wizard/TAccountWizardUI.h"
#include "core/utils/TDialog.h"
#include "payments/records/TCurrentAccount.h"
#include "payments/storage/TDatamod.h"
#include "payments/storage/TDatamodBookings.h"
#include "payments/storage/TStorageDB.h"

#include <QTimer>

#include <utility>

// When unset, a settings change needing a restart only shows the message and returns, so the
// account data is not reloaded.
std::function<void()> TMainForm::OnRestartProgram;

namespace
{
// The bank code of the sample account that a new database starts with.
constexpr char cSampleAccountBLZ[] = "99999999";

// Returns the current account's debit type, or cNoDebitType when there is no account or reading it
// throws a std::exception.
int CurrentDebitType()
{
    try
    {
        const auto account = TCurrentAccount::GetInstance();
        return account ? account->GetDebitType() : cNoDebitType;
    }
    catch (const std::exception&)
    {
        return cNoDebitType;
    }
}
} // namespace

void TMainForm::ShowSettingsDialog(int pPage)
{
    if (TDatamod::GetInstance().IsConnected())
        PanelTransactionForm->PostTransaction(true, true);
    // The debit type is captured before the dialog, so a change made in it can be detected
    // afterwards and the transaction panel posts again.
    const int debitType = CurrentDebitType();
    EnableGrid(false);
    struct TAtEnd
    {
        TMainForm& form;
        ~TAtEnd() { form.EnableGrid(true); }
    } atEnd{*this};
    if (TSettingsUI::ShowSettingsDialog(this, pPage))
    {
        TDialog::Show(QStringLiteral("Eine von Ihnen veränderte Einstellung erfordert, dass "
                                     "Remitra jetzt neu gestartet wird."),
                      dtInformation, TQuorDialogButtons{dbOk}, drOk);
        // The program knows how to end and start itself again.
        if (OnRestartProgram)
            OnRestartProgram();
        return;
    }
    fDatamod.ReopenForCurrentAccount();
    FillAccountSelection();
    SelectCurrentAccount();
    fCards->StartCardListeners();
    if (CurrentDebitType() != debitType)
        PanelTransactionForm->PostTransaction(true, true);
}

void TMainForm::ShowAccountWizard(bool pInitial)
{
    if (!pInitial)
        PanelTransactionForm->PostTransaction(true, true);
    EnableGrid(false);
    struct TAtEnd
    {
        TMainForm& form;
        ~TAtEnd() { form.EnableGrid(true); }
    } atEnd{*this};
    const auto created = TAccountWizardUI::RunOnStorage(this);
    if (!created)
        return;
    // Only the first run removes the sample account, and only after a new account was created; a
    // cancelled wizard keeps it.
    if (pInitial)
        TStorageDB::GetInstance()->DeleteAccountsWithBLZ(QString::fromLatin1(cSampleAccountBLZ));
    TCurrentAccount::DestroyInstance();
    fDatamod.BetterADODataSetEinst().Requery();
    FillAccountSelection();
    SwitchAccount(created->GetAccountName());
    SelectCurrentAccount();
}

void TMainForm::showEvent(QShowEvent* pEvent)
{
    TQUORForm::showEvent(pEvent);
    // exchange sets the flag and returns its old value, so the code below runs on the first show
    // only.
    if (std::exchange(fShownOnce, true))
        return;
    bool sample = false;
    try
    {
        const auto account = TCurrentAccount::GetInstance();
        sample = account && account->GetBLZ() == QLatin1String(cSampleAccountBLZ);
    }
    catch (const std::exception&)
    {
        // If the account can't be read, the start goes on without the wizard.
        return;
    }
    // After the window is on the screen and the start has finished, so that the wizard opens
    // over the window and a scripted start can still end its run.
    if (sample)
        QTimer::singleShot(0, this, [this] {
            if (QAction* wizard = FindAction(QStringLiteral("InitialAccountWizard")))
                wizard->trigger();
        });
}
