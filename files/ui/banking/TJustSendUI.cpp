/*
 * Lets the user send any SEPA file through an online-banking contact and one of its accounts. The
 * first show fills the contact box from the banking layer and preselects the contact, account and
 * file remembered from the last successful send. Each change to a box or to the path reruns the
 * validity check that enables the send button. Sending disables the controls while it runs and
 * passes contact, account and path to TJustSend::Execute. On success it stores the three choices
 * in the global options and closes the dialog.
 */
#include "files/ui/banking/TJustSendUI.h"

#include "core/files/Files.h"
#include "core/paths/Nodewalk.h"
#include "core/utils/TDialog.h"
#include "files/banking/TBankingOnline.h"
#include "files/banking/TJustSend.h"
#include "payments/records/TGlobalOptions.h"
#include "platform/bac/IBACAccount1.h"
#include "platform/bac/IBACContact3.h"
#include "platform/bac/IBACCustomer4.h"
#include "platform/bac/TBACBanking.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

TJustSendUI::TJustSendUI(QWidget* pOwner) : QDialog(pOwner)
{
    setObjectName(QStringLiteral("TJUSTSENDUI"));
    setWindowTitle(QStringLiteral("SEPA-Sender"));
    auto* layout = new QVBoxLayout(this);
    auto* explanation = new QLabel(
        QStringLiteral("Mit diesem Werkzeug können Sie beliebige SEPA-Dateien direkt versenden, "
                       "ohne diese vorher in die Strukturen von Remitra einzulesen.\n\nWARNUNG: "
                       "Hierbei umgehen Sie auch die Validierung von Remitra und können so "
                       "ungültige Dateien versenden."),
        this);
    explanation->setObjectName(QStringLiteral("JustSend_Label"));
    explanation->setWordWrap(true);
    layout->addWidget(explanation);

    auto* form = new QFormLayout();
    Contact_ComboBox = new QComboBox(this);
    Contact_ComboBox->setObjectName(QStringLiteral("Contact_ComboBox"));
    Account_ComboBox = new QComboBox(this);
    Account_ComboBox->setObjectName(QStringLiteral("Account_ComboBox"));
    FilePath_Edit = new QLineEdit(this);
    FilePath_Edit->setObjectName(QStringLiteral("FilePath_Edit"));
    auto* browse = new QToolButton(this);
    browse->setText(QStringLiteral("..."));
    connect(browse, &QToolButton::clicked, this, [this] {
        // The file dialog opens in the user's personal folder while the path is empty, otherwise
        // at the entered path.
        const QString file = QFileDialog::getOpenFileName(
            this, QStringLiteral("SEPA-Datei wählen"),
            FilePath_Edit->text().isEmpty() ? GetSpecialFolderPath(SF_PERSONAL)
                                            : FilePath_Edit->text(),
            QStringLiteral("SEPA-Dateien (*.xml);;Alle Dateien (*)"));
        // A cancelled file dialog returns an empty string, which leaves the current path as it
        // was.
        if (!file.isEmpty())
            FilePath_Edit->setText(file);
    });
    auto* fileRow = new QHBoxLayout();
    fileRow->addWidget(FilePath_Edit);
    fileRow->addWidget(browse);
    form->addRow(QStringLiteral("Zugangsdaten:"), Contact_ComboBox);
    form->addRow(QStringLiteral("Konto:"), Account_ComboBox);
    form->addRow(QStringLiteral("SEPA-Datei:"), fileRow);
    layout->addLayout(form);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    Send_Button = buttons->addButton(QStringLiteral("Senden"), QDialogButtonBox::AcceptRole);
    Send_Button->setObjectName(QStringLiteral("Send_Button"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(Send_Button, &QPushButton::clicked, this, [this] { Send_ButtonClick(); });
    layout->addWidget(buttons);
    setMinimumWidth(415);
    // With a fixed size constraint, the dialog takes the size its layout asks for and cannot be
    // resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The start state: nothing chosen, nothing to send.
    Account_ComboBox->setEnabled(false);
    // The send button starts disabled and only CheckValidInput, run from the change handlers,
    // turns it on.
    Send_Button->setEnabled(false);
    connect(Contact_ComboBox, &QComboBox::currentIndexChanged, this,
            [this] { Contact_ComboBoxChange(); });
    connect(Account_ComboBox, &QComboBox::currentIndexChanged, this,
            [this] { Account_ComboBoxChange(); });
    connect(FilePath_Edit, &QLineEdit::textChanged, this, [this] { FilePath_EditChange(); });
}

TJustSendUI::~TJustSendUI() = default;

void TJustSendUI::showEvent(QShowEvent* pEvent)
{
    QDialog::showEvent(pEvent);
    // The boxes are filled only once, because filling appends to fContacts and to the box, and a
    // second show would list every contact twice.
    if (fShown)
        return;
    fShown = true;
    FormShow();
}

void TJustSendUI::FormShow()
{
    const auto options = TGlobalOptions::GetInstance();
    const auto contacts = GetBankingOnline()->Contacts();
    // The blocker lasts until the method ends, so neither addItem nor setCurrentIndex fires
    // Contact_ComboBoxChange while fContacts is still incomplete. The handler is called explicitly
    // below instead.
    const QSignalBlocker block(Contact_ComboBox);
    int selected = -1;
    for (int i = 0; i < contacts->Count(); ++i)
    {
        const auto contact = contacts->Item(i);
        // fContacts is kept parallel to the box: box item i belongs to fContacts[i], which
        // Contact_ComboBoxChange relies on.
        fContacts << contact;
        Contact_ComboBox->addItem(contact->GetProperty(QStringLiteral("Contact")) +
                                  QStringLiteral(" (") + contact->UserID() + u')');
        // If several contacts share the remembered user ID, the last one wins.
        if (contact->UserID() == options->JustSendContactUserID())
            selected = i;
    }
    // Without a remembered contact, a single contact is chosen automatically; with two or more,
    // none is.
    if (selected < 0 && fContacts.size() == 1)
        selected = 0;
    Contact_ComboBox->setCurrentIndex(selected);
    // With no selection, the account box and the send button stay disabled as the constructor left
    // them.
    if (selected >= 0)
        Contact_ComboBoxChange();
    // A remembered path is restored only if the file still exists. Setting the text fires
    // FilePath_EditChange, which copies the path and updates the button.
    if (FileExists(options->JustSendFilePath()))
        FilePath_Edit->setText(options->JustSendFilePath());
}

void TJustSendUI::Contact_ComboBoxChange()
{
    const int index = Contact_ComboBox->currentIndex();
    Account_ComboBox->setEnabled(index >= 0);
    // Index -1, meaning no selection, gives no contact.
    fContact = index >= 0 && index < fContacts.size() ? fContacts.at(index) : nullptr;
    // The old account belongs to the old contact, so it is dropped before the account list is
    // rebuilt.
    fAccount.reset();
    const QSignalBlocker block(Account_ComboBox);
    Account_ComboBox->clear();
    // Accounts are listed only for contacts that also implement IBACContact3; any other contact
    // leaves the account box empty and sending impossible.
    const auto contact = std::dynamic_pointer_cast<IBACContact3>(fContact);
    const auto accounts = contact ? contact->Accounts() : QList<std::shared_ptr<IBACAccount1>>{};
    int selected = -1;
    for (int i = 0; i < accounts.size(); ++i)
    {
        const auto& account = accounts.at(i);
        Account_ComboBox->addItem(account->Name1() + QStringLiteral(", ") + account->AcctName() +
                                  QStringLiteral(" (") + account->IBAN() + u')');
        // The account with the IBAN remembered from the last send is preselected; if that IBAN
        // occurs twice, the last match wins.
        if (account->IBAN() == TGlobalOptions::GetInstance()->JustSendAccountIBAN())
            selected = i;
    }
    if (selected < 0 && accounts.size() == 1)
        selected = 0;
    Account_ComboBox->setCurrentIndex(selected);
    // This is called directly because the blocker suppresses the index signal. It also recomputes
    // the send button for the new contact.
    Account_ComboBoxChange();
}

void TJustSendUI::Account_ComboBoxChange()
{
    const auto contact = std::dynamic_pointer_cast<IBACContact3>(fContact);
    const int index = Account_ComboBox->currentIndex();
    // The box index is mapped back into a fresh Accounts() list, which assumes the contact returns
    // its accounts in the same order as when the box was filled.
    fAccount = contact && index >= 0 && index < contact->Accounts().size()
                   ? contact->Accounts().at(index)
                   : nullptr;
    Send_Button->setEnabled(CheckValidInput());
}

void TJustSendUI::FilePath_EditChange()
{
    fFilePath = FilePath_Edit->text();
    Send_Button->setEnabled(CheckValidInput());
}

bool TJustSendUI::CheckValidInput() const
{
    // The file's existence is checked on disk at every call, so it is looked at again on each
    // change and before each send.
    return fContact && fAccount && FileExists(fFilePath);
}

void TJustSendUI::SetControlsEnabled(bool pEnabled)
{
    Contact_ComboBox->setEnabled(pEnabled);
    Account_ComboBox->setEnabled(pEnabled);
    FilePath_Edit->setEnabled(pEnabled);
    // When the controls are re-enabled, the send button still depends on the validity check.
    Send_Button->setEnabled(pEnabled && CheckValidInput());
}

bool TJustSendUI::Execute()
{
    if (!CheckValidInput())
        return false;
    SetControlsEnabled(false);
    // The guard's destructor re-enables the controls both when TJustSend::Execute returns and when
    // it throws.
    struct TEnableAgain
    {
        TJustSendUI& window;
        ~TEnableAgain() { window.SetControlsEnabled(true); }
    } enableAgain{*this};
    return TJustSend::Execute(fContact, fAccount, fFilePath);
}

void TJustSendUI::Send_ButtonClick()
{
    bool sent = false;
    try
    {
        sent = Execute();
    }
    catch (const std::exception& e)
    {
        // An exception counts as not sent: the error is shown and the dialog stays open for
        // another try.
        TDialog::ShowError(e, QString());
    }
    if (!sent)
        return;
    const auto options = TGlobalOptions::GetInstance();
    // The choices are remembered only after a successful send, for FormShow next time. fContact
    // and fAccount are non-null here because Execute returns true only after CheckValidInput has
    // passed.
    options->SetJustSendContactUserID(fContact->UserID());
    options->SetJustSendAccountIBAN(fAccount->IBAN());
    options->SetJustSendFilePath(fFilePath);
    accept();
}
