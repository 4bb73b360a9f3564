#pragma once

#include <QDialog>

#include <functional>
#include <memory>

class IBACCustomer4;
class QPushButton;
class QTreeWidget;
class TBACContact;

// The contact panel "Homebanking Kontakte": the online-banking contacts with their accounts;
// new contacts, synchronisation, the choice of the TAN procedure and deletion.
class TContactsPanel : public QDialog
{
    Q_OBJECT

public:
    explicit TContactsPanel(QWidget* pParent = nullptr);

    void Reload();
    QTreeWidget& ContactList() { return *fContacts; }
    QTreeWidget& AccountList() { return *fAccounts; }
    void NewContact();
    // Offers the choice of the TAN procedure afterwards when the bank allows several and the
    // user has not chosen yet.
    void SynchronizeSelected();
    void DeleteSelected();
    // Lets the user choose among the TAN procedures the bank allows for the selected contact.
    void ChooseTanProcedure();

    // Asks before a contact is deleted; tests answer it.
    std::function<bool(const QString& pContactText)> OnConfirmDelete;
    // Shows the choice of the TAN procedure; the chosen function or empty for a cancel. Tests
    // answer it.
    std::function<QString(const TBACContact& pContact)> OnChooseTanProcedure;

private:
    std::shared_ptr<IBACCustomer4> Selected() const;
    void ShowAccounts();

    QTreeWidget* fContacts = nullptr;
    QTreeWidget* fAccounts = nullptr;
    QPushButton* fSynchronize = nullptr;
    QPushButton* fDelete = nullptr;
    QPushButton* fTanProcedure = nullptr;
    QList<std::shared_ptr<IBACCustomer4>> fItems;
};
