#pragma once

#include "payments/storage/TDatasetIDList.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class TDatamodBookings;
class TXDBGrid;

// "Neue Buchung aus Vorlage erstellen": the templates of the current account in a grid with a
// filter, from which one or several are chosen to become bookings, or deleted.
class TVorlagenForm : public QDialog
{
    Q_OBJECT

public:
    TVorlagenForm(TDatamodBookings& pDatamod, QWidget* pParent = nullptr);

    int SelectionCount() const;
    bool UseOnlyAccountData() const;
    void SetUseOnlyAccountData(bool pValue);
    // The ids chosen when the window closed with OK, in selection order.
    const TDatasetIDList& IDList() const { return fIDList; }
    void ClearIDList() { fIDList.clear(); }
    void ShowAllTemplates();
    void FilterTemplates(const QString& pText);
    void RestoreSelection(int pRecNo);
    void UpdateLabels();
    // Deletes the selected templates.
    void ActionDeleteExecute();
    void SelectAll();
    TXDBGrid& Grid() const { return *dbg_vorlagen; }
    QLineEdit& Filter() const { return *EdFilter; }

    // Reloads the editor's templates after a delete.
    std::function<void()> OnTemplatesChanged;

    void FormShow();

protected:
    void showEvent(QShowEvent* pEvent) override;
    void done(int pResult) override;

private:
    TDatamodBookings& fDatamod;
    TDatasetIDList fIDList;
    QLabel* LaKontoName = nullptr;
    QLabel* lab_vorlganzahl = nullptr;
    QLineEdit* EdFilter = nullptr;
    QCheckBox* CBOnlyAccountData = nullptr;
    TXDBGrid* dbg_vorlagen = nullptr;
};
