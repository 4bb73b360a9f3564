#pragma once

#include <QAbstractProxyModel>
#include <QPersistentModelIndex>

#include <vector>

// The objects of a flat table model gathered under group header rows, for the details view of
// the folder controls: every object goes into the group its value in one column names ("Typ:
// Textdokument", the first letter of the name, a size class, the day of a date). Groups are
// ordered by their value, ascending or descending; the objects keep the source's order within
// their group. Without a group column the model passes the table through unchanged, so a view
// can stay on it whether grouped or not. Selections survive every change of the source, as the
// rows are carried over as persistent indexes.
class TQuorGroupProxyModel : public QAbstractProxyModel
{
    Q_OBJECT

public:
    static constexpr int IsGroupRole = Qt::UserRole + 100;

    explicit TQuorGroupProxyModel(QObject* pParent = nullptr);
    ~TQuorGroupProxyModel() override;

    // pColumn -1 ends the grouping; pDirection 1 orders the groups ascending, -1 descending.
    void SetGroupColumn(int pColumn, int pDirection);
    int GroupColumn() const { return fGroupColumn; }
    int GroupDirection() const { return fGroupDirection; }
    bool IsGrouped() const { return fGroupColumn >= 0; }
    int GroupCount() const { return int(fGroups.size()); }
    // The header text of a group without its count.
    QString GroupCaption(int pGroup) const;
    bool IsGroupRow(const QModelIndex& pIndex) const;

    void setSourceModel(QAbstractItemModel* pSourceModel) override;
    QModelIndex mapToSource(const QModelIndex& pProxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex& pSourceIndex) const override;
    QModelIndex index(int pRow, int pColumn, const QModelIndex& pParent = {}) const override;
    QModelIndex parent(const QModelIndex& pChild) const override;
    int rowCount(const QModelIndex& pParent = {}) const override;
    int columnCount(const QModelIndex& pParent = {}) const override;
    bool hasChildren(const QModelIndex& pParent = {}) const override;
    QVariant data(const QModelIndex& pIndex, int pRole) const override;
    QVariant headerData(int pSection, Qt::Orientation pOrientation, int pRole) const override;
    Qt::ItemFlags flags(const QModelIndex& pIndex) const override;
    void sort(int pColumn, Qt::SortOrder pOrder = Qt::AscendingOrder) override;
    bool canDropMimeData(const QMimeData* pData, Qt::DropAction pAction, int pRow, int pColumn,
                         const QModelIndex& pParent) const override;
    bool dropMimeData(const QMimeData* pData, Qt::DropAction pAction, int pRow, int pColumn,
                      const QModelIndex& pParent) override;

private:
    struct TGroup
    {
        QString fCaption;
        QVariant fOrder;
        std::vector<int> fRows; // source rows, in the source's order
    };
    // The group an object falls into and the value the groups are ordered by.
    void GroupOf(int pSourceRow, QString& pCaption, QVariant& pOrder) const;
    void Rebuild();
    // A change of the source that moves rows between groups is told as a change of the layout,
    // with the persistent indexes (the selection) carried over.
    void BeginLayoutChange();
    void EndLayoutChange();

    int fGroupColumn = -1;
    int fGroupDirection = 1;
    std::vector<TGroup> fGroups;
    std::vector<int> fGroupOfRow;   // by source row
    std::vector<int> fPlaceInGroup; // by source row
    QModelIndexList fSavedProxy;
    QList<QPersistentModelIndex> fSavedSource;
    QList<int> fSavedGroupRows; // -1 for an object row
    QStringList fSavedGroupCaptions;
    bool fInLayoutChange = false;
};
