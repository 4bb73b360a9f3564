/*
 * Adapts a TRecordSet to Qt's table model: rows come from RecordCount while the set is active,
 * there is one column per field definition, and per-field formatters and labels shape cell text
 * and column titles, both keyed by the lower-cased field name. The constructor registers a
 * listener and the destructor removes it by its id, so record-set notices reach OnChange only
 * while the model exists. OnChange turns those notices into model resets, row updates or
 * CurrentRowChanged signals.
 */
#include "payments/storage/TRecordSetModel.h"

#include "payments/storage/TRecordSet.h"

TRecordSetModel::TRecordSetModel(TRecordSet& pRecordSet, QObject* pParent)
    : QAbstractTableModel(pParent), fRecordSet(pRecordSet)
{
    // The lambda captures this, so the id is kept to remove the listener before the model is
    // destroyed.
    fListenerId = fRecordSet.AddListener(
        [this](TRecordSet::TChangeKind pKind, int pRow) { OnChange(pKind, pRow); });
}

TRecordSetModel::~TRecordSetModel()
{
    fRecordSet.RemoveListener(fListenerId);
}

void TRecordSetModel::SetDisplayLabel(const QString& pField, const QString& pLabel)
{
    // Lower-cased so that "Betrag" and "BETRAG" set one label; headerData looks it up lower-cased
    // as well.
    fLabels.insert(pField.toLower(), pLabel);
    const int column = fRecordSet.FieldIndex(pField);
    // A label for a field the record set lacks is still kept; only an existing column's header is
    // refreshed.
    if (column >= 0)
        emit headerDataChanged(Qt::Horizontal, column, column);
}

void TRecordSetModel::SetDisplayFormatter(const QString& pField, TFormatter pFormatter)
{
    fFormatters.insert(pField.toLower(), std::move(pFormatter));
    const int column = fRecordSet.FieldIndex(pField);
    // With no rows, index(rowCount() - 1, column) would be invalid, so nothing is signalled.
    if (column >= 0 && rowCount() > 0)
        emit dataChanged(index(0, column), index(rowCount() - 1, column));
}

int TRecordSetModel::rowCount(const QModelIndex& pParent) const
{
    // An inactive set shows no rows, and the flat table has no children under a valid parent.
    return pParent.isValid() || !fRecordSet.Active() ? 0 : fRecordSet.RecordCount();
}

int TRecordSetModel::columnCount(const QModelIndex& pParent) const
{
    return pParent.isValid() ? 0 : int(fRecordSet.FieldDefs().size());
}

QVariant TRecordSetModel::data(const QModelIndex& pIndex, int pRole) const
{
    if (!pIndex.isValid() || (pRole != Qt::DisplayRole && pRole != Qt::EditRole))
        return {};
    const QVariant value = fRecordSet.RowValue(pIndex.row(), pIndex.column());
    // Editors get the raw value in its own type, never the formatted text.
    if (pRole == Qt::EditRole)
        return value;
    const auto formatter =
        fFormatters.constFind(fRecordSet.FieldDefs()[pIndex.column()].Name.toLower());
    if (formatter != fFormatters.constEnd())
        return (*formatter)(value);
    // Without a formatter, the cell shows QVariant's own text form.
    return value.toString();
}

QVariant TRecordSetModel::headerData(int pSection, Qt::Orientation pOrientation, int pRole) const
{
    if (pRole != Qt::DisplayRole)
        return {};
    if (pOrientation == Qt::Vertical)
        return pSection + 1;
    if (pSection < 0 || pSection >= columnCount())
        return {};
    const QString name = fRecordSet.FieldDefs()[pSection].Name;
    // The field name itself is the title when no label is set.
    return fLabels.value(name.toLower(), name);
}

void TRecordSetModel::OnChange(int pKind, int pRow)
{
    switch (TRecordSet::TChangeKind(pKind))
    {
    case TRecordSet::ckReset:
    case TRecordSet::ckRowInserted:
    case TRecordSet::ckRowDeleted:
        // Rows may have moved or left the filter, so views read everything again.
        beginResetModel();
        endResetModel();
        // Only a current row of 0 or more is announced after a reset.
        if (fRecordSet.RecNo() >= 0)
            emit CurrentRowChanged(fRecordSet.RecNo());
        break;
    case TRecordSet::ckRowChanged:
        // A negative row or a set with no columns skips dataChanged, but CurrentRowChanged still
        // carries pRow.
        if (pRow >= 0 && columnCount() > 0)
            emit dataChanged(index(pRow, 0), index(pRow, columnCount() - 1));
        emit CurrentRowChanged(pRow);
        break;
    case TRecordSet::ckScrolled:
        emit CurrentRowChanged(pRow);
        break;
    }
}
