/*
 * Declares four wizard frames, each holding a shared pointer to the same import settings object: a
 * booking type choice, the own-account selection with its debits warning and settings-dialog
 * button, a booking kind choice, and the creditor identifier entry for one ordering account found
 * in a DTA file. SelectedAccountOf turns the settings' selected account name into an own account,
 * and the column page and the wizard use it as well. The account frame reports changes through
 * fOnAccountChange, which can be replaced after construction. The DTA frame reports changes
 * through a callback that receives a widget.
 */
#pragma once

// The frames that decide what imported rows become and where they go: booking type, own
// account, booking kind, and the creditor identifier of an ordering account of a DTA file.

#include <QWidget>

#include <functional>
#include <memory>

class ICreditorAccountData;
class IImportSettings;
class ISettingsAccountData;
class ISmartCreditorAccountData;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The account of SelectedAccount, or null when no own account has that name.
std::shared_ptr<ISettingsAccountData> SelectedAccountOf(const IImportSettings& pSettings);

class TBookingTypeFrame : public QWidget
{
    Q_OBJECT

public:
    TBookingTypeFrame(QWidget* pOwner, std::shared_ptr<IImportSettings> pSettings);

    QRadioButton* Transfers_RadioButton;
    QRadioButton* Debits_RadioButton;
    QRadioButton* Salary_RadioButton;
    QRadioButton* CapitalForming_RadioButton;

private:
    std::shared_ptr<IImportSettings> fImportSettings;
};

class TAccountSelectionFrame : public QWidget
{
    Q_OBJECT

public:
    // The wizard passes an empty callback here and installs its own handler with
    // SetOnAccountChange only after the frame has been placed on its page; the debits flag is
    // fixed for the frame's lifetime.
    TAccountSelectionFrame(QWidget* pOwner, std::function<void()> pOnAccountChange,
                           bool pDTAorSEPAFilesWithDebitsSelected,
                           std::shared_ptr<IImportSettings> pSettings);

    void ReadSettingsAndUpdateFrame();
    void WriteSettings();
    void EnableDebitsInSettings_ButtonClick();
    void SetOnAccountChange(std::function<void()> pOnAccountChange);
    // Read by the wizard before the account page is reached: with the list disabled and a table
    // source, the page is disabled unless a debit booking meets a current account without a debit
    // type.
    bool AccountListEnabled() const;
    // While this is true and the account page is active, the wizard keeps its Next button
    // disabled.
    bool DebitsWarningVisible() const;

    // Opens the main window's settings dialog on the given navigation page; the program installs
    // it. Without one the button does nothing but read the accounts again.
    static void SetShowSettingsDialog(std::function<void(int pPage)> pShow);

    QRadioButton* UseCurrentAccount_RadioButton;
    QLabel* CurrentAccountName_Label;
    QRadioButton* UseDifferentAccount_RadioButton;
    QComboBox* AccountSelect_ComboBox;
    QRadioButton* UseAccountFromImportFile_RadioButton;
    QLabel* DebitsDisabledWarning_Label;
    QPushButton* EnableDebitsInSettings_Button;
    QLabel* Info_Label;

private:
    void FillAccountList();
    void UpdateDebitsWarning();

    std::shared_ptr<IImportSettings> fImportSettings;
    bool fDTAorSEPAFilesWithDebitsSelected;
    std::function<void()> fOnAccountChange;
    bool fReading = false;
};

class TBookingKindFrame : public QWidget
{
    Q_OBJECT

public:
    TBookingKindFrame(QWidget* pOwner, std::shared_ptr<IImportSettings> pSettings);

    void ReadSettingsAndUpdateFrame();
    bool DTAorSEPAFileWithDebitsSelected() const { return fDTAorSEPAFileWithDebitsSelected; }
    // The wizard sets this before each ReadSettingsAndUpdateFrame from whether DTA, table or SEPA
    // debits go into a SEPA account.
    void SetDTAorSEPAFileWithDebitsSelected(bool pValue)
    {
        fDTAorSEPAFileWithDebitsSelected = pValue;
    }

    QRadioButton* Bookings_RadioButton;
    QRadioButton* BookingsAndTemplates_RadioButton;
    QRadioButton* Templates_RadioButton;

private:
    std::shared_ptr<IImportSettings> fImportSettings;
    bool fDTAorSEPAFileWithDebitsSelected = false;
};

class TAccountFromDTAFileFrame : public QWidget
{
    Q_OBJECT

public:
    TAccountFromDTAFileFrame(QWidget* pOwner, std::function<void(QWidget*)> pOnCreditorIDChanged,
                             std::shared_ptr<ICreditorAccountData> pAccount,
                             std::shared_ptr<IImportSettings> pSettings);

    // The wizard enables its Next button from this value of the frame that sent the change.
    bool SettingsValid() const { return fSettingsValid; }
    bool IsExistingAccount() const { return fIsExistingAccount; }
    // The ordering account the frame was built for; it is shared with the wizard's scanned account
    // lists.
    const std::shared_ptr<ICreditorAccountData>& Account() const { return fCreditorAccount; }
    void CreditorID_EditChange();
    void Account_RadioButtonClick();

    QRadioButton* SEPAAccount_RadioButton;
    QRadioButton* DTAAccount_RadioButton;
    QLabel* CreditorID_Label;
    QLineEdit* CreditorID_Edit;

private:
    std::shared_ptr<IImportSettings> fImportSettings;
    std::shared_ptr<ICreditorAccountData> fCreditorAccount;
    std::shared_ptr<ISmartCreditorAccountData> fTempSmartCreditorAccount;
    bool fSettingsValid = false;
    bool fIsExistingAccount = false;
    std::function<void(QWidget*)> fOnCreditorIDChanged;
};
