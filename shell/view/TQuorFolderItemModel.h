#pragma once

#include "system/shell/IItemIdList.h"
#include "system/shell/TShellColumns.h"

#include <QAbstractTableModel>

#include <functional>

class TNodewalk;

// The objects of one folder as rows and the folder's detail columns as columns, read in one pass
// when the folder is loaded. The folder view shows it; a predicate decides which objects are
// listed, so that the control's filter and show options apply before anything is shown.
class TQuorFolderItemModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // Asked with a cursor on the folder whose current object is the candidate.
    using TIncludeObject = std::function<bool(const IItemIdListPtr& pRelativeItemIdList)>;

    explicit TQuorFolderItemModel(QObject* pParent = nullptr);
    ~TQuorFolderItemModel() override;

    // Lists pFolder anew; the columns are the folder's own.
    void Load(const IItemIdListPtr& pFolder, const TIncludeObject& pIncludeObject);
    IItemIdListPtr Folder() const { return fFolder; }

    IItemIdListPtr RelativeItemIdList(int pRow) const;
    IItemIdListPtr AbsoluteItemIdList(int pRow) const;
    bool IsFolder(int pRow) const;
    QString Name(int pRow) const;
    // The row of the object whose relative list equals pRelative; -1 when none.
    int RowOf(const IItemIdListPtr& pRelative, TItemIdListComparison pComparison) const;

    TShellColumnId ColumnKey(int pColumn) const;
    int ColumnOf(const TShellColumnId& pKey) const;
    QString ColumnCaption(int pColumn) const;
    void SetColumnCaption(int pColumn, const QString& pCaption);
    int SortColumn() const { return fSortColumn; }
    Qt::SortOrder SortOrder() const { return fSortOrder; }
    int IconDimensions() const { return fIconDimensions; }
    void SetIconDimensions(int pPixels);

    int rowCount(const QModelIndex& pParent = {}) const override;
    int columnCount(const QModelIndex& pParent = {}) const override;
    QVariant data(const QModelIndex& pIndex, int pRole) const override;
    QVariant headerData(int pSection, Qt::Orientation pOrientation, int pRole) const override;
    Qt::ItemFlags flags(const QModelIndex& pIndex) const override;
    bool setData(const QModelIndex& pIndex, const QVariant& pValue, int pRole) override;
    // Folders stay before files in either order, as file managers list them.
    void sort(int pColumn, Qt::SortOrder pOrder = Qt::AscendingOrder) override;

private:
    struct TItem
    {
        IItemIdListPtr fRelative;
        bool fFolder = false;
        int fIconIndex = -1;
        QStringList fTexts;
        QVariantList fValues;
    };
    struct TColumn
    {
        TShellColumnId fKey;
        QString fCaption;
        Qt::Alignment fAlignment;
    };

    IItemIdListPtr fFolder;
    QList<TItem> fItems;
    QList<TColumn> fColumns;
    int fSortColumn = 0;
    Qt::SortOrder fSortOrder = Qt::AscendingOrder;
    int fIconDimensions = 16;
};
