#pragma once

#include "core/paths/TQuorShellFolder.h"
#include "shell/controls/TQuorShellOperations.h"
#include "shell/controls/TSortStage.h"
#include "shell/list/TQuorShellListModel.h"
#include "system/shell/IItemIdList.h"
#include "system/shell/TNodewalk.h"
#include "system/shell/TQuorShellLink.h"
#include "system/shell/TShellColumns.h"

#include <QHash>
#include <QImage>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>
#include <memory>

class QAbstractItemView;
class QDragMoveEvent;
class QHeaderView;
class QListView;
class QStackedLayout;
class QTimer;
class QTreeView;
class TNodewalk;
class TPidlHistory;
class TQuorBackgroundContextMenu;
class TQuorShellChangeNotifier;

enum TViewStyle : quint8
{
    vsIcon,
    vsSmallIcon,
    vsList,
    vsReport
};

// What happened to a column, as the column events tell it.
enum TShellColumnChange : quint8
{
    scAdded,
    scRemoved
};

enum TQuorBackgroundImageStyle : quint8
{
    bisLeftTop,
    bisRightBottom,
    bisTiled
};

// The Explorer-like file list: the content of one shell folder in report, icon, list or
// thumbnail view, kept current through change notification, with history, sorting, check boxes,
// renaming, the shell's verbs, drag and drop and the background menu. Columns, their widths and
// the sort column are kept per kind of folder for as long as the list lives.
class TQuorShellList : public QWidget, public IQuorShellControl
{
    Q_OBJECT

public:
    explicit TQuorShellList(QWidget* pParent = nullptr);
    ~TQuorShellList() override;

    // Navigation.
    QString Path() const;
    void SetPath(const QString& pPath);
    IItemIdListPtr FolderIdList() const;
    void SetFolderIdList(const IItemIdListPtr& pList);
    TQuorShellFolder SpecialFolder() const;
    void SetSpecialFolder(TQuorShellFolder pFolder);
    bool GoUp() override;
    void MoveInHistory(int pDelta);
    TPidlHistory& History() const { return *fHistory; }

    // Filling.
    void FullRefresh();
    void SmartRefresh();
    void Refresh(TRefreshLevel pLevel);

    QString Filter() const { return fFilter; }
    void SetFilter(const QString& pFilter);
    // The cursor's show options (TQuorShellShowOptions: nethood, recycle bin, hidden, files, ...).
    quint32 ShowOptions() const { return fShowOptions; }
    void SetShowOptions(quint32 pValue);
    // Only objects of the file system; archives are files then, not folders.
    bool FileSystemOnly() const;
    void SetFileSystemOnly(bool pValue);
    bool ShowHidden() const;
    void SetShowHidden(bool pValue);
    bool ShowFolders() const { return fShowFolders; }
    void SetShowFolders(bool pValue);
    bool ShowParentFolder() const { return fShowParentFolder; }
    void SetShowParentFolder(bool pValue);
    bool AutomaticRefresh() const { return fAutomaticRefresh; }
    void SetAutomaticRefresh(bool pValue);
    bool ShowErrorMessages() const { return fShowErrorMessages; }
    void SetShowErrorMessages(bool pValue)
    {
        fShowErrorMessages = pValue;
        fShowOptions = pValue ? fShowOptions | soShowErrorMessages
                              : fShowOptions & ~quint32(soShowErrorMessages);
    }
    bool ReadOnly() const { return fReadOnly; }
    void SetReadOnly(bool pValue);
    bool Details() const { return fDetails; }
    void SetDetails(bool pValue);
    // Milliseconds between the first of a burst of changes and the smart refresh after it.
    int UpdateInterval() const;

    // The link to the other browsing controls (tree, path bar); the list registers with it.
    void SetShellLink(TQuorShellLink* pLink) override;
    TQuorShellLink* GetShellLink() override { return fShellLink; }
    void PathChanged(const IItemIdListPtr& pPIDL) override;
    void FileChanged(const IItemIdListPtr& pFolderPIDL, const IItemIdListPtr& pFilePIDL) override;
    void Refresh(TRefreshLevel pLevel, const IItemIdListPtr& pPIDL) override;
    // Milliseconds before the link hears of a selection change; 0 or less tells it at once.
    int ChangeDelay() const { return fChangeDelay; }
    void SetChangeDelay(int pValue) { fChangeDelay = pValue; }

    // Views.
    TViewStyle ViewStyle() const { return fViewStyle; }
    void SetViewStyle(TViewStyle pStyle);
    bool Thumbnails() const { return fThumbnails; }
    void SetThumbnails(bool pValue);
    // Icon style with 96 (extra large) or 256 (jumbo) pixels instead of 48.
    bool ShowExtraLargeIcons() const { return fShowExtraLargeIcons; }
    void SetShowExtraLargeIcons(bool pValue);
    bool ShowJumboIcons() const { return fShowJumboIcons; }
    void SetShowJumboIcons(bool pValue);
    // A frame round every thumbnail; an invalid colour (the default) draws none.
    QColor ThumbnailBorderColor() const { return fModel->ThumbnailBorderColor(); }
    void SetThumbnailBorderColor(const QColor& pColor) { fModel->SetThumbnailBorderColor(pColor); }
    // A finished thumbnail before it is shown; the handler may draw on it or replace it.
    void SetOnThumbnailUpdated(std::function<void(int pRow, QImage& pThumbnail)> pHandler)
    {
        fModel->OnThumbnailUpdated = std::move(pHandler);
    }
    // Pixels added to the picture's width and height for the grid of the icon styles.
    int IconSpacing() const { return fIconSpacing; }
    void SetIconSpacing(int pValue);
    // Full-row selection and the desktop's look for the rows.
    bool UseSystemStyles() const { return fUseSystemStyles; }
    void SetUseSystemStyles(bool pValue);
    // The desktop's general font instead of the parent's.
    bool UseSystemFont() const { return fUseSystemFont; }
    void SetUseSystemFont(bool pValue);
    // A right click shows the shell's menu on items and the background menu elsewhere.
    bool ShellContextMenu() const { return fShellContextMenu; }
    void SetShellContextMenu(bool pValue) { fShellContextMenu = pValue; }
    // A right click on the column header shows the header menu.
    bool ShowHeaderContextMenu() const { return fShowHeaderContextMenu; }
    void SetShowHeaderContextMenu(bool pValue) { fShowHeaderContextMenu = pValue; }
    // Objects can be dragged out of the list and dropped into it.
    bool OleDragDrop() const { return fOleDragDrop; }
    void SetOleDragDrop(bool pValue);
    // Links' arrows, pale hidden and cut objects.
    bool ShowOverlayIcons() const { return fModel->ShowOverlayIcons(); }
    void SetShowOverlayIcons(bool pValue);
    bool Checkboxes() const { return fModel->CheckBoxes(); }
    void SetCheckboxes(bool pValue) { fModel->SetCheckBoxes(pValue); }
    // The view shown now (a tree view in report style, else a list view).
    QAbstractItemView* CurrentView() const;
    QTreeView* ReportView() const { return fReport; }
    QListView* IconView() const { return fIconView; }
    TQuorShellListModel* Model() const { return fModel; }

    // Items and selection.
    bool IsEmpty() const { return fModel->Count() == 0; }
    int Count() const { return fModel->Count(); }
    QString GetFullPath(int pRow) const;
    bool IsFolder(int pRow) const;
    TQuorSelectionState GetItemSelectionState(int pRow) const;
    void SetItemSelectionState(int pRow, TQuorSelectionState pState);
    // Names of the selected objects in row order, without the parent item.
    QStringList SelectedFiles() const;
    void SetSelectedFiles(const QStringList& pNames);
    QStringList SelectedPaths() const;
    qint64 SelectedFilesSize() const;
    void SelectAll() override;
    // The first row from pStartRow on whose caption is pValue (or begins with it when
    // pPartial); pInclusive looks at pStartRow itself, pWrap goes on from the top. -1 none.
    int FindCaption(int pStartRow, const QString& pValue, bool pPartial, bool pInclusive,
                    bool pWrap) const;
    // The kind of special object a row is (the trash, a drive, ...); SF_INVALID for no row.
    TQuorShellFolder IsSpecialObject(int pRow) const;
    int RowOfName(const QString& pName) const { return fModel->RowOfName(pName); }
    void EditSelected();

    // Columns (report style).
    int ShowColumn(const TShellColumnId& pColumnId);
    // -1 hidden, -2 for the Name column, -3 unknown or already hidden.
    int HideColumn(const TShellColumnId& pColumnId);
    int SetColumnVisibility(const TShellColumnId& pColumnId, bool pVisible);
    int GetColumnPosition(const TShellColumnId& pColumnId) const;
    bool IsColumnVisible(const TShellColumnId& pColumnId) const;
    QList<TShellColumnId> GetVisibleColumns() const;
    int ColumnWidth(const TShellColumnId& pColumnId) const;
    void SetColumnWidth(const TShellColumnId& pColumnId, int pWidth);
    void ResetColumns();
    // The column that fills the rest of the width in report style (at least 80 pixels); -1 none.
    int AutoSizeColumn() const { return fAutoSizeColumn; }
    void SetAutoSizeColumn(int pValue);
    // Width of the columns of list style; negative leaves it to the view.
    int DefaultColumnWidth() const { return fDefaultColumnWidth; }
    void SetDefaultColumnWidth(int pValue);
    // Fits the columns to their content (in list style: to the widest name, 50 to 750 pixels).
    void AutoAdjustColumnWidths();
    // The header menu for the current folder: one checkable entry per column and "Weitere...".
    std::unique_ptr<QMenu> CreateHeaderMenu();
    // Asked before the header menu changes a column; false keeps it.
    std::function<bool(const TShellColumnId& pColumnId, bool pShow)> OnBeforeShellColumnChanged;
    // A column of the folder was shown or hidden.
    std::function<void(const TShellColumnId& pColumnId, TShellColumnChange pChange)>
        OnAfterShellColumnChanged;
    // Runs whenever the columns of a folder are made (with every fill in report style); the
    // program adds its own columns here. Those of the last run are dropped first, and the
    // numbering starts again, so the same calls give the same keys.
    std::function<void()> OnCreateColumns;
    // A column of the program's own. pPosition 0 or more pins it at that place among the
    // folder's columns, which keep their order around it; -1 puts it after them. Its texts come
    // from SetItemText or from the texts an item handler appends to an item's fSubItems.
    TShellColumnId AddCustomColumn(const QString& pCaption, int pWidth = 120, int pPosition = -1);
    void SetItemText(int pRow, const TShellColumnId& pColumnId, const QString& pText);

    // Sorting.
    std::function<void(TSortStage pStage)> OnSort;
    // Sees and may change the ascending order of two objects of the same kind.
    void SetOnCompare(std::function<void(const TQuorShellListItem& pItem1,
                                         const TQuorShellListItem& pItem2, int& pCompare)>
                          pHandler);
    int SortColumn() const { return fModel->SortColumn(); }
    // The same column again turns the direction round; another column sorts ascending.
    void SetSortColumn(int pColumn);
    bool ReverseSortOrder() const { return fModel->SortOrder() == Qt::DescendingOrder; }
    void SetReverseSortOrder(bool pValue);

    // Commands.
    bool InvokeCommandOnSelected(const QString& pVerb);
    bool InvokeCommandOnFolder(const QString& pVerb);
    // An empty name takes "Neuer Ordner", numbered " (n)" while taken.
    bool CreateDir(const QString& pName, bool pEditMode);
    // Copies or moves files into the folder of pTargetRow, or into the shown folder for -1.
    bool DropFiles(const QStringList& pFiles, Qt::DropAction pAction, int pTargetRow = -1);
    bool ShowBackgroundMenu(const QPoint& pGlobalPos);
    // The program's own menu for the background instead of the list's; forgotten when it goes.
    QMenu* BackgroundPopupMenu() const { return fBackgroundPopupMenu; }
    void SetBackgroundPopupMenu(QMenu* pMenu) { fBackgroundPopupMenu = pMenu; }
    // Asked before files dropped onto the list are copied or moved (pTargetRow -1: the folder);
    // false leaves them where they are.
    std::function<bool(int pTargetRow, const QStringList& pFiles, Qt::DropAction pAction)>
        OnBeforeShellDrop;
    // A picture behind the items; a null image removes it.
    QImage BackgroundImage() const { return fBackgroundImage; }
    void SetBackgroundImage(const QImage& pImage);
    TQuorBackgroundImageStyle BackgroundImageStyle() const { return fBackgroundImageStyle; }
    void SetBackgroundImageStyle(TQuorBackgroundImageStyle pValue);
    // What a drag out of the list offers: everything by default, only copies, nothing, ...
    TQuorCopyMode CopyMode() const { return fCopyMode; }
    void SetCopyMode(TQuorCopyMode pValue);
    // The background menu, made on first use and dropped on navigation.
    TQuorBackgroundContextMenu* BackgroundMenu();
    // Takes double clicks over: the list then neither enters folders nor opens files.
    std::function<void(int pRow)> OnDblClick;
    // Asked before the list carries out any command on the paths: a verb (also the "default" of
    // a double click or Return, and one chosen in the context menu) or "GOUP"; false stops it.
    std::function<bool(const QString& pVerb, const QStringList& pPaths)> OnBeforeShellCommand;
    // A verb chosen in the shell's context menu; clearing pExecute keeps it from running.
    std::function<void(const QString& pCommand, bool& pExecute)> OnContextMenuSelect;
    // Before a drag out of the list starts: the handler may replace the dragged data or clear
    // it, which stops the drag.
    std::function<void(std::unique_ptr<QMimeData>& pDraggedFiles)> OnBeforeShellDrag;
    // The target under the pointer of a drag over the list changed (pTargetRow -1: the folder);
    // the handler may change what the drop would do.
    std::function<void(int pTargetRow, const QStringList& pFiles, Qt::KeyboardModifiers pKeys,
                       const QPoint& pPos, TQuorCopyMode& pCopyMode)>
        OnShellDragOver;
    // The object of a row of a slow folder was found on its worker (true) or had gone (false).
    std::function<void(int pRow, bool pFound)> OnListItemEvent;
    std::function<void()> OnMouseEnter;
    std::function<void()> OnMouseLeave;

signals:
    // The list shows another folder. (Named apart from the link's PathChanged.)
    void FolderChanged();
    void SelectionChanged();
    // A row was double-clicked or Enter was pressed on it, before the default verb runs.
    void ItemActivated(int pRow, const QString& pPath);
    void CheckStateChanged(int pRow, const QString& pPath, TQuorSelectionState pState);
    void Populated();
    void FullRefreshStarted();
    void SmartRefreshStarted();
    // A file operation the list carried out or took part in (a drag out, a drop in).
    void Operation(TQuorShellOperations pOperation, const QStringList& pFiles,
                   const QString& pDestination);

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;
    void enterEvent(QEnterEvent* pEvent) override;
    void leaveEvent(QEvent* pEvent) override;
    void showEvent(QShowEvent* pEvent) override;

private:
    struct TKindState
    {
        bool fInitialized = false;
        QList<TShellColumnId> fColumns;
        QHash<QString, int> fWidths; // by column key; negative when hidden
        int fSortColumn = 0;
        bool fReverse = false;
    };

    void AfterNavigation(bool pFromHistory);
    // Reports a file operation the list carried out or took part in, and lets the linked controls
    // catch up with what it changed.
    void NotifyOperation(TQuorShellOperations pOperation, const QStringList& pFiles,
                         const QString& pDestination);
    static TQuorShellOperations PasteOperation(const QStringList& pFiles);
    // What follows the objects of a fill: check marks, the selection kept by names, Populated.
    void FinishFill(const QStringList& pSelection);
    void ReadingFinished();
    void Navigate(const IItemIdListPtr& pList, bool pFromHistory);
    TQuorShellFolder Kind() const;
    TKindState& KindState();
    void CreateColumns();
    // The folder's columns with the program's own put in: pinned ones at their places, the
    // others at the end.
    QList<TShellColumnId> WithCustomColumns(const QList<TShellColumnId>& pShellColumns) const;
    struct TCustomColumn
    {
        TShellColumnId fId;
        QString fCaption;
        int fWidth = 120;
        int fFixedPosition = -1;
        bool fVisible = true;
    };
    TCustomColumn* CustomColumn(const TShellColumnId& pColumnId);
    void StoreColumnWidths();
    void ApplyColumnWidths();
    QList<TShellColumnId> DefaultColumns() const;
    void WatchFolder();
    void OnChange(int pEvent, const QString& pPath1, const QString& pPath2);
    void UpdateTick();
    // A name is being edited in place.
    bool IsEditing() const;
    // Opens the row as a double click does: goes up, enters a folder or runs the default verb,
    // each only when the program's hook allows it. False when nothing ran.
    bool Activate(int pRow);
    bool HandleKey(QKeyEvent* pEvent);
    void ShowItemMenu(const QPoint& pGlobalPos);
    void ShowHeaderMenu(const QPoint& pGlobalPos);
    void ChooseAdditionalColumns();
    bool RenameRow(int pRow, const QString& pNewName);
    std::unique_ptr<TNodewalk> CursorOnSelection(bool pFolderOnly) const;
    QList<int> SelectedRows() const;
    void SelectRow(int pRow, bool pFocus);
    void ApplyViewStyle();
    void Sort(int pColumn, Qt::SortOrder pOrder);
    // Decides a drag over a view; false leaves it to the view.
    bool DragOver(QAbstractItemView* pView, QDragMoveEvent* pEvent, const QPoint& pOffset);
    void ApplyAutoSizeColumn();
    void PaintBackgroundImage(QWidget* pViewport);
    void StartShellDrag(QAbstractItemView* pView, Qt::DropActions pActions);
    void NoteSelectionChanged();
    void TellLinkSelection();
    // Checks or unchecks a row; a row of a larger selection takes the whole selection along.
    bool ToggleCheck(int pRow, TQuorSelectionState pState);
    void UpdateCheckStates();
    bool ShowsParentItem() const;
    static QString ColumnKey(const TShellColumnId& pColumnId);

    std::unique_ptr<TNodewalk> fNodewalk;
    std::unique_ptr<TPidlHistory> fHistory;
    TQuorShellListModel* fModel;
    QTreeView* fReport;
    QListView* fIconView;
    QStackedLayout* fStack;
    TQuorShellChangeNotifier* fNotifier;
    QTimer* fUpdateTimer;
    TQuorBackgroundContextMenu* fBackgroundMenu = nullptr;
    QPointer<QMenu> fBackgroundPopupMenu;
    TQuorShellLink* fShellLink = nullptr;
    QTimer* fChangeTimer;
    int fChangeDelay = 200;
    TQuorCopyMode fCopyMode = cmDefault;
    int fAutoSizeColumn = -1;
    int fDefaultColumnWidth = -1;
    QImage fBackgroundImage;
    TQuorBackgroundImageStyle fBackgroundImageStyle = bisTiled;
    QHash<int, TKindState> fKinds;
    QList<TCustomColumn> fCustomColumns;
    QStringList fOldSelection;
    // The names before a drop into the shown folder; what is new afterwards gets selected.
    QSet<QString> fNamesBeforeDrop;
    bool fSelectDropped = false;
    QString fFilter;
    quint32 fShowOptions;
    TViewStyle fViewStyle = vsReport;
    int fUpdating = 0;
    // Changes handled one by one since the last smart refresh; beyond a few, a burst is waited
    // out and read in one go.
    int fBurst = 0;
    bool fShowFolders = true;
    bool fShowParentFolder = false;
    bool fAutomaticRefresh = true;
    bool fShowErrorMessages = false;
    bool fReadOnly = false;
    bool fDetails = true;
    bool fThumbnails = false;
    bool fShowJumboIcons = false;
    bool fShowExtraLargeIcons = false;
    bool fColumnsCreated = false;
    bool fIgnoreChanges = false;
    int fIconSpacing = 50;
    bool fUseSystemStyles = true;
    bool fUseSystemFont = true;
    bool fShellContextMenu = true;
    bool fShowHeaderContextMenu = true;
    bool fOleDragDrop = true;
    // The list has been shown once; until then a list told not to fill at start stays empty.
    bool fEverShown = false;
    // Where the last drag over the list pointed and what it was offered.
    int fDragRow = -2;
    Qt::KeyboardModifiers fDragKeys;
    TQuorCopyMode fDragCopyMode = cmDefault;
};
