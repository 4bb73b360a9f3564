/*
 * Builds the settings dialog: a navigation list beside a stack of pages for the selected account
 * and for program-wide options, with OK, Apply, Cancel and Help below. Fields are filled from the
 * selected record in fAccounts and from TGlobalOptions. While fBlockFieldSettingEvents is set,
 * field signals neither mark a change nor run checks. Edits are checked live against scratch
 * records (fSEPAAccount, fDTAAccount, fCreditorAccount), and each result shows as an icon on its
 * field. Apply reads the fields into fSettingsAccount and passes it through the replaceable On…
 * handlers to be checked and stored; the checked record then replaces the one in fAccounts. The
 * constructor points the handlers at the banking bridge and the template functions, and
 * ShowSettingsDialog adds the storage calls.
 */
#include "app/settings/TSettingsUI.h"

#include "app/printing/TMainFormPrinting.h"
#include "app/printing/TTemplateSettings.h"
#include "app/settings/TOwnAccountCheck.h"
#include "app/wizard/TAccountWizardUI.h"

#include "core/errors/SysUtilsExceptions.h"
#include "core/log/TDebug.h"
#include "core/options/TQuorGlobalOptions.h"
#include "core/options/TSerializableDictionary.h"
#include "core/rtl/DateTime.h"
#include "core/utils/TDialog.h"
#include "files/ui/TErrorListForm.h"
#include "payments/dialogs/TRemitraDialog.h"
#include "payments/records/TCurrentAccount.h"
#include "payments/records/TDullSettingsaccountData.h"
#include "payments/records/TGlobalOptions.h"
#include "payments/records/TSmartAccountData.h"
#include "payments/records/TSmartCreditorAccountData.h"
#include "payments/rules/TMandateManager.h"
#include "payments/storage/TDatamod.h"
#include "payments/storage/TStorageDB.h"
#include "platform/printing/TPrinter.h"
#include "ui/forms/FormUtils.h"
#include "ui/forms/THelp.h"
#include "ui/input/TCapsLockNotice.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStyle>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace
{
// Dynamic property on each state field that holds its TFieldState as an int. FieldState reads it
// back by object name, so a field whose state was never set reads 0.
const char* const cStateProperty = "remitraFieldState";

// Shown in the password field instead of the stored password. UpdateState and
// ReadSettingsAccountFromEdits compare the field's text with it, and equal text counts as the
// stored password left unchanged.
QString PasswordPlaceholder()
{
    return QString(25, u'*');
}

// Labels for the version indices 0 to 3; any other index gives an empty string through
// QList::value. PAINVersionIndexOfSelection finds an index by searching the combo text for these
// labels, so FillSEPAVersionList may only add a suffix to them.
QString VersionItem(int pIndex)
{
    static const QStringList items{
        QStringLiteral("SEPA-Version 2.3"), QStringLiteral("SEPA-Version 2.5/2.6"),
        QStringLiteral("SEPA-Version 2.7/2.8/2.9"), QStringLiteral("SEPA-Version 3.0")};
    return items.value(pIndex);
}

// The two formats of each version index.
std::pair<TSEPAStandard, TSEPAStandard> VersionFormats(int pIndex)
{
    // Index 3 and every index outside 0 to 2 give the same pair, so VersionIndex never needs to
    // try beyond 3.
    switch (pIndex)
    {
    case 0:
        return {ss001X02, ss008X01};
    case 1:
        return {ss001X03, ss008X02};
    case 2:
        return {ss00100303, ss00800302};
    default:
        return {ss00100103, ss00800102};
    }
}

// The reverse of VersionFormats: the first index whose pair holds pStandard as either of its two
// formats. It returns -1 when none does, and FillSEPAVersionList then keeps the entry that was
// selected before.
int VersionIndex(TSEPAStandard pStandard)
{
    for (int index = 0; index < 4; ++index)
    {
        const auto formats = VersionFormats(index);
        if (pStandard == formats.first || pStandard == formats.second)
            return index;
    }
    return -1;
}

// The texts also hold state. ReadSettingsAccountFromEdits turns the method field back into a type
// 0 to 2 by comparing it with these, so any type other than 1 or 2 is shown, and read back, as 0.
QString MethodText(int pHBCIType)
{
    switch (pHBCIType)
    {
    case 1:
        return QStringLiteral("PIN / TAN");
    case 2:
        return QStringLiteral("RDH-Datei / Chipkarte");
    default:
        return QStringLiteral("Online-Banking deaktiviert");
    }
}

QString DatabaseMoveFailedText()
{
    return QStringLiteral("Es ist ein Problem beim Verschieben der Datenbank aufgetreten. Die "
                          "Datenbank verbleibt am aktuellen Speicherort. Bitte stellen Sie sicher, "
                          "dass Sie Schreibrechte für den gewählten Ordner besitzen, oder wählen "
                          "Sie einen anderen Ordner.");
}

int DefaultVersionIndex()
{
    // SEPA 3.0 (index 3) where the global option allows it, else index 2. This is used when no
    // entry is selected and when the combo text matches no label.
    return TGlobalOptions::GetInstance()->SEPA3Enabled() ? 3 : 2;
}

QString VersionNotSupportedText()
{
    return QStringLiteral("Die von Ihnen gewählte SEPA-Version wird von Ihrer Bank nicht "
                          "unterstützt. Bitte ändern Sie diese im Menüpunkt \"Erweitert\".");
}

QString DebitsDeactivatedText()
{
    return QStringLiteral("Die vormals im Menüpunkt \"Lastschriften\" ausgewählte Lastschriftart "
                          "kann mit den aktuellen Einstellungen nicht mehr verwendet werden. Daher "
                          "werden Lastschriften in den Einstellungen deaktiviert.");
}

void Inform(const QString& pText, TQuorDialogType pType = dtInformation)
{
    // Modal notice with OK as its only button.
    TDialog::Show(pText, pType, TQuorDialogButtons{dbOk}, drOk);
}
} // namespace

TSettingsUI::TSettingsUI(QWidget* pOwner)
    : TQUORForm(pOwner), fSettingsAccount(std::make_shared<TDullSettingsaccountData>()),
      fSEPAAccount(std::make_shared<TSmartAccountData>()),
      fDTAAccount(std::make_shared<TSmartAccountData>()),
      fCreditorAccount(std::make_shared<TSmartCreditorAccountData>())
{
    setObjectName(QStringLiteral("SettingsUI"));
    setWindowTitle(QStringLiteral("Remitra - Einstellungen"));
    setMinimumSize(820, 600);

    // The header is set to take the focus (see the OK handler below).
    auto* header = new QLabel(this);
    header->setObjectName(QStringLiteral("Header"));
    header->setText(QStringLiteral("<b>Remitra - Einstellungen</b><br>Die Einstellungen im "
                                   "Abschnitt \"Konto\" betreffen das unten ausgewählte Konto."
                                   "<br>Die Einstellungen unter \"Programm\" betreffen alle "
                                   "Konten."));
    header->setFocusPolicy(Qt::StrongFocus);

    AccountSelect_ComboBox = new QComboBox(this);
    AccountSelect_ComboBox->setObjectName(QStringLiteral("AccountSelect_ComboBox"));
    AddAccount_Button = new QPushButton(QStringLiteral("Konto hinzufügen..."), this);
    AddAccount_Button->setObjectName(QStringLiteral("AddAccount_Button"));
    PrintAccount_Button = new QPushButton(QStringLiteral("Konten drucken"), this);
    PrintAccount_Button->setObjectName(QStringLiteral("PrintAccount_Button"));
    DeleteAccount_Button = new QPushButton(QStringLiteral("Konto löschen"), this);
    DeleteAccount_Button->setObjectName(QStringLiteral("DeleteAccount_Button"));
    auto* accountRow = new QHBoxLayout;
    accountRow->addWidget(new QLabel(QStringLiteral("Konto:"), this));
    accountRow->addWidget(AccountSelect_ComboBox, 1);
    accountRow->addWidget(AddAccount_Button);
    accountRow->addWidget(PrintAccount_Button);
    accountRow->addWidget(DeleteAccount_Button);

    fNavigation = new QListWidget(this);
    fNavigation->setObjectName(QStringLiteral("Navigation"));
    fPages = new QStackedWidget(this);
    // The list order has to follow the TPage values. The index i is used both as the page's stack
    // index and in the comparison with pgAccountData and pgCommon.
    const QList<std::pair<QString, QWidget*>> pages{
        {QStringLiteral("Kontodaten"), BuildAccountDataPage()},
        {QStringLiteral("Online-Banking"), BuildOnlineBankingPage()},
        {QStringLiteral("Export"), BuildExportPage()},
        {QStringLiteral("Lastschriften"), BuildDebitsPage()},
        {QStringLiteral("Erweitert"), BuildAdvancedPage()},
        {QStringLiteral("Allgemein"), BuildCommonPage()},
        {QStringLiteral("Drucken"), BuildPrintingPage()},
        {QStringLiteral("Druckvorlagen"), BuildTemplatesPage()}};
    QFont groupFont = fNavigation->font();
    groupFont.setBold(true);
    for (int i = 0; i < pages.size(); ++i)
    {
        // A bold, non-selectable group row goes before the first account page and before the first
        // program page. Group rows carry no UserRole, which is how the selection handler and
        // ShowPage tell them apart from page rows.
        if (i == pgAccountData || i == pgCommon)
        {
            auto* group = new QListWidgetItem(i == pgAccountData ? QStringLiteral("Konto")
                                                                 : QStringLiteral("Programm"),
                                              fNavigation);
            group->setFlags(Qt::NoItemFlags);
            group->setFont(groupFont);
        }
        auto* item = new QListWidgetItem(QStringLiteral("   ") + pages[i].first, fNavigation);
        // Each page row keeps its page index in UserRole, because its row number is shifted by the
        // group rows above it.
        item->setData(Qt::UserRole, i);
        fPages->addWidget(pages[i].second);
    }
    // The list is as wide as its widest row plus a margin, so the page stack gets all the
    // remaining width.
    fNavigation->setFixedWidth(fNavigation->sizeHintForColumn(0) + 30);
    // Clicking a group row reaches here with no UserRole, and the current page stays as it was.
    connect(fNavigation, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* pItem) {
        if (pItem && pItem->data(Qt::UserRole).isValid())
            fPages->setCurrentIndex(pItem->data(Qt::UserRole).toInt());
    });

    fButtons = new QDialogButtonBox(QDialogButtonBox::Help | QDialogButtonBox::Apply |
                                        QDialogButtonBox::Cancel | QDialogButtonBox::Ok,
                                    this);
    fButtons->button(QDialogButtonBox::Help)->setText(QStringLiteral("Hilfe"));
    THelp::SetHelpContext(this, 50);
    connect(fButtons, &QDialogButtonBox::helpRequested, this,
            [this] { Guarded([] { THelp::ShowHelpContext(50); }); });
    fButtons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    fButtons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    Apply_Button = fButtons->button(QDialogButtonBox::Apply);
    Apply_Button->setText(QStringLiteral("Übernehmen"));
    // Apply stays off until Changed turns it on; showEvent, FillSelectedAccount and DoApply turn
    // it off again.
    Apply_Button->setEnabled(false);
    connect(fButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(fButtons->button(QDialogButtonBox::Ok), &QPushButton::clicked, this, [this, header] {
        // Moving the focus first makes the field being edited lose it. Its editingFinished handler
        // (IBAN/BIC, account number/bank code, owner, creditor id) then completes the field before
        // DoApply reads it.
        header->setFocus();
        Guarded([this] {
            // With no change the dialog closes at once. Otherwise it closes only when DoApply
            // succeeds, so a refused check keeps it open with the user's entries.
            if (!fChangesPresent || DoApply())
                accept();
        });
    });
    connect(Apply_Button, &QPushButton::clicked, this, [this] { Guarded([this] { DoApply(); }); });
    // activated fires only on the user's choice, not on the setCurrentIndex in
    // FillSelectedAccount, so filling the box does not come back here. Pending changes are offered
    // for saving before the other account's values replace the fields.
    connect(AccountSelect_ComboBox, &QComboBox::activated, this, [this](int pIndex) {
        Guarded([this, pIndex] {
            AskToSaveChanges();
            FillSelectedAccount(pIndex);
        });
    });
    connect(AddAccount_Button, &QPushButton::clicked, this,
            [this] { Guarded([this] { AddAccount(); }); });
    connect(DeleteAccount_Button, &QPushButton::clicked, this,
            [this] { Guarded([this] { DeleteAccount(); }); });
    connect(PrintAccount_Button, &QPushButton::clicked, this,
            [this] { Guarded([this] { PrintAccounts(); }); });

    auto* body = new QHBoxLayout;
    body->addWidget(fNavigation);
    body->addWidget(fPages, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(header);
    layout->addLayout(accountRow);
    layout->addLayout(body, 1);
    layout->addWidget(fButtons);
    // Selects the first account page through its navigation row, so the list and the stack start
    // in step.
    ShowPage(pgAccountData);

    // The own-account processor with the banking bridge; a caller may put others in their place.
    OnCheckAccount = &TOwnAccountCheck::Check;
    // Wizard-style ensurance, without fitting the debit type.
    OnEnsureOnlineBanking = [](const std::shared_ptr<ISettingsAccountData>& pAccount) {
        return TOwnAccountCheck::EnsureOnlineBanking(pAccount, oeWizardUI, false);
    };
    OnDeleteContact = [](const std::shared_ptr<ISettingsAccountData>& pAccount) {
        TOwnAccountCheck::DeleteContact(pAccount);
    };
    OnSynchronizeContact = &TOwnAccountCheck::SynchronizeContact;
    OnRunContactsCPL = &TOwnAccountCheck::RunContactsPanel;
    // The print templates of the user's folder, the program's where the user has none.
    OnTemplateNames = &TTemplateSettings::GetPreferedTemplatesNames;
    OnEditTemplate = [](const QString& pName, QWidget*) { TTemplateSettings::EditTemplate(pName); };
    OnResetTemplate = [](const QString& pName, QWidget*) {
        TTemplateSettings::ResetTemplate(pName);
    };
    OnImportTemplate = &TTemplateSettings::ImportTemplate;
    OnExportTemplate = [](const QString& pName, QWidget* pParent) {
        TTemplateSettings::ExportTemplate(pParent, pName);
    };
}

TSettingsUI::~TSettingsUI()
{
    // Fields report losing the focus while the children go, after this part is gone.
    for (QObject* child : findChildren<QObject*>())
        child->disconnect(this);
}

// Runs the dialog modally on the stored accounts and returns whether a change needs a program
// restart.
bool TSettingsUI::ShowSettingsDialog(QWidget* pOwner, int pPage)
{
    TSettingsUI dialog(pOwner);
    TStorageDB* storage = TStorageDB::GetInstance();
    dialog.SetAccounts(storage->SelectAccounts());
    const QString current = TGlobalOptions::GetInstance()->KontoAktuell();
    // The account named in the global option becomes the selected one, compared without regard to
    // case. If several match, the last wins; if none matches, the selection stays as it was.
    for (int i = 0; i < dialog.Accounts().size(); ++i)
        if (dialog.Accounts()[i]->GetAccountName().compare(current, Qt::CaseInsensitive) == 0)
            dialog.SetSelectedAccount(i);
    dialog.OnUpdateAccount = [](const std::shared_ptr<ISettingsAccountData>& pAccount,
                                bool pConvertFirstMandates) {
        TSettingsStore::ApplyAccount(pAccount, pConvertFirstMandates);
    };
    dialog.OnInsertAccount = [storage](const std::shared_ptr<ISettingsAccountData>& pAccount) {
        storage->InsertAccount(pAccount);
    };
    dialog.OnDeleteAccount = [storage](int pDBID) { storage->DeleteAccount(pDBID); };
    dialog.OnRequeryAccount = [storage](const QString& pName) {
        return storage->SelectAccountByName(pName);
    };
    dialog.OnCountOpenDebits = [storage](const QString& pName) {
        return storage->NumberOfOpenDebits(pName);
    };
    // Captures the dialog by reference, so it may only run while the dialog exists, which is
    // during exec.
    dialog.OnPrintAccounts = [&dialog] {
        TMainFormPrinting(TDatamod::GetInstance().Bookings(), &dialog).PrintAccountOverview();
    };
    dialog.OnRunAccountWizard = [](TSettingsUI& pOwner) {
        return TAccountWizardUI::RunOnStorage(&pOwner);
    };
    if (pPage >= 0)
        dialog.ShowPage(TPage(pPage));
    dialog.exec();
    // Runs after OK and after Cancel alike: the selection, clamped into the list because adding or
    // deleting may have moved it, becomes the current account. With no accounts left, the option
    // is not touched.
    if (!dialog.Accounts().isEmpty())
    {
        const int selected = qBound(0, dialog.SelectedAccount(), int(dialog.Accounts().size()) - 1);
        TGlobalOptions::GetInstance()->SetKontoAktuell(
            dialog.Accounts()[selected]->GetAccountName());
    }
    TCurrentAccount::DestroyInstance();
    return dialog.NeedRestart();
}

// The row whose UserRole equals pPage is selected, and through the selection handler that also
// switches the page. The direct setCurrentIndex covers the case where no row matches.
void TSettingsUI::ShowPage(TPage pPage)
{
    for (int row = 0; row < fNavigation->count(); ++row)
        if (fNavigation->item(row)->data(Qt::UserRole).toInt() == pPage &&
            fNavigation->item(row)->data(Qt::UserRole).isValid())
            fNavigation->setCurrentRow(row);
    fPages->setCurrentIndex(pPage);
}

// A std::exception thrown by a user action is shown in an error dialog, and the event loop goes
// on. Exceptions of other types pass through.
void TSettingsUI::Guarded(const std::function<void()>& pAction)
{
    try
    {
        pAction();
    }
    catch (const std::exception& error)
    {
        TDialog::ShowError(error, QString());
    }
}

// The trailing action named StateIcon is where SetFieldState shows the state. A line edit made
// without StateEdit still records the state property but shows no icon.
QLineEdit* TSettingsUI::StateEdit(const char* pName, QWidget* pParent)
{
    auto* edit = new QLineEdit(pParent);
    edit->setObjectName(QString::fromLatin1(pName));
    auto* icon = edit->addAction(QIcon(), QLineEdit::TrailingPosition);
    icon->setObjectName(QStringLiteral("StateIcon"));
    return edit;
}

void TSettingsUI::SetFieldState(QLineEdit* pEdit, TFieldState pState)
{
    // The property is set before the icon is looked up, so FieldState also works for fields
    // without an icon.
    pEdit->setProperty(cStateProperty, int(pState));
    auto* icon = pEdit->findChild<QAction*>(QStringLiteral("StateIcon"));
    if (!icon)
        return;
    switch (pState)
    {
    case fsValid:
        icon->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
        icon->setToolTip(QString());
        break;
    case fsInvalid:
        icon->setIcon(style()->standardIcon(QStyle::SP_MessageBoxCritical));
        icon->setToolTip(QStringLiteral("Ungültige Eingabe"));
        break;
    case fsNotice:
        icon->setIcon(style()->standardIcon(QStyle::SP_MessageBoxInformation));
        icon->setToolTip(QStringLiteral("Bitte prüfen"));
        break;
    }
}

TSettingsUI::TFieldState TSettingsUI::FieldState(const QString& pFieldName) const
{
    const auto* edit = findChild<QLineEdit*>(pFieldName);
    // Looked up by object name among all children. A name that matches no line edit reads as
    // fsNotice.
    return edit ? TFieldState(edit->property(cStateProperty).toInt()) : fsNotice;
}

// An empty name is only a notice. Example: in "Export_%Date%.xml" the % at 7 and at 12 pair up, so
// it is valid. "%%" opens and closes at once, which makes an empty name and is invalid. In "a%b"
// the % stays open and is invalid too.
TSettingsUI::TFieldState TSettingsUI::FileNameState(const QString& pFileName)
{
    if (pFileName.isEmpty())
        return fsNotice;
    // Every "%" opens or closes a variable, and a variable has a name.
    int open = -1;
    for (int i = 0; i < pFileName.size(); ++i)
    {
        if (pFileName[i] != u'%')
            continue;
        if (open < 0)
            open = i;
        else
        {
            if (i == open + 1)
                return fsInvalid;
            open = -1;
        }
    }
    return open < 0 ? fsValid : fsInvalid;
}

void TSettingsUI::Changed()
{
    // Fields filled by code emit the same signals as edits, and the flag keeps such filling from
    // counting as a change.
    if (fBlockFieldSettingEvents)
        return;
    fChangesPresent = true;
    Apply_Button->setEnabled(true);
}

QWidget* TSettingsUI::BuildAccountDataPage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("AccountData_TabSheet"));
    AccountOwner_Edit = StateEdit("AccountOwner_Edit", page);
    AccountOwner_Edit->setMaxLength(70);
    IBAN_Edit = StateEdit("IBAN_Edit", page);
    BIC_Edit = StateEdit("BIC_Edit", page);
    KTO_Edit = StateEdit("KTO_Edit", page);
    BLZ_Edit = StateEdit("BLZ_Edit", page);
    Institute_Edit = StateEdit("Institute_Edit", page);
    // The bank's name is filled from the check results only, never typed.
    Institute_Edit->setReadOnly(true);
    CentralBank_CheckBox = new QCheckBox(
        QStringLiteral("Konto ist bei einer Landes- oder Bundeszentralbank (nur für DTA relevant)"),
        page);
    CentralBank_CheckBox->setObjectName(QStringLiteral("CentralBank_CheckBox"));
    AccountName_Edit = StateEdit("AccountName_Edit", page);
    AccountName_Edit->setMaxLength(50);
    SEPA_RadioButton = new QRadioButton(QStringLiteral("SEPA"), page);
    SEPA_RadioButton->setObjectName(QStringLiteral("SEPA_RadioButton"));
    DTA_RadioButton = new QRadioButton(QStringLiteral("DTA"), page);
    DTA_RadioButton->setObjectName(QStringLiteral("DTA_RadioButton"));
    const QString typeHint = QStringLiteral("Der Kontotyp legt fest, ob Daten im IBAN/BIC-Format "
                                            "angezeigt und gedruckt werden.");
    SEPA_RadioButton->setToolTip(typeHint);
    DTA_RadioButton->setToolTip(typeHint);

    auto* layout = new QFormLayout(page);
    layout->addRow(QStringLiteral("Name des Kontoinhabers"), AccountOwner_Edit);
    layout->addRow(QStringLiteral("IBAN"), IBAN_Edit);
    layout->addRow(QStringLiteral("BIC"), BIC_Edit);
    layout->addRow(QStringLiteral("Kto.-Nr."), KTO_Edit);
    layout->addRow(QStringLiteral("BLZ"), BLZ_Edit);
    layout->addRow(QStringLiteral("Kreditinstitut"), Institute_Edit);
    layout->addRow(CentralBank_CheckBox);
    layout->addRow(QStringLiteral("Kontenbezeichnung in Remitra"), AccountName_Edit);
    auto* typeRow = new QHBoxLayout;
    typeRow->addWidget(SEPA_RadioButton);
    typeRow->addWidget(DTA_RadioButton);
    typeRow->addStretch(1);
    layout->addRow(QStringLiteral("Kontotyp"), typeRow);

    for (QLineEdit* edit :
         {IBAN_Edit, BIC_Edit, KTO_Edit, BLZ_Edit, AccountOwner_Edit, AccountName_Edit})
        connect(edit, &QLineEdit::textChanged, this, [this, edit] {
            if (fBlockFieldSettingEvents)
                return;
            Changed();
            if (edit == IBAN_Edit || edit == BIC_Edit)
                CheckSEPAFields();
            else if (edit == KTO_Edit || edit == BLZ_Edit)
                CheckDTAFields();
            else if (edit == AccountOwner_Edit)
                CheckOwner();
            else
                SetFieldState(AccountName_Edit,
                              AccountName_Edit->text().trimmed().isEmpty() ? fsInvalid : fsValid);
        });
    for (QLineEdit* edit : {IBAN_Edit, BIC_Edit})
    {
        // IBAN and BIC are uppercased as they are typed. On leaving either field, the values the
        // check derived are filled into the others.
        SetUpperCaseInput(edit);
        connect(edit, &QLineEdit::editingFinished, this, &TSettingsUI::IBANOrBICExit);
    }
    for (QLineEdit* edit : {KTO_Edit, BLZ_Edit})
        connect(edit, &QLineEdit::editingFinished, this, &TSettingsUI::KTOOrBLZExit);
    connect(AccountOwner_Edit, &QLineEdit::editingFinished, this, &TSettingsUI::OwnerExit);
    connect(CentralBank_CheckBox, &QCheckBox::clicked, this, &TSettingsUI::Changed);
    // AccountTypeClicked may find open debits through a handler and undo the click; any exception
    // from there goes to an error dialog.
    connect(SEPA_RadioButton, &QRadioButton::clicked, this,
            [this] { Guarded([this] { AccountTypeClicked(true); }); });
    connect(DTA_RadioButton, &QRadioButton::clicked, this,
            [this] { Guarded([this] { AccountTypeClicked(false); }); });
    return page;
}

QWidget* TSettingsUI::BuildOnlineBankingPage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("OnlineBanking_TabSheet"));
    HBCIEnabled_CheckBox = new QCheckBox(QStringLiteral("FinTS bzw. HBCI benutzen"), page);
    HBCIEnabled_CheckBox->setObjectName(QStringLiteral("HBCIEnabled_CheckBox"));
    HBCIUserID_Edit = StateEdit("HBCIUserID_Edit", page);
    // Filled only from the result of the online-banking step, never typed.
    HBCIUserID_Edit->setReadOnly(true);
    HBCIMethod_Edit = new QLineEdit(page);
    HBCIMethod_Edit->setObjectName(QStringLiteral("HBCIMethod_Edit"));
    HBCIMethod_Edit->setReadOnly(true);
    HBCIUserID_Label = new QLabel(QStringLiteral("Benutzerkennung"), page);
    HBCIMethod_Label = new QLabel(QStringLiteral("Authentifizierungsmethode"), page);
    HBCIReset_Button = new QPushButton(QStringLiteral("Zugang erneut einrichten"), page);
    HBCISync_Button = new QPushButton(
        QStringLiteral("Zugangseinstellungen testen und mit Bank synchronisieren"), page);
    HBCIAdvanced_Button = new QPushButton(QStringLiteral("Erweiterte Einstellungen öffnen"), page);
    HBCIReset_Button->setObjectName(QStringLiteral("HBCIReset_Button"));
    HBCISync_Button->setObjectName(QStringLiteral("HBCISync_Button"));
    HBCIAdvanced_Button->setObjectName(QStringLiteral("HBCIAdvanced_Button"));
    auto* hint = new QLabel(
        QStringLiteral("Wenn Sie die Zugangsdaten eines anderen in Remitra eingerichteten Kontos "
                       "verwenden möchten und dies nicht automatisch erkannt wird, wählen Sie das "
                       "andere Konto aus und führen Sie mit diesem eine Synchronisierung durch."),
        page);
    hint->setWordWrap(true);

    auto* form = new QFormLayout;
    form->addRow(HBCIUserID_Label, HBCIUserID_Edit);
    form->addRow(HBCIMethod_Label, HBCIMethod_Edit);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(HBCIEnabled_CheckBox);
    layout->addLayout(form);
    layout->addWidget(HBCIReset_Button, 0, Qt::AlignLeft);
    layout->addWidget(HBCISync_Button, 0, Qt::AlignLeft);
    layout->addWidget(HBCIAdvanced_Button, 0, Qt::AlignLeft);
    layout->addWidget(hint);
    layout->addStretch(1);

    connect(HBCIEnabled_CheckBox, &QCheckBox::clicked, this, [this] {
        Changed();
        Guarded([this] { HBCIEnabledClicked(); });
    });
    connect(HBCIReset_Button, &QPushButton::clicked, this,
            [this] { Guarded([this] { ResetOnlineBanking(); }); });
    connect(HBCISync_Button, &QPushButton::clicked, this,
            [this] { Guarded([this] { SynchronizeOnlineBanking(); }); });
    connect(HBCIAdvanced_Button, &QPushButton::clicked, this, [this] {
        // After the banking component's own panel has run, every record in fAccounts gets
        // HBCIReset. HBCIEnabledClicked then runs the step again for the selected account if its
        // box is checked, and otherwise only shows the method as off.
        Guarded([this] {
            if (OnRunContactsCPL)
                OnRunContactsCPL();
            for (const auto& account : fAccounts)
                account->HBCIReset();
            HBCIEnabledClicked();
        });
    });
    return page;
}

QWidget* TSettingsUI::BuildExportPage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("Export_TabSheet"));
    EMailSend_CheckBox = new QCheckBox(
        QStringLiteral("Buchungen per E-Mail versenden, statt sie in Dateien zu speichern"), page);
    EMailSend_CheckBox->setObjectName(QStringLiteral("EMailSend_CheckBox"));
    EMailPassword_Edit = StateEdit("EMailPassword_Edit", page);
    TCapsLockNotice::MakeSecretField(*EMailPassword_Edit);
    // Entering the field empties it: the stored password is never shown, only replaced.
    EMailPassword_Edit->installEventFilter(this);
    ExportPath_Edit = new QLineEdit(page);
    ExportPath_Edit->setObjectName(QStringLiteral("ExportPath_Edit"));
    ExportFileName_Edit = StateEdit("ExportFileName_Edit", page);
    ExportFileNameDTA_Edit = StateEdit("ExportFileNameDTA_Edit", page);
    // The send log's folder or workbook; the send dialog proposes it and remembers a change.
    LogPath_Edit = new QLineEdit(page);
    LogPath_Edit->setObjectName(QStringLiteral("LogPath_Edit"));

    auto* layout = new QFormLayout(page);
    layout->setRowWrapPolicy(QFormLayout::WrapAllRows);
    layout->addRow(EMailSend_CheckBox);
    layout->addRow(
        QStringLiteral("Folgendes Passwort zur Verschlüsselung verwenden (optional, empfohlen)"),
        EMailPassword_Edit);
    layout->addRow(QStringLiteral("Ausgabeverzeichnis für Exportdateien"), ExportPath_Edit);
    layout->addRow(QStringLiteral("Dateiname für SEPA-Dateien"), ExportFileName_Edit);
    layout->addRow(QStringLiteral("Dateiname für DTA-Dateien"), ExportFileNameDTA_Edit);
    layout->addRow(QStringLiteral("Pfad für Protokolldatei"), LogPath_Edit);

    connect(EMailSend_CheckBox, &QCheckBox::clicked, this, [this] {
        Changed();
        UpdateState();
    });
    // textEdited fires only on the user's typing. Emptying the field on focus and loading the
    // placeholder therefore neither mark a change nor set the state. A password shorter than 8
    // characters gets a notice, not an error.
    connect(EMailPassword_Edit, &QLineEdit::textEdited, this, [this](const QString& pText) {
        Changed();
        SetFieldState(EMailPassword_Edit, pText.size() < 8 ? fsNotice : fsValid);
    });
    connect(ExportPath_Edit, &QLineEdit::textChanged, this, &TSettingsUI::Changed);
    connect(LogPath_Edit, &QLineEdit::textChanged, this, &TSettingsUI::Changed);
    for (QLineEdit* edit : {ExportFileName_Edit, ExportFileNameDTA_Edit})
        connect(edit, &QLineEdit::textChanged, this, [this, edit](const QString& pText) {
            Changed();
            SetFieldState(edit, FileNameState(pText));
        });
    return page;
}

QWidget* TSettingsUI::BuildDebitsPage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("Debits_TabSheet"));
    DebitsEnabled_CheckBox = new QCheckBox(QStringLiteral("Lastschriften aktivieren"), page);
    DebitsEnabled_CheckBox->setObjectName(QStringLiteral("DebitsEnabled_CheckBox"));
    auto* sepaGroup = new QGroupBox(QStringLiteral("SEPA"), page);
    CORE_RadioButton = new QRadioButton(QStringLiteral("Basislastschrift (CORE)"), sepaGroup);
    CORE_RadioButton->setObjectName(QStringLiteral("CORE_RadioButton"));
    B2B_RadioButton = new QRadioButton(QStringLiteral("Firmenlastschrift (B2B)"), sepaGroup);
    B2B_RadioButton->setObjectName(QStringLiteral("B2B_RadioButton"));
    COR1_RadioButton = new QRadioButton(
        QStringLiteral("Basislastschrift mit verkürzter Vorlagefrist (COR1)"), sepaGroup);
    COR1_RadioButton->setObjectName(QStringLiteral("COR1_RadioButton"));
    auto* dtaGroup = new QGroupBox(QStringLiteral("DTA"), page);
    Einzug_RadioButton = new QRadioButton(QStringLiteral("Einzugsermächtigung"), dtaGroup);
    Einzug_RadioButton->setObjectName(QStringLiteral("Einzug_RadioButton"));
    Abbuchung_RadioButton = new QRadioButton(QStringLiteral("Abbuchungsauftrag"), dtaGroup);
    Abbuchung_RadioButton->setObjectName(QStringLiteral("Abbuchung_RadioButton"));
    // One group: exactly one kind, and none while debits are off.
    auto* kinds = new QButtonGroup(page);
    for (QRadioButton* button : {CORE_RadioButton, B2B_RadioButton, COR1_RadioButton,
                                 Einzug_RadioButton, Abbuchung_RadioButton})
        kinds->addButton(button);
    // An exclusive group would not let SetDebitControls and UpdateDebitState uncheck every kind.
    // Exclusivity is kept by hand in the click handler instead.
    kinds->setExclusive(false);
    connect(kinds, &QButtonGroup::buttonClicked, this, [this](QAbstractButton* pButton) {
        // In a non-exclusive group a click can uncheck the button that was checked, so the others
        // are cleared and the clicked one is checked again. Exactly one kind remains.
        for (QRadioButton* other : {CORE_RadioButton, B2B_RadioButton, COR1_RadioButton,
                                    Einzug_RadioButton, Abbuchung_RadioButton})
            if (other != pButton)
                other->setChecked(false);
        pButton->setChecked(true);
        Changed();
        UpdateState();
    });
    (new QVBoxLayout(sepaGroup))->addWidget(CORE_RadioButton);
    sepaGroup->layout()->addWidget(B2B_RadioButton);
    sepaGroup->layout()->addWidget(COR1_RadioButton);
    (new QVBoxLayout(dtaGroup))->addWidget(Einzug_RadioButton);
    dtaGroup->layout()->addWidget(Abbuchung_RadioButton);

    auto* creditorLabel = new QLabel(QStringLiteral("Gläubiger-ID"), page);
    CreditorID_Edit = StateEdit("CreditorID_Edit", page);
    auto* addressLabel = new QLabel(QStringLiteral("Gläubiger Adresse"), page);
    CreditorAddress_Memo = new QPlainTextEdit(page);
    CreditorAddress_Memo->setObjectName(QStringLiteral("CreditorAddress_Memo"));
    auto* creditorHint = new QLabel(
        QStringLiteral("Die Gläubiger-ID erhalten Sie von der Deutschen Bundesbank."), page);
    creditorHint->setWordWrap(true);
    // These are enabled and disabled together in UpdateDebitState: only for a SEPA account with
    // debits on.
    fCreditorWidgets = {creditorLabel, CreditorID_Edit, addressLabel, CreditorAddress_Memo,
                        creditorHint};

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(DebitsEnabled_CheckBox);
    auto* groups = new QHBoxLayout;
    groups->addWidget(sepaGroup);
    groups->addWidget(dtaGroup);
    layout->addLayout(groups);
    auto* form = new QFormLayout;
    form->addRow(creditorLabel, CreditorID_Edit);
    form->addRow(addressLabel, CreditorAddress_Memo);
    layout->addLayout(form);
    layout->addWidget(creditorHint);
    layout->addStretch(1);

    connect(DebitsEnabled_CheckBox, &QCheckBox::clicked, this,
            [this] { Guarded([this] { DebitsEnabledClicked(); }); });
    // Every keystroke re-runs the creditor check, and through it the debit kind read from the
    // controls.
    connect(CreditorID_Edit, &QLineEdit::textChanged, this, [this] {
        Changed();
        CheckCreditor();
    });
    SetUpperCaseInput(CreditorID_Edit);
    // On leaving, the field takes the creditor id as the check record holds it, unless that is
    // empty. The flag test keeps this from happening while a record is being loaded.
    connect(CreditorID_Edit, &QLineEdit::editingFinished, this, [this] {
        if (!fBlockFieldSettingEvents && !fCreditorAccount->GetCreditorID().isEmpty())
            CreditorID_Edit->setText(fCreditorAccount->GetCreditorID());
    });
    connect(CreditorAddress_Memo, &QPlainTextEdit::textChanged, this, &TSettingsUI::Changed);
    return page;
}

QWidget* TSettingsUI::BuildAdvancedPage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("Advanced_TabSheet"));
    EndToEnd_CheckBox =
        new QCheckBox(QStringLiteral("Erlaube Setzen der Ende-zu-Ende-Referenz"), page);
    AutoCorrection_CheckBox =
        new QCheckBox(QStringLiteral("Ausführungstermin automatisch korrigieren"), page);
    Deadline_TimeEdit = new QTimeEdit(page);
    Deadline_TimeEdit->setDisplayFormat(QStringLiteral("HH:mm"));
    Offset_SpinEdit = new QSpinBox(page);
    Offset_SpinEdit->setRange(0, 20);
    SEPAVersion_ComboBox = new QComboBox(page);
    SEPAVersion_ComboBox->setObjectName(QStringLiteral("SEPAVersion_ComboBox"));
    NOT1999_CheckBox = new QCheckBox(
        QStringLiteral(
            "Ausführungsdatum von nicht-terminierten SEPA-Überweisungen ist der aktuelle "
            "Tag statt dem 01.01.1999"),
        page);
    MaxDays_SpinEdit = new QSpinBox(page);
    MaxDays_SpinEdit->setRange(1, 999);
    MaxBookings_SpinEdit = new QSpinBox(page);
    MaxBookings_SpinEdit->setRange(0, 9999999);
    auto* maxBookings = new QLabel(
        QStringLiteral("Maximale Anzahl Buchungen, die beim SEPA-Export in eine Datei oder per "
                       "Online-Banking übertragen werden. 0 für keine Beschränkung."),
        page);
    maxBookings->setWordWrap(true);
    auto* maxDays = new QLabel(QStringLiteral("Maximale Anzahl Kalendertage zwischen dem "
                                              "Einlieferungs- und Ausführungstag"),
                               page);
    maxDays->setWordWrap(true);
    NOT1999_CheckBox->setStyleSheet(QString());

    auto* layout = new QFormLayout(page);
    layout->addRow(EndToEnd_CheckBox);
    layout->addRow(AutoCorrection_CheckBox);
    layout->addRow(QStringLiteral("Ende des Bankarbeitstages"), Deadline_TimeEdit);
    layout->addRow(QStringLiteral("Zusätzlich aufzuschlagende Tage"), Offset_SpinEdit);
    layout->addRow(QStringLiteral("SEPA-Version"), SEPAVersion_ComboBox);
    layout->addRow(NOT1999_CheckBox);
    layout->addRow(maxDays, MaxDays_SpinEdit);
    layout->addRow(maxBookings, MaxBookings_SpinEdit);

    for (QCheckBox* box : {EndToEnd_CheckBox, AutoCorrection_CheckBox, NOT1999_CheckBox})
        connect(box, &QCheckBox::clicked, this, &TSettingsUI::Changed);
    connect(Deadline_TimeEdit, &QTimeEdit::timeChanged, this, &TSettingsUI::Changed);
    for (QSpinBox* spin : {Offset_SpinEdit, MaxDays_SpinEdit, MaxBookings_SpinEdit})
        connect(spin, &QSpinBox::valueChanged, this, &TSettingsUI::Changed);
    connect(SEPAVersion_ComboBox, &QComboBox::activated, this, [this] {
        Changed();
        // The suffix added by FillSEPAVersionList marks versions missing from the bank's supported
        // list. Only with online banking switched on does choosing one bring this notice.
        if (HBCIEnabled_CheckBox->isChecked() &&
            SEPAVersion_ComboBox->currentText().endsWith(
                QStringLiteral(" (von Ihrer Bank nicht unterstützt)")))
            TDialog::Show(
                QStringLiteral("SEPA-Version"),
                QStringLiteral("Diese Version des SEPA-Standards wird von Ihrer Bank nicht "
                               "unterstützt.\r\n\r\nBitte erkundigen Sie sich bei Ihrer Bank, ob "
                               "diese Version ggf. in Zukunft unterstützt wird.\r\n\r\nFühren Sie "
                               "eine Synchronisierung Ihres Online-Banking Kontos durch, sobald "
                               "diese Version des SEPA-Standards von Ihrer Bank unterstützt "
                               "wird.\r\nDie Synchronisierung können Sie im Abschnitt "
                               "\"Online-Banking\" mit der Schaltfläche \"Zugangseinstellungen "
                               "testen und mit Bank synchronisieren\" anstoßen."),
                dtInformation, TQuorDialogButtons{dbOk}, drOk);
        // The version decides whether COR1 may stay checked, so the debit controls are updated
        // after every choice.
        UpdateState();
    });
    return page;
}

QWidget* TSettingsUI::BuildCommonPage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("Common_TabSheet"));
    AutoGiroCard_CheckBox = new QCheckBox(
        QStringLiteral("EC-Chipkarten in angeschlossenen Lesegeräten automatisch auslesen"), page);
    auto* warning = new QLabel(QStringLiteral("Warnung: Diese Option kann zu Problemen führen, "
                                              "wenn Sie auch für das Online-Banking eine "
                                              "Chipkarte verwenden."),
                               page);
    warning->setWordWrap(true);
    Ribbon_RadioButton = new QRadioButton(QStringLiteral("Ribbon-Oberfläche verwenden"), page);
    ClassicMenu_RadioButton = new QRadioButton(QStringLiteral("Klassisches Menü verwenden"), page);
    auto* menuGroup = new QButtonGroup(page);
    menuGroup->addButton(Ribbon_RadioButton);
    menuGroup->addButton(ClassicMenu_RadioButton);
    ResetDoNotAsk_Button = new QPushButton(
        QStringLiteral("Alle \"Nicht mehr anzeigen\"-Auswahlen zurücksetzen"), page);
    ResetDoNotAsk_Button->setObjectName(QStringLiteral("ResetDoNotAsk_Button"));
    AnzVwz_SpinEdit = new QSpinBox(page);
    AnzVwz_SpinEdit->setObjectName(QStringLiteral("AnzVwz_SpinEdit"));
    AnzVwz_SpinEdit->setRange(1, 14);
    auto* dataGroup = new QGroupBox(
        QStringLiteral("Die Bestandsdaten von Remitra an folgendem Ort speichern"), page);
    DataUser_RadioButton =
        new QRadioButton(QStringLiteral("Anwendungsdaten des aktuellen Benutzers"), dataGroup);
    DataUser_RadioButton->setObjectName(QStringLiteral("DataUser_RadioButton"));
    DataCommon_RadioButton = new QRadioButton(
        QStringLiteral("Gemeinsame Anwendungsdaten aller Benutzer dieses Computers"), dataGroup);
    DataCommon_RadioButton->setObjectName(QStringLiteral("DataCommon_RadioButton"));
    DataCustom_RadioButton =
        new QRadioButton(QStringLiteral("Benutzerdefiniertes Verzeichnis"), dataGroup);
    DataCustom_RadioButton->setObjectName(QStringLiteral("DataCustom_RadioButton"));
    DataFolder_Edit = new QLineEdit(dataGroup);
    DataFolder_Edit->setObjectName(QStringLiteral("DataFolder_Edit"));
    auto* dataLayout = new QVBoxLayout(dataGroup);
    dataLayout->addWidget(DataUser_RadioButton);
    dataLayout->addWidget(DataCommon_RadioButton);
    dataLayout->addWidget(DataCustom_RadioButton);
    dataLayout->addWidget(DataFolder_Edit);

    auto* purposeRow = new QHBoxLayout;
    purposeRow->addWidget(new QLabel(QStringLiteral("Anzahl Verwendungszweckzeilen"), page));
    purposeRow->addWidget(AnzVwz_SpinEdit);
    purposeRow->addWidget(new QLabel(QStringLiteral("(Max. 5 SEPA, Max. 14 DTA)"), page));
    purposeRow->addStretch(1);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(AutoGiroCard_CheckBox);
    layout->addWidget(warning);
    layout->addWidget(Ribbon_RadioButton);
    layout->addWidget(ClassicMenu_RadioButton);
    layout->addWidget(ResetDoNotAsk_Button, 0, Qt::AlignLeft);
    layout->addLayout(purposeRow);
    layout->addWidget(dataGroup);
    layout->addStretch(1);

    connect(AutoGiroCard_CheckBox, &QCheckBox::clicked, this, &TSettingsUI::Changed);
    connect(Ribbon_RadioButton, &QRadioButton::clicked, this, &TSettingsUI::Changed);
    connect(ClassicMenu_RadioButton, &QRadioButton::clicked, this, &TSettingsUI::Changed);
    connect(AnzVwz_SpinEdit, &QSpinBox::valueChanged, this, &TSettingsUI::Changed);
    // Clears the stored answers at once, without waiting for Apply and without counting as a
    // change. UpdateState then disables this button, as the list is empty.
    connect(ResetDoNotAsk_Button, &QPushButton::clicked, this, [this] {
        if (auto answers = TQuorGlobalOptions::Instance()->DoNotAskAgainList())
            answers->Clear();
        UpdateState();
    });
    for (QRadioButton* button :
         {DataUser_RadioButton, DataCommon_RadioButton, DataCustom_RadioButton})
        connect(button, &QRadioButton::clicked, this, [this] {
            // The folder field gets what TSettingsStore::ChosenDatabaseFolder makes of the chosen
            // kind, the field's current text and the stored path. The field is editable only for
            // the custom kind (UpdateState).
            DataFolder_Edit->setText(
                TSettingsStore::ChosenDatabaseFolder(ChosenLocation(), DataFolder_Edit->text(),
                                                     TGlobalOptions::GetInstance()->DBPath()));
            Changed();
            UpdateState();
        });
    // textEdited, so the refill above by code is not counted twice.
    connect(DataFolder_Edit, &QLineEdit::textEdited, this, &TSettingsUI::Changed);
    return page;
}

QWidget* TSettingsUI::BuildPrintingPage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("Printing_TabSheet"));
    const auto box = [page](const QString& pText) { return new QCheckBox(pText, page); };
    DruckAtg_CheckBox = box(QStringLiteral("Name des Auftraggebers"));
    DruckInst_CheckBox = box(QStringLiteral("Kreditinstitut des Auftraggebers"));
    DruckBLZ_CheckBox = box(QStringLiteral("BIC bzw. BLZ des Auftraggebers"));
    DruckDat_CheckBox = box(QStringLiteral("Ausführungsdatum"));
    DruckLeereBetraege_CheckBox =
        box(QStringLiteral("Auch dann den Betrag drucken, wenn dieser 0,00 € ist"));
    DruckMandatBetraege_CheckBox = box(QStringLiteral("Betrag der Lastschrift auf SEPA-Mandate"));
    PrintDebtOrder_CheckBox =
        box(QStringLiteral("SEPA-Lastschriftmandat bzw. DTA-Einzugsermächtigung sofort drucken"));
    BonDrucker_CheckBox = box(QStringLiteral("Separater Bondrucker"));
    BonDrucker_ComboBox = new QComboBox(page);
    // The list of printers is read once, when the page is built. LoadOptions selects the stored
    // printer by its text, and a name not in the list selects none.
    BonDrucker_ComboBox->addItems(TPrinter::Instance().Printers());
    AnzZettel_SpinEdit = new QSpinBox(page);
    AnzZettel_SpinEdit->setRange(0, 100);
    AnzSepaZettel_SpinEdit = new QSpinBox(page);
    AnzSepaZettel_SpinEdit->setRange(0, 100);

    auto* layout = new QFormLayout(page);
    for (QCheckBox* check :
         {DruckAtg_CheckBox, DruckInst_CheckBox, DruckBLZ_CheckBox, DruckDat_CheckBox,
          DruckLeereBetraege_CheckBox, DruckMandatBetraege_CheckBox, PrintDebtOrder_CheckBox})
    {
        layout->addRow(check);
        connect(check, &QCheckBox::clicked, this, &TSettingsUI::Changed);
    }
    layout->addRow(BonDrucker_CheckBox, BonDrucker_ComboBox);
    layout->addRow(QStringLiteral("Anzahl DTA-Begleitzettel"), AnzZettel_SpinEdit);
    layout->addRow(QStringLiteral("Anzahl SEPA-Übersichten"), AnzSepaZettel_SpinEdit);
    connect(BonDrucker_CheckBox, &QCheckBox::clicked, this, [this] {
        Changed();
        UpdateState();
    });
    connect(BonDrucker_ComboBox, &QComboBox::activated, this, &TSettingsUI::Changed);
    for (QSpinBox* spin : {AnzZettel_SpinEdit, AnzSepaZettel_SpinEdit})
        connect(spin, &QSpinBox::valueChanged, this, &TSettingsUI::Changed);
    return page;
}

QWidget* TSettingsUI::BuildTemplatesPage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("Templates_TabSheet"));
    RandO_SpinEdit = new QSpinBox(page);
    RandO_SpinEdit->setRange(-300, 2000);
    RandL_SpinEdit = new QSpinBox(page);
    RandL_SpinEdit->setRange(-300, 2000);
    FormTyp_ComboBox = new QComboBox(page);
    FormTyp_ComboBox->addItems(
        {QStringLiteral("Standard-Bank-Formulare"), QStringLiteral("Zweckform-Formulare"),
         QStringLiteral("WISO-Formulare"), QStringLiteral("Quicken-Formulare"),
         QStringLiteral("Lexware-Formulare")});
    auto* templates = new QGroupBox(QStringLiteral("Vorlagen bearbeiten"), page);
    Templates_ListBox = new QListWidget(templates);
    Templates_ListBox->setObjectName(QStringLiteral("Templates_ListBox"));
    auto* edit = new QPushButton(QStringLiteral("Ausgewählte Vorlage bearbeiten"), templates);
    auto* reset = new QPushButton(QStringLiteral("Ausgewählte Vorlage zurücksetzen"), templates);
    ImportTemplate_Button = new QPushButton(QStringLiteral("Vorlage importieren"), templates);
    auto* exportButton =
        new QPushButton(QStringLiteral("Ausgewählte Vorlage exportieren"), templates);
    // These three act on a selected template and are enabled only while a row is selected. Import
    // is always available.
    fTemplateButtons = {edit, reset, exportButton};
    auto* buttons = new QVBoxLayout;
    for (QPushButton* button : {edit, reset, ImportTemplate_Button, exportButton})
        buttons->addWidget(button);
    buttons->addStretch(1);
    auto* templatesLayout = new QHBoxLayout(templates);
    templatesLayout->addWidget(Templates_ListBox, 1);
    templatesLayout->addLayout(buttons);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Rand oben (in mm)"), RandO_SpinEdit);
    form->addRow(QStringLiteral("Rand links (in mm)"), RandL_SpinEdit);
    form->addRow(QStringLiteral("Für Überweisungen zu verwendende Druckvorlage"), FormTyp_ComboBox);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(form);
    layout->addWidget(templates, 1);

    for (QSpinBox* spin : {RandO_SpinEdit, RandL_SpinEdit})
        connect(spin, &QSpinBox::valueChanged, this, &TSettingsUI::Changed);
    connect(FormTyp_ComboBox, &QComboBox::activated, this, &TSettingsUI::Changed);
    connect(Templates_ListBox, &QListWidget::currentRowChanged, this, &TSettingsUI::UpdateState);
    // The action runs only when both the handler and a selected template exist. Its exceptions
    // reach an error dialog.
    const auto onSelected = [this](const std::function<void(const QString&, QWidget*)>& pAction) {
        Guarded([&] {
            if (pAction && !SelectedTemplate().isEmpty())
                pAction(SelectedTemplate(), this);
        });
    };
    connect(edit, &QPushButton::clicked, this, [this, onSelected] { onSelected(OnEditTemplate); });
    connect(Templates_ListBox, &QListWidget::itemDoubleClicked, this,
            [this, onSelected] { onSelected(OnEditTemplate); });
    connect(reset, &QPushButton::clicked, this,
            [this, onSelected] { onSelected(OnResetTemplate); });
    connect(exportButton, &QPushButton::clicked, this,
            [this, onSelected] { onSelected(OnExportTemplate); });
    connect(ImportTemplate_Button, &QPushButton::clicked, this, [this] {
        Guarded([this] {
            // The list is refilled afterwards, even without an import handler, so a template just
            // brought in appears.
            if (OnImportTemplate)
                OnImportTemplate(this);
            FillTemplates();
        });
    });
    return page;
}

QString TSettingsUI::SelectedTemplate() const
{
    const QListWidgetItem* item = Templates_ListBox->currentItem();
    // The name shown in the list, or empty with no selection.
    return item ? item->text() : QString();
}

void TSettingsUI::FillTemplates()
{
    Templates_ListBox->clear();
    if (OnTemplateNames)
        Templates_ListBox->addItems(OnTemplateNames());
    UpdateState();
}

bool TSettingsUI::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pWatched == EMailPassword_Edit && pEvent->type() == QEvent::FocusIn)
        EMailPassword_Edit->clear();
    // Handed on to the base filter, so the focus event itself is not consumed.
    return TQUORForm::eventFilter(pWatched, pEvent);
}

void TSettingsUI::showEvent(QShowEvent* pEvent)
{
    TQUORForm::showEvent(pEvent);
    // Filled on the first show only; later shows keep what the user has entered.
    if (fShown)
        return;
    fShown = true;
    Guarded([this] {
        FillTemplates();
        LoadOptions();
        FillAccountBox();
    });
    // Filling may emit signals that end in Changed, so the change flag and Apply are reset once
    // all filling is done.
    fChangesPresent = false;
    Apply_Button->setEnabled(false);
}

void TSettingsUI::LoadOptions()
{
    // The previous flag is restored rather than cleared, so a caller that has already set it keeps
    // it set.
    const bool blocked = fBlockFieldSettingEvents;
    fBlockFieldSettingEvents = true;
    TGlobalOptions* options = TGlobalOptions::GetInstance();
    AutoGiroCard_CheckBox->setChecked(options->AutoGiroCardDetectionEnabled());
    Ribbon_RadioButton->setChecked(options->UseRibbonMenu());
    ClassicMenu_RadioButton->setChecked(!options->UseRibbonMenu());
    AnzVwz_SpinEdit->setValue(options->AnzVwz());
    DruckAtg_CheckBox->setChecked(options->DruckAtg());
    DruckInst_CheckBox->setChecked(options->DruckInst());
    DruckBLZ_CheckBox->setChecked(options->DruckBLZ());
    DruckDat_CheckBox->setChecked(options->DruckDat());
    DruckLeereBetraege_CheckBox->setChecked(options->DruckLeereBetraege());
    DruckMandatBetraege_CheckBox->setChecked(options->DruckMandatBetraege());
    PrintDebtOrder_CheckBox->setChecked(options->PrintDebtOrderImmediately());
    BonDrucker_CheckBox->setChecked(options->BonDrucker());
    BonDrucker_ComboBox->setCurrentIndex(BonDrucker_ComboBox->findText(options->BonDruckerName()));
    AnzZettel_SpinEdit->setValue(options->AnzZettel());
    AnzSepaZettel_SpinEdit->setValue(options->AnzSepaZettel());
    RandO_SpinEdit->setValue(options->UbwRandO());
    RandL_SpinEdit->setValue(options->UbwRandL());
    FormTyp_ComboBox->setCurrentIndex(options->FormTyp());
    // A location outside the three cases leaves all three buttons as they were.
    switch (TSettingsStore::LocationOf(options->DBPath()))
    {
    case TSettingsStore::dlUserAppData:
        DataUser_RadioButton->setChecked(true);
        break;
    case TSettingsStore::dlCommonAppData:
        DataCommon_RadioButton->setChecked(true);
        break;
    case TSettingsStore::dlCustom:
        DataCustom_RadioButton->setChecked(true);
        break;
    }
    DataFolder_Edit->setText(options->DBPath());
    fBlockFieldSettingEvents = blocked;
}

void TSettingsUI::WriteOptionsFromFields()
{
    TGlobalOptions* options = TGlobalOptions::GetInstance();
    // Only the card-reader and menu options mark a restart, and only when they differ from the
    // stored value. The rest are written every time. Nothing is saved here: the callers follow
    // with WriteOptions, or useFolder does.
    if (options->AutoGiroCardDetectionEnabled() != AutoGiroCard_CheckBox->isChecked())
    {
        options->SetAutoGiroCardDetectionEnabled(AutoGiroCard_CheckBox->isChecked());
        fNeedRestart = true;
    }
    if (options->UseRibbonMenu() != Ribbon_RadioButton->isChecked())
    {
        options->SetUseRibbonMenu(Ribbon_RadioButton->isChecked());
        fNeedRestart = true;
    }
    options->SetAnzVwz(AnzVwz_SpinEdit->value());
    options->SetDruckAtg(DruckAtg_CheckBox->isChecked());
    options->SetDruckInst(DruckInst_CheckBox->isChecked());
    options->SetDruckBLZ(DruckBLZ_CheckBox->isChecked());
    options->SetDruckDat(DruckDat_CheckBox->isChecked());
    options->SetDruckLeereBetraege(DruckLeereBetraege_CheckBox->isChecked());
    options->SetDruckMandatBetraege(DruckMandatBetraege_CheckBox->isChecked());
    options->SetAnzZettel(AnzZettel_SpinEdit->value());
    options->SetAnzSepaZettel(AnzSepaZettel_SpinEdit->value());
    options->SetBonDrucker(BonDrucker_CheckBox->isChecked());
    options->SetBonDruckerName(BonDrucker_ComboBox->currentText());
    options->SetPrintDebtOrderImmediately(PrintDebtOrder_CheckBox->isChecked());
    options->SetFormTyp(FormTyp_ComboBox->currentIndex());
    options->SetUbwRandO(RandO_SpinEdit->value());
    options->SetUbwRandL(RandL_SpinEdit->value());
}

TSettingsStore::TDataLocation TSettingsUI::ChosenLocation() const
{
    // Custom is the answer whenever neither of the two other buttons is checked.
    if (DataUser_RadioButton->isChecked())
        return TSettingsStore::dlUserAppData;
    if (DataCommon_RadioButton->isChecked())
        return TSettingsStore::dlCommonAppData;
    return TSettingsStore::dlCustom;
}

void TSettingsUI::FillAccountBox()
{
    AccountSelect_ComboBox->clear();
    for (const auto& account : fAccounts)
        AccountSelect_ComboBox->addItem(account->GetAccountName());
    // Clamps the selection after a delete. With no accounts it becomes -1, and no fields are
    // filled.
    if (fSelectedAccount >= fAccounts.size())
        fSelectedAccount = int(fAccounts.size()) - 1;
    if (fSelectedAccount >= 0)
        FillSelectedAccount(fSelectedAccount);
}

// Rebuilds the four entries. An entry is marked when neither of its two formats is in the bank's
// supported list. An empty list marks none. Example: a supported list holding only ss00100303
// marks entries 0, 1 and 3 and leaves 2. The list is read from the stored record of the selected
// account, not from the fields.
void TSettingsUI::FillSEPAVersionList(int pPAINVersion)
{
    // Read before clear, which resets the index to -1. When the combo was empty, the default
    // version stands in.
    int remembered = SEPAVersion_ComboBox->currentIndex();
    if (remembered < 0)
        remembered = DefaultVersionIndex();
    SEPAVersion_ComboBox->clear();
    const TSEPAStandards supported = fAccounts.isEmpty()
                                         ? TSEPAStandards{}
                                         : fAccounts[fSelectedAccount]->GetSupportedPAINVersions();
    for (int index = 0; index < 4; ++index)
    {
        const auto formats = VersionFormats(index);
        const bool unsupported = !supported.IsEmpty() && !supported.Contains(formats.first) &&
                                 !supported.Contains(formats.second);
        SEPAVersion_ComboBox->addItem(
            VersionItem(index) +
            (unsupported ? QStringLiteral(" (von Ihrer Bank nicht unterstützt)") : QString()));
    }
    // A version index from 0 to 3 is selected as given; -1 and every other value keep the entry
    // that was selected before.
    SEPAVersion_ComboBox->setCurrentIndex(pPAINVersion >= 0 && pPAINVersion <= 3 ? pPAINVersion
                                                                                 : remembered);
    // The error appears whenever the selected entry is one the bank does not support, including
    // when an account is loaded.
    if (SEPAVersion_ComboBox->currentText().endsWith(
            QStringLiteral(" (von Ihrer Bank nicht unterstützt)")))
        TRemitraDialog::ShowError(VersionNotSupportedText());
}

void TSettingsUI::FillSelectedAccount(int pIndex)
{
    if (pIndex < 0 || pIndex >= fAccounts.size())
        return;
    // Set first, because FillSEPAVersionList reads the bank's supported versions from the selected
    // record.
    fSelectedAccount = pIndex;
    const auto account = fAccounts[pIndex];
    // The flag is set for the whole fill, so no setText or setChecked below marks a change or runs
    // a check.
    fBlockFieldSettingEvents = true;
    AccountSelect_ComboBox->setCurrentIndex(pIndex);
    FillSEPAVersionList(VersionIndex(account->GetPAINVersion()));
    SEPA_RadioButton->setChecked(account->GetConvertToIBAN());
    DTA_RadioButton->setChecked(!account->GetConvertToIBAN());
    AccountOwner_Edit->setText(account->GetName());
    IBAN_Edit->setText(account->GetIBAN());
    BIC_Edit->setText(account->GetBIC());
    KTO_Edit->setText(account->GetKTO());
    BLZ_Edit->setText(account->GetBLZ());
    Institute_Edit->setText(account->GetBankName());
    CentralBank_CheckBox->setChecked(account->GetCentralBank());
    AccountName_Edit->setText(account->GetAccountName());
    HBCIUserID_Edit->setText(account->GetHBCIUserID());
    EMailSend_CheckBox->setChecked(account->GetEMailSend());
    // Only the placeholder is shown, never the stored password.
    EMailPassword_Edit->setText(PasswordPlaceholder());
    ExportPath_Edit->setText(account->GetExportPath());
    LogPath_Edit->setText(account->GetLogPath());
    ExportFileName_Edit->setText(account->GetExportFileName());
    ExportFileNameDTA_Edit->setText(account->GetExportFileNameDTA());
    CreditorID_Edit->setText(account->GetCreditorID());
    CreditorAddress_Memo->setPlainText(account->GetCreditorAddress());
    EndToEnd_CheckBox->setChecked(account->GetEndToEndIdEditable());
    AutoCorrection_CheckBox->setChecked(account->GetExecutionDateAutoCorrection());
    Deadline_TimeEdit->setTime(DateTimeToQTime(account->GetExecutionDateDeadline()));
    Offset_SpinEdit->setValue(account->GetExecutionDateOffset());
    NOT1999_CheckBox->setChecked(account->GetTransferExecutionDateNOT1999());
    MaxDays_SpinEdit->setValue(account->GetMaximumExecutionDateMeasuredInDays());
    MaxBookings_SpinEdit->setValue(account->GetMaximumAmountOfBookingsToExportAtOnce());
    SetDebitControls(account->GetDebitType());
    TDebug::Write(QStringLiteral("TSettingsUI.FillSelectedAccount lAccount.HBCIType before "
                                 "HBCIEnabled_CheckBoxClick: %1")
                      .arg(account->GetHBCIType()));
    TDebug::Write(QStringLiteral("TSettingsUI.FillSelectedAccount lAccount.HBCIUserID before "
                                 "HBCIEnabled_CheckBoxClick: %1")
                      .arg(account->GetHBCIUserID()));
    // Any type above 0 counts as online banking on; the method text maps types other than 1 and 2
    // to off.
    HBCIEnabled_CheckBox->setChecked(account->GetHBCIType() > 0);
    HBCIMethod_Edit->setText(MethodText(account->GetHBCIType()));
    // The checks run after the flag is cleared, since SetFieldState is not blocked but the checks'
    // callers are, and UpdateState returns at once while the flag is set.
    fBlockFieldSettingEvents = false;
    CheckSEPAFields();
    CheckDTAFields();
    CheckOwner();
    CheckCreditor();
    SetFieldState(AccountName_Edit,
                  AccountName_Edit->text().trimmed().isEmpty() ? fsInvalid : fsValid);
    SetFieldState(ExportFileName_Edit, FileNameState(ExportFileName_Edit->text()));
    SetFieldState(ExportFileNameDTA_Edit, FileNameState(ExportFileNameDTA_Edit->text()));
    UpdateState();
    // Cleared last, so loading an account never counts as an edit.
    fChangesPresent = false;
    Apply_Button->setEnabled(false);
}

bool TSettingsUI::IsSEPAAccount() const
{
    return SEPA_RadioButton->isChecked();
}

// The values 0 to 4 have to stay in step with the button order in SetDebitControls: Einzug 0,
// Abbuchung 1, CORE 2, B2B 3, COR1 4. Debits on with no kind checked throws, which CheckCreditor
// catches and Guarded shows.
TDebitType TSettingsUI::DebitTypeFromControls() const
{
    if (!DebitsEnabled_CheckBox->isChecked())
        return cNoDebitType;
    if (Einzug_RadioButton->isChecked())
        return 0;
    if (Abbuchung_RadioButton->isChecked())
        return 1;
    if (CORE_RadioButton->isChecked())
        return 2;
    if (B2B_RadioButton->isChecked())
        return 3;
    if (COR1_RadioButton->isChecked())
        return 4;
    throw EArgumentOutOfRangeException(
        QStringLiteral("This should never happen. No RadioButton checked."));
}

void TSettingsUI::SetDebitControls(TDebitType pDebitType)
{
    // A value outside 0 to 4 leaves every kind unchecked.
    DebitsEnabled_CheckBox->setChecked(pDebitType != cNoDebitType);
    const QList<QRadioButton*> kinds{Einzug_RadioButton, Abbuchung_RadioButton, CORE_RadioButton,
                                     B2B_RadioButton, COR1_RadioButton};
    for (int i = 0; i < kinds.size(); ++i)
        kinds[i]->setChecked(pDebitType == i);
}

// The kinds of the other account type are disabled, and with debits on they are also unchecked.
// COR1 is allowed only with version index 2. A COR1 choice under another version becomes CORE with
// a notice for versions 1 and 3. For version 0, debits are switched off with a warning.
void TSettingsUI::UpdateDebitState()
{
    const bool active = DebitsEnabled_CheckBox->isChecked();
    const bool sepa = IsSEPAAccount();
    for (QRadioButton* button : {Einzug_RadioButton, Abbuchung_RadioButton})
        button->setEnabled(!sepa && active);
    for (QRadioButton* button : {CORE_RadioButton, B2B_RadioButton})
        button->setEnabled(sepa && active);
    for (QWidget* widget : fCreditorWidgets)
        widget->setEnabled(sepa && active);
    COR1_RadioButton->setEnabled(sepa && active && SEPAVersion_ComboBox->currentIndex() == 2);

    // Example: a DTA account with Abbuchung switched to SEPA loses Abbuchung here, and CORE is
    // then checked at the end as the default kind.
    if (active)
    {
        const QList<QRadioButton*> others =
            sepa ? QList<QRadioButton*>{Einzug_RadioButton, Abbuchung_RadioButton}
                 : QList<QRadioButton*>{CORE_RadioButton, B2B_RadioButton, COR1_RadioButton};
        for (QRadioButton* button : others)
            button->setChecked(false);
    }
    if (COR1_RadioButton->isChecked() && SEPAVersion_ComboBox->currentIndex() != 2)
    {
        COR1_RadioButton->setChecked(false);
        if (active && sepa && SEPAVersion_ComboBox->currentIndex() > 0)
        {
            CORE_RadioButton->setChecked(true);
            Inform(QStringLiteral("Die vormals im Menüpunkt \"Lastschriften\" ausgewählte "
                                  "Lastschriftart \"COR1\" wird von dieser Version des "
                                  "SEPA-Standards nicht unterstützt und wurde zu \"CORE\" "
                                  "geändert."));
        }
        else if (active)
        {
            DebitsEnabled_CheckBox->setChecked(false);
            Inform(DebitsDeactivatedText(), dtWarning);
        }
    }
    // With debits off, every kind is unchecked, so DebitTypeFromControls reports none.
    if (!DebitsEnabled_CheckBox->isChecked())
    {
        for (QRadioButton* button : {Einzug_RadioButton, Abbuchung_RadioButton, CORE_RadioButton,
                                     B2B_RadioButton, COR1_RadioButton})
            button->setChecked(false);
        return;
    }
    const QList<QRadioButton*> own =
        sepa ? QList<QRadioButton*>{CORE_RadioButton, B2B_RadioButton, COR1_RadioButton}
             : QList<QRadioButton*>{Einzug_RadioButton, Abbuchung_RadioButton};
    // Debits on with no kind of the account's type checked takes the type's first kind: CORE for
    // SEPA, Einzug for DTA.
    bool anyChecked = false;
    for (QRadioButton* button : own)
        anyChecked = anyChecked || button->isChecked();
    if (!anyChecked)
        (sepa ? CORE_RadioButton : Einzug_RadioButton)->setChecked(true);
}

void TSettingsUI::UpdateState()
{
    // The method sets the flag itself, so a call made while fields are being filled, or one coming
    // back from inside this method, returns at once. The setValue below therefore does not count
    // as a change.
    if (fBlockFieldSettingEvents)
        return;
    fBlockFieldSettingEvents = true;
    // The last remaining account cannot be deleted.
    DeleteAccount_Button->setEnabled(fAccounts.size() > 1);
    PrintAccount_Button->setEnabled(bool(OnPrintAccounts));
    BonDrucker_ComboBox->setEnabled(BonDrucker_CheckBox->isChecked());
    DataFolder_Edit->setEnabled(DataCustom_RadioButton->isChecked());
    const auto answers = TQuorGlobalOptions::Instance()
                             ? TQuorGlobalOptions::Instance()->DoNotAskAgainList()
                             : nullptr;
    ResetDoNotAsk_Button->setEnabled(answers && answers->Count() > 0);
    EMailPassword_Edit->setEnabled(EMailSend_CheckBox->isChecked());
    // While the placeholder is shown, the state comes from the length of the stored password,
    // since the field does not hold it.
    if (EMailSend_CheckBox->isChecked() && !fAccounts.isEmpty() &&
        EMailPassword_Edit->text() == PasswordPlaceholder())
        SetFieldState(EMailPassword_Edit, fAccounts[fSelectedAccount]->GetEMailPassword().size() < 8
                                              ? fsNotice
                                              : fsValid);

    const bool hbci = HBCIEnabled_CheckBox->isChecked();
    // Without the banking bridge online banking can be switched off, never on.
    HBCIEnabled_CheckBox->setEnabled(hbci || bool(OnEnsureOnlineBanking));
    HBCIAdvanced_Button->setEnabled(bool(OnRunContactsCPL));
    for (QWidget* widget : QList<QWidget*>{HBCIReset_Button, HBCISync_Button, HBCIUserID_Edit,
                                           HBCIMethod_Edit, HBCIUserID_Label, HBCIMethod_Label})
        widget->setEnabled(hbci);
    // The user id is required only with online banking on; without it, the field is only a notice.
    SetFieldState(HBCIUserID_Edit,
                  !hbci ? fsNotice : (HBCIUserID_Edit->text().isEmpty() ? fsInvalid : fsValid));

    UpdateDebitState();

    if (IsSEPAAccount())
    {
        // Example: 14 purpose lines on a DTA account switched to SEPA are cut to 5 with a warning,
        // and the maximum drops to 5. Switching back to DTA only raises the maximum again.
        if (AnzVwz_SpinEdit->value() > 5)
        {
            AnzVwz_SpinEdit->setValue(5);
            Inform(QStringLiteral("Die vormals im Menüpunkt \"Erweitert\" ausgewählte Anzahl an "
                                  "Verwendungszwecken kann mit SEPA nicht verwendet werden und "
                                  "wurde auf 5 reduziert."),
                   dtWarning);
        }
        AnzVwz_SpinEdit->setMaximum(5);
    }
    else
        AnzVwz_SpinEdit->setMaximum(14);

    for (QPushButton* button : fTemplateButtons)
        button->setEnabled(Templates_ListBox->currentRow() >= 0);
    // The end-to-end reference applies to SEPA accounts only.
    EndToEnd_CheckBox->setEnabled(IsSEPAAccount());
    fBlockFieldSettingEvents = false;
}

void TSettingsUI::CheckSEPAFields()
{
    fSEPAAccount->FillRawData(IBAN_Edit->text(), BIC_Edit->text(), AccountOwner_Edit->text(), true,
                              false);
    const TErrors errors = fSEPAAccount->GetErrors();
    // Besides the check's own faults, an IBAN that does not begin with "DE" after trimming and
    // uppercasing is marked invalid. "at61…" is refused, while "de89…" passes this test.
    SetFieldState(IBAN_Edit,
                  errors.Contains(deIBAN) ||
                          !IBAN_Edit->text().trimmed().toUpper().startsWith(QStringLiteral("DE"))
                      ? fsInvalid
                      : fsValid);
    SetFieldState(BIC_Edit, errors.Contains(deBIC) || errors.Contains(deIBANBICMismatch) ? fsInvalid
                                                                                         : fsValid);
    // The bank name and its state follow the check of the account type that is selected.
    // CheckDTAFields covers the other type.
    if (IsSEPAAccount())
    {
        Institute_Edit->setText(fSEPAAccount->GetBankName());
        SetFieldState(Institute_Edit, errors.Contains(deBankUnknown) ? fsNotice : fsValid);
    }
}

void TSettingsUI::CheckDTAFields()
{
    fDTAAccount->FillRawData(KTO_Edit->text(), BLZ_Edit->text(), AccountOwner_Edit->text(), false,
                             false);
    const TErrors errors = fDTAAccount->GetErrors();
    SetFieldState(KTO_Edit, errors.Contains(deKTO) ? fsInvalid : fsValid);
    SetFieldState(BLZ_Edit, errors.Contains(deBLZ) ? fsInvalid : fsValid);
    if (!IsSEPAAccount())
    {
        Institute_Edit->setText(fDTAAccount->GetBankName());
        SetFieldState(Institute_Edit, errors.Contains(deBankUnknown) ? fsNotice : fsValid);
    }
}

void TSettingsUI::CheckOwner()
{
    // The owner's name is checked in the scratch record of the selected account type, filled with
    // that type's own pair of fields.
    const auto& record = IsSEPAAccount() ? fSEPAAccount : fDTAAccount;
    record->FillRawData(IsSEPAAccount() ? IBAN_Edit->text() : KTO_Edit->text(),
                        IsSEPAAccount() ? BIC_Edit->text() : BLZ_Edit->text(),
                        AccountOwner_Edit->text(), IsSEPAAccount(), false);
    const TErrors errors = record->GetErrors();
    // An empty owner is invalid without asking the check. A name the check had to alter gets only
    // a notice.
    if (AccountOwner_Edit->text().isEmpty() || errors.Contains(deName))
        SetFieldState(AccountOwner_Edit, fsInvalid);
    else if (errors.Contains(deNameAltered))
        SetFieldState(AccountOwner_Edit, fsNotice);
    else
        SetFieldState(AccountOwner_Edit, fsValid);
}

void TSettingsUI::CheckCreditor()
{
    TDebitType debitType = cNoDebitType;
    try
    {
        debitType = DebitTypeFromControls();
    }
    catch (const EArgumentOutOfRangeException&)
    {
        // Between two clicks no kind may be checked yet.
    }
    fCreditorAccount->FillRawData(IBAN_Edit->text(), BIC_Edit->text(), debitType,
                                  CreditorID_Edit->text(), AccountOwner_Edit->text(), true);
    // Without a SEPA debit kind, including with debits off, an empty creditor id is accepted. A
    // creditor id that has been typed is still checked.
    if (!IsSEPADebitType(debitType) && CreditorID_Edit->text().isEmpty())
        SetFieldState(CreditorID_Edit, fsValid);
    else
        SetFieldState(CreditorID_Edit,
                      fCreditorAccount->GetErrors().Contains(deCreditorID) ? fsInvalid : fsValid);
}

void TSettingsUI::TakeDerived(QLineEdit* pFirst, const QString& pFirstValue, QLineEdit* pSecond,
                              const QString& pSecondValue, bool pOnlyIntoEmpty)
{
    // Nothing is filled unless both values are known, so a pair is never left half filled.
    // Example: with pOnlyIntoEmpty and an empty account number field but a filled bank code field,
    // only the account number field is set.
    if (pFirstValue.isEmpty() || pSecondValue.isEmpty())
        return;
    for (const auto& [edit, value] :
         {std::pair{pFirst, pFirstValue}, std::pair{pSecond, pSecondValue}})
        if (!pOnlyIntoEmpty || edit->text().isEmpty())
            edit->setText(value);
}

// Runs when the IBAN or BIC field is left. The account number and bank code derived from the IBAN
// go only into empty fields. The IBAN and BIC themselves are overwritten with the values the check
// record holds. The flag keeps these setText calls from re-running checks, and both checks then
// run once on the final values.
void TSettingsUI::IBANOrBICExit()
{
    if (fBlockFieldSettingEvents)
        return;
    CheckSEPAFields();
    const TErrors errors = fSEPAAccount->GetErrors();
    fBlockFieldSettingEvents = true;
    // A missing BIC is filled only when the check found neither a BIC fault nor an unknown bank.
    if (BIC_Edit->text().isEmpty() && !errors.Contains(deBIC) && !errors.Contains(deBankUnknown))
        BIC_Edit->setText(fSEPAAccount->GetBIC());
    TakeDerived(KTO_Edit, fSEPAAccount->GetKTO(), BLZ_Edit, fSEPAAccount->GetBLZ(), true);
    TakeDerived(IBAN_Edit, fSEPAAccount->GetIBAN(), BIC_Edit, fSEPAAccount->GetBIC(), false);
    fBlockFieldSettingEvents = false;
    CheckSEPAFields();
    CheckDTAFields();
}

// The mirror of IBANOrBICExit: the IBAN and BIC derived from the account number and bank code go
// only into empty fields, and the account number and bank code are overwritten with the values the
// record holds.
void TSettingsUI::KTOOrBLZExit()
{
    if (fBlockFieldSettingEvents)
        return;
    CheckDTAFields();
    fBlockFieldSettingEvents = true;
    TakeDerived(IBAN_Edit, fDTAAccount->GetIBAN(), BIC_Edit, fDTAAccount->GetBIC(), true);
    TakeDerived(KTO_Edit, fDTAAccount->GetKTO(), BLZ_Edit, fDTAAccount->GetBLZ(), false);
    fBlockFieldSettingEvents = false;
    CheckSEPAFields();
    CheckDTAFields();
}

void TSettingsUI::OwnerExit()
{
    if (fBlockFieldSettingEvents)
        return;
    CheckOwner();
    const auto& record = IsSEPAAccount() ? fSEPAAccount : fDTAAccount;
    // The owner field takes the name as the check record holds it, and its textChanged handler
    // then checks it once more.
    if (!record->GetName().isEmpty())
        AccountOwner_Edit->setText(record->GetName());
    // An empty account name is proposed from the owner, unless the owner is marked invalid.
    if (AccountName_Edit->text().isEmpty() &&
        FieldState(QStringLiteral("AccountOwner_Edit")) != fsInvalid)
        AccountName_Edit->setText(AccountOwner_Edit->text());
}

void TSettingsUI::DebitsEnabledClicked()
{
    // Debits cannot be switched off while the handler counts open debits for the selected account;
    // the box is checked again. Without a handler, or with no accounts, switching off is allowed.
    if (!DebitsEnabled_CheckBox->isChecked() && OnCountOpenDebits && !fAccounts.isEmpty() &&
        OnCountOpenDebits(fAccounts[fSelectedAccount]->GetAccountName()) > 0)
    {
        DebitsEnabled_CheckBox->setChecked(true);
        Inform(QStringLiteral("Lastschriften können nicht deaktiviert werden, da offene "
                              "Lastschriften vorliegen. Bitte exportieren oder löschen Sie alle "
                              "offenen Lastschriften."));
        return;
    }
    Changed();
    UpdateState();
    CheckCreditor();
}

void TSettingsUI::AccountTypeClicked(bool pSEPA)
{
    // Compared with the stored type, not the radio button checked before. Switching away and back
    // therefore needs no count. Without a handler the type may always change.
    if (!fAccounts.isEmpty() && fAccounts[fSelectedAccount]->GetConvertToIBAN() != pSEPA &&
        OnCountOpenDebits && OnCountOpenDebits(fAccounts[fSelectedAccount]->GetAccountName()) > 0)
    {
        SEPA_RadioButton->setChecked(!pSEPA);
        DTA_RadioButton->setChecked(pSEPA);
        Inform(QStringLiteral("Der Kontotyp kann nicht geändert werden, da offene Lastschriften "
                              "vorliegen. Bitte exportieren oder löschen Sie alle offenen "
                              "Lastschriften."));
        return;
    }
    Changed();
    CheckSEPAFields();
    CheckDTAFields();
    UpdateState();
}

void TSettingsUI::HBCIEnabledClicked()
{
    if (fBlockFieldSettingEvents)
        return;
    // The box already shows its new state here. Unchecking only shows the method as off; the
    // account keeps its contact until Apply.
    if (!HBCIEnabled_CheckBox->isChecked())
        HBCIMethod_Edit->setText(MethodText(0));
    else
    {
        // May throw (no debit kind checked, unknown method text); Guarded then shows the error,
        // and the step does not run.
        ReadSettingsAccountFromEdits();
        TDebug::Write(QStringLiteral("TSettingsUI.HBCIEnabled_CheckBoxClick "
                                     "fSettingsAccount.HBCIType after "
                                     "ReadSettingsAccountFromEdits: %1")
                          .arg(fSettingsAccount->GetHBCIType()));
        std::shared_ptr<ISettingsAccountData> output;
        if (OnEnsureOnlineBanking)
            output = OnEnsureOnlineBanking(fSettingsAccount);
        // No handler, no result, or a result of type 0 switches online banking off in the dialog.
        const int type = output ? output->GetHBCIType() : 0;
        HBCIUserID_Edit->setText(output ? output->GetHBCIUserID() : QString());
        HBCIMethod_Edit->setText(MethodText(type));
        if (type == 0)
            HBCIEnabled_CheckBox->setChecked(false);
        if (output)
        {
            // The bank data the step returned overwrites the fields without running the field
            // checks.
            fBlockFieldSettingEvents = true;
            IBAN_Edit->setText(output->GetIBAN());
            BIC_Edit->setText(output->GetBIC());
            KTO_Edit->setText(output->GetKTO());
            BLZ_Edit->setText(output->GetBLZ());
            Institute_Edit->setText(output->GetBankName());
            fBlockFieldSettingEvents = false;
        }
    }
    UpdateState();
    // -1 keeps the selected version while its entries are marked again.
    FillSEPAVersionList(-1);
}

void TSettingsUI::ResetOnlineBanking()
{
    ReadSettingsAccountFromEdits();
    // Only a contact stored on the selected account is deleted.
    if (fAccounts[fSelectedAccount]->GetHBCIContact() && OnDeleteContact)
    {
        OnDeleteContact(fSettingsAccount);
        fSettingsAccount->HBCIReset();
    }
    HBCIEnabled_CheckBox->setChecked(false);
    // Setting the box off and then on leaves it checked without emitting clicked.
    // HBCIEnabledClicked then runs the step as for a fresh switch-on.
    HBCIEnabled_CheckBox->setChecked(true);
    HBCIEnabledClicked();
}

void TSettingsUI::SynchronizeOnlineBanking()
{
    // With no stored contact or no synchronise handler, synchronising falls back to setting up
    // access anew.
    if (fAccounts[fSelectedAccount]->GetHBCIContact() && OnSynchronizeContact)
    {
        OnSynchronizeContact(fAccounts[fSelectedAccount]);
        HBCIEnabledClicked();
    }
    else
        ResetOnlineBanking();
}

// Searched from 3 down in the combo text, so a marked entry is still found. When nothing matches,
// for example in an empty combo, the default is selected and returned.
int TSettingsUI::PAINVersionIndexOfSelection() const
{
    const QString text = SEPAVersion_ComboBox->currentText();
    for (int index = 3; index >= 0; --index)
        if (text.contains(VersionItem(index)))
            return index;
    SEPAVersion_ComboBox->setCurrentIndex(DefaultVersionIndex());
    return DefaultVersionIndex();
}

void TSettingsUI::ReadSettingsAccountFromEdits()
{
    // A new record is built from the fields. Values that have no field (database id, batch
    // booking, default booking type, supported versions) are taken from the stored record.
    const auto stored = fAccounts[fSelectedAccount];
    auto account = std::make_shared<TDullSettingsaccountData>();
    account->SetDBID(stored->GetDBID());
    account->SetBatchBooking(stored->GetBatchBooking());
    account->SetDefaultBookingType(stored->GetDefaultBookingType());
    account->SetSupportedPAINVersions(stored->GetSupportedPAINVersions());
    account->SetAccountName(AccountName_Edit->text());
    account->SetBankName(Institute_Edit->text());
    account->SetName(AccountOwner_Edit->text());
    account->SetConvertToIBAN(IsSEPAAccount());
    account->SetCentralBank(CentralBank_CheckBox->isChecked());
    account->SetCreditorAddress(CreditorAddress_Memo->toPlainText());
    account->SetCreditorID(CreditorID_Edit->text());
    account->SetDebitType(DebitTypeFromControls());
    account->SetEMailSend(EMailSend_CheckBox->isChecked());
    account->SetEndToEndIdEditable(EndToEnd_CheckBox->isChecked());
    account->SetExecutionDateAutoCorrection(AutoCorrection_CheckBox->isChecked());
    account->SetExecutionDateDeadline(
        EncodeTime(Deadline_TimeEdit->time().hour(), Deadline_TimeEdit->time().minute(), 0, 0));
    account->SetExecutionDateOffset(Offset_SpinEdit->value());
    account->SetExportFileName(ExportFileName_Edit->text());
    account->SetExportFileNameDTA(ExportFileNameDTA_Edit->text());
    account->SetExportPath(ExportPath_Edit->text());
    account->SetLogPath(LogPath_Edit->text());
    account->SetHBCIUserID(HBCIUserID_Edit->text());
    account->SetMaximumAmountOfBookingsToExportAtOnce(MaxBookings_SpinEdit->value());
    account->SetMaximumExecutionDateMeasuredInDays(MaxDays_SpinEdit->value());
    account->SetTransferExecutionDateNOT1999(NOT1999_CheckBox->isChecked());
    // IBAN, BIC, account number and bank code are taken as the scratch records hold them after the
    // check, not straight from the fields.
    fSEPAAccount->FillRawData(IBAN_Edit->text(), BIC_Edit->text(), AccountOwner_Edit->text(), true,
                              false);
    fDTAAccount->FillRawData(KTO_Edit->text(), BLZ_Edit->text(), AccountOwner_Edit->text(), false,
                             false);
    account->SetIBAN(fSEPAAccount->GetIBAN());
    account->SetBIC(fSEPAAccount->GetBIC());
    account->SetKTO(fDTAAccount->GetKTO());
    account->SetBLZ(fDTAAccount->GetBLZ());
    // The record's online-banking data is reset, and only the type is set again, from the method
    // text below.
    account->HBCIReset();
    // E-mail off clears the password. The placeholder keeps the stored encrypted password. Any
    // other text becomes the new password.
    if (!EMailSend_CheckBox->isChecked())
        account->SetEMailPassword(QString());
    else if (EMailPassword_Edit->text() == PasswordPlaceholder())
        account->SetEMailPasswordEncrypted(stored->GetEMailPasswordEncrypted());
    else
        account->SetEMailPassword(EMailPassword_Edit->text());
    // The first format of the selected version's pair is stored.
    account->SetPAINVersion(VersionFormats(PAINVersionIndexOfSelection()).first);
    const QString method = HBCIMethod_Edit->text();
    int type = -1;
    for (int candidate = 0; candidate <= 2; ++candidate)
        if (method == MethodText(candidate))
            type = candidate;
    if (type < 0)
        throw EArgumentOutOfRangeException(
            QStringLiteral("Unknown online banking description text: ") + method);
    account->SetHBCIType(type);
    // Replaced only at the end, so a throw above leaves the previous record in place.
    fSettingsAccount = account;
}

// Returns false when the dialog has already been closed here and Apply must stop. Returns true
// when Apply should go on, with pCopyAfterApply set if the database is to be copied once the
// account has been stored.
bool TSettingsUI::HandleDatabaseFolder(bool& pCopyAfterApply)
{
    pCopyAfterApply = false;
    TGlobalOptions* options = TGlobalOptions::GetInstance();
    fChosenDatabaseFolder = TSettingsStore::ChosenDatabaseFolder(
        ChosenLocation(), DataFolder_Edit->text(), options->DBPath());
    // An empty choice or the folder already in use needs nothing.
    if (fChosenDatabaseFolder.trimmed().isEmpty() ||
        TSettingsStore::SameFolder(fChosenDatabaseFolder, options->DBPath()))
        return true;
    const auto useFolder = [this, options] {
        options->SetDBPath(fChosenDatabaseFolder);
        fNeedRestart = true;
        options->WriteOptions();
    };
    // With a database already in the target: using it writes the options, switches the path, and
    // closes the dialog without storing the account. Overwriting asks for a copy after Apply.
    // Cancel, the default, lets Apply go on without a move.
    if (TSettingsStore::DatabaseExistsIn(fChosenDatabaseFolder))
    {
        const TModalResult answer = TDialog::ShowTaskDialog(
            QStringLiteral("Am angegebenen Ort existiert bereits eine andere Datenablage."),
            QStringLiteral("Datenablage gefunden"), QString(), diQuestion, TQuorDialogButtons{},
            {QStringLiteral("Im neuen Verzeichnis bereits vorhandene Datenablage verwenden"),
             QStringLiteral("Im neuen Verzeichnis bereits vorhandene Datenablage mit eigener "
                            "Datenablage überschreiben"),
             QStringLiteral("&Cancel")},
            {}, mrFirstCustomButton + 2);
        if (answer == mrFirstCustomButton)
        {
            WriteOptionsFromFields();
            useFolder();
            accept();
            return false;
        }
        pCopyAfterApply = answer == mrFirstCustomButton + 1;
        return true;
    }
    const TModalResult answer = TDialog::ShowTaskDialog(
        QStringLiteral("Am angegeben Ort existiert noch keine Datenablage."),
        QStringLiteral("Keine Datenablage gefunden"), QString(), diQuestion, TQuorDialogButtons{},
        {QStringLiteral("Aktuelle Datenablage dorthin kopieren"),
         QStringLiteral("Leere Datenablage am Zielort erstellen"), QStringLiteral("&Cancel")},
        {}, mrFirstCustomButton + 2);
    // With no database in the target: creating an empty one writes the options, switches the path
    // only if creation worked, and closes the dialog either way. Copying is done after Apply.
    // Cancel, the default, goes on without a move.
    if (answer == mrFirstCustomButton + 1)
    {
        WriteOptionsFromFields();
        if (TSettingsStore::CreateEmptyDatabase(fChosenDatabaseFolder))
            useFolder();
        else
            TRemitraDialog::ShowError(DatabaseMoveFailedText());
        accept();
        return false;
    }
    pCopyAfterApply = answer == mrFirstCustomButton;
    return true;
}

// Shows both connections and lets the user keep one. The chosen pair overwrites the other pair of
// fields without running checks. Returns false when the question is closed without a choice.
bool TSettingsUI::ChooseAccountConnection()
{
    const auto lines = [](const std::shared_ptr<ISmartAccountData>& pRecord) {
        return QStringLiteral("IBAN: %1\r\nBIC: %2\r\nKontonummer: %3\r\nBankleitzahl: %4")
            .arg(pRecord->GetIBAN(), pRecord->GetBIC(), pRecord->GetKTO(), pRecord->GetBLZ());
    };
    const TModalResult answer = TDialog::ShowTaskDialog(
        QStringLiteral("Die IBAN\r\n%1\r\nund die BIC\r\n%2\r\ngehören zu einem anderen Konto als "
                       "die Kontonummer\r\n%3\r\nund die Bankleitzahl\r\n%4.\r\n\r\nBitte wählen "
                       "Sie die korrekte Kontoverbindung aus.")
            .arg(fSEPAAccount->GetIBAN(), fSEPAAccount->GetBIC(), fDTAAccount->GetKTO(),
                 fDTAAccount->GetBLZ()),
        QStringLiteral("IBAN und BIC passen nicht zu Kontonummer und Bankleitzahl"), QString(),
        diQuestion, TQuorDialogButtons{},
        {QStringLiteral("Kontoverbindung aus IBAN und BIC übernehmen"),
         QStringLiteral("Kontoverbindung aus Kontonummer und Bankleitzahl übernehmen")},
        {lines(fSEPAAccount), lines(fDTAAccount)}, mrFirstCustomButton);
    fBlockFieldSettingEvents = true;
    if (answer == mrFirstCustomButton)
    {
        KTO_Edit->setText(fSEPAAccount->GetKTO());
        BLZ_Edit->setText(fSEPAAccount->GetBLZ());
    }
    else if (answer == mrFirstCustomButton + 1)
    {
        IBAN_Edit->setText(fDTAAccount->GetIBAN());
        BIC_Edit->setText(fDTAAccount->GetBIC());
    }
    fBlockFieldSettingEvents = false;
    return answer == mrFirstCustomButton || answer == mrFirstCustomButton + 1;
}

bool TSettingsUI::DoApply()
{
    bool copyAfterApply = false;
    // A false result means the dialog has already been closed.
    if (!HandleDatabaseFolder(copyAfterApply))
        return false;
    if (!OnUpdateAccount)
        throw EAccessViolation(QStringLiteral("No apply handler present."));
    // An account name that another account already has, compared without case, is cleared. The
    // check then reports an empty name instead of storing a duplicate.
    for (int i = 0; i < fAccounts.size(); ++i)
        if (i != fSelectedAccount && fAccounts[i]->GetAccountName().compare(
                                         AccountName_Edit->text(), Qt::CaseInsensitive) == 0)
            AccountName_Edit->clear();
    UpdateState();
    ReadSettingsAccountFromEdits();

    const auto stored = fAccounts[fSelectedAccount];
    // An unknown bank never blocks storing. The creditor address is not required without a SEPA
    // debit kind.
    TErrors ignored{deBankUnknown};
    if (!IsSEPADebitType(fSettingsAccount->GetDebitType()))
        ignored.Include(deCreditorAddress);
    TErrors faults;
    std::shared_ptr<ISettingsAccountData> output;
    // Without a check handler, the record revalidates itself and is used as it stands, with the
    // same ignorable kinds removed.
    if (OnCheckAccount)
        output = OnCheckAccount(fSettingsAccount, ignored, faults);
    else
    {
        fSettingsAccount->Revalidate();
        faults = fSettingsAccount->GetErrors();
        for (int kind = 0; kind < int(cErrorCount); ++kind)
            if (ignored.Contains(TError(kind)))
                faults.Exclude(TError(kind));
        output = fSettingsAccount;
    }
    if (!faults.IsEmpty())
    {
        TErrorListForm list(this);
        list.AddErrors(output, faults);
        // Besides the processor's faults, the list shows the other pair's invalid account
        // number/bank code or IBAN/BIC. Which pair is chosen follows the program's current account
        // type, not the type in the fields. Apply fails either way, whether or not the list is
        // shown.
        const bool iban = TCurrentAccount::GetInstance()->GetConvertToIBAN();
        const QString invalid = QStringLiteral("Die %1 ist ungültig.");
        if (iban && fDTAAccount->GetErrors().Contains(deKTO))
            list.AddError(invalid.arg(QStringLiteral("Kto.-Nr.")), fDTAAccount->GetKTO(),
                          AccountOwner_Edit->text(), fDTAAccount->GetBLZ());
        else if (!iban && fSEPAAccount->GetErrors().Contains(deIBAN))
            list.AddError(invalid.arg(QStringLiteral("IBAN")), fSEPAAccount->GetIBAN(),
                          AccountOwner_Edit->text(), fSEPAAccount->GetBIC());
        if (iban && fDTAAccount->GetErrors().Contains(deBLZ))
            list.AddError(invalid.arg(QStringLiteral("BLZ")), fDTAAccount->GetKTO(),
                          AccountOwner_Edit->text(), fDTAAccount->GetBLZ());
        else if (!iban && fSEPAAccount->GetErrors().Contains(deBIC))
            list.AddError(invalid.arg(QStringLiteral("BIC")), fSEPAAccount->GetIBAN(),
                          AccountOwner_Edit->text(), fSEPAAccount->GetBIC());
        if (list.Count() > 0)
            list.exec();
        return false;
    }

    bool convertMandates = false;
    const int storedVersion = VersionIndex(stored->GetPAINVersion());
    const int checkedVersion = VersionIndex(output->GetPAINVersion());
    // Moving a SEPA debit account from an older version to 3.0 needs the user's consent, because
    // the first mandates are then converted. A refusal sets the combo back to the stored version.
    if (storedVersion < 3 && IsSEPADebitType(output->GetDebitType()) && checkedVersion == 3)
    {
        if (TDialog::Show(QStringLiteral("SEPA Standard Version 3.0 verwenden?"),
                          QStringLiteral("Bei der Umstellung auf SEPA 3.0 müssen vorhandene "
                                         "Erstmandate in Folgemandate konvertiert werden, da ab "
                                         "dieser Version keine Erstlastschriften mehr exportiert "
                                         "werden sollten.\r\nWenn Ihre Bank bereits SEPA 3.0 "
                                         "unterstützt, ist die Konvertierung unproblematisch."
                                         "\r\n\r\nBitte erkundigen Sie sich im Zweifelsfall bei "
                                         "Ihrer Bank, ob Sie SEPA-Dateien gemäß Version 3.0 des "
                                         "SEPA-Standards einreichen können."),
                          dtConfirmation, TQuorDialogButtons{dbYes, dbNo}, drYes) != drYes)
        {
            SEPAVersion_ComboBox->setCurrentIndex(storedVersion);
            return false;
        }
        convertMandates = true;
    }
    else if (PAINVersionIndexOfSelection() == 3 && checkedVersion != 3)
    {
        TRemitraDialog::ShowError(VersionNotSupportedText());
        return false;
    }

    // Two different IBANs, one from the SEPA fields and one derived from the account number and
    // bank code, have to be resolved first. Apply then starts over with the chosen pair.
    if (!fDTAAccount->GetIBAN().isEmpty() && !fSEPAAccount->GetIBAN().isEmpty() &&
        fSEPAAccount->GetIBAN() != fDTAAccount->GetIBAN())
    {
        if (!ChooseAccountConnection())
            return false;
        return DoApply();
    }

    WriteOptionsFromFields();
    // The options are saved before the account, so a failing account update does not lose them.
    TGlobalOptions::GetInstance()->WriteOptions();
    try
    {
        OnUpdateAccount(output, convertMandates);
    }
    catch (const std::exception&)
    {
        // When the update fails during a mandate conversion, the creditor's mandate cache is
        // dropped and the user is asked to apply again. Other failures are passed on to Guarded.
        if (convertMandates)
        {
            TMandateManager::GetInstance(output->GetCreditorID())->DeleteCache();
            TDialog::ShowError(QStringLiteral("Fehler bei der Aktualisierung"),
                               QStringLiteral("Bitte versuchen Sie erneut die Einstellungen durch "
                                              "einen Klick auf \"Übernehmen\" oder \"OK\" zu "
                                              "speichern."),
                               dtError, TQuorDialogButtons{dbOk}, drOk);
            return false;
        }
        throw;
    }
    if (convertMandates)
        TMandateManager::GetInstance(output->GetCreditorID())->DeleteCache();
    // The checked record replaces the stored one, and refilling the box loads it back into the
    // fields.
    LoadOptions();
    fAccounts[fSelectedAccount] = output;
    FillAccountBox();
    fChangesPresent = false;
    Apply_Button->setEnabled(false);

    // The database is copied only after the account has been stored, and the dialog then closes
    // whether or not the copy worked.
    if (copyAfterApply)
    {
        if (TSettingsStore::CopyDatabaseTo(TDatamod::GetInstance().Connection(),
                                           fChosenDatabaseFolder))
        {
            TGlobalOptions::GetInstance()->SetDBPath(fChosenDatabaseFolder);
            fNeedRestart = true;
            TGlobalOptions::GetInstance()->WriteOptions();
        }
        else
            TRemitraDialog::ShowError(DatabaseMoveFailedText());
        accept();
    }
    return true;
}

void TSettingsUI::AskToSaveChanges()
{
    // Asks only when something has changed. Saving runs DoApply, and the caller goes on whatever
    // it returns. Discarding keeps the edits until the next fill replaces them.
    if (!fChangesPresent)
        return;
    const TModalResult answer = TDialog::ShowTaskDialog(
        QStringLiteral("Sie haben Änderungen an den Einstellungen des aktuell ausgewählten Kontos "
                       "vorgenommen. Möchten Sie diese Änderungen speichern?"),
        QStringLiteral("Ungespeicherte Änderungen"), QString(), diQuestion, TQuorDialogButtons{},
        {QStringLiteral("Speichern"), QStringLiteral("Verwerfen")},
        {QStringLiteral("Speichert die vorgenommenen Änderungen."),
         QStringLiteral("Verwirft alle von Ihnen getätigten Änderungen.")},
        mrFirstCustomButton);
    if (answer == mrFirstCustomButton)
        DoApply();
}

void TSettingsUI::AddAccount()
{
    AskToSaveChanges();
    if (!OnRunAccountWizard)
        return;
    // A created account is appended and selected, which fills the fields with it. A cancelled
    // wizard leaves the list as it was.
    if (const auto created = OnRunAccountWizard(*this))
    {
        fAccounts.append(created);
        fSelectedAccount = int(fAccounts.size()) - 1;
        FillAccountBox();
    }
}

void TSettingsUI::DeleteAccount()
{
    const auto account = fAccounts[fSelectedAccount];
    // No is the default answer. The button is enabled only with more than one account, so at least
    // one remains.
    if (TDialog::Show(
            QStringLiteral("Konto \"%1\" wirklich löschen?").arg(account->GetAccountName()),
            dtWarning, TQuorDialogButtons{dbYes, dbNo}, drNo) != drYes)
        return;
    if (!OnDeleteAccount)
        throw EAccessViolation(QStringLiteral("No delete handler present."));
    OnDeleteAccount(account->GetDBID());
    // Removed from the list only after the handler has deleted it from storage. The selection is
    // then clamped when the box is filled.
    fAccounts.removeAt(fSelectedAccount);
    FillAccountBox();
}

void TSettingsUI::PrintAccounts()
{
    // Pending changes are offered for saving first, so the overview can include them.
    AskToSaveChanges();
    if (!OnPrintAccounts)
        throw EAccessViolation(QStringLiteral("No print handler present."));
    OnPrintAccounts();
}
