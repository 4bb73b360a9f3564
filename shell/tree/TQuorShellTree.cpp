/*
 * Shows shell folders as a tree that is filled lazily: FillRoots builds the roots for the chosen
 * root mode, a folder's children are read only when it opens, and each shown local folder gets its
 * own change watch. FindNode walks from a root towards an item list one level per step, opening or
 * adding nodes as its mode allows, then selects, refreshes or deletes what it reached. Change
 * reports and refreshes go through it or through RefreshNode and MergeChildren. A new selection
 * passes CanChangeTo and an optional delay before DoSelectionChange updates history, the linked
 * controls and the signals.
 */
#include "shell/tree/TQuorShellTree.h"

#include "core/errors/Exceptions.h"
#include "core/errors/SysUtilsExceptions.h"
#include "core/files/Directory.h"
#include "core/log/TMessageManager.h"
#include "core/paths/Nodewalk.h"
#include "core/paths/TQuorPathList.h"
#include "core/utils/TDialog.h"
#include "shell/controls/TQuorSelectionStateImageList.h"
#include "shellui/TQuorSystemImageList.h"
#include "shellui/TShellControlHelper.h"
#include "system/enum/TQuorSelectionList.h"
#include "system/shell/ENodewalkError.h"
#include "system/shell/TNamespaceProvider.h"
#include "system/shell/TPidlHistory.h"
#include "system/shell/TQuorItemIdList.h"
#include "system/shell/TQuorShellChangeNotifier.h"

#include <QApplication>
#include <QDirIterator>
#include <QGuiApplication>
#include <QHeaderView>
#include <QStyleOption>
#include <QTimer>

namespace
{
// Nodes beyond this many children are rebuilt on refresh instead of merged one by one.
constexpr int MergeLimit = 500;

// Both lists must be present; two null lists do not count as the same, so a node without a list
// never matches anything.
bool SameList(const IItemIdListPtr& pA, const IItemIdListPtr& pB)
{
    return pA && pB && pA->Equals(pB, ilcCanonical);
}

// True when pTarget is pFolder itself or lies anywhere below it; FindNode and ChildOnPath use it
// to pick the branch that leads to a target.
bool ContainsOrEquals(const IItemIdListPtr& pFolder, const IItemIdListPtr& pTarget)
{
    return pFolder && pTarget && (pFolder->IsParentOf(pTarget) || SameList(pFolder, pTarget));
}

// Restores the cursor shape however the block is left.
class TWaitCursor
{
public:
    // Override cursors stack, so nested TWaitCursor blocks each restore one level and the cursor
    // returns to normal only when the outermost block ends.
    TWaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
};

// Suspends painting of the tree for a block; nested blocks are fine.
class TUpdateGuard
{
public:
    // The earlier state is kept, so an inner guard leaves painting off when an outer guard had
    // already turned it off.
    explicit TUpdateGuard(QWidget* pWidget) : fWidget(pWidget), fWas(pWidget->updatesEnabled())
    {
        fWidget->setUpdatesEnabled(false);
    }
    ~TUpdateGuard() { fWidget->setUpdatesEnabled(fWas); }
    TUpdateGuard(const TUpdateGuard&) = delete;
    TUpdateGuard& operator=(const TUpdateGuard&) = delete;

private:
    QWidget* fWidget;
    bool fWas;
};
// Whether a local folder holds at least one folder: read up to the first one. The namespace
// answers "yes" for every folder, which would give each empty folder an expand mark.
bool LocalFolderHasSubFolders(const QString& pPath, bool pHidden)
{
    // Only directories are listed, without "." and "..", and hidden ones only when pHidden is set.
    // hasNext reads no further than the first matching entry, so a large folder costs one read.
    QDir::Filters filters = QDir::Dirs | QDir::NoDotAndDotDot;
    if (pHidden)
        filters |= QDir::Hidden;
    QDirIterator it(pPath, filters);
    return it.hasNext();
}
} // namespace

TQuorShellTree::TQuorShellTree(QWidget* pParent)
    : QTreeWidget(pParent), fNodewalk(std::make_unique<TNodewalk>(this)),
      fHistory(std::make_unique<TPidlHistory>())
{
    // Errors while walking are not shown from the shared cursor, and virtual objects are not
    // filtered out; SetShowOptions and SetFileSystemOnly change both later.
    fNodewalk->ShowErrorMessages = false;
    fNodewalk->FileSystemOnly = false;
    // The desktop is the default root list for multiple-roots mode; SetMultipleRoots clears it
    // when that mode is chosen.
    fRootList.append(TQuorItemIdList::CreateForSpecialFolder(SF_DESKTOP));

    fChangeNotifier = new TQuorShellChangeNotifier(this);
    // Non-recursive: each shown folder is added on its own by Watch, and a watch is dropped by
    // ForgetNode when its node goes.
    fChangeNotifier->SetRecursive(false);
    fChangeNotifier->SetEventFilter(NotifierFilter());
    fChangeNotifier->OnChangePIDL = [this](TQuorShellChangeNotifier*, TNotificationEvent pEvent,
                                           const IItemIdListPtr& pList1,
                                           const IItemIdListPtr& pList2) {
        try
        {
            ShellChangeNotify(pEvent, pList1, pList2);
        }
        catch (const std::exception&)
        {
            // A report about an object that vanished meanwhile changes nothing.
        }
    };

    // Single-shot timer behind the selection delay: OnCurrentItemChanged parks the node in
    // fPendingChange, and on timeout the change is carried out only if that node is still the
    // current item, so fast arrow-key moves report only where they stop.
    fChangeTimer = new QTimer(this);
    fChangeTimer->setSingleShot(true);
    connect(fChangeTimer, &QTimer::timeout, this, [this] {
        TQuorShellTreeNode* node = fPendingChange;
        fPendingChange = nullptr;
        if (node && node == currentItem())
            DoSelectionChange(node);
    });

    setColumnCount(1);
    // One column without a header; the column grows to the widest caption instead of eliding it.
    header()->hide();
    // Long names scroll sideways, as in the file manager, rather than being cut short.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    setTextElideMode(Qt::ElideNone);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformRowHeights(false);
    setExpandsOnDoubleClick(true);
    setIconSize(QSize(16, 16));
    resize(200, 300);
    // Drag and drop is switched on at start; SetOleDragDrop keeps the view's drag, drop and mode
    // settings together.
    SetOleDragDrop(true);
    ApplyStyle();

    // Expanding reads a folder's children, collapsing clears the pending-expand flag, and the
    // current item drives the selection logic.
    connect(this, &QTreeWidget::itemExpanded, this, &TQuorShellTree::OnItemExpanded);
    connect(this, &QTreeWidget::itemCollapsed, this, &TQuorShellTree::OnItemCollapsed);
    connect(this, &QTreeWidget::currentItemChanged, this, &TQuorShellTree::OnCurrentItemChanged);
}

TQuorShellTree::~TQuorShellTree()
{
    // Set first so that the selection and change handlers return at once while the items are torn
    // down.
    fDestroying = true;
    // The notifier goes before the items, so no change report can arrive for a node that is being
    // deleted.
    delete fChangeNotifier;
    fChangeNotifier = nullptr;
    if (fShellLink)
        fShellLink->UnregisterShellControl(this);
    fPendingChange = nullptr;
    fDropItem = nullptr;
    fEditingNode = nullptr;
    // Raw pointers into the tree are cleared before clear() deletes the items they point to.
    clear();
}

QString TQuorShellTree::VersionText()
{
    return QStringLiteral("TQuorShellTree V10.3.0.812");
}

QString TQuorShellTree::Version() const
{
    return VersionText();
}

void TQuorShellTree::ApplyStyle()
{
    // The system font is applied on its own; the system styles also bring the system font, as
    // SetUseSystemStyles switches it on together with them.
    if (fUseSystemFont)
    {
        QFont explorerFont = font();
        TShellControlHelper::ApplyExplorerFont(explorerFont);
        setFont(explorerFont);
    }
    if (fUseSystemStyles)
        TShellControlHelper::ApplyExplorerStyle(this);
}

void TQuorShellTree::SetUseSystemStyles(bool pValue)
{
    // Turning the system styles on also turns the system font on; turning them off leaves the font
    // setting and the current look as they are.
    if (fUseSystemStyles == pValue)
        return;
    fUseSystemStyles = pValue;
    if (pValue)
        fUseSystemFont = true;
    ApplyStyle();
}

void TQuorShellTree::SetUseSystemFont(bool pValue)
{
    // Turning the font off does not restore the earlier font; only turning it on reapplies the
    // style.
    fUseSystemFont = pValue;
    if (pValue)
        ApplyStyle();
}

// Lazy first-time setup, called on show and by FindNode and SetSelectedFolder. It runs once; a
// tree being destroyed is never filled.
void TQuorShellTree::HandleNeeded()
{
    if (fInitialized || fDestroying)
        return;
    fInitialized = true;
    // An empty tree or one with a single top-level item is filled; a tree that already has several
    // roots is kept.
    if (topLevelItemCount() <= 1)
        FillRoots();
    if (NoFillOnStartup())
        return;
    if (TQuorShellTreeNode* root = RootNode(); root && !root->isExpanded())
        root->Expand(false);
    // The root's check box shows the computed state only for a tree rooted at a file-system
    // folder; any other root gets a disabled box.
    if (Checkboxes() && fShellLink)
        if (TQuorShellTreeNode* root = RootNode())
            root->SetCheckState(IsRootedAtFileSystemFolder() ? ComputeCheckState(root)
                                                             : ssDisabled);
    // With a selection, it is scrolled into view; without one, the linked controls are still told,
    // with a null node, which NotifyShellLink turns away.
    if (TQuorShellTreeNode* selected = Selected())
        scrollToItem(selected);
    else if (fShellLink)
        NotifyShellLink(Selected());
}

void TQuorShellTree::showEvent(QShowEvent* pEvent)
{
    HandleNeeded();
    QTreeWidget::showEvent(pEvent);
}

// ---- properties ---------------------------------------------------------------------------

void TQuorShellTree::SetChangeDelay(int pValue)
{
    // The current delay follows the new value only when it still equals the configured one; a
    // delay that DoSelectionChange or SetSelected has reset to 0 stays 0.
    if (fCurrentChangeDelay == fChangeDelay)
        fCurrentChangeDelay = pValue;
    fChangeDelay = pValue;
}

TQuorShellFolder TQuorShellTree::RootedAt() const
{
    // Auto mode reports the desktop whatever roots it built; before the first fill the stored
    // value is returned, afterwards the special folder of the first top-level node.
    if (fMultipleRoots == mrAuto)
        return SF_DESKTOP;
    if (!fInitialized)
        return fRootedAt;
    TQuorShellTreeNode* root = RootNode();
    if (!root)
        return SF_INVALID;
    if (fRootedAt == SF_FILESYSTEMFOLDER)
        return SF_FILESYSTEMFOLDER;
    return root->SpecialFolder();
}

void TQuorShellTree::SetRootedAt(TQuorShellFolder pValue)
{
    // A path root always rebuilds, because the same SF_FILESYSTEMFOLDER value can stand for a
    // different folder.
    if (pValue == fRootedAt && fRootedAt != SF_FILESYSTEMFOLDER && topLevelItemCount() > 0)
        return;
    // The current selection is remembered so that FillRoots reselects it in the new tree when it
    // can still be reached.
    if (TQuorShellTreeNode* selected = Selected())
        fInitialSelection = selected->AbsoluteItemIdList();
    if (fMultipleRoots == mrAuto)
        fMultipleRoots = mrSingleRoot;
    fRootedAt = pValue;
    if (pValue != SF_FILESYSTEMFOLDER)
        fRootedAtFileSystemFolder.clear();
    // In multiple-roots mode the new root is appended to the list rather than replacing it, as a
    // parsed path or a special folder.
    if (fMultipleRoots == mrMultipleRoots)
        fRootList.append(pValue == SF_FILESYSTEMFOLDER
                             ? TQuorItemIdList::Parse(fRootedAtFileSystemFolder)
                             : TQuorItemIdList::CreateForSpecialFolder(pValue));
    if (fInitialized)
        FillRoots();
}

void TQuorShellTree::SetRootedAtFileSystemFolder(const QString& pValue)
{
    if (pValue.isEmpty())
    {
        fRootedAtFileSystemFolder.clear();
        return;
    }
    QString folder = pValue;
    // Trailing slashes are dropped but a lone "/" is kept: "/home/a//" becomes "/home/a", "/"
    // stays "/".
    while (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);
    // A file or a missing folder throws ENodewalkError with the given value, and the root stays as
    // it was.
    if (!DirectoryExists(folder))
        throw ENodewalkError(
            QStringLiteral(
                "TQuorShellTree cannot be rooted at a file or non existing folder. Path: ") +
            pValue);
    fRootedAtFileSystemFolder = folder;
    fRootedAt = SF_INVALID; // so that the next line always rebuilds
    SetRootedAt(SF_FILESYSTEMFOLDER);
}

void TQuorShellTree::SetMultipleRoots(TMultipleRoots pValue)
{
    if (pValue == fMultipleRoots)
        return;
    fMultipleRoots = pValue;
    // Switching to multiple roots starts from an empty root list; the caller fills it with
    // SetRootList.
    if (pValue == mrMultipleRoots)
        fRootList.clear();
    if (fInitialized)
        FillRoots();
}

void TQuorShellTree::SetRootList(const TItemIdLists& pValue)
{
    fRootList = pValue;
    if (fInitialized && fMultipleRoots == mrMultipleRoots)
        FillRoots();
}

QString TQuorShellTree::SelectedFolder() const
{
    // Before the first fill the answer comes from the pending initial selection, so a value set
    // early reads back the same way.
    if (!fInitialized)
        return fInitialSelection ? fInitialSelection->Path() : QString();
    TQuorShellTreeNode* selected = Selected();
    if (!IsValidNode(selected))
        return {};
    QString path = selected->FullPath();
    if (path.isEmpty())
    {
        const TQuorShellFolder special = selected->SpecialFolder();
        if (special != SF_FILESYSTEMFOLDER && special != SF_INVALID)
            path = GetSpecialFolderPath(special);
    }
    return path;
}

void TQuorShellTree::SetSelectedFolder(const QString& pValue)
{
    // Before the tree is set up and while hidden, only the target is stored; FillRoots selects it
    // later.
    if (!fInitialized && !isVisible())
    {
        fInitialSelection =
            pValue.isEmpty() ? nullptr : TQuorItemIdList::Parse(ExpandPathTemplate(pValue), true);
        return;
    }
    HandleNeeded();
    if (pValue.isEmpty())
    {
        // An empty value selects the computer under a desktop root, else the first root.
        if (RootedAt() == SF_DESKTOP)
            FindNode(TQuorItemIdList::CreateForSpecialFolder(SF_DRIVES), fmSelect);
        else if (TQuorShellTreeNode* root = RootNode())
            SetSelected(root);
        return;
    }
    const QString path = ExpandPathTemplate(pValue);
    const IItemIdListPtr list = TQuorItemIdList::Parse(path, true);
    // An unparsable path leaves the selection unchanged, with an error message only when error
    // messages are on.
    if (!list || list->IsInvalid())
    {
        if (ShowErrorMessages())
            TDialog::ShowError(SysErrorMessage(3) + QStringLiteral(": ") + pValue, dtError,
                               TQuorDialogButtons{dbOk}, drOk);
        return;
    }
    // Painting is held while FindNode may open several folders on the way down.
    TUpdateGuard update(this);
    FindNode(list, fmSelect);
}

TQuorShellFolder TQuorShellTree::SpecialFolder() const
{
    if (!fInitialized)
        return fInitialSelection ? fInitialSelection->SpecialFolder() : SF_INVALID;
    TQuorShellTreeNode* selected = Selected();
    if (!IsValidNode(selected))
        return SF_INVALID;
    return selected->SpecialFolder();
}

void TQuorShellTree::SetSpecialFolder(TQuorShellFolder pValue)
{
    // Only real special folders can be selected this way; the file-system, unknown and invalid
    // kinds are ignored.
    if (pValue == SF_FILESYSTEMFOLDER || pValue == SF_UNKNOWN || pValue == SF_INVALID)
        return;
    const IItemIdListPtr list = TQuorItemIdList::CreateForSpecialFolder(pValue);
    if (!fInitialized && !isVisible())
    {
        fInitialSelection = list;
        return;
    }
    FindNode(list, fmSelect);
}

void TQuorShellTree::SetOleDragDrop(bool pValue)
{
    fOleDragDrop = pValue;
    setDragEnabled(pValue);
    setAcceptDrops(pValue);
    viewport()->setAcceptDrops(pValue);
    setDragDropMode(pValue ? QAbstractItemView::DragDrop : QAbstractItemView::NoDragDrop);
}

void TQuorShellTree::SetShowOptions(TQuorShellShowOptions pValue)
{
    if (pValue == fShowOptions)
        return;
    fShowOptions = pValue;
    // The shared cursor follows the two options it reads itself; the notifier filter is rebuilt
    // because showing files adds file events.
    fNodewalk->ShowErrorMessages = pValue & soShowErrorMessages;
    fNodewalk->ShowContextMenuOnTop = pValue & soShowContextMenuOnTop;
    fChangeNotifier->SetEventFilter(NotifierFilter());
    FullRefresh();
    // With automatic refresh on, the notifier is enabled again after the full refresh.
    if (AutomaticRefresh())
        fChangeNotifier->SetEnabled(true);
}

void TQuorShellTree::SetShowOption(TQuorShellShowOption pOption, bool pValue)
{
    SetShowOptions(pValue ? (fShowOptions | pOption) : (fShowOptions & ~pOption));
}

void TQuorShellTree::SetShowFiles(bool pValue)
{
    SetShowOption(soShowFiles, pValue);
}

void TQuorShellTree::SetFileSystemOnly(bool pValue)
{
    if (fNodewalk->FileSystemOnly == pValue)
        return;
    fNodewalk->FileSystemOnly = pValue;
    FullRefresh();
}

void TQuorShellTree::SetFilter(const QString& pValue)
{
    fNodewalk->SetFilter(pValue);
    FullRefresh();
}

void TQuorShellTree::SetCheckboxes(bool pValue)
{
    if (pValue == fCheckboxes)
        return;
    fCheckboxes = pValue;
    if (pValue)
    {
        // The check images are made before RefreshCheckStates so the computed states have images
        // to show.
        fStateImages = std::make_unique<TQuorSelectionStateImageList>(2);
        RefreshCheckStates(nullptr);
    }
    else
        fStateImages.reset();
    const int side = iconSize().height();
    // With check boxes each row's icon area is widened by the check image width, for example 16 +
    // 16 = 32 pixels wide for a 16-pixel icon and a 16-pixel check image; without them it is
    // square again.
    setIconSize(pValue ? QSize(fStateImages->ImageSize().width() + side, side) : QSize(side, side));
    viewport()->update();
}

bool TQuorShellTree::AutomaticRefresh() const
{
    return fChangeNotifier && fChangeNotifier->Enabled();
}

void TQuorShellTree::SetAutomaticRefresh(bool pValue)
{
    if (fChangeNotifier)
        fChangeNotifier->SetEnabled(pValue);
}

void TQuorShellTree::SetShowOverlayIcons(bool pValue)
{
    if (fShowOverlayIcons == pValue)
        return;
    fShowOverlayIcons = pValue;
    FullRefresh();
}

TNotificationEvents TQuorShellTree::NotifierFilter() const
{
    TNotificationEvents events = 0;
    // Folder, drive, media and share events are always watched; file create and rename are added
    // only when files are shown.
    for (TNotificationEvent event :
         {neFileDelete, neDriveAdd, neDriveRemove, neShellDriveAdd, neMediaInsert, neMediaRemove,
          neFolderCreate, neFolderDelete, neFolderRename, neFolderUpdate, neNetShare})
        events |= NotificationEvent(event);
    if (ShowFiles())
        events |= NotificationEvent(neFileCreate) | NotificationEvent(neFileRename);
    return events;
}

// ---- roots --------------------------------------------------------------------------------

bool TQuorShellTree::IsRootedAtFileSystemFolder() const
{
    // Only a single root that is a file-system path counts; a special-folder root or multiple
    // roots do not.
    return fMultipleRoots == mrSingleRoot && fRootedAt == SF_FILESYSTEMFOLDER;
}

QList<TQuorShellTreeNode*> TQuorShellTree::Roots() const
{
    QList<TQuorShellTreeNode*> roots;
    // Separator rows are left out, so the list holds just the real roots in view order.
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (auto* node = dynamic_cast<TQuorShellTreeNode*>(topLevelItem(i));
            node && !node->HasFlag(sitDummy))
            roots.append(node);
    return roots;
}

void TQuorShellTree::ClearRoots()
{
    fChangeTimer->stop();
    fPendingChange = nullptr;
    fDropItem = nullptr;
    fEditingNode = nullptr;
    // The earlier suppression is kept and restored, so ClearRoots inside a suppressed block does
    // not switch it off early.
    const bool wasSuppressed = fSuppressChange;
    fSuppressChange = true;
    // The current item is cleared while changes are suppressed, so no selection signal fires for a
    // node that is about to go.
    setCurrentItem(nullptr);
    // Every watch is dropped at once, together with the root list, the items and the history.
    fChangeNotifier->Clear();
    fRootList.clear();
    clear();
    fHistory->Clear();
    fSuppressChange = wasSuppressed;
}

void TQuorShellTree::FillRoots()
{
    // Setting NoFillOnStartup defers the first fill; a later call after setup still fills.
    if (NoFillOnStartup() && !fInitialized)
        return;
    fInitialized = true;
    fChangeTimer->stop();
    TWaitCursor wait;
    TUpdateGuard update(this);
    switch (fMultipleRoots)
    {
    case mrSingleRoot: {
        IItemIdListPtr root;
        // A path root wins over fRootedAt; an invalid special folder falls back to the computer.
        if (!fRootedAtFileSystemFolder.isEmpty())
            root = TQuorItemIdList::Parse(fRootedAtFileSystemFolder, true);
        else
            root = TQuorItemIdList::CreateForSpecialFolder(fRootedAt == SF_INVALID ? SF_DRIVES
                                                                                   : fRootedAt);
        ClearRoots();
        fRootList.append(root);
        break;
    }
    case mrAuto: {
        ClearRoots();
        // The roots of the file manager's side pane: quick access, then the computer and the
        // network, or the desktop alone when the pane shows all folders.
        if (TShellControlHelper::ShellShowFavorites())
            fRootList.append(TQuorItemIdList::CreateForSpecialFolder(SF_QUICKACCESS));
        // Without all folders shown, or with file-system objects only, the roots are OneDrive,
        // computer, libraries and network as the system settings allow; otherwise the desktop
        // alone holds everything.
        if (FileSystemOnly() || !TShellControlHelper::ShellShowAllFolders())
        {
            if (TShellControlHelper::ShellShowOneDrive())
                fRootList.append(TQuorItemIdList::CreateForSpecialFolder(SF_ONEDRIVE));
            fRootList.append(TQuorItemIdList::CreateForSpecialFolder(SF_DRIVES));
            if (TShellControlHelper::ShellShowLibraries())
                fRootList.append(TQuorItemIdList::CreateForSpecialFolder(SF_LIBRARIES));
            fRootList.append(TQuorItemIdList::CreateForSpecialFolder(SF_NETWORK));
        }
        else
            fRootList.append(TQuorItemIdList::CreateForSpecialFolder(SF_DESKTOP));
        break;
    }
    case mrMultipleRoots:
        break;
    }
    // A copy is walked because AddRoot and FindNode may change fRootList while the loop runs.
    const TItemIdLists roots = fRootList;
    QList<TQuorShellTreeNode*> toExpand;
    for (const IItemIdListPtr& list : roots)
    {
        if (!list || list->IsInvalid())
            continue;
        // A list that is already a top-level node is not added twice; one found deeper, under
        // another root, still gets its own root.
        TQuorShellTreeNode* existing = FindNode(list, fmLocate);
        if (!existing || existing->Level() > 0)
        {
            // Opened once all roots stand, so that the view lays the rows out with their marks.
            TQuorShellTreeNode* root = AddRoot(list, false);
            // The network and the libraries stay closed, since reading them can be slow or large.
            if (root && !list->IsSpecialFolder(SF_NETWORK) && !list->IsSpecialFolder(SF_LIBRARIES))
                toExpand.append(root);
        }
        // Without a stored selection, the first desktop or computer root becomes the one selected.
        if (!fInitialSelection &&
            (list->IsSpecialFolder(SF_DESKTOP) || list->IsSpecialFolder(SF_DRIVES)))
            fInitialSelection = list;
    }
    if (!NoFillOnStartup())
        for (TQuorShellTreeNode* root : toExpand)
            root->Expand(false);
    if (fInitialSelection)
        FindNode(fInitialSelection, fmSelect);
    // As a last resort the first top-level node is selected, so the tree never ends a fill without
    // a current node when it has roots.
    if (!Selected() && topLevelItemCount() > 0)
        SetSelected(RootNode());
}

TQuorShellTreeNode* TQuorShellTree::AddSeparator()
{
    // A separator carries invalid lists and the sitDummy flag, which Roots, IsValidNode and the
    // walkers skip; with no item flags it cannot be selected.
    auto* separator = new TQuorShellTreeNode();
    separator->SetItemIdLists(TQuorItemIdList::InvalidList(), TQuorItemIdList::InvalidList());
    separator->SetFlags(sitDummy);
    separator->setFlags(Qt::NoItemFlags);
    separator->setSizeHint(0, QSize(1, 8));
    addTopLevelItem(separator);
    return separator;
}

TQuorShellTreeNode* TQuorShellTree::AddRoot(const IItemIdListPtr& pAbsoluteItemIdList, bool pExpand)
{
    if (!pAbsoluteItemIdList || pAbsoluteItemIdList->IsInvalid())
        return nullptr;
    // A separator goes between roots, so N roots make N-1 separators.
    if (topLevelItemCount() > 0)
        AddSeparator();
    auto* node = new TQuorShellTreeNode();
    node->SetFlags(sitIsFolder | sitIsRoot);
    node->SetItemIdLists(pAbsoluteItemIdList, pAbsoluteItemIdList);
    // The desktop gets its icon and name straight from its list and is always marked as having
    // children, without walking it.
    if (pAbsoluteItemIdList->IsSpecialFolder(SF_DESKTOP))
    {
        node->SetImageIndex(
            TQuorSystemImageList::GetIndexFromItemIdList(pAbsoluteItemIdList, false));
        node->SetSelectedIndex(node->ImageIndex());
        node->setText(0, TNodewalk::GetDesktopName());
        node->SetHasChildren(true);
    }
    else
    {
        try
        {
            fNodewalk->SetAbsoluteItemIdList(pAbsoluteItemIdList);
            node->SetImageIndex(fNodewalk->IconNumber());
            node->SetSelectedIndex(fNodewalk->SelectedIconNumber());
            // Links and quick access show their display name and are marked as having children
            // without a check.
            if (pAbsoluteItemIdList->IsSpecialFolder(SF_LINKS) ||
                pAbsoluteItemIdList->IsSpecialFolder(SF_QUICKACCESS))
            {
                node->setText(0, pAbsoluteItemIdList->DisplayName(dnfNormal));
                node->SetHasChildren(true);
            }
            else
            {
                node->setText(0, GetNodeCaption(*fNodewalk));
                // A root is marked expandable when it has subfolders, or whenever files or hidden
                // objects are shown, without reading it.
                node->SetHasChildren(FolderHasSubFolders(*fNodewalk, pAbsoluteItemIdList) ||
                                     ShowFiles() || ShowHidden());
            }
        }
        catch (const ENodewalkError&)
        {
            // A root the cursor cannot reach is not added; the caller gets null.
            delete node;
            return nullptr;
        }
    }
    addTopLevelItem(node);
    // Computer and the desktop are watched through the mount table; a folder of the file system
    // through its own watch, as each expanded folder below it.
    fChangeNotifier->AddItemIdList(pAbsoluteItemIdList, false, NotifierFilter());
    if (pExpand && !NoFillOnStartup())
        node->Expand(false);
    return node;
}

// ---- nodes --------------------------------------------------------------------------------

TQuorShellTreeNode* TQuorShellTree::RootNode() const
{
    // The first top-level item; in multiple-roots mode the first of several roots.
    return dynamic_cast<TQuorShellTreeNode*>(topLevelItem(0));
}

TQuorShellTreeNode* TQuorShellTree::Selected() const
{
    return dynamic_cast<TQuorShellTreeNode*>(currentItem());
}

void TQuorShellTree::SetSelected(TQuorShellTreeNode* pNode)
{
    // A selection made by the program is reported at once, not after the change delay.
    fCurrentChangeDelay = 0;
    setCurrentItem(pNode);
    if (pNode)
        scrollToItem(pNode);
}

TQuorShellTreeNode* TQuorShellTree::GetNodeAt(const QPoint& pPoint) const
{
    return dynamic_cast<TQuorShellTreeNode*>(itemAt(pPoint));
}

// Counts nodes depth-first in view order from 0, children included whether open or not and
// separators too: for roots A with children A1 and A2, a separator, then B, index 0 is A, 2 is A2,
// 3 the separator and 4 is B. A negative or too large index gives null.
TQuorShellTreeNode* TQuorShellTree::GetNodeFromIndex(int pAbsoluteIndex) const
{
    if (pAbsoluteIndex < 0)
        return nullptr;
    int index = 0;
    std::function<TQuorShellTreeNode*(QTreeWidgetItem*)> walk =
        [&](QTreeWidgetItem* pItem) -> TQuorShellTreeNode* {
        // The index is shared by all recursive calls, so it keeps counting across roots and
        // branches.
        if (index++ == pAbsoluteIndex)
            return dynamic_cast<TQuorShellTreeNode*>(pItem);
        for (int i = 0; i < pItem->childCount(); ++i)
            if (TQuorShellTreeNode* found = walk(pItem->child(i)))
                return found;
        return nullptr;
    };
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (TQuorShellTreeNode* found = walk(topLevelItem(i)))
            return found;
    return nullptr;
}

TQuorShellFolder TQuorShellTree::IsSpecialObject(const TQuorShellTreeNode* pNode) const
{
    return pNode ? pNode->SpecialFolder() : SF_INVALID;
}

TQuorShellFolder TQuorShellTree::IsSpecialObject(int pAbsoluteIndex) const
{
    return IsSpecialObject(GetNodeFromIndex(pAbsoluteIndex));
}

int TQuorShellTree::GetItemSelectionState(int pAbsoluteIndex) const
{
    TQuorShellTreeNode* node = GetNodeFromIndex(pAbsoluteIndex);
    // -1 tells a missing node apart from any state index.
    return node ? node->StateIndex() : -1;
}

IItemIdListPtr TQuorShellTree::SelectedItemIdList() const
{
    TQuorShellTreeNode* selected = Selected();
    return selected ? selected->AbsoluteItemIdList() : nullptr;
}

void TQuorShellTree::SetSelectedItemIdList(const IItemIdListPtr& pValue)
{
    FindNode(pValue, fmSelect);
}

bool TQuorShellTree::IsValidNode(const QTreeWidgetItem* pNode) const
{
    auto* node = dynamic_cast<const TQuorShellTreeNode*>(pNode);
    // A node counts only if it is a real shell node of this tree with a valid list; a separator or
    // an item already removed from the tree does not.
    if (!node || node->HasFlag(sitDummy) || node->treeWidget() != this)
        return false;
    return node->AbsoluteItemIdList() && !node->AbsoluteItemIdList()->IsInvalid();
}

void TQuorShellTree::ForgetNode(TQuorShellTreeNode* pNode)
{
    // True for pNode itself and for any node below it.
    auto within = [pNode](QTreeWidgetItem* pItem) {
        for (QTreeWidgetItem* item = pItem; item; item = item->parent())
            if (item == pNode)
                return true;
        return false;
    };
    // Pending selection, drop target and edited node are cleared when they lie inside the branch,
    // so no stored pointer outlives the deletion.
    if (fPendingChange && within(fPendingChange))
        fPendingChange = nullptr;
    if (fDropItem && within(fDropItem))
        fDropItem = nullptr;
    if (fEditingNode && within(fEditingNode))
        fEditingNode = nullptr;
    // Folders below it are no longer shown, so their watches go with it.
    std::function<void(TQuorShellTreeNode*)> unwatch = [&](TQuorShellTreeNode* pItem) {
        // Only nodes Watch registered are removed from the notifier; the flag is cleared either
        // way.
        if (pItem->fWatched && pItem->AbsoluteItemIdList())
            fChangeNotifier->RemoveItemIdList(pItem->AbsoluteItemIdList());
        pItem->fWatched = false;
        for (int i = 0; i < pItem->childCount(); ++i)
            if (TQuorShellTreeNode* child = pItem->Child(i))
                unwatch(child);
    };
    if (fChangeNotifier)
        unwatch(pNode);
}

void TQuorShellTree::DeleteNode(TQuorShellTreeNode* pNode)
{
    if (!pNode)
        return;
    ForgetNode(pNode);
    // The walk goes up from the current item, so a selection anywhere inside the deleted branch
    // counts.
    bool selectionInside = false;
    for (QTreeWidgetItem* item = currentItem(); item && !selectionInside; item = item->parent())
        selectionInside = item == pNode;
    // The folder above takes the selection of a folder that goes, not a neighbour picked by the
    // view, so that the other controls show the place that still exists.
    if (selectionInside && !fSuppressChange)
        SetSelected(pNode->Parent());
    // Deleting the item also removes its children from the tree.
    delete pNode;
}

QString TQuorShellTree::GetNodeCaption(TNodewalk& pCursor) const
{
    // Without shell names, a node shows the last part of its path: "/home/user/docs" shows "docs",
    // while "/", whose last part is empty, shows "/".
    if (!ShowShellNames())
    {
        const QString name = pCursor.ObjectName();
        if (!name.isEmpty())
            return name.section(u'/', -1, -1, QString::SectionSkipEmpty).isEmpty()
                       ? name
                       : name.section(u'/', -1, -1, QString::SectionSkipEmpty);
    }
    // Used when shell names are on or the object has no name of its own.
    return pCursor.GetShellObjectName(true);
}

QString TQuorShellTree::GetNodeCaption(const TQuorShellTreeNode* pNode) const
{
    const IItemIdListPtr list = pNode ? pNode->AbsoluteItemIdList() : nullptr;
    if (!list)
        return {};
    // The same choice as the cursor version, made from the node's own list without walking.
    return ShowShellNames() ? list->DisplayName(dnfInFolder) : list->Name();
}

void TQuorShellTree::drawBranches(QPainter* pPainter, const QRect& pRect,
                                  const QModelIndex& pIndex) const
{
    QTreeWidget::drawBranches(pPainter, pRect, pIndex);
    // The view judges an open row by the rows it laid out below it and the rows of the siblings
    // above it, not by the model: an open folder whose folders are still being read lost its
    // mark when it stood first. The mark follows the node here.
    const auto* node = dynamic_cast<const TQuorShellTreeNode*>(itemFromIndex(pIndex));
    // The mark is drawn only for an open node with no child rows yet that still claims children;
    // every other row keeps the view's own drawing.
    if (!node || !node->isExpanded() || node->childCount() > 0 || !node->HasChildren())
        return;
    // The mark goes into the last indentation-wide strip of the branch area, at the left instead
    // in right-to-left layouts; a strip narrower than the indentation gets nothing.
    const int indent = indentation();
    if (indent <= 0 || pRect.width() < indent)
        return;
    QStyleOption option;
    option.initFrom(this);
    const bool reverse = isRightToLeft();
    option.rect = QRect(reverse ? pRect.left() : pRect.right() + 1 - indent, pRect.top(), indent,
                        pRect.height());
    option.state = QStyle::State_Item | QStyle::State_Children | QStyle::State_Open;
    const QModelIndex parentIndex = pIndex.parent();
    // A sibling below the row makes the style continue the branch line down past the mark.
    if (pIndex.row() + 1 < model()->rowCount(parentIndex))
        option.state |= QStyle::State_Sibling;
    if (isEnabled())
        option.state |= QStyle::State_Enabled;
    style()->drawPrimitive(QStyle::PE_IndicatorBranch, &option, pPainter, this);
}

void TQuorShellTree::OnItemExpanded(QTreeWidgetItem* pItem)
{
    auto* node = dynamic_cast<TQuorShellTreeNode*>(pItem);
    // While a fill opens nodes itself, the signal must not start a second read of the same folder.
    if (node && !fFilling)
        PopulateNode(node);
}

void TQuorShellTree::OnItemCollapsed(QTreeWidgetItem* pItem)
{
    if (auto* node = dynamic_cast<TQuorShellTreeNode*>(pItem))
        node->Exclude(sitExpandIfHasChildren);
}

void TQuorShellTree::PopulateNode(TQuorShellTreeNode* pNode)
{
    // Only a folder that was never read is filled; a node with children keeps them, and separators
    // and invalid lists are ignored.
    if (!pNode || !pNode->IsFolder() || pNode->HasFlag(sitDummy) || pNode->childCount() > 0 ||
        !pNode->AbsoluteItemIdList() || pNode->AbsoluteItemIdList()->IsInvalid())
        return;
    // A pending selection change is held while reading, and its timer restarts afterwards if it
    // had been running.
    const bool timerWasActive = fChangeTimer->isActive();
    fChangeTimer->stop();
    TWaitCursor wait;
    TUpdateGuard update(this);
    // fFilling is saved and restored, so nested fills keep it set until the outermost one ends.
    const bool wasFilling = fFilling;
    fFilling = true;
    TNodewalk cursor(fNodewalk.get());
    try
    {
        cursor.SetFolderIdList(pNode->AbsoluteItemIdList());
        // With the notifier passed, a slow folder is read on a worker and answers sbnAsync; the
        // node is then only marked as waiting for its children.
        TEnumResult result = cursor.Next(fChangeNotifier);
        if (result == sbnAsync)
            pNode->Include(sitExpandIfHasChildren);
        else
        {
            while (result == sbnOK)
            {
                AddFolderNode(pNode, cursor, 0);
                result = cursor.Next(fChangeNotifier);
            }
            Resort(pNode);
            // After a full read, the expand mark shows whether anything was added, so an empty
            // folder loses its mark.
            pNode->SetHasChildren(pNode->childCount() > 0);
        }
    }
    catch (const ENodewalkError&)
    {
        // An unreadable folder keeps no half-read children.
        pNode->DeleteChildren();
    }
    // The folder is watched even when reading failed or is still running.
    Watch(pNode);
    fFilling = wasFilling;
    if (timerWasActive)
        fChangeTimer->start();
    // The view keeps whether a row has children from its last layout; filling changed that.
    scheduleDelayedItemsLayout();
}

TQuorShellTreeNode* TQuorShellTree::AddFolderNode(TQuorShellTreeNode* pParent, TNodewalk& pCursor,
                                                  TQuorShellItemFlags pFlags)
{
    // A sticky node is added even when the show options hide it, so a path to a hidden folder can
    // be shown.
    if (!(pFlags & sitSticky) && !pCursor.ShowObjectAccordingShowOptions(fShowOptions))
        return nullptr;
    auto* node = new TQuorShellTreeNode();
    const QString caption = GetNodeCaption(pCursor);
    node->setText(0, caption);
    // Tag 1 marks the node as seen for the mark-and-sweep in MergeChildren.
    node->SetTag(1);
    const bool isFolder = pCursor.IsFolder();
    // With files hidden every node is treated as a folder; with files shown, only real folders
    // are.
    node->SetFlags(pFlags | ((!ShowFiles() || isFolder) ? sitIsFolder : 0));
    node->SetItemIdLists(pCursor.ItemIdList(), pCursor.AbsoluteItemIdList());
    // The node goes into the tree before the handler runs, so OnAddFolder sees it in place and can
    // change its caption.
    if (pParent)
        pParent->addChild(node);
    else
        addTopLevelItem(node);
    if (OnAddFolder)
    {
        bool canAdd = true;
        OnAddFolder(node, pCursor.FullPath(), canAdd);
        if (!canAdd)
        {
            DeleteNode(node);
            return nullptr;
        }
        // A caption the handler changed, ignoring case, is kept by later refreshes, as
        // UpdateNodeInfo skips nodes flagged sitCustomCaption.
        if (node->text(0).compare(caption, Qt::CaseInsensitive) != 0)
            node->Include(sitCustomCaption);
    }
    // The cursor that found the object is passed on, so the details are read without placing the
    // shared cursor again.
    UpdateNodeInfo(node, false, &pCursor);
    if (node->IsFolder())
        Watch(node);
    return node;
}

void TQuorShellTree::Watch(TQuorShellTreeNode* pNode)
{
    // The kernel reports changes per folder, not per tree: every folder the tree shows is watched
    // on its own, so that a folder made inside a closed one still gets its expand mark.
    const IItemIdListPtr list = pNode->AbsoluteItemIdList();
    const QString path = list ? list->Path() : QString();
    // Each folder is watched at most once; virtual objects without a path and network paths are
    // never watched.
    if (pNode->fWatched || path.isEmpty() || IsNetworkPath(path))
        return;
    fChangeNotifier->AddItemIdList(list, false, NotifierFilter());
    pNode->fWatched = true;
}

TQuorShellTreeNode* TQuorShellTree::AddHiddenItem(const QString& aPath)
{
    // A sticky find adds every folder on the path, hidden ones included, and returns the node
    // reached, or null if not the target itself.
    return FindNode(TQuorItemIdList::Parse(aPath, true), fmAddSticky);
}

void TQuorShellTree::UpdateNodeInfo(TQuorShellTreeNode* pNode, bool pFull, TNodewalk* pCursor)
{
    // A null node is an error; a separator or an invalid list is left alone.
    if (!pNode)
        throw EInvalidArgument(QStringLiteral("Node must not be null"));
    const IItemIdListPtr list = pNode->AbsoluteItemIdList();
    if (pNode->HasFlag(sitDummy) || !list || list->IsInvalid())
        return;
    TNodewalk* cursor = pCursor;
    if (!cursor)
    {
        // Without a cursor, the shared cursor is moved onto the node, so its earlier position is
        // lost.
        cursor = fNodewalk.get();
        cursor->SetAbsoluteItemIdList(list);
    }
    pNode->fImageIndex = cursor->IconNumber();
    // The selected icon is read only the first time or for the current node, so other nodes keep
    // the icon they had.
    if (pNode->fSelectedIndex < 0 || pNode == currentItem())
        pNode->fSelectedIndex = cursor->SelectedIconNumber();
    const bool isFolder = pNode->IsFolder();
    // With files shown every folder may hold files, so it always gets a mark; otherwise a folder
    // that is not yet read is checked for subfolders, and links and quick access always get one.
    if (ShowFiles() && isFolder)
        pNode->SetHasChildren(true);
    else if (pNode->childCount() == 0)
        pNode->SetHasChildren(isFolder && (FolderHasSubFolders(*cursor, list) ||
                                           list->IsSpecialFolder(SF_LINKS) ||
                                           list->IsSpecialFolder(SF_QUICKACCESS)));
    if (pFull)
    {
        // Captions of roots and of nodes with a handler-set caption are never rewritten.
        if (pNode->Level() > 0 && !pNode->HasFlag(sitCustomCaption))
            pNode->setText(0, GetNodeCaption(*cursor));
    }
    // Roots get no overlay, and entries of the links folder get none, so their shortcut arrow is
    // not shown.
    if (fShowOverlayIcons && pNode->Parent())
    {
        pNode->SetOverlayIndex(
            pNode->Parent()->SpecialFolder() == SF_LINKS ? -1 : cursor->GetOverlayIndex());
        // Hidden objects are shown dimmed, as the file managers do.
        pNode->SetCut(cursor->IsHidden());
    }
    else
        pNode->SetOverlayIndex(-1);
    UpdateCheckStateDuringDetails(pNode, pFull);
    if (OnUpdatedFolder)
        OnUpdatedFolder(this, pNode);
    // The view is told the item changed, so the new icon, caption and mark are drawn.
    pNode->emitDataChanged();
}

bool TQuorShellTree::FolderHasSubFolders(TNodewalk& pCursor, const IItemIdListPtr& pList) const
{
    // Local folders are checked on disk up to the first subfolder, hidden ones only when hidden
    // objects are shown; virtual and network folders ask the cursor.
    const QString path = pList ? pList->Path() : QString();
    if (path.isEmpty() || IsNetworkPath(path))
        return pCursor.HasSubFolders();
    return LocalFolderHasSubFolders(path, ShowHidden());
}

bool TQuorShellTree::NodeLessThan(const TQuorShellTreeNode* pNode1,
                                  const TQuorShellTreeNode* pNode2) const
{
    // fSortCursor stands on the parent folder only while Resort runs; the comparison relies on it
    // for shell order.
    int result = pNode1->Compare(pNode2, fSortCursor.get());
    if (OnCompare)
        OnCompare(const_cast<TQuorShellTreeNode*>(pNode1), const_cast<TQuorShellTreeNode*>(pNode2),
                  fSortCursor.get(), result);
    // OnCompare may rewrite the comparison; only its sign decides the order.
    return result < 0;
}

void TQuorShellTree::Resort(TQuorShellTreeNode* aNode)
{
    if (!aNode)
        return;
    if (OnSort)
        OnSort(this, ssBeforeSort);
    // Sorting in place keeps the open state of the folders below and the current node.
    fSortCursor = std::make_unique<TNodewalk>(fNodewalk.get());
    // The sort cursor is placed on the folder before sortChildren and dropped right after, so
    // NodeLessThan sees it only during this sort.
    fSortCursor->SetFolderIdList(aNode->AbsoluteItemIdList());
    aNode->sortChildren(0, Qt::AscendingOrder);
    fSortCursor.reset();
    if (OnSort)
        OnSort(this, ssAfterSort);
}

TQuorShellTreeNode* TQuorShellTree::FindNode(const IItemIdListPtr& pItemIdList, TFindMode pMode)
{
    if (!pItemIdList || pItemIdList->IsInvalid())
        return nullptr;
    // A find can be the first use of the tree, so setup runs before the walk.
    HandleNeeded();
    // Selecting the node that is already current does nothing.
    if (pMode == fmSelect)
        if (TQuorShellTreeNode* selected = Selected();
            selected && SameList(selected->AbsoluteItemIdList(), pItemIdList))
            return selected;
    std::optional<TWaitCursor> wait;
    if (pMode == fmSelect)
        wait.emplace();

    TQuorShellTreeNode* found = nullptr;
    TQuorShellTreeNode* deepest = nullptr;
    // The target's depth bounds each walk: step runs at most depth + 1 times from a root.
    const int targetDepth = pItemIdList->Depth();
    for (TQuorShellTreeNode* root : Roots())
    {
        // Only roots that are or contain the target are walked; with overlapping roots the first
        // that reaches the target wins.
        if (!ContainsOrEquals(root->AbsoluteItemIdList(), pItemIdList))
            continue;
        TQuorShellTreeNode* node = root;
        bool refused = false;
        // Each step goes one folder deeper, so a path is walked in at most its depth of steps,
        // even when a folder on it can neither be listed nor added.
        for (int step = 0;
             step <= targetDepth && !SameList(node->AbsoluteItemIdList(), pItemIdList); ++step)
        {
            bool listed = true;
            if (!node->isExpanded() || node->childCount() == 0)
            {
                // A node that started an asynchronous read and already received children counts as
                // listed.
                const bool pending = node->HasFlag(sitExpandIfHasChildren) && node->childCount();
                // Modes other than select never open a folder: a closed folder drops its old
                // children so they are read afresh later, and is searched only when it is open.
                if (pMode != fmSelect && !pending)
                {
                    if (!node->isExpanded() && node->childCount() > 0)
                    {
                        // A collapsed folder reads its children afresh when next opened.
                        node->DeleteChildren();
                        node->SetHasChildren(true);
                    }
                    listed = node->isExpanded();
                }
                else if (!node->isExpanded())
                {
                    // Selecting opens each folder on the way, which fills it through
                    // OnItemExpanded; the mark is set first so the view allows the expansion.
                    node->SetHasChildren(true);
                    node->setExpanded(true);
                    // A folder that did not open stops the whole find with null, and the selection
                    // is left alone.
                    if (!node->isExpanded())
                    {
                        refused = true;
                        break;
                    }
                }
            }
            // An existing child on the path is used first; a missing one is added only when
            // MayAddBelow allows it for this mode.
            TQuorShellTreeNode* next = listed ? ChildOnPath(node, pItemIdList) : nullptr;
            if (!next && MayAddBelow(node, pMode))
                next = AddNodeOnPath(node, pItemIdList, pMode == fmSelect || pMode == fmAddSticky);
            if (!next)
                break;
            node = next;
        }
        if (refused)
            return nullptr;
        // The last node reached is kept even when the target was not; select and refresh act on
        // it.
        deepest = node;
        if (SameList(node->AbsoluteItemIdList(), pItemIdList))
        {
            found = node;
            break;
        }
        // A delete walks only the first matching root and never adds nodes.
        if (pMode == fmDelete)
            break;
    }

    switch (pMode)
    {
    case fmSelect:
        // A target that cannot be reached fully selects its nearest shown ancestor; no matching
        // root at all clears the selection.
        if (deepest)
            SetSelected(deepest);
        else
            setCurrentItem(nullptr);
        break;
    case fmRefresh:
    case fmRefreshParent:
        // The parent of a found node is refreshed with full details but not recursively; otherwise
        // the deepest node is refreshed, recursively only for a path root below its top.
        if (pMode == fmRefreshParent && found)
        {
            if (TQuorShellTreeNode* parent = found->Parent())
                RefreshNode(parent, false, true);
        }
        else if (deepest)
            RefreshNode(deepest, IsRootedAtFileSystemFolder() && deepest->Level() > 0, true);
        break;
    case fmRefreshRecursive:
        if (deepest)
            RefreshNode(deepest, true, true);
        break;
    case fmDelete:
        // Only the object itself goes; the deepest folder reached is its ancestor and stays.
        if (found)
        {
            DeleteNode(found);
            return nullptr;
        }
        break;
    case fmAdd:
    case fmAddSticky:
    case fmLocate:
        break;
    }
    // Null unless the target itself was reached, and always null after a delete.
    return found;
}

TQuorShellTreeNode* TQuorShellTree::ChildOnPath(TQuorShellTreeNode* pNode,
                                                const IItemIdListPtr& pItemIdList) const
{
    // Separators are skipped; the first child on the target's path is returned.
    for (int i = 0; i < pNode->childCount(); ++i)
        if (TQuorShellTreeNode* child = pNode->Child(i);
            child && !child->HasFlag(sitDummy) &&
            ContainsOrEquals(child->AbsoluteItemIdList(), pItemIdList))
            return child;
    return nullptr;
}

bool TQuorShellTree::MayAddBelow(const TQuorShellTreeNode* pNode, TFindMode pMode) const
{
    switch (pMode)
    {
    case fmSelect:
    case fmAddSticky:
        return true;
    // A folder that was read, has no mark, or is still being read may get the new object; a closed
    // folder with a mark and no children is left alone.
    case fmAdd:
        // A folder that was never read finds the new object itself when it is opened.
        return pNode->childCount() > 0 || !pNode->HasChildren() ||
               pNode->HasFlag(sitExpandIfHasChildren);
    case fmRefresh:
    case fmRefreshRecursive:
    case fmRefreshParent:
    case fmDelete:
    case fmLocate:
        return false;
    }
    return false;
}

TQuorShellTreeNode* TQuorShellTree::AddNodeOnPath(TQuorShellTreeNode* pParent,
                                                  const IItemIdListPtr& pItemIdList, bool pSticky)
{
    const IItemIdListPtr parentList = pParent->AbsoluteItemIdList();
    const int depth = parentList ? parentList->Depth() : -1;
    // Only a parent that is strictly shallower than the target can get a new node one level
    // further down.
    if (depth < 0 || depth >= pItemIdList->Depth())
        return nullptr;
    TQuorShellTreeNode* added = nullptr;
    try
    {
        // The next folder on the path; a hidden one is shown for this path alone (sticky).
        TNodewalk cursor(fNodewalk.get());
        // Below the parent sits the target itself when it is one level deeper; otherwise its
        // leading depth + 1 items: a parent of depth 2 and a target of depth 5 give the first 3
        // items of the target.
        cursor.SetAbsoluteItemIdList(depth + 1 == pItemIdList->Depth()
                                         ? pItemIdList
                                         : pItemIdList->GetStartItemIdList(depth + 1));
        added = AddFolderNode(pParent, cursor, pSticky ? sitSticky : 0);
    }
    catch (const ENodewalkError&)
    {
        // A part of the path the cursor cannot reach ends the walk.
        return nullptr;
    }
    if (!added)
        return nullptr;
    // A node that does not lead one level further towards the path would be found and added
    // again on the next walk; it goes, and the walk ends here.
    const IItemIdListPtr addedList = added->AbsoluteItemIdList();
    if (!addedList || addedList->Depth() <= depth || !ContainsOrEquals(addedList, pItemIdList))
    {
        // The warning names both display paths and the node is removed, so the walk cannot loop on
        // it.
        TMessageManager::Write(QStringLiteral("TQuorShellTree.FindNode: no node on the way to ") +
                                   pItemIdList->DisplayPath() + QStringLiteral(" below ") +
                                   parentList->DisplayPath(),
                               mlWarning);
        DeleteNode(added);
        return nullptr;
    }
    // A new node goes into its sorted place among its siblings.
    Resort(pParent);
    return added;
}

// ---- refresh ------------------------------------------------------------------------------

void TQuorShellTree::FullRefresh()
{
    // Nothing happens before setup or while the tree is disabled.
    if (!fInitialized || !isEnabled())
        return;
    // Queued events, change reports among them, are handled before the tree is rebuilt.
    ProcessPendingMessages();
    TWaitCursor wait;
    TUpdateGuard update(this);
    if (topLevelItemCount() == 0)
    {
        FillRoots();
        return;
    }
    // Every root is refreshed recursively with full details.
    for (TQuorShellTreeNode* root : Roots())
        RefreshNode(root, true, true);
}

void TQuorShellTree::SmartRefresh()
{
    TQuorShellTreeNode* node = Selected();
    if (!node)
        return;
    TUpdateGuard update(this);
    // A node without a caption is refreshed through its parent.
    if (node->text(0).isEmpty() && node->Parent())
        node = node->Parent();
    RefreshNode(node, true, false);
    // Without change reports, folders holding cut nodes are also refreshed, each parent once, so
    // moved objects disappear.
    if (!AutomaticRefresh())
    {
        QList<TQuorShellTreeNode*> cutParents;
        for (QTreeWidgetItemIterator it(this); *it; ++it)
            if (auto* item = dynamic_cast<TQuorShellTreeNode*>(*it);
                item && item->Cut() && item->Parent() && !cutParents.contains(item->Parent()))
                cutParents.append(item->Parent());
        for (TQuorShellTreeNode* parent : cutParents)
            RefreshNode(parent, false, true);
    }
    // Check states are recomputed from the selection up to its root.
    if (fCheckboxes && fShellLink)
        for (TQuorShellTreeNode* item = Selected(); item; item = item->Parent())
            item->SetCheckState(ComputeCheckState(item));
}

void TQuorShellTree::RefreshNode(int pAbsoluteIndex, bool pRecursive, bool pFullRefresh)
{
    RefreshNode(GetNodeFromIndex(pAbsoluteIndex), pRecursive, pFullRefresh);
}

void TQuorShellTree::RefreshNode(TQuorShellTreeNode* pNode, bool pRecursive, bool pFullRefresh)
{
    if (!pNode || pNode->HasFlag(sitDummy) || !pNode->AbsoluteItemIdList())
        return;
    TNodewalk cursor(fNodewalk.get());
    try
    {
        cursor.SetAbsoluteItemIdList(pNode->AbsoluteItemIdList());
        // A node whose object no longer exists is removed, and so is one whose cursor throws.
        if (!cursor.CheckIfValid(false))
        {
            DeleteNode(pNode);
            return;
        }
        UpdateNodeInfo(pNode, pFullRefresh, &cursor);
    }
    catch (const ENodewalkError&)
    {
        DeleteNode(pNode);
        return;
    }
    // An open node with more than MergeLimit children, 600 for instance, is emptied and read again
    // instead of merged.
    if (pNode->isExpanded() && pNode->childCount() > MergeLimit)
    {
        // Merging this many children one by one costs more than reading the folder again.
        TQuorShellTreeNode* selected = Selected();
        // True only for a selection strictly below the refreshed node.
        const bool selectionInside = selected && selected != pNode && [&] {
            for (QTreeWidgetItem* item = selected; item; item = item->parent())
                if (item == pNode)
                    return true;
            return false;
        }();
        // The selection is remembered by caption and list, and the node itself is made current
        // while its children are deleted.
        const QString keptText = selectionInside ? selected->text(0) : QString();
        const IItemIdListPtr keptList = selectionInside ? selected->AbsoluteItemIdList() : nullptr;
        const bool wasSuppressed = fSuppressChange;
        fSuppressChange = true;
        if (selectionInside)
            setCurrentItem(pNode);
        pNode->DeleteChildren();
        PopulateNode(pNode);
        pNode->setExpanded(true);
        bool reselected = false;
        // The old child is found again only by caption, ignoring case, and only among the node's
        // direct children.
        if (selectionInside)
            reselected = SelectSubFolder(keptText);
        fSuppressChange = wasSuppressed;
        // The same folder stays selected without a new history entry or link message.
        if (selectionInside && (!reselected || !SameList(SelectedItemIdList(), keptList)) &&
            Selected())
            DoSelectionChange(Selected());
        return;
    }
    // An open node with fewer children is merged child by child.
    if (pNode->isExpanded())
    {
        MergeChildren(pNode, pRecursive);
        return;
    }
    // A closed node drops children it read before and keeps its mark, so they are read again when
    // it opens.
    if (pNode->childCount() > 0 && pNode->HasChildren())
    {
        pNode->DeleteChildren();
        pNode->SetHasChildren(true);
    }
}

void TQuorShellTree::MergeChildren(TQuorShellTreeNode* pNode, bool pRecursive)
{
    // A slow folder (the network, a server) is read on a worker, which adds what it finds as it
    // does when the folder is opened; the nodes there stay until the folder is read afresh.
    if (const IItemIdListPtr list = pNode->AbsoluteItemIdList(); list && list->IsSlow())
    {
        TNodewalk cursor(fNodewalk.get());
        try
        {
            cursor.SetFolderIdList(list);
            if (cursor.Next(fChangeNotifier) == sbnAsync)
            {
                if (pRecursive)
                    for (int i = pNode->childCount() - 1; i >= 0; --i)
                        RefreshNode(pNode->Child(i), true, true);
                return;
            }
        }
        catch (const ENodewalkError&)
        {
            pNode->DeleteChildren();
            return;
        }
    }
    // Mark and sweep: every child starts unseen with tag 0, and each object found sets its node's
    // tag back to 1.
    for (int i = 0; i < pNode->childCount(); ++i)
        pNode->Child(i)->SetTag(0);
    bool resort = false;
    TNodewalk cursor(fNodewalk.get());
    try
    {
        cursor.SetFolderIdList(pNode->AbsoluteItemIdList());
        // Next without the notifier reads synchronously, so the merge sees the folder's whole
        // content.
        while (cursor.Next())
        {
            if (!cursor.ShowObjectAccordingShowOptions(fShowOptions))
                continue;
            const IItemIdListPtr list = cursor.AbsoluteItemIdList();
            TQuorShellTreeNode* child = nullptr;
            // A linear search for the matching child: each object found compares against every
            // child.
            for (int i = 0; i < pNode->childCount() && !child; ++i)
                if (TQuorShellTreeNode* candidate = pNode->Child(i);
                    SameList(candidate->AbsoluteItemIdList(), list))
                    child = candidate;
            if (child)
            {
                child->SetTag(1);
                // A found object no longer needs the sticky flag; a sticky node that is not found
                // stays.
                child->Exclude(sitSticky);
                if (child->childCount() == 0)
                    child->SetHasChildren((ShowFiles() && child->IsFolder()) ||
                                          FolderHasSubFolders(cursor, list));
            }
            else if (!fEditingNode)
            {
                if (AddFolderNode(pNode, cursor, 0))
                    resort = true;
            }
        }
    }
    catch (const ENodewalkError&)
    {
        pNode->DeleteChildren();
        return;
    }
    // Children still unseen and not sticky are removed; those kept are refreshed when recursive.
    // The loop goes backwards so deleting does not shift the children still to visit.
    for (int i = pNode->childCount() - 1; i >= 0; --i)
    {
        TQuorShellTreeNode* child = pNode->Child(i);
        if (child->Tag() == 0 && !child->HasFlag(sitSticky))
            DeleteNode(child);
        else if (pRecursive)
            RefreshNode(child, true, true);
    }
    // An empty folder loses its expand mark; it is sorted only when nodes were added.
    if (pNode->childCount() == 0)
        pNode->SetHasChildren(false);
    if (resort)
        Resort(pNode);
}

bool TQuorShellTree::SelectSubFolder(const QString& pFolderName)
{
    TQuorShellTreeNode* selected = Selected();
    if (!selected)
        return false;
    // The selected node is opened first so its children exist to be searched.
    if (!selected->isExpanded())
        selected->Expand(false);
    // The first child whose caption matches, ignoring case, is selected.
    for (int i = 0; i < selected->childCount(); ++i)
        if (TQuorShellTreeNode* child = selected->Child(i);
            child && child->text(0).compare(pFolderName, Qt::CaseInsensitive) == 0)
        {
            SetSelected(child);
            return true;
        }
    return false;
}

// ---- change notification ------------------------------------------------------------------

void TQuorShellTree::ShellChangeNotify(TNotificationEvent pEvent, const IItemIdListPtr& pEventList1,
                                       const IItemIdListPtr& pList2)
{
    if (fDestroying || !fInitialized || !pEventList1)
        return;
    IItemIdListPtr pList1 = pEventList1;
    // The reported list is reloaded, because it may describe an object that has changed since.
    pList1->Reload();
    // A deleted or renamed object no longer resolves; its node is still found by the chain its
    // path had.
    if (pList1->IsInvalid() && !pList1->Path().isEmpty())
        pList1 = std::make_shared<TQuorItemIdList>(TNamespaceProvider::ChainOfPath(pList1->Path()));
    switch (pEvent)
    {
    // Created files matter only when files are shown; created folders are always added where their
    // parent has been read.
    case neFileCreate:
        if (ShowFiles())
            FindNode(pList1, fmAdd);
        break;
    case neFileDelete:
    case neDriveRemove:
    case neFolderDelete:
        FindNode(pList1, fmDelete);
        break;
    case neFileRename:
    case neFolderRename: {
        // A renamed node whose new list is already in the tree is removed; a missing or invalid
        // new list refreshes the old parent; otherwise the node moves to the new list.
        if (TQuorShellTreeNode* old = FindNode(pList1, fmLocate))
        {
            if (!pList2 || pList2->IsInvalid())
                FindNode(pList1, fmRefreshParent);
            else if (FindNode(pList2, fmLocate))
                DeleteNode(old);
            else
                MoveNodeTo(old, pList2);
        }
        else
            FindNode(pList1, fmRefreshParent);
        // A move to another folder also refreshes the new parent, so the node shows there; a
        // parent that cannot be resolved is skipped.
        if (pList2 && !pList2->IsInvalid())
        {
            try
            {
                if (!SameList(pList1->GetParent(), pList2->GetParent()))
                    FindNode(pList2, fmRefreshParent);
            }
            catch (const ENodewalkError&)
            {}
        }
        break;
    }
    case neFolderCreate:
        FindNode(pList1, fmAdd);
        break;
    case neFolderUpdate:
    case neNetShare:
        FindNode(pList1, fmRefresh);
        break;
    // These events change nothing in the tree.
    case neAssociationChange:
    case neAttributesChange:
    case neFileChange:
    case neDriveAdd:
    case neShellDriveAdd:
    case neDriveSpaceChange:
    case neMediaInsert:
    case neMediaRemove:
    case neServerDisconnect:
    case neImageListChange:
    case neUnknown:
        break;
    }
    // An event on the desktop is repeated for the desktop directory's list, so nodes reached
    // through either are updated.
    if (pList1->IsSpecialFolder(SF_DESKTOP))
        ShellChangeNotify(pEvent, TQuorItemIdList::CreateForSpecialFolder(SF_DESKTOPDIRECTORY),
                          pList2);
}

void TQuorShellTree::MoveNodeTo(TQuorShellTreeNode* pNode, const IItemIdListPtr& pNewList)
{
    // The watch and the children were made for the old place; both are made again for the new.
    const bool wasExpanded = pNode->isExpanded();
    // Pending pointers and watches inside the branch go before the node takes its new list.
    ForgetNode(pNode);
    if (pNode->childCount() > 0)
    {
        pNode->DeleteChildren();
        pNode->SetHasChildren(true);
    }
    // The parent is taken before the list changes; a list the node refuses leaves it with no
    // children and no watch.
    TQuorShellTreeNode* parent = pNode->Parent();
    if (!pNode->SetNewItemIdList(pNewList))
        return;
    if (pNode->IsFolder())
        Watch(pNode);
    // A node that was open is read again under the new list and reopened.
    if (wasExpanded)
        pNode->Expand(false);
    if (parent)
        Resort(parent);
}

// ---- selection, link and history ----------------------------------------------------------

bool TQuorShellTree::CanChangeTo(TQuorShellTreeNode* pNode)
{
    // The check runs only when error messages are shown; roots always pass.
    if (!ShowErrorMessages() || !pNode || pNode->Level() == 0)
        return true;
    // Files are never checked when files are shown; only folders must be browsable.
    if (ShowFiles() && !pNode->IsFolder())
        return true;
    try
    {
        fNodewalk->SetAbsoluteItemIdList(pNode->AbsoluteItemIdList());
        return fNodewalk->BrowseObject();
    }
    catch (const std::exception&)
    {
        // Any failure keeps the selection where it was.
        return false;
    }
}

void TQuorShellTree::OnCurrentItemChanged(QTreeWidgetItem* pCurrent, QTreeWidgetItem* pPrevious)
{
    if (fDestroying || fSuppressChange || fEditingNode)
        return;
    auto* node = dynamic_cast<TQuorShellTreeNode*>(pCurrent);
    if (!node)
        return;
    if (node->HasFlag(sitDummy) || !CanChangeTo(node))
    {
        // An unreadable folder keeps the old selection.
        fSuppressChange = true;
        // The previous item is restored while changes are suppressed, so the handler does not run
        // again; a previous item from another tree becomes null.
        setCurrentItem(pPrevious && pPrevious->treeWidget() == this ? pPrevious : nullptr);
        fSuppressChange = false;
        return;
    }
    // A node without its own selected icon uses its normal icon.
    if (node->SelectedIndex() <= 0 && node->ImageIndex() >= 0)
        node->SetSelectedIndex(node->ImageIndex());
    // With a delay, the change waits on the timer; otherwise a pending delayed change is dropped
    // and this one runs at once.
    if (fCurrentChangeDelay > 0)
    {
        fPendingChange = node;
        fChangeTimer->start(fCurrentChangeDelay);
        return;
    }
    fChangeTimer->stop();
    fPendingChange = nullptr;
    DoSelectionChange(node);
}

void TQuorShellTree::DoSelectionChange(TQuorShellTreeNode* pNode)
{
    if (fDestroying || fEditingNode || !pNode)
        return;
    // An entry of quick access or the recent folders stands for its target, which is opened in
    // its own place in the tree.
    if (TQuorShellTreeNode* parent = pNode->Parent();
        parent && TShellControlHelper::ShellExpandToCurrentFolder())
    {
        const TQuorShellFolder kind = parent->SpecialFolder();
        if (kind == SF_RECENT || kind == SF_LINKS || kind == SF_QUICKACCESS)
        {
            const QString target = pNode->FullPath();
            if (!target.isEmpty())
            {
                const IItemIdListPtr list = TQuorItemIdList::Parse(target, true);
                if (list && !list->IsInvalid() && !SameList(list, pNode->AbsoluteItemIdList()))
                {
                    TQuorShellTreeNode* found = FindNode(list, fmSelect);
                    if (found && found != pNode)
                        return;
                }
            }
        }
    }
    // Moves through the history add no new entry.
    if (!fMovingInHistory)
        fHistory->Add(pNode->AbsoluteItemIdList());
    NotifyShellLink(pNode);
    // Siblings of the new node close; the node itself opens unless the left button is still held.
    if (fExpandOnSelected)
    {
        if (QTreeWidgetItem* parent = pNode->parent())
            for (int i = 0; i < parent->childCount(); ++i)
                if (parent->child(i) != pNode)
                    parent->child(i)->setExpanded(false);
        if (!(QGuiApplication::mouseButtons() & Qt::LeftButton))
            pNode->Expand(false);
    }
    // After a change the next one is reported at once until the delay is set again.
    fCurrentChangeDelay = 0;
    emit SelectedNodeChanged(pNode);
    emit SelectedFolderChanged(SelectedFolder());
}

void TQuorShellTree::NotifyShellLink(TQuorShellTreeNode* pNode)
{
    if (!IsValidNode(pNode) || !fShellLink)
        return;
    // The linked list shows a parent item for every node below a root.
    fShellLink->SetShowParentFolderItem(pNode->Level() > 0);
    TQuorShellTreeNode* parent = pNode->Parent();
    const bool belowControls = parent && parent->SpecialFolder() == SF_CONTROLS;
    const bool isFile = ShowFiles() && !pNode->IsFolder();
    // A file, or an item below the control panel, is passed as its folder plus the file, unless it
    // is a link; links and folders are passed as the path itself.
    if ((isFile || belowControls) && parent && !pNode->AbsoluteItemIdList()->HasAttributes(iaLink))
    {
        fShellLink->PathChanged(this, parent->AbsoluteItemIdList());
        fShellLink->FileChanged(this, parent->AbsoluteItemIdList(), pNode->RelativeItemIdList());
    }
    else
        fShellLink->PathChanged(this, pNode->AbsoluteItemIdList());
}

void TQuorShellTree::SetShellLink(TQuorShellLink* pLink)
{
    // Nothing changes when the link is unchanged or refused; a new link with check boxes
    // recomputes the states.
    if (!TQuorShellLink::Relink(this, fShellLink, pLink))
        return;
    if (fCheckboxes)
        RefreshCheckStates(nullptr);
}

void TQuorShellTree::PathChanged(const IItemIdListPtr& pPIDL)
{
    if (!isEnabled() || !pPIDL)
        return;
    // An object that is not a folder selects its parent when files are hidden; a parent that
    // cannot be resolved is ignored.
    if (ShowFiles() || pPIDL->IsFolder())
        FindNode(pPIDL, fmSelect);
    else
    {
        try
        {
            FindNode(pPIDL->GetParent(), fmSelect);
        }
        catch (const ENodewalkError&)
        {}
    }
}

void TQuorShellTree::FileChanged(const IItemIdListPtr& pFolderPIDL, const IItemIdListPtr&)
{
    // Only the folder is selected; the file itself is ignored.
    if (isEnabled())
        FindNode(pFolderPIDL, fmSelect);
}

void TQuorShellTree::Refresh(TRefreshLevel pRefreshLevel, const IItemIdListPtr& pItemIdList)
{
    if (!fInitialized)
        return;
    switch (pRefreshLevel)
    {
    case rfFull:
        FullRefresh();
        break;
    case rfSmart:
        SmartRefresh();
        break;
    case rfCheckboxes:
        // Check states are recomputed only when no list is given, there is no link, or the
        // selection is empty.
        if (!pItemIdList || !fShellLink || !fShellLink->GetSelectionList() ||
            fShellLink->GetSelectionList()->IsEmpty())
            RefreshCheckStates(nullptr);
        break;
    }
}

bool TQuorShellTree::GoUp()
{
    TQuorShellTreeNode* selected = Selected();
    if (!selected || !selected->Parent())
        return false;
    TQuorShellTreeNode* parent = selected->Parent();
    // The handler sees the parent's path under "GOUP" and can refuse the move.
    if (fNodewalk->OnBeforeShellCommand)
    {
        TQuorPathList paths;
        paths.Add(parent->FullPath());
        bool allow = true;
        fNodewalk->OnBeforeShellCommand(fNodewalk.get(), QStringLiteral("GOUP"), &paths, allow);
        if (!allow)
            return false;
    }
    SetSelected(parent);
    return true;
}

void TQuorShellTree::MoveInHistory(int pDelta)
{
    // The flag stops DoSelectionChange from recording the move as a new history entry.
    fMovingInHistory = true;
    // A delta below 1 moves back by its size, so 0 moves back by none; a positive delta moves
    // forward.
    if (pDelta < 1)
        fHistory->MoveBack(-pDelta);
    else
        fHistory->MoveForward(pDelta);
    // The history's current list is selected, or its nearest shown ancestor.
    FindNode(fHistory->CurrentItemIDList(), fmSelect);
    fMovingInHistory = false;
}

bool TQuorShellTree::IsMovePossible(int pDelta) const
{
    return fHistory->IsMovePossible(pDelta);
}

void TQuorShellTree::ProcessPendingMessages()
{
    // Handles all queued events, including input, before returning.
    QApplication::processEvents();
}

void TQuorShellTree::enterEvent(QEnterEvent* pEvent)
{
    QTreeWidget::enterEvent(pEvent);
    // The signal follows the base handling on entering and leaving.
    emit MouseEntered();
}

void TQuorShellTree::leaveEvent(QEvent* pEvent)
{
    QTreeWidget::leaveEvent(pEvent);
    emit MouseLeft();
}
