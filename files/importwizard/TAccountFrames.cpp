/*
 * Builds the import wizard's account pages as Qt widgets that read and write one shared
 * IImportSettings object. TBookingTypeFrame and TBookingKindFrame map radio buttons to the booking
 * type and booking kind. TAccountSelectionFrame chooses between the current account, another
 * stored account and, for payment files, the accounts in the file, and warns when the chosen
 * account has no debit type. TAccountFromDTAFileFrame shows an account read from a file and
 * records a creditor ID for it in the settings, keyed by IBAN. A process-wide callback set through
 * SetShowSettingsDialog lets the selection frame open the program's settings.
 */
#include "files/importwizard/TAccountFrames.h"

#include "core/log/TCommonMessageManager.h"
#include "files/import/IImportSettings.h"
#include "files/import/TImportSettings.h"
#include "payments/records/ESelectAccountDBException.h"
#include "payments/records/ISettingsAccountData.h"
#include "payments/records/TCurrentAccount.h"
#include "payments/records/TGlobalOptions.h"
#include "payments/records/TSmartCreditorAccountData.h"
#include "payments/storage/TStorageDB.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace
{
// A function-local static lets one callback serve every frame. It stays empty until
// SetShowSettingsDialog sets it, and callers test it before calling.
std::function<void(int)>& SettingsDialog()
{
    static std::function<void(int)> show;
    return show;
}

QLabel* BottomInfo(const QString& pText, QWidget* pParent)
{
    auto* label = new QLabel(pText, pParent);
    label->setWordWrap(true);
    return label;
}

// Only ftFile and ftDBConnection count as table sources; the selection frame treats every other
// file type as a payment file that may carry its own ordering accounts.
bool IsTableSource(const IImportSettings& pSettings)
{
    return pSettings.GetFileType() == ftFile || pSettings.GetFileType() == ftDBConnection;
}
} // namespace

// Both a blank or whitespace-only name and a name the storage rejects with
// ESelectAccountDBException give null, so callers test only for null.
std::shared_ptr<ISettingsAccountData> SelectedAccountOf(const IImportSettings& pSettings)
{
    if (pSettings.GetSelectedAccount().trimmed().isEmpty())
        return nullptr;
    try
    {
        return TStorageDB::GetInstance()->SelectAccountByName(pSettings.GetSelectedAccount());
    }
    catch (const ESelectAccountDBException&)
    {
        return nullptr;
    }
}

// ---------------------------------------------------------------------------------------------

TBookingTypeFrame::TBookingTypeFrame(QWidget* pOwner, std::shared_ptr<IImportSettings> pSettings)
    : QWidget(pOwner), fImportSettings(std::move(pSettings))
{
    auto* layout = new QVBoxLayout(this);
    Transfers_RadioButton = new QRadioButton(QStringLiteral("Überweisungsaufträge"), this);
    Debits_RadioButton = new QRadioButton(QStringLiteral("Lastschriftaufträge"), this);
    Salary_RadioButton = new QRadioButton(QStringLiteral("Lohn-/Gehaltszahlungen"), this);
    CapitalForming_RadioButton =
        new QRadioButton(QStringLiteral("Vermögenswirksame Leistungen"), this);
    const std::pair<QRadioButton*, TBookingType> buttons[] = {
        {Transfers_RadioButton, btTransfer},
        {Debits_RadioButton, btDebit},
        {Salary_RadioButton, btSalary},
        {CapitalForming_RadioButton, btCapitalForming}};
    for (const auto& [button, type] : buttons)
    {
        layout->addWidget(button);
        // Each button starts checked when it matches the stored type, and a click writes its type
        // back at once.
        button->setChecked(fImportSettings->GetBookingType() == type);
        connect(button, &QRadioButton::clicked, this,
                [this, type = type] { fImportSettings->SetBookingType(type); });
    }
    layout->addStretch(1);
}

// ---------------------------------------------------------------------------------------------

TAccountSelectionFrame::TAccountSelectionFrame(QWidget* pOwner,
                                               std::function<void()> pOnAccountChange,
                                               bool pDTAorSEPAFilesWithDebitsSelected,
                                               std::shared_ptr<IImportSettings> pSettings)
    : QWidget(pOwner), fImportSettings(std::move(pSettings)),
      fDTAorSEPAFilesWithDebitsSelected(pDTAorSEPAFilesWithDebitsSelected)
{
    auto* layout = new QGridLayout(this);
    UseCurrentAccount_RadioButton =
        new QRadioButton(QStringLiteral("Aktuell ausgewähltes Konto verwenden: "), this);
    CurrentAccountName_Label = new QLabel(this);
    UseDifferentAccount_RadioButton =
        new QRadioButton(QStringLiteral("Anderes Konto verwenden:"), this);
    AccountSelect_ComboBox = new QComboBox(this);
    UseAccountFromImportFile_RadioButton = new QRadioButton(
        QStringLiteral("In der Datei hinterlegtes Konto / Konten verwenden"), this);
    DebitsDisabledWarning_Label = new QLabel(this);
    DebitsDisabledWarning_Label->setWordWrap(true);
    DebitsDisabledWarning_Label->setStyleSheet(QStringLiteral("color: red"));
    DebitsDisabledWarning_Label->hide();
    EnableDebitsInSettings_Button =
        new QPushButton(QStringLiteral("Lastschriften in den Einstellungen aktivieren"), this);
    EnableDebitsInSettings_Button->hide();
    Info_Label = BottomInfo(
        QStringLiteral(
            "SEPA- und DTA-Dateien enthalten neben den einzelnen Buchungen zusätzlich die "
            "Bankverbindung des Auftraggebers.\nIn DTA-Dateien können auch mehrere "
            "Auftraggeberkonten angegeben sein.\n\nWenn die Option \"In der Datei hinterlegtes "
            "Konto / Konten verwenden\" ausgewählt ist, liest Remitra Auftraggeberkonten vor dem "
            "Import aus und importiert die zugehörigen Buchungen in dieses Konto.\nWenn das Konto "
            "noch nicht in Remitra eingerichtet ist, wird es automatisch angelegt.\nJe nach "
            "Konfiguration der Konten werden Sie ggf. im nächsten Schritt gebeten, den Typ des "
            "Kontos (SEPA oder DTA) festzulegen.\nEin SEPA-Konto ist zur Verarbeitung von "
            "Lastschriften im SEPA-Format erforderlich und benötigt eine \"Gläubiger-ID\"."),
        this);
    // Grid rows 0 to 4 hold the three choices, the warning and the settings button; row 5 takes
    // the spare height so the info text stays at the bottom in row 6.
    layout->addWidget(UseCurrentAccount_RadioButton, 0, 0);
    layout->addWidget(CurrentAccountName_Label, 0, 1);
    layout->addWidget(UseDifferentAccount_RadioButton, 1, 0);
    layout->addWidget(AccountSelect_ComboBox, 1, 1);
    layout->addWidget(UseAccountFromImportFile_RadioButton, 2, 0, 1, 2);
    layout->addWidget(DebitsDisabledWarning_Label, 3, 0, 1, 2);
    auto* buttonLine = new QHBoxLayout;
    buttonLine->addWidget(EnableDebitsInSettings_Button);
    buttonLine->addStretch(1);
    layout->addLayout(buttonLine, 4, 0, 1, 2);
    layout->setRowStretch(5, 1);
    layout->addWidget(Info_Label, 6, 0, 1, 2);
    layout->setColumnStretch(1, 1);

    // Any click rewrites the whole choice into the settings.
    for (QRadioButton* button : {UseCurrentAccount_RadioButton, UseDifferentAccount_RadioButton,
                                 UseAccountFromImportFile_RadioButton})
        connect(button, &QRadioButton::clicked, this, [this] { WriteSettings(); });
    connect(AccountSelect_ComboBox, &QComboBox::currentIndexChanged, this, [this] {
        // fReading is set while FillAccountList or ReadSettingsAndUpdateFrame change the list.
        // Without this guard, clearing and filling the list would select "another account" and
        // overwrite the settings.
        if (fReading)
            return;
        UseDifferentAccount_RadioButton->setChecked(true);
        WriteSettings();
    });
    connect(EnableDebitsInSettings_Button, &QPushButton::clicked, this,
            [this] { EnableDebitsInSettings_ButtonClick(); });

    // The list is filled first so that ReadSettingsAndUpdateFrame can find the selected name in
    // it. When no list exists, which means one stored account or none, table sources always select
    // the current account.
    FillAccountList();
    ReadSettingsAndUpdateFrame();
    if (!AccountListEnabled() && IsTableSource(*fImportSettings))
        fImportSettings->SetSelectedAccount(TImportSettings::CurrentAccountName());
    // The callback is set last; setting it calls it once, so the owner sees the initial state.
    SetOnAccountChange(std::move(pOnAccountChange));
}

void TAccountSelectionFrame::SetShowSettingsDialog(std::function<void(int)> pShow)
{
    // The callback is stored in the shared static, so it applies to every selection frame.
    SettingsDialog() = std::move(pShow);
}

bool TAccountSelectionFrame::DebitsWarningVisible() const
{
    // isHidden reflects this label's own state, independent of whether the frame itself is
    // currently shown.
    return !DebitsDisabledWarning_Label->isHidden();
}

bool TAccountSelectionFrame::AccountListEnabled() const
{
    // The list is enabled exactly when FillAccountList found more than one stored account.
    return AccountSelect_ComboBox->isEnabled();
}

void TAccountSelectionFrame::SetOnAccountChange(std::function<void()> pOnAccountChange)
{
    fOnAccountChange = std::move(pOnAccountChange);
    if (fOnAccountChange)
        fOnAccountChange();
}

void TAccountSelectionFrame::FillAccountList()
{
    fReading = true;
    AccountSelect_ComboBox->clear();
    const auto accounts = TStorageDB::GetInstance()->SelectAccounts();
    const QString current = TImportSettings::CurrentAccountName();
    // The list holds every stored account except the current one. For example, with A, B and C
    // stored and B current, it holds A and C, and A starts selected.
    if (accounts.size() > 1)
    {
        for (const auto& account : accounts)
            if (account->GetAccountName() != current)
                AccountSelect_ComboBox->addItem(account->GetAccountName());
        AccountSelect_ComboBox->setCurrentIndex(0);
        AccountSelect_ComboBox->setEnabled(true);
        AccountSelect_ComboBox->show();
        UseDifferentAccount_RadioButton->setEnabled(true);
        UseDifferentAccount_RadioButton->show();
    }
    else
    {
        // The file option moves up into the place of the hidden line.
        AccountSelect_ComboBox->setEnabled(false);
        AccountSelect_ComboBox->hide();
        UseDifferentAccount_RadioButton->setEnabled(false);
        UseDifferentAccount_RadioButton->hide();
    }
    const QString selected = fImportSettings->GetSelectedAccount();
    const bool known = std::any_of(accounts.begin(), accounts.end(), [&selected](const auto& a) {
        return a->GetAccountName() == selected;
    });
    // The selection is reset when only one account exists, when the name is blank, or when it
    // matches no stored name exactly, case included. Payment files that take their accounts from
    // the file then keep no name; every other case falls back to the current account.
    if (accounts.size() == 1 || selected.trimmed().isEmpty() || !known)
    {
        const TFileType type = fImportSettings->GetFileType();
        if ((type == ftDTA || type == ftSEPA) && fImportSettings->GetUseAccountFromFile())
            fImportSettings->SetSelectedAccount(QString());
        else
        {
            fImportSettings->SetSelectedAccount(current);
            UseCurrentAccount_RadioButton->setChecked(true);
        }
    }
    fReading = false;
}

void TAccountSelectionFrame::ReadSettingsAndUpdateFrame()
{
    fReading = true;
    const QString current = TImportSettings::CurrentAccountName();
    CurrentAccountName_Label->setText(current);
    // The file option and its explanation appear only for payment files, not for tables or
    // database connections.
    const bool fileSource = !IsTableSource(*fImportSettings);
    UseAccountFromImportFile_RadioButton->setVisible(fileSource);
    UseAccountFromImportFile_RadioButton->setEnabled(fileSource);
    Info_Label->setVisible(fileSource);

    const QString selected = fImportSettings->GetSelectedAccount();
    // The priority is: the file's accounts when enabled, then the current account for a blank or
    // matching name, then another account if the list holds the name (MatchFixedString ignores
    // case), and otherwise the current account.
    if (fImportSettings->GetUseAccountFromFile() &&
        UseAccountFromImportFile_RadioButton->isEnabled())
        UseAccountFromImportFile_RadioButton->setChecked(true);
    else if (selected.isEmpty() || selected == current)
        UseCurrentAccount_RadioButton->setChecked(true);
    else if (UseDifferentAccount_RadioButton->isEnabled() && AccountSelect_ComboBox->count() > 0 &&
             AccountSelect_ComboBox->findText(selected, Qt::MatchFixedString) >= 0)
    {
        // This runs while fReading is set, so the list's change handler does not write the
        // settings back.
        AccountSelect_ComboBox->setCurrentIndex(
            AccountSelect_ComboBox->findText(selected, Qt::MatchFixedString));
        UseDifferentAccount_RadioButton->setChecked(true);
    }
    else
        UseCurrentAccount_RadioButton->setChecked(true);
    fReading = false;
    UpdateDebitsWarning();
}

void TAccountSelectionFrame::WriteSettings()
{
    // Choosing the file's accounts clears the selected name; both other choices store a name and
    // clear the file flag.
    if (UseDifferentAccount_RadioButton->isChecked())
    {
        fImportSettings->SetSelectedAccount(AccountSelect_ComboBox->currentText());
        fImportSettings->SetUseAccountFromFile(false);
    }
    else if (UseAccountFromImportFile_RadioButton->isChecked())
    {
        fImportSettings->SetSelectedAccount(QString());
        fImportSettings->SetUseAccountFromFile(true);
    }
    else
    {
        fImportSettings->SetSelectedAccount(TImportSettings::CurrentAccountName());
        fImportSettings->SetUseAccountFromFile(false);
    }
    UpdateDebitsWarning();
}

void TAccountSelectionFrame::UpdateDebitsWarning()
{
    QString warning;
    // A warning arises only when a stored account was selected and it has cNoDebitType. For
    // payment files this requires debit files to have been chosen; for table sources it requires
    // the debit booking type. The wording suggests another account only when the list exists.
    if (!fImportSettings->GetUseAccountFromFile())
    {
        const auto account = SelectedAccountOf(*fImportSettings);
        if (account && account->GetDebitType() == cNoDebitType)
        {
            const bool list = AccountListEnabled();
            if (!IsTableSource(*fImportSettings))
            {
                if (fDTAorSEPAFilesWithDebitsSelected)
                    warning =
                        list ? QStringLiteral(
                                   "Das ausgewählte Konto ist nicht für Lastschriften "
                                   "eingerichtet. Bitte aktivieren Sie Lastschriften, wählen Sie "
                                   "ein anderes Konto oder verwenden Sie ein Konto aus der zu "
                                   "importierenden Datei.")
                             : QStringLiteral("Das ausgewählte Konto ist nicht für Lastschriften "
                                              "eingerichtet. Bitte aktivieren Sie Lastschriften "
                                              "oder verwenden Sie ein Konto aus der zu "
                                              "importierenden Datei.");
            }
            else if (fImportSettings->GetBookingType() == btDebit)
                warning = list ? QStringLiteral("Das ausgewählte Konto ist nicht für "
                                                "Lastschriften eingerichtet. Bitte aktivieren Sie "
                                                "Lastschriften oder wählen Sie ein anderes Konto.")
                               : QStringLiteral("Das ausgewählte Konto ist nicht für "
                                                "Lastschriften eingerichtet. Bitte aktivieren Sie "
                                                "Lastschriften.");
        }
    }
    DebitsDisabledWarning_Label->setText(warning);
    DebitsDisabledWarning_Label->setVisible(!warning.isEmpty());
    // The settings button appears only for the current or another stored account, never for
    // accounts taken from the file.
    const bool button = !warning.isEmpty() && (UseCurrentAccount_RadioButton->isChecked() ||
                                               UseDifferentAccount_RadioButton->isChecked());
    EnableDebitsInSettings_Button->setVisible(button);
    EnableDebitsInSettings_Button->setEnabled(button);
    // The owner is notified after every read and every write of the choice, warning or not.
    if (fOnAccountChange)
        fOnAccountChange();
}

void TAccountSelectionFrame::EnableDebitsInSettings_ButtonClick()
{
    const QString selected = fImportSettings->GetSelectedAccount();
    // A selection differing from the current account, ignoring case, first becomes the current
    // account, and the cached TCurrentAccount instance is dropped.
    if (selected.compare(TImportSettings::CurrentAccountName(), Qt::CaseInsensitive) != 0)
    {
        TGlobalOptions::GetInstance()->SetKontoAktuell(selected);
        TCurrentAccount::DestroyInstance();
    }
    if (SettingsDialog())
        SettingsDialog()(3);
    // The current account may have changed, so the list and labels are rebuilt. The current
    // account is then selected and written, so the settings name the account the dialog just
    // edited.
    FillAccountList();
    ReadSettingsAndUpdateFrame();
    UseCurrentAccount_RadioButton->setChecked(true);
    WriteSettings();
}

// ---------------------------------------------------------------------------------------------

TBookingKindFrame::TBookingKindFrame(QWidget* pOwner, std::shared_ptr<IImportSettings> pSettings)
    : QWidget(pOwner), fImportSettings(std::move(pSettings))
{
    auto* layout = new QVBoxLayout(this);
    Bookings_RadioButton = new QRadioButton(this);
    BookingsAndTemplates_RadioButton = new QRadioButton(this);
    Templates_RadioButton = new QRadioButton(this);
    const std::pair<QRadioButton*, TBookingKind> buttons[] = {
        {Bookings_RadioButton, bkBooking},
        {BookingsAndTemplates_RadioButton, bkBookingAndTemplate},
        {Templates_RadioButton, bkTemplate}};
    // The buttons get their texts and checked state only in ReadSettingsAndUpdateFrame, not here.
    for (const auto& [button, kind] : buttons)
    {
        layout->addWidget(button);
        connect(button, &QRadioButton::clicked, this,
                [this, kind = kind] { fImportSettings->SetBookingKind(kind); });
    }
    layout->addStretch(1);
    layout->addWidget(BottomInfo(
        QStringLiteral(
            "Buchungen werden nach dem Import in der Liste \"Aktuelle Buchungen\" angezeigt.\n"
            "Vorlagen können nach dem Import beliebig oft zur Erstellung von Buchungen verwendet "
            "werden.\n\nVorlagen eignen sich vor allem zur Speicherung einzelner regelmäßig "
            "auszuführender Buchungen, wie z. B. die jährliche Überweisung eines "
            "Mitgliedsbeitrags. Wenn Sie Buchungen immer direkt aus einer Datei importieren, "
            "benötigen Sie die Vorlagen-Funktion von Remitra vermutlich nicht."),
        this));
}

void TBookingKindFrame::ReadSettingsAndUpdateFrame()
{
    switch (fImportSettings->GetBookingKind())
    {
    case bkBooking:
        Bookings_RadioButton->setChecked(true);
        break;
    case bkBookingAndTemplate:
        BookingsAndTemplates_RadioButton->setChecked(true);
        break;
    case bkTemplate:
        Templates_RadioButton->setChecked(true);
        break;
    }
    bool mandates = false;
    if (IsTableSource(*fImportSettings))
    {
        if (fImportSettings->GetBookingType() == btDebit)
        {
            const auto account = SelectedAccountOf(*fImportSettings);
            // For table sources, mandates are named only with the debit booking type and a
            // selected account whose debit type, read as qint8, is 2 or more. Payment files use
            // the frame's debit-file flag.
            mandates = account && static_cast<qint8>(account->GetDebitType()) >= 2;
        }
    }
    else
        mandates = fDTAorSEPAFileWithDebitsSelected;
    Bookings_RadioButton->setText(mandates ? QStringLiteral("Buchungen und Mandate")
                                           : QStringLiteral("Buchungen"));
    BookingsAndTemplates_RadioButton->setText(
        mandates ? QStringLiteral("Buchungen, Vorlagen und Mandate")
                 : QStringLiteral("Buchungen und Vorlagen"));
    Templates_RadioButton->setText(mandates ? QStringLiteral("Vorlagen und Mandate")
                                            : QStringLiteral("Vorlagen"));
}

// ---------------------------------------------------------------------------------------------

TAccountFromDTAFileFrame::TAccountFromDTAFileFrame(
    QWidget* pOwner, std::function<void(QWidget*)> pOnCreditorIDChanged,
    std::shared_ptr<ICreditorAccountData> pAccount, std::shared_ptr<IImportSettings> pSettings)
    : QWidget(pOwner), fImportSettings(std::move(pSettings)), fCreditorAccount(std::move(pAccount)),
      fOnCreditorIDChanged(std::move(pOnCreditorIDChanged))
{
    auto* layout = new QGridLayout(this);
    layout->addWidget(
        new QLabel(QStringLiteral("Diese Kontoverbindung wurde aus der DTA-Datei extrahiert:"),
                   this),
        0, 0, 1, 2);
    // The five caption and value pairs fill grid rows 1 to 5; the SEPA choice, the creditor ID and
    // the DTA choice follow in rows 6 to 8.
    const std::pair<const char*, QString> lines[] = {
        {"Kontoinhaber: ", fCreditorAccount->GetName()},
        {"Kontonummer: ", fCreditorAccount->GetKTO()},
        {"Bankleitzahl: ", fCreditorAccount->GetBLZ()},
        {"IBAN: ", fCreditorAccount->GetIBAN()},
        {"BIC: ", fCreditorAccount->GetBIC()}};
    int row = 1;
    for (const auto& [caption, value] : lines)
    {
        layout->addWidget(new QLabel(QString::fromUtf8(caption), this), row, 0);
        layout->addWidget(new QLabel(value, this), row, 1);
        ++row;
    }
    SEPAAccount_RadioButton =
        new QRadioButton(QStringLiteral("SEPA-Konto erstellen (Gläubiger-ID erforderlich)"), this);
    CreditorID_Label = new QLabel(QStringLiteral("Gläubiger-ID: "), this);
    CreditorID_Edit = new QLineEdit(this);
    DTAAccount_RadioButton = new QRadioButton(
        QStringLiteral("DTA-Konto erstellen (keine weiteren Angaben erforderlich)"), this);
    layout->addWidget(SEPAAccount_RadioButton, row++, 0, 1, 2);
    layout->addWidget(CreditorID_Label, row, 0);
    layout->addWidget(CreditorID_Edit, row++, 1);
    layout->addWidget(DTAAccount_RadioButton, row++, 0, 1, 2);
    layout->setRowStretch(row, 1);
    layout->setColumnStretch(1, 1);

    // SEPA is the default. It stays checked, though hidden, when the account turns out to be
    // existing.
    SEPAAccount_RadioButton->setChecked(true);
    // For an account that is also an ISettingsAccountData, neither choice is offered; only the
    // creditor ID remains to enter.
    if (std::dynamic_pointer_cast<ISettingsAccountData>(fCreditorAccount))
    {
        SEPAAccount_RadioButton->hide();
        SEPAAccount_RadioButton->setEnabled(false);
        DTAAccount_RadioButton->hide();
        DTAAccount_RadioButton->setEnabled(false);
        fIsExistingAccount = true;
    }
    connect(CreditorID_Edit, &QLineEdit::textChanged, this, [this] { CreditorID_EditChange(); });
    for (QRadioButton* button : {SEPAAccount_RadioButton, DTAAccount_RadioButton})
        connect(button, &QRadioButton::clicked, this, [this] { Account_RadioButtonClick(); });
}

void TAccountFromDTAFileFrame::CreditorID_EditChange()
{
    bool valid = false;
    if (SEPAAccount_RadioButton->isChecked() || fIsExistingAccount)
    {
        // The temporary account is made once and reused. It is filled from the file account's
        // IBAN, BIC and name together with the typed ID, and it counts as valid when its errors
        // lack deCreditorID.
        if (!fTempSmartCreditorAccount)
            fTempSmartCreditorAccount = std::make_shared<TSmartCreditorAccountData>();
        fTempSmartCreditorAccount->FillRawData(
            fCreditorAccount->GetIBAN(), fCreditorAccount->GetBIC(), 2, CreditorID_Edit->text(),
            fCreditorAccount->GetName(), true);
        valid = !fTempSmartCreditorAccount->GetErrors().Contains(deCreditorID);
    }
    else if (DTAAccount_RadioButton->isChecked())
        valid = true;
    else
        TCommonMessageManager::WriteDebug(
            QStringLiteral("This should never happen: Neither SEPA nor DTA RadioButton checked."));

    fSettingsValid = valid;
    // Each map gets the ID under the account's IBAN when its condition holds and loses its entry
    // otherwise, so an invalid ID or a changed choice leaves no stale value.
    const QString iban = fCreditorAccount->GetIBAN();
    auto& existing = fImportSettings->GetCreditorIDsForExistingAccountsFromDTAFiles();
    auto& added = fImportSettings->GetCreditorIDsForNewAccountsFromDTAFiles();
    if (fIsExistingAccount && valid)
        existing[iban] = fTempSmartCreditorAccount->GetCreditorID();
    else
        existing.remove(iban);
    if (fTempSmartCreditorAccount && valid && SEPAAccount_RadioButton->isChecked())
        added[iban] = fTempSmartCreditorAccount->GetCreditorID();
    else
        added.remove(iban);
    // The owner receives this frame, so it can tell which account's entry changed.
    if (fOnCreditorIDChanged)
        fOnCreditorIDChanged(this);
}

void TAccountFromDTAFileFrame::Account_RadioButtonClick()
{
    // Validation runs first, so fSettingsValid and both maps follow the new choice; the ID field
    // is then enabled only while SEPA is chosen.
    CreditorID_EditChange();
    const bool sepa = !DTAAccount_RadioButton->isChecked();
    CreditorID_Label->setEnabled(sepa);
    CreditorID_Edit->setEnabled(sepa);
}
