#pragma once

#include "shell/controls/TQuorShellOperations.h"
#include "shell/controls/TSortStage.h"
#include "shell/tree/TQuorShellTreeNode.h"
#include "shellui/TShellContextMenu.h"
#include "system/shell/TNodewalk.h"
#include "system/shell/TQuorShellChangeNotifier.h"
#include "system/shell/TQuorShellLink.h"

#include <QPointer>
#include <QTreeWidget>

#include <memory>

class QMimeData;
class QTimer;
class TPidlHistory;
class TQuorSelectionStateImageList;
class TQuorShellChangeNotifier;

enum TMultipleRoots : quint8
{
    mrSingleRoot,
    mrMultipleRoots,
    mrAuto
};

// What FindNode does with the node it finds.
enum TFindMode : quint8
{
    fmSelect,
    fmRefresh,
    fmRefreshRecursive,
    fmRefreshParent,
    fmDelete,
    fmAdd,
    fmAddSticky,
    fmLocate
};

// The folder tree of an explorer window over the shell namespace. It shows one or more roots (by
// default quick access, Computer and Network), reads a folder's children only when the folder is
// expanded, follows the change notifications of the folders it shows, keeps a back-and-forward
// history, and keeps the other controls of its shell link on the same folder. With check boxes it
// shows and edits the link's selection list.
class TQuorShellTree : public QTreeWidget, public IQuorShellControl
{
    Q_OBJECT

public:
    using TOnAddNode =
        std::function<void(TQuorShellTreeNode* pNode, const QString& pPath, bool& pCanAdd)>;
    using TOnUpdatedFolder = std::function<void(QObject* pSender, TQuorShellTreeNode* pNode)>;
    using TOnSort = std::function<void(QObject* pSender, TSortStage pStage)>;
    using TOnCheckStateChanged = std::function<void(
        QObject* pSender, int pItemIndex, const QString& pPath, TQuorSelectionState pCheckState)>;
    using TOnEditCanceled = std::function<void(QObject* pSender, TQuorShellTreeNode* pNode)>;
    using TOnBeforeShellDrop = std::function<void(QObject* pSender, TQuorShellTreeNode* pDropNode,
                                                  const QStringList& pFiles, bool& pExecuteDrop,
                                                  Qt::KeyboardModifiers pKeyState)>;
    using TOnShellDragOver = std::function<void(
        QObject* pSender, TQuorShellTreeNode* pDropNode, const QStringList& pFiles,
        Qt::KeyboardModifiers pKeyState, const QPoint& pPosition, TQuorCopyMode& pCopyMode)>;
    using TOnBeforeShellDrag =
        std::function<void(QObject* pSender, TQuorShellTreeNode* pNode, QMimeData*& pData)>;

    explicit TQuorShellTree(QWidget* pParent = nullptr);
    ~TQuorShellTree() override;

    static QString VersionText();
    QString Version() const;

    // Properties.
    int ChangeDelay() const { return fChangeDelay; }
    void SetChangeDelay(int pValue);
    TQuorShellFolder RootedAt() const;
    void SetRootedAt(TQuorShellFolder pValue);
    QString RootedAtFileSystemFolder() const { return fRootedAtFileSystemFolder; }
    // Raises ENodewalkError for a file or a folder that does not exist.
    void SetRootedAtFileSystemFolder(const QString& pValue);
    TMultipleRoots MultipleRoots() const { return fMultipleRoots; }
    virtual void SetMultipleRoots(TMultipleRoots pValue);
    QString SelectedFolder() const;
    void SetSelectedFolder(const QString& pValue);
    TQuorShellFolder SpecialFolder() const;
    void SetSpecialFolder(TQuorShellFolder pValue);
    bool OleDragDrop() const { return fOleDragDrop; }
    void SetOleDragDrop(bool pValue);
    bool ShellContextMenu() const { return fShellContextMenu; }
    void SetShellContextMenu(bool pValue) { fShellContextMenu = pValue; }
    TQuorShellShowOptions ShowOptions() const { return fShowOptions; }
    void SetShowOptions(TQuorShellShowOptions pValue);
    bool ShowOption(TQuorShellShowOption pOption) const { return fShowOptions & pOption; }
    void SetShowOption(TQuorShellShowOption pOption, bool pValue);
    bool ShowFiles() const { return ShowOption(soShowFiles); }
    void SetShowFiles(bool pValue);
    bool ShowHidden() const { return ShowOption(soShowHidden); }
    void SetShowHidden(bool pValue) { SetShowOption(soShowHidden, pValue); }
    bool ShowErrorMessages() const { return ShowOption(soShowErrorMessages); }
    void SetShowErrorMessages(bool pValue) { SetShowOption(soShowErrorMessages, pValue); }
    bool ShowShellNames() const { return ShowOption(soShowShellNames); }
    void SetShowShellNames(bool pValue) { SetShowOption(soShowShellNames, pValue); }
    bool NoFillOnStartup() const { return ShowOption(soNoFillOnStartup); }
    void SetNoFillOnStartup(bool pValue) { SetShowOption(soNoFillOnStartup, pValue); }
    bool ShowContextMenuOnTop() const { return ShowOption(soShowContextMenuOnTop); }
    void SetShowContextMenuOnTop(bool pValue) { SetShowOption(soShowContextMenuOnTop, pValue); }
    bool FileSystemOnly() const { return fNodewalk->FileSystemOnly; }
    void SetFileSystemOnly(bool pValue);
    bool ExpandOnSelected() const { return fExpandOnSelected; }
    void SetExpandOnSelected(bool pValue) { fExpandOnSelected = pValue; }
    QString Filter() const { return fNodewalk->GetFilter(); }
    void SetFilter(const QString& pValue);
    bool Checkboxes() const { return fCheckboxes; }
    void SetCheckboxes(bool pValue);
    bool AutomaticRefresh() const;
    void SetAutomaticRefresh(bool pValue);
    TQuorCopyMode CopyMode() const { return fCopyMode; }
    void SetCopyMode(TQuorCopyMode pValue) { fCopyMode = pValue; }
    bool CreateLinkOnDrop() const { return fCopyMode == cmLink; }
    void SetCreateLinkOnDrop(bool pValue) { fCopyMode = pValue ? cmLink : cmDefault; }
    bool ShowOverlayIcons() const { return fShowOverlayIcons; }
    void SetShowOverlayIcons(bool pValue);
    bool ReadOnly() const { return fReadOnly; }
    void SetReadOnly(bool pValue) { fReadOnly = pValue; }
    bool UseSystemFont() const { return fUseSystemFont; }
    void SetUseSystemFont(bool pValue);
    // The file manager's look of the tree; switching it on also takes the file manager's font.
    bool UseSystemStyles() const { return fUseSystemStyles; }
    void SetUseSystemStyles(bool pValue);

    // Roots.
    // The lists the roots are built from; under mrMultipleRoots the caller's own.
    const TItemIdLists& RootList() const { return fRootList; }
    void SetRootList(const TItemIdLists& pValue);
    TQuorShellTreeNode* AddRoot(const IItemIdListPtr& pAbsoluteItemIdList, bool pExpand);
    void ClearRoots();
    void FillRoots();

    // Nodes.
    TQuorShellTreeNode* FindNode(const IItemIdListPtr& pItemIdList, TFindMode pMode);
    // The node of a path the show options would hide, kept across refreshes.
    TQuorShellTreeNode* AddHiddenItem(const QString& aPath);
    TQuorShellTreeNode* RootNode() const;
    TQuorShellTreeNode* Selected() const;
    void SetSelected(TQuorShellTreeNode* pNode);
    TQuorShellTreeNode* GetNodeAt(const QPoint& pPoint) const;
    // The node at a position of a walk over all nodes in display order (expanded or not).
    TQuorShellTreeNode* GetNodeFromIndex(int pAbsoluteIndex) const;
    TQuorShellFolder IsSpecialObject(const TQuorShellTreeNode* pNode) const;
    TQuorShellFolder IsSpecialObject(int pAbsoluteIndex) const;
    int GetItemSelectionState(int pAbsoluteIndex) const;
    IItemIdListPtr SelectedItemIdList() const;
    void SetSelectedItemIdList(const IItemIdListPtr& pValue);
    bool IsValidNode(const QTreeWidgetItem* pNode) const;

    // Refresh.
    void FullRefresh();
    void SmartRefresh();
    void RefreshNode(TQuorShellTreeNode* pNode, bool pRecursive, bool pFullRefresh);
    void RefreshNode(int pAbsoluteIndex, bool pRecursive, bool pFullRefresh);
    void Resort(TQuorShellTreeNode* aNode);
    bool SelectSubFolder(const QString& pFolderName);
    // Fills a folder node with its children when it has none yet.
    void PopulateNode(TQuorShellTreeNode* pNode);

    // History.
    TPidlHistory* History() const { return fHistory.get(); }
    void MoveInHistory(int pDelta);
    bool IsMovePossible(int pDelta) const;

    TQuorShellChangeNotifier* ChangeNotifier() const { return fChangeNotifier; }
    TNodewalk* Nodewalk() const { return fNodewalk.get(); }

    // Commands.
    bool InvokeCommandOnSelected(const QString& pVerb);
    bool InvokeCommandOnSelected(TShellAction pCommand);
    bool HasSelection() const { return Selected() != nullptr; }
    // Shows the shell menu of the selected folder at a screen position; returns the chosen verb.
    QString ShowContextMenu(const QPoint& pScreenPoint);
    void CreateDir(const QString& pPath, const QString& pFolderName, bool pEditMode);
    // Starts the label editor on a node whose object can be renamed.
    bool StartLabelEdit(TQuorShellTreeNode* pNode);
    bool IsEditing() const { return fEditingNode != nullptr; }

    // Check boxes.
    void ToggleCheckBox(TQuorShellTreeNode* pNode);
    void RefreshCheckStates(TQuorShellTreeNode* pNode);
    void UpdateAncestorCheckStates(TQuorShellTreeNode* pNode);
    void PropagateCheckState(TQuorShellTreeNode* pNode, bool pChecked);
    virtual void DoCheckStateChanged(TQuorShellTreeNode* pNode);
    TQuorSelectionStateImageList* StateImages() const { return fStateImages.get(); }
    // The node under a drag that would receive the drop; null outside a drag.
    TQuorShellTreeNode* DropItem() const { return fDropItem; }
    // The area of a node's check box in viewport coordinates; empty without check boxes.
    QRect CheckBoxRect(const TQuorShellTreeNode* pNode) const;

    // IQuorShellControl
    void SetShellLink(TQuorShellLink* pLink) override;
    TQuorShellLink* GetShellLink() override { return fShellLink; }
    void PathChanged(const IItemIdListPtr& pPIDL) override;
    void FileChanged(const IItemIdListPtr& pFolderPIDL, const IItemIdListPtr& pFilePIDL) override;
    void SelectAll() override {}
    void Refresh(TRefreshLevel pRefreshLevel, const IItemIdListPtr& pItemIdList) override;
    bool GoUp() override;

    // The caption of a node from a cursor on its object.
    QString GetNodeCaption(TNodewalk& pCursor) const;
    QString GetNodeCaption(const TQuorShellTreeNode* pNode) const;
    // Icon and details of a node whose cursor stands on its object.
    // Without a cursor the tree's own is put on the node's object.
    void UpdateNodeInfo(TQuorShellTreeNode* pNode, bool pFull, TNodewalk* pCursor = nullptr);
    // The notifier's handler; also for a caller's own reports.
    void ShellChangeNotify(TNotificationEvent pEvent, const IItemIdListPtr& pList1,
                           const IItemIdListPtr& pList2);
    bool IsDestroying() const { return fDestroying; }

    // Events.
    TOnAddNode OnAddFolder;
    TOnUpdatedFolder OnUpdatedFolder;
    TOnOperation OnOperation;
    TOnSort OnSort;
    TOnCheckStateChanged OnCheckStateChanged;
    TOnEditCanceled OnEditCanceled;
    TOnBeforeShellDrop OnBeforeShellDrop;
    TOnShellDragOver OnShellDragOver;
    TOnBeforeShellDrag OnBeforeShellDrag;
    // Node comparison after the shell's; may change the result.
    std::function<void(TQuorShellTreeNode* pNode1, TQuorShellTreeNode* pNode2, TNodewalk* pCursor,
                       int& pCompare)>
        OnCompare;

signals:
    // The selected folder changed (after the change delay when moved by keyboard).
    void SelectedFolderChanged(const QString& pPath);
    void SelectedNodeChanged(TQuorShellTreeNode* pNode);
    void MouseEntered();
    void MouseLeft();

protected:
    void showEvent(QShowEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* pEvent) override;
    void contextMenuEvent(QContextMenuEvent* pEvent) override;
    void enterEvent(QEnterEvent* pEvent) override;
    void leaveEvent(QEvent* pEvent) override;
    void startDrag(Qt::DropActions pSupportedActions) override;
    void dragEnterEvent(QDragEnterEvent* pEvent) override;
    void dragMoveEvent(QDragMoveEvent* pEvent) override;
    void dragLeaveEvent(QDragLeaveEvent* pEvent) override;
    void dropEvent(QDropEvent* pEvent) override;
    bool edit(const QModelIndex& pIndex, EditTrigger pTrigger, QEvent* pEvent) override;
    void closeEditor(QWidget* pEditor, QAbstractItemDelegate::EndEditHint pHint) override;
    void drawBranches(QPainter* pPainter, const QRect& pRect,
                      const QModelIndex& pIndex) const override;

private:
    friend class TQuorShellTreeNode;

    void ApplyStyle();
    // Builds the roots and selects the first folder when the tree is first shown or used.
    void HandleNeeded();
    // Deletes a node and its children; the tree forgets every pointer into that branch first.
    void DeleteNode(TQuorShellTreeNode* pNode);
    void ForgetNode(TQuorShellTreeNode* pNode);
    void Watch(TQuorShellTreeNode* pNode);
    // The object of the node was renamed or moved outside the tree.
    void MoveNodeTo(TQuorShellTreeNode* pNode, const IItemIdListPtr& pNewList);
    TQuorShellTreeNode* AddSeparator();
    TQuorShellTreeNode* AddFolderNode(TQuorShellTreeNode* pParent, TNodewalk& pCursor,
                                      TQuorShellItemFlags pFlags);
    // The walk of FindNode: the child on the way to a list, whether the mode may create the next
    // folder of the way below a node, and that folder, added (sticky) or nil.
    TQuorShellTreeNode* ChildOnPath(TQuorShellTreeNode* pNode,
                                    const IItemIdListPtr& pItemIdList) const;
    bool MayAddBelow(const TQuorShellTreeNode* pNode, TFindMode pMode) const;
    TQuorShellTreeNode* AddNodeOnPath(TQuorShellTreeNode* pParent,
                                      const IItemIdListPtr& pItemIdList, bool pSticky);
    bool IsRootedAtFileSystemFolder() const;
    bool NodeLessThan(const TQuorShellTreeNode* pNode1, const TQuorShellTreeNode* pNode2) const;
    bool FolderHasSubFolders(TNodewalk& pCursor, const IItemIdListPtr& pList) const;
    QList<TQuorShellTreeNode*> Roots() const;
    void OnItemExpanded(QTreeWidgetItem* pItem);
    void OnItemCollapsed(QTreeWidgetItem* pItem);
    void OnCurrentItemChanged(QTreeWidgetItem* pCurrent, QTreeWidgetItem* pPrevious);
    void DoSelectionChange(TQuorShellTreeNode* pNode);
    bool CanChangeTo(TQuorShellTreeNode* pNode);
    void NotifyShellLink(TQuorShellTreeNode* pNode);
    void MergeChildren(TQuorShellTreeNode* pNode, bool pRecursive);
    TNotificationEvents NotifierFilter() const;
    void ReportOperation(TQuorShellOperations pOperation, const QStringList& pFiles,
                         const QString& pDestination);
    void PrepareCursorForCommands(TNodewalk& pCursor);
    // What follows a verb the shell carried out: deleting the node, refreshing after a paste,
    // dimming a cut folder, and the report.
    void AfterVerb(const QString& pVerb, const QString& pSelectedPath, const QStringList& pFiles);
    TQuorCopyMode DropTargetMode(TQuorShellTreeNode* pNode, const QStringList& pFiles) const;
    void ProcessPendingMessages();
    void RenameNode(TQuorShellTreeNode* pNode, const QString& pOldText);
    TQuorSelectionState RootCheckState() const;
    void UpdateCheckStateDuringDetails(TQuorShellTreeNode* pNode, bool pFull);
    TQuorSelectionState ComputeCheckState(TQuorShellTreeNode* pNode) const;
    void ClearDropItem();
    QStringList DroppedFiles(const QMimeData* pData);
    bool DropOnNode(TQuorShellTreeNode* pNode, const QStringList& pFiles, Qt::DropAction pAction);

    std::unique_ptr<TNodewalk> fNodewalk;
    TItemIdLists fRootList;
    IItemIdListPtr fInitialSelection;
    std::unique_ptr<TPidlHistory> fHistory;
    bool fMovingInHistory = false;
    TQuorShellChangeNotifier* fChangeNotifier = nullptr;
    QPointer<TQuorShellLink> fShellLink;
    int fChangeDelay = 200;
    int fCurrentChangeDelay = 0;
    QTimer* fChangeTimer = nullptr;
    TQuorShellTreeNode* fPendingChange = nullptr;
    TQuorShellFolder fRootedAt = SF_DESKTOP;
    QString fRootedAtFileSystemFolder;
    TMultipleRoots fMultipleRoots = mrAuto;
    bool fOleDragDrop = true;
    bool fShellContextMenu = true;
    TQuorShellShowOptions fShowOptions = soShowNethood | soShowRecycleBin | soShowShellNames;
    bool fExpandOnSelected = false;
    bool fCheckboxes = false;
    TQuorCopyMode fCopyMode = cmDefault;
    bool fShowOverlayIcons = true;
    bool fReadOnly = false;
    bool fUseSystemFont = true;
    bool fUseSystemStyles = true;
    bool fInitialized = false;
    bool fDestroying = false;
    bool fFilling = false;
    // Selection changes made by the tree itself while it rebuilds or re-sorts are no news.
    bool fSuppressChange = false;
    std::unique_ptr<TQuorSelectionStateImageList> fStateImages;
    std::unique_ptr<TNodewalk> fSortCursor;
    TQuorShellTreeNode* fEditingNode = nullptr;
    QString fEditingOldText;
    // Drag and drop.
    Qt::MouseButton fDragButton = Qt::NoButton;
    TQuorShellTreeNode* fDropItem = nullptr;
    TQuorCopyMode fDropCopyMode = cmNone;
    Qt::KeyboardModifiers fDropKeyState;
    qint64 fDropItemHighlightedAt = 0;
    qint64 fLastAutoScroll = 0;
    QStringList fDroppedFiles;
    bool fDroppedFilesRead = false;
};
