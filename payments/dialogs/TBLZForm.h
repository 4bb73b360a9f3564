#pragma once

#include "payments/storage/TBankCodeList.h"
#include "ui/forms/TQUORForm.h"

#include <QSqlDatabase>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class TBankCodeModel;

// The bank-code search: finds a German bank by code, name or BIC in the bank directory and the
// codes the user added by hand, and returns the chosen bank's code or BIC. It also brings the bank
// data up to date, from the maker's update service or from a file the user chose (an update
// archive or the central bank's bank-code file); new data is in use at once.
class TBLZForm : public TQUORForm
{
    Q_OBJECT

public:
    static constexpr int cHelpContext = 80;

    // pDatabase holds table BLZ; without an open one only the directory's banks are listed.
    explicit TBLZForm(const QSqlDatabase& pDatabase, QWidget* pParent = nullptr);
    ~TBLZForm() override;

    // The one form of the program, on the data module's connection; freed at the program's end.
    static TBLZForm* getInstance();
    static void FreeInstance();
    // The chosen bank's BIC (pReturnBIC) or bank code; empty when cancelled.
    static QString SearchForBankDialog(bool pReturnBIC);

    // The update service's address for the bank data.
    static QString UpdateAddress();

    // The list as it is now, and the bank of the selected row (empty without one).
    const TBankCodeList& BankList() const { return fList; }
    QString SelectedBLZ() const;
    QString SelectedBIC() const;
    int VisibleRowCount() const;

    // Filtering as the button does; an empty text is refused with a message.
    void btn_blzsuchClick();
    void btn_blzresetClick();
    void btn_blzupdateClick();
    void UpdateFromFileBtnClick();

    // Reads the bank list again (after an update).
    void LoadBankList();

    // Updates need no restart here: the new data is used at once. Kept for the callers that ask.
    bool fNeedRestartForUpdateBLZDLL = false;

    QLabel* Label1 = nullptr;
    QLineEdit* edt_blzsuch = nullptr;
    QPushButton* btn_blzsuch = nullptr;
    QPushButton* btn_blzreset = nullptr;
    QPushButton* btn_blzupdate = nullptr;
    QPushButton* UpdateFromFileBtn = nullptr;
    QTableView* dbg_blz = nullptr;
    QPushButton* btn_blzok = nullptr;
    QPushButton* btn_blzabb = nullptr;
    QPushButton* btn_blzhelp = nullptr;

protected:
    void showEvent(QShowEvent* pEvent) override;

private:
    void BuildLayout();
    // Runs a handler of a button: a failure is shown, never passed to Qt.
    void Guarded(void (TBLZForm::*pHandler)());

    QSqlDatabase fDatabase;
    TBankCodeList fList;
    TBankCodeModel* fModel = nullptr;
};
