#pragma once

#include <QDialog>

#include <memory>

class IBACAccount1;
class IBACContact3;
class IBACCustomer4;
class QComboBox;
class QLineEdit;
class QPushButton;

// The window "SEPA-Sender": sends any existing SEPA file to the bank without reading it into the
// program's bookings. The user picks an online-banking contact, one of its accounts and the file.
class TJustSendUI : public QDialog
{
    Q_OBJECT

public:
    explicit TJustSendUI(QWidget* pOwner = nullptr);
    ~TJustSendUI() override;

    // A contact and an account are chosen and the file exists.
    bool CheckValidInput() const;
    // Sends the chosen file; false when the send failed or was cancelled.
    bool Execute();

    QComboBox& ContactBox() { return *Contact_ComboBox; }
    QComboBox& AccountBox() { return *Account_ComboBox; }
    QLineEdit& FilePathEdit() { return *FilePath_Edit; }
    QPushButton& SendButton() { return *Send_Button; }

protected:
    void showEvent(QShowEvent* pEvent) override;

private:
    void FormShow();
    void Contact_ComboBoxChange();
    void Account_ComboBoxChange();
    void FilePath_EditChange();
    void Send_ButtonClick();
    void SetControlsEnabled(bool pEnabled);

    QComboBox* Contact_ComboBox = nullptr;
    QComboBox* Account_ComboBox = nullptr;
    QLineEdit* FilePath_Edit = nullptr;
    QPushButton* Send_Button = nullptr;
    bool fShown = false;

    QList<std::shared_ptr<IBACCustomer4>> fContacts;
    std::shared_ptr<IBACCustomer4> fContact;
    std::shared_ptr<IBACAccount1> fAccount;
    QString fFilePath;
};
