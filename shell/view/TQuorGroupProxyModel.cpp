/*
 * Shows a flat source model either as it is or as a two-level tree: the top rows are groups named
 * after the values of one column, their children are the source rows in that group. Rebuild
 * computes the groups and two row tables from the source, and every mapping reads those tables, so
 * they must be rebuilt after a source change before indices are mapped. Source row signals pass
 * through as inserts and removals while flat and become layout changes while grouped; column
 * changes and resets become resets. Layout changes carry persistent indices across regrouping,
 * objects by source row and headers by caption. Sorting, drops and horizontal header data go to
 * the source.
 */
#include "shell/view/TQuorGroupProxyModel.h"

#include "shell/list/TQuorShellListModel.h"
#include "system/shell/TShellColumns.h"

#include <QCollator>
#include <QDateTime>
#include <QFont>
#include <QHash>
#include <QLocale>

#include <algorithm>
#include <limits>

namespace
{
// Objects are told apart from group rows by their internal id: a group's number plus one.
constexpr quintptr TopLevel = 0;

// A size belongs to the first class whose fBelow it stays under: 0 bytes falls in the first class,
// 20000 bytes in the third.
struct TSizeClass
{
    qint64 fBelow; // bytes
    const char* fCaption;
};

// The size classes a file manager groups files by.
constexpr TSizeClass cSizeClasses[] = {
    {1, "Leer"},
    {16 * 1024, "Sehr klein (< 16 KB)"},
    {1024 * 1024, "Klein (16 KB - 1 MB)"},
    {128LL * 1024 * 1024, "Mittel (1 - 128 MB)"},
    {1024LL * 1024 * 1024, "Groß (128 MB - 1 GB)"},
    {4LL * 1024 * 1024 * 1024, "Sehr groß (1 - 4 GB)"},
    {std::numeric_limits<qint64>::max(), "Riesig (> 4 GB)"},
};

// The caption for objects without a value; Rebuild recognises the group by this text and places it
// last.
QString NotGiven()
{
    return QStringLiteral("Nicht angegeben");
}
} // namespace

TQuorGroupProxyModel::TQuorGroupProxyModel(QObject* pParent) : QAbstractProxyModel(pParent) {}

TQuorGroupProxyModel::~TQuorGroupProxyModel() = default;

void TQuorGroupProxyModel::setSourceModel(QAbstractItemModel* pSourceModel)
{
    // All connections from the old source to this proxy are dropped, so its signals no longer
    // reach it.
    if (QAbstractItemModel* old = sourceModel())
        disconnect(old, nullptr, this, nullptr);
    // The reset around the change of source makes the views drop every index of the old one.
    beginResetModel();
    QAbstractProxyModel::setSourceModel(pSourceModel);
    Rebuild();
    endResetModel();
    if (!pSourceModel)
        return;
    QAbstractItemModel* source = pSourceModel;
    // Passed through row by row while flat; grouped, a new or gone object may open or close a
    // group anywhere, so the rows are laid out anew.
    connect(source, &QAbstractItemModel::rowsAboutToBeInserted, this,
            [this](const QModelIndex&, int pFirst, int pLast) {
                // While flat, the proxy's rows are the source's rows, so the same numbers pass
                // through.
                if (IsGrouped())
                    BeginLayoutChange();
                else
                    beginInsertRows({}, pFirst, pLast);
            });
    connect(source, &QAbstractItemModel::rowsInserted, this, [this] {
        if (IsGrouped())
            EndLayoutChange();
        else
        {
            // The tables are rebuilt before the insert ends, so views asking for rows already see
            // the new source.
            Rebuild();
            endInsertRows();
        }
    });
    connect(source, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex&, int pFirst, int pLast) {
                if (IsGrouped())
                    BeginLayoutChange();
                else
                    beginRemoveRows({}, pFirst, pLast);
            });
    connect(source, &QAbstractItemModel::rowsRemoved, this, [this] {
        if (IsGrouped())
            EndLayoutChange();
        else
        {
            Rebuild();
            endRemoveRows();
        }
    });
    // Moves and layout changes always relay out, flat or grouped.
    connect(source, &QAbstractItemModel::rowsAboutToBeMoved, this, [this] { BeginLayoutChange(); });
    connect(source, &QAbstractItemModel::rowsMoved, this, [this] { EndLayoutChange(); });
    connect(source, &QAbstractItemModel::layoutAboutToBeChanged, this,
            [this] { BeginLayoutChange(); });
    connect(source, &QAbstractItemModel::layoutChanged, this, [this] { EndLayoutChange(); });
    // Other columns are a new table.
    const auto begin = [this] { beginResetModel(); };
    const auto end = [this] {
        Rebuild();
        endResetModel();
    };
    connect(source, &QAbstractItemModel::modelAboutToBeReset, this, begin);
    connect(source, &QAbstractItemModel::modelReset, this, end);
    connect(source, &QAbstractItemModel::columnsAboutToBeInserted, this, begin);
    connect(source, &QAbstractItemModel::columnsInserted, this, end);
    connect(source, &QAbstractItemModel::columnsAboutToBeRemoved, this, begin);
    connect(source, &QAbstractItemModel::columnsRemoved, this, end);
    connect(source, &QAbstractItemModel::columnsAboutToBeMoved, this, begin);
    connect(source, &QAbstractItemModel::columnsMoved, this, end);
    connect(source, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& pTopLeft, const QModelIndex& pBottomRight,
                   const QList<int>& pRoles) {
                // A changed value in the group column may move the object to another group.
                const bool regroup = IsGrouped() && pTopLeft.column() <= fGroupColumn &&
                                     pBottomRight.column() >= fGroupColumn &&
                                     (pRoles.isEmpty() || pRoles.contains(Qt::DisplayRole));
                if (regroup)
                {
                    // Begin and end come at once because the source already holds the new values;
                    // EndLayoutChange rebuilds and moves the persistent indices.
                    BeginLayoutChange();
                    EndLayoutChange();
                    return;
                }
                // Row by row, because consecutive source rows may land in different groups or
                // places.
                for (int row = pTopLeft.row(); row <= pBottomRight.row(); ++row)
                    emit dataChanged(
                        mapFromSource(sourceModel()->index(row, pTopLeft.column())),
                        mapFromSource(sourceModel()->index(row, pBottomRight.column())), pRoles);
            });
    connect(source, &QAbstractItemModel::headerDataChanged, this,
            &QAbstractItemModel::headerDataChanged);
}

void TQuorGroupProxyModel::SetGroupColumn(int pColumn, int pDirection)
{
    const int direction = pDirection < 0 ? -1 : 1;
    if (pColumn == fGroupColumn && direction == fGroupDirection)
        return;
    // Rows change their parents: views start over, the selection is carried by the caller.
    beginResetModel();
    fGroupColumn = pColumn;
    fGroupDirection = direction;
    Rebuild();
    endResetModel();
}

void TQuorGroupProxyModel::GroupOf(int pSourceRow, QString& pCaption, QVariant& pOrder) const
{
    // The sort value gives the type that chooses the kind of group; the display text gives the
    // caption.
    const QModelIndex cell = sourceModel()->index(pSourceRow, fGroupColumn);
    const QVariant value = cell.data(TQuorShellListModel::SortValueRole);
    const QString text = cell.data(Qt::DisplayRole).toString();
    // Names group by their uppercased first letter; the order keys 0 for signs, 1 for digits and 2
    // plus the letter put signs first and digits before letters: a name starting with a lowercase
    // a gets the caption A and the key 2A.
    if (fGroupColumn == 0)
    {
        // Names by their first letter; digits and signs each form one group before the letters.
        const QChar first = text.isEmpty() ? QChar() : text.at(0).toUpper();
        if (first.isLetter())
        {
            pCaption = QString(first);
            pOrder = QStringLiteral("2") + pCaption;
        }
        else if (first.isDigit())
        {
            pCaption = QStringLiteral("0 - 9");
            pOrder = QStringLiteral("1");
        }
        else
        {
            pCaption = QStringLiteral("Sonstige");
            pOrder = QStringLiteral("0");
        }
        return;
    }
    const auto* objects = qobject_cast<const TQuorShellListModel*>(sourceModel());
    const bool sizeColumn =
        objects && objects->Columns().value(fGroupColumn) == TShellColumns::Size();
    switch (value.typeId())
    {
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
        // Outside the size column each distinct text of a number forms its own group, ordered by
        // the number.
        if (!sizeColumn)
        {
            pCaption = text.isEmpty() ? NotGiven() : text;
            pOrder = value;
            return;
        }
        // A value no class bound exceeds falls through to the text caption below.
        for (int i = 0; i < int(std::size(cSizeClasses)); ++i)
            if (value.toLongLong() < cSizeClasses[i].fBelow)
            {
                pCaption = QString::fromUtf8(cSizeClasses[i].fCaption);
                pOrder = i;
                return;
            }
        break;
    case QMetaType::QDateTime:
    case QMetaType::QDate: {
        const QDate date =
            value.typeId() == QMetaType::QDate ? value.toDate() : value.toDateTime().date();
        if (date.isValid())
        {
            // The caption is day first, while the Julian day keeps the groups in the order of
            // their dates.
            pCaption = QLocale().toString(date, QStringLiteral("dd.MM.yyyy"));
            pOrder = date.toJulianDay();
            return;
        }
        // An invalid date falls through to the text caption.
        break;
    }
    default:
        break;
    }
    // Any other value groups by its text, blank text counting as not given; the caption is also
    // the order key, compared by the collator.
    pCaption = text.trimmed().isEmpty() ? NotGiven() : text;
    pOrder = pCaption;
}

void TQuorGroupProxyModel::Rebuild()
{
    // Cleared first, so every early return leaves the proxy without groups.
    fGroups.clear();
    fGroupOfRow.clear();
    fPlaceInGroup.clear();
    QAbstractItemModel* source = sourceModel();
    if (!source || fGroupColumn < 0)
        return;
    if (fGroupColumn >= source->columnCount())
        return;
    const int rows = source->rowCount();
    QHash<QString, int> byCaption;
    std::vector<TGroup> groups;
    std::vector<int> groupOfRow(size_t(rows), -1);
    for (int row = 0; row < rows; ++row)
    {
        QString caption;
        QVariant order;
        GroupOf(row, caption, order);
        // Rows with the same caption share a group, which keeps the order key of its first row;
        // groups start in the order they first appear and rows keep the source's order inside
        // them.
        auto known = byCaption.constFind(caption);
        if (known == byCaption.constEnd())
        {
            known = byCaption.insert(caption, int(groups.size()));
            groups.push_back({caption, order, {}});
        }
        groups[size_t(*known)].fRows.push_back(row);
    }
    // The groups by their value; the unnamed group always last, as a file manager shows it.
    QCollator collator;
    // Numeric and case-insensitive, so a caption ending in 2 comes before one ending in 10.
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    const int direction = fGroupDirection;
    std::stable_sort(groups.begin(), groups.end(),
                     [&collator, direction](const TGroup& pA, const TGroup& pB) {
                         const bool aUnnamed = pA.fCaption == NotGiven();
                         const bool bUnnamed = pB.fCaption == NotGiven();
                         // The unnamed group goes last before the direction is applied, so it
                         // stays last in both directions.
                         if (aUnnamed != bUnnamed)
                             return bUnnamed;
                         int compare = 0;
                         // Text keys compare by the collator; other keys by QVariant::compare,
                         // where unordered pairs count as equal and the stable sort keeps their
                         // first-seen order.
                         if (pA.fOrder.typeId() == QMetaType::QString ||
                             pB.fOrder.typeId() == QMetaType::QString)
                             compare = collator.compare(pA.fOrder.toString(), pB.fOrder.toString());
                         else
                         {
                             const QPartialOrdering order = QVariant::compare(pA.fOrder, pB.fOrder);
                             compare = order == QPartialOrdering::Less
                                           ? -1
                                           : (order == QPartialOrdering::Greater ? 1 : 0);
                         }
                         // A direction of -1 reverses every comparison and so the order of the
                         // groups.
                         return direction * compare < 0;
                     });
    // Filled after sorting, so a row's group number is the group's place in the shown order.
    fPlaceInGroup.assign(size_t(rows), 0);
    for (int group = 0; group < int(groups.size()); ++group)
        for (int place = 0; place < int(groups[size_t(group)].fRows.size()); ++place)
        {
            const int row = groups[size_t(group)].fRows[size_t(place)];
            groupOfRow[size_t(row)] = group;
            fPlaceInGroup[size_t(row)] = place;
        }
    fGroups = std::move(groups);
    fGroupOfRow = std::move(groupOfRow);
}

void TQuorGroupProxyModel::BeginLayoutChange()
{
    // Only one layout change is open at a time; a second begin before the end is ignored.
    if (fInLayoutChange)
        return;
    fInLayoutChange = true;
    emit layoutAboutToBeChanged();
    // Persistent indices are saved before the tables change: objects as persistent source indices,
    // group headers by caption and column.
    fSavedProxy = persistentIndexList();
    fSavedSource.clear();
    fSavedGroupRows.clear();
    fSavedGroupCaptions.clear();
    for (const QModelIndex& index : std::as_const(fSavedProxy))
    {
        const bool group = IsGroupRow(index);
        fSavedSource.append(group ? QPersistentModelIndex()
                                  : QPersistentModelIndex(mapToSource(index)));
        fSavedGroupRows.append(group ? index.column() : -1);
        fSavedGroupCaptions.append(group ? fGroups[size_t(index.row())].fCaption : QString());
    }
}

void TQuorGroupProxyModel::EndLayoutChange()
{
    if (!fInLayoutChange)
        return;
    fInLayoutChange = false;
    // The tables are rebuilt before the saved indices are mapped, so they land on the new places.
    Rebuild();
    QModelIndexList now;
    now.reserve(fSavedProxy.size());
    for (int i = 0; i < fSavedProxy.size(); ++i)
    {
        if (fSavedGroupRows.at(i) < 0)
        {
            // An object whose source row is gone maps to an invalid index.
            now.append(mapFromSource(fSavedSource.at(i)));
            continue;
        }
        QModelIndex found;
        // A header is found again by its caption; a group that no longer exists gives an invalid
        // index.
        for (int group = 0; group < int(fGroups.size()); ++group)
            if (fGroups[size_t(group)].fCaption == fSavedGroupCaptions.at(i))
                found = index(group, fSavedGroupRows.at(i));
        now.append(found);
    }
    changePersistentIndexList(fSavedProxy, now);
    fSavedProxy.clear();
    fSavedSource.clear();
    emit layoutChanged();
}

QString TQuorGroupProxyModel::GroupCaption(int pGroup) const
{
    // An index outside the groups gives an empty caption.
    return pGroup >= 0 && pGroup < int(fGroups.size()) ? fGroups[size_t(pGroup)].fCaption
                                                       : QString();
}

bool TQuorGroupProxyModel::IsGroupRow(const QModelIndex& pIndex) const
{
    // The zero id marks a header only while grouped; flat rows carry it too.
    return IsGrouped() && pIndex.isValid() && pIndex.internalId() == TopLevel;
}

QModelIndex TQuorGroupProxyModel::mapToSource(const QModelIndex& pProxyIndex) const
{
    if (!sourceModel() || !pProxyIndex.isValid())
        return {};
    // Flat, the row and column are the source's.
    if (!IsGrouped())
        return sourceModel()->index(pProxyIndex.row(), pProxyIndex.column());
    if (pProxyIndex.internalId() == TopLevel)
        return {};
    const size_t group = size_t(pProxyIndex.internalId() - 1);
    // An index left over from before the last rebuild gives an invalid source index.
    if (group >= fGroups.size() || pProxyIndex.row() >= int(fGroups[group].fRows.size()))
        return {};
    return sourceModel()->index(fGroups[group].fRows[size_t(pProxyIndex.row())],
                                pProxyIndex.column());
}

QModelIndex TQuorGroupProxyModel::mapFromSource(const QModelIndex& pSourceIndex) const
{
    if (!sourceModel() || !pSourceIndex.isValid())
        return {};
    const int row = pSourceIndex.row();
    // Flat rows carry the zero id, like group headers.
    if (!IsGrouped())
        return createIndex(row, pSourceIndex.column(), TopLevel);
    if (row < 0 || row >= int(fGroupOfRow.size()))
        return {};
    return createIndex(fPlaceInGroup[size_t(row)], pSourceIndex.column(),
                       quintptr(fGroupOfRow[size_t(row)] + 1));
}

QModelIndex TQuorGroupProxyModel::index(int pRow, int pColumn, const QModelIndex& pParent) const
{
    // The bounds come from rowCount under pParent, so a child index can only be made under a
    // column-0 header.
    if (pRow < 0 || pColumn < 0 || pColumn >= columnCount(pParent) || pRow >= rowCount(pParent))
        return {};
    if (!pParent.isValid())
        return createIndex(pRow, pColumn, TopLevel);
    // A child's id is its group's row plus one, read back by mapToSource and parent.
    return createIndex(pRow, pColumn, quintptr(pParent.row() + 1));
}

QModelIndex TQuorGroupProxyModel::parent(const QModelIndex& pChild) const
{
    if (!IsGrouped() || !pChild.isValid() || pChild.internalId() == TopLevel)
        return {};
    // The parent is always column 0 of the group's header row.
    return createIndex(int(pChild.internalId() - 1), 0, TopLevel);
}

int TQuorGroupProxyModel::rowCount(const QModelIndex& pParent) const
{
    if (!sourceModel())
        return 0;
    if (!IsGrouped())
        return pParent.isValid() ? 0 : sourceModel()->rowCount();
    if (!pParent.isValid())
        return int(fGroups.size());
    // Only column 0 of a header row has children.
    if (pParent.internalId() != TopLevel || pParent.column() != 0 ||
        pParent.row() >= int(fGroups.size()))
        return 0;
    return int(fGroups[size_t(pParent.row())].fRows.size());
}

int TQuorGroupProxyModel::columnCount(const QModelIndex&) const
{
    return sourceModel() ? sourceModel()->columnCount() : 0;
}

bool TQuorGroupProxyModel::hasChildren(const QModelIndex& pParent) const
{
    return rowCount(pParent) > 0;
}

QVariant TQuorGroupProxyModel::data(const QModelIndex& pIndex, int pRole) const
{
    if (!IsGroupRow(pIndex))
        return pRole == IsGroupRole ? QVariant(false) : QAbstractProxyModel::data(pIndex, pRole);
    const TGroup& group = fGroups[size_t(pIndex.row())];
    switch (pRole)
    {
    case IsGroupRole:
        return true;
    case Qt::DisplayRole:
        // The caption with the group's object count, such as A (3), shows in column 0 only.
        return pIndex.column() == 0
                   ? QStringLiteral("%1 (%2)").arg(group.fCaption).arg(group.fRows.size())
                   : QVariant();
    case Qt::FontRole: {
        QFont font;
        font.setBold(true);
        return font;
    }
    default:
        return {};
    }
}

QVariant TQuorGroupProxyModel::headerData(int pSection, Qt::Orientation pOrientation,
                                          int pRole) const
{
    // The columns are the source's; its rows have no headers here.
    return sourceModel() && pOrientation == Qt::Horizontal
               ? sourceModel()->headerData(pSection, pOrientation, pRole)
               : QVariant();
}

Qt::ItemFlags TQuorGroupProxyModel::flags(const QModelIndex& pIndex) const
{
    // A group header is no object: it cannot be selected, dragged or dropped on.
    if (IsGroupRow(pIndex))
        return Qt::ItemIsEnabled;
    return QAbstractProxyModel::flags(pIndex);
}

void TQuorGroupProxyModel::sort(int pColumn, Qt::SortOrder pOrder)
{
    // The source sorts and reports a layout change, after which the groups are rebuilt: the groups
    // keep their own order, the rows inside them follow the source's order.
    if (sourceModel())
        sourceModel()->sort(pColumn, pOrder);
}

bool TQuorGroupProxyModel::canDropMimeData(const QMimeData* pData, Qt::DropAction pAction, int pRow,
                                           int pColumn, const QModelIndex& pParent) const
{
    if (!sourceModel() || IsGroupRow(pParent))
        return false;
    // A drop onto an object passes row -1 and the object's source index; a drop onto empty space
    // passes the row with an invalid parent.
    return sourceModel()->canDropMimeData(pData, pAction, pParent.isValid() ? -1 : pRow, pColumn,
                                          mapToSource(pParent));
}

bool TQuorGroupProxyModel::dropMimeData(const QMimeData* pData, Qt::DropAction pAction, int pRow,
                                        int pColumn, const QModelIndex& pParent)
{
    if (!sourceModel() || IsGroupRow(pParent))
        return false;
    return sourceModel()->dropMimeData(pData, pAction, pParent.isValid() ? -1 : pRow, pColumn,
                                       mapToSource(pParent));
}
