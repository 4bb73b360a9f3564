/*
 * Shows the online-banking contacts in one tree and the selected contact's accounts in another,
 * with buttons to add, synchronise, delete or choose the TAN procedure for the selected contact.
 * fItems holds the contacts in the order of the top-level rows, so Selected uses a row's index to
 * pick its contact. Each action that changes the contacts ends in Reload, which rebuilds both
 * lists and selects the first row. When OnConfirmDelete or OnChooseTanProcedure is set, it
 * replaces the modal question it stands for.
 */
#include "files/ui/banking/TContactsPanel.h"

#include "core/utils/TDialog.h"
#include "files/banking/TBankingOnline.h"
#include "files/ui/banking/TTanProcedureDialog.h"
#include "platform/bac/IBACAccount1.h"
#include "platform/bac/IBACContact3.h"
#include "platform/bac/IBACCustomer4.h"
#include "platform/bac/IBACUserInterface.h"
#include "platform/bac/TBACBanking.h"
#include "platform/bac/TBACContact.h"
#include "platform/bac/TBACSimulatedBank.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace
{
// Looks up the contact's effective procedure by its function among the allowed procedures and
// returns its name. The result is empty for a contact that is no TBACContact or whose function is
// not listed.
QString TanProcedureName(const std::shared_ptr<IBACCustomer4>& pContact)
{
    const auto contact = std::dynamic_pointer_cast<TBACContact>(pContact);
    if (!contact)
        return {};
    const QString function = contact->EffectiveTanProcedure();
    for (const auto& procedure : contact->TanProcedures())
        if (procedure.Function == function)
            return procedure.Name;
    return {};
}
} // namespace

TContactsPanel::TContactsPanel(QWidget* pParent) : QDialog(pParent)
{
    setWindowTitle(QStringLiteral("Homebanking Kontakte"));
    setObjectName(QStringLiteral("TContactsPanel"));
    auto* layout = new QVBoxLayout(this);
    auto* contactsLabel = new QLabel(QStringLiteral("&Kontakte:"), this);
    layout->addWidget(contactsLabel);
    fContacts = new QTreeWidget(this);
    contactsLabel->setBuddy(fContacts);
    fContacts->setObjectName(QStringLiteral("Contacts"));
    fContacts->setRootIsDecorated(false);
    fContacts->setHeaderLabels({QStringLiteral("Kontakt"), QStringLiteral("Benutzerkennung"),
                                QStringLiteral("BLZ"), QStringLiteral("Bank"),
                                QStringLiteral("Verbindung"), QStringLiteral("Synchronisiert"),
                                QStringLiteral("TAN-Verfahren")});
    layout->addWidget(fContacts, 2);
    layout->addWidget(new QLabel(QStringLiteral("Konten des Kontakts:"), this));
    fAccounts = new QTreeWidget(this);
    fAccounts->setObjectName(QStringLiteral("Accounts"));
    fAccounts->setRootIsDecorated(false);
    fAccounts->setHeaderLabels({QStringLiteral("Kontoinhaber"), QStringLiteral("Kontoart"),
                                QStringLiteral("IBAN"), QStringLiteral("BIC"),
                                QStringLiteral("Kontonummer")});
    layout->addWidget(fAccounts, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    auto* add = buttons->addButton(QStringLiteral("&Neuer Kontakt..."),
                                   QDialogButtonBox::ActionRole);
    fSynchronize =
        buttons->addButton(QStringLiteral("&Synchronisieren"), QDialogButtonBox::ActionRole);
    fTanProcedure =
        buttons->addButton(QStringLiteral("&TAN-Verfahren..."), QDialogButtonBox::ActionRole);
    fDelete = buttons->addButton(QStringLiteral("&Löschen"), QDialogButtonBox::ActionRole);
    connect(fTanProcedure, &QPushButton::clicked, this, &TContactsPanel::ChooseTanProcedure);
    connect(add, &QPushButton::clicked, this, &TContactsPanel::NewContact);
    connect(fSynchronize, &QPushButton::clicked, this, &TContactsPanel::SynchronizeSelected);
    connect(fDelete, &QPushButton::clicked, this, &TContactsPanel::DeleteSelected);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // Each change of the current row refreshes the account list and the enabled state of the
    // contact buttons.
    connect(fContacts, &QTreeWidget::currentItemChanged, this, [this] { ShowAccounts(); });
    resize(900, 440);
    // The constructor fills the lists, so the panel shows the contacts as soon as it opens.
    Reload();
}

void TContactsPanel::Reload()
{
    fContacts->clear();
    // fItems is rebuilt alongside the rows, so index i of both refers to the same contact.
    fItems.clear();
    const auto contacts = GetBankingOnline()->Contacts();
    for (int i = 0; i < contacts->Count(); ++i)
    {
        const auto contact = contacts->Item(i);
        fItems << contact;
        // A contact whose Backend property names the simulated bank, in any letter case, is shown
        // as the offline test bank.
        const bool testBank = contact->GetProperty(QStringLiteral("Backend"))
                                  .compare(TBACSimulatedBank::BackendName(), Qt::CaseInsensitive) ==
                              0;
        new QTreeWidgetItem(
            fContacts,
            {contact->GetProperty(QStringLiteral("Contact")), contact->UserID(),
             contact->BankCode(), contact->GetProperty(QStringLiteral("BankName")),
             testBank ? QStringLiteral("Offline-Testbank") : QStringLiteral("FinTS-Server"),
             contact->GetProperty(QStringLiteral("NeedSynchronisation")) == QLatin1String("1")
                 ? QStringLiteral("nein")
                 : QStringLiteral("ja"),
             TanProcedureName(contact)});
    }
    for (int column = 0; column < fContacts->columnCount(); ++column)
        fContacts->resizeColumnToContents(column);
    // With no contacts nothing is selected, and ShowAccounts then disables the contact buttons.
    if (!fItems.isEmpty())
        fContacts->setCurrentItem(fContacts->topLevelItem(0));
    ShowAccounts();
}

std::shared_ptr<IBACCustomer4> TContactsPanel::Selected() const
{
    const int index = fContacts->indexOfTopLevelItem(fContacts->currentItem());
    // Null when no row is current or the row's index lies beyond fItems.
    return index >= 0 && index < fItems.size() ? fItems.at(index) : nullptr;
}

void TContactsPanel::ShowAccounts()
{
    fAccounts->clear();
    // Synchronising and deleting need an IBACContact3, and the TAN choice needs a TBACContact; a
    // contact of neither kind leaves those buttons disabled.
    const auto contact = std::dynamic_pointer_cast<IBACContact3>(Selected());
    fSynchronize->setEnabled(contact != nullptr);
    fDelete->setEnabled(contact != nullptr);
    const auto bacContact = std::dynamic_pointer_cast<TBACContact>(Selected());
    // With one procedure or none there is nothing to choose.
    fTanProcedure->setEnabled(bacContact && bacContact->TanProcedures().size() > 1);
    if (!contact)
        return;
    for (const auto& account : contact->Accounts())
        new QTreeWidgetItem(fAccounts, {account->Name1(), account->AcctName(), account->IBAN(),
                                        account->BIC(), account->AccountNumber()});
    for (int column = 0; column < fAccounts->columnCount(); ++column)
        fAccounts->resizeColumnToContents(column);
}

void TContactsPanel::NewContact()
{
    try
    {
        // The wizard gets an empty bank code. The list reloads only when the wizard returns a
        // contact, and a thrown exception is shown as an error dialog.
        if (GetBACUserInterface()->RunNewContactWizard(QString()))
            Reload();
    }
    catch (const std::exception& e)
    {
        TDialog::ShowError(e, QString());
    }
}

void TContactsPanel::SynchronizeSelected()
{
    const auto contact = Selected();
    if (!contact)
        return;
    if (!GetBankingOnline()->SynchronizeContact(contact))
        TDialog::ShowError(QStringLiteral("Die Synchronisierung mit der Bank ist fehlgeschlagen."),
                           dtError, TQuorDialogButtons{dbOk}, drOk);
    else if (const auto bacContact = std::dynamic_pointer_cast<TBACContact>(contact);
             bacContact && bacContact->TanProcedure().isEmpty() &&
             bacContact->TanProcedures().size() > 1)
        // The first synchronisation that brings a choice is the time to ask for it.
        ChooseTanProcedure();
    // The reload also runs after a failure and after the TAN choice, which reloads as well.
    Reload();
}

void TContactsPanel::DeleteSelected()
{
    auto contact = Selected();
    if (!contact)
        return;
    // The text reads "Name (UserID)" and feeds both the test hook and the confirmation question.
    const QString text = contact->GetProperty(QStringLiteral("Contact")) + QStringLiteral(" (") +
                         contact->UserID() + u')';
    const bool confirmed =
        OnConfirmDelete
            ? OnConfirmDelete(text)
            : TDialog::Show(QStringLiteral("Möchten Sie den Kontakt %1 wirklich löschen?").arg(text),
                            dtConfirmation, TQuorDialogButtons{dbYes, dbNo}, drNo) == drYes;
    if (!confirmed)
        return;
    GetBankingOnline()->DeleteContact(contact);
    Reload();
}

void TContactsPanel::ChooseTanProcedure()
{
    const auto contact = std::dynamic_pointer_cast<TBACContact>(Selected());
    // The method is public and does not check the button's state, so this guard also covers direct
    // calls.
    if (!contact || contact->TanProcedures().isEmpty())
        return;
    QString choice;
    if (OnChooseTanProcedure)
        choice = OnChooseTanProcedure(*contact);
    else
    {
        TTanProcedureDialog dialog(*contact, this);
        if (dialog.exec() == QDialog::Accepted)
            choice = dialog.Choice();
    }
    // An empty choice is a cancel, and choosing the stored procedure again changes nothing; in
    // neither case is the contact saved.
    if (choice.isEmpty() || choice == contact->TanProcedure())
        return;
    try
    {
        // Setting and saving share one try, so a failed save is reported, and the reload
        // afterwards shows what the contact now holds.
        contact->SetTanProcedure(choice);
        contact->Save();
    }
    catch (const std::exception& e)
    {
        TDialog::ShowError(e, QString());
    }
    Reload();
}
