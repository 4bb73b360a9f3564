/*
 * Builds and runs a four-page wizard that sets up an own account: names, account and bank data,
 * online banking, and SEPA direct debits. Each page's widgets signal a *_Check method, which
 * validates the input through a record object and sets the page's completeness, and that
 * completeness enables Next. validateCurrentPage dispatches to the current page's
 * *NextButtonClick, which copies the checked values into fCreateAccount or refuses to leave the
 * page. Leaving the SEPA page also inserts the account through OnInsertAccount and reads it back
 * through OnRequeryAccount, so both handlers must be set before exec; RunOnStorage sets them
 * against TStorageDB. Online-banking steps and contact handling go through replaceable function
 * members, which default to TOwnAccountCheck.
 */
#include "app/wizard/TAccountWizardUI.h"

#include "app/dialogs/PurposeEdits.h"
#include "app/settings/TOwnAccountCheck.h"

#include "core/errors/SysUtilsExceptions.h"
#include "core/log/TCommonMessageManager.h"
#include "core/utils/TDialog.h"
#include "payments/dialogs/TBLZForm.h"
#include "payments/dialogs/TRemitraDialog.h"
#include "payments/records/ESelectAccountDBException.h"
#include "payments/records/TDullSettingsaccountData.h"
#include "payments/records/TGlobalOptions.h"
#include "payments/records/TLatinText.h"
#include "payments/records/TSmartAccountData.h"
#include "payments/records/TSmartCreditorAccountData.h"
#include "payments/storage/TStorageDB.h"
#include "ui/controls/TQuorDBFilterEdit.h"
#include "ui/forms/FormUtils.h"
#include "ui/forms/THelp.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

// A page whose completeness the wizard decides.
class TAccountWizardPage : public QWizardPage
{
public:
    using QWizardPage::QWizardPage;

    // QWizard enables Next and Finish from this, so a page stays blocked until SetComplete(true).
    bool isComplete() const override { return fComplete; }
    void SetComplete(bool pComplete)
    {
        // completeChanged is emitted only on a real change; it makes the wizard re-read isComplete
        // and update its buttons.
        if (fComplete == pComplete)
            return;
        fComplete = pComplete;
        emit completeChanged();
    }

private:
    // Every page starts incomplete; the constructor then marks the homebanking and SEPA pages
    // complete.
    bool fComplete = false;
};

namespace
{
// A greyed-out, word-wrapped hint shown in the row below a field.
QLabel* Example(const QString& pText, QWidget* pParent)
{
    auto* label = new QLabel(pText, pParent);
    label->setEnabled(false);
    label->setWordWrap(true);
    return label;
}

// The validator accepts only text that matches the whole pattern, and pParent owns it.
QRegularExpressionValidator* Allowed(const QString& pPattern, QObject* pParent)
{
    return new QRegularExpressionValidator(QRegularExpression(pPattern), pParent);
}

// True as soon as any kind in pKinds is in pErrors; an empty list gives false.
bool HasAnyOf(const TErrors& pErrors, std::initializer_list<TError> pKinds)
{
    for (const TError kind : pKinds)
        if (pErrors.Contains(kind))
            return true;
    return false;
}
} // namespace

TAccountWizardUI::TAccountWizardUI(QWidget* pOwner) : QWizard(pOwner)
{
    setObjectName(QStringLiteral("AccountWizard"));
    setWindowTitle(QStringLiteral("Remitra - Konto-Assistent"));
    setWizardStyle(QWizard::ClassicStyle);
    setOptions(QWizard::HaveHelpButton | QWizard::NoBackButtonOnStartPage);
    setButtonText(QWizard::BackButton, QStringLiteral("< &Zurück"));
    setButtonText(QWizard::NextButton, QStringLiteral("&Weiter >"));
    setButtonText(QWizard::FinishButton, QStringLiteral("&Fertig stellen"));
    setButtonText(QWizard::CancelButton, QStringLiteral("&Abbrechen"));
    setButtonText(QWizard::HelpButton, QStringLiteral("&Hilfe"));
    setMinimumSize(600, 480);
    THelp::SetHelpContext(this, 130);
    connect(this, &QWizard::helpRequested, this, [] {
        try
        {
            THelp::ShowHelpContext(130);
        }
        catch (const std::exception& error)
        {
            TDialog::ShowError(error, QString());
        }
    });
    // The records must exist before any page is built, because the page checks fill them as soon
    // as a field's text changes.
    CreateRecords();

    // Each content widget is wrapped in a page with a word-wrapped subtitle, and the page is
    // appended to fPages. SetPageComplete indexes fPages by page id, which works only while the
    // ids equal the order of these add calls.
    const auto add = [this](int pId, QWidget* pContent, const QString& pTitle,
                            const QString& pSubTitle) {
        auto* page = new TAccountWizardPage(this);
        page->setObjectName(pContent->objectName());
        page->setTitle(pTitle);
        // Some subtitles run to three lines, more than the wizard's header holds.
        auto* subTitle = new QLabel(pSubTitle, page);
        subTitle->setWordWrap(true);
        auto* layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(subTitle);
        layout->addSpacing(8);
        layout->addWidget(pContent, 1);
        setPage(pId, page);
        fPages.append(page);
    };
    add(JvWizardPageBasic, BuildBasicPage(), QStringLiteral("Kontoassistent"),
        QStringLiteral(
            "Mit diesem Assistenten können Sie das Auftraggeberkonto einrichten, von dem "
            "aus Sie Überweisungen und Lastschriften ausführen können. Alle hier "
            "getätigten Einstellungen können Sie später auch wieder verändern."));
    add(JvWizardPageAccount, BuildAccountPage(), QStringLiteral("Kontodaten"),
        QStringLiteral(
            "Geben Sie hier die Daten Ihres Bankkontos an, das in Remitra genutzt werden "
            "soll. Sie können Ihre IBAN und BIC, oder Ihre Kto.-Nr. und BLZ angeben."));
    add(JvWizardPageHomebanking, BuildHomebankingPage(),
        QStringLiteral("Online-Banking (FinTS / HBCI)"),
        QStringLiteral("Die Online-Banking-Funktion von Remitra ermöglichen es Ihnen, Ihre "
                       "Buchungen direkt über eine verschlüsselte Internetverbindung zu Ihrer Bank "
                       "zu übertragen."));
    add(JvWizardPageSEPA, BuildSEPAPage(), QStringLiteral("SEPA-Lastschriften"),
        QStringLiteral("Mit SEPA können Sie Lastschriften von Konten in vielen Ländern Europas "
                       "einziehen. Um SEPA-Lastschriften durchführen zu können benötigen Sie eine "
                       "Gläubiger-ID. Diese erhalten Sie von Ihrer Bank."));
    // The two optional pages start complete because their preselected choices, online banking off
    // and no SEPA, need no input.
    SetPageComplete(JvWizardPageHomebanking, true);
    SetPageComplete(JvWizardPageSEPA, true);
    connect(this, &QWizard::currentIdChanged, this, [this](int pId) {
        // Coming back to the account page with both fields filled reruns the check, so
        // completeness and bank name match the current record; after a rename the records have
        // been made anew.
        if (pId == JvWizardPageAccount && !EdAccountNo->text().isEmpty() &&
            !EdBankCode->text().isEmpty())
            PageAccount_Check();
        // Without the banking bridge no contact can be found or made, so only "off" can work.
        if (pId == JvWizardPageHomebanking)
            for (QRadioButton* button :
                 {OnlineBankingPINTAN_RadioButton, OnlineBankingRHDChip_RadioButton})
                button->setEnabled(bool(OnOnlineBankingStep));
    });
    EdOwnerName->setFocus();

    // The own-account processor with the banking bridge; a caller may put others in their place.
    OnOnlineBankingStep = [](const std::shared_ptr<ISettingsAccountData>& pAccount,
                             TOnlineBankingEnsurance pEnsurance) {
        return TOwnAccountCheck::EnsureOnlineBanking(pAccount, pEnsurance, true);
    };
    OnDeleteContact = [](const std::shared_ptr<ISettingsAccountData>& pAccount) {
        TOwnAccountCheck::DeleteContact(pAccount);
    };
    OnFindClashingContact = &TOwnAccountCheck::FindClashingContact;
    OnDeleteClashingContact = &TOwnAccountCheck::DeleteBankContact;
}

TAccountWizardUI::~TAccountWizardUI()
{
    // A focused field reports losing the focus while the children go, after this part is gone.
    for (QObject* child : findChildren<QObject*>())
        child->disconnect(this);
}

// Runs the wizard modally on the stack. Returns nullptr when it is cancelled, otherwise the
// account as storage returns it for the new name. Both storage handlers capture the storage
// pointer taken here.
std::shared_ptr<ISettingsAccountData> TAccountWizardUI::RunOnStorage(QWidget* pOwner)
{
    TAccountWizardUI wizard(pOwner);
    TStorageDB* storage = TStorageDB::GetInstance();
    wizard.OnInsertAccount = [storage](const std::shared_ptr<ISettingsAccountData>& pAccount) {
        storage->InsertAccount(pAccount);
    };
    wizard.OnRequeryAccount = [storage](const QString& pName) {
        return storage->SelectAccountByName(pName);
    };
    if (wizard.exec() == QDialog::Rejected)
        return nullptr;
    return wizard.CreatedAccount();
}

// Replaces all four records with empty ones. Called at construction and again when resolving a
// name clash sends the user back to the first page.
void TAccountWizardUI::CreateRecords()
{
    fAccountDataAccount = std::make_shared<TSmartAccountData>();
    fCreditorAccount = std::make_shared<TSmartCreditorAccountData>();
    fCreateAccount = std::make_shared<TDullSettingsaccountData>();
    fOnlineBankingAccount = std::make_shared<TDullSettingsaccountData>();
}

void TAccountWizardUI::SetPageComplete(int pPage, bool pComplete)
{
    fPages[pPage]->SetComplete(pComplete);
}

QWidget* TAccountWizardUI::BuildBasicPage()
{
    auto* content = new QWidget(this);
    content->setObjectName(QStringLiteral("JvWizardPageBasic"));
    // The account name admits only ASCII letters, digits and spaces; the holder uses the SEPA
    // character set instead.
    const QString valid = QStringLiteral("[0-9a-zA-Z ]*");
    EdOwnerName = new TQuorDBFilterEdit(content);
    EdOwnerName->setObjectName(QStringLiteral("EdOwnerName"));
    // The holder is the name the bank knows, as long as a SEPA name may be: an association keeps
    // its "e.V.", umlauts are spelt out when the account is stored, and other letters are
    // written as an import writes them ("Ş" as "S"). Only a DTAUS file cuts it to its field.
    EdOwnerName->setMaxLength(70);
    EdOwnerName->SetValidChars(SEPANameCharacters());
    EdOwnerName->SetTransliteration(&TLatinText::Spelling);
    EdAccountName = new QLineEdit(content);
    EdAccountName->setObjectName(QStringLiteral("EdAccountName"));
    // Fifty characters at most, with no transliteration, so a character outside the pattern is
    // simply refused.
    EdAccountName->setMaxLength(50);
    EdAccountName->setValidator(Allowed(valid, EdAccountName));
    auto* validChars = new QLabel(
        QStringLiteral("Die Kontenbezeichnung darf nur aus Zahlen sowie Groß- und "
                       "Kleinbuchstaben ohne Sonderzeichen bestehen. Im Namen des "
                       "Kontoinhabers sind zusätzlich die Zeichen "
                       // Non-breaking spaces (and a word joiner after the hyphen, which would
                       // otherwise allow a break): the list of characters is read as one piece.
                       ".\u00A0,\u00A0-\u2060\u00A0/\u00A0+\u00A0(\u00A0)\u00A0?\u00A0:\u00A0' "
                       "erlaubt; "
                       "Umlaute werden wie im Zahlungsverkehr umgeschrieben (ä\u00A0als\u00A0ae), "
                       "andere Buchstaben ohne Akzent (Ş\u00A0als\u00A0S)."),
        content);
    validChars->setObjectName(QStringLiteral("ValidChars_Label"));
    validChars->setWordWrap(true);

    auto* layout = new QFormLayout(content);
    layout->addRow(QStringLiteral("Kontoinhaber:"), EdOwnerName);
    layout->addRow(QString(), Example(QStringLiteral("Beispiel: Max Mustermann"), content));
    layout->addRow(QStringLiteral("Kontenbezeichnung:"), EdAccountName);
    layout->addRow(QString(),
                   Example(QStringLiteral("Frei wählbar. Beispiel: Mein Girokonto"), content));
    layout->addRow(validChars);

    // Both names re-evaluate completeness on each change. Leaving the holder field also copies the
    // holder into an empty account name.
    connect(EdOwnerName, &QLineEdit::textChanged, this, &TAccountWizardUI::PageBasic_Check);
    connect(EdAccountName, &QLineEdit::textChanged, this, &TAccountWizardUI::PageBasic_Check);
    connect(EdOwnerName, &QLineEdit::editingFinished, this, &TAccountWizardUI::EdOwnerNameExit);
    connect(EdAccountName, &QLineEdit::editingFinished, this, &TAccountWizardUI::PageBasic_Check);
    return content;
}

QWidget* TAccountWizardUI::BuildAccountPage()
{
    auto* content = new QWidget(this);
    content->setObjectName(QStringLiteral("JvWizardPageAccount"));
    EdAccountNo = new QLineEdit(content);
    EdAccountNo->setObjectName(QStringLiteral("EdAccountNo"));
    // No length limit here, because the field takes either an IBAN or an account number; input is
    // forced to upper case.
    EdAccountNo->setValidator(Allowed(QStringLiteral("[0-9a-zA-Z]*"), EdAccountNo));
    SetUpperCaseInput(EdAccountNo);
    EdBankCode = new QLineEdit(content);
    EdBankCode->setObjectName(QStringLiteral("EdBankCode"));
    // Eleven characters fit the longest BIC; a bank code is shorter.
    EdBankCode->setMaxLength(11);
    EdBankCode->setValidator(Allowed(QStringLiteral("[0-9a-zA-Z]*"), EdBankCode));
    SetUpperCaseInput(EdBankCode);
    BlzSearchBtn = new QToolButton(content);
    BlzSearchBtn->setObjectName(QStringLiteral("BlzSearchBtn"));
    BlzSearchBtn->setText(QStringLiteral("…"));
    BlzSearchBtn->setToolTip(QStringLiteral("Bankleitzahl suchen ..."));
    LaBankName = new QLabel(QStringLiteral("Kreditinstitut"), content);
    LaBankName->setObjectName(QStringLiteral("LaBankName"));
    QFont bold = LaBankName->font();
    bold.setBold(true);
    LaBankName->setFont(bold);
    CheckBox1 = new QCheckBox(QStringLiteral("Das Konto ist bei einer Landes- oder "
                                             "Bundeszentralbank (nur für DTA relevant)"),
                              content);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));

    auto* bankRow = new QHBoxLayout;
    bankRow->addWidget(EdBankCode, 1);
    bankRow->addWidget(BlzSearchBtn);
    auto* layout = new QFormLayout(content);
    layout->addRow(QStringLiteral("IBAN / Kto.-Nr.:"), EdAccountNo);
    layout->addRow(QString(),
                   Example(QStringLiteral("Beispiel: DE73100000000000123456 / 123456"), content));
    layout->addRow(QStringLiteral("BIC / BLZ:"), bankRow);
    layout->addRow(QString(), Example(QStringLiteral("Beispiel: MARKDEF1100 / 10000000"), content));
    layout->addRow(QString(), LaBankName);
    layout->addRow(CheckBox1);

    connect(EdAccountNo, &QLineEdit::textChanged, this, &TAccountWizardUI::PageAccount_Check);
    connect(EdBankCode, &QLineEdit::textChanged, this, &TAccountWizardUI::PageAccount_Check);
    // editingFinished reruns the check when the user leaves the field, even without a text change.
    connect(EdBankCode, &QLineEdit::editingFinished, this, &TAccountWizardUI::PageAccount_Check);
    connect(BlzSearchBtn, &QToolButton::clicked, this, &TAccountWizardUI::BlzSearchBtnClick);
    return content;
}

QWidget* TAccountWizardUI::BuildHomebankingPage()
{
    auto* content = new QWidget(this);
    content->setObjectName(QStringLiteral("JvWizardPageHomebanking"));
    OnlineBankingOff_RadioButton =
        new QRadioButton(QStringLiteral("Online-Banking deaktiviert"), content);
    OnlineBankingOff_RadioButton->setObjectName(QStringLiteral("OnlineBankingOff_RadioButton"));
    // Off is preselected; the user-id row and the found-contact notice stay hidden until
    // PageHomebanking_Check shows them.
    OnlineBankingOff_RadioButton->setChecked(true);
    OnlineBankingPINTAN_RadioButton = new QRadioButton(QStringLiteral("PIN / TAN"), content);
    OnlineBankingPINTAN_RadioButton->setObjectName(
        QStringLiteral("OnlineBankingPINTAN_RadioButton"));
    OnlineBankingRHDChip_RadioButton =
        new QRadioButton(QStringLiteral("RDH-Datei / Chipkarte"), content);
    OnlineBankingRHDChip_RadioButton->setObjectName(
        QStringLiteral("OnlineBankingRHDChip_RadioButton"));
    LabelUserId = new QLabel(QStringLiteral("Benutzerkennung:"), content);
    EdUserID = new QLineEdit(content);
    EdUserID->setObjectName(QStringLiteral("EdUserID"));
    LabelUserId->setBuddy(EdUserID);
    LabelUserId->setVisible(false);
    EdUserID->setVisible(false);
    OnlineBankingInfo_Label =
        new QLabel(QStringLiteral("Existierender Online-Banking-Account gefunden."), content);
    OnlineBankingInfo_Label->setVisible(false);
    DeleteAccount_Button = new QPushButton(QStringLiteral("Löschen"), content);
    DeleteAccount_Button->setObjectName(QStringLiteral("DeleteAccount_Button"));
    DeleteAccount_Button->setVisible(false);

    auto* userRow = new QHBoxLayout;
    userRow->addWidget(LabelUserId);
    userRow->addWidget(EdUserID, 1);
    auto* infoRow = new QHBoxLayout;
    infoRow->addWidget(OnlineBankingInfo_Label, 1);
    infoRow->addWidget(DeleteAccount_Button);
    auto* layout = new QVBoxLayout(content);
    layout->addWidget(OnlineBankingOff_RadioButton);
    layout->addWidget(OnlineBankingPINTAN_RadioButton);
    layout->addWidget(OnlineBankingRHDChip_RadioButton);
    layout->addSpacing(12);
    layout->addLayout(userRow);
    layout->addLayout(infoRow);
    layout->addStretch(1);

    // clicked, unlike toggled, fires on user clicks and on click() calls, not on setChecked. So
    // only those rerun the online-banking step.
    for (QRadioButton* button : {OnlineBankingOff_RadioButton, OnlineBankingPINTAN_RadioButton,
                                 OnlineBankingRHDChip_RadioButton})
        connect(button, &QRadioButton::clicked, this, &TAccountWizardUI::PageHomebanking_Check);
    // textEdited fires only when the user types, not on SynchronizeControls' setText. While a mode
    // other than off is chosen, a non-empty user id completes the page.
    connect(EdUserID, &QLineEdit::textEdited, this, [this](const QString& pText) {
        if (!OnlineBankingOff_RadioButton->isChecked())
            SetPageComplete(JvWizardPageHomebanking, !pText.isEmpty());
    });
    connect(DeleteAccount_Button, &QPushButton::clicked, this,
            &TAccountWizardUI::DeleteAccount_ButtonClick);
    return content;
}

QWidget* TAccountWizardUI::BuildSEPAPage()
{
    auto* content = new QWidget(this);
    content->setObjectName(QStringLiteral("JvWizardPageSEPA"));
    rb_SepaYes =
        new QRadioButton(QStringLiteral("Ja, ich möchte SEPA-Lastschriften verwenden"), content);
    rb_SepaYes->setObjectName(QStringLiteral("rb_SepaYes"));
    rb_SepaNo = new QRadioButton(
        QStringLiteral("Nein, ich möchte SEPA-Lastschriften nicht verwenden"), content);
    rb_SepaNo->setObjectName(QStringLiteral("rb_SepaNo"));
    // No is preselected, so the creditor panel starts hidden and the page complete.
    rb_SepaNo->setChecked(true);
    PanelSEPA = new QWidget(content);
    PanelSEPA->setObjectName(QStringLiteral("PanelSEPA"));
    EdCreditorID = new QLineEdit(PanelSEPA);
    EdCreditorID->setObjectName(QStringLiteral("EdCreditorID"));
    // Eighteen characters, as in the example "DE02ZZZ01234567890".
    EdCreditorID->setMaxLength(18);
    SetUpperCaseInput(EdCreditorID);
    MemoAddress = new QPlainTextEdit(PanelSEPA);
    MemoAddress->setObjectName(QStringLiteral("MemoAddress"));
    MemoAddress->setToolTip(QStringLiteral(
        "Die Adresse wird nur zum Ausdrucken von SEPA-Lastschriftmandaten benötigt"));
    MemoAddress->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* panelLayout = new QFormLayout(PanelSEPA);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addRow(QStringLiteral("SEPA-Gläubiger-ID:"), EdCreditorID);
    panelLayout->addRow(QString(),
                        Example(QStringLiteral("Beispiel: DE02ZZZ01234567890"), PanelSEPA));
    panelLayout->addRow(QStringLiteral("Ihre Adresse:"), MemoAddress);
    PanelSEPA->setVisible(false);

    auto* layout = new QVBoxLayout(content);
    layout->addWidget(rb_SepaYes);
    layout->addWidget(rb_SepaNo);
    layout->addWidget(PanelSEPA, 1);
    layout->addStretch(0);

    // toggled fires on both buttons for each switch, and each time the check shows or hides the
    // creditor panel.
    for (QRadioButton* button : {rb_SepaYes, rb_SepaNo})
        connect(button, &QRadioButton::toggled, this, &TAccountWizardUI::PageSepa_Check);
    connect(EdCreditorID, &QLineEdit::textChanged, this, &TAccountWizardUI::PageSepa_Check);
    connect(MemoAddress, &QPlainTextEdit::textChanged, this, &TAccountWizardUI::PageSepa_Check);
    return content;
}

void TAccountWizardUI::PageBasic_Check()
{
    // Trimming keeps names made only of spaces from completing the page.
    SetPageComplete(JvWizardPageBasic, !EdOwnerName->text().trimmed().isEmpty() &&
                                           !EdAccountName->text().trimmed().isEmpty());
}

void TAccountWizardUI::EdOwnerNameExit()
{
    if (EdAccountName->text().isEmpty())
        EdAccountName->setText(EdOwnerName->text());
    PageBasic_Check();
}

// FillRawData serves as a normaliser: a name passes through the record, and GetName returns the
// stored form. The same record takes the account name first and the holder second, so the account
// name must be read before the second call overwrites it.
bool TAccountWizardUI::JvWizardPageBasicNextButtonClick()
{
    // The names as the records keep them.
    fAccountDataAccount->FillRawData(QString(), QString(), EdAccountName->text(), true, false);
    const QString accountName = fAccountDataAccount->GetName();
    fCreateAccount->SetAccountName(accountName);
    fAccountDataAccount->FillRawData(QString(), QString(), EdOwnerName->text(), true, false);
    fCreateAccount->SetName(fAccountDataAccount->GetName());
    // The holder's name as it is stored and reaches the bank, also when the user comes back.
    EdOwnerName->setText(fAccountDataAccount->GetName());
    // Without a requery handler, no duplicate names are checked.
    if (!OnRequeryAccount)
        return true;
    try
    {
        if (OnRequeryAccount(accountName))
        {
            TRemitraDialog::ShowError(QStringLiteral("Es existiert bereits ein Konto mit dem "
                                                     "Namen \"%1\". Bitte ändern Sie den Namen "
                                                     "des neuen Kontos.")
                                          .arg(accountName));
            // The page stays blocked until an edit of either name reruns PageBasic_Check.
            SetPageComplete(JvWizardPageBasic, false);
            return false;
        }
    }
    catch (const ESelectAccountDBException&)
    {
        // No account of that name: the name is free.
    }
    return true;
}

// An empty account number leaves the page incomplete. Otherwise the record is filled with account,
// bank code and holder, and its errors decide the result.
void TAccountWizardUI::PageAccount_Check()
{
    if (EdAccountNo->text().isEmpty())
    {
        SetPageComplete(JvWizardPageAccount, false);
        return;
    }
    fAccountDataAccount->FillRawData(EdAccountNo->text(), EdBankCode->text(), EdOwnerName->text(),
                                     true, false);
    const TErrors errors = fAccountDataAccount->GetErrors();
    // An IBAN typed with the bank field empty, when the record has derived a BIC, gets that BIC
    // written into the field. The return avoids finishing this first pass after the nested one.
    if (fAccountDataAccount->GetRawDataWasSEPA() && EdBankCode->text().isEmpty() &&
        !errors.Contains(deBankUnknown) && !fAccountDataAccount->GetBIC().isEmpty())
    {
        // Writing the field checks the page again.
        EdBankCode->setText(fAccountDataAccount->GetBIC());
        return;
    }
    // Only the listed errors block the page; deBankUnknown, for example, does not.
    SetPageComplete(JvWizardPageAccount,
                    !HasAnyOf(errors, {deIBAN, deBIC, deKTO, deBLZ, deIBANBICMismatch}));
    LaBankName->setText(fAccountDataAccount->GetBankName());
}

void TAccountWizardUI::BlzSearchBtnClick()
{
    // Whatever the search returns replaces the field, and textChanged reruns the account check.
    EdBankCode->setText(TBLZForm::SearchForBankDialog(false));
}

bool TAccountWizardUI::JvWizardPageAccountNextButtonClick()
{
    // Only an IBAN starting with "DE" is accepted. A refusal blocks the page until an edit reruns
    // PageAccount_Check.
    if (!fAccountDataAccount->GetIBAN().startsWith(QStringLiteral("DE")))
    {
        TRemitraDialog::ShowError(
            QStringLiteral("Remitra unterstützt nur deutsche Auftraggeberkonten."));
        SetPageComplete(JvWizardPageAccount, false);
        return false;
    }
    fCreateAccount->SetIBAN(fAccountDataAccount->GetIBAN());
    fCreateAccount->SetBIC(fAccountDataAccount->GetBIC());
    fCreateAccount->SetKTO(fAccountDataAccount->GetKTO());
    fCreateAccount->SetBLZ(fAccountDataAccount->GetBLZ());
    fCreateAccount->SetCentralBank(CheckBox1->isChecked());
    fCreateAccount->SetBankName(fAccountDataAccount->GetBankName());
    return true;
}

// Puts debit type 2 on fCreateAccount; for creating a PIN/TAN contact it also sets HBCI type 1 and
// the trimmed user id. The step gets a separate record carrying fCreateAccount's data, and its
// result becomes fOnlineBankingAccount.
void TAccountWizardUI::RunOnlineBankingStep(TOnlineBankingEnsurance pEnsurance)
{
    fCreateAccount->SetDebitType(2);
    if (pEnsurance == oeCreatePINTAN)
    {
        fCreateAccount->SetHBCIType(1);
        fCreateAccount->SetHBCIUserID(EdUserID->text().trimmed());
    }
    auto account = std::make_shared<TDullSettingsaccountData>();
    account->AssignWithDBInfo(fCreateAccount);
    if (OnOnlineBankingStep)
        fOnlineBankingAccount = OnOnlineBankingStep(account, pEnsurance);
    else
    {
        // Without the banking bridge there is no contact to find or create.
        account->HBCIReset();
        account->SetHBCIType(0);
        account->SetHBCIUserID(QString());
        fOnlineBankingAccount = account;
    }
}

// Maps the HBCI type to a radio button: 1 is PIN/TAN, 2 is RDH file or chip card, and any other
// value is off, which clears the user id.
void TAccountWizardUI::SynchronizeControls()
{
    QRadioButton* target = OnlineBankingOff_RadioButton;
    switch (fOnlineBankingAccount->GetHBCIType())
    {
    case 1:
        target = OnlineBankingPINTAN_RadioButton;
        break;
    case 2:
        target = OnlineBankingRHDChip_RadioButton;
        break;
    default:
        EdUserID->clear();
        break;
    }
    // The user id is written only when it differs, which avoids a needless textChanged.
    if (target != OnlineBankingOff_RadioButton &&
        EdUserID->text() != fOnlineBankingAccount->GetHBCIUserID())
        EdUserID->setText(fOnlineBankingAccount->GetHBCIUserID());
    // click() emits clicked and so re-enters PageHomebanking_Check, which the block flag turns
    // back. A button that is already checked is not clicked again.
    if (!target->isChecked())
        target->click();
}

// Keeps the page incomplete while the step runs. The guard stops the re-entry caused by
// SynchronizeControls' click(), and TClear resets the flag on every exit, including an exception.
void TAccountWizardUI::PageHomebanking_Check()
{
    if (fBlockOnlineBankingChecking)
        return;
    SetPageComplete(JvWizardPageHomebanking, false);
    fBlockOnlineBankingChecking = true;
    struct TClear
    {
        bool& Flag;
        ~TClear() { Flag = false; }
    } clear{fBlockOnlineBankingChecking};

    // Off resets any contact and completes the page. PIN/TAN looks for an existing contact and
    // completes only if one has a user id; otherwise the user types an id and Next creates the
    // contact. RDH or chip card runs the wizard step and completes when that yields a user id.
    if (OnlineBankingOff_RadioButton->isChecked())
    {
        RunOnlineBankingStep(oeReset);
        SynchronizeControls();
        SetPageComplete(JvWizardPageHomebanking, true);
    }
    else if (OnlineBankingPINTAN_RadioButton->isChecked())
    {
        RunOnlineBankingStep(oeExisting);
        if (!fOnlineBankingAccount->GetHBCIUserID().isEmpty())
        {
            SynchronizeControls();
            SetPageComplete(JvWizardPageHomebanking, true);
        }
    }
    else
    {
        RunOnlineBankingStep(oeWizardUI);
        SynchronizeControls();
        SetPageComplete(JvWizardPageHomebanking, !fOnlineBankingAccount->GetHBCIUserID().isEmpty());
    }
    // The user-id row shows for any mode but off. The field is editable only while empty, so a
    // found contact's id is locked. The delete button and the notice show whenever a contact with
    // a user id is held.
    const bool off = OnlineBankingOff_RadioButton->isChecked();
    const bool found = !fOnlineBankingAccount->GetHBCIUserID().isEmpty();
    LabelUserId->setVisible(!off);
    EdUserID->setVisible(!off);
    EdUserID->setEnabled(EdUserID->text().isEmpty());
    DeleteAccount_Button->setVisible(found);
    OnlineBankingInfo_Label->setVisible(found);
}

// The contact held in fOnlineBankingAccount is deleted through the handler, and the wizard goes on
// with a reset copy. Clicking off then reruns the page check, which resets the step and completes
// the page.
void TAccountWizardUI::DeleteAccount_ButtonClick()
{
    auto account = std::make_shared<TDullSettingsaccountData>();
    account->AssignWithDBInfo(fOnlineBankingAccount);
    account->HBCIReset();
    if (OnDeleteContact)
        OnDeleteContact(fOnlineBankingAccount);
    account->HBCIReset();
    account->SetHBCIType(0);
    account->SetHBCIUserID(QString());
    fOnlineBankingAccount = account;
    OnlineBankingOff_RadioButton->click();
}

// Off sets HBCI type 0, no user id, a PAIN version chosen by the SEPA3 option, and debit type 2.
// PIN/TAN first resolves a clash with a typed id, then looks for an existing contact and otherwise
// creates one, and it stays on the page unless type 1 results. RDH or chip card takes the values
// of the last step as they stand.
bool TAccountWizardUI::JvWizardPageHomebankingNextButtonClick()
{
    fCreateAccount->HBCIReset();
    if (OnlineBankingOff_RadioButton->isChecked())
    {
        fCreateAccount->SetHBCIType(0);
        fCreateAccount->SetHBCIUserID(QString());
        fCreateAccount->SetPAINVersion(TGlobalOptions::GetInstance()->SEPA3Enabled() ? ss00100103
                                                                                     : ss00100303);
        fCreateAccount->SetDebitType(2);
        return true;
    }
    if (OnlineBankingPINTAN_RadioButton->isChecked())
    {
        if (!EdUserID->text().isEmpty() && !ResolveContactClash())
            return false;
        RunOnlineBankingStep(oeExisting);
        if (fOnlineBankingAccount->GetHBCIType() != 1)
            RunOnlineBankingStep(oeCreatePINTAN);
        if (fOnlineBankingAccount->GetHBCIType() != 1)
            return false;
    }
    fCreateAccount->SetHBCIType(fOnlineBankingAccount->GetHBCIType());
    fCreateAccount->SetHBCIUserID(fOnlineBankingAccount->GetHBCIUserID());
    fCreateAccount->SetPAINVersion(fOnlineBankingAccount->GetPAINVersion());
    fCreateAccount->SetDebitType(fOnlineBankingAccount->GetDebitType());
    return true;
}

// Returns true to go on and false after the rename path. A missing handler or no clashing contact
// gives true at once.
bool TAccountWizardUI::ResolveContactClash()
{
    try
    {
        if (!OnFindClashingContact)
            return true;
        const auto clash =
            OnFindClashingContact(fCreateAccount->GetAccountName(), fCreateAccount->GetBLZ(),
                                  fCreateAccount->GetBIC(), EdUserID->text());
        if (!clash)
            return true;
        const TModalResult answer = TDialog::ShowTaskDialog(
            QStringLiteral("Der Kontoname \"%1\" wird bereits für ein Online-Banking Konto "
                           "verwendet.\r\n\r\nMöchten Sie das bestehende Online-Banking Konto "
                           "entfernen oder das neu anzulegende Konto umbenennen?")
                .arg(fCreateAccount->GetAccountName()),
            QStringLiteral("Kontoname ungültig"), QApplication::applicationName(), diQuestion, {},
            {QStringLiteral("Neues Konto umbenennen"),
             QStringLiteral("Bestehendes Online-Banking Konto entfernen")},
            {QStringLiteral("Dem Namen des mit diesem Assistenten erstellten Kontos wird eine "
                            "Nummer hinzugefügt.\r\nZusätzlich wird die erste Seite dieses "
                            "Assistenten angezeigt, falls Sie den Kontonamen manuell ändern "
                            "möchten."),
             QStringLiteral("Das in der Systemsteuerung unter \"Homebanking Kontakte\" bereits "
                            "vorhandene Konto wird gelöscht.\r\nDies betrifft nur die "
                            "\"Homebanking Kontakte\". Es wird kein Konto aus Remitra "
                            "entfernt.\r\nAnschließend kann das neue Konto angelegt werden.")},
            0);
        // Only the second custom button, "remove the existing contact", deletes and goes on. The
        // first button or any other answer falls through to the rename below.
        if (answer == mrFirstCustomButton + 1)
        {
            if (OnDeleteClashingContact)
                OnDeleteClashingContact(clash);
            return true;
        }
    }
    catch (const std::exception& error)
    {
        // The comparison is a courtesy; the online-banking step itself still runs.
        TCommonMessageManager::WriteDebug(
            QStringLiteral("Checking existing DDBAC accounts in account wizard failed with "
                           "exception: "),
            error);
        return true;
    }
    // Renaming starts over on the first page with the new name, so every record is made anew.
    fOnlineBankingAccount->HBCIReset();
    CreateRecords();
    EdAccountName->setText(EdAccountName->text() + QStringLiteral("1"));
    while (currentId() != JvWizardPageBasic && currentId() != -1)
        back();
    PageBasic_Check();
    return false;
}

// No completes the page. Yes fills the creditor record with account, bank code, debit type 2,
// creditor id and holder. The page is then complete only without a creditor-ID error and with a
// non-empty address.
void TAccountWizardUI::PageSepa_Check()
{
    const bool debits = rb_SepaYes->isChecked();
    PanelSEPA->setVisible(debits);
    if (!debits)
    {
        SetPageComplete(JvWizardPageSEPA, true);
        return;
    }
    fCreditorAccount->FillRawData(EdAccountNo->text(), EdBankCode->text(), 2, EdCreditorID->text(),
                                  EdOwnerName->text(), true);
    SetPageComplete(JvWizardPageSEPA, !fCreditorAccount->GetErrors().Contains(deCreditorID) &&
                                          !MemoAddress->toPlainText().isEmpty());
}

void TAccountWizardUI::JvWizardPageSEPANextButtonClick()
{
    if (rb_SepaNo->isChecked())
    {
        // Overrides the debit type that the homebanking page set.
        fCreateAccount->SetDebitType(cNoDebitType);
        return;
    }
    fCreateAccount->SetCreditorID(fCreditorAccount->GetCreditorID());
    fCreateAccount->SetCreditorAddress(MemoAddress->toPlainText());
}

void TAccountWizardUI::JvWizard1FinishButtonClick()
{
    // A missing insert or requery handler raises EAccessViolation, which validateCurrentPage shows
    // as an error, keeping the wizard open.
    if (!OnInsertAccount || !OnRequeryAccount)
        throw EAccessViolation(QStringLiteral("No insert handler present."));
    OnInsertAccount(fCreateAccount);
    fCreatedAccount = OnRequeryAccount(fCreateAccount->GetAccountName());
}

// QWizard calls this for Next and Finish; an exception becomes an error dialog and the current
// page stays.
bool TAccountWizardUI::validateCurrentPage()
{
    try
    {
        return LeaveCurrentPage();
    }
    catch (const std::exception& error)
    {
        TDialog::ShowError(error, QString());
        return false;
    }
}

// The SEPA page is the last one, so leaving it is Finish. Its completeness is checked again, the
// SEPA data is written, and the account is inserted; other ids fall back to QWizard's own check.
bool TAccountWizardUI::LeaveCurrentPage()
{
    switch (currentId())
    {
    case JvWizardPageBasic:
        return JvWizardPageBasicNextButtonClick();
    case JvWizardPageAccount:
        return JvWizardPageAccountNextButtonClick();
    case JvWizardPageHomebanking:
        return JvWizardPageHomebankingNextButtonClick();
    case JvWizardPageSEPA:
        if (!fPages[JvWizardPageSEPA]->isComplete())
            return false;
        JvWizardPageSEPANextButtonClick();
        JvWizard1FinishButtonClick();
        return true;
    default:
        return QWizard::validateCurrentPage();
    }
}
