#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QTableView>

#include <functional>
#include <memory>

class TRecordSet;
class TRecordSetModel;
class TQuorImageList;

// A data-aware grid over a record set: the columns a window lists (field, title, width) in that
// order, whole-row selection with several selected rows, and the current row kept in step with
// the record set's in both directions. Rows can be marked by the booking rules: faulty rows in
// light red, or, with icon lists, a booking-type icon in the first column and a validation icon
// on faulty rows. Without a record set the grid is unbound and empty.
class TXDBGrid : public QTableView
{
    Q_OBJECT

public:
    enum THighlighting : quint8
    {
        ghNone,
        // Faulty rows in light red.
        ghColored,
        // Type icon in the first column, the name column plain, validation icons elsewhere.
        ghIcons
    };

    struct TColumn
    {
        QString FieldName;
        QString Caption;
        int Width = 100;
    };

    explicit TXDBGrid(QWidget* pParent = nullptr);
    ~TXDBGrid() override;

    // Binds the grid (null unbinds it); the columns listed so far apply to the new set.
    void SetDataSet(TRecordSet* pDataSet);
    TRecordSet* DataSet() const { return fDataSet; }
    TRecordSetModel* RecordSetModel() const { return fModel.get(); }

    // The shown columns, in order; without any, every field is shown under its name.
    void SetColumns(const QList<TColumn>& pColumns);
    const QList<TColumn>& Columns() const { return fColumns; }
    void SetColumnVisible(const QString& pFieldName, bool pVisible);
    // The title of the column showing the field; empty when no column shows it.
    QString ColumnCaption(const QString& pFieldName) const;
    // How a field's value is shown (money, dates).
    void SetDisplayFormat(const QString& pFieldName,
                          std::function<QString(const QVariant&)> pFormatter);

    // Alignment of a field's values (money to the right).
    void SetColumnAlignment(const QString& pFieldName, Qt::Alignment pAlignment);
    // The alignment for the model column; invalid (0) when the field has none of its own.
    Qt::Alignment ColumnAlignment(int pLogicalIndex) const;
    // With fitting on, the columns keep their share of the width whenever the grid is resized
    // or its columns are laid out again.
    void SetFitColumns(bool pFit);

    // With title sorting on, a click on a column title puts the rows held in that column's order
    // and a second click on the same title in the reverse order; the order chosen is applied
    // again whenever the record set is read anew.
    void SetTitleSorting(bool pOn);

    // Row numbers of the selected rows, ascending (dataset order).
    QList<int> SelectedRows() const;

    // ghIcons draws from the two lists; they must outlive the grid.
    void SetHighlighting(THighlighting pHighlighting, bool pIgnoreEmptyAmount = false);
    void SetImageLists(const TQuorImageList* pBookingTypeIcons,
                       const TQuorImageList* pValidationIcons);
    const TQuorImageList* BookingTypeIcons() const { return fBookingTypeIcons; }
    const TQuorImageList* ValidationIcons() const { return fValidationIcons; }
    THighlighting Highlighting() const { return fHighlighting; }
    bool IgnoreEmptyAmount() const { return fIgnoreEmptyAmount; }
    // While set the grid paints no marking (a command line is being processed).
    void SetPaintingSuspended(bool pSuspended);
    bool PaintingSuspended() const { return fPaintingSuspended; }

protected:
    void resizeEvent(QResizeEvent* pEvent) override;

private:
    void ApplyColumns();
    void FollowDataSet(int pRow);
    void FollowSelection();
    void SortByTitle(int pLogicalIndex);
    void ApplySort();

    TRecordSet* fDataSet = nullptr;
    std::unique_ptr<TRecordSetModel> fModel;
    QList<TColumn> fColumns;
    QHash<QString, std::function<QString(const QVariant&)>> fFormatters;
    THighlighting fHighlighting = ghNone;
    bool fIgnoreEmptyAmount = false;
    bool fPaintingSuspended = false;
    bool fFollowing = false;
    bool fFitColumns = false;
    bool fTitleSorting = false;
    bool fSorting = false;
    bool fSortDescending = false;
    // The field the rows are ordered by; empty while the set keeps the order it was read in.
    QString fSortField;
    QHash<QString, Qt::Alignment> fAlignments;
    // Lower-case names of the fields whose columns are hidden.
    QSet<QString> fHiddenFields;
    const TQuorImageList* fBookingTypeIcons = nullptr;
    const TQuorImageList* fValidationIcons = nullptr;
};
