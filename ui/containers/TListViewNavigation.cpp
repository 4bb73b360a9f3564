/*
 * Shows a page control's pages as a one-column tree of group headers and entries; choosing an
 * entry shows the page it names. Each entry row stores, as UserRole data, its position among the
 * visible items, and header rows store -1. Clicks, RowItem and GetVisibleItem use that number to
 * map between tree rows and items. Loaded is meant to run once the page control, groups and items
 * are set: it adds entries for unnamed pages, then builds the tree. Any later change to groups or
 * items needs Update to be shown.
 */
#include "ui/containers/TListViewNavigation.h"

#include "core/errors/Exceptions.h"
#include "ui/containers/TQuorPageControl.h"

#include <QHeaderView>

void TNavigationItem::SetCaption(const QString& pValue)
{
    // For example, "  General " is stored as " General".
    fCaption = u' ' + pValue.trimmed();
}

QWidget* TNavigationItem::FocusControl(const TQuorPageControl* pPageControl) const
{
    // The page is looked up by name only while nothing is cached. The loop does not stop at a
    // match, so the last page with that name wins. The QPointer clears itself if the page is
    // destroyed, which triggers a new lookup.
    if (!fFocusControl && pPageControl && !fFocusControlName.isEmpty())
        for (int page = 0; page < pPageControl->count(); ++page)
            if (pPageControl->widget(page)->objectName() == fFocusControlName)
                fFocusControl = pPageControl->widget(page);
    return fFocusControl;
}

void TNavigationItem::SetFocusControl(QWidget* pPage)
{
    fFocusControl = pPage;
    fFocusControlName = pPage ? pPage->objectName() : QString();
}

void TNavigationItem::SetFocusControlName(const QString& pValue)
{
    // A new name drops the cached page so the next FocusControl looks it up again; setting the
    // same name keeps the cache.
    if (pValue != fFocusControlName)
        fFocusControl = nullptr;
    fFocusControlName = pValue;
}

TListViewNavigation::TListViewNavigation(QWidget* pParent) : QTreeWidget(pParent)
{
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setColumnCount(1);
    connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* pItem, int) {
        const int row = pItem->data(0, Qt::UserRole).toInt();
        // Header rows carry -1 and are ignored.
        if (row >= 0)
            SelectRow(row);
    });
}

const TNavigationItem* TListViewNavigation::GetVisibleItem(int pIndex) const
{
    int visible = 0;
    for (const TNavigationItem& item : fMenuItems)
        if (item.Visible && visible++ == pIndex)
            return &item;
    return nullptr;
}

void TListViewNavigation::Loaded()
{
    if (fPageControl)
        for (int page = 0; page < fPageControl->count(); ++page)
        {
            QWidget* sheet = fPageControl->widget(page);
            const bool named = std::any_of(
                fMenuItems.cbegin(), fMenuItems.cend(), [sheet](const TNavigationItem& pItem) {
                    return pItem.FocusControlName() == sheet->objectName();
                });
            if (named)
                continue;
            // Generated entries take the tab text as caption and stay in group 0.
            TNavigationItem item;
            item.SetCaption(fPageControl->tabText(page));
            item.SetFocusControl(sheet);
            fMenuItems.append(item);
        }
    // A default group has GroupIndex 0 and an empty, hidden caption, which gives the default
    // group-0 items a parent.
    if (fMenuGroups.isEmpty())
        fMenuGroups.append(TNavigationGroup());
    Update();
}

void TListViewNavigation::Update()
{
    fUpdating = true;
    clear();
    int row = 0;
    // Headers are all created first, in group order, so topLevelItem(group) below is the header of
    // fMenuGroups[group].
    for (const TNavigationGroup& group : fMenuGroups)
    {
        auto* header = new QTreeWidgetItem(this, {group.Caption});
        header->setFlags(Qt::ItemIsEnabled);
        header->setData(0, Qt::UserRole, -1);
        QFont bold = font();
        bold.setBold(true);
        header->setFont(0, bold);
        header->setHidden(group.Caption.isEmpty());
    }
    for (const TNavigationItem& item : fMenuItems)
    {
        if (!item.Visible)
            continue;
        QTreeWidgetItem* parent = nullptr;
        // Uses the first group with a matching GroupIndex. An item with no matching group becomes
        // a top-level row after the headers.
        for (int group = 0; group < fMenuGroups.size() && !parent; ++group)
            if (fMenuGroups.at(group).GroupIndex == item.GroupIndex)
                parent = topLevelItem(group);
        auto* entry = parent ? new QTreeWidgetItem(parent, {item.Caption()})
                             : new QTreeWidgetItem(this, {item.Caption()});
        entry->setData(0, Qt::UserRole, row++);
    }
    expandAll();
    fUpdating = false;
}

QTreeWidgetItem* TListViewNavigation::RowItem(int pRow) const
{
    QTreeWidgetItemIterator it(const_cast<TListViewNavigation*>(this));
    for (; *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toInt() == pRow && (*it)->flags() & Qt::ItemIsSelectable)
            return *it;
    return nullptr;
}

void TListViewNavigation::SelectRow(int pRow)
{
    const TNavigationItem* item = GetVisibleItem(pRow);
    // Clicking the row that is already selected does nothing, so the callback and the page switch
    // fire only on a change.
    if (!item || pRow == fSelectedItemIndex)
        return;
    fSelectedItemIndex = pRow;
    if (OnSelectMenuItem)
        OnSelectMenuItem(this, *item, true);
    ActivatePageOf(*item);
}

void TListViewNavigation::SetSelectedItemIndex(int pIndex)
{
    // Index 0 passes even with no items; then no row is found and only the index is stored.
    if (pIndex >= fMenuItems.size() && pIndex >= 1)
        throw EInvalidArgumentValue(
            QStringLiteral("Not a valid item index. Ensure the specified item exists and is "
                           "visible."));
    fSelectedItemIndex = pIndex;
    int row = 0;
    // Turns an item index into a row by counting the visible items before it. For example, items
    // [visible, hidden, visible] and pIndex 2 give row 1.
    for (int i = 0; i < pIndex && i < fMenuItems.size(); ++i)
        row += fMenuItems.at(i).Visible ? 1 : 0;
    if (QTreeWidgetItem* entry = RowItem(row))
    {
        setCurrentItem(entry);
        scrollToItem(entry);
        if (const TNavigationItem* item = GetVisibleItem(row))
            ActivatePageOf(*item);
    }
}

void TListViewNavigation::ActivatePageOf(const TNavigationItem& pItem)
{
    // Switches only when the page still belongs to the current page control.
    if (QWidget* page = pItem.FocusControl(fPageControl))
        if (fPageControl && fPageControl->indexOf(page) >= 0)
            fPageControl->setCurrentIndex(fPageControl->indexOf(page));
}
