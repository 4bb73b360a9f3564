/*
 * Lists the subfolders of one folder in a popup frame with two stacked lists: the folded crumbs
 * and root above, the subfolder entries below. SetFolderIdList or SetSelectedFolderIdList starts a
 * fill. A fast folder is read at once. A slow one is read on a worker, and the result is posted
 * back, after which OnFilled lets the bar open the menu. Popup sizes and shows the frame. Choosing
 * an entry closes it and calls the owner bar's Select. Hiding the frame always resets the bar's
 * button state.
 */
#include "shell/breadcrumb/TQuorShellBreadCrumbPopupMenu.h"

#include "shell/breadcrumb/TQuorShellBreadCrumbBar.h"
#include "shell/breadcrumb/TQuorShellBreadCrumbItem.h"
#include "shellui/TQuorSystemImageList.h"
#include "system/pool/TWorkerThreadPool.h"
#include "system/shell/TNodewalk.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

namespace
{
// Item data role under which each list entry carries its item id list.
constexpr int ListRole = Qt::UserRole + 1;

// Wraps the pointer so a QVariant can carry it; Q_DECLARE_METATYPE below registers it.
struct TListHolder
{
    IItemIdListPtr fList;
};
} // namespace
Q_DECLARE_METATYPE(TListHolder)

TQuorShellBreadCrumbPopupMenu::TQuorShellBreadCrumbPopupMenu(TQuorShellBreadCrumbBar* pOwner)
    : QFrame(pOwner, Qt::Popup), FOwner(pOwner)
{
    setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    FOverflowedItems = new QListWidget(this);
    FShellList = new QListWidget(this);
    // Both lists share the setup. Mouse tracking with itemEntered makes the current row follow the
    // pointer, and the event filter handles their keys.
    for (QListWidget* list : {FOverflowedItems, FShellList})
    {
        list->setFrameShape(QFrame::NoFrame);
        list->setFont(pOwner->font());
        list->setMouseTracking(true);
        list->setEditTriggers(QAbstractItemView::NoEditTriggers);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list->installEventFilter(this);
        connect(list, &QListWidget::itemClicked, this, &TQuorShellBreadCrumbPopupMenu::Choose);
        connect(list, &QListWidget::itemEntered, list,
                [list](QListWidgetItem* pItem) { list->setCurrentItem(pItem); });
        layout->addWidget(list);
    }
    // The overflow list is shown only by FillOverflowList, for the root.
    FOverflowedItems->setVisible(false);
}

void TQuorShellBreadCrumbPopupMenu::SetDropDownCount(int pValue)
{
    FDropDownCount = std::max(pValue, 2);
}

void TQuorShellBreadCrumbPopupMenu::SetFolderIdList(const IItemIdListPtr& pShown,
                                                    const IItemIdListPtr& pListed)
{
    FCurrentFolderIdList = pShown;
    // The shown folder is stored first because the fill below reads it to choose the bold entry.
    SetSelectedFolderIdList(pListed);
}

int TQuorShellBreadCrumbPopupMenu::ItemCount() const
{
    return FShellList->count();
}

void TQuorShellBreadCrumbPopupMenu::SetSelectedFolderIdList(const IItemIdListPtr& pValue)
{
    fSelectedFolderIdList = pValue;
    FillShellList();
    const IItemIdListPtr root = FOwner->RootItemIdList();
    // Only the exact root gets the folded crumbs above its subfolders.
    if (pValue && root && pValue->Equals(root, ilcExact))
        FillOverflowList();
    else
    {
        FOverflowedItems->clear();
        FOverflowedItems->setVisible(false);
    }
}

QList<TQuorShellBreadCrumbPopupMenu::TEntry>
TQuorShellBreadCrumbPopupMenu::ReadEntries(const IItemIdListPtr& pFolder, bool pFileSystemOnly,
                                           bool pShowHidden)
{
    QList<TEntry> entries;
    TNodewalk cursor(pFolder);
    cursor.FileSystemOnly = pFileSystemOnly;
    cursor.ShowErrorMessages = false;
    try
    {
        cursor.SetFolderIdList(pFolder);
        while (cursor.Next())
        {
            // Only folders are kept, and hidden ones only with pShowHidden.
            if (!cursor.IsFolder() || (!pShowHidden && cursor.IsHidden()))
                continue;
            entries.append({cursor.GetShellObjectName(true), cursor.IconNumber(),
                            cursor.AbsoluteItemIdList()});
        }
    }
    catch (const std::exception&)
    {
        // A folder that cannot be read lists nothing; the crumb then loses its button.
        entries.clear();
    }
    // Sorted by display name in the user's locale, since the walk order is the namespace's own.
    std::sort(entries.begin(), entries.end(), [](const TEntry& pA, const TEntry& pB) {
        return pA.fName.localeAwareCompare(pB.fName) < 0;
    });
    return entries;
}

void TQuorShellBreadCrumbPopupMenu::ShowEntries(const QList<TEntry>& pEntries)
{
    FShellList->clear();
    // The entry on the way to the shown folder is drawn bold.
    IItemIdListPtr next;
    // Example: listed A/B (depth 2) and shown A/B/C/D (depth 4) give next = A/B/C, so the entry
    // for C is drawn bold. A shown folder outside the listed one leaves next null, and nothing is
    // bold.
    const int depth = fSelectedFolderIdList->Depth();
    if (FCurrentFolderIdList && FCurrentFolderIdList->Depth() > depth &&
        fSelectedFolderIdList->IsParentOf(FCurrentFolderIdList))
        next = FCurrentFolderIdList->GetStartItemIdList(depth + 1);
    TQuorSystemImageList* images = TQuorSystemImageList::GetInstance(si_small);
    for (const TEntry& entry : pEntries)
    {
        auto* item = new QListWidgetItem(images->Icon(entry.fIconNumber), entry.fName);
        item->setData(ListRole, QVariant::fromValue(TListHolder{entry.fList}));
        if (next && entry.fList && entry.fList->Equals(next, ilcExact))
        {
            QFont bold = item->font();
            bold.setBold(true);
            item->setFont(bold);
        }
        FShellList->addItem(item);
    }
}

void TQuorShellBreadCrumbPopupMenu::FillShellList()
{
    FShellList->clear();
    // Each fill gets a new number; a worker result that still carries an older number is dropped.
    const int fill = ++fFillCount;
    fReading = false;
    if (!fSelectedFolderIdList || fSelectedFolderIdList->IsInvalid())
        return;
    if (!fSelectedFolderIdList->IsSlow())
    {
        ShowEntries(ReadEntries(fSelectedFolderIdList, fFileSystemOnly, fShowHidden));
        return;
    }
    // The network and its servers answer when they answer: a worker waits for them, and the
    // window goes on meanwhile.
    fReading = true;
    const QPointer<TQuorShellBreadCrumbPopupMenu> self(this);
    // Copies of the folder and options go to the worker, so it reads no member of the menu.
    TWorkerThreadPool::QueueWorkItem([self, fill, folder = fSelectedFolderIdList,
                                      fileSystemOnly = fFileSystemOnly, showHidden = fShowHidden] {
        QList<TEntry> entries = ReadEntries(folder, fileSystemOnly, showHidden);
        // The result is queued to the main thread, where widgets may be touched. The QPointer
        // turns a menu deleted meanwhile into a no-op.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, fill, entries = std::move(entries)] {
                if (!self || self->fFillCount != fill)
                    return;
                self->fReading = false;
                self->ShowEntries(entries);
                if (self->OnFilled)
                    self->OnFilled(self);
            },
            Qt::QueuedConnection);
    });
}

void TQuorShellBreadCrumbPopupMenu::FillOverflowList()
{
    FOverflowedItems->clear();
    const int overflowCount = FOwner->OverflowCount();
    TQuorSystemImageList* images = TQuorSystemImageList::GetInstance(si_small);
    // Crumbs run from overflowCount - 1 down to 1, then the root is added last. Example:
    // overflowCount 4 lists crumbs 3, 2 and 1, then the root.
    for (int i = overflowCount - 1; i >= 1; --i)
    {
        TQuorShellBreadCrumbItem* crumb = FOwner->Crumb(i);
        auto* entry = new QListWidgetItem(images->Icon(crumb->ImageIndex()), crumb->Caption());
        entry->setData(ListRole, QVariant::fromValue(TListHolder{crumb->AbsoluteItemIdList()}));
        FOverflowedItems->addItem(entry);
    }
    const IItemIdListPtr root = FOwner->RootItemIdList();
    auto* rootEntry =
        new QListWidgetItem(images->Icon(TQuorSystemImageList::GetIndexFromItemIdList(root, false)),
                            root->DisplayName(dnfNormal));
    rootEntry->setData(ListRole, QVariant::fromValue(TListHolder{root}));
    FOverflowedItems->addItem(rootEntry);
    FOverflowedItems->setVisible(true);
}

void TQuorShellBreadCrumbPopupMenu::Popup(int pX, int pY)
{
    // With no subfolder and no overflow list there is nothing to show, so the frame hides;
    // hideEvent still resets the bar.
    if (FShellList->count() == 0 && !FOverflowedItems->isVisible())
    {
        hide();
        return;
    }
    // The row height is at least the font height plus 4, for rows whose size hint is smaller or
    // for an empty list.
    const int rowHeight = std::max(FShellList->sizeHintForRow(0), fontMetrics().height() + 4);
    // Example: 25 subfolders with FDropDownCount 18 give 18 visible rows, and the width gains room
    // for the scroll bar.
    const int rows = std::min(FShellList->count(), FDropDownCount);
    int width = 0;
    for (QListWidget* list : {FShellList, FOverflowedItems})
        width = std::max(width, list->sizeHintForColumn(0));
    if (FShellList->count() > FDropDownCount)
        width += style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    FShellList->setFixedHeight(rows * rowHeight + 4);
    FShellList->setVisible(rows > 0);
    if (FOverflowedItems->isVisible())
    {
        FOverflowedItems->setFixedHeight(FOverflowedItems->count() * rowHeight + 4);
        FOverflowedItems->clearSelection();
        FOverflowedItems->setCurrentRow(-1);
    }
    // 16 pixels of padding, then the width is kept between 120 and 480.
    setFixedWidth(std::clamp(width + 16, 120, 480));
    adjustSize();
    move(pX, pY);
    show();
    // Keys start in the top list when it shows, so Down walks from the folded crumbs into the
    // subfolders.
    if (FOverflowedItems->isVisible())
        FOverflowedItems->setFocus();
    else
        FShellList->setFocus();
}

void TQuorShellBreadCrumbPopupMenu::Close()
{
    hide();
}

void TQuorShellBreadCrumbPopupMenu::hideEvent(QHideEvent* pEvent)
{
    QFrame::hideEvent(pEvent);
    // Every way of closing comes here, so the bar never keeps a crumb pressed after the menu is
    // gone.
    FOwner->SetButtonDown(false);
    FOwner->ResetState();
}

void TQuorShellBreadCrumbPopupMenu::mouseMoveEvent(QMouseEvent* pEvent)
{
    // Pointer positions arrive on the popup; they are mapped to bar coordinates and passed on only
    // inside the bar's rectangle.
    const QPoint onBar = FOwner->mapFromGlobal(pEvent->globalPosition().toPoint());
    if (FOwner->rect().contains(onBar))
        FOwner->TrackPointer(onBar);
    QFrame::mouseMoveEvent(pEvent);
}

void TQuorShellBreadCrumbPopupMenu::ChooseShellEntry(int pRow)
{
    Choose(FShellList->item(pRow));
}

void TQuorShellBreadCrumbPopupMenu::Choose(QListWidgetItem* pItem)
{
    if (pItem)
    {
        // Entries without a list, or with an invalid one, only close the menu.
        const IItemIdListPtr chosen = pItem->data(ListRole).value<TListHolder>().fList;
        if (chosen && !chosen->IsInvalid())
        {
            if (OnItemClicked)
                OnItemClicked(this, fSelectedFolderIdList);
            FCurrentFolderIdList = chosen;
            // Closing first resets the bar's button state through hideEvent before Select rebuilds
            // the crumbs.
            Close();
            FOwner->Select(chosen);
            return;
        }
    }
    Close();
}

bool TQuorShellBreadCrumbPopupMenu::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    auto* list = qobject_cast<QListWidget*>(pWatched);
    // Only key presses on the two lists are handled here; everything else takes the default path.
    if (!list || pEvent->type() != QEvent::KeyPress)
        return QFrame::eventFilter(pWatched, pEvent);
    const int key = static_cast<QKeyEvent*>(pEvent)->key();
    QListWidget* other = list == FShellList ? FOverflowedItems : FShellList;
    switch (key)
    {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Choose(list->currentItem());
        return true;
    case Qt::Key_Escape:
        Close();
        return true;
    case Qt::Key_Up:
        // Up on the first row jumps to the last row of the other list when it shows and has
        // entries.
        if (list->currentRow() <= 0 && other->isVisible() && other->count() > 0)
        {
            other->setFocus();
            other->setCurrentRow(other->count() - 1);
            return true;
        }
        break;
    case Qt::Key_Down:
        // Down on the last row goes to the other list's first row. Without a visible, filled other
        // list, it wraps to this list's first row.
        if (list->currentRow() == list->count() - 1)
        {
            QListWidget* target = other->isVisible() && other->count() > 0 ? other : list;
            target->setFocus();
            target->setCurrentRow(0);
            return true;
        }
        break;
    case Qt::Key_Left:
    case Qt::Key_Right:
        // With no current row, Left and Right are handed to the bar instead of the list.
        if (!list->currentItem() || list->currentRow() < 0)
        {
            FOwner->PreProcessKey(key);
            return true;
        }
        break;
    default:
        break;
    }
    return QFrame::eventFilter(pWatched, pEvent);
}
