/*
 * Lists the objects of one shell folder in two views, a flat tree for details and a list for
 * icons, which share one model and one selection model and sit in a stacked layout. Navigation
 * goes through Navigate, which moves the folder cursor, records history, tells the linked controls
 * and calls FullRefresh. FullRefresh fills the model, sorts it and starts watching the folder;
 * SmartRefresh merges changes into the rows, and OnChange applies single change notifications,
 * leaving bursts to a timer. Column sets, widths and sort state are kept per kind of folder, and
 * fUpdating and fIgnoreChanges guard fills and self-made selection changes against re-entry and
 * echo.
 */
#include "shell/list/TQuorShellList.h"

#include "core/log/TCommonMessageManager.h"
#include "core/paths/TQuorPathList.h"
#include "core/utils/TQuorFileOperation.h"
#include "shell/controls/TRenameRetry.h"
#include "shell/dialogs/TQuorShellColumnSelectionDialog.h"
#include "shell/list/TQuorBackgroundContextMenu.h"
#include "shellui/TShellContextMenu.h"
#include "shellui/TShellControlHelper.h"
#include "system/enum/TQuorSelectionList.h"
#include "system/shell/ENodewalkError.h"
#include "system/shell/TMultiObjects.h"
#include "system/shell/TNodewalk.h"
#include "system/shell/TPidlHistory.h"
#include "system/shell/TQuorItemIdList.h"
#include "system/shell/TQuorShellChangeNotifier.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QDrag>
#include <QDragMoveEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedLayout>
#include <QTimer>
#include <QTreeView>

namespace
{
// The list's two views hand the start of a drag to the list, which offers what its copy mode
// allows and leaves the rows to the change notifications afterwards.
template <typename TView> class TShellDragView : public TView
{
public:
    explicit TShellDragView(QWidget* pParent) : TView(pParent) {}
    // Set by the list's constructor to StartShellDrag; while it is empty no drag starts at all.
    std::function<void(QAbstractItemView*, Qt::DropActions)> OnStartDrag;

protected:
    // Replaces the view's own drag, so the list builds the drag data itself and reacts to the drop
    // result.
    void startDrag(Qt::DropActions pActions) override
    {
        if (OnStartDrag)
            OnStartDrag(this, pActions);
    }
};

// Changes applied one by one before a burst is left to one smart refresh.
constexpr int BurstLimit = 16;
// Lists above this size are read anew rather than compared.
constexpr int SmartRefreshLimit = 500;

// A lone "/" is kept because the size must be above 1: "/home/a/" becomes "/home/a", while "/"
// stays "/".
QString WithoutTrailingSlash(const QString& pPath)
{
    return pPath.size() > 1 && pPath.endsWith(u'/') ? pPath.chopped(1) : pPath;
}
} // namespace

// The default show options list network places, the recycle bin, files and shell names. The views,
// the layout, the notifier and both timers are children of the widget and go with it.
TQuorShellList::TQuorShellList(QWidget* pParent)
    : QWidget(pParent), fNodewalk(std::make_unique<TNodewalk>(this)),
      fHistory(std::make_unique<TPidlHistory>()), fModel(new TQuorShellListModel(this)),
      fReport(new TShellDragView<QTreeView>(this)), fIconView(new TShellDragView<QListView>(this)),
      fStack(new QStackedLayout(this)), fNotifier(new TQuorShellChangeNotifier(this)),
      fUpdateTimer(new QTimer(this)), fChangeTimer(new QTimer(this)),
      fShowOptions(soShowNethood | soShowRecycleBin | soShowFiles | soShowShellNames)
{
    // The main cursor shows no errors itself; Navigate and SetPath show them depending on
    // fShowErrorMessages.
    fNodewalk->ShowErrorMessages = false;
    fStack->setContentsMargins(0, 0, 0, 0);

    fReport->setModel(fModel);
    fReport->setRootIsDecorated(false);
    fReport->setItemsExpandable(false);
    fReport->setUniformRowHeights(true);
    fReport->setAllColumnsShowFocus(true);
    // The view's own sorting stays off: header clicks go to SetSortColumn, which sorts the model
    // and sets the indicator.
    fReport->setSortingEnabled(false);
    fReport->header()->setSortIndicatorShown(true);
    fReport->header()->setSectionsClickable(true);
    fReport->header()->setSectionsMovable(true);
    // The Name column cannot be dragged away from the first place.
    fReport->header()->setFirstSectionMovable(false);
    fReport->header()->setStretchLastSection(false);
    fReport->header()->setContextMenuPolicy(Qt::CustomContextMenu);
    fIconView->setModel(fModel);
    // Both views share the report's selection model, so a switch of view keeps the selection and
    // SelectedRows can always read it from fReport.
    fIconView->setSelectionModel(fReport->selectionModel());
    fIconView->setUniformItemSizes(true);
    // Batched layout in batches of 500 items lets a large folder be laid out in steps in the icon
    // view.
    fIconView->setLayoutMode(QListView::Batched);
    fIconView->setBatchSize(500);
    fIconView->setResizeMode(QListView::Adjust);
    fIconView->setWordWrap(true);
    for (QAbstractItemView* view :
         {static_cast<QAbstractItemView*>(fReport), static_cast<QAbstractItemView*>(fIconView)})
    {
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        // Renaming starts only on the edit key or a click on an already selected item; a double
        // click activates instead.
        view->setEditTriggers(QAbstractItemView::EditKeyPressed |
                              QAbstractItemView::SelectedClicked);
        view->setDragEnabled(true);
        view->setAcceptDrops(true);
        view->setDropIndicatorShown(true);
        view->setDragDropMode(QAbstractItemView::DragDrop);
        view->setDefaultDropAction(Qt::MoveAction);
        // Key presses, drags, paints, context menus and mouse buttons of both views and their
        // viewports pass through eventFilter.
        view->installEventFilter(this);
        view->viewport()->installEventFilter(this);
        // A program handler for double clicks replaces the default Activate, which enters folders
        // in the list and opens files.
        connect(view, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& pIndex) {
            if (OnDblClick)
                OnDblClick(pIndex.row());
            else
                Activate(pIndex.row());
        });
        fStack->addWidget(view);
    }
    fStack->setCurrentWidget(fReport);
    const auto startDrag = [this](QAbstractItemView* pView, Qt::DropActions pActions) {
        StartShellDrag(pView, pActions);
    };
    // The casts hold because both views were created as TShellDragView of exactly these types
    // above.
    static_cast<TShellDragView<QTreeView>*>(fReport)->OnStartDrag = startDrag;
    static_cast<TShellDragView<QListView>*>(fIconView)->OnStartDrag = startDrag;

    // A click on a header section sorts by that column, or reverses the order when it is already
    // the ascending sort column.
    connect(fReport->header(), &QHeaderView::sectionClicked, this, &TQuorShellList::SetSortColumn);
    connect(fReport->header(), &QHeaderView::customContextMenuRequested, this,
            [this](const QPoint& pPos) {
                ShowHeaderMenu(fReport->header()->viewport()->mapToGlobal(pPos));
            });
    // Selection changes the list makes itself inside fIgnoreChanges are not reported; all others
    // emit SelectionChanged and may inform the link.
    connect(fReport->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!fIgnoreChanges)
            NoteSelectionChanged();
    });
    // Single shot: a run of selection changes within fChangeDelay reaches the link once, with the
    // selection at the end of the run.
    fChangeTimer->setSingleShot(true);
    connect(fChangeTimer, &QTimer::timeout, this, &TQuorShellList::TellLinkSelection);
    // The model asks the list for check changes, renames, drops and path checks; the list answers
    // through these handlers.
    fModel->OnCheck = [this](int pRow, TQuorSelectionState pState) {
        return ToggleCheck(pRow, pState);
    };
    // The model's editor commits a typed name through RenameRow; false keeps the old name in the
    // row.
    fModel->OnRename = [this](int pRow, const QString& pName) { return RenameRow(pRow, pName); };
    // Emitted once a slow folder has been read; the list then restores the selection it held
    // meanwhile.
    connect(fModel, &TQuorShellListModel::ReadingFinished, this, &TQuorShellList::ReadingFinished);
    fModel->OnPathChecked = [this](int pRow, bool pFound) {
        if (OnListItemEvent)
            OnListItemEvent(pRow, pFound);
    };
    // Every cursor the list makes for a menu is a copy of this one and asks the same handler.
    fNodewalk->OnContextMenuSelect = [this](const QString& pCommand, bool& pExecute) {
        if (OnContextMenuSelect)
            OnContextMenuSelect(pCommand, pExecute);
    };
    // Called here so the starting font and hover behaviour come about the same way as a later
    // change through the setters.
    SetUseSystemFont(true);
    SetUseSystemStyles(true);
    fModel->OnDrop = [this](const QStringList& pFiles, Qt::DropAction pAction, int pRow) {
        return DropFiles(pFiles, pAction, pRow);
    };

    // Only the watched paths themselves are watched, not their subfolders; WatchFolder adds the
    // folder and its parent.
    fNotifier->SetRecursive(false);
    // An exception from change handling is logged and never leaves the notifier's callback.
    fNotifier->OnChange = [this](TQuorShellChangeNotifier*, TNotificationEvent pEvent,
                                 const QString& pPath1, const QString& pPath2) {
        try
        {
            OnChange(pEvent, pPath1, pPath2);
        }
        catch (const std::exception& e)
        {
            TCommonMessageManager::WriteDebug(QStringLiteral("TQuorShellList.OnChange: ") +
                                              QString::fromLocal8Bit(e.what()));
        }
    };
    // A one second single-shot timer gathers changes that are not applied one by one; FinishFill
    // and SmartRefresh later set it to 300 ms plus one per row, e.g. 1300 ms for 1000 rows.
    fUpdateTimer->setSingleShot(true);
    fUpdateTimer->setInterval(1000);
    connect(fUpdateTimer, &QTimer::timeout, this, &TQuorShellList::UpdateTick);

    // A new list shows the Computer folder.
    fNodewalk->SetSpecialFolder(SF_DRIVES);
    // The start folder is the first history entry, so going back ends here.
    fHistory->Add(fNodewalk->FolderIdList());
    FullRefresh();
}

TQuorShellList::~TQuorShellList()
{
    // Changes arriving while the list is torn down are dropped, and the notifier loses its handler
    // before the members go.
    fIgnoreChanges = true;
    fNotifier->OnChange = nullptr;
    if (fShellLink)
        fShellLink->UnregisterShellControl(this);
}

// ----- the link to other browsing controls ----------------------------------------------------

void TQuorShellList::SetShellLink(TQuorShellLink* pLink)
{
    // Nothing more happens when Relink answers false; otherwise the list watches the new link's
    // lifetime and refills.
    if (!TQuorShellLink::Relink(this, fShellLink, pLink))
        return;
    if (fShellLink)
    {
        // The link goes before the list when its owner goes first.
        connect(fShellLink, &QObject::destroyed, this, [this](QObject* pLink) {
            if (pLink == fShellLink)
                fShellLink = nullptr;
        });
    }
    FullRefresh();
}

// Called when a linked control shows a folder; a null list is ignored.
void TQuorShellList::PathChanged(const IItemIdListPtr& pPIDL)
{
    if (!pPIDL)
        return;
    const IItemIdListPtr current = fNodewalk->FolderIdList();
    // The folder is read again unless the same valid folder is already shown with rows; an empty
    // list is always refilled.
    if (current && !pPIDL->IsInvalid() && current->Equals(pPIDL, ilcExact) && Count() > 0)
        return;
    SetFolderIdList(pPIDL);
}

void TQuorShellList::FileChanged(const IItemIdListPtr& pFolderPIDL, const IItemIdListPtr& pFilePIDL)
{
    const IItemIdListPtr current = fNodewalk->FolderIdList();
    // Only a file of the shown folder is taken over, and only while the list has at most one row
    // selected.
    if (!pFolderPIDL || !pFilePIDL || !current || !current->Equals(pFolderPIDL, ilcExact) ||
        SelectedRows().size() > 1)
        return;
    // The last path segment is the row's name, e.g. "/home/a/b.txt" gives "b.txt".
    const QString name = pFilePIDL->Path().section(u'/', -1);
    const int row = fModel->RowOfName(name);
    if (row < 0)
        return;
    // The new selection is made inside fIgnoreChanges so it is not reported back to the link,
    // which would echo it.
    fIgnoreChanges = true;
    fReport->selectionModel()->clearSelection();
    SelectRow(row, true);
    fIgnoreChanges = false;
}

void TQuorShellList::Refresh(TRefreshLevel pLevel, const IItemIdListPtr&)
{
    // The folder argument is not used; the level alone decides what is refreshed.
    Refresh(pLevel);
}

// SelectionChanged is emitted always; the link hears of it at once when fChangeDelay is zero or
// less, otherwise once the timer, restarted on each change, runs out.
void TQuorShellList::NoteSelectionChanged()
{
    emit SelectionChanged();
    if (!fShellLink)
        return;
    if (fChangeDelay <= 0)
        TellLinkSelection();
    else
        fChangeTimer->start(fChangeDelay);
}

// Tells the link the folder and the first selected object; the file is null when nothing is
// selected or the row has no relative item list.
void TQuorShellList::TellLinkSelection()
{
    fChangeTimer->stop();
    if (!fShellLink)
        return;
    const QList<int> rows = SelectedRows();
    const IItemIdListPtr folder = fNodewalk->FolderIdList();
    IItemIdListPtr file;
    // Only the lowest selected row is passed, since SelectedRows answers in ascending order.
    if (!rows.isEmpty() && folder && fModel->Item(rows.first())->fRelative)
        file = folder->Concat(fModel->Item(rows.first())->fRelative);
    fShellLink->FileChanged(this, folder, file);
}

bool TQuorShellList::ShowsParentItem() const
{
    // The parent entry shows only when the list wants it and, with a link, when the link allows it
    // too.
    return fShowParentFolder && (!fShellLink || fShellLink->GetShowParentFolderItem());
}

// Copies each row's state from the link's selection list; only changed rows are repainted. Nothing
// happens without a link, a selection list or check boxes.
void TQuorShellList::UpdateCheckStates()
{
    TQuorSelectionList* selection = fShellLink ? fShellLink->GetSelectionList() : nullptr;
    if (!selection || !Checkboxes())
        return;
    for (int row = 0; row < Count(); ++row)
    {
        TQuorShellListItem* item = fModel->Item(row);
        // The parent row, rows without a path and disabled rows keep the state they have.
        if (item->fIsParent || item->fPath.isEmpty() || item->fCheckState == ssDisabled)
            continue;
        bool below = false;
        const TQuorSelectionState state = selection->IsPathSelected(item->fPath, below);
        if (state != item->fCheckState)
        {
            item->fCheckState = state;
            emit fModel->dataChanged(fModel->index(row, 0), fModel->index(row, 0),
                                     {Qt::CheckStateRole});
        }
    }
}

// When the clicked row is part of a multi selection, every selected row takes the new state;
// otherwise only that row does. Parent, disabled and unused rows and rows already in that state
// are skipped. The answer is true in every case.
bool TQuorShellList::ToggleCheck(int pRow, TQuorSelectionState pState)
{
    QList<int> rows{pRow};
    const QList<int> selected = SelectedRows();
    if (selected.size() > 1 && selected.contains(pRow))
        rows = selected;
    TQuorSelectionList* selection = fShellLink ? fShellLink->GetSelectionList() : nullptr;
    for (int row : rows)
    {
        TQuorShellListItem* item = fModel->Item(row);
        if (!item || item->fIsParent || item->fCheckState == ssDisabled ||
            item->fCheckState == ssUnused || item->fCheckState == pState)
            continue;
        // The item's state is set before the selection list and the signals, so listeners read the
        // new state.
        item->fCheckState = pState;
        if (selection && !item->fPath.isEmpty())
        {
            if (pState == ssChecked)
                selection->AddPathToSelection(item->fPath);
            else
                selection->RemovePathFromSelection(item->fPath);
        }
        emit fModel->dataChanged(fModel->index(row, 0), fModel->index(row, 0),
                                 {Qt::CheckStateRole});
        emit CheckStateChanged(row, item->fPath, pState);
    }
    // The other controls refresh their check boxes once, after all rows have changed.
    if (selection)
        fShellLink->Refresh(this, rfCheckboxes, nullptr);
    return true;
}

// ----- navigation -----------------------------------------------------------------------------

QString TQuorShellList::Path() const
{
    // An empty text marks a folder outside the file system, which Kind and SpecialFolder then
    // treat as a special folder.
    return WithoutTrailingSlash(fNodewalk->GetFolder());
}

void TQuorShellList::SetPath(const QString& pPath)
{
    // cleanPath collapses "a//b/../c" to "a/c" before the comparison; the same folder is read
    // again only when the list has at most one row.
    const QString wanted = WithoutTrailingSlash(QDir::cleanPath(pPath));
    if (wanted == Path() && Count() > 1)
        return;
    // A path that cannot be parsed gives a warning naming it, when error messages are on, and
    // leaves the list as it is.
    const IItemIdListPtr list = TQuorItemIdList::Parse(wanted, false);
    if (!list || list->IsInvalid())
    {
        if (fShowErrorMessages)
            QMessageBox::warning(
                this, QString(),
                QStringLiteral("Der Ordner „%1“ wurde nicht gefunden.").arg(wanted));
        return;
    }
    Navigate(list, false);
}

IItemIdListPtr TQuorShellList::FolderIdList() const
{
    return fNodewalk->FolderIdList();
}

// A null list does nothing; an invalid one empties the model without moving the cursor.
void TQuorShellList::SetFolderIdList(const IItemIdListPtr& pList)
{
    if (!pList)
        return;
    if (pList->IsInvalid())
    {
        fModel->Clear();
        return;
    }
    Navigate(pList, false);
}

TQuorShellFolder TQuorShellList::SpecialFolder() const
{
    const TQuorShellFolder folder = fNodewalk->GetSpecialFolder();
    // The cursor may report the Computer folder while it stands in a file system folder; a
    // non-empty folder path is then reported as a file system folder.
    if (folder == SF_DRIVES && !fNodewalk->GetFolder().isEmpty())
        return SF_FILESYSTEMFOLDER;
    return folder;
}

void TQuorShellList::SetSpecialFolder(TQuorShellFolder pFolder)
{
    Navigate(TQuorItemIdList::CreateForSpecialFolder(pFolder, true), false);
}

void TQuorShellList::Navigate(const IItemIdListPtr& pList, bool pFromHistory)
{
    // Widths are saved first because after the move KindState may point to another kind of folder.
    StoreColumnWidths();
    try
    {
        // A failed move is shown or swallowed, and the list still resets and refills with whatever
        // folder the cursor now stands on.
        fNodewalk->SetFolderIdList(pList);
    }
    catch (const ENodewalkError& e)
    {
        if (fShowErrorMessages)
            QMessageBox::warning(this, QString(), e.Message());
    }
    // Makes the next CreateColumns set the model's columns anew for the new folder.
    fColumnsCreated = false;
    AfterNavigation(pFromHistory);
    FullRefresh();
}

void TQuorShellList::AfterNavigation(bool pFromHistory)
{
    // The old folder's selection is cleared without reporting it to the link.
    fIgnoreChanges = true;
    fReport->selectionModel()->clearSelection();
    fIgnoreChanges = false;
    // Moves within the history add no entry, so going back and forward does not grow it.
    if (!pFromHistory)
        fHistory->Add(fNodewalk->FolderIdList());
    // The background menu belongs to one folder; the next right click builds it for the new one.
    delete fBackgroundMenu;
    fBackgroundMenu = nullptr;
    fOldSelection.clear();
    if (fShellLink)
        fShellLink->PathChanged(this, fNodewalk->FolderIdList());
    emit FolderChanged();
}

// Answers false at the root, when there is no parent, or when the hook refuses GOUP. After the
// move the folder just left is selected and focused in the parent.
bool TQuorShellList::GoUp()
{
    const IItemIdListPtr folder = fNodewalk->FolderIdList();
    if (!folder || folder->Depth() == 0)
        return false;
    const IItemIdListPtr parent = folder->GetParent();
    if (!parent)
        return false;
    if (OnBeforeShellCommand && !OnBeforeShellCommand(QStringLiteral("GOUP"), {parent->Path()}))
        return false;
    // The name of the folder being left, e.g. "b" for "/home/a/b".
    const QString left = WithoutTrailingSlash(fNodewalk->GetFolder()).section(u'/', -1);
    Navigate(parent, false);
    const int row = fModel->RowOfName(left);
    if (row >= 0)
        SelectRow(row, true);
    return true;
}

void TQuorShellList::MoveInHistory(int pDelta)
{
    // Negative deltas go back and positive ones forward; a move the history cannot make does
    // nothing, and zero does nothing either.
    if (pDelta == 0 || !fHistory->IsMovePossible(pDelta))
        return;
    if (pDelta < 0)
        fHistory->MoveBack(-pDelta);
    else
        fHistory->MoveForward(pDelta);
    // Flagged as coming from history so AfterNavigation adds no entry.
    Navigate(fHistory->CurrentItemIDList(), true);
}

// ----- filling --------------------------------------------------------------------------------

void TQuorShellList::FullRefresh()
{
    // Ignored while a fill is running. The notifier is paused and the timer stopped for the fill;
    // WatchFolder enables the notifier again.
    if (fUpdating > 0)
        return;
    ++fUpdating;
    emit FullRefreshStarted();
    fNotifier->SetEnabled(false);
    fUpdateTimer->stop();
    // The current selection by name, or the one still held from a slow read, is restored once the
    // rows are there.
    QStringList selection = SelectedFiles();
    if (selection.isEmpty())
        selection = fOldSelection;
    fNodewalk->SetFilter(fFilter);
    // Columns are built only when the details view is or will be shown. With OnCreateColumns the
    // program's columns are dropped and it adds them anew on each fill.
    if (fReport->isVisible() || fViewStyle == vsReport)
    {
        if (OnCreateColumns)
        {
            StoreColumnWidths();
            fCustomColumns.clear();
            fColumnsCreated = false;
            OnCreateColumns();
        }
        CreateColumns();
    }
    // The model may return before a slow folder has been read; IsReading below tells this case.
    fModel->Fill(*fNodewalk, fShowOptions, fShowFolders, ShowsParentItem());
    // The sort column and order kept for this kind of folder are applied to the new rows.
    Sort(KindState().fSortColumn, KindState().fReverse ? Qt::DescendingOrder : Qt::AscendingOrder);
    WatchFolder();
    --fUpdating;
    // The guard is released before this test, so change notifications are handled while a worker
    // still reads.
    if (fModel->IsReading())
    {
        // The objects of a slow folder arrive from a worker; the selection waits for them.
        fOldSelection = selection;
        return;
    }
    FinishFill(selection);
}

// Shared end of both fill paths. Resets the burst count and sets the update interval to 300 ms
// plus one per row, e.g. 800 ms for 500 rows.
void TQuorShellList::FinishFill(const QStringList& pSelection)
{
    UpdateCheckStates();
    if (!pSelection.isEmpty())
        SetSelectedFiles(pSelection);
    fBurst = 0;
    fUpdateTimer->setInterval(300 + Count());
    // A value greater than the column count fits every column to its contents; e.g. with 4
    // columns, 5 fits all, while 2 leaves ApplyAutoSizeColumn to stretch column 2 alone.
    if (fAutoSizeColumn > fModel->columnCount())
        AutoAdjustColumnWidths();
    emit Populated();
}

void TQuorShellList::ReadingFinished()
{
    // The held selection is cleared before FinishFill, so OnChange stops selecting those names as
    // they arrive.
    const QStringList selection = fOldSelection;
    fOldSelection.clear();
    FinishFill(selection);
}

// Merges the folder's current objects into the rows in place. Lists of more than 500 rows are read
// anew instead, unless an editor is open. Nothing happens during a fill or while a slow folder is
// still read.
void TQuorShellList::SmartRefresh()
{
    if (fUpdating > 0)
        return;
    emit SmartRefreshStarted();
    if (Count() > SmartRefreshLimit && !IsEditing())
    {
        FullRefresh();
        return;
    }
    if (fModel->IsReading())
        return;
    ++fUpdating;
    fNodewalk->SetFilter(fFilter);
    QStringList goneCut;
    // Merge also reports the names of rows that were marked as cut and are no longer there.
    fModel->Merge(*fNodewalk, fShowOptions, fShowFolders, &goneCut);
    // Cut objects that went were pasted elsewhere.
    if (!goneCut.isEmpty())
        NotifyOperation(sopCut | sopRemove, goneCut, QString());
    UpdateCheckStates();
    fBurst = 0;
    fUpdateTimer->setInterval(300 + Count());
    --fUpdating;
}

void TQuorShellList::Refresh(TRefreshLevel pLevel)
{
    // A level not listed here does nothing.
    switch (pLevel)
    {
    case rfFull:
        FullRefresh();
        return;
    case rfSmart:
        SmartRefresh();
        return;
    case rfCheckboxes:
        UpdateCheckStates();
        return;
    }
}

int TQuorShellList::UpdateInterval() const
{
    return fUpdateTimer->interval();
}

// Watching starts from scratch on each fill; with automatic refresh off or a folder outside the
// file system nothing is watched and the notifier stays disabled.
void TQuorShellList::WatchFolder()
{
    fNotifier->StopWatching();
    fNotifier->Clear();
    const QString folder = Path();
    if (fAutomaticRefresh && !folder.isEmpty())
    {
        fNotifier->AddPath(folder);
        // The parent tells when the shown folder itself goes or is renamed.
        const QString parent = folder.section(u'/', 0, -2);
        fNotifier->AddPath(parent.isEmpty() ? QStringLiteral("/") : parent);
        fNotifier->StartWatching();
    }
    fNotifier->SetEnabled(fAutomaticRefresh);
}

// Applies one notification. Changes to the shown folder itself move the list; changes inside it
// add, update or remove single rows. Anything beyond that only starts the timer for one smart
// refresh later.
void TQuorShellList::OnChange(int pEvent, const QString& pPath1, const QString& pPath2)
{
    // Nothing is applied during a fill, nor while the list changes rows or the selection itself.
    if (fIgnoreChanges || fUpdating > 0)
        return;
    const QString folder = Path();
    if (folder.isEmpty())
        return;
    const auto event = static_cast<TNotificationEvent>(pEvent);
    // True when the parent of pPath1 is the shown folder, e.g. "/home/a/x" in "/home/a".
    const bool inFolder = pPath1.section(u'/', 0, -2) == folder;
    const QString name = pPath1.section(u'/', -1);
    if (pPath1 == folder)
    {
        if (event == neFolderDelete)
        {
            // Up to the nearest folder that is still there.
            while (!Path().isEmpty() && !QFileInfo(Path()).isDir())
                if (!GoUp())
                    break;
        }
        else if (event == neFolderRename && !pPath2.isEmpty())
            SetPath(pPath2);
        return;
    }
    // Paths outside the folder are ignored, except a rename whose new path lies in it; that rename
    // then reaches the default case of the switch and starts the timer.
    if (!inFolder)
    {
        if ((event == neFileRename || event == neFolderRename) &&
            pPath2.section(u'/', 0, -2) == folder)
            ; // moved in from a neighbour: handled below as a change
        else
            return;
    }
    // With thumbnails on, changes to the Thumbs.db file are ignored.
    if (event == neFileChange && fThumbnails &&
        name.compare(QLatin1String("Thumbs.db"), Qt::CaseInsensitive) == 0)
        return;
    switch (event)
    {
    // A drive, media or share change refills at once and drops any pending timer run.
    case neDriveRemove:
    case neMediaRemove:
    case neNetShare:
        fUpdateTimer->stop();
        FullRefresh();
        return;
    case neFileCreate:
    case neFolderCreate:
    case neFileDelete:
    case neFolderDelete:
    case neFileChange:
    case neAttributesChange:
        break;
    // Renames and every other event are left to the timer's smart refresh.
    default:
        fUpdateTimer->start();
        return;
    }
    // A burst (a copy of many files) is read in one go once it has calmed down.
    if (++fBurst > BurstLimit)
    {
        fUpdateTimer->start();
        return;
    }
    // A deleted object's row goes by name without anything being read.
    if (event == neFileDelete || event == neFolderDelete)
    {
        fModel->Remove(name);
        return;
    }
    // A cursor made from the list's own cursor, with the list's filter, reads the single named
    // object.
    TNodewalk cursor(fNodewalk.get());
    cursor.SetFilter(fFilter);
    const bool wasThere = fModel->RowOfName(name) >= 0;
    if (fModel->AddOrUpdate(cursor, name, fShowOptions, fShowFolders))
    {
        const int row = fModel->RowOfName(name);
        // A row that is new is selected, without focus, when its name was part of the held
        // selection or when it came with a drop into this folder.
        if (!wasThere && (fOldSelection.removeAll(name) > 0 ||
                          (fSelectDropped && !fNamesBeforeDrop.contains(name))))
            SelectRow(row, false);
    }
}

// When the shown folder no longer exists, the list moves up to the nearest existing one instead of
// refreshing. After a drop, every row whose name was not there before is selected, which also
// catches names a collision gave.
void TQuorShellList::UpdateTick()
{
    fUpdateTimer->stop();
    const QString folder = Path();
    if (!folder.isEmpty() && !QFileInfo(folder).isDir())
    {
        while (!Path().isEmpty() && !QFileInfo(Path()).isDir())
            if (!GoUp())
                break;
        return;
    }
    SmartRefresh();
    if (fSelectDropped)
    {
        // What came with the drop, under whatever name a collision gave it.
        QStringList dropped;
        for (int row = 0; row < Count(); ++row)
            if (const TQuorShellListItem* item = fModel->Item(row);
                !item->fIsParent && !fNamesBeforeDrop.contains(item->fName))
                dropped << item->fName;
        fSelectDropped = false;
        fNamesBeforeDrop.clear();
        SetSelectedFiles(dropped);
    }
}

// True when an editor is open on the current index, or when the focus lies on a child of the
// current view such as an editor line.
bool TQuorShellList::IsEditing() const
{
    // A key the open editor passes on (Return, Escape) is the editor's, even while the window is
    // not the active one.
    if (CurrentView()->indexWidget(CurrentView()->currentIndex()))
        return true;
    const QWidget* focus = QApplication::focusWidget();
    return focus && focus != CurrentView() && CurrentView()->isAncestorOf(focus);
}

// ----- options --------------------------------------------------------------------------------

void TQuorShellList::SetFilter(const QString& pFilter)
{
    // Each option setter below refills only when its value really changes, unless noted.
    if (pFilter == fFilter)
        return;
    fFilter = pFilter;
    FullRefresh();
}

// Unpacks the flags into the single settings. With soNoFillOnStartup the model is emptied instead
// of filled as long as the widget was never shown.
void TQuorShellList::SetShowOptions(quint32 pValue)
{
    if (pValue == fShowOptions)
        return;
    fShowOptions = pValue;
    fShowErrorMessages = pValue & soShowErrorMessages;
    fNodewalk->ShowContextMenuOnTop = pValue & soShowContextMenuOnTop;
    fModel->SetAttributeColors(pValue & soColorCompressed, pValue & soColorEncrypted);
    if ((pValue & soNoFillOnStartup) && !fEverShown)
    {
        // Nothing is read until the program navigates or refreshes.
        fModel->Clear();
        return;
    }
    FullRefresh();
}

bool TQuorShellList::FileSystemOnly() const
{
    return fNodewalk->FileSystemOnly;
}

// Refills even when the value is the same as before.
void TQuorShellList::SetFileSystemOnly(bool pValue)
{
    fNodewalk->FileSystemOnly = pValue;
    FullRefresh();
}

bool TQuorShellList::ShowHidden() const
{
    return fShowOptions & soShowHidden;
}

void TQuorShellList::SetShowHidden(bool pValue)
{
    if (pValue == ShowHidden())
        return;
    // Sets or clears only the hidden bit and keeps all other show options.
    fShowOptions = pValue ? fShowOptions | soShowHidden : fShowOptions & ~quint32(soShowHidden);
    FullRefresh();
}

void TQuorShellList::SetShowFolders(bool pValue)
{
    if (pValue == fShowFolders)
        return;
    fShowFolders = pValue;
    FullRefresh();
}

void TQuorShellList::SetShowParentFolder(bool pValue)
{
    if (pValue == fShowParentFolder)
        return;
    fShowParentFolder = pValue;
    FullRefresh();
}

void TQuorShellList::SetAutomaticRefresh(bool pValue)
{
    if (pValue == fAutomaticRefresh)
        return;
    fAutomaticRefresh = pValue;
    // Only restarts watching; the rows are not read again.
    WatchFolder();
}

void TQuorShellList::SetReadOnly(bool pValue)
{
    // No refill; the flag is read by drops, keys, commands and the cursor for menus.
    fReadOnly = pValue;
    fModel->SetReadOnly(pValue);
}

void TQuorShellList::SetDetails(bool pValue)
{
    if (pValue == fDetails)
        return;
    fDetails = pValue;
    // Without details the report shows only the Name column, see CreateColumns.
    fColumnsCreated = false;
    FullRefresh();
}

// ----- views ----------------------------------------------------------------------------------

QAbstractItemView* TQuorShellList::CurrentView() const
{
    // The details view for vsReport; every other style uses the list view in icon or list mode.
    return fViewStyle == vsReport ? static_cast<QAbstractItemView*>(fReport) : fIconView;
}

void TQuorShellList::SetViewStyle(TViewStyle pStyle)
{
    // Small icons in rows are the list style.
    if (pStyle == vsSmallIcon)
        pStyle = vsList;
    if (pStyle == fViewStyle)
        return;
    // Widths are saved while the details view is still the current style, since StoreColumnWidths
    // does nothing in other styles.
    if (fViewStyle == vsReport)
        StoreColumnWidths();
    fViewStyle = pStyle;
    // Thumbnails stay on only in the icon style.
    if (pStyle != vsIcon)
        fThumbnails = false;
    ApplyViewStyle();
}

void TQuorShellList::SetThumbnails(bool pValue)
{
    fThumbnails = pValue;
    // Turning thumbnails on also switches to the icon style; turning them off keeps the style.
    if (pValue && fViewStyle != vsIcon)
    {
        if (fViewStyle == vsReport)
            StoreColumnWidths();
        fViewStyle = vsIcon;
    }
    ApplyViewStyle();
}

void TQuorShellList::SetShowExtraLargeIcons(bool pValue)
{
    fShowExtraLargeIcons = pValue;
    ApplyViewStyle();
}

void TQuorShellList::SetShowJumboIcons(bool pValue)
{
    fShowJumboIcons = pValue;
    ApplyViewStyle();
}

void TQuorShellList::ApplyViewStyle()
{
    // The current index is carried over the switch so the same row stays current in the new view.
    const QModelIndex current = CurrentView()->currentIndex();
    switch (fViewStyle)
    {
    case vsReport:
        fModel->SetViewMode(lvmSmallIcons);
        fStack->setCurrentWidget(fReport);
        CreateColumns();
        break;
    case vsIcon: {
        fModel->SetViewMode(fThumbnails ? lvmThumbnails : lvmLargeIcons);
        // The icon side is the thumbnail width, else 256 for jumbo, 96 for extra large and 48
        // otherwise; jumbo wins over extra large.
        const int side = fThumbnails            ? fModel->ThumbnailSize().width()
                         : fShowJumboIcons      ? 256
                         : fShowExtraLargeIcons ? 96
                                                : 48;
        fIconView->setViewMode(QListView::IconMode);
        fIconView->setFlow(QListView::LeftToRight);
        fIconView->setWrapping(true);
        fIconView->setIconSize(QSize(side, side));
        // The spacing leaves room for two lines of text below the picture.
        fIconView->setGridSize(QSize(side + fIconSpacing, side + fIconSpacing));
        fIconView->setMovement(QListView::Static);
        fStack->setCurrentWidget(fIconView);
        break;
    }
    case vsSmallIcon:
    case vsList:
        fModel->SetViewMode(lvmSmallIcons);
        fIconView->setViewMode(QListView::ListMode);
        fIconView->setFlow(fViewStyle == vsList ? QListView::TopToBottom : QListView::LeftToRight);
        fIconView->setWrapping(true);
        fIconView->setIconSize(QSize(16, 16));
        // Small icons flow left to right in cells of 220 by 22; the list style flows top to bottom
        // in cells fDefaultColumnWidth wide and 20 high, or sized by the view when that width is
        // negative.
        if (fViewStyle == vsSmallIcon)
            fIconView->setGridSize(QSize(220, 22));
        else
            fIconView->setGridSize(fDefaultColumnWidth >= 0 ? QSize(fDefaultColumnWidth, 20)
                                                            : QSize());
        fStack->setCurrentWidget(fIconView);
        break;
    }
    if (current.isValid())
        CurrentView()->setCurrentIndex(current);
}

void TQuorShellList::SetAutoSizeColumn(int pValue)
{
    // Stores the column to stretch and applies it at once.
    fAutoSizeColumn = pValue;
    ApplyAutoSizeColumn();
}

void TQuorShellList::SetDefaultColumnWidth(int pValue)
{
    fDefaultColumnWidth = pValue;
    ApplyViewStyle();
}

// Gives the chosen column the viewport width the others leave, at least 80 pixels: a 600 pixel
// viewport with columns of 200, 150 and 100, stretching the 150 one, makes it 150 + 600 - 450 =
// 300. Only in details style and for a column in range.
void TQuorShellList::ApplyAutoSizeColumn()
{
    if (fViewStyle != vsReport || fAutoSizeColumn < 0 || fAutoSizeColumn >= fModel->columnCount())
        return;
    int total = 0;
    for (int column = 0; column < fModel->columnCount(); ++column)
        total += fReport->columnWidth(column);
    const int width = fReport->columnWidth(fAutoSizeColumn) + fReport->viewport()->width() - total;
    fReport->setColumnWidth(fAutoSizeColumn, qMax(width, 80));
}

void TQuorShellList::AutoAdjustColumnWidths()
{
    // In list style the widest caption decides the cell width, 20 pixels over it and at least 70,
    // e.g. 130 for a 110 pixel name; a caption over 750 pixels gives 750 without the margin. In
    // details style each column fits its contents.
    if (fViewStyle == vsList)
    {
        int widest = 0;
        const QFontMetrics metrics = fIconView->fontMetrics();
        for (int row = 0; row < Count(); ++row)
            widest = qMax(widest, metrics.horizontalAdvance(
                                      fModel->index(row, 0).data(Qt::DisplayRole).toString()));
        SetDefaultColumnWidth(widest > 750 ? 750 : qMax(widest, 50) + 20);
    }
    else if (fViewStyle == vsReport)
        for (int column = 0; column < fModel->columnCount(); ++column)
            fReport->resizeColumnToContents(column);
    ApplyAutoSizeColumn();
}

void TQuorShellList::enterEvent(QEnterEvent* pEvent)
{
    QWidget::enterEvent(pEvent);
    // Tells the program the pointer entered the widget, after the base handling.
    if (OnMouseEnter)
        OnMouseEnter();
}

void TQuorShellList::leaveEvent(QEvent* pEvent)
{
    QWidget::leaveEvent(pEvent);
    // Tells the program the pointer left the widget, after the base handling.
    if (OnMouseLeave)
        OnMouseLeave();
}

void TQuorShellList::showEvent(QShowEvent* pEvent)
{
    QWidget::showEvent(pEvent);
    // Ends the hold of soNoFillOnStartup in SetShowOptions; showing itself reads nothing.
    fEverShown = true;
}

// Maps the drag position to a row and limits what the drop may do. OnShellDragOver hears only of a
// new row or new keys, and the copy mode chosen then holds for the moves in between. Without the
// handler the view handles the move alone. True only when the event was ignored and must not reach
// the view.
bool TQuorShellList::DragOver(QAbstractItemView* pView, QDragMoveEvent* pEvent,
                              const QPoint& pOffset)
{
    if (!OnShellDragOver)
        return false;
    // pOffset shifts view coordinates into the viewport's, where indexAt works.
    const QPoint at = pEvent->position().toPoint() - pOffset;
    const QModelIndex index = pView->indexAt(at);
    const TQuorShellListItem* item = fModel->Item(index.row());
    // A position without an item, such as the background, is row -1.
    const int row = item ? index.row() : -1;
    const Qt::KeyboardModifiers keys = pEvent->modifiers();
    if (row != fDragRow || keys != fDragKeys)
    {
        // The handler hears of a new target or new keys only, as a drop target hears of them.
        fDragRow = row;
        fDragKeys = keys;
        // Read-only lists and targets that are files start from cmNone; folders and the background
        // start from the list's copy mode.
        fDragCopyMode = fReadOnly || (item && !item->fIsFolder) ? cmNone : fCopyMode;
        OnShellDragOver(row, TQuorShellListModel::LocalFiles(pEvent->mimeData()), keys, at,
                        fDragCopyMode);
    }
    // When the proposed action is not allowed, the first allowed one of copy, move and link is set
    // instead; with none allowed the event is ignored.
    const Qt::DropActions allowed = CopyModeDropActions(fDragCopyMode);
    if (!(allowed & pEvent->proposedAction()))
    {
        if (!allowed)
        {
            pEvent->ignore();
            return true;
        }
        pEvent->setDropAction(allowed & Qt::CopyAction   ? Qt::CopyAction
                              : allowed & Qt::MoveAction ? Qt::MoveAction
                                                         : Qt::LinkAction);
    }
    return false;
}

void TQuorShellList::resizeEvent(QResizeEvent* pEvent)
{
    QWidget::resizeEvent(pEvent);
    // The stretched column is sized again to the new viewport width.
    ApplyAutoSizeColumn();
}

void TQuorShellList::SetIconSpacing(int pValue)
{
    // A negative spacing is taken as 0.
    fIconSpacing = qMax(0, pValue);
    ApplyViewStyle();
}

void TQuorShellList::SetUseSystemStyles(bool pValue)
{
    fUseSystemStyles = pValue;
    // Without them only the name of a row shows its selection and focus, and rows do not light
    // up under the pointer.
    fReport->setAllColumnsShowFocus(pValue);
    for (QAbstractItemView* view :
         {static_cast<QAbstractItemView*>(fReport), static_cast<QAbstractItemView*>(fIconView)})
    {
        // Mouse tracking and hover follow the flag in both views alike.
        view->setMouseTracking(pValue);
        view->viewport()->setAttribute(Qt::WA_Hover, pValue);
    }
}

void TQuorShellList::SetUseSystemFont(bool pValue)
{
    fUseSystemFont = pValue;
    // With the flag on, the widget takes the font TShellControlHelper applies.
    if (pValue)
    {
        QFont font;
        TShellControlHelper::ApplyExplorerFont(font);
        setFont(font);
    }
    else
        setAttribute(Qt::WA_SetFont, false);
}

void TQuorShellList::SetOleDragDrop(bool pValue)
{
    // Drag and drop of both views are turned on or off together.
    fOleDragDrop = pValue;
    for (QAbstractItemView* view :
         {static_cast<QAbstractItemView*>(fReport), static_cast<QAbstractItemView*>(fIconView)})
    {
        view->setDragEnabled(pValue);
        view->setAcceptDrops(pValue);
        view->setDragDropMode(pValue ? QAbstractItemView::DragDrop : QAbstractItemView::NoDragDrop);
    }
}

void TQuorShellList::SetShowOverlayIcons(bool pValue)
{
    // A change of overlay icons reads the folder again.
    if (pValue == ShowOverlayIcons())
        return;
    fModel->SetShowOverlayIcons(pValue);
    FullRefresh();
}

// ----- columns --------------------------------------------------------------------------------

QString TQuorShellList::ColumnKey(const TShellColumnId& pColumnId)
{
    // The key of a column in the width map: its fmtid as text, a slash and the pid, e.g. a pid of
    // 5 ends the key in "/5".
    return pColumnId.fmtid.toString() + u'/' + QString::number(pColumnId.pid);
}

TQuorShellFolder TQuorShellList::Kind() const
{
    // Every folder of the file system shares one set of columns.
    return fNodewalk->GetFolder().isEmpty() ? fNodewalk->GetSpecialFolder() : SF_FILESYSTEMFOLDER;
}

TQuorShellList::TKindState& TQuorShellList::KindState()
{
    // This kind's state; CreateColumns fills it on first use, marked by fInitialized.
    return fKinds[static_cast<int>(Kind())];
}

QList<TShellColumnId> TQuorShellList::DefaultColumns() const
{
    // Columns the folder turns on by default and does not hide, in the folder's order; when none
    // qualify, Name, write time, type and size.
    QList<TShellColumnId> columns;
    for (int number = 0; number < fNodewalk->ColumnCount(); ++number)
    {
        const quint32 state = fNodewalk->GetDefaultColumnState(number);
        if ((state & SHCOLSTATE_ONBYDEFAULT) && !(state & SHCOLSTATE_HIDDEN))
            columns << fNodewalk->GetShColumnIdFromColumnNumber(number);
    }
    if (columns.isEmpty())
        columns << TShellColumns::Name() << TShellColumns::WriteTime()
                << TShellColumns::ElementType() << TShellColumns::Size();
    return columns;
}

void TQuorShellList::CreateColumns()
{
    // On the first use of a kind every folder column gets a width of at least 60 pixels, stored
    // negative for columns not shown, so ShowColumn finds the width later; e.g. a hidden column of
    // 40 is stored as -60.
    TKindState& state = KindState();
    if (!state.fInitialized)
    {
        state.fInitialized = true;
        state.fColumns = DefaultColumns();
        for (int number = 0; number < fNodewalk->ColumnCount(); ++number)
        {
            int width = 0;
            fNodewalk->GetColumnInfo(number, width);
            const TShellColumnId key = fNodewalk->GetShColumnIdFromColumnNumber(number);
            width = qMax(width, 60);
            state.fWidths.insert(ColumnKey(key), state.fColumns.contains(key) ? width : -width);
        }
    }
    // Without details only Name is shown; with details the program's columns are merged into the
    // kind's columns.
    QList<TShellColumnId> columns =
        fDetails ? WithCustomColumns(state.fColumns) : QList{TShellColumns::Name()};
    // The model's columns are replaced only when a rebuild was asked for or the set differs; the
    // header's order is then reset as well.
    if (!fColumnsCreated || columns != fModel->Columns())
    {
        fModel->SetColumns(columns);
        // The kept order is the model's order now; a drag the header still remembers would
        // shuffle it again.
        QHeaderView* header = fReport->header();
        // Going through logical indexes in order puts each at its own place, e.g. logical 0
        // standing at visual 2 is moved to 0 first.
        for (int logical = 0; logical < header->count(); ++logical)
            if (const int visual = header->visualIndex(logical); visual != logical)
                header->moveSection(visual, logical);
    }
    // Widths are applied every time, also when the model's columns stayed the same.
    fColumnsCreated = true;
    ApplyColumnWidths();
    ApplyAutoSizeColumn();
}

// Pinned visible program columns go in by ascending fFixedPosition, each clamped between 1 and the
// current count, so Name stays first and a too large pin appends; unpinned visible ones follow at
// the end in order of adding. E.g. Name, Size, Date with a pin at 1 gives Name, pin, Size, Date.
QList<TShellColumnId>
TQuorShellList::WithCustomColumns(const QList<TShellColumnId>& pShellColumns) const
{
    QList<TShellColumnId> columns = pShellColumns;
    QList<const TCustomColumn*> pinned;
    for (const TCustomColumn& custom : fCustomColumns)
        if (custom.fVisible && custom.fFixedPosition >= 0)
            pinned << &custom;
    // The stable sort keeps the order of adding among equal pins.
    std::stable_sort(pinned.begin(), pinned.end(), [](const auto* pA, const auto* pB) {
        return pA->fFixedPosition < pB->fFixedPosition;
    });
    // The Name column stays first whatever a pin says.
    for (const TCustomColumn* custom : pinned)
        columns.insert(qBound(1, custom->fFixedPosition, int(columns.size())), custom->fId);
    for (const TCustomColumn& custom : fCustomColumns)
        if (custom.fVisible && custom.fFixedPosition < 0)
            columns << custom.fId;
    return columns;
}

TQuorShellList::TCustomColumn* TQuorShellList::CustomColumn(const TShellColumnId& pColumnId)
{
    // The program column with this id, or null when the id belongs to a folder column.
    for (TCustomColumn& custom : fCustomColumns)
        if (custom.fId == pColumnId)
            return &custom;
    return nullptr;
}

// The id is made from the number of program columns before this one; a width of 0 or less becomes
// 120. When columns exist already they are rebuilt with the new one, after the current widths are
// saved.
TShellColumnId TQuorShellList::AddCustomColumn(const QString& pCaption, int pWidth, int pPosition)
{
    TCustomColumn custom;
    custom.fId = TShellColumns::CreateCustomId(quint32(fCustomColumns.size()));
    custom.fCaption = pCaption;
    custom.fWidth = pWidth > 0 ? pWidth : 120;
    custom.fFixedPosition = pPosition;
    fCustomColumns << custom;
    fModel->SetCustomColumnCaption(custom.fId, pCaption);
    if (fColumnsCreated)
    {
        StoreColumnWidths();
        fColumnsCreated = false;
        CreateColumns();
    }
    return custom.fId;
}

void TQuorShellList::SetItemText(int pRow, const TShellColumnId& pColumnId, const QString& pText)
{
    // Sets the text of a program column in one row; the model keeps it.
    fModel->SetCustomText(pRow, pColumnId, pText);
}

void TQuorShellList::ApplyColumnWidths()
{
    // Program columns take their own width. Others take the stored width: a positive one as it is,
    // a negative one (hidden) by its size, a missing one as 120.
    const TKindState& state = KindState();
    const QList<TShellColumnId>& columns = fModel->Columns();
    for (int i = 0; i < columns.size(); ++i)
    {
        if (const TCustomColumn* custom = CustomColumn(columns[i]))
        {
            fReport->setColumnWidth(i, custom->fWidth);
            continue;
        }
        const int width = state.fWidths.value(ColumnKey(columns[i]), 0);
        fReport->setColumnWidth(i, width > 0 ? width : (width < 0 ? -width : 120));
    }
}

// Saves the widths and the visual order of the details view into the kind's state; program columns
// keep their width in their own entry and stay out of the order. Zero widths are not stored.
void TQuorShellList::StoreColumnWidths()
{
    if (!fColumnsCreated || fViewStyle != vsReport)
        return;
    TKindState& state = KindState();
    const QList<TShellColumnId>& columns = fModel->Columns();
    QList<TShellColumnId> ordered;
    for (int visual = 0; visual < columns.size(); ++visual)
    {
        // Walking by visual position records the order the user dragged the columns into.
        const int logical = fReport->header()->logicalIndex(visual);
        if (logical < 0 || logical >= columns.size())
            continue;
        const int width = fReport->columnWidth(logical);
        if (TCustomColumn* custom = CustomColumn(columns[logical]))
        {
            if (width > 0)
                custom->fWidth = width;
            continue;
        }
        ordered << columns[logical];
        if (width > 0)
            state.fWidths.insert(ColumnKey(columns[logical]), width);
    }
    // The order replaces fColumns only in details mode and with as many folder columns as before,
    // so a header that lacks some columns does not drop them.
    if (fDetails && ordered.size() == state.fColumns.size())
        state.fColumns = ordered;
}

int TQuorShellList::GetColumnPosition(const TShellColumnId& pColumnId) const
{
    const int logical = static_cast<int>(fModel->Columns().indexOf(pColumnId));
    // The visual position of a column, or -1 when the model does not have it; a visible column is
    // one in the model.
    return logical < 0 ? -1 : fReport->header()->visualIndex(logical);
}

bool TQuorShellList::IsColumnVisible(const TShellColumnId& pColumnId) const
{
    return GetColumnPosition(pColumnId) >= 0;
}

QList<TShellColumnId> TQuorShellList::GetVisibleColumns() const
{
    QList<TShellColumnId> visible;
    const QList<TShellColumnId>& columns = fModel->Columns();
    for (int visual = 0; visual < columns.size(); ++visual)
    {
        const int logical = fReport->header()->logicalIndex(visual);
        if (logical >= 0 && logical < columns.size())
            visible << columns[logical];
    }
    return visible;
}

int TQuorShellList::ColumnWidth(const TShellColumnId& pColumnId) const
{
    const int logical = static_cast<int>(fModel->Columns().indexOf(pColumnId));
    // -1 when the model does not have the column.
    return logical < 0 ? -1 : fReport->columnWidth(logical);
}

void TQuorShellList::SetColumnWidth(const TShellColumnId& pColumnId, int pWidth)
{
    const int logical = static_cast<int>(fModel->Columns().indexOf(pColumnId));
    // A column the model does not have is ignored.
    if (logical >= 0)
        fReport->setColumnWidth(logical, pWidth);
}

// Answers the column's visual position, or -1 when the folder does not know it. Program columns
// are only made visible again.
int TQuorShellList::ShowColumn(const TShellColumnId& pColumnId)
{
    if (const int position = GetColumnPosition(pColumnId); position >= 0)
        return position;
    if (TCustomColumn* custom = CustomColumn(pColumnId))
    {
        StoreColumnWidths();
        custom->fVisible = true;
        fColumnsCreated = false;
        CreateColumns();
        return GetColumnPosition(pColumnId);
    }
    const int number = fNodewalk->GetIndexOfShColumnId(pColumnId);
    if (number < 0)
        return -1;
    StoreColumnWidths();
    TKindState& state = KindState();
    // Columns stand in the folder's order of its columns; the user's order of the others stays.
    int insertAt = static_cast<int>(state.fColumns.size());
    // A folder column goes before the first column after Name that comes later in the folder's
    // order: showing column 3 among 0, 2, 5 gives 0, 2, 3, 5.
    for (int i = 1; i < state.fColumns.size(); ++i)
        if (fNodewalk->GetIndexOfShColumnId(state.fColumns[i]) > number)
        {
            insertAt = i;
            break;
        }
    state.fColumns.insert(insertAt, pColumnId);
    const int remembered = state.fWidths.value(ColumnKey(pColumnId), 0);
    // A remembered hidden width is reused; without one the folder's width is used, at least 60. A
    // positive remembered width stays as it is.
    if (remembered <= 0)
    {
        int width = -remembered;
        if (width == 0)
            fNodewalk->GetColumnInfo(number, width);
        state.fWidths.insert(ColumnKey(pColumnId), qMax(width, 60));
    }
    fColumnsCreated = false;
    CreateColumns();
    if (OnAfterShellColumnChanged)
        OnAfterShellColumnChanged(pColumnId, scAdded);
    return GetColumnPosition(pColumnId);
}

// Answers -2 for Name, which cannot be hidden, -3 for a column not shown, and -1 once it is
// hidden.
int TQuorShellList::HideColumn(const TShellColumnId& pColumnId)
{
    if (pColumnId == TShellColumns::Name())
        return -2;
    if (!IsColumnVisible(pColumnId))
        return -3;
    StoreColumnWidths();
    TCustomColumn* custom = CustomColumn(pColumnId);
    if (custom)
        // The program's column stays with its texts and its width, only out of sight.
        custom->fVisible = false;
    else
    {
        TKindState& state = KindState();
        const QString key = ColumnKey(pColumnId);
        // The width is kept as a negative value, 100 when none was stored, so ShowColumn can
        // restore it.
        state.fWidths.insert(key, -qAbs(state.fWidths.value(key, 100)));
        state.fColumns.removeAll(pColumnId);
    }
    fColumnsCreated = false;
    CreateColumns();
    // Only folder columns are reported to OnAfterShellColumnChanged.
    if (!custom && OnAfterShellColumnChanged)
        OnAfterShellColumnChanged(pColumnId, scRemoved);
    return -1;
}

int TQuorShellList::SetColumnVisibility(const TShellColumnId& pColumnId, bool pVisible)
{
    return pVisible ? ShowColumn(pColumnId) : HideColumn(pColumnId);
}

void TQuorShellList::ResetColumns()
{
    // Forgets this kind's columns, widths and sort, so the next CreateColumns starts from the
    // folder's defaults; every program column becomes visible again.
    fKinds.remove(static_cast<int>(Kind()));
    for (TCustomColumn& custom : fCustomColumns)
        custom.fVisible = true;
    fColumnsCreated = false;
    CreateColumns();
}

// One checkable entry per folder column with a caption, skipping repeated captions; Name is
// checked but disabled. Program columns follow, then an entry for the column dialog. The caller
// owns the menu.
std::unique_ptr<QMenu> TQuorShellList::CreateHeaderMenu()
{
    auto menu = std::make_unique<QMenu>(this);
    QStringList captions;
    const TKindState& state = KindState();
    for (int number = 0; number < fNodewalk->ColumnCount(); ++number)
    {
        const TShellColumnId key = fNodewalk->GetShColumnIdFromColumnNumber(number);
        const QString caption = key == TShellColumns::Name() ? QStringLiteral("Name")
                                                             : fNodewalk->GetColumnText(key, true);
        if (caption.isEmpty() || captions.contains(caption))
            continue;
        // Columns the folder hides by default are offered only while shown.
        const quint32 columnState = fNodewalk->GetDefaultColumnState(number);
        // A column with no default state or hidden by default is offered only while it is in the
        // kind's columns.
        if ((columnState == 0 || (columnState & SHCOLSTATE_HIDDEN)) &&
            !state.fColumns.contains(key))
            continue;
        captions << caption;
        QAction* action = menu->addAction(caption);
        action->setCheckable(true);
        action->setChecked(IsColumnVisible(key));
        action->setEnabled(key != TShellColumns::Name());
        // A refused change puts the check mark back with signals blocked, so this handler does not
        // run again for it.
        connect(action, &QAction::toggled, this, [this, key, action](bool pChecked) {
            if (OnBeforeShellColumnChanged && !OnBeforeShellColumnChanged(key, pChecked))
            {
                const QSignalBlocker blocker(action);
                action->setChecked(!pChecked);
                return;
            }
            SetColumnVisibility(key, pChecked);
        });
    }
    for (const TCustomColumn& custom : fCustomColumns)
    {
        QAction* action = menu->addAction(custom.fCaption);
        action->setCheckable(true);
        action->setChecked(custom.fVisible);
        const TShellColumnId key = custom.fId;
        connect(action, &QAction::toggled, this, [this, key, action](bool pChecked) {
            if (OnBeforeShellColumnChanged && !OnBeforeShellColumnChanged(key, pChecked))
            {
                const QSignalBlocker blocker(action);
                action->setChecked(!pChecked);
                return;
            }
            SetColumnVisibility(key, pChecked);
        });
    }
    menu->addSeparator();
    QAction* more = menu->addAction(QStringLiteral("Weitere..."));
    connect(more, &QAction::triggered, this, &TQuorShellList::ChooseAdditionalColumns);
    return menu;
}

void TQuorShellList::ShowHeaderMenu(const QPoint& pGlobalPos)
{
    // Only when header menus are on and the details are shown.
    if (!fShowHeaderContextMenu || !fDetails)
        return;
    std::unique_ptr<QMenu> menu = CreateHeaderMenu();
    menu->exec(pGlobalPos);
}

void TQuorShellList::ChooseAdditionalColumns()
{
    TQuorShellColumnSelectionDialog dialog(this);
    dialog.SetFolderIdList(FolderIdList());
    // The folder does not know the program's columns nor the drive column of our own.
    for (const TCustomColumn& custom : fCustomColumns)
        dialog.AddCustomColumn(custom.fId, custom.fCaption);
    const TShellColumnId drive = TShellColumns::QuorDriveListFreePercentage();
    if (const int column = fModel->ColumnOf(drive); column >= 0)
        dialog.AddCustomColumn(drive, fModel->ColumnCaption(column));
    // The dialog starts with the visible columns selected. Afterwards deselected columns are
    // hidden before selected ones are shown, and a column already shown keeps its place.
    dialog.SelectedColumns() = GetVisibleColumns();
    if (!dialog.Execute(this))
        return;
    for (const TShellColumnId& key : dialog.DeselectedColumns())
        HideColumn(key);
    for (const TShellColumnId& key : dialog.SelectedColumns())
        ShowColumn(key);
}

// ----- sorting --------------------------------------------------------------------------------

void TQuorShellList::SetSortColumn(int pColumn)
{
    // An out of range column falls back to Name. A click on the current sort column while it is
    // ascending makes it descending; every other click sorts ascending.
    if (pColumn < 0 || pColumn >= fModel->columnCount())
        pColumn = 0;
    const bool reverse = pColumn == SortColumn() && !ReverseSortOrder();
    KindState().fSortColumn = pColumn;
    KindState().fReverse = reverse;
    Sort(pColumn, reverse ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void TQuorShellList::SetReverseSortOrder(bool pValue)
{
    KindState().fReverse = pValue;
    Sort(SortColumn(), pValue ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void TQuorShellList::Sort(int pColumn, Qt::SortOrder pOrder)
{
    // OnSort hears before and after; the header indicator shows the order the model ended with.
    if (OnSort)
        OnSort(ssBeforeSort);
    fModel->sort(pColumn, pOrder);
    fReport->header()->setSortIndicator(pColumn, fModel->SortOrder());
    if (OnSort)
        OnSort(ssAfterSort);
}

void TQuorShellList::SetOnCompare(
    std::function<void(const TQuorShellListItem& pItem1, const TQuorShellListItem& pItem2,
                       int& pCompare)>
        pHandler)
{
    // A new compare handler re-sorts at once in the current order.
    fModel->OnCompare = std::move(pHandler);
    Sort(SortColumn(), fModel->SortOrder());
}

// ----- items and selection --------------------------------------------------------------------

QString TQuorShellList::GetFullPath(int pRow) const
{
    const TQuorShellListItem* item = fModel->Item(pRow);
    // Empty for a row that does not exist.
    return item ? item->fPath : QString();
}

bool TQuorShellList::IsFolder(int pRow) const
{
    const TQuorShellListItem* item = fModel->Item(pRow);
    return item && item->fIsFolder;
}

TQuorSelectionState TQuorShellList::GetItemSelectionState(int pRow) const
{
    const TQuorShellListItem* item = fModel->Item(pRow);
    // ssUnused for a row that does not exist.
    return item ? item->fCheckState : ssUnused;
}

void TQuorShellList::SetItemSelectionState(int pRow, TQuorSelectionState pState)
{
    // The parent row is never changed. Checked and unchecked go through the model's SetCheckState;
    // other states are stored directly and only repainted.
    if (TQuorShellListItem* item = fModel->Item(pRow); item && !item->fIsParent)
    {
        if (pState == ssChecked || pState == ssUnChecked)
            fModel->SetCheckState(pRow, pState);
        else
        {
            item->fCheckState = pState;
            emit fModel->dataChanged(fModel->index(pRow, 0), fModel->index(pRow, 0));
        }
    }
}

// Rows of the report's selection, which both views share, without the parent row, in ascending
// order.
QList<int> TQuorShellList::SelectedRows() const
{
    QList<int> rows;
    for (const QModelIndex& index : fReport->selectionModel()->selectedRows())
        if (const TQuorShellListItem* item = fModel->Item(index.row()); item && !item->fIsParent)
            rows << index.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

QStringList TQuorShellList::SelectedFiles() const
{
    QStringList names;
    for (int row : SelectedRows())
        names << fModel->Item(row)->fName;
    return names;
}

QStringList TQuorShellList::SelectedPaths() const
{
    QStringList paths;
    for (int row : SelectedRows())
        if (!fModel->Item(row)->fPath.isEmpty())
            paths << fModel->Item(row)->fPath;
    return paths;
}

// Negative sizes count as 0 in the sum.
qint64 TQuorShellList::SelectedFilesSize() const
{
    qint64 size = 0;
    for (int row : SelectedRows())
        size += qMax<qint64>(fModel->Item(row)->fSize, 0);
    return size;
}

// Replaces the selection by the named rows, skipping unknown names; the last found row becomes
// current and is scrolled to. The change is reported once at the end rather than by the selection
// signal.
void TQuorShellList::SetSelectedFiles(const QStringList& pNames)
{
    fIgnoreChanges = true;
    QItemSelection selection;
    int last = -1;
    for (const QString& name : pNames)
    {
        const int row = fModel->RowOfName(name);
        if (row < 0)
            continue;
        selection.select(fModel->index(row, 0), fModel->index(row, fModel->columnCount() - 1));
        last = row;
    }
    fReport->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect |
                                                     QItemSelectionModel::Rows);
    if (last >= 0)
    {
        fReport->selectionModel()->setCurrentIndex(fModel->index(last, 0),
                                                   QItemSelectionModel::NoUpdate);
        CurrentView()->scrollTo(fModel->index(last, 0));
    }
    fIgnoreChanges = false;
    NoteSelectionChanged();
}

// Adds the row to the selection without clearing others; with pFocus it also becomes current and
// is scrolled to. An invalid row does nothing.
void TQuorShellList::SelectRow(int pRow, bool pFocus)
{
    const QModelIndex index = fModel->index(pRow, 0);
    if (!index.isValid())
        return;
    fReport->selectionModel()->select(index,
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    if (pFocus)
    {
        fReport->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        CurrentView()->scrollTo(index);
    }
}

void TQuorShellList::SelectAll()
{
    CurrentView()->selectAll();
    CurrentView()->setFocus();
}

// Case-insensitive search of captions from pStartRow clamped into range, or the row after it when
// not inclusive; pPartial matches a prefix. Each row is tried at most once: with 5 rows, start 4,
// not inclusive and wrapping, rows 0 to 4 are tried, and without wrapping none is.
int TQuorShellList::FindCaption(int pStartRow, const QString& pValue, bool pPartial,
                                bool pInclusive, bool pWrap) const
{
    const int count = Count();
    if (count == 0 || pValue.isEmpty())
        return -1;
    int row = qBound(0, pStartRow, count - 1) + (pInclusive ? 0 : 1);
    for (int seen = 0; seen < count; ++seen, ++row)
    {
        if (row >= count)
        {
            if (!pWrap)
                break;
            row = 0;
        }
        // The caption the row shows, read now if it was never shown.
        const QString caption = fModel->index(row, 0).data(Qt::DisplayRole).toString();
        if (pPartial ? caption.startsWith(pValue, Qt::CaseInsensitive)
                     : caption.compare(pValue, Qt::CaseInsensitive) == 0)
            return row;
    }
    return -1;
}

TQuorShellFolder TQuorShellList::IsSpecialObject(int pRow) const
{
    // SF_INVALID when the row has no item list.
    const IItemIdListPtr list = fModel->AbsoluteItemIdList(pRow);
    return list ? list->SpecialFolder() : SF_INVALID;
}

// Opens the editor on the first selected row when the model allows editing and the list is not
// read-only.
void TQuorShellList::EditSelected()
{
    const QList<int> rows = SelectedRows();
    if (rows.isEmpty() || fReadOnly)
        return;
    const QModelIndex index = fModel->index(rows.first(), 0);
    if (!(fModel->flags(index) & Qt::ItemIsEditable))
        return;
    CurrentView()->setCurrentIndex(index);
    CurrentView()->edit(index);
    // The name without its extension is what is usually changed.
    if (QWidget* focus = QApplication::focusWidget())
        if (auto* line = qobject_cast<QLineEdit*>(focus))
        {
            const QString text = line->text();
            const int dot = text.lastIndexOf(u'.');
            // Files get the text up to the last dot selected, e.g. "report" of "report.txt";
            // folders and names like ".profile" get all of it.
            line->setSelection(0, dot > 0 && !IsFolder(rows.first()) ? dot : text.size());
        }
}

// Renames through a cursor on the row's object. On failure the editor opens again with the typed
// name and the row keeps the old one. On success the old row goes, the object is read again under
// name as it stands after RenameObject, and that row is selected.
bool TQuorShellList::RenameRow(int pRow, const QString& pNewName)
{
    const TQuorShellListItem* item = fModel->Item(pRow);
    if (!item || item->fIsParent)
        return false;
    const QString oldName = item->fName;
    const QString oldPath = item->fPath;
    TNodewalk cursor(fNodewalk.get());
    QString name = pNewName;
    bool renamed = false;
    try
    {
        cursor.SetItemIdList(item->fRelative);
        // The user typed the name, so a refusal is always shown with its reason.
        cursor.ShowErrorMessages = true;
        renamed = cursor.RenameObject(name);
    }
    catch (const ENodewalkError&)
    {}
    if (!renamed)
    {
        TRenameRetry::Reopen(CurrentView(), QPersistentModelIndex(fModel->index(pRow, 0)),
                             pNewName);
        return false;
    }
    // OnChange drops notifications while fUpdating is above zero, so nothing reacts to this
    // removal.
    ++fUpdating;
    fModel->Remove(oldName);
    --fUpdating;
    TNodewalk adder(fNodewalk.get());
    adder.SetFilter(fFilter);
    fModel->AddOrUpdate(adder, name, fShowOptions, fShowFolders);
    SelectRow(fModel->RowOfName(name), true);
    NotifyOperation(sopRename, {oldPath}, fModel->FolderPath() + name);
    return true;
}

// ----- commands -------------------------------------------------------------------------------

TQuorShellOperations TQuorShellList::PasteOperation(const QStringList& pFiles)
{
    // A cut source is gone once it was pasted; what is still there was copied.
    const bool moved = !pFiles.isEmpty() && !QFileInfo::exists(pFiles.constFirst()) &&
                       !QFileInfo(pFiles.constFirst()).isSymLink();
    // A paste counts as a move when the first clipboard file no longer exists and is no link,
    // otherwise as a copy; an empty list counts as a copy.
    return sopPaste | sopAdd | (moved ? sopMove : sopCopy);
}

// Reports a finished operation. With automatic refresh off, deletions remove their rows here. A
// rename carries the link's selection list from the old path to the new one.
void TQuorShellList::NotifyOperation(TQuorShellOperations pOperation, const QStringList& pFiles,
                                     const QString& pDestination)
{
    if ((pOperation & sopDelete) && !fAutomaticRefresh)
        for (const QString& path : pFiles)
            fModel->Remove(path.section(u'/', -1));
    if ((pOperation & sopRename) && fShellLink && !pFiles.isEmpty())
        if (TQuorSelectionList* selection = fShellLink->GetSelectionList())
            selection->PathWasRenamed(pFiles.constFirst(), pDestination);
    if (!pFiles.isEmpty())
        emit Operation(pOperation, pFiles, pDestination);
    // The other controls show the same files: a move, delete or rename changes what they show.
    if ((pOperation & (sopMove | sopDelete | sopRemove | sopRename)) && fShellLink)
        fShellLink->Refresh(this, rfSmart, nullptr);
}

// A cursor for menu commands with the list's read-only and error settings. pFolderOnly leaves it
// on the folder; otherwise one selected row becomes its item and several rows go in as paths of
// multi objects.
std::unique_ptr<TNodewalk> TQuorShellList::CursorOnSelection(bool pFolderOnly) const
{
    auto cursor = std::make_unique<TNodewalk>(fNodewalk.get());
    cursor->ReadOnly = fReadOnly;
    cursor->ShowErrorMessages = fShowErrorMessages;
    if (pFolderOnly)
        return cursor;
    const QList<int> rows = SelectedRows();
    if (rows.size() == 1)
        cursor->SetItemIdList(fModel->Item(rows.first())->fRelative);
    else
        for (int row : rows)
            cursor->MultiObjects()->Add(fModel->Item(row)->fPath);
    return cursor;
}

// Runs a verb on the selected objects. Read-only lists refuse delete, cut, rename and paste, and
// rename opens the editor instead of a shell command.
bool TQuorShellList::InvokeCommandOnSelected(const QString& pVerb)
{
    const QStringList paths = SelectedPaths();
    if (paths.isEmpty())
        return false;
    const QString verb = pVerb.toLower();
    if (fReadOnly && (verb == QLatin1String("delete") || verb == QLatin1String("cut") ||
                      verb == QLatin1String("rename") || verb == QLatin1String("paste")))
        return false;
    // Opening one folder shows it in the list, as a double click does, rather than handing it to
    // a file manager; that asks the hook itself.
    if (const QList<int> rows = SelectedRows();
        rows.size() == 1 && (verb == QLatin1String("open") || verb == QLatin1String("default")))
        if (const TQuorShellListItem* item = fModel->Item(rows.constFirst());
            item && (item->fIsFolder || item->fIsParent))
            return Activate(rows.constFirst());
    if (OnBeforeShellCommand && !OnBeforeShellCommand(verb, paths))
        return false;
    if (verb == QLatin1String("rename"))
    {
        EditSelected();
        return true;
    }
    std::unique_ptr<TNodewalk> cursor = CursorOnSelection(false);
    TShellContextMenu menu(*cursor, this);
    // The clipboard is read before the paste runs, so the report names what was pasted.
    const QStringList clipboard =
        verb == QLatin1String("paste") ? GetFilenamesFromClipboard() : QStringList();
    const bool done = menu.InvokeContextMenuCommand(verb);
    if (!done && fShowErrorMessages && !menu.LastError().isEmpty())
        QMessageBox::warning(this, QString(), menu.LastError());
    // Delete removes the rows and reports, copy reports with the shown folder, paste starts the
    // timer and reports, cut marks the rows.
    if (done && verb == QLatin1String("delete"))
    {
        // The rows go at once; the notification that follows finds nothing left to do.
        for (const QString& path : paths)
            fModel->Remove(path.section(u'/', -1));
        NotifyOperation(sopDelete | sopRemove, paths, QString());
    }
    else if (done && verb == QLatin1String("copy"))
        NotifyOperation(sopCopy, paths, Path());
    else if (done && verb == QLatin1String("paste"))
    {
        fUpdateTimer->start();
        NotifyOperation(PasteOperation(clipboard), clipboard, Path());
    }
    else if (done && verb == QLatin1String("cut"))
    {
        fModel->SetCut(SelectedRows());
        // Emitted directly rather than through NotifyOperation, so the linked controls are not
        // refreshed for a cut.
        emit Operation(sopCut, paths, QString());
    }
    return done;
}

// Runs a verb on the shown folder itself, e.g. a paste into it; the hook hears the folder path.
bool TQuorShellList::InvokeCommandOnFolder(const QString& pVerb)
{
    const QString verb = pVerb.toLower();
    if (fReadOnly && verb == QLatin1String("paste"))
        return false;
    if (OnBeforeShellCommand && !OnBeforeShellCommand(verb, {Path()}))
        return false;
    std::unique_ptr<TNodewalk> cursor = CursorOnSelection(true);
    TShellContextMenu menu(*cursor, this);
    const QStringList pasted = GetFilenamesFromClipboard();
    const bool done = menu.InvokeContextMenuCommand(verb);
    // The timer starts after every command, done or not, so the rows catch up.
    fUpdateTimer->start();
    if (done && verb == QLatin1String("paste"))
        NotifyOperation(PasteOperation(pasted), pasted, Path());
    return done;
}

// Creates a folder in the shown folder and gives it a row; errors are caught below, shown when
// error messages are on, and answered with false.
bool TQuorShellList::CreateDir(const QString& pName, bool pEditMode)
{
    try
    {
        const QString folder = Path();
        if (folder.isEmpty())
            throw ENodewalkError(QStringLiteral("Unable to create directory"));
        QString name = pName;
        if (name.isEmpty())
        {
            const QString base = QStringLiteral("Neuer Ordner");
            name = base;
            // Without a name the base name is tried first, then the base with " (1)", " (2)" and
            // so on until no file or link has that name.
            for (int number = 1; QFileInfo::exists(folder + u'/' + name) ||
                                 QFileInfo(folder + u'/' + name).isSymLink();
                 ++number)
                name = base + QStringLiteral(" (%1)").arg(number);
        }
        const QString path = folder + u'/' + name;
        if (!QDir().mkpath(path))
            throw ENodewalkError(QStringLiteral("Unable to create directory"));
        fReport->selectionModel()->clearSelection();
        TNodewalk adder(fNodewalk.get());
        ++fBurst;
        // Passes true for showing folders, so the new folder gets a row even while folders are
        // otherwise hidden.
        fModel->AddOrUpdate(adder, name, fShowOptions, true);
        emit Operation(sopAdd, {path}, folder);
        const int row = fModel->RowOfName(name);
        // With pEditMode the new row is selected and opened for renaming.
        if (pEditMode && row >= 0)
        {
            SelectRow(row, true);
            EditSelected();
        }
        return true;
    }
    catch (const EQuorException& e)
    {
        if (fShowErrorMessages)
            QMessageBox::critical(this, QString(), e.Message());
        return false;
    }
}

// Handles a drop from the model: onto a folder row the objects go into that folder, otherwise into
// the shown folder. The hook may refuse; it hears -1 for the background.
bool TQuorShellList::DropFiles(const QStringList& pFiles, Qt::DropAction pAction, int pTargetRow)
{
    if (fReadOnly || pFiles.isEmpty())
        return false;
    const TQuorShellListItem* target = fModel->Item(pTargetRow);
    const QString destination = target && target->fIsFolder ? target->fPath : Path();
    if (destination.isEmpty())
        return false;
    if (OnBeforeShellDrop && !OnBeforeShellDrop(target ? pTargetRow : -1, pFiles, pAction))
        return false;
    // For drops into the shown folder the names present before are kept, so UpdateTick can select
    // what arrived.
    QSet<QString> before;
    if (destination == Path())
        for (int row = 0; row < Count(); ++row)
            before.insert(fModel->Item(row)->fName);
    bool done = true;
    if (pAction == Qt::LinkAction)
        for (const QString& file : pFiles)
        {
            TNodewalk cursor(fNodewalk.get());
            cursor.SetFullPath(file);
            TShellContextMenu menu(cursor, this);
            // done stays false once any link failed, while the remaining links are still made.
            done = menu.AddLinkTo(destination) && done;
        }
    else
    {
        TQuorFileOperation operation;
        operation.SetOperation(pAction == Qt::MoveAction ? otMove : otCopy);
        operation.SetSourceFiles(pFiles);
        operation.SetDestination(destination);
        // A name that is taken gets a free one, so nothing is overwritten and nothing needs
        // asking.
        TQuorShowOptions options{soAllowUndo, soRenameCollision, soNoConfirmation};
        if (!fShowErrorMessages)
            options += soNoErrorUI;
        operation.SetOptions(options);
        done = operation.Execute();
    }
    // The timer's smart refresh picks up the new rows and then selects them.
    if (done && destination == Path())
    {
        fNamesBeforeDrop = before;
        fSelectDropped = true;
        fUpdateTimer->start();
    }
    // A link drop is reported as sopDrop alone.
    if (done)
        NotifyOperation(sopDrop | (pAction == Qt::MoveAction   ? sopMove
                                   : pAction == Qt::CopyAction ? sopCopy
                                                               : 0),
                        pFiles, destination);
    return done;
}

void TQuorShellList::SetBackgroundImage(const QImage& pImage)
{
    // Both viewports are repainted, since either may be the one shown.
    fBackgroundImage = pImage;
    fReport->viewport()->update();
    fIconView->viewport()->update();
}

void TQuorShellList::SetBackgroundImageStyle(TQuorBackgroundImageStyle pValue)
{
    fBackgroundImageStyle = pValue;
    // Setting the same image again repaints with the new style.
    SetBackgroundImage(fBackgroundImage);
}

void TQuorShellList::PaintBackgroundImage(QWidget* pViewport)
{
    // Runs after the viewport's background was filled and before the items are drawn.
    QPainter painter(pViewport);
    const QRect area = pViewport->rect();
    // Tiled fills the viewport; right bottom aligns the image to the lower right corner, e.g. a
    // 100 by 50 image in a 400 by 300 viewport is drawn at 300, 250. Other styles draw nothing.
    switch (fBackgroundImageStyle)
    {
    case bisLeftTop:
        painter.drawImage(0, 0, fBackgroundImage);
        return;
    case bisRightBottom:
        painter.drawImage(area.right() + 1 - fBackgroundImage.width(),
                          area.bottom() + 1 - fBackgroundImage.height(), fBackgroundImage);
        return;
    case bisTiled:
        painter.drawTiledPixmap(area, QPixmap::fromImage(fBackgroundImage));
        return;
    }
}

void TQuorShellList::SetCopyMode(TQuorCopyMode pValue)
{
    // Read at the start of each drag and of each drag over the list.
    fCopyMode = pValue;
}

// Starts a drag of the selected objects with only what both the view and the copy mode allow.
// Nothing starts without objects that have a path or without an allowed action.
void TQuorShellList::StartShellDrag(QAbstractItemView* pView, Qt::DropActions pActions)
{
    const Qt::DropActions allowed = pActions & CopyModeDropActions(fCopyMode);
    const QStringList files = SelectedPaths();
    if (!allowed || files.isEmpty())
        return;
    QModelIndexList rows;
    for (int row : SelectedRows())
        rows << fModel->index(row, 0);
    std::unique_ptr<QMimeData> data(fModel->mimeData(rows));
    if (data && OnBeforeShellDrag)
        OnBeforeShellDrag(data);
    // When the data is null after OnBeforeShellDrag, no drag starts.
    if (!data)
        return;
    auto* drag = new QDrag(pView);
    // The drag takes over the data from here on.
    drag->setMimeData(data.release());
    // The first row's icon at 32 pixels is the drag picture, except with thumbnails.
    if (!fThumbnails && !rows.isEmpty())
    {
        const QIcon icon = rows.first().data(Qt::DecorationRole).value<QIcon>();
        if (!icon.isNull())
            drag->setPixmap(icon.pixmap(32, 32));
    }
    // Move is preferred, then copy, then link.
    const Qt::DropAction defaultAction =
        allowed & Qt::MoveAction ? Qt::MoveAction
                                 : (allowed & Qt::CopyAction ? Qt::CopyAction : Qt::LinkAction);
    const Qt::DropAction effect = drag->exec(allowed, defaultAction);
    // The target has moved or copied the files itself; the list learns of it by notification.
    if (effect == Qt::MoveAction)
        NotifyOperation(sopDrag | sopMove | sopRemove, files, QString());
    else if (effect == Qt::CopyAction)
        NotifyOperation(sopDrag | sopCopy, files, QString());
    else if (effect == Qt::LinkAction)
        NotifyOperation(sopDrag, files, QString());
}

TQuorBackgroundContextMenu* TQuorShellList::BackgroundMenu()
{
    // Built on first use; AfterNavigation deletes it on each folder change.
    if (!fBackgroundMenu)
        fBackgroundMenu = new TQuorBackgroundContextMenu(this);
    return fBackgroundMenu;
}

bool TQuorShellList::ShowBackgroundMenu(const QPoint& pGlobalPos)
{
    // A program menu, when set, replaces the built-in one. The answer is always true.
    if (fBackgroundPopupMenu)
        fBackgroundPopupMenu->popup(pGlobalPos);
    else
        BackgroundMenu()->Popup(pGlobalPos.x(), pGlobalPos.y());
    return true;
}

// Without a selection the background menu shows. Otherwise the shell menu of the selection runs,
// and a verb the hook refused ends it here.
void TQuorShellList::ShowItemMenu(const QPoint& pGlobalPos)
{
    if (SelectedRows().isEmpty())
    {
        ShowBackgroundMenu(pGlobalPos);
        return;
    }
    std::unique_ptr<TNodewalk> cursor = CursorOnSelection(false);
    // A verb chosen in the menu is asked for like every other command of the list.
    bool refused = false;
    if (OnBeforeShellCommand)
        cursor->OnBeforeShellCommand = [this, &refused](TNodewalk*, const QString& pCommand,
                                                        TQuorPathList* pPaths, bool& pAllow) {
            pAllow = OnBeforeShellCommand(pCommand.toLower(),
                                          pPaths ? pPaths->ToStringList() : QStringList());
            refused = !pAllow;
        };
    TShellContextMenu menu(*cursor, this);
    const QStringList paths = SelectedPaths();
    // Paths and clipboard are read before the menu runs its command.
    const QStringList clipboard = GetFilenamesFromClipboard();
    QString verb;
    try
    {
        verb = menu.ShowContextMenu(pGlobalPos).toLower();
    }
    catch (const ENodewalkError&)
    {
        // The objects may have gone meanwhile.
        SmartRefresh();
        return;
    }
    if (refused)
        return;
    // Delete and paste start the timer and report, cut marks the rows, undelete starts the timer
    // and rename opens the editor.
    if (verb == QLatin1String("delete"))
    {
        fUpdateTimer->start();
        NotifyOperation(sopDelete | sopRemove, paths, QString());
    }
    else if (verb == QLatin1String("paste"))
    {
        fUpdateTimer->start();
        // A paste onto a selected object reports that object's path as the destination.
        NotifyOperation(PasteOperation(clipboard), clipboard, paths.value(0));
    }
    else if (verb == QLatin1String("cut"))
    {
        fModel->SetCut(SelectedRows());
        emit Operation(sopCut, paths, QString());
    }
    else if (verb == QLatin1String("undelete"))
        fUpdateTimer->start();
    else if (verb == QLatin1String("rename"))
        EditSelected();
}

// The parent row goes up, asking the hook for GOUP in GoUp rather than for default. Folders are
// entered in the list after ItemActivated; files run their default command.
bool TQuorShellList::Activate(int pRow)
{
    const TQuorShellListItem* item = fModel->Item(pRow);
    if (!item)
        return false;
    if (item->fIsParent)
    {
        emit ItemActivated(pRow, item->fPath);
        return GoUp();
    }
    // Entering a folder is a command like any other: the program may keep the list where it is.
    if (OnBeforeShellCommand && !OnBeforeShellCommand(QStringLiteral("default"), {item->fPath}))
        return false;
    emit ItemActivated(pRow, item->fPath);
    if (item->fIsFolder)
    {
        const IItemIdListPtr folder = fNodewalk->FolderIdList();
        if (!folder || !item->fRelative)
            return false;
        Navigate(folder->Concat(item->fRelative), false);
        return true;
    }
    std::unique_ptr<TNodewalk> cursor = CursorOnSelection(true);
    TShellContextMenu menu(*cursor, this);
    return menu.InvokeDefaultContextMenuCommand({item->fPath});
}

// Handles keys of the views unless an editor is open. True means the view does not see the key;
// Return, Backspace, Delete, F2 and F5 are always taken, the others only with their modifier.
bool TQuorShellList::HandleKey(QKeyEvent* pEvent)
{
    if (IsEditing())
        return false;
    const Qt::KeyboardModifiers mods = pEvent->modifiers() & ~Qt::KeypadModifier;
    const bool hasSelection = !SelectedRows().isEmpty();
    switch (pEvent->key())
    {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (mods & Qt::AltModifier)
            InvokeCommandOnSelected(QStringLiteral("properties"));
        else if (CurrentView()->currentIndex().isValid())
            Activate(CurrentView()->currentIndex().row());
        return true;
    case Qt::Key_Left:
        if (mods != Qt::AltModifier)
            return false;
        MoveInHistory(-1);
        return true;
    case Qt::Key_Right:
        if (mods != Qt::AltModifier)
            return false;
        MoveInHistory(1);
        return true;
    case Qt::Key_Up:
        if (mods != Qt::AltModifier)
            return false;
        GoUp();
        return true;
    case Qt::Key_Backspace:
        // Backspace goes up unless a link hides the parent item.
        if (!fShellLink || fShellLink->GetShowParentFolderItem())
            GoUp();
        return true;
    case Qt::Key_Delete:
        if (!fReadOnly && hasSelection)
            InvokeCommandOnSelected(QStringLiteral("delete"));
        return true;
    case Qt::Key_A:
        if (!(mods & Qt::ControlModifier))
            return false;
        SelectAll();
        return true;
    case Qt::Key_C:
        if (!(mods & Qt::ControlModifier))
            return false;
        InvokeCommandOnSelected(QStringLiteral("copy"));
        return true;
    case Qt::Key_V:
        if (!(mods & Qt::ControlModifier))
            return false;
        if (!fReadOnly)
            InvokeCommandOnFolder(QStringLiteral("paste"));
        return true;
    case Qt::Key_X:
        if (!(mods & Qt::ControlModifier))
            return false;
        if (!fReadOnly)
            InvokeCommandOnSelected(QStringLiteral("cut"));
        return true;
    case Qt::Key_F2:
        if (hasSelection)
            InvokeCommandOnSelected(QStringLiteral("rename"));
        return true;
    // Refreshes this list fully and tells the link to do the same.
    case Qt::Key_F5:
        FullRefresh();
        if (fShellLink)
            fShellLink->Refresh(this, rfFull, nullptr);
        return true;
    case Qt::Key_Space:
        // With Ctrl or Shift the key selects; only the plain key ticks a check box.
        if (!(mods & (Qt::ControlModifier | Qt::ShiftModifier)) || !Checkboxes())
            return false;
        if (CurrentView()->currentIndex().isValid())
            fReport->selectionModel()->select(CurrentView()->currentIndex(),
                                              QItemSelectionModel::Toggle |
                                                  QItemSelectionModel::Rows);
        return true;
    case Qt::Key_F10:
        if (!(mods & Qt::ShiftModifier))
            return false;
        if (hasSelection)
        {
            const QRect rect = CurrentView()->visualRect(CurrentView()->currentIndex());
            ShowItemMenu(CurrentView()->viewport()->mapToGlobal(rect.bottomRight()));
        }
        return true;
    default:
        return false;
    }
}

// Filters both views and their viewports. Exceptions are logged; paints, unhandled drags and other
// events go on to the base filter.
bool TQuorShellList::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    try
    {
        const bool isView = pWatched == fReport || pWatched == fIconView;
        const bool isViewport =
            pWatched == fReport->viewport() || pWatched == fIconView->viewport();
        // The image is painted first, and the view then draws its items over it.
        if (isViewport && pEvent->type() == QEvent::Paint && !fBackgroundImage.isNull())
            PaintBackgroundImage(static_cast<QWidget*>(pWatched));
        if (isView && pEvent->type() == QEvent::KeyPress)
            return HandleKey(static_cast<QKeyEvent*>(pEvent));
        if ((isView || isViewport) &&
            (pEvent->type() == QEvent::DragMove || pEvent->type() == QEvent::DragEnter))
        {
            // DragEnter sets the remembered row to -2, which no row or background has, so the
            // first move always reaches OnShellDragOver.
            if (pEvent->type() == QEvent::DragEnter)
                fDragRow = -2;
            // The application hands drags to the widget that accepts drops, the view or its
            // viewport; the item under the pointer is found in the viewport's coordinates.
            auto* view = static_cast<QAbstractItemView*>(isView ? pWatched : pWatched->parent());
            const QPoint offset = isView ? view->viewport()->geometry().topLeft() : QPoint();
            if (DragOver(view, static_cast<QDragMoveEvent*>(pEvent), offset))
                return true;
        }
        // Without shell menus the view gets the event unchanged.
        if (isViewport && pEvent->type() == QEvent::ContextMenu && !fShellContextMenu)
            return false;
        if (isViewport && pEvent->type() == QEvent::ContextMenu)
        {
            auto* event = static_cast<QContextMenuEvent*>(pEvent);
            const QModelIndex index = CurrentView()->indexAt(event->pos());
            // A click on the background clears the selection before the background menu; a click
            // on an unselected row makes it the only selected one.
            if (!index.isValid())
            {
                fReport->selectionModel()->clearSelection();
                ShowBackgroundMenu(event->globalPos());
            }
            else
            {
                if (!fReport->selectionModel()->isRowSelected(index.row(), {}))
                {
                    fReport->selectionModel()->clearSelection();
                    SelectRow(index.row(), true);
                }
                ShowItemMenu(event->globalPos());
            }
            return true;
        }
        if (isViewport && pEvent->type() == QEvent::MouseButtonPress)
        {
            auto* event = static_cast<QMouseEvent*>(pEvent);
            // The mouse's back and forward buttons move through the history.
            if (event->button() == Qt::BackButton)
            {
                MoveInHistory(-1);
                return true;
            }
            if (event->button() == Qt::ForwardButton)
            {
                MoveInHistory(1);
                return true;
            }
        }
    }
    catch (const std::exception& e)
    {
        TCommonMessageManager::WriteDebug(QStringLiteral("TQuorShellList.eventFilter: ") +
                                          QString::fromLocal8Bit(e.what()));
    }
    return QWidget::eventFilter(pWatched, pEvent);
}
