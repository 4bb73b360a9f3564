/*
 * Lists one shell folder in a hosted folder view and drives navigation, view options, refresh,
 * selection and context-menu commands for it. Two cursors do the work: fNodewalk holds the current
 * folder and is moved onto single objects when they are queried, while fContentFilter shares the
 * folder and judges each object the view asks to include. Navigation goes through SetFolderIdList,
 * which updates both cursors, tells the linked controls and browses. Selection changes reach
 * OnSelectionChanged at once, but reach the shell link only after the timer has run for one quiet
 * interval. Refreshes report through Changed, and Populated finishes any selection or edit that
 * was waiting for the new contents.
 */
#include "shell/view/TQuorShellControl.h"

#include "core/errors/Exceptions.h"
#include "core/files/Directory.h"
#include "core/log/TDebug.h"
#include "core/utils/TDialog.h"
#include "shell/view/TQuorFolderView.h"
#include "shell/view/TQuorShellViewColumns.h"
#include "shellui/TShellContextMenu.h"
#include "shellui/TShellControlHelper.h"
#include "system/shell/ENodewalkError.h"
#include "system/shell/TMultiObjects.h"
#include "system/shell/TQuorItemIdList.h"

#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

namespace
{
// Error codes whose system texts the control shows: path not found, access denied.
constexpr quint32 ERROR_PATH_NOT_FOUND = 3;
constexpr quint32 ERROR_ACCESS_DENIED = 5;

// Runs pWork with the selection-changed event held back, then reports one change.
class TSelectionChangeGuard
{
public:
    // Sets the flag while the guard lives and then restores its earlier value, not simply false,
    // so nested guards leave an outer suspension in place.
    explicit TSelectionChangeGuard(bool& pFlag) : fFlag(pFlag), fBefore(pFlag) { fFlag = true; }
    ~TSelectionChangeGuard() { fFlag = fBefore; }

private:
    bool& fFlag;
    bool fBefore;
};
} // namespace

TQuorShellControl::TQuorShellControl(QWidget* pParent)
    : QWidget(pParent), fNodewalk(std::make_unique<TNodewalk>()),
      fContentFilter(std::make_unique<TNodewalk>()), fSelectionChangeTimer(new QTimer(this))
{
    // Strong focus lets the control receive the Alt+arrow keys that keyPressEvent turns into
    // navigation.
    setFocusPolicy(Qt::StrongFocus);
    resize(250, 150);
    fFolderFlags = {ffFullRowSelect, ffNoHeaderInAllViews, ffAutoArrange};
    // Single-click activation follows the system's shell setting, which is read once at
    // construction.
    if (TShellControlHelper::ShellSingleClickActivate())
        fFolderFlags.Include(ffSingleClickActivate);
    fNodewalk->ShowErrorMessages = true;
    // The control starts out on the drives folder.
    fNodewalk->SetSpecialFolder(SF_DRIVES);
    // The filter cursor must share the browsed folder, because IncludeObject resolves each child
    // relative to it.
    fContentFilter->SetFolderIdList(fNodewalk->FolderIdList());
    // The timer repeats, but the timeout handler stops it on the first tick, so each start leads
    // to exactly one report.
    fSelectionChangeTimer->setSingleShot(false);
    fSelectionChangeTimer->setInterval(SelectionChangeDelay);
    connect(fSelectionChangeTimer, &QTimer::timeout, this, [this] { SelectionChangeTimerTimer(); });
}

TQuorShellControl::~TQuorShellControl()
{
    // Without this unregistration the link would keep a pointer to a destroyed control.
    if (fShellLink)
        fShellLink->UnregisterShellControl(this);
}

QString TQuorShellControl::Version() const
{
    return QString::fromLatin1(metaObject()->className()) + QStringLiteral(" V10.3.0.812");
}

// ---------------------------------------------------------------------------------------------
// Navigation

QString TQuorShellControl::Path() const
{
    QString path = fNodewalk->GetFolder();
    // A protocol prefix ("ftp:", "http:") keeps no trailing delimiter.
    QString unquoted = path;
    unquoted.remove(u'"');
    const qsizetype colon = unquoted.indexOf(u':');
    if (colon > 2 && path.endsWith(u'/') && path.size() > 1)
        path.chop(1);
    return path;
}

void TQuorShellControl::SetPath(const QString& pValue)
{
    SetFolderIdList(TQuorItemIdList::Parse(pValue));
}

IItemIdListPtr TQuorShellControl::FolderIdList() const
{
    return fNodewalk->FolderIdList();
}

void TQuorShellControl::SetFolderIdList(const IItemIdListPtr& pValue)
{
    // A null, invalid or non-folder list aborts the navigation with the default path-not-found
    // text and leaves both cursors where they were.
    if (!pValue || pValue->IsInvalid() || !pValue->IsFolder())
    {
        NavigationFailed(QString());
        return;
    }
    // Both cursors have to move together; otherwise IncludeObject would judge children against the
    // old folder.
    fNodewalk->SetFolderIdList(pValue);
    fContentFilter->SetFolderIdList(pValue);
    NotifyPathChanged();
    BrowseTo(pValue);
}

TQuorShellFolder TQuorShellControl::SpecialFolder() const
{
    return fNodewalk->GetSpecialFolder();
}

void TQuorShellControl::SetSpecialFolder(TQuorShellFolder pValue)
{
    // For the file-system value no special folder is set, and the current folder list is simply
    // browsed again.
    if (pValue != SF_FILESYSTEMFOLDER)
    {
        try
        {
            fNodewalk->SetSpecialFolder(pValue);
        }
        catch (const ENodewalkError& error)
        {
            // When the cursor cannot reach the special folder, the failure is reported through
            // NavigationFailed and the current folder is left unchanged.
            NavigationFailed(error.Message());
            return;
        }
    }
    SetFolderIdList(fNodewalk->FolderIdList());
}

bool TQuorShellControl::GoUp()
{
    const IItemIdListPtr folder = FolderIdList();
    // Depth 0 is the root, which has no parent, so the call does nothing and returns false.
    if (!folder || folder->Depth() <= 0)
        return false;
    fNodewalk->SelectParent();
    SetFolderIdList(fNodewalk->FolderIdList());
    return true;
}

void TQuorShellControl::NotifyPathChanged()
{
    // Without a shell link neither the link nor OnPathChanged is told about the change.
    if (!fShellLink)
        return;
    fShellLink->PathChanged(this, FolderIdList());
    DoPathChanged();
}

void TQuorShellControl::DoPathChanged()
{
    if (OnPathChanged)
        OnPathChanged(this);
}

void TQuorShellControl::NavigationFailed(const QString& pText)
{
    // An OnNavigationImpossible handler takes the place of the message entirely; with no handler,
    // an empty text falls back to the system's path-not-found text.
    if (OnNavigationImpossible)
        OnNavigationImpossible(this);
    else
        ShowError(pText.isEmpty() ? SysErrorMessage(ERROR_PATH_NOT_FOUND) : pText);
}

void TQuorShellControl::ShowError(const QString& pText)
{
    // With messages turned off, the text goes to the debug log prefixed with the class name and
    // version, so nothing interrupts the user.
    if (ShowErrorMessages())
        TDialog::ShowError(pText, dtError, TQuorDialogButtons{dbOk}, drOk);
    else
        TDebug::Write(Version() + QStringLiteral(": ") + pText);
}

bool TQuorShellControl::InvokeInsteadOfBrowse(const IItemIdListPtr&)
{
    return false;
}

void TQuorShellControl::PathChanged(const IItemIdListPtr& pItemIdList)
{
    // The hook returns false by default, so a path change from a linked control browses unless a
    // subclass handles the item itself.
    if (pItemIdList && !InvokeInsteadOfBrowse(pItemIdList))
        BrowseTo(pItemIdList);
}

void TQuorShellControl::FileChanged(const IItemIdListPtr& pFolderPIDL,
                                    const IItemIdListPtr& pFilePIDL)
{
    // The file is joined to its folder, and SelectItem matches only the last part of the result
    // against the current folder's children.
    if (pFolderPIDL && pFilePIDL)
        SelectItem(pFolderPIDL->Concat(pFilePIDL), false);
}

void TQuorShellControl::SetShellLink(TQuorShellLink* pLink)
{
    TQuorShellLink::Relink(this, fShellLink, pLink);
}

void TQuorShellControl::CreateWnd()
{
    FullRefresh();
}

// ---------------------------------------------------------------------------------------------
// View options

QString TQuorShellControl::Filter() const
{
    return fContentFilter->GetFilter();
}

void TQuorShellControl::SetFilter(const QString& pValue)
{
    // An unchanged filter triggers no refresh.
    if (pValue == Filter())
        return;
    fContentFilter->SetFilter(pValue);
    SmartRefresh();
}

void TQuorShellControl::SetViewStyle(TQuorViewStyle pValue)
{
    if (pValue == fViewStyle)
        return;
    fViewStyle = pValue;
    // A style with its own icon size replaces fIconDimensions; a size of 0 or less keeps the
    // current size.
    const int size = IconDimensionsForViewStyle(pValue);
    if (size > 0)
        fIconDimensions = size;
    ApplyViewMode();
}

void TQuorShellControl::SetIconDimensions(int pValue)
{
    if (pValue == fIconDimensions)
        return;
    // The size is clamped before it is stored. During a refresh it is only stored, and a later
    // ApplyViewMode uses it.
    fIconDimensions = ClampIconDimensions(pValue);
    if (!fCurrentlyRefreshing)
        ApplyViewMode();
}

TQuorShellCheckMode TQuorShellControl::CheckMode() const
{
    // Any state other than auto-check counts as plain selection, including ffCheckSelect set on
    // its own.
    return fFolderFlags.Contains(ffAutoCheckSelect) ? cmAutoCheckSelect : cmSelect;
}

void TQuorShellControl::SetCheckMode(TQuorShellCheckMode pValue)
{
    TQuorShellFolderFlags flags = fFolderFlags;
    // ffCheckSelect is always cleared here, so only the two modes this property exposes can
    // result.
    flags.Exclude(ffCheckSelect);
    if (pValue == cmSelect)
        flags.Exclude(ffAutoCheckSelect);
    else
        flags.Include(ffAutoCheckSelect);
    SetFolderOptions(flags);
}

TQuorShellColumnHeader TQuorShellControl::ColumnHeader() const
{
    // ffNoColumnHeader takes precedence over ffNoHeaderInAllViews when both are set.
    if (fFolderFlags.Contains(ffNoColumnHeader))
        return chNever;
    return fFolderFlags.Contains(ffNoHeaderInAllViews) ? chAuto : chAlways;
}

void TQuorShellControl::SetColumnHeader(TQuorShellColumnHeader pValue)
{
    TQuorShellFolderFlags flags = fFolderFlags;
    switch (pValue)
    {
    case chAuto:
        flags.Exclude(ffNoColumnHeader);
        flags.Include(ffNoHeaderInAllViews);
        break;
    case chAlways:
        flags.Exclude(ffNoColumnHeader);
        flags.Exclude(ffNoHeaderInAllViews);
        break;
    case chNever:
        flags.Exclude(ffNoHeaderInAllViews);
        flags.Include(ffNoColumnHeader);
        break;
    }
    SetFolderOptions(flags);
}

void TQuorShellControl::SetFolderOptions(const TQuorShellFolderFlags& pValue)
{
    fFolderFlags = pValue;
}

void TQuorShellControl::SetEmptyText(const QString& pValue)
{
    fEmptyText = pValue;
}

void TQuorShellControl::SetShowOptions(TQuorShellShowOptions pValue)
{
    if (pValue == fShowOptions)
        return;
    fShowOptions = pValue;
    SmartRefresh();
}

void TQuorShellControl::SetShowFolders(bool pValue)
{
    if (pValue == fShowFolders)
        return;
    fShowFolders = pValue;
    SmartRefresh();
}

void TQuorShellControl::SetShowFiles(bool pValue)
{
    SetShowOptions(pValue ? fShowOptions | soShowFiles : fShowOptions & ~soShowFiles);
}

void TQuorShellControl::SetShowHidden(bool pValue)
{
    SetShowOptions(pValue ? fShowOptions | soShowHidden : fShowOptions & ~soShowHidden);
}

bool TQuorShellControl::ShowErrorMessages() const
{
    return fNodewalk->ShowErrorMessages;
}

void TQuorShellControl::SetShowErrorMessages(bool pValue)
{
    fNodewalk->ShowErrorMessages = pValue;
}

void TQuorShellControl::SetOleDragDrop(bool pValue)
{
    if (pValue == fOleDragDrop)
        return;
    fOleDragDrop = pValue;
    FullRefresh();
}

TShellColumnId TQuorShellControl::GroupBy() const
{
    // With no view, the result is the invalid id and direction 0. The direction is cached in
    // fGroupDirection for the next SetGroupBy, which is why this const getter can write it.
    TShellColumnId key = TShellColumns::Invalid();
    int direction = 0;
    if (const TQuorFolderView* view = GetFolderView())
        view->GetGroupBy(key, direction);
    fGroupDirection = direction;
    return key;
}

void TQuorShellControl::SetGroupBy(const TShellColumnId& pKey)
{
    // A key the folder does not offer leaves the view as it is.
    if (TQuorFolderView* view = GetFolderView())
        view->SetGroupBy(pKey, fGroupDirection == 1 ? 1 : -1);
}

void TQuorShellControl::SetGroupSubsetCount(quint32 pValue)
{
    // A count of 0 is ignored and leaves both ffSetGroups and the stored count as they were.
    if (pValue == 0)
        return;
    fFolderFlags.Include(ffSetGroups);
    fGroupSubsetCount = pValue;
    SmartRefresh();
}

TQuorShellViewColumns* TQuorShellControl::Columns()
{
    // The column collection is created on first use and is owned by the control.
    if (!fColumns)
        fColumns = std::make_unique<TQuorShellViewColumns>(this);
    return fColumns.get();
}

void TQuorShellControl::ApplyFolderFlags(bool pReplace)
{
    TQuorFolderView* view = GetFolderView();
    if (!view)
        return;
    const quint32 value = FolderFlagsValue(fFolderFlags);
    // With pReplace the first argument covers every bit. Otherwise it covers only the control's
    // flags, and the second argument adds them to the view's current flags.
    if (pReplace)
        view->SetCurrentFolderFlags(~0u, value);
    else
        view->SetCurrentFolderFlags(value, value | view->CurrentFolderFlags());
}

void TQuorShellControl::ApplyViewMode()
{
    if (TQuorFolderView* view = GetFolderView())
        view->SetViewModeAndIconSize(ViewStyleToFolderViewMode(fViewStyle), fIconDimensions);
    Changed();
}

void TQuorShellControl::ReadViewMode()
{
    const TQuorFolderView* view = GetFolderView();
    if (!view)
        return;
    fViewStyle = FolderViewModeToViewStyle(view->CurrentViewMode());
    // An icon size of 0 or less reported by the view keeps the stored size.
    if (view->IconSize() > 0)
        fIconDimensions = view->IconSize();
}

void TQuorShellControl::ConfigureView(TQuorFolderView* pView)
{
    // Applies every stored option to a newly created view and wires its callbacks back into this
    // control. The view's selection, default-command, key and context-menu events go through the
    // methods below.
    pView->SetCurrentFolderFlags(~0u, FolderFlagsValue(fFolderFlags));
    pView->SetViewModeAndIconSize(ViewStyleToFolderViewMode(fViewStyle), fIconDimensions);
    pView->SetEmptyText(fEmptyText);
    pView->setAcceptDrops(fOleDragDrop);
    pView->OnSelectionChanged = [this] { DoSelectionChanged(); };
    pView->OnDefaultCommand = [this] { DoDefaultAction(); };
    pView->OnKey = [this](QKeyEvent* pEvent) { return HandleNavigationKey(pEvent); };
    pView->OnContextMenu = [this](const QPoint& pPosition, bool pOnItem) {
        // A context menu over an item is left to the view; only the background menu is shown here.
        if (!pOnItem && fBackgroundPopupMenu)
            fBackgroundPopupMenu->popup(pPosition);
    };
}

// ---------------------------------------------------------------------------------------------
// Refresh

void TQuorShellControl::FullRefresh()
{
    // The guard prevents a nested full refresh, for example one started from OnBeforeFullRefresh.
    if (fCurrentlyRefreshing)
        return;
    fCurrentlyRefreshing = true;
    // The null-owning shared_ptr still calls its deleter when it goes out of scope, so the flag is
    // cleared on every exit, including an exception thrown out of Refresh.
    const std::shared_ptr<void> done(nullptr, [this](void*) { fCurrentlyRefreshing = false; });
    if (OnBeforeFullRefresh)
        OnBeforeFullRefresh(this);
    Refresh(rfFull, nullptr);
    Changed();
    // Hands the stored empty-view text on again after the refresh.
    if (!fEmptyText.isEmpty())
        SetEmptyText(fEmptyText);
}

void TQuorShellControl::SmartRefresh()
{
    Refresh(rfSmart, nullptr);
    Changed();
}

void TQuorShellControl::Changed()
{
    if (OnChanged)
        OnChanged(this);
    // In auto-check mode the flags are merged into the view after every change, because a refresh
    // or a new view mode can drop them.
    if (CheckMode() == cmAutoCheckSelect)
        ApplyFolderFlags(false);
}

void TQuorShellControl::Populated()
{
    // The remembered item is cleared only once it has been found and selected, so it is tried
    // again after the next population if it is not there yet.
    if (fLastSelectedFile && SelectItem(fLastSelectedFile, false))
    {
        fLastSelectedFile.reset();
        if (fEditLastSelectedFileAfterPopulation)
            EditSelected();
    }
    // The edit request is cleared either way, so a later population never opens the editor
    // unexpectedly.
    fEditLastSelectedFileAfterPopulation = false;
    if (OnPopulated)
        OnPopulated(this);
}

// ---------------------------------------------------------------------------------------------
// Items and selection

TQuorFolderView* TQuorShellControl::GetFolderView() const
{
    return fShellView.data();
}

int TQuorShellControl::ItemCount() const
{
    const TQuorFolderView* view = GetFolderView();
    return view ? view->ItemCount() : -1;
}

IQuorSystemShellItemPtr TQuorShellControl::Selected()
{
    return GetItem(SelectedIndex());
}

int TQuorShellControl::SelectedCount() const
{
    const TQuorFolderView* view = GetFolderView();
    return view ? view->SelectedCount() : 0;
}

int TQuorShellControl::SelectedIndex() const
{
    const TQuorFolderView* view = GetFolderView();
    return view ? view->SelectedItem() : -1;
}

QStringList TQuorShellControl::SelectedFiles() const
{
    QStringList files;
    for (const IItemIdListPtr& item : SelectedItems())
        files.append(item->DisplayPath());
    return files;
}

TItemIdLists TQuorShellControl::SelectedItems() const
{
    const TQuorFolderView* view = GetFolderView();
    return view ? view->SelectedItems() : TItemIdLists();
}

TItemIdLists TQuorShellControl::GetAllItems() const
{
    const TQuorFolderView* view = GetFolderView();
    return view ? view->AllItems() : TItemIdLists();
}

IQuorSystemShellItemPtr TQuorShellControl::GetItem(int pIndex)
{
    const TQuorFolderView* view = GetFolderView();
    const IItemIdListPtr child = view ? view->Item(pIndex) : nullptr;
    if (!child)
        return nullptr;
    // Moves fNodewalk onto the child as a side effect. IsFolder and IsSpecialObject depend on this
    // and query the cursor right after calling GetItem.
    fNodewalk->SetItemIdList(child);
    return std::make_shared<TQuorSystemShellItem>(fNodewalk->AbsoluteItemIdList());
}

bool TQuorShellControl::IsFolder(int pIndex)
{
    return GetItem(pIndex) && fNodewalk->IsFolder();
}

TQuorShellFolder TQuorShellControl::IsSpecialObject(int pIndex)
{
    return GetItem(pIndex) ? fNodewalk->GetSpecialObject() : SF_INVALID;
}

QString TQuorShellControl::GetFullPath(int pIndex)
{
    const IQuorSystemShellItemPtr item = GetItem(pIndex);
    return item ? item->GetPath() : QString();
}

qint64 TQuorShellControl::SelectedFilesSize() const
{
    qint64 size = 0;
    for (const IItemIdListPtr& item : SelectedItems())
    {
        TNodewalk cursor(item);
        const qint64 fileSize = cursor.GetFileSize();
        // Sizes of 0 or below are skipped, so they never lower the total.
        if (fileSize > 0)
            size += fileSize;
    }
    return size;
}

int TQuorShellControl::FindIndex(const IItemIdListPtr& pItemIdList, bool pByDisplay) const
{
    const TQuorFolderView* view = GetFolderView();
    const IItemIdListPtr folder = FolderIdList();
    // A linear scan over the view's children, each joined to the current folder; the first match
    // wins, and -1 means none matched.
    if (!pItemIdList || pItemIdList->IsInvalid() || !view || !folder)
        return -1;
    // Children are joined to the folder itself; the cursor's current object is not a folder
    // the view lists.
    for (int index = 0; index < view->ItemCount(); ++index)
        if (folder->Concat(view->Item(index))
                ->Equals(pItemIdList, pByDisplay ? ilcDisplay : ilcExact))
            return index;
    return -1;
}

int TQuorShellControl::IndexOf(const QString& pPath)
{
    if (pPath.isEmpty())
        return -1;
    const IItemIdListPtr folder = FolderIdList();
    int index = -1;
    // Tries in order: the whole path compared by display name, then its last part under the
    // current folder, then the last '/' segment created as a child of the folder, then the path
    // taken relative to Path().
    const IItemIdListPtr parsed = TQuorItemIdList::Parse(pPath, false);
    if (!parsed->IsInvalid())
    {
        index = FindIndex(parsed, true);
        if (index < 0 && folder)
            index = FindIndex(folder->Concat(parsed->GetLastPart()), false);
    }
    if (index < 0 && folder && !folder->IsInvalid())
    {
        const QString name = pPath.section(u'/', -1);
        const IItemIdListPtr child =
            name.isEmpty() ? nullptr : TQuorItemIdList::Create(name, folder);
        if (child && !child->IsInvalid())
            index = FindIndex(child->IsAbsolute() ? child : folder->Concat(child), false);
    }
    if (index < 0 && !pPath.startsWith(u'/'))
    {
        QString base = Path();
        if (!base.isEmpty() && !base.endsWith(u'/'))
            base += u'/';
        const IItemIdListPtr below = TQuorItemIdList::Parse(base + pPath, false);
        if (!below->IsInvalid())
            index = FindIndex(below, false);
    }
    return index;
}

bool TQuorShellControl::SelectItem(int pIndex, bool pAdd)
{
    TQuorFolderView* view = GetFolderView();
    if (!view)
        return false;
    // Without pAdd the old selection is cleared first, so only the new item stays selected.
    if (!pAdd)
        DeselectAll();
    // -2 stands for every item: the view selects all under the guard, and exactly one selection
    // change is reported afterwards.
    if (pIndex == -2)
    {
        {
            const TSelectionChangeGuard guard(fSuspendSelectionChanged);
            view->SelectItem(-1, SVSI_SELECT);
        }
        DoSelectionChanged();
        return true;
    }
    if (pIndex < 0 || pIndex >= view->ItemCount())
        return false;
    quint32 flags = SVSI_SELECT | SVSI_ENSUREVISIBLE | SVSI_NOTAKEFOCUS;
    // When nothing else is selected, the new item also takes the focus and the selection mark.
    if (view->SelectedCount() == 0)
        flags |= SVSI_FOCUSED | SVSI_SELECTIONMARK;
    const bool done = view->SelectItem(pIndex, flags);
    if (done)
        Changed();
    return done;
}

bool TQuorShellControl::SelectItem(const IItemIdListPtr& pRelativeItemIdList, bool pAdd)
{
    const IItemIdListPtr folder = FolderIdList();
    if (!pRelativeItemIdList || !folder)
        return false;
    const int index = FindIndex(folder->Concat(pRelativeItemIdList->GetLastPart()), true);
    return index >= 0 && SelectItem(index, pAdd);
}

bool TQuorShellControl::DeselectItem(int pIndex)
{
    TQuorFolderView* view = GetFolderView();
    if (!view)
        return false;
    // -2 deselects every item with a single notification, as in SelectItem.
    if (pIndex == -2)
    {
        {
            const TSelectionChangeGuard guard(fSuspendSelectionChanged);
            view->SelectItem(-1, SVSI_DESELECT);
        }
        DoSelectionChanged();
        return true;
    }
    return view->SelectItem(pIndex, SVSI_DESELECT);
}

bool TQuorShellControl::DeselectItem(const IItemIdListPtr& pRelativeItemIdList)
{
    const IItemIdListPtr folder = FolderIdList();
    if (!pRelativeItemIdList || !folder)
        return false;
    const int index = FindIndex(folder->Concat(pRelativeItemIdList->GetLastPart()), true);
    return index >= 0 && DeselectItem(index);
}

bool TQuorShellControl::IsSelected(int pIndex) const
{
    const TQuorFolderView* view = GetFolderView();
    return view && view->IsSelected(pIndex);
}

bool TQuorShellControl::IsSelected(const IItemIdListPtr& pRelativeItemIdList) const
{
    const IItemIdListPtr folder = FolderIdList();
    if (!pRelativeItemIdList || pRelativeItemIdList->IsInvalid() || !folder)
        return false;
    return IsSelected(FindIndex(folder->Concat(pRelativeItemIdList->GetLastPart()), true));
}

bool TQuorShellControl::EnsureVisible(int pIndex)
{
    TQuorFolderView* view = GetFolderView();
    return view && view->EnsureVisible(pIndex);
}

bool TQuorShellControl::EnsureVisible(const IItemIdListPtr& pRelativeItemIdList)
{
    const IItemIdListPtr folder = FolderIdList();
    if (!pRelativeItemIdList || !folder)
        return false;
    return EnsureVisible(FindIndex(folder->Concat(pRelativeItemIdList->GetLastPart()), true));
}

void TQuorShellControl::EditSelected()
{
    if (TQuorFolderView* view = GetFolderView())
        view->EditItem(SelectedIndex());
}

void TQuorShellControl::SelectAll()
{
    // pAdd is true, so the selection is not cleared before every item is selected.
    SelectItem(-2, true);
}

void TQuorShellControl::DoSelectionChanged()
{
    // Suppressed while a TSelectionChangeGuard is active during bulk selection.
    if (fSuspendSelectionChanged)
        return;
    if (OnSelectionChanged)
        OnSelectionChanged(this);
    // Each change restarts the timer, so a quick run of changes reaches the shell link once,
    // SelectionChangeDelay after the last one.
    fSelectionChangeTimer->start();
}

void TQuorShellControl::SelectionChangeTimerTimer()
{
    fSelectionChangeTimer->stop();
    const TItemIdLists selected = SelectedItems();
    // Only the first selected item is passed on to the link, as its last part relative to the
    // current folder.
    if (GetFolderView() && fShellLink && !selected.isEmpty())
        fShellLink->FileChanged(this, FolderIdList(), selected.first()->GetLastPart());
}

bool TQuorShellControl::IncludeObject(const IItemIdListPtr& pRelativeItemIdList)
{
    fContentFilter->SetItemIdList(pRelativeItemIdList);
    if (!fShowFolders && fContentFilter->IsFolder())
        return false;
    const TQuorShellFolder folder = fContentFilter->GetSpecialFolder();
    // The name filter and show options are skipped for the drives and libraries folders, so their
    // entries always pass those checks.
    if (folder != SF_DRIVES && folder != SF_LIBRARIES)
    {
        const QString filter = Filter();
        // An empty filter and "*" both mean no name filtering.
        if (!filter.isEmpty() && filter != QLatin1String("*") && !fContentFilter->FilterMatch())
            return false;
        if (!fContentFilter->ShowObjectAccordingShowOptions(fShowOptions))
            return false;
    }
    if (!OnAddItem)
        return true;
    // OnAddItem can still veto an object by clearing canAdd.
    bool canAdd = true;
    OnAddItem(std::make_shared<TQuorSystemShellItem>(fContentFilter->AbsoluteItemIdList()), canAdd);
    return canAdd;
}

bool TQuorShellControl::DoDefaultAction()
{
    if (!OnDefaultAction)
        return false;
    OnDefaultAction(this);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Commands

bool TQuorShellControl::InvokeCommandOnFolder(const QString& pCommand)
{
    const IItemIdListPtr folder = FolderIdList();
    if (!folder || folder->IsInvalid())
        return false;
    // A copy of the cursor set to the folder, so fNodewalk's own position is not changed.
    TNodewalk cursor(fNodewalk.get());
    cursor.SetAbsoluteItemIdList(folder);
    TShellContextMenu menu(cursor, this);
    return menu.InvokeContextMenuCommand(pCommand);
}

bool TQuorShellControl::InvokeCommandOnSelected(const QString& pCommand)
{
    const TItemIdLists selected = SelectedItems();
    if (selected.isEmpty())
        return false;
    // Clears the shared multi-object list before the copied cursor is filled.
    fNodewalk->MultiObjects()->Clear();
    TNodewalk cursor(fNodewalk.get());
    if (selected.size() > 1)
    {
        // Several items go through the shell menu as one multi-object selection; if none of them
        // can be assigned, nothing is invoked.
        cursor.MultiObjects()->Assign(selected);
        if (cursor.MultiObjects()->Count() == 0)
            return false;
        return TShellContextMenu(cursor, this).InvokeContextMenuCommand(pCommand);
    }
    const IItemIdListPtr item = selected.first();
    if (!item || item->IsInvalid())
        return false;
    cursor.SetAbsoluteItemIdList(item);
    const QString command = pCommand.toLower();
    // The command is compared case-insensitively, so "Open" and "DEFAULT" are treated the same.
    if (command == QLatin1String("default") || command == QLatin1String("open"))
    {
        // In the recycle bin, opening an item does nothing and still counts as handled.
        if (InvokeInsteadOfBrowse(item) || SpecialFolder() == SF_BITBUCKET)
            return true;
        if (item->IsFolder())
        {
            SetFolderIdList(item);
            return true;
        }
        const IItemIdListPtr target = item->LinkTarget();
        // A link whose target is a folder browses to the target instead of opening the link
        // itself.
        if (target && target != item && !target->IsInvalid() && target->IsFolder())
        {
            SetFolderIdList(target);
            return true;
        }
        return TShellContextMenu(cursor, this).InvokeContextMenuCommand(pCommand);
    }
    // Rename starts inline editing of the selected item and returns false, because no shell
    // command ran.
    if (command == QLatin1String("rename"))
    {
        if (SelectedIndex() >= 0)
            EditSelected();
        return false;
    }
    return TShellContextMenu(cursor, this).InvokeContextMenuCommand(pCommand);
}

bool TQuorShellControl::CreateDir(const QString& pName, bool pEditMode)
{
    QString folder = Path();
    if (!folder.endsWith(u'/'))
        folder += u'/';
    QString name = pName;
    // Without a name, the first free name is chosen: "Neuer Ordner", then "Neuer Ordner (1)",
    // "Neuer Ordner (2)" and so on.
    if (name.isEmpty())
    {
        const QString base = QStringLiteral("Neuer Ordner");
        name = base;
        for (int n = 1; QFileInfo::exists(folder + name); ++n)
            name = base + QStringLiteral(" (%1)").arg(n);
    }
    const QString path = folder + name;
    // Any failure to create the folder is reported as access denied.
    if (!ForceDirectories(path))
    {
        ShowError(SysErrorMessage(ERROR_ACCESS_DENIED));
        return false;
    }
    // The new folder is remembered so that Populated can select it after the refresh and, with
    // fEditLastSelectedFileAfterPopulation set, open its name for editing.
    if (pEditMode)
    {
        DeselectAll();
        fLastSelectedFile = FolderIdList()->Concat(TQuorItemIdList::Parse(path)->GetLastPart());
        fEditLastSelectedFileAfterPopulation = true;
        SmartRefresh();
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Keys

bool TQuorShellControl::HandleNavigationKey(QKeyEvent* pEvent)
{
    // Only Alt by itself counts; Alt combined with Shift or Ctrl is passed on.
    if (pEvent->modifiers() != Qt::AltModifier)
        return false;
    switch (pEvent->key())
    {
    case Qt::Key_Left:
        MoveBack();
        return true;
    case Qt::Key_Right:
        MoveForward();
        return true;
    case Qt::Key_Up:
        // The key is consumed even when there is no parent to go up to.
        GoUp();
        return true;
    default:
        return false;
    }
}

void TQuorShellControl::keyPressEvent(QKeyEvent* pEvent)
{
    if (!HandleNavigationKey(pEvent))
        QWidget::keyPressEvent(pEvent);
}

void TQuorShellControl::mouseReleaseEvent(QMouseEvent* pEvent)
{
    // The mouse's back and forward buttons are the desktop's application commands.
    if (pEvent->button() == Qt::BackButton)
        MoveBack();
    else if (pEvent->button() == Qt::ForwardButton)
        MoveForward();
    else
        QWidget::mouseReleaseEvent(pEvent);
}
