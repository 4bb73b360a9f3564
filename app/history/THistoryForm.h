#pragma once

#include "ui/forms/TQUORForm.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <memory>

class QAction;
class QCheckBox;
class QDateEdit;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolButton;
class TDatamodBookings;
class THistoryStore;
class TRecordSet;
class TXDBGrid;

enum TAutoExecute : quint8
{
    aeNone,
    aeMandateCleaner
};

// What the program has done and the SEPA mandates it keeps: the executed bookings of one or more
// own accounts, filtered by completion date, search text and execution kind, which the user copies,
// exports, deletes or reopens as open bookings; and the mandates of the database, whose type and
// expiry the user changes and whose duplicates of one reference the mandate cleaner resolves.
// Works on the database directly; the caller reopens its own bookings after the window closes.
class THistoryForm : public TQUORForm
{
    Q_OBJECT

public:
    THistoryForm(const QSqlDatabase& pConnection, QWidget* pOwner = nullptr);
    ~THistoryForm() override;

    // Shows the window modally over the main window: its open bookings are read again before and
    // after, and pSetBusy(true) holds its grid and scroll handling off in between (also when the
    // window fails). pMandates opens the mandates tab; mandate changes drop the data module's
    // mandate cache.
    static void ShowFromMainWindow(TDatamodBookings& pDatamod, QWidget* pParent, bool pMandates,
                                   TAutoExecute pAutoExecute,
                                   const std::function<void(bool pBusy)>& pSetBusy);

    TAutoExecute AutoExecute() const { return fAutoExecute; }
    void SetAutoExecute(TAutoExecute pValue) { fAutoExecute = pValue; }
    // Before showing: which tab is active.
    void ShowMandatesTab();
    QTabWidget& PageControl() { return *PageControl1; }

    TXDBGrid& HistoryGrid() { return *dbg_history; }
    TXDBGrid& MandatesGrid() { return *dbg_mandates; }
    TRecordSet& HistoryDataSet() { return *History_ADODataSet; }
    TRecordSet& MandatesDataSet() { return *ADODataSetMandates; }
    // Fields left out of the history export.
    const QStringList& IgnoreCols() const { return fIgnoreCols; }

    // The history statements.
    void ApplyHistoryFilter();
    void ActionResetFilterExecute();
    QStringList GetAccountsFilter() const;
    // The selected rows as a fixed-width table, lines ending in CR LF.
    QString GetSelectionAsTextTable() const;
    void ActionCopyExecute();
    void ActionDeleteExecute();
    void ActionExportExecute();
    void ReopenSelectedBookings(const QString& pTargetAccount);

    // The mandates tab.
    void OpenMandatesQuery();
    void ApplyMandateFilter();
    void ActionMandatesDeleteExecute();
    void ActionMandatesExportExecute();
    void UpdateMandatesSetFRSTExecute();
    void UpdateMandateSetRCURExecute();
    void UpdateMandatesSetOOFFExecute();
    void UpdateMandateSetValidExpiryDateExecute();
    void ActionManateCleanerExecute();
    void UpdateFRSTActionState();
    QAction* FRSTAction() const { return UpdateMandatesSetFRST; }
    // The text a cell of the mandates grid shows.
    static QString MandateCellText(const QString& pField, const QVariant& pValue);

    // Mandates changed: the booking editor's mandate cache must be read again.
    std::function<void()> OnMandatesChanged;
    // Bookings of the data module changed (deleted): it reads its open bookings again.
    std::function<void()> OnBookingsChanged;

protected:
    void showEvent(QShowEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;

private:
    void BuildActions();
    QWidget* BuildHistoryTab();
    QWidget* BuildMandatesTab();
    void HideSurplusPurposeColumns();
    void BuildHeaderMenu();
    void FillAccountsMenu();
    void FillAccountsList();
    void PresetDateRange();
    void PageControl1Change();
    void UpdateActions();
    void OpenHistory(const QString& pStatement,
                     const QList<std::pair<QString, QVariant>>& pBindings);
    void SortHistory(int pLogicalIndex);
    QList<qint64> CollectSelectedIds(TXDBGrid& pGrid) const;
    // Runs a change of the selected mandates after the question; the grid is read again after.
    void ChangeSelectedMandates(const QString& pQuestion,
                                const std::function<void(const QList<qint64>&)>& pChange);
    void SelectMandateRecord(int pRecNo);
    QString GetMandateButtonHint(const TRecordSet& pDataSet) const;
    static bool CheckExistsAccountWithSEPA3_0AndDebitsEnabled();
    bool IsFRSTChangeBlocked() const;
    void MandatesChanged();
    QString AskExportFileName() const;
    // Asks for the file and writes the grid as a workbook or a separated text file.
    void ExportGrid(TXDBGrid& pGrid, const QStringList& pExcluded, int pHeaderKind);

    QSqlDatabase fConnection;
    std::unique_ptr<THistoryStore> fStore;
    std::unique_ptr<TRecordSet> History_ADODataSet;
    std::unique_ptr<TRecordSet> ADODataSetMandates;
    QStringList fIgnoreCols;
    TAutoExecute fAutoExecute = aeNone;
    bool fExistsAccountWithSEPA3_0AndDebitsEnabled = false;
    bool fShown = false;
    bool fFiltered = false;
    QString fSortField;
    bool fSortDescending = false;

    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheetHistory = nullptr;
    QWidget* TabSheetMandates = nullptr;
    TXDBGrid* dbg_history = nullptr;
    TXDBGrid* dbg_mandates = nullptr;
    QCheckBox* UseDateFilterPart = nullptr;
    QDateEdit* DateVon = nullptr;
    QDateEdit* DateBis = nullptr;
    QLineEdit* edt_historysuch = nullptr;
    QListWidget* CLB_Kind = nullptr;
    QCheckBox* CBAccount = nullptr;
    QListWidget* LBAccounts = nullptr;
    QPushButton* btn_historysuch = nullptr;
    QPushButton* Button6 = nullptr;
    QToolButton* ToolReOpen = nullptr;
    QMenu* PopupMenuHeader = nullptr;
    QMenu* PopupMenuAccounts = nullptr;
    QLineEdit* EdFilter2 = nullptr;
    QRadioButton* MandatesAll_RadioButton = nullptr;
    QRadioButton* MandatesAccount_RadioButton = nullptr;
    QRadioButton* MandatesOpen_RadioButton = nullptr;

    QAction* ActionMarkAll = nullptr;
    QAction* ActionDelete = nullptr;
    QAction* ActionOpen = nullptr;
    QAction* ActionExport = nullptr;
    QAction* ActionFilter = nullptr;
    QAction* ActionResetFilter = nullptr;
    QAction* ActionCopy = nullptr;
    QAction* ActionMandatesmarkAll = nullptr;
    QAction* ActionMandatesExport = nullptr;
    QAction* ActionMandatesDelete = nullptr;
    QAction* UpdateMandatesSetFRST = nullptr;
    QAction* UpdateMandateSetRCUR = nullptr;
    QAction* UpdateMandatesSetOOFF = nullptr;
};
