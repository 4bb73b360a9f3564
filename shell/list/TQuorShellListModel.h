#pragma once

#include "shellui/TShellThumbnails.h"
#include "system/enum/TQuorSelectionList.h"
#include "system/shell/IItemIdList.h"
#include "system/shell/TShellColumns.h"

#include <QAbstractTableModel>
#include <QCollator>
#include <QHash>
#include <QPixmap>
#include <QSet>

#include <memory>
#include <optional>
#include <vector>

class TNodewalk;

// One object of the shown folder. Filling stores only what the folder read gave anyway (name,
// kind, size, date); type text, icon, thumbnail and any other column are resolved the first time
// a view asks for them, so that a folder of many thousand files appears at once.
struct TQuorShellListItem
{
    QString fName;
    QString fPath; // file-system path; empty for virtual objects
    IItemIdListPtr fRelative;
    bool fIsFolder = false;
    bool fIsParent = false; // the " .. " item
    bool fHidden = false;
    bool fSeen = true;
    bool fCut = false; // cut to the clipboard: drawn pale until pasted elsewhere
    qint64 fSize = -1;
    qint64 fWriteMs = 0;
    TQuorSelectionState fCheckState = ssUnChecked;
    quint64 fId = 0; // tags the item's background work
    // Resolved on demand.
    mutable int fIconIndex = -2;
    mutable int fOverlayIndex = -1; // 1 a link, 0 a shared object
    mutable bool fRealIconRequested = false;
    mutable QHash<int, QString> fTexts; // by column
    mutable QHash<int, QVariant> fValues;
    // The name's collation key, made when the list first sorts by name.
    mutable std::optional<QCollatorSortKey> fSortKey;
    bool fThumbnailRequested = false;
    // The column texts of an object of a slow folder are being read on a worker.
    mutable bool fColumnsRequested = false;
    // Texts an item handler appends for the program's own columns, leftmost column first; they
    // move into those columns when the item is taken.
    mutable QStringList fSubItems;
    // The texts of the program's own columns, by the column's number.
    QHash<quint32, QString> fCustomTexts;
    // Whether the object may be renamed; -1 until first asked.
    mutable qint8 fCanRename = -1;
    // The text colour of a compressed (1) or encrypted (2) object; -1 until first asked.
    mutable qint8 fColorKind = -1;
    QPixmap fThumbnail;
};

enum TQuorListViewMode : quint8
{
    lvmSmallIcons,
    lvmLargeIcons,
    lvmThumbnails
};

// The objects of one shell folder as rows and the chosen detail columns as columns, for the shell
// list's views. Rows sort with the parent item first and folders before files; names compare
// logically ("item9" before "item10"), sizes and dates by their values.
class TQuorShellListModel : public QAbstractTableModel, public IIconViewer, public IThumbnailViewer
{
    Q_OBJECT

public:
    static constexpr int SortValueRole = Qt::UserRole + 1;
    static constexpr int PathRole = Qt::UserRole + 2;
    static constexpr int IsFolderRole = Qt::UserRole + 3;

    explicit TQuorShellListModel(QObject* pParent = nullptr);
    ~TQuorShellListModel() override;

    // Reads the folder anew. pShowOptions are the cursor's show options (TQuorShellShowOptions).
    // A slow folder (one that may hang, as a network folder does) is read on a worker: the call
    // returns at once and the objects arrive with ReadingFinished.
    void Fill(TNodewalk& pCursor, quint32 pShowOptions, bool pShowFolders, bool pShowParent);
    // A slow folder's objects or their column texts are still being read.
    bool IsReading() const { return fReading; }
    bool IsSlowFolder() const { return fSlow; }
    // Rows by name: an object of the folder is added or read again; false when it was left out.
    bool AddOrUpdate(TNodewalk& pCursor, const QString& pName, quint32 pShowOptions,
                     bool pShowFolders);
    bool Remove(const QString& pName);
    // Marks every row unseen, enumerates, adds the new, drops the unseen; true when rows changed.
    // pGoneCut receives the paths of dropped rows that had been cut. A slow folder is compared on
    // a worker; the answer is then false and the rows change when it is done.
    bool Merge(TNodewalk& pCursor, quint32 pShowOptions, bool pShowFolders,
               QStringList* pGoneCut = nullptr);
    void SetCut(const QList<int>& pRows);
    void Clear();

    int Count() const { return static_cast<int>(fItems.size()); }
    const TQuorShellListItem* Item(int pRow) const;
    TQuorShellListItem* Item(int pRow);
    // The first row of that name; names repeat in a search-results folder.
    int RowOfName(const QString& pName) const;
    // The row of the object at that full path (its name for objects without a path); -1 none.
    int RowOfKey(const QString& pKey) const { return fRowOfKey.value(pKey, -1); }
    static QString KeyOf(const TQuorShellListItem& pItem);
    QString FolderPath() const { return fFolderPath; }
    IItemIdListPtr FolderIdList() const { return fFolderIdList; }
    // The object's own list: its real path where it has one (a search hit's), else the folder's
    // list joined with the row's.
    IItemIdListPtr AbsoluteItemIdList(int pRow) const;

    // Detail columns; the first is always the Name column.
    const QList<TShellColumnId>& Columns() const { return fColumns; }
    void SetColumns(const QList<TShellColumnId>& pColumns);
    QString ColumnCaption(int pColumn) const;
    int ColumnOf(const TShellColumnId& pKey) const { return int(fColumns.indexOf(pKey)); }
    // A caption of the program's own for a column; it holds until the columns are set anew.
    void SetColumnCaption(int pColumn, const QString& pCaption);
    // The caption of a column of the program's own (TShellColumns::CreateCustomId); it holds
    // for as long as the model lives.
    void SetCustomColumnCaption(const TShellColumnId& pColumnId, const QString& pCaption);
    // The text of a row in a column of the program's own.
    void SetCustomText(int pRow, const TShellColumnId& pColumnId, const QString& pText);
    Qt::Alignment ColumnAlignment(int pColumn) const;

    void SetCheckBoxes(bool pValue);
    bool CheckBoxes() const { return fCheckBoxes; }
    void SetReadOnly(bool pValue) { fReadOnly = pValue; }
    void SetViewMode(TQuorListViewMode pMode);
    // Icons by the name's extension only; otherwise the real icon and the overlay (a link's
    // arrow) are fetched in the background once a row is shown.
    bool IconsBasedOnFileExtension() const { return fIconsBasedOnFileExtension; }
    void SetIconsBasedOnFileExtension(bool pValue) { fIconsBasedOnFileExtension = pValue; }
    void SetThumbnailSize(const QSize& pSize);
    // Icons of this many pixels whatever the view mode; 0 takes the view mode's size.
    int IconDimensions() const { return fIconDimensions; }
    void SetIconDimensions(int pPixels);
    QSize ThumbnailSize() const { return fThumbnailSize; }
    // A one-pixel frame round every thumbnail; an invalid colour draws none.
    QColor ThumbnailBorderColor() const { return fThumbnailBorderColor; }
    void SetThumbnailBorderColor(const QColor& pColor);
    // Overlays (a link's arrow) are fetched and shown.
    bool ShowOverlayIcons() const { return fShowOverlayIcons; }
    void SetShowOverlayIcons(bool pValue);
    // Compressed objects are drawn blue, encrypted ones green (encrypted wins).
    void SetAttributeColors(bool pCompressed, bool pEncrypted);
    // A finished thumbnail of a row before it is shown; the handler may draw on it or replace it.
    std::function<void(int pRow, QImage& pThumbnail)> OnThumbnailUpdated;
    // Sees and may change the ascending order of two objects of the same kind (two folders or two
    // files); the direction applies to its answer too. Folders stay before files.
    std::function<void(const TQuorShellListItem& pItem1, const TQuorShellListItem& pItem2,
                       int& pCompare)>
        OnCompare;
    // The object of a row of a slow folder was found on its worker (true) or had gone (false).
    std::function<void(int pRow, bool pFound)> OnPathChecked;
    int SortColumn() const { return fSortColumn; }
    Qt::SortOrder SortOrder() const { return fSortOrder; }
    // A rename or drop that the list carries out; set by the list.
    std::function<bool(int pRow, const QString& pNewName)> OnRename;
    // Asked for every object a fill or a change would add; false leaves it out.
    std::function<bool(const TQuorShellListItem& pItem)> OnAddItem;
    // Asked when a view checks or unchecks a row; it carries the change out.
    std::function<bool(int pRow, TQuorSelectionState pState)> OnCheck;
    std::function<bool(const QStringList& pFiles, Qt::DropAction pAction, int pTargetRow)> OnDrop;

    int rowCount(const QModelIndex& pParent = {}) const override;
    int columnCount(const QModelIndex& pParent = {}) const override;
    QVariant data(const QModelIndex& pIndex, int pRole) const override;
    // A check box's state set by the program (checked or unchecked); a click goes through setData.
    bool SetCheckState(int pRow, TQuorSelectionState pState);
    bool setData(const QModelIndex& pIndex, const QVariant& pValue, int pRole) override;
    QVariant headerData(int pSection, Qt::Orientation pOrientation, int pRole) const override;
    Qt::ItemFlags flags(const QModelIndex& pIndex) const override;
    void sort(int pColumn, Qt::SortOrder pOrder = Qt::AscendingOrder) override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& pIndexes) const override;
    Qt::DropActions supportedDropActions() const override;
    Qt::DropActions supportedDragActions() const override;
    bool canDropMimeData(const QMimeData* pData, Qt::DropAction pAction, int pRow, int pColumn,
                         const QModelIndex& pParent) const override;
    bool dropMimeData(const QMimeData* pData, Qt::DropAction pAction, int pRow, int pColumn,
                      const QModelIndex& pParent) override;

    // Background results, on the main thread.
    void SetIcon(int pIconIndex, TQuorIconType pIconType, qintptr pTag) override;
    void SetThumbnail(const QImage& pBitmap, int pIndex, qintptr pTag) override;
    using TItems = std::vector<std::unique_ptr<TQuorShellListItem>>;
    void ReadItemsArrived(TItems pItems, bool pMerge);
    void ColumnTextsArrived(quint64 pId, const QList<TShellColumnId>& pColumns,
                            const QStringList& pTexts, const QVariantList& pValues, bool pFound);
    // One object of the folder as the cursor stands on it, without the program's say
    // (OnAddItem); null when the show options leave it out. Safe on a worker with its own cursor.
    static std::unique_ptr<TQuorShellListItem> ReadItem(TNodewalk& pCursor,
                                                        const QString& pFolderPath,
                                                        quint32 pShowOptions, bool pShowFolders);

    // The order of two rows as the list sorts them.
    bool LessThan(const TQuorShellListItem& pA, const TQuorShellListItem& pB) const;

signals:
    // The objects of a slow folder were read (after Fill) or compared (after Merge).
    void ReadingFinished();

public:
    // Local paths of a drag's data; empty when it carries none.
    static QStringList LocalFiles(const QMimeData* pData);

private:
    std::unique_ptr<TQuorShellListItem> MakeItem(TNodewalk& pCursor, quint32 pShowOptions,
                                                 bool pShowFolders) const;
    // The program's say and the row's tag for an object read; null when it is left out.
    std::unique_ptr<TQuorShellListItem> Accept(std::unique_ptr<TQuorShellListItem> pItem) const;
    void StartReading(TNodewalk& pCursor, quint32 pShowOptions, bool pShowFolders, bool pMerge);
    bool MergeItems(TItems pFound, QStringList* pGoneCut);
    void RequestColumns(const TQuorShellListItem& pItem) const;
    QString ToolTip(const TQuorShellListItem& pItem) const;
    QString Text(const TQuorShellListItem& pItem, int pColumn) const;
    QVariant Value(const TQuorShellListItem& pItem, int pColumn) const;
    void ResolveColumn(const TQuorShellListItem& pItem, int pColumn) const;
    QVariant Decoration(int pRow, const TQuorShellListItem& pItem) const;
    bool CanRename(const TQuorShellListItem& pItem) const;
    void ForgetThumbnails();
    int ColorKind(const TQuorShellListItem& pItem) const;
    void RequestThumbnail(int pRow, const TQuorShellListItem& pItem) const;
    void RequestIcon(const TQuorShellListItem& pItem) const;
    QIcon IconWithOverlay(int pIconIndex, int pOverlayIndex) const;
    IItemIdListPtr AbsoluteOf(const TQuorShellListItem& pItem) const;
    // Drops the background work of this model that has not been delivered.
    void TerminateWork();
    int CompareNames(const TQuorShellListItem& pA, const TQuorShellListItem& pB) const;
    void InsertSorted(std::unique_ptr<TQuorShellListItem> pItem);
    void Reindex();

    std::vector<std::unique_ptr<TQuorShellListItem>> fItems;
    QHash<QString, int> fRowOfName;
    // Rows are told apart by their object, not their name: two hits of a search with the same
    // name in different folders are two rows.
    QHash<QString, int> fRowOfKey;
    QList<TShellColumnId> fColumns;
    QString fFolderPath; // with trailing "/"; empty for virtual folders
    IItemIdListPtr fFolderIdList;
    std::unique_ptr<TNodewalk> fResolver; // reads columns the folder read did not give
    QCollator fCollator;
    mutable QHash<int, Qt::Alignment> fAlignments; // by column, for the current folder
    QHash<int, QString> fCaptions;                 // by column, the program's own
    QHash<quint32, QString> fCustomCaptions;       // by custom column number
    int fSortColumn = 0;
    Qt::SortOrder fSortOrder = Qt::AscendingOrder;
    bool fCheckBoxes = false;
    bool fReadOnly = false;
    TQuorListViewMode fViewMode = lvmSmallIcons;
    QSize fThumbnailSize{96, 96};
    QColor fThumbnailBorderColor;
    bool fShowOverlayIcons = true;
    bool fColorCompressed = false;
    bool fColorEncrypted = false;
    int fIconDimensions = 0;
    bool fIconsBasedOnFileExtension = false;
    bool fWorkQueued = false;
    bool fSlow = false;
    bool fReading = false;
    quint64 fNextId = 0;
    QHash<quint64, int> fRowOfId;
    mutable QHash<QString, QIcon> fIconCache; // by icon, overlay and size
};
