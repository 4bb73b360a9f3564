#pragma once

#include "shell/view/TQuorShellViewTypes.h"
#include "system/shell/IItemIdList.h"
#include "system/shell/TShellColumns.h"

#include <QWidget>

#include <functional>

class QAbstractItemView;
class QLabel;
class QListView;
class QModelIndex;
class QStackedLayout;
class QTreeView;
class TQuorGroupProxyModel;
class TQuorShellListModel;

// How items are selected through TQuorFolderView::SelectItem; the values may be combined.
enum TSelectItemFlag : quint32
{
    SVSI_DESELECT = 0x0,
    SVSI_SELECT = 0x1,
    SVSI_EDIT = 0x3,
    SVSI_DESELECTOTHERS = 0x4,
    SVSI_ENSUREVISIBLE = 0x8,
    SVSI_FOCUSED = 0x10,
    SVSI_SELECTIONMARK = 0x400,
    SVSI_NOTAKEFOCUS = 0x80000000
};

// What a column of the view tells and takes; the mask names the members read or written.
struct TQuorColumnInfo
{
    static constexpr quint32 CM_MASK_WIDTH = 0x1;
    static constexpr quint32 CM_MASK_NAME = 0x8;
    // A name holds at most 79 characters, as the view's fixed name field does.
    static constexpr int MaxNameLength = 79;

    quint32 dwMask = 0;
    int uWidth = 0;
    QString wszName;
};
constexpr int CM_WIDTH_USEDEFAULT = -1;
constexpr int CM_WIDTH_AUTOSIZE = -2;
enum TColumnEnum : quint8
{
    CM_ENUM_ALL = 1,
    CM_ENUM_VISIBLE = 2
};

// The view of one folder that the folder controls host: the folder's objects in one of the view
// modes (details with columns, list, icons, tiles), with selection, renaming, an empty text, the
// columns and the sort order. The objects are the shell list's model, so listing, sorting, icons
// and the merge of a refresh are the same as in the file list. It knows nothing of navigation: a
// default command, a selection change or a context menu is reported to the hosting control, which
// decides.
class TQuorFolderView : public QWidget
{
    Q_OBJECT

public:
    explicit TQuorFolderView(QWidget* pParent = nullptr);
    ~TQuorFolderView() override;

    // Lists the folder; pIncludeObject decides per object.
    void Browse(const IItemIdListPtr& pFolder,
                const std::function<bool(const IItemIdListPtr&)>& pIncludeObject);
    // Reads the folder again and keeps the selection of the objects still there.
    void Refresh();
    IItemIdListPtr Folder() const;
    TQuorShellListModel* Model() const { return fModel; }
    QAbstractItemView* ItemView() const;

    // View mode (FVM_*) and icon size in pixels; the automatic mode shows details.
    int CurrentViewMode() const { return fViewMode; }
    int IconSize() const { return fIconSize; }
    void SetViewModeAndIconSize(int pMode, int pIconSize);
    quint32 CurrentFolderFlags() const { return fFolderFlags; }
    void SetCurrentFolderFlags(quint32 pMask, quint32 pFlags);
    QString EmptyText() const { return fEmptyText; }
    void SetEmptyText(const QString& pText);

    // Items, in view order (the sorted order).
    int ItemCount() const;
    int SelectedCount() const;
    // The index of the first selected item after pStart; -1 when there is none.
    int SelectedItem(int pStart = -1) const;
    IItemIdListPtr Item(int pIndex) const;
    TItemIdLists SelectedItems() const;
    TItemIdLists AllItems() const;
    bool IsSelected(int pIndex) const;
    // pIndex -1 stands for every item; pFlags are TSelectItemFlag values.
    bool SelectItem(int pIndex, quint32 pFlags);
    bool EnsureVisible(int pIndex);
    bool EditItem(int pIndex);

    // Columns by key: all the folder offers, or the visible ones in their shown order.
    QList<TShellColumnId> Columns(TColumnEnum pWhich) const;
    bool GetColumnInfo(const TShellColumnId& pKey, TQuorColumnInfo& pInfo) const;
    bool SetColumnInfo(const TShellColumnId& pKey, const TQuorColumnInfo& pInfo);
    // Shows exactly these columns in this order.
    bool SetColumns(const QList<TShellColumnId>& pKeys);
    // The sort column and its direction (1 ascending, -1 descending); false when unsorted.
    bool GetSortColumn(TShellColumnId& pKey, int& pDirection) const;
    bool SetSortColumn(const TShellColumnId& pKey, int pDirection);
    // The column the details view groups its objects by, and the order of the groups (1
    // ascending, -1 descending); false while it shows no groups. The invalid key ends the
    // grouping; a key the folder does not offer is refused. The other view modes show no groups
    // but keep the column for when details are shown again.
    bool GetGroupBy(TShellColumnId& pKey, int& pDirection) const;
    bool SetGroupBy(const TShellColumnId& pKey, int pDirection);
    TQuorGroupProxyModel* GroupModel() const { return fGroups; }

    std::function<void()> OnSelectionChanged;
    // Double click or Enter on the items.
    std::function<void()> OnDefaultCommand;
    // A right click: pOnItem tells whether items are selected; the position is global.
    std::function<void(const QPoint& pGlobalPosition, bool pOnItem)> OnContextMenu;
    // Keys the view does not use itself; answers whether the key was taken.
    std::function<bool(QKeyEvent* pEvent)> OnKey;
    // Ctrl+wheel; pTowardsUser for a turn towards the user.
    std::function<void(bool pTowardsUser)> OnZoom;

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    void ApplyMode();
    void FitColumns();
    void UpdateEmptyText();
    // The view's index of an object by its row in the model.
    QModelIndex IndexOf(int pIndex) const;
    // Shows the wanted grouping in the details view, keeping the selection.
    void ApplyGrouping();
    // Group headers span the row and stay open.
    void LayOutGroups();
    bool RenameRow(int pRow, const QString& pNewName);

    TQuorShellListModel* fModel;
    TQuorGroupProxyModel* fGroups;
    TShellColumnId fGroupBy;
    int fGroupDirection = 1;
    QStackedLayout* fStack;
    QTreeView* fDetails;
    QListView* fList;
    QLabel* fEmptyLabel;
    int fViewMode = FVM_DETAILS;
    int fIconSize = 16;
    quint32 fFolderFlags = 0;
    QString fEmptyText;
    bool fFitPending = false;
};
