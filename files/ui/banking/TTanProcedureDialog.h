#pragma once

#include <QDialog>

#include <memory>

class QListWidget;
class TBACContact;

// Lets the user choose among the TAN procedures the bank allows for a contact; the bank's
// preferred one is marked, and the one in use is selected when the window opens.
class TTanProcedureDialog : public QDialog
{
    Q_OBJECT

public:
    explicit TTanProcedureDialog(const TBACContact& pContact, QWidget* pParent = nullptr);

    QListWidget& ProcedureList() { return *fProcedures; }
    // The function of the selected procedure ("942").
    QString Choice() const;

private:
    QListWidget* fProcedures = nullptr;
};
