#pragma once

#include "payments/records/TDebitType.h"
#include "payments/records/TError.h"
#include "payments/storage/TSettingsStore.h"
#include "ui/forms/TQUORForm.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

class IDullSettingsAccountData;
class ISettingsAccountData;
class ISmartAccountData;
class ISmartCreditorAccountData;
class QAbstractButton;
class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTimeEdit;

// The settings of the own accounts, one at a time, and of the whole program. The dialog writes
// nothing itself: it works on the list of accounts it is given and raises an event for every
// storage operation. Field checks mark each field valid, invalid or worth a look while the user
// types; the debit, SEPA-version and purpose-line controls are kept consistent with each other.
// Applying checks the account, may move the database to another folder, and stores the account.
class TSettingsUI : public TQUORForm
{
    Q_OBJECT

public:
    enum TPage : int
    {
        pgAccountData,
        pgOnlineBanking,
        pgExport,
        pgDebits,
        pgAdvanced,
        pgCommon,
        pgPrinting,
        pgTemplates
    };

    enum TFieldState : quint8
    {
        fsValid,
        fsInvalid,
        fsNotice
    };

    using TAccounts = QList<std::shared_ptr<ISettingsAccountData>>;

    explicit TSettingsUI(QWidget* pOwner = nullptr);
    ~TSettingsUI() override;

    // Shows the dialog on the stored accounts, the current one selected and pPage open, with the
    // storage layer behind its events and the account wizard for new accounts; afterwards the
    // account selected last is the current one; pPage -1 leaves the dialog's own choice.
    // Returns whether the program must restart.
    static bool ShowSettingsDialog(QWidget* pOwner, int pPage);

    const TAccounts& Accounts() const { return fAccounts; }
    void SetAccounts(const TAccounts& pAccounts) { fAccounts = pAccounts; }
    int SelectedAccount() const { return fSelectedAccount; }
    void SetSelectedAccount(int pIndex) { fSelectedAccount = pIndex; }
    bool NeedRestart() const { return fNeedRestart; }
    bool ChangesPresent() const { return fChangesPresent; }
    void ShowPage(TPage pPage);

    // Stores a changed account; with pConvertFirstMandates the never-used mandates of its
    // creditor become used ones in the same transaction.
    std::function<void(const std::shared_ptr<ISettingsAccountData>&, bool pConvertFirstMandates)>
        OnUpdateAccount;
    std::function<void(const std::shared_ptr<ISettingsAccountData>&)> OnInsertAccount;
    std::function<void(int pDBID)> OnDeleteAccount;
    // Raises ESelectAccountDBException when there is no account of that name.
    std::function<std::shared_ptr<ISettingsAccountData>(const QString& pName)> OnRequeryAccount;
    std::function<void()> OnPrintAccounts;
    // How many open debits the stored account has.
    std::function<int(const QString& pAccountName)> OnCountOpenDebits;

    // The own-account processor's check of a record read from the fields: the checked account
    // and the faults that remain (those the dialog may ignore already left out). Until the
    // processor is installed the record checks itself.
    std::function<std::shared_ptr<ISettingsAccountData>(
        const std::shared_ptr<ISettingsAccountData>& pAccount, TErrors pIgnored, TErrors& pFaults)>
        OnCheckAccount;
    // The online-banking set-up of the account (the processor with the banking component's
    // wizard); the bridge's contact operations. Unset, online banking cannot be switched on.
    std::function<std::shared_ptr<ISettingsAccountData>(
        const std::shared_ptr<ISettingsAccountData>& pAccount)>
        OnEnsureOnlineBanking;
    std::function<void(const std::shared_ptr<ISettingsAccountData>&)> OnDeleteContact;
    std::function<void(const std::shared_ptr<ISettingsAccountData>&)> OnSynchronizeContact;
    std::function<void()> OnRunContactsCPL;
    // The print templates: their names and the four operations on one of them.
    std::function<QStringList()> OnTemplateNames;
    std::function<void(const QString& pName, QWidget* pParent)> OnEditTemplate;
    std::function<void(const QString& pName, QWidget* pParent)> OnResetTemplate;
    std::function<void(QWidget* pParent)> OnImportTemplate;
    std::function<void(const QString& pName, QWidget* pParent)> OnExportTemplate;
    // The account wizard for a new account; returns the stored account or null.
    std::function<std::shared_ptr<ISettingsAccountData>(TSettingsUI& pOwner)> OnRunAccountWizard;

    // Applies the pending changes; true when the account was stored.
    bool DoApply();
    void FillSelectedAccount(int pIndex);
    void UpdateState();
    TFieldState FieldState(const QString& pFieldName) const;
    // "%" signs in pairs around at least one character; empty names are worth a look.
    static TFieldState FileNameState(const QString& pFileName);

protected:
    void showEvent(QShowEvent* pEvent) override;
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    QWidget* BuildAccountDataPage();
    QWidget* BuildOnlineBankingPage();
    QWidget* BuildExportPage();
    QWidget* BuildDebitsPage();
    QWidget* BuildAdvancedPage();
    QWidget* BuildCommonPage();
    QWidget* BuildPrintingPage();
    QWidget* BuildTemplatesPage();
    QLineEdit* StateEdit(const char* pName, QWidget* pParent);
    void SetFieldState(QLineEdit* pEdit, TFieldState pState);
    void Changed();
    void FillAccountBox();
    void FillSEPAVersionList(int pPAINVersion);
    void LoadOptions();
    void WriteOptionsFromFields();
    TSettingsStore::TDataLocation ChosenLocation() const;
    bool IsSEPAAccount() const;
    TDebitType DebitTypeFromControls() const;
    void SetDebitControls(TDebitType pDebitType);
    void UpdateDebitState();
    void CheckSEPAFields();
    void CheckDTAFields();
    void CheckOwner();
    void CheckCreditor();
    // Both fields take the values when the record derived both (with pOnlyIntoEmpty only the
    // empty ones), so a field never shows half of a derived pair.
    void TakeDerived(QLineEdit* pFirst, const QString& pFirstValue, QLineEdit* pSecond,
                     const QString& pSecondValue, bool pOnlyIntoEmpty);
    void IBANOrBICExit();
    void KTOOrBLZExit();
    void OwnerExit();
    void DebitsEnabledClicked();
    void AccountTypeClicked(bool pSEPA);
    void HBCIEnabledClicked();
    void ResetOnlineBanking();
    void SynchronizeOnlineBanking();
    void ReadSettingsAccountFromEdits();
    int PAINVersionIndexOfSelection() const;
    bool HandleDatabaseFolder(bool& pCopyAfterApply);
    bool ChooseAccountConnection();
    void AskToSaveChanges();
    void AddAccount();
    void DeleteAccount();
    void PrintAccounts();
    void FillTemplates();
    QString SelectedTemplate() const;
    void Guarded(const std::function<void()>& pAction);

    TAccounts fAccounts;
    int fSelectedAccount = 0;
    std::shared_ptr<IDullSettingsAccountData> fSettingsAccount;
    std::shared_ptr<ISmartAccountData> fSEPAAccount;
    std::shared_ptr<ISmartAccountData> fDTAAccount;
    std::shared_ptr<ISmartCreditorAccountData> fCreditorAccount;
    bool fChangesPresent = false;
    bool fBlockFieldSettingEvents = false;
    bool fNeedRestart = false;
    bool fShown = false;
    QString fChosenDatabaseFolder;

    QListWidget* fNavigation = nullptr;
    QStackedWidget* fPages = nullptr;
    QComboBox* AccountSelect_ComboBox = nullptr;
    QPushButton* AddAccount_Button = nullptr;
    QPushButton* PrintAccount_Button = nullptr;
    QPushButton* DeleteAccount_Button = nullptr;
    QDialogButtonBox* fButtons = nullptr;
    QPushButton* Apply_Button = nullptr;

    // Kontodaten
    QLineEdit* AccountOwner_Edit = nullptr;
    QLineEdit* IBAN_Edit = nullptr;
    QLineEdit* BIC_Edit = nullptr;
    QLineEdit* KTO_Edit = nullptr;
    QLineEdit* BLZ_Edit = nullptr;
    QLineEdit* Institute_Edit = nullptr;
    QCheckBox* CentralBank_CheckBox = nullptr;
    QLineEdit* AccountName_Edit = nullptr;
    QRadioButton* SEPA_RadioButton = nullptr;
    QRadioButton* DTA_RadioButton = nullptr;
    // Online-Banking
    QCheckBox* HBCIEnabled_CheckBox = nullptr;
    QLineEdit* HBCIUserID_Edit = nullptr;
    QLineEdit* HBCIMethod_Edit = nullptr;
    QLabel* HBCIUserID_Label = nullptr;
    QLabel* HBCIMethod_Label = nullptr;
    QPushButton* HBCIReset_Button = nullptr;
    QPushButton* HBCISync_Button = nullptr;
    QPushButton* HBCIAdvanced_Button = nullptr;
    // Export
    QCheckBox* EMailSend_CheckBox = nullptr;
    QLineEdit* EMailPassword_Edit = nullptr;
    QLineEdit* ExportPath_Edit = nullptr;
    QLineEdit* LogPath_Edit = nullptr;
    QLineEdit* ExportFileName_Edit = nullptr;
    QLineEdit* ExportFileNameDTA_Edit = nullptr;
    // Lastschriften
    QCheckBox* DebitsEnabled_CheckBox = nullptr;
    QRadioButton* CORE_RadioButton = nullptr;
    QRadioButton* B2B_RadioButton = nullptr;
    QRadioButton* COR1_RadioButton = nullptr;
    QRadioButton* Einzug_RadioButton = nullptr;
    QRadioButton* Abbuchung_RadioButton = nullptr;
    QLineEdit* CreditorID_Edit = nullptr;
    QPlainTextEdit* CreditorAddress_Memo = nullptr;
    QList<QWidget*> fCreditorWidgets;
    // Erweitert
    QCheckBox* EndToEnd_CheckBox = nullptr;
    QCheckBox* AutoCorrection_CheckBox = nullptr;
    QTimeEdit* Deadline_TimeEdit = nullptr;
    QSpinBox* Offset_SpinEdit = nullptr;
    QComboBox* SEPAVersion_ComboBox = nullptr;
    QCheckBox* NOT1999_CheckBox = nullptr;
    QSpinBox* MaxDays_SpinEdit = nullptr;
    QSpinBox* MaxBookings_SpinEdit = nullptr;
    // Allgemein
    QCheckBox* AutoGiroCard_CheckBox = nullptr;
    QRadioButton* Ribbon_RadioButton = nullptr;
    QRadioButton* ClassicMenu_RadioButton = nullptr;
    QPushButton* ResetDoNotAsk_Button = nullptr;
    QSpinBox* AnzVwz_SpinEdit = nullptr;
    QRadioButton* DataUser_RadioButton = nullptr;
    QRadioButton* DataCommon_RadioButton = nullptr;
    QRadioButton* DataCustom_RadioButton = nullptr;
    QLineEdit* DataFolder_Edit = nullptr;
    // Drucken
    QCheckBox* DruckAtg_CheckBox = nullptr;
    QCheckBox* DruckInst_CheckBox = nullptr;
    QCheckBox* DruckBLZ_CheckBox = nullptr;
    QCheckBox* DruckDat_CheckBox = nullptr;
    QCheckBox* DruckLeereBetraege_CheckBox = nullptr;
    QCheckBox* DruckMandatBetraege_CheckBox = nullptr;
    QCheckBox* PrintDebtOrder_CheckBox = nullptr;
    QCheckBox* BonDrucker_CheckBox = nullptr;
    QComboBox* BonDrucker_ComboBox = nullptr;
    QSpinBox* AnzZettel_SpinEdit = nullptr;
    QSpinBox* AnzSepaZettel_SpinEdit = nullptr;
    // Druckvorlagen
    QSpinBox* RandO_SpinEdit = nullptr;
    QSpinBox* RandL_SpinEdit = nullptr;
    QComboBox* FormTyp_ComboBox = nullptr;
    QListWidget* Templates_ListBox = nullptr;
    QList<QPushButton*> fTemplateButtons;
    QPushButton* ImportTemplate_Button = nullptr;
};
