#pragma once

#include <QDialog>

#include <functional>
#include <memory>

class IBACCustomer4;
class QPushButton;
class QTreeWidget;

// The contact panel "Homebanking Kontakte": the online-banking contacts with their accounts;
// new contacts, synchronisation and deletion.
class TContactsPanel : public QDialog
{
    Q_OBJECT

public:
    explicit TContactsPanel(QWidget* pParent = nullptr);

    void Reload();
    QTreeWidget& ContactList() { return *fContacts; }
    QTreeWidget& AccountList() { return *fAccounts; }
    void NewContact();
    void SynchronizeSelected();
    void DeleteSelected();

    // Asks before a contact is deleted; tests answer it.
    std::function<bool(const QString& pContactText)> OnConfirmDelete;

private:
    std::shared_ptr<IBACCustomer4> Selected() const;
    void ShowAccounts();

    QTreeWidget* fContacts = nullptr;
    QTreeWidget* fAccounts = nullptr;
    QPushButton* fSynchronize = nullptr;
    QPushButton* fDelete = nullptr;
    QList<std::shared_ptr<IBACCustomer4>> fItems;
};
