/*
 * A flat table model over the contents of one shell folder. Load walks the folder with a
 * TNodewalk, takes the folder's shell columns, and caches for each item its relative id list,
 * folder flag, icon index, and per-column texts and raw values. Rows map to items and columns to
 * shell columns. Only column 0 is editable, and an edit renames the shell object through a fresh
 * cursor. sort orders folders first, then by typed values or numeric-aware collation, and moves
 * persistent indexes by item id list so selections follow their items. Load resets the model and
 * then reapplies the last sort.
 */
#include "shell/view/TQuorFolderItemModel.h"

#include "system/shell/TNodewalk.h"
#include "system/shellui/TQuorSystemImageList.h"

#include <QCollator>

#include <algorithm>

TQuorFolderItemModel::TQuorFolderItemModel(QObject* pParent) : QAbstractTableModel(pParent) {}

TQuorFolderItemModel::~TQuorFolderItemModel() = default;

void TQuorFolderItemModel::Load(const IItemIdListPtr& pFolder, const TIncludeObject& pIncludeObject)
{
    beginResetModel();
    // Computed before fFolder is overwritten, by exact id-list equality.
    const bool sameFolder = fFolder && pFolder && fFolder->Equals(pFolder, ilcExact);
    fFolder = pFolder;
    fItems.clear();
    QList<TColumn> columns;
    if (pFolder && !pFolder->IsInvalid())
    {
        TNodewalk cursor;
        cursor.SetFolderIdList(pFolder);
        // Columns are read before the items, since each item stores one text and one value per
        // column; the width output is discarded.
        for (int i = 0; i < cursor.ColumnCount(); ++i)
        {
            int width = 0;
            columns.append({cursor.GetShColumnIdFromColumnNumber(i), cursor.GetColumnText(i, true),
                            cursor.GetColumnInfo(i, width)});
        }
        while (cursor.Next())
        {
            const IItemIdListPtr relative = cursor.ItemIdList();
            // An empty filter function includes every item.
            if (pIncludeObject && !pIncludeObject(relative))
                continue;
            TItem item;
            item.fRelative = relative;
            item.fFolder = cursor.IsFolder();
            item.fIconIndex = cursor.IconNumber();
            for (int i = 0; i < columns.size(); ++i)
            {
                QVariant value;
                // Column 0 holds the display name, and its value is that same text; other columns
                // keep the typed value the cursor returned for sorting.
                item.fTexts.append(i == 0 ? cursor.GetShellObjectName(true)
                                          : cursor.GetColumnText(columns.at(i).fKey, false, value));
                item.fValues.append(i == 0 ? QVariant(item.fTexts.last()) : value);
            }
            fItems.append(std::move(item));
        }
    }
    // Renamed captions stay while the same folder is shown again.
    if (sameFolder && columns.size() == fColumns.size())
        for (int i = 0; i < columns.size(); ++i)
            columns[i].fCaption = fColumns.at(i).fCaption;
    fColumns = columns;
    // Example: sorted by column 5, a new folder with 4 columns falls back to column 0.
    if (fSortColumn >= fColumns.size())
        fSortColumn = 0;
    endResetModel();
    // Runs after the reset; with no columns, sort returns at once and rows keep the walk's order.
    sort(fSortColumn, fSortOrder);
}

IItemIdListPtr TQuorFolderItemModel::RelativeItemIdList(int pRow) const
{
    return pRow >= 0 && pRow < fItems.size() ? fItems.at(pRow).fRelative : nullptr;
}

IItemIdListPtr TQuorFolderItemModel::AbsoluteItemIdList(int pRow) const
{
    const IItemIdListPtr relative = RelativeItemIdList(pRow);
    // Built anew on each call by concatenation; null for an out-of-range row or no folder.
    return relative && fFolder ? fFolder->Concat(relative) : nullptr;
}

bool TQuorFolderItemModel::IsFolder(int pRow) const
{
    return pRow >= 0 && pRow < fItems.size() && fItems.at(pRow).fFolder;
}

QString TQuorFolderItemModel::Name(int pRow) const
{
    return pRow >= 0 && pRow < fItems.size() && !fItems.at(pRow).fTexts.isEmpty()
               ? fItems.at(pRow).fTexts.first()
               : QString();
}

int TQuorFolderItemModel::RowOf(const IItemIdListPtr& pRelative,
                                TItemIdListComparison pComparison) const
{
    if (!pRelative || !fFolder)
        return -1;
    // Accepts a relative or an absolute list; a linear scan returns the first row equal under the
    // caller's comparison mode.
    const IItemIdListPtr wanted = pRelative->IsAbsolute() ? pRelative : fFolder->Concat(pRelative);
    for (int row = 0; row < fItems.size(); ++row)
        if (AbsoluteItemIdList(row)->Equals(wanted, pComparison))
            return row;
    return -1;
}

TShellColumnId TQuorFolderItemModel::ColumnKey(int pColumn) const
{
    return pColumn >= 0 && pColumn < fColumns.size() ? fColumns.at(pColumn).fKey
                                                     : TShellColumns::Invalid();
}

int TQuorFolderItemModel::ColumnOf(const TShellColumnId& pKey) const
{
    for (int i = 0; i < fColumns.size(); ++i)
        if (TShellColumns::IsEqualShellColumnId(fColumns.at(i).fKey, pKey))
            return i;
    return -1;
}

QString TQuorFolderItemModel::ColumnCaption(int pColumn) const
{
    return pColumn >= 0 && pColumn < fColumns.size() ? fColumns.at(pColumn).fCaption : QString();
}

void TQuorFolderItemModel::SetColumnCaption(int pColumn, const QString& pCaption)
{
    if (pColumn < 0 || pColumn >= fColumns.size())
        return;
    fColumns[pColumn].fCaption = pCaption;
    emit headerDataChanged(Qt::Horizontal, pColumn, pColumn);
}

void TQuorFolderItemModel::SetIconDimensions(int pPixels)
{
    if (pPixels == fIconDimensions)
        return;
    fIconDimensions = pPixels;
    // Only column 0 is signalled, since only it carries icons.
    if (!fItems.isEmpty())
        emit dataChanged(index(0, 0), index(int(fItems.size()) - 1, 0), {Qt::DecorationRole});
}

int TQuorFolderItemModel::rowCount(const QModelIndex& pParent) const
{
    return pParent.isValid() ? 0 : int(fItems.size());
}

int TQuorFolderItemModel::columnCount(const QModelIndex& pParent) const
{
    return pParent.isValid() ? 0 : int(fColumns.size());
}

QVariant TQuorFolderItemModel::data(const QModelIndex& pIndex, int pRole) const
{
    // Indexes past the cached rows or columns give an empty variant.
    if (!pIndex.isValid() || pIndex.row() >= fItems.size() || pIndex.column() >= fColumns.size())
        return {};
    const TItem& item = fItems.at(pIndex.row());
    switch (pRole)
    {
    case Qt::DisplayRole:
    case Qt::EditRole:
        // value() yields an empty string when an item has fewer texts than columns.
        return item.fTexts.value(pIndex.column());
    case Qt::DecorationRole:
        if (pIndex.column() == 0)
            return TQuorSystemImageList::GetInstance(fIconDimensions)->Icon(item.fIconIndex);
        return {};
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(fColumns.at(pIndex.column()).fAlignment | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant TQuorFolderItemModel::headerData(int pSection, Qt::Orientation pOrientation,
                                          int pRole) const
{
    if (pOrientation != Qt::Horizontal || pSection < 0 || pSection >= fColumns.size())
        return {};
    if (pRole == Qt::DisplayRole)
        return fColumns.at(pSection).fCaption;
    if (pRole == Qt::TextAlignmentRole)
        return QVariant::fromValue(fColumns.at(pSection).fAlignment | Qt::AlignVCenter);
    return {};
}

Qt::ItemFlags TQuorFolderItemModel::flags(const QModelIndex& pIndex) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(pIndex);
    if (pIndex.isValid() && pIndex.column() == 0)
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool TQuorFolderItemModel::setData(const QModelIndex& pIndex, const QVariant& pValue, int pRole)
{
    if (pRole != Qt::EditRole || !pIndex.isValid() || pIndex.column() != 0 || !fFolder)
        return false;
    TNodewalk cursor;
    cursor.SetFolderIdList(fFolder);
    cursor.SetItemIdList(fItems.at(pIndex.row()).fRelative);
    QString name = pValue.toString().trimmed();
    // An empty name, an unchanged name or a failed rename leaves the model untouched and returns
    // false.
    if (name.isEmpty() || name == Name(pIndex.row()) || !cursor.RenameObject(name))
        return false;
    TItem& item = fItems[pIndex.row()];
    // The rename can give the object a new id list, so it is read back from the cursor.
    item.fRelative = cursor.ItemIdList();
    item.fTexts[0] = name;
    item.fValues[0] = name;
    emit dataChanged(pIndex, pIndex);
    return true;
}

void TQuorFolderItemModel::sort(int pColumn, Qt::SortOrder pOrder)
{
    if (pColumn < 0 || pColumn >= fColumns.size())
        return;
    fSortColumn = pColumn;
    fSortOrder = pOrder;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Persistent indexes are remembered by their items' relative lists, since rows move under the
    // sort.
    const QModelIndexList before = persistentIndexList();
    QList<IItemIdListPtr> keys;
    for (const QModelIndex& index : before)
        keys.append(fItems.at(index.row()).fRelative);
    QCollator collator;
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // The stable sort keeps the previous order for ties; folders come first in both directions,
    // because the folder test ignores pOrder.
    std::stable_sort(fItems.begin(), fItems.end(), [&](const TItem& pA, const TItem& pB) {
        if (pA.fFolder != pB.fFolder)
            return pA.fFolder;
        const QVariant& a = pA.fValues.at(pColumn);
        const QVariant& b = pB.fValues.at(pColumn);
        int order = 0;
        // Strings and missing values compare by shown text with numeric collation, so "file9"
        // sorts before "file10"; other typed values use QVariant::compare, and unordered pairs
        // count as equal.
        if (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString || !a.isValid() ||
            !b.isValid())
            order = collator.compare(pA.fTexts.at(pColumn), pB.fTexts.at(pColumn));
        else
            order = QVariant::compare(a, b) == QPartialOrdering::Less      ? -1
                    : QVariant::compare(a, b) == QPartialOrdering::Greater ? 1
                                                                           : 0;
        // Ties fall back to the names in column 0.
        if (order == 0)
            order = collator.compare(pA.fTexts.at(0), pB.fTexts.at(0));
        return pOrder == Qt::AscendingOrder ? order < 0 : order > 0;
    });
    QModelIndexList after;
    for (qsizetype i = 0; i < before.size(); ++i)
    {
        int row = 0;
        // Each remembered index finds its item's new row by the stored IItemIdListPtr; an item no
        // longer present maps to an invalid index.
        while (row < fItems.size() && fItems.at(row).fRelative != keys.at(i))
            ++row;
        after.append(row < fItems.size() ? index(row, before.at(i).column()) : QModelIndex());
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
