/*
 * Shows one folder's objects either in a details tree or in a list view, switched by a stacked
 * layout; both views show the grouping proxy over the shell list model and share the tree's
 * selection model. Browse sets the folder's columns and fills the model, and Refresh merges a
 * fresh read into it. A rename typed in the views goes from the model back through RenameRow.
 * Selection, column, sort and grouping calls all work through the tree's selection model and
 * header, so they act on whichever view is showing. Double clicks, Enter, context menus, other
 * keys and Ctrl+wheel are reported through the On callbacks.
 */
#include "shell/view/TQuorFolderView.h"

#include "shell/controls/TRenameRetry.h"
#include "shell/list/TQuorShellListModel.h"
#include "shell/view/TQuorGroupProxyModel.h"
#include "system/shell/ENodewalkError.h"
#include "system/shell/TNodewalk.h"
#include "system/shell/TShellColumns.h"

#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QStackedLayout>
#include <QStyle>
#include <QTreeView>
#include <QWheelEvent>

namespace
{
// Folder flag bits read by SetCurrentFolderFlags and SelectItem: single selection, and a details
// view without its column header.
constexpr quint32 FWF_SINGLESEL = 0x40;
constexpr quint32 FWF_NOCOLUMNHEADER = 0x800000;
// The model leaves nothing out by itself: the hosting control's include test decides alone.
constexpr quint32 AllObjects = soShowNethood | soShowRecycleBin | soShowHidden | soShowFiles;
} // namespace

// fGroupBy starts as the invalid key, so the details view shows no groups until SetGroupBy names a
// column.
TQuorFolderView::TQuorFolderView(QWidget* pParent)
    : QWidget(pParent), fModel(new TQuorShellListModel(this)),
      fGroups(new TQuorGroupProxyModel(this)), fGroupBy(TShellColumns::Invalid()),
      fStack(new QStackedLayout(this)), fDetails(new QTreeView(this)), fList(new QListView(this)),
      fEmptyLabel(new QLabel(this))
{
    fStack->setContentsMargins(0, 0, 0, 0);
    // A name typed in either view reaches the model, which hands it to RenameRow; RenameRow
    // renames the object itself and reads its row again.
    fModel->OnRename = [this](int pRow, const QString& pNewName) {
        return RenameRow(pRow, pNewName);
    };
    // Both views show the proxy rather than the model, so every model row has to be mapped through
    // IndexOf before it can be selected, scrolled to or edited.
    fGroups->setSourceModel(fModel);
    fDetails->setObjectName(QStringLiteral("FolderDetails"));
    fDetails->setModel(fGroups);
    fDetails->setRootIsDecorated(false);
    fDetails->setUniformRowHeights(true);
    // A click on the header sorts through the proxy, which passes the sort on to the shell list
    // model; the first column ascending is the starting order.
    fDetails->setSortingEnabled(true);
    fDetails->sortByColumn(0, Qt::AscendingOrder);
    fDetails->setAllColumnsShowFocus(true);
    fDetails->header()->setStretchLastSection(false);
    fDetails->header()->setSectionsMovable(true);
    fList->setObjectName(QStringLiteral("FolderItems"));
    fList->setModel(fGroups);
    // The list shares the tree's selection model, so a change of mode keeps the selection, and
    // every selection query can read fDetails->selectionModel() whatever view is showing.
    fList->setSelectionModel(fDetails->selectionModel());
    fList->setResizeMode(QListView::Adjust);
    fList->setUniformItemSizes(true);
    for (QAbstractItemView* view :
         {static_cast<QAbstractItemView*>(fDetails), static_cast<QAbstractItemView*>(fList)})
    {
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
        // Renaming starts only from the edit key or from EditItem, never from a click.
        view->setEditTriggers(QAbstractItemView::EditKeyPressed);
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        // The view and its viewport are both filtered: key presses reach the view, while wheel
        // events reach the viewport.
        view->installEventFilter(this);
        view->viewport()->installEventFilter(this);
        fStack->addWidget(view);
        connect(view, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& pIndex) {
            // Group header rows are no objects, so a double click on one does nothing.
            if (pIndex.isValid() && !fGroups->IsGroupRow(pIndex) && OnDefaultCommand)
                OnDefaultCommand();
        });
        connect(view, &QWidget::customContextMenuRequested, this, [this, view](const QPoint& pPos) {
            if (OnContextMenu)
                OnContextMenu(view->viewport()->mapToGlobal(pPos), SelectedCount() > 0);
        });
    }
    // One connection covers both views because they share this selection model.
    connect(fDetails->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (OnSelectionChanged)
            OnSelectionChanged();
    });
    // The empty text follows the model's row count; after the proxy resets or lays out its rows
    // anew, the group headers are spanned and opened again.
    connect(fModel, &QAbstractItemModel::modelReset, this, [this] { UpdateEmptyText(); });
    connect(fGroups, &QAbstractItemModel::modelReset, this, [this] { LayOutGroups(); });
    connect(fGroups, &QAbstractItemModel::layoutChanged, this, [this] { LayOutGroups(); });
    connect(fModel, &QAbstractItemModel::rowsInserted, this, [this] { UpdateEmptyText(); });
    connect(fModel, &QAbstractItemModel::rowsRemoved, this, [this] { UpdateEmptyText(); });
    // A slow folder's objects come from a worker after Browse has returned.
    connect(fModel, &TQuorShellListModel::ReadingFinished, this, [this] {
        UpdateEmptyText();
        // Fitting waits for the end of a slow read, so the widths are measured on the folder's
        // real names and values.
        if (fFitPending)
            FitColumns();
    });
    fEmptyLabel->setObjectName(QStringLiteral("EmptyText"));
    fEmptyLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    fEmptyLabel->setWordWrap(true);
    fEmptyLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    fEmptyLabel->setForegroundRole(QPalette::PlaceholderText);
    fEmptyLabel->hide();
    // The widget also watches its own resizes so the empty text can be placed again.
    installEventFilter(this);
    // Starts in the details view with 16-pixel icons, the defaults of fViewMode and fIconSize.
    ApplyMode();
}

TQuorFolderView::~TQuorFolderView() = default;

void TQuorFolderView::Browse(const IItemIdListPtr& pFolder,
                             const std::function<bool(const IItemIdListPtr&)>& pIncludeObject)
{
    // The test is asked for each object as the model adds it; without a test every object is
    // listed.
    fModel->OnAddItem = [pIncludeObject](const TQuorShellListItem& pItem) {
        return !pIncludeObject || pIncludeObject(pItem.fRelative);
    };
    // A null or invalid folder leaves the cursor without a folder.
    TNodewalk cursor;
    if (pFolder && !pFolder->IsInvalid())
        cursor.SetFolderIdList(pFolder);
    // The folder's own columns, in its order; shown are those the folder shows by default.
    QList<TShellColumnId> columns;
    QList<bool> shown;
    for (int i = 0; i < cursor.ColumnCount(); ++i)
    {
        columns.append(cursor.GetShColumnIdFromColumnNumber(i));
        const quint32 state = cursor.GetDefaultColumnState(i);
        // Column 0 is always shown; another column shows when it is on by default and not hidden,
        // so a state with both bits set stays hidden.
        shown.append(i == 0 || ((state & SHCOLSTATE_ONBYDEFAULT) && !(state & SHCOLSTATE_HIDDEN)));
    }
    // The columns are set before the sections are hidden, so the indices in shown refer to the new
    // columns.
    fModel->SetColumns(columns);
    for (int i = 0; i < shown.size(); ++i)
        fDetails->header()->setSectionHidden(i, !shown.at(i));
    // The model is asked for every kind of object; leaving objects out is left to OnAddItem alone.
    fModel->Fill(cursor, AllObjects, true, false);
    // While the model is still reading, fitting is left to the ReadingFinished handler.
    fFitPending = fModel->IsReading();
    if (!fFitPending)
        FitColumns();
}

void TQuorFolderView::FitColumns()
{
    // A new view fits its columns to the folder's names and values once; the user's widths stay
    // after that.
    fFitPending = false;
    // Every column first takes the width of its content; the name column then gets 16 more pixels,
    // held between 160 and 360: a name width of 100 gives 160, 250 gives 266 and 400 gives 360.
    fDetails->header()->resizeSections(QHeaderView::ResizeToContents);
    const int nameWidth = fDetails->header()->sectionSize(0);
    fDetails->header()->resizeSection(0, std::clamp(nameWidth + 16, 160, 360));
}

void TQuorFolderView::Refresh()
{
    const IItemIdListPtr folder = Folder();
    // Without a valid folder there is nothing to read again.
    if (!folder || folder->IsInvalid())
        return;
    // Counted before the merge so that the change can be told once afterwards.
    const int selectedBefore = SelectedCount();
    {
        // Rows that stay keep their selection; only a change of it is told, once.
        const QSignalBlocker blocker(fDetails->selectionModel());
        TNodewalk cursor;
        cursor.SetFolderIdList(folder);
        fModel->Merge(cursor, AllObjects, true);
    }
    // The change is told once, after the merge, and only when the number of selected rows differs.
    if (OnSelectionChanged && SelectedCount() != selectedBefore)
        OnSelectionChanged();
}

bool TQuorFolderView::RenameRow(int pRow, const QString& pNewName)
{
    const TQuorShellListItem* item = fModel->Item(pRow);
    // Without the row or without a folder the rename is refused.
    if (!item || !Folder())
        return false;
    const QString oldName = item->fName;
    // name is a copy handed to RenameObject; after the call the row is read and found again under
    // the name it then holds.
    QString name = pNewName;
    try
    {
        TNodewalk cursor;
        cursor.SetFolderIdList(Folder());
        cursor.SetItemIdList(item->fRelative);
        if (!cursor.RenameObject(name))
        {
            // On a refused rename the editor opens again on the same row with the typed name; the
            // persistent index follows the row should the model change before the editor opens.
            TRenameRetry::Reopen(ItemView(), QPersistentModelIndex(IndexOf(pRow)), pNewName);
            return false;
        }
        // The renamed object's row is read anew, keeping the selection on it.
        const bool selected = IsSelected(pRow);
        fModel->Remove(oldName);
        // The cursor for adding is made from the renamed object's cursor, so the new row is read
        // from the renamed object.
        TNodewalk adder(&cursor);
        fModel->AddOrUpdate(adder, name, AllObjects, true);
        if (selected)
            SelectItem(fModel->RowOfName(name), SVSI_SELECT);
        return true;
    }
    catch (const ENodewalkError&)
    {
        return false;
    }
}

IItemIdListPtr TQuorFolderView::Folder() const
{
    return fModel->FolderIdList();
}

QAbstractItemView* TQuorFolderView::ItemView() const
{
    // The tree or the list, whichever the stack shows.
    return qobject_cast<QAbstractItemView*>(fStack->currentWidget());
}

void TQuorFolderView::SetViewModeAndIconSize(int pMode, int pIconSize)
{
    // The automatic mode is the details view with small icons, as file dialogs show folders.
    const bool automatic = pMode == FVM_AUTO || pMode == FVM_THUMBSTRIP;
    fViewMode = automatic ? FVM_DETAILS : pMode;
    fIconSize = automatic ? 16 : pIconSize;
    ApplyMode();
}

void TQuorFolderView::ApplyMode()
{
    // The model's icon size follows the view's, so the icons it supplies fit the mode.
    fModel->SetIconDimensions(fIconSize);
    const QSize icon(fIconSize, fIconSize);
    switch (fViewMode)
    {
    case FVM_LIST:
        fList->setViewMode(QListView::ListMode);
        fList->setFlow(QListView::TopToBottom);
        fList->setWrapping(true);
        fList->setGridSize({});
        fList->setIconSize(icon);
        fStack->setCurrentWidget(fList);
        break;
    case FVM_ICON:
    case FVM_SMALLICON:
    case FVM_THUMBNAIL:
        fList->setViewMode(QListView::IconMode);
        fList->setFlow(QListView::LeftToRight);
        fList->setWrapping(true);
        fList->setWordWrap(true);
        fList->setIconSize(icon);
        // Cells are 40 pixels wider than the icon but at least 90, and 44 taller: 32-pixel icons
        // give 90 by 76, 96-pixel icons give 136 by 140.
        fList->setGridSize(QSize(std::max(fIconSize + 40, 90), fIconSize + 44));
        fStack->setCurrentWidget(fList);
        break;
    case FVM_TILE:
    case FVM_CONTENT:
        fList->setViewMode(QListView::ListMode);
        fList->setFlow(QListView::LeftToRight);
        // Tiles wrap in cells 200 pixels wider and 8 taller than the icon; content mode neither
        // wraps nor uses a grid.
        fList->setWrapping(fViewMode == FVM_TILE);
        fList->setIconSize(icon);
        fList->setGridSize(fViewMode == FVM_TILE ? QSize(fIconSize + 200, fIconSize + 8) : QSize());
        fStack->setCurrentWidget(fList);
        break;
    // FVM_DETAILS and any mode not named above show the tree.
    default:
        fDetails->setIconSize(icon);
        fStack->setCurrentWidget(fDetails);
        break;
    }
    // Whether groups are shown depends on the mode, so grouping is checked again after each
    // change.
    ApplyGrouping();
}

void TQuorFolderView::SetCurrentFolderFlags(quint32 pMask, quint32 pFlags)
{
    // Only the bits in pMask change: with mask FWF_SINGLESEL and flags 0, single selection ends
    // and the other bits stay.
    fFolderFlags = (fFolderFlags & ~pMask) | (pFlags & pMask);
    const auto mode = (fFolderFlags & FWF_SINGLESEL) != 0 ? QAbstractItemView::SingleSelection
                                                          : QAbstractItemView::ExtendedSelection;
    fDetails->setSelectionMode(mode);
    fList->setSelectionMode(mode);
    // When single selection starts with several rows selected, only the first selected row keeps
    // its selection.
    if (mode == QAbstractItemView::SingleSelection && SelectedCount() > 1)
        SelectItem(SelectedItem(), SVSI_SELECT | SVSI_DESELECTOTHERS);
    fDetails->header()->setVisible((fFolderFlags & FWF_NOCOLUMNHEADER) == 0);
}

void TQuorFolderView::SetEmptyText(const QString& pText)
{
    fEmptyText = pText;
    UpdateEmptyText();
}

void TQuorFolderView::UpdateEmptyText()
{
    fEmptyLabel->setText(fEmptyText);
    // Shown only when an empty text is set, the folder has no objects and no read is running, so a
    // slow folder does not show it before its objects arrive.
    fEmptyLabel->setVisible(!fEmptyText.isEmpty() && fModel->rowCount() == 0 &&
                            !fModel->IsReading());
    if (fEmptyLabel->isVisible())
    {
        // In details mode with a header the text sits 12 pixels below the header, otherwise 12
        // pixels from the top; it is inset 8 pixels at each side and two lines high.
        const int top = fDetails->header()->isVisible() && fStack->currentWidget() == fDetails
                            ? fDetails->header()->sizeHint().height() + 12
                            : 12;
        fEmptyLabel->setGeometry(8, top, std::max(0, width() - 16),
                                 fEmptyLabel->sizeHint().height() * 2);
        // Raised above the stacked views, which would otherwise cover it.
        fEmptyLabel->raise();
    }
}

int TQuorFolderView::ItemCount() const
{
    return fModel->rowCount();
}

int TQuorFolderView::SelectedCount() const
{
    // Counts the fully selected rows of the shared selection model; group headers cannot be
    // selected, so only objects count.
    return int(fDetails->selectionModel()->selectedRows().size());
}

int TQuorFolderView::SelectedItem(int pStart) const
{
    // pStart -1 starts the search at row 0; rows are model rows, each checked through its index in
    // the proxy.
    for (int row = std::max(0, pStart + 1); row < fModel->rowCount(); ++row)
        if (IsSelected(row))
            return row;
    return -1;
}

IItemIdListPtr TQuorFolderView::Item(int pIndex) const
{
    const TQuorShellListItem* item = fModel->Item(pIndex);
    return item ? item->fRelative : nullptr;
}

TItemIdLists TQuorFolderView::SelectedItems() const
{
    TItemIdLists lists;
    // Each search starts after the row found last, so the rows come in model order.
    for (int row = SelectedItem(); row >= 0; row = SelectedItem(row))
        lists.append(fModel->AbsoluteItemIdList(row));
    return lists;
}

TItemIdLists TQuorFolderView::AllItems() const
{
    TItemIdLists lists;
    for (int row = 0; row < fModel->rowCount(); ++row)
        lists.append(fModel->AbsoluteItemIdList(row));
    return lists;
}

bool TQuorFolderView::IsSelected(int pIndex) const
{
    const QModelIndex index = IndexOf(pIndex);
    // The row is tested under its parent, which is a group header while the view is grouped.
    return index.isValid() &&
           fDetails->selectionModel()->isRowSelected(index.row(), index.parent());
}

QModelIndex TQuorFolderView::IndexOf(int pIndex) const
{
    // Column 0 of the model row, mapped into the proxy; a row outside the model gives an invalid
    // index.
    return fGroups->mapFromSource(fModel->index(pIndex, 0));
}

bool TQuorFolderView::SelectItem(int pIndex, quint32 pFlags)
{
    QItemSelectionModel* selection = fDetails->selectionModel();
    // -1 stands for every item: with SVSI_SELECT the showing view selects all, otherwise the whole
    // selection is cleared.
    if (pIndex == -1)
    {
        if ((pFlags & SVSI_SELECT) != 0)
            fStack->currentWidget() == fDetails ? fDetails->selectAll() : fList->selectAll();
        else
            selection->clearSelection();
        return true;
    }
    const QModelIndex index = IndexOf(pIndex);
    if (!index.isValid())
        return false;
    if ((pFlags & SVSI_DESELECTOTHERS) != 0)
        selection->clearSelection();
    if ((pFlags & SVSI_SELECT) != 0)
    {
        const bool single = (fFolderFlags & FWF_SINGLESEL) != 0;
        // With single selection the new row replaces any selection, so one row stays selected.
        auto command = QItemSelectionModel::Rows |
                       (single ? QItemSelectionModel::ClearAndSelect : QItemSelectionModel::Select);
        selection->select(index, command);
    }
    else
        selection->select(index, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    if ((pFlags & SVSI_FOCUSED) != 0)
        selection->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    if ((pFlags & SVSI_ENSUREVISIBLE) != 0)
        ItemView()->scrollTo(index);
    // The view takes keyboard focus only for a focused row, unless SVSI_NOTAKEFOCUS is set or the
    // widget is hidden.
    if ((pFlags & SVSI_NOTAKEFOCUS) == 0 && (pFlags & SVSI_FOCUSED) != 0 && isVisible())
        ItemView()->setFocus();
    return true;
}

bool TQuorFolderView::EnsureVisible(int pIndex)
{
    const QModelIndex index = IndexOf(pIndex);
    if (!index.isValid())
        return false;
    ItemView()->scrollTo(index);
    return true;
}

bool TQuorFolderView::EditItem(int pIndex)
{
    const QModelIndex index = IndexOf(pIndex);
    if (!index.isValid())
        return false;
    // Focus and the current index are set first so the editor opens on this row and typing goes
    // into it.
    ItemView()->setFocus();
    ItemView()->setCurrentIndex(index);
    ItemView()->edit(index);
    return true;
}

QList<TShellColumnId> TQuorFolderView::Columns(TColumnEnum pWhich) const
{
    QList<TShellColumnId> keys;
    // All columns in the folder's own order; the visible ones in their shown order.
    if (pWhich == CM_ENUM_ALL)
    {
        for (int column = 0; column < fModel->columnCount(); ++column)
            keys.append(fModel->Columns().at(column));
        return keys;
    }
    QHeaderView* header = fDetails->header();
    // Visual positions are turned into logical columns, so the keys come in the order the user
    // sees; hidden sections are skipped.
    for (int visual = 0; visual < header->count(); ++visual)
    {
        const int logical = header->logicalIndex(visual);
        if (!header->isSectionHidden(logical))
            keys.append(fModel->Columns().at(logical));
    }
    return keys;
}

bool TQuorFolderView::GetColumnInfo(const TShellColumnId& pKey, TQuorColumnInfo& pInfo) const
{
    const int column = fModel->ColumnOf(pKey);
    if (column < 0)
        return false;
    if ((pInfo.dwMask & TQuorColumnInfo::CM_MASK_NAME) != 0)
        pInfo.wszName = fModel->ColumnCaption(column);
    if ((pInfo.dwMask & TQuorColumnInfo::CM_MASK_WIDTH) != 0)
        pInfo.uWidth = fDetails->header()->sectionSize(column);
    return true;
}

bool TQuorFolderView::SetColumnInfo(const TShellColumnId& pKey, const TQuorColumnInfo& pInfo)
{
    const int column = fModel->ColumnOf(pKey);
    if (column < 0)
        return false;
    if ((pInfo.dwMask & TQuorColumnInfo::CM_MASK_NAME) != 0)
        fModel->SetColumnCaption(column, pInfo.wszName.left(TQuorColumnInfo::MaxNameLength));
    if ((pInfo.dwMask & TQuorColumnInfo::CM_MASK_WIDTH) != 0)
    {
        // The two special widths fit the column to its content or give it the header's default
        // width; any other value is taken as pixels.
        if (pInfo.uWidth == CM_WIDTH_AUTOSIZE)
            fDetails->resizeColumnToContents(column);
        else if (pInfo.uWidth == CM_WIDTH_USEDEFAULT)
            fDetails->header()->resizeSection(column, fDetails->header()->defaultSectionSize());
        else
            fDetails->header()->resizeSection(column, pInfo.uWidth);
    }
    return true;
}

bool TQuorFolderView::SetColumns(const QList<TShellColumnId>& pKeys)
{
    QHeaderView* header = fDetails->header();
    QList<int> columns;
    for (const TShellColumnId& key : pKeys)
    {
        const int column = fModel->ColumnOf(key);
        // An unknown key refuses the whole list before any column is changed.
        if (column < 0)
            return false;
        columns.append(column);
    }
    for (int column = 0; column < fModel->columnCount(); ++column)
        header->setSectionHidden(column, !columns.contains(column));
    // Each wanted column is moved to its place in turn: for logical columns 3 then 0, column 3
    // goes to visual 0 and column 0 to visual 1.
    for (int visual = 0; visual < columns.size(); ++visual)
        header->moveSection(header->visualIndex(columns.at(visual)), visual);
    return true;
}

bool TQuorFolderView::GetSortColumn(TShellColumnId& pKey, int& pDirection) const
{
    if (fModel->columnCount() == 0)
        return false;
    // A sort column outside the column list gives the invalid key.
    pKey = fModel->Columns().value(fModel->SortColumn(), TShellColumns::Invalid());
    pDirection = fModel->SortOrder() == Qt::AscendingOrder ? 1 : -1;
    return true;
}

bool TQuorFolderView::SetSortColumn(const TShellColumnId& pKey, int pDirection)
{
    const int column = fModel->ColumnOf(pKey);
    if (column < 0)
        return false;
    // Sorting through the view moves the header's sort indicator as well as sorting the model.
    fDetails->sortByColumn(column, pDirection < 0 ? Qt::DescendingOrder : Qt::AscendingOrder);
    return true;
}

bool TQuorFolderView::GetGroupBy(TShellColumnId& pKey, int& pDirection) const
{
    pKey = fGroupBy;
    pDirection = fGroupBy == TShellColumns::Invalid() ? 0 : fGroupDirection;
    return fGroupBy != TShellColumns::Invalid();
}

bool TQuorFolderView::SetGroupBy(const TShellColumnId& pKey, int pDirection)
{
    // The invalid key is accepted and ends the grouping; any other key has to be one of the
    // folder's columns.
    if (pKey != TShellColumns::Invalid() && fModel->ColumnOf(pKey) < 0)
        return false;
    fGroupBy = pKey;
    // Any direction that is not negative counts as ascending.
    fGroupDirection = pDirection < 0 ? -1 : 1;
    ApplyGrouping();
    return true;
}

void TQuorFolderView::ApplyGrouping()
{
    // Only the details view shows groups; the other modes ask the proxy for column -1 while
    // fGroupBy is kept.
    const int column = fViewMode == FVM_DETAILS ? fModel->ColumnOf(fGroupBy) : -1;
    // Nothing changes when the column is the same and, while grouped, the direction is the same
    // too.
    if (column == fGroups->GroupColumn() &&
        (column < 0 || fGroupDirection == fGroups->GroupDirection()))
        return;
    // The selection is kept as model rows because changing the grouping resets the proxy and drops
    // its indices.
    QList<int> selected;
    for (int row = SelectedItem(); row >= 0; row = SelectedItem(row))
        selected.append(row);
    const QModelIndex current = fGroups->mapToSource(fDetails->currentIndex());
    {
        // Blocked so that the reset and the selecting again report no selection change.
        const QSignalBlocker blocker(fDetails->selectionModel());
        fGroups->SetGroupColumn(column, fGroupDirection);
        for (int row : std::as_const(selected))
            fDetails->selectionModel()->select(IndexOf(row), QItemSelectionModel::Select |
                                                                 QItemSelectionModel::Rows);
        if (current.isValid())
            fDetails->selectionModel()->setCurrentIndex(fGroups->mapFromSource(current),
                                                        QItemSelectionModel::NoUpdate);
    }
    // Headers lose their span and their open state when the proxy resets, so they are set again.
    LayOutGroups();
}

void TQuorFolderView::LayOutGroups()
{
    const bool grouped = fGroups->IsGrouped();
    // Objects stand under their header without indentation, as a file manager shows groups.
    fDetails->setIndentation(grouped ? 0
                                     : fDetails->style()->pixelMetric(
                                           QStyle::PM_TreeViewIndentation, nullptr, fDetails));
    // Grouped, the headers cannot be closed; flat rows have no children anyway.
    fDetails->setItemsExpandable(!grouped);
    if (!grouped)
        return;
    for (int group = 0; group < fGroups->GroupCount(); ++group)
        fDetails->setFirstColumnSpanned(group, {}, true);
    fDetails->expandAll();
}

bool TQuorFolderView::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pWatched == this)
    {
        // A resize places the empty text again to the new width.
        if (pEvent->type() == QEvent::Resize)
            UpdateEmptyText();
        return false;
    }
    switch (pEvent->type())
    {
    case QEvent::KeyPress: {
        // Return in the name editor ends the rename; it must not open the object as well.
        if (ItemView()->indexWidget(ItemView()->currentIndex()))
            return false;
        auto* key = static_cast<QKeyEvent*>(pEvent);
        // The keypad's Enter is Return, as everywhere else.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && SelectedCount() > 0)
        {
            if (OnDefaultCommand)
                OnDefaultCommand();
            return true;
        }
        // Without OnKey the key is left to the view.
        return OnKey && OnKey(key);
    }
    case QEvent::Wheel: {
        auto* wheel = static_cast<QWheelEvent*>(pEvent);
        if (wheel->modifiers() == Qt::ControlModifier && OnZoom)
        {
            // A turn of zero counts as towards the user.
            OnZoom(wheel->angleDelta().y() <= 0);
            return true;
        }
        return false;
    }
    default:
        return false;
    }
}
