/*
 * A table view bound to a record set through a model it owns and rebuilds for each new set.
 * Settings made before or between bindings, such as formatters, listed columns, hidden fields,
 * alignments and the sort field, are kept by field name and applied again to each new model. Two
 * signal paths keep the current row in step: the model's row change moves the view's selection,
 * and the view's current-row change moves the record set. A flag stops each path from triggering
 * the other. Each model reset lays out the columns again and reapplies the chosen sort.
 */
#include "app/grid/TXDBGrid.h"

#include "app/grid/TBookingGridDelegate.h"
#include "app/grid/TGridExport.h"
#include "payments/storage/TRecordSet.h"
#include "payments/storage/TRecordSetModel.h"

#include <QHeaderView>
#include <QItemSelectionModel>

#include <algorithm>

TXDBGrid::TXDBGrid(QWidget* pParent) : QTableView(pParent)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAlternatingRowColors(false);
    setWordWrap(false);
    verticalHeader()->setVisible(false);
    // Rows are six pixels taller than the font; the view's default height is not used.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setTextElideMode(Qt::ElideRight);
    horizontalHeader()->setStretchLastSection(false);
    // The delegate is given the grid itself, so painting can read the grid's highlighting, icon
    // lists and suspension flag.
    setItemDelegate(new TBookingGridDelegate(*this));
}

TXDBGrid::~TXDBGrid()
{
    // The view must let go of the model before the model goes.
    setModel(nullptr);
}

void TXDBGrid::SetDataSet(TRecordSet* pDataSet)
{
    // Binding the same set again does nothing, so the model is not rebuilt and the selection is
    // kept.
    if (pDataSet == fDataSet)
        return;
    // The view drops the model before it is destroyed, so the view never points at a freed model.
    setModel(nullptr);
    fModel.reset();
    fDataSet = pDataSet;
    if (!fDataSet)
        return;
    fModel = std::make_unique<TRecordSetModel>(*fDataSet);
    setModel(fModel.get());
    connect(fModel.get(), &TRecordSetModel::CurrentRowChanged, this, &TXDBGrid::FollowDataSet);
    connect(fModel.get(), &QAbstractItemModel::modelReset, this, &TXDBGrid::ApplyColumns);
    connect(fModel.get(), &QAbstractItemModel::modelReset, this, &TXDBGrid::ApplySort);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TXDBGrid::FollowSelection);
    // Formatters set while unbound or under an earlier set are handed to the new model.
    for (auto it = fFormatters.cbegin(); it != fFormatters.cend(); ++it)
        fModel->SetDisplayFormatter(it.key(), it.value());
    ApplyColumns();
    // A window that reads its rows anew binds the grid again; the order chosen stays.
    ApplySort();
    // A set already open and positioned shows its current row selected straight away.
    if (fDataSet->Active() && fDataSet->RecNo() >= 0)
        FollowDataSet(fDataSet->RecNo());
}

void TXDBGrid::SetTitleSorting(bool pOn)
{
    if (pOn == fTitleSorting)
        return;
    fTitleSorting = pOn;
    horizontalHeader()->setSectionsClickable(pOn);
    if (pOn)
        connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &TXDBGrid::SortByTitle);
    else
    {
        disconnect(horizontalHeader(), &QHeaderView::sectionClicked, this, &TXDBGrid::SortByTitle);
        // Clearing the field means a later reopen keeps the order the rows were read in.
        fSortField.clear();
    }
}

void TXDBGrid::SortByTitle(int pLogicalIndex)
{
    if (!fDataSet || !fDataSet->Active())
        return;
    const QStringList fields = fDataSet->FieldNames();
    if (pLogicalIndex < 0 || pLogicalIndex >= fields.size())
        return;
    const QString& field = fields[pLogicalIndex];
    // A click on the sorted field flips the direction; any other field starts ascending. Example:
    // clicks on Amount, Amount, Date give ascending, descending, ascending.
    fSortDescending = field.compare(fSortField, Qt::CaseInsensitive) == 0 && !fSortDescending;
    fSortField = field;
    ApplySort();
    // After sorting, the set moves to its first row, which the grid follows.
    fDataSet->First();
}

void TXDBGrid::ApplySort()
{
    // Sorting resets the model once more; that reset must not sort again.
    if (!fTitleSorting || fSorting || fSortField.isEmpty() || !fDataSet || !fDataSet->Active())
        return;
    const int field = fDataSet->FieldIndex(fSortField);
    if (field < 0)
        return;
    // If SortRows throws, the catch clears the flag before rethrowing; otherwise every later sort
    // would be skipped.
    fSorting = true;
    try
    {
        fDataSet->SortRows(field, fSortDescending);
    }
    catch (...)
    {
        fSorting = false;
        throw;
    }
    fSorting = false;
}

void TXDBGrid::SetColumns(const QList<TColumn>& pColumns)
{
    fColumns = pColumns;
    ApplyColumns();
}

void TXDBGrid::SetColumnVisible(const QString& pFieldName, bool pVisible)
{
    // Kept by name, so the choice outlives a reopened set and holds for a set not yet open.
    if (pVisible)
        fHiddenFields.remove(pFieldName.toLower());
    else
        fHiddenFields.insert(pFieldName.toLower());
    if (!fDataSet)
        return;
    // The grid is changed only when the bound set has the field. Otherwise the stored name alone
    // takes effect at the next column layout.
    const int index = fDataSet->FieldIndex(pFieldName);
    if (index < 0)
        return;
    setColumnHidden(index, !pVisible);
    if (fFitColumns)
        TGridExport::FitGridColumns(*this);
}

QString TXDBGrid::ColumnCaption(const QString& pFieldName) const
{
    for (const TColumn& column : fColumns)
        if (column.FieldName.compare(pFieldName, Qt::CaseInsensitive) == 0)
            return column.Caption;
    // The first listed column matching the name wins, and its caption is returned even while
    // SetColumnVisible hides that column.
    return fColumns.isEmpty() ? pFieldName : QString();
}

void TXDBGrid::SetDisplayFormat(const QString& pFieldName,
                                std::function<QString(const QVariant&)> pFormatter)
{
    // The hash key is the name as given, so the model is told about the same spelling on every
    // rebinding.
    fFormatters.insert(pFieldName, pFormatter);
    if (fModel)
        fModel->SetDisplayFormatter(pFieldName, std::move(pFormatter));
}

QList<int> TXDBGrid::SelectedRows() const
{
    QList<int> rows;
    if (!selectionModel())
        return rows;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        rows << index.row();
    // selectedRows follows the order rows were selected in; sorting gives dataset order for
    // export.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void TXDBGrid::SetHighlighting(THighlighting pHighlighting, bool pIgnoreEmptyAmount)
{
    fHighlighting = pHighlighting;
    fIgnoreEmptyAmount = pIgnoreEmptyAmount;
    viewport()->update();
}

void TXDBGrid::SetColumnAlignment(const QString& pFieldName, Qt::Alignment pAlignment)
{
    fAlignments.insert(pFieldName.toLower(), pAlignment);
    viewport()->update();
}

Qt::Alignment TXDBGrid::ColumnAlignment(int pLogicalIndex) const
{
    if (!fDataSet || pLogicalIndex < 0 || pLogicalIndex >= fDataSet->FieldDefs().size())
        return {};
    // Names are stored lower-cased, so the lookup ignores case. A field without an entry gets a
    // default-constructed, empty alignment.
    return fAlignments.value(fDataSet->FieldDefs()[pLogicalIndex].Name.toLower());
}

void TXDBGrid::SetFitColumns(bool pFit)
{
    fFitColumns = pFit;
    if (fFitColumns)
        TGridExport::FitGridColumns(*this);
}

void TXDBGrid::resizeEvent(QResizeEvent* pEvent)
{
    QTableView::resizeEvent(pEvent);
    if (fFitColumns)
        TGridExport::FitGridColumns(*this);
}

void TXDBGrid::SetImageLists(const TQuorImageList* pBookingTypeIcons,
                             const TQuorImageList* pValidationIcons)
{
    fBookingTypeIcons = pBookingTypeIcons;
    fValidationIcons = pValidationIcons;
    viewport()->update();
}

void TXDBGrid::SetPaintingSuspended(bool pSuspended)
{
    fPaintingSuspended = pSuspended;
    viewport()->update();
}

// Model columns are the record set's fields; the listed columns are moved into their order with
// their titles and widths, every other field is hidden.
void TXDBGrid::ApplyColumns()
{
    if (!fModel || !fDataSet)
        return;
    QHeaderView* header = horizontalHeader();
    const int fields = fModel->columnCount();
    if (fColumns.isEmpty())
    {
        for (int field = 0; field < fields; ++field)
            setColumnHidden(field, false);
        return;
    }
    // Every field is hidden first; only listed fields found in the set are shown again, and only
    // if not hidden by name.
    for (int field = 0; field < fields; ++field)
        setColumnHidden(field, true);
    int visual = 0;
    for (const TColumn& column : fColumns)
    {
        const int field = fDataSet->FieldIndex(column.FieldName);
        if (field < 0)
            continue;
        fModel->SetDisplayLabel(column.FieldName, column.Caption);
        setColumnHidden(field, fHiddenFields.contains(column.FieldName.toLower()));
        // Each found column is moved to the next visual slot, so for a list [C, A] C lands at 0
        // and A at 1. Unknown fields take no slot.
        header->moveSection(header->visualIndex(field), visual++);
        // Widths from the list are applied to the logical section; fitting below may then rescale
        // them.
        header->resizeSection(field, column.Width);
    }
    if (fFitColumns)
        TGridExport::FitGridColumns(*this);
}

void TXDBGrid::FollowDataSet(int pRow)
{
    // The guard is set while this runs, so the selection change it causes does not call MoveTo on
    // the set again.
    if (fFollowing || !selectionModel() || pRow < 0)
        return;
    fFollowing = true;
    // The current cell is put in the leftmost visual column, and ClearAndSelect drops any
    // multi-row selection.
    const QModelIndex index = fModel->index(pRow, horizontalHeader()->logicalIndex(0));
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                 QItemSelectionModel::Rows);
    scrollTo(index);
    fFollowing = false;
}

void TXDBGrid::FollowSelection()
{
    if (fFollowing || !fDataSet || !fDataSet->Active())
        return;
    const QModelIndex current = selectionModel()->currentIndex();
    // A row that is already current needs no move, which avoids a round trip through the set.
    if (!current.isValid() || current.row() == fDataSet->RecNo())
        return;
    fFollowing = true;
    fDataSet->MoveTo(current.row());
    fFollowing = false;
}
