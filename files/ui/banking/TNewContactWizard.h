#pragma once

#include <QWizard>

#include <memory>

class IBACCustomer4;
class QCheckBox;
class QLineEdit;
class QRadioButton;

// The new-contact wizard "HBCI/FinTS-Kontakt": the access data of a PIN/TAN contact (bank code,
// already filled in when the caller knows it, user ID, customer ID, name), then the way to the
// bank (the offline test bank or the bank's FinTS server), then the contact is saved and, when
// asked, synchronised.
class TNewContactWizard : public QWizard
{
    Q_OBJECT

public:
    explicit TNewContactWizard(const QString& pBankCode, QWidget* pParent = nullptr);
    ~TNewContactWizard() override;

    // The contact made by the last finish; none before or after a cancel.
    const std::shared_ptr<IBACCustomer4>& Contact() const { return fContact; }

    QLineEdit& BankCodeEdit() { return *fBankCode; }
    QLineEdit& UserIDEdit() { return *fUserID; }
    QLineEdit& CustomerIDEdit() { return *fCustomerID; }
    QLineEdit& NameEdit() { return *fName; }
    QRadioButton& TestBankButton() { return *fTestBank; }
    QLineEdit& ScenarioEdit() { return *fScenario; }
    QLineEdit& ServerUrlEdit() { return *fServerUrl; }
    QCheckBox& SynchronizeBox() { return *fSynchronize; }

    void accept() override;

private:
    QLineEdit* fBankCode = nullptr;
    QLineEdit* fUserID = nullptr;
    QLineEdit* fCustomerID = nullptr;
    QLineEdit* fName = nullptr;
    QRadioButton* fTestBank = nullptr;
    QRadioButton* fServer = nullptr;
    QLineEdit* fScenario = nullptr;
    QLineEdit* fServerUrl = nullptr;
    QCheckBox* fSynchronize = nullptr;
    std::shared_ptr<IBACCustomer4> fContact;
};
