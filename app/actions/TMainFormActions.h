#pragma once

#include "payments/records/TFileType.h"
#include "payments/storage/TBookingAutocorrection.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QMenu;
class QTabWidget;
class QTimer;
class QToolBar;
class QToolButton;
class ICreditorAccountData;
class IMandateData;
class TMandateManager;
class IImportSettings;
class TAssetsUI;
class TChangePurposeDlg;
class TDatamodBookings;
class TDiscountForm;
class TErrorListForm;
class TFindReplaceDialog;
class TMainForm;
class TRecordSet;

// The main window's actions on the open bookings as a set and on the program: bulk changes of
// the selected bookings, discount, marking as done, deleting all, moving through the rows, search
// and replace, the automatic correction, the import entry points with their recent lists, backup
// and restore of the database, help, links and the debug switch. It puts them into the window's
// menus and tool bar, or into its tabbed tool bar when the ribbon option is on, and keeps them
// enabled as the bookings allow. The window owns it; the windows it shows are asked through
// replaceable functions, so tests answer them without a user.
class TMainFormActions : public QObject
{
    Q_OBJECT

public:
    TMainFormActions(TMainForm& pForm, TDatamodBookings& pDatamod, TAssetsUI& pAssets);
    ~TMainFormActions() override;

    QAction* Action(const QString& pObjectName) const;
    // The enabling rules; also run from a short timer while the window is open.
    void UpdateActions();

    // Bulk changes of the grid's selection.
    void ChangeExecutionDates();
    void ChangeSepaExecutionDates();
    void ChangeSepaType();
    void ChangePurpose();
    void Skonto();
    void MarkAsDone();
    void DeleteAllOpenBookingsAsked();
    void DeleteAllOpenBookings();
    void Navigate(int pWhere);

    // Search and replace: the delayed parts of the actions, and the search itself.
    void ShowFindDialog();
    void ShowReplaceDialog();
    // False when nothing (further) matches.
    bool FindNextBooking(const QString& pText, bool pWholeWord);
    void ReplaceCurrent(const QString& pText, const QString& pReplacement, bool pWholeWord);
    void ReplaceInAllBookings(const QString& pText, const QString& pReplacement, bool pWholeWord);
    TFindReplaceDialog* FindDialog() const;
    TFindReplaceDialog* ReplaceDialog() const;
    // The search field of the last match (index into TBookingSearch::SearchFields(), -1 none).
    int SearchField() const { return fSearchField; }

    // Automatic correction.
    void AutocorrectAllOpenBookingsAsked();
    void AutocorrectOpenBookings();
    void AutocorrectCurrentBooking();
    TErrorListForm& GetErrorDialog();

    // Imports.
    void ShowImportWizardForFileType(TFileType pFileType);
    void ShowImportWizard();
    // True when the wizard ran its import to the end.
    bool ImportWithStoredSettings(const std::shared_ptr<IImportSettings>& pSettings);
    void OpenRecentImport(const QString& pSource);
    void UpdateRecentlyUsedMenuEntries();
    void SetImportAccount(const std::shared_ptr<ICreditorAccountData>& pAccount);
    // The recent entries of a list: the application menu's (no type) or a typed action's.
    QStringList RecentCaptions(std::optional<TFileType> pFileType) const;

    // Tools and help.
    void BackupAccessDB();
    // pAsk false: the data module runs it because the database cannot be opened.
    void RestoreAccessDB(bool pAsk = true);
    void EnableDebug();
    void ShowHelpTopic(int pContext);
    void ShowContextHelp();
    void ApplyRibbonLayout(bool pUseRibbon);
    bool RibbonShown() const;
    QTabWidget* Ribbon() const { return fRibbon; }

    // How the windows of the actions are shown; tests answer them.
    std::function<bool(const QString& pCaption, const QString& pPrompt, QDate& pDate)> OnAskDate;
    std::function<int(const QString& pCaption, const QString& pPrompt, const QStringList& pItems)>
        OnAskChoice;
    std::function<int(TChangePurposeDlg&)> OnShowPurposeDialog;
    std::function<int(TDiscountForm&)> OnShowDiscountDialog;
    std::function<bool(const QList<TBookingCorrection>&)> OnConfirmCorrections;
    std::function<void(TErrorListForm&)> OnShowErrorList;
    // A match found: the booking editor selects it in its field. The grid already shows the row.
    std::function<void(const QString& pField, int pStart, int pLength)> OnShowMatch;
    // Opens a help page or a web address; the browser by default.
    std::function<void(const QString& pUrlOrFile)> OnOpen;

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    void BuildActions();
    void AddToMenus();
    void BuildContextMenu();
    void BuildRibbon();
    QAction* MakeAction(const char* pName, const QString& pText, const QKeySequence& pShortcut,
                        const QString& pHint, std::function<void()> pHandler);
    // Runs an action's handler; what it raises is shown and the window stays usable.
    void Guarded(const std::function<void()>& pHandler);
    // Runs pWork 300 ms later on the user-interface thread, unless the window is gone by then.
    void Delayed(std::function<void()> pWork);
    bool NotBusy() const;
    bool Exporting() const;
    void SetExporting(bool pExporting);
    QList<qint64> SelectedIds() const;
    // The frame of every bulk change: the grid unbound, the flag set, afterwards the bookings
    // read again on the same row, the grid bound and focused, the flag cleared.
    void BulkChange(const std::function<void()>& pChange);
    bool AskDate(const QString& pCaption, const QString& pPrompt, QDate& pDate);
    // A debit among pRows whose reference names a stored mandate of the current creditor.
    struct TMandateRow
    {
        TMandateManager& Mandates;
        std::shared_ptr<IMandateData> Mandate;
        QString Reference;
        QString IBAN;
        QDate MandateDate;
        qint64 ID;
    };
    void ForEachSelectedMandate(const QList<int>& pRows,
                                const std::function<void(const TMandateRow&)>& pChange);
    void FillRecentMenu(QMenu& pMenu, std::optional<TFileType> pFileType);
    // Runs the check of pRows' rows (all, or the current) and stores what the user confirms.
    void Autocorrect(bool pAll);
    void OpenInBrowser(const QString& pUrlOrFile);
    void ReattachDatasets();
    // Runs a backup or restore with the grid unbound; a failure is logged and counts as false.
    bool OnDatabaseFile(const QString& pContext, const std::function<bool()>& pOperation);
    QString CalculatorProgram() const;

    TMainForm& fForm;
    TDatamodBookings& fDatamod;
    TAssetsUI& fAssets;
    bool fBusy = false;
    bool fHasPrinter = false;
    int fSearchField = -1;
    int fSearchRow = -1;
    QPointer<TFindReplaceDialog> fFindDialog;
    QPointer<TFindReplaceDialog> fReplaceDialog;
    QPointer<TErrorListForm> fErrorDialog;
    QTabWidget* fRibbon = nullptr;
    QMenu* fRecentMenu = nullptr;
    QTimer* fUpdateTimer = nullptr;
    QList<QPair<QToolButton*, std::optional<TFileType>>> fImportButtons;
    // The classic tool bar's entries in their order, to put them back after the ribbon.
    QList<QAction*> fClassicToolBarActions;
    int fBookingListener = 0;
};
