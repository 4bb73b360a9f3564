/*
 * Shows a shell location as a breadcrumb row on top of TBreadCrumbControl, with the nodewalk
 * holding the current item-id list that the crumbs are built from. Every way of moving (a typed
 * path in ParsePath, a crumb click, a shell link, a change notification, the root and
 * special-folder setters) ends the same way: it points the nodewalk at the target, copies its full
 * path into FPath and calls FullRefresh, which rebuilds the crumbs and re-arms the change watcher.
 * Announce then tells the link, OnNavigate and the Navigated signal. A lazily made popup menu
 * lists a crumb's folders, and optional history and search panes sit at the sides of the drawing
 * area and follow the bar through a shell link.
 */
#include "shell/breadcrumb/TQuorShellBreadCrumbBar.h"

#include "core/paths/Nodewalk.h"
#include "shell/breadcrumb/TBreadCrumbComboBox.h"
#include "shell/breadcrumb/TQuorShellBreadCrumbItem.h"
#include "shell/breadcrumb/TQuorShellBreadCrumbPopupMenu.h"
#include "shell/breadcrumb/TQuorShellHistoryPane.h"
#include "shell/breadcrumb/TQuorShellSearchEdit.h"
#include "shell/controls/TTypedPath.h"
#include "shellui/TDesktopEntries.h"
#include "shellui/TQuorSystemImageList.h"
#include "system/shell/ENodewalkError.h"
#include "system/shell/TNodewalk.h"
#include "system/shell/TQuorItemIdList.h"

#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QUrl>

namespace
{
// Watched on the shown path: what changes the crumbs.
constexpr TNotificationEvents WatchedEvents =
    NotificationEvent(neFolderCreate) | NotificationEvent(neFolderDelete) |
    NotificationEvent(neFolderRename) | NotificationEvent(neFolderUpdate);

// Trims the text and strips one pair of enclosing double quotes, so `  "a b"  ` becomes `a b`; a
// lone `"` is left alone because the size must be at least 2.
QString Unquoted(QString pText)
{
    pText = pText.trimmed();
    if (pText.size() >= 2 && pText.startsWith(QLatin1Char('"')) && pText.endsWith(QLatin1Char('"')))
        pText = pText.mid(1, pText.size() - 2);
    return pText;
}

bool IsFtpText(QString pText)
{
    if (pText.startsWith(QLatin1Char('\'')))
        pText.remove(0, 1);
    if (pText.endsWith(QLatin1Char('\'')))
        pText.chop(1);
    return pText.trimmed().startsWith(QLatin1String("ftp://"), Qt::CaseInsensitive);
}
} // namespace

TQuorShellBreadCrumbBar::TQuorShellBreadCrumbBar(QWidget* pParent) : TBreadCrumbControl(pParent)
{
    setFocusPolicy(Qt::StrongFocus);
    // The order matters: the editor must exist before GetDefaultHeight, which measures its box,
    // and the nodewalk must exist before FullRefresh builds the first crumbs from it.
    FImages = TQuorSystemImageList::GetInstance(si_small);
    fNodewalk = std::make_unique<TNodewalk>(this);
    fNodewalk->FileSystemOnly = false;
    fNodewalk->ShowErrorMessages = false;
    fNodewalk->SetSpecialFolder(SF_DESKTOP);
    fShellChangeNotifier = new TQuorShellChangeNotifier(this);
    fShellChangeNotifier->SetEventFilter(WatchedEvents);
    // Exceptions of the std::exception family from a notification are swallowed here, so a failed
    // lookup never escapes the notifier's callback.
    fShellChangeNotifier->OnChangePIDL =
        [this](TQuorShellChangeNotifier*, TNotificationEvent pEvent, const IItemIdListPtr& pPidl1,
               const IItemIdListPtr& pPidl2) {
            try
            {
                ShellChanged(pEvent, pPidl1, pPidl2);
            }
            catch (const std::exception&)
            {
                // A folder that vanished while we looked is handled by its own delete event.
            }
        };
    CreateEditor();
    setFixedHeight(GetDefaultHeight());
    FullRefresh();
}

TQuorShellBreadCrumbBar::~TQuorShellBreadCrumbBar()
{
    // The notifier is a child widget and outlives this body until the QObject destructor runs, so
    // its callback is cleared here to keep it from reaching a half-destroyed bar.
    fDestroying = true;
    if (fShellLink)
        fShellLink->UnregisterShellControl(this);
    fShellChangeNotifier->OnChangePIDL = nullptr;
}

IItemIdListPtr TQuorShellBreadCrumbBar::AbsoluteItemIdList() const
{
    return fNodewalk ? fNodewalk->AbsoluteItemIdList() : nullptr;
}

IItemIdListPtr TQuorShellBreadCrumbBar::RootItemIdList() const
{
    // A bar rooted at a file system folder parses that folder's path; every other root is a
    // special folder.
    if (fRootedAt == SF_FILESYSTEMFOLDER)
        return TQuorItemIdList::Parse(fRootedAtFileSystemFolder);
    return TQuorItemIdList::CreateForSpecialFolder(fRootedAt);
}

TQuorShellBreadCrumbItem* TQuorShellBreadCrumbBar::Crumb(int pIndex) const
{
    // The cast relies on every crumb being made by CreateItem, which makes only shell crumbs.
    return static_cast<TQuorShellBreadCrumbItem*>(Items().GetButton(pIndex));
}

std::unique_ptr<TBreadCrumbItem> TQuorShellBreadCrumbBar::CreateItem()
{
    return std::make_unique<TQuorShellBreadCrumbItem>(this);
}

// Appends a crumb for whatever the nodewalk points at right now, so callers move the nodewalk
// first. The caption falls back from the in-folder display name to the desktop name at depth 0,
// and otherwise to the shell object name.
void TQuorShellBreadCrumbBar::AddCrumbForCursor(bool pCurrent)
{
    auto* crumb = static_cast<TQuorShellBreadCrumbItem*>(FItems->Add());
    const IItemIdListPtr absolute = fNodewalk->AbsoluteItemIdList();
    QString caption = absolute ? absolute->DisplayName(dnfInFolder) : QString();
    if (caption.isEmpty())
        caption = absolute && absolute->Depth() == 0 ? TNodewalk::GetDesktopName()
                                                     : fNodewalk->GetShellObjectName(true);
    crumb->SetCaption(caption);
    crumb->SetImageIndex(TQuorSystemImageList::GetIndexFromItemIdList(absolute, false));
    crumb->SetAbsoluteItemIdList(absolute);
    crumb->SetRelativeItemIdList(absolute ? absolute->GetLastPart() : nullptr);
    // Only the current crumb asks for subfolders, and a failed query hides its drop-down button;
    // the other crumbs keep the button state a new item starts with.
    if (pCurrent)
    {
        bool hasSubFolders = true;
        try
        {
            hasSubFolders = fNodewalk->HasSubFolders();
        }
        catch (const std::exception&)
        {
            hasSubFolders = false;
        }
        crumb->SetHasButton(hasSubFolders);
    }
}

void TQuorShellBreadCrumbBar::FullRefresh()
{
    FParsingPath = true;
    // The guard's destructor runs on every exit, the early returns and a rethrow included, so the
    // parsing flags are always cleared and a layout always requested.
    struct TDone
    {
        TQuorShellBreadCrumbBar* fBar;
        ~TDone()
        {
            fBar->FParsingPath = false;
            fBar->FNeedPath = false;
            fBar->RequestLayout();
        }
    } done{this};
    // Any edit is cancelled without applying, since the crumbs it belongs to are about to go.
    EndEdit(false);
    FItems->Clear();
    const IItemIdListPtr current = fNodewalk->AbsoluteItemIdList();
    const IItemIdListPtr root = RootItemIdList();
    if (!current)
        return;
    // At the root itself the row is the single current crumb, with no root button.
    if (root && current->Equals(root, ilcExact))
    {
        AddCrumbForCursor(true);
        FButtonDown = false;
        WatchPath();
        return;
    }
    // The root button shows only its drop-down arrow.
    FItems->Add();
    const IItemIdListPtr remembered = current;
    try
    {
        // Takes prefixes of length 1 to Depth-1; with a depth-3 location under a depth-0 desktop
        // root that is lengths 1 and 2, so the row becomes the root button plus three crumbs.
        for (int c = 1; c < remembered->Depth(); ++c)
        {
            const IItemIdListPtr ancestor = remembered->GetStartItemIdList(c);
            if (root && root->IsParentOf(ancestor) && !root->Equals(ancestor, ilcExact))
            {
                fNodewalk->SetAbsoluteItemIdList(ancestor);
                AddCrumbForCursor(false);
            }
        }
    }
    catch (...)
    {
        // On failure the nodewalk is put back on the real location and the current crumb still
        // added before the error goes on, so the cursor is never left on an ancestor.
        fNodewalk->SetAbsoluteItemIdList(remembered);
        AddCrumbForCursor(true);
        throw;
    }
    fNodewalk->SetAbsoluteItemIdList(remembered);
    AddCrumbForCursor(true);
    FButtonDown = false;
    WatchPath();
}

void TQuorShellBreadCrumbBar::WatchPath()
{
    if (!fShellChangeNotifier)
        return;
    // Cleared first even when automatic refresh is off, so turning it off stops all watching.
    fShellChangeNotifier->Clear();
    if (!fAutomaticRefresh)
        return;
    // The shown folder and every folder above it: renames and deletions show in the parent,
    // new subfolders in the folder itself.
    for (int i = 0; i < FItems->Count(); ++i)
    {
        // The captionless root button is skipped, and so is any list that is invalid or has no
        // file system path.
        const IItemIdListPtr list =
            Crumb(i)->Caption().isEmpty() ? nullptr : Crumb(i)->AbsoluteItemIdList();
        if (list && !list->IsInvalid() && !list->Path().isEmpty())
            fShellChangeNotifier->AddItemIdList(list, false, WatchedEvents);
    }
    fShellChangeNotifier->StartWatching();
}

QString TQuorShellBreadCrumbBar::GetPath()
{
    const IItemIdListPtr absolute = AbsoluteItemIdList();
    return absolute ? absolute->DisplayPath() : QString();
}

QString TQuorShellBreadCrumbBar::GetEditText()
{
    const QString path = GetPath();
    // With no display path from the nodewalk, the edit box falls back to the base control's path
    // text.
    return path.isEmpty() ? TBreadCrumbControl::GetPath() : path;
}

void TQuorShellBreadCrumbBar::ExpandEditText(const QString& pText, QString& pResult)
{
    // The typed text goes through template expansion first and TypedPath second.
    pResult = TypedPath(ExpandPathTemplate(pText));
}

void TQuorShellBreadCrumbBar::ParsePath()
{
    // The namespace holds no web locations, so a typed address never becomes an item-id list:
    // it is handed to the desktop's default program here and the bar stays where it was.
    if (HasUrlProtocol(FPath) && !IsSearchMsPath(FPath) && !IsFtpText(FPath))
    {
        const QString address = FPath;
        // FPath goes back to the current location before the address is opened, so the bar's path
        // text stays true even when opening fails and throws.
        FPath = fNodewalk->FullPath();
        QString error;
        if (!TDesktopEntries::Open({address}, &error))
            throw ENodewalkError(error);
        return;
    }
    // Text that does not parse into a valid list restores FPath to the current location and
    // throws, leaving the crumbs as they were.
    const IItemIdListPtr list = TQuorItemIdList::Parse(FPath, true);
    if (!list || list->IsInvalid())
    {
        FPath = fNodewalk->FullPath();
        throw ENodewalkError(3, QString());
    }
    NavigateTo(list);
}

// Ignores null and invalid lists, and items that are neither folders nor protocol addresses.
void TQuorShellBreadCrumbBar::NavigateTo(const IItemIdListPtr& pItemIdList)
{
    if (!pItemIdList || pItemIdList->IsInvalid())
        return;
    const QString text = pItemIdList->DisplayPath();
    const bool hasProtocol = HasUrlProtocol(text);
    if (!pItemIdList->IsFolder() && !hasProtocol)
        return;
    // A protocol address other than search-ms or ftp is opened by the desktop with no error
    // report, and is then still navigated to only if it lies under the root.
    if (hasProtocol && !IsSearchMsPath(text) && !IsFtpText(text))
        TDesktopEntries::Open({text}, nullptr);
    const IItemIdListPtr root = RootItemIdList();
    if (!root || root->IsInvalid() || !root->IsParentOf(pItemIdList))
        return;
    fNodewalk->SetAbsoluteItemIdList(pItemIdList);
    FPath = fNodewalk->FullPath();
    FullRefresh();
    Announce();
}

void TQuorShellBreadCrumbBar::Announce()
{
    const IItemIdListPtr current = AbsoluteItemIdList();
    if (fShellLink)
        fShellLink->PathChanged(this, current);
    if (OnNavigate)
        OnNavigate(this, current);
    emit Navigated(GetPath());
}

// Unlike NavigateTo, this skips the folder and root checks and opens nothing externally; it only
// refuses null and invalid lists.
void TQuorShellBreadCrumbBar::Select(const IItemIdListPtr& pItemIdList)
{
    if (!pItemIdList || pItemIdList->IsInvalid())
        return;
    fNodewalk->SetAbsoluteItemIdList(pItemIdList);
    FPath = fNodewalk->FullPath();
    FullRefresh();
    Announce();
}

void TQuorShellBreadCrumbBar::DoBreadCrumbClick(TBreadCrumbItem* pItem, bool pButton, bool pClicked)
{
    // The base fires the click event first; only a finished click on a crumb's body, not on its
    // drop-down button, navigates.
    TBreadCrumbControl::DoBreadCrumbClick(pItem, pButton, pClicked);
    if (pButton || !pClicked)
        return;
    // The crumbs are rebuilt once the click that hit this one is over.
    const IItemIdListPtr target =
        static_cast<TQuorShellBreadCrumbItem*>(pItem)->AbsoluteItemIdList();
    // Queued because Select clears the crumbs and would delete the clicked item while the click
    // handling still runs; the target list is captured by value so it survives the rebuild.
    QMetaObject::invokeMethod(
        this, [this, target]() { Select(target); }, Qt::QueuedConnection);
}

void TQuorShellBreadCrumbBar::ShellChanged(TNotificationEvent pEvent, const IItemIdListPtr& pPidl1,
                                           const IItemIdListPtr& pPidl2)
{
    const IItemIdListPtr current = AbsoluteItemIdList();
    if (!pPidl1 || !current)
        return;
    // The old object no longer exists, so it is known by its path only.
    const QString currentPath = current->Path();
    const QString oldPath = pPidl1->Path();
    // The appended slash keeps /a/bc from counting as lying under /a/b.
    const bool onPath = !oldPath.isEmpty() && (currentPath == oldPath ||
                                               currentPath.startsWith(oldPath + QLatin1Char('/')));
    switch (pEvent)
    {
    case neFolderRename:
        if (onPath && pPidl2 && !pPidl2->Path().isEmpty())
            NavigateTo(TQuorItemIdList::Parse(pPidl2->Path() + currentPath.mid(oldPath.size())));
        break;
    case neFolderDelete:
        if (onPath)
        {
            // The deleted folder's parent, or the nearest folder above it that still exists.
            QString parent = oldPath.section(QLatin1Char('/'), 0, -2);
            // For old /a/b this tries /a and then /; the loop stops once no slash is left, and
            // NavigateTo ignores a target that is still invalid.
            IItemIdListPtr target =
                TQuorItemIdList::Parse(parent.isEmpty() ? QStringLiteral("/") : parent);
            while (target->IsInvalid() && parent.contains(QLatin1Char('/')))
            {
                parent = parent.section(QLatin1Char('/'), 0, -2);
                target = TQuorItemIdList::Parse(parent.isEmpty() ? QStringLiteral("/") : parent);
            }
            NavigateTo(target);
        }
        break;
    case neFolderCreate:
        // A folder made directly inside the shown one means the last crumb now has subfolders, so
        // it gains its button without a rebuild.
        if (pPidl1->Depth() > 0 && pPidl1->GetParent()->Equals(current, ilcExact) &&
            FItems->Count() > 0)
        {
            FItems->Last()->SetHasButton(true);
            RequestLayout();
        }
        break;
    default:
        break;
    }
}

void TQuorShellBreadCrumbBar::SetShellLink(TQuorShellLink* pLink)
{
    // Setting the same link again does nothing, which also keeps the bar from registering twice.
    if (fShellLink == pLink)
        return;
    if (fShellLink)
        fShellLink->UnregisterShellControl(this);
    fShellLink = pLink;
    if (fHistoryPane)
        fHistoryPane->SetShellLink(pLink);
    if (fSearchEdit)
        fSearchEdit->SetShellLink(pLink);
    if (fShellLink)
    {
        fShellLink->RegisterShellControl(this);
        // A newly attached link that already has a folder moves the bar there.
        if (const IItemIdListPtr current = fShellLink->CurrentFolderItemidList())
            PathChanged(current);
    }
}

void TQuorShellBreadCrumbBar::PathChanged(const IItemIdListPtr& pPIDL)
{
    // Any edit is cancelled before the checks, so even a refused path ends it.
    EndEdit(false);
    if (!pPIDL || pPIDL->IsInvalid())
        return;
    const IItemIdListPtr root = RootItemIdList();
    // Paths outside the root and non-folders are refused; unlike Announce, the link is not told,
    // since the path came from it.
    if (!root || !root->IsParentOf(pPIDL) || !pPIDL->IsFolder())
        return;
    fNodewalk->SetAbsoluteItemIdList(pPIDL);
    FPath = fNodewalk->FullPath();
    FullRefresh();
    if (OnNavigate)
        OnNavigate(this, pPIDL);
    emit Navigated(GetPath());
}

void TQuorShellBreadCrumbBar::Refresh(TRefreshLevel pLevel, const IItemIdListPtr&)
{
    // Only a full refresh rebuilds the crumbs; other levels and the list argument are ignored.
    if (pLevel == rfFull)
        FullRefresh();
}

void TQuorShellBreadCrumbBar::SetAutomaticRefresh(bool pValue)
{
    fAutomaticRefresh = pValue;
    fShellChangeNotifier->SetEnabled(pValue);
    // Rebuilds the watch list for the new setting, or clears it when automatic refresh is off.
    WatchPath();
}

bool TQuorShellBreadCrumbBar::FileSystemOnly() const
{
    return fNodewalk->FileSystemOnly;
}

void TQuorShellBreadCrumbBar::SetFileSystemOnly(bool pValue)
{
    fNodewalk->FileSystemOnly = pValue;
    if (fPopupMenu)
        fPopupMenu->SetFileSystemOnly(pValue);
    FullRefresh();
}

void TQuorShellBreadCrumbBar::SetShowHidden(bool pValue)
{
    // Only the popup menu uses this flag; the crumbs are not rebuilt.
    if (pValue)
        fShowOptions |= soShowHidden;
    else
        fShowOptions &= ~TQuorShellShowOptions(soShowHidden);
    if (fPopupMenu)
        fPopupMenu->SetShowHidden(pValue);
}

void TQuorShellBreadCrumbBar::SetShowErrorMessages(bool pValue)
{
    if (pValue)
        fShowOptions |= soShowErrorMessages;
    else
        fShowOptions &= ~TQuorShellShowOptions(soShowErrorMessages);
}

void TQuorShellBreadCrumbBar::SetSpecialFolder(TQuorShellFolder pValue)
{
    // Pseudo values are refused, as is a special folder outside the root; such a call leaves the
    // bar unchanged.
    if (pValue == SF_FILESYSTEMFOLDER || pValue == SF_UNKNOWN || pValue == SF_INVALID)
        return;
    const IItemIdListPtr list = TQuorItemIdList::CreateForSpecialFolder(pValue);
    const IItemIdListPtr root = RootItemIdList();
    if (!list || list->IsInvalid() || !root || !root->IsParentOf(list))
        return;
    fSpecialFolder = pValue;
    fNodewalk->SetAbsoluteItemIdList(list);
    FPath = fNodewalk->FullPath();
    // The link hears of the move before the rebuild, but OnNavigate and the Navigated signal do
    // not fire here.
    if (fShellLink)
        fShellLink->PathChanged(this, list);
    FullRefresh();
}

void TQuorShellBreadCrumbBar::SetRootedAt(TQuorShellFolder pValue)
{
    // Setting the current root again does nothing, except for the desktop, which is always applied
    // again.
    if (pValue == SF_UNKNOWN || pValue == SF_INVALID ||
        (pValue == fRootedAt && pValue != SF_DESKTOP))
        return;
    fRootedAt = pValue;
    if (pValue == SF_FILESYSTEMFOLDER)
    {
        // fRootedAt is already the file system value here, so RootItemIdList parses the folder
        // that Select moves to.
        SetPath(fRootedAtFileSystemFolder);
        Select(TQuorItemIdList::Parse(fRootedAtFileSystemFolder));
        return;
    }
    // Any other root drops the folder path and moves the bar to that special folder.
    fRootedAtFileSystemFolder.clear();
    SetSpecialFolder(pValue);
}

void TQuorShellBreadCrumbBar::SetRootedAtFileSystemFolder(const QString& pValue)
{
    // An empty value clears the folder path only; the current root kind is kept.
    if (pValue.isEmpty())
    {
        fRootedAtFileSystemFolder.clear();
        return;
    }
    // Drive and share roots skip the directory check; anything else must be an existing directory
    // or the call throws.
    if (!IsDriveOrShareRoot(pValue) && !QFileInfo(pValue).isDir())
        throw ENodewalkError(objectName() +
                             QStringLiteral(" cannot be rooted at a file or non existing folder. "
                                            "Path: ") +
                             pValue);
    fRootedAtFileSystemFolder = pValue;
    fRootedAt = SF_INVALID; // so that the root is set again
    // With fRootedAt made invalid, the equal-value guard in SetRootedAt cannot skip this call.
    SetRootedAt(SF_FILESYSTEMFOLDER);
}

IBreadCrumbEditorPtr TQuorShellBreadCrumbBar::CreateEditor()
{
    // The box is built once and the same pointer handed out on every call.
    if (!fCachedEditor)
    {
        fCachedEditorBox = new TBreadCrumbComboBox(this);
        fCachedEditorBox->setFont(font());
        fCachedEditorBox->setVisible(false);
        // The box belongs to the bar as a child widget; the pointer only lends it out.
        fCachedEditor = IBreadCrumbEditorPtr(fCachedEditorBox, [](IBreadCrumbEditor*) {});
    }
    return fCachedEditor;
}

int TQuorShellBreadCrumbBar::GetDefaultHeight()
{
    // The bar is at least as tall as the edit box wants, so switching to edit mode does not clip
    // the box.
    if (fCachedEditorBox)
        return std::max(fCachedEditorBox->sizeHint().height(),
                        TBreadCrumbControl::GetDefaultHeight());
    return TBreadCrumbControl::GetDefaultHeight();
}

void TQuorShellBreadCrumbBar::AdjustHeight(int pHeight)
{
    TBreadCrumbControl::AdjustHeight(pHeight);
    // The side panes follow the new height.
    PlacePanes();
}

void TQuorShellBreadCrumbBar::SetCustomDropDownList(const QStringList& pFolders, bool pClear)
{
    CreateEditor();
    // Without clearing, the new entries go in at indices 0 to n-1, ahead of the entries already
    // there, in the given order.
    if (pClear)
        fCachedEditorBox->clear();
    const QIcon folder = TQuorSystemImageList::GetInstance(si_small)->Icon(
        TQuorSystemImageList::GetFolderIconNumber(false));
    for (int i = 0; i < pFolders.size(); ++i)
        fCachedEditorBox->insertItem(i, folder, Unquoted(ExpandPathTemplate(pFolders[i])));
}

QWidget* TQuorShellBreadCrumbBar::GetDropDownMenu()
{
    // The menu is made on first use; FDropDownMenu lets the base control see it as its drop-down,
    // and a bar with no link gets its own.
    if (!fPopupMenu)
    {
        fPopupMenu = new TQuorShellBreadCrumbPopupMenu(this);
        fPopupMenu->SetFileSystemOnly(FileSystemOnly());
        fPopupMenu->SetShowHidden(ShowHidden());
        fPopupMenu->setVisible(false);
        FDropDownMenu = fPopupMenu;
        if (!fShellLink)
        {
            fOwnLink = new TQuorShellLink(this);
            SetShellLink(fOwnLink);
        }
    }
    return fPopupMenu;
}

void TQuorShellBreadCrumbBar::ShowDropDown(TBreadCrumbItem* pItem)
{
    auto* crumb = static_cast<TQuorShellBreadCrumbItem*>(pItem);
    GetDropDownMenu();
    const QRect bounds = crumb->GetBoundsRect();
    // The anchor sits 48 px left of the crumb's right edge, just below it; the root button and the
    // overflow chevron list the root and shift 9 px right. For a crumb from x 100 to 139 that is
    // 92, moved up to 100 by the clamp below.
    QPoint anchor(bounds.right() + 1 - 48, bounds.bottom() + 1);
    const int index = FItems->IndexOf(crumb);
    IItemIdListPtr listed;
    if (index == 0 || crumb->State() == isOverflow)
    {
        listed = RootItemIdList();
        anchor.rx() += 9;
    }
    else
        listed = crumb->AbsoluteItemIdList();
    anchor.setX(std::max(anchor.x(), bounds.left()));
    const QPoint global = mapToGlobal(anchor);
    // The entries of a slow folder come from a worker: the menu opens then, unless the user has
    // gone on meanwhile (another crumb's menu, another folder).
    fPopupMenu->OnFilled = [this, crumb, global](TQuorShellBreadCrumbPopupMenu*) {
        // The late open happens only if the button is still down and the crumb is still in the
        // row; a rebuild or a released button drops it.
        if (FButtonDown && FItems->IndexOf(crumb) >= 0)
            OpenDropDown(crumb, global);
    };
    fPopupMenu->SetFolderIdList(AbsoluteItemIdList(), listed);
    // A menu filled at once opens now; a slow one waits for OnFilled.
    if (!fPopupMenu->IsReading())
        OpenDropDown(crumb, global);
}

void TQuorShellBreadCrumbBar::OpenDropDown(TQuorShellBreadCrumbItem* pCrumb, const QPoint& pAt)
{
    // A menu with nothing to show and no overflow list is never opened: the crumb loses its
    // button, the press is released and the row is laid out again.
    if (fPopupMenu->ItemCount() == 0 && !fPopupMenu->OverflowList()->isVisible())
    {
        pCrumb->SetHasButton(false);
        FButtonDown = false;
        RequestLayout();
        return;
    }
    fPopupMenu->Popup(pAt.x(), pAt.y());
}

void TQuorShellBreadCrumbBar::CloseMenu()
{
    // Our popup closes first, then the base control finishes its own menu state.
    if (fPopupMenu && fPopupMenu->isVisible())
        fPopupMenu->Close();
    TBreadCrumbControl::CloseMenu();
}

QRect TQuorShellBreadCrumbBar::DrawingArea() const
{
    QRect area = rect();
    // With a 500 px bar, a 150 px search box and the 10 px grip, the right edge moves from 499 to
    // 339.
    if (fHistoryPane && fHistoryPane->isVisible())
        area.setLeft(fHistoryPane->width());
    if (fSearchEdit && fSearchEdit->isVisible())
        area.setRight(area.right() - fSearchEdit->width() - fSearchEditSplitter->width());
    return area;
}

void TQuorShellBreadCrumbBar::SetBorderStyle(TBorderStyle pValue)
{
    TBreadCrumbControl::SetBorderStyle(pValue);
    // The search box is framed only when the bar is.
    if (fSearchEdit)
        fSearchEdit->setFrame(pValue == bsSingle);
}

namespace
{
// The grip between the crumbs and the search box; dragging it gives the box another width.
class TSearchEditSplitter : public QWidget
{
public:
    // A 10 px grip that reports each horizontal move of a left drag, in global coordinates, as a
    // delta from the last reported position.
    TSearchEditSplitter(QWidget* pParent, std::function<void(int)> pMoved)
        : QWidget(pParent), fMoved(std::move(pMoved))
    {
        setCursor(Qt::SizeHorCursor);
        setFixedWidth(10);
        setAutoFillBackground(true);
    }

protected:
    void mousePressEvent(QMouseEvent* pEvent) override { fStart = pEvent->globalPosition().x(); }
    void mouseMoveEvent(QMouseEvent* pEvent) override
    {
        if (!(pEvent->buttons() & Qt::LeftButton))
            return;
        const int x = int(pEvent->globalPosition().x());
        // fStart moves on after each report, so every delta is incremental rather than measured
        // from the press.
        fMoved(x - int(fStart));
        fStart = x;
    }

private:
    std::function<void(int)> fMoved;
    qreal fStart = 0;
};
} // namespace

void TQuorShellBreadCrumbBar::SetVisiblePanes(TQuorShellBreadCrumbBarPanes pValue)
{
    // Each pane is made when its flag is set and deleted when it is cleared; an unchanged flag
    // leaves its pane alone.
    if ((pValue & bpHistory) && !fHistoryPane)
    {
        fHistoryPane = new TQuorShellHistoryPane(this);
        fHistoryPane->SetShellLink(fShellLink);
        fHistoryPane->show();
    }
    else if (!(pValue & bpHistory) && fHistoryPane)
    {
        delete fHistoryPane;
        fHistoryPane = nullptr;
    }
    if ((pValue & bpSearchEdit) && !fSearchEdit)
    {
        fSearchEditSplitter = new TSearchEditSplitter(this, [this](int pDelta) {
            // Dragging left widens the box; its width stays between 60 and half the bar, and a bar
            // narrower than 120 px pins it at 60.
            fSearchEditWidth = std::clamp(fSearchEditWidth - pDelta, 60, std::max(60, width() / 2));
            PlacePanes();
            RequestLayout();
        });
        fSearchEdit = new TQuorShellSearchEdit(this);
        fSearchEdit->setFrame(BorderStyle() == bsSingle);
        fSearchEdit->SetShellLink(fShellLink);
        fSearchEditSplitter->show();
        fSearchEdit->show();
        // The search box follows the bar in the tab order.
        setTabOrder(this, fSearchEdit);
    }
    else if (!(pValue & bpSearchEdit) && fSearchEdit)
    {
        delete fSearchEdit;
        delete fSearchEditSplitter;
        fSearchEdit = nullptr;
        fSearchEditSplitter = nullptr;
    }
    fVisiblePanes = pValue;
    // With any pane shown and no link, the bar makes its own and announces the current location so
    // the panes start in sync.
    if (pValue && !fShellLink)
    {
        // The panes follow the bar through a link; without one of the caller's, the bar's own.
        fOwnLink = new TQuorShellLink(this);
        SetShellLink(fOwnLink);
        fOwnLink->PathChanged(this, AbsoluteItemIdList());
    }
    PlacePanes();
    RequestLayout();
}

void TQuorShellBreadCrumbBar::PlacePanes()
{
    const int h = height();
    if (fHistoryPane)
    {
        // The history pane takes the full height at the left edge, then its preferred width.
        fHistoryPane->setGeometry(0, 0, fHistoryPane->width(), h);
        fHistoryPane->resize(fHistoryPane->sizeHint().width(), h);
    }
    if (fSearchEdit)
    {
        // The search box sits flush right, with the grip just to its left.
        fSearchEdit->setGeometry(width() - fSearchEditWidth, 0, fSearchEditWidth, h);
        fSearchEditSplitter->setGeometry(fSearchEdit->x() - fSearchEditSplitter->width(), 0,
                                         fSearchEditSplitter->width(), h);
    }
    // A visible edit box covers the drawing area, so it sits between the panes.
    if (fCachedEditorBox && fCachedEditorBox->isVisible())
        fCachedEditorBox->setGeometry(DrawingArea());
}

void TQuorShellBreadCrumbBar::resizeEvent(QResizeEvent* pEvent)
{
    // The panes and a visible edit box are placed again after the base control has handled the new
    // size.
    TBreadCrumbControl::resizeEvent(pEvent);
    PlacePanes();
}
