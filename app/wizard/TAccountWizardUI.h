#pragma once

#include "payments/records/IProcessingSettings.h"

#include <QWizard>

#include <functional>
#include <memory>

class IBACCustomer4;
class IDullSettingsAccountData;
class ISettingsAccountData;
class ISmartAccountData;
class ISmartCreditorAccountData;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class TQuorDBFilterEdit;
class TAccountWizardPage;

// The four-page wizard with which the user sets up a new own account: owner and account name, the
// German bank account, online banking, and SEPA debits with the creditor identifier. It stores
// nothing itself: Finish hands the account to OnInsertAccount and reads it back through
// OnRequeryAccount. Typed faults keep Next or Finish disabled; an existing account name and a
// foreign account keep their page with a message.
class TAccountWizardUI : public QWizard
{
    Q_OBJECT

public:
    enum TPage : int
    {
        JvWizardPageBasic,
        JvWizardPageAccount,
        JvWizardPageHomebanking,
        JvWizardPageSEPA
    };

    using TInsertAccountEvent = std::function<void(const std::shared_ptr<ISettingsAccountData>&)>;
    // Raises ESelectAccountDBException when there is no account of that name.
    using TSelectAccountByNameEvent =
        std::function<std::shared_ptr<ISettingsAccountData>(const QString& pName)>;
    // The own-account processor's online-banking step: the account checked and, as asked, with
    // its online-banking contact found, created or reset.
    using TOnlineBankingStep = std::function<std::shared_ptr<ISettingsAccountData>(
        const std::shared_ptr<ISettingsAccountData>& pAccount, TOnlineBankingEnsurance pEnsurance)>;

    explicit TAccountWizardUI(QWidget* pOwner = nullptr);
    ~TAccountWizardUI() override;

    // Runs the wizard modally over the storage layer; the stored new account, or null when the
    // wizard was cancelled.
    static std::shared_ptr<ISettingsAccountData> RunOnStorage(QWidget* pOwner);

    TInsertAccountEvent OnInsertAccount;
    TSelectAccountByNameEvent OnRequeryAccount;
    // Without it online banking can only be switched off: "PIN / TAN" and
    // "RDH-Datei / Chipkarte" are disabled.
    TOnlineBankingStep OnOnlineBankingStep;
    // Deletes the banking component's contact of the account.
    std::function<void(const std::shared_ptr<ISettingsAccountData>&)> OnDeleteContact;
    // The banking component's contact that stands in the way of a new PIN/TAN account of this
    // name at this bank for this user id, and its deletion.
    std::function<std::shared_ptr<IBACCustomer4>(const QString& pAccountName,
                                                 const QString& pBankCode, const QString& pBIC,
                                                 const QString& pUserID)>
        OnFindClashingContact;
    std::function<void(std::shared_ptr<IBACCustomer4> pContact)> OnDeleteClashingContact;

    std::shared_ptr<ISettingsAccountData> CreatedAccount() const { return fCreatedAccount; }
    // The account being built.
    std::shared_ptr<IDullSettingsAccountData> Account() const { return fCreateAccount; }

    bool validateCurrentPage() override;

    // Checks behind the pages; each updates whether the page may be left.
    void PageBasic_Check();
    void PageAccount_Check();
    void PageHomebanking_Check();
    void PageSepa_Check();

private:
    QWidget* BuildBasicPage();
    QWidget* BuildAccountPage();
    QWidget* BuildHomebankingPage();
    QWidget* BuildSEPAPage();
    void CreateRecords();
    void SetPageComplete(int pPage, bool pComplete);
    void EdOwnerNameExit();
    bool JvWizardPageBasicNextButtonClick();
    bool JvWizardPageAccountNextButtonClick();
    bool JvWizardPageHomebankingNextButtonClick();
    void JvWizardPageSEPANextButtonClick();
    void JvWizard1FinishButtonClick();
    bool LeaveCurrentPage();
    void BlzSearchBtnClick();
    void DeleteAccount_ButtonClick();
    void RunOnlineBankingStep(TOnlineBankingEnsurance pEnsurance);
    // False when the user chose to rename the new account: the wizard is back on its first page.
    bool ResolveContactClash();
    void SynchronizeControls();

    std::shared_ptr<ISmartAccountData> fAccountDataAccount;
    std::shared_ptr<ISmartCreditorAccountData> fCreditorAccount;
    std::shared_ptr<IDullSettingsAccountData> fCreateAccount;
    std::shared_ptr<ISettingsAccountData> fOnlineBankingAccount;
    std::shared_ptr<ISettingsAccountData> fCreatedAccount;
    bool fBlockOnlineBankingChecking = false;

    QList<TAccountWizardPage*> fPages;
    TQuorDBFilterEdit* EdOwnerName = nullptr;
    QLineEdit* EdAccountName = nullptr;
    QLineEdit* EdAccountNo = nullptr;
    QLineEdit* EdBankCode = nullptr;
    QToolButton* BlzSearchBtn = nullptr;
    QLabel* LaBankName = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QRadioButton* OnlineBankingOff_RadioButton = nullptr;
    QRadioButton* OnlineBankingPINTAN_RadioButton = nullptr;
    QRadioButton* OnlineBankingRHDChip_RadioButton = nullptr;
    QLabel* LabelUserId = nullptr;
    QLineEdit* EdUserID = nullptr;
    QLabel* OnlineBankingInfo_Label = nullptr;
    QPushButton* DeleteAccount_Button = nullptr;
    QRadioButton* rb_SepaYes = nullptr;
    QRadioButton* rb_SepaNo = nullptr;
    QWidget* PanelSEPA = nullptr;
    QLineEdit* EdCreditorID = nullptr;
    QPlainTextEdit* MemoAddress = nullptr;
};
