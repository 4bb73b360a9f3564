/*
 * Fills the combo with the desktop, the desktop's folders and the children of the drives folder,
 * then on selection adds the chain of folders down to the chosen one. FullRefresh rebuilds these
 * persistent entries; SelectItemIdList removes non-persistent entries, finds the folder or its
 * deepest shown parent, inserts the missing levels and calls DoSelect, which passes the folder to
 * the linked controls. A change notifier on the desktop rebuilds the list when drives or media
 * come and go. fUpdating stops FullRefresh from running inside itself, and fInitialized defers the
 * first fill until the combo is shown or a folder is selected.
 */
#include "shell/combo/TQuorShellCombo.h"

#include "core/errors/Exceptions.h"
#include "core/paths/Nodewalk.h"
#include "core/utils/TDialog.h"
#include "shellui/TQuorSystemImageList.h"
#include "shellui/TShellContextMenu.h"
#include "system/shell/ENodewalkError.h"
#include "system/shell/TQuorItemIdList.h"

#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QLineEdit>

namespace
{
// The same mask filters the notifier and decides in OnShellChange which events rebuild the list.
constexpr TNotificationEvents DriveEvents =
    NotificationEvent(neDriveAdd) | NotificationEvent(neDriveRemove) |
    NotificationEvent(neShellDriveAdd) | NotificationEvent(neMediaInsert) |
    NotificationEvent(neMediaRemove);
} // namespace

TQuorShellCombo::TQuorShellCombo(QWidget* pParent)
    : TQuorCustomFolderCombo(pParent), fNodewalk(std::make_unique<TNodewalk>(this))
{
    fNodewalk->FileSystemOnly = false;
    fNodewalk->ShowErrorMessages = false;
    fChangeNotifier = new TQuorShellChangeNotifier(this);
    fChangeNotifier->SetEventFilter(DriveEvents);
    fChangeNotifier->AddItemIdList(TQuorItemIdList::CreateForSpecialFolder(SF_DESKTOP), true,
                                   DriveEvents);
    fChangeNotifier->OnChangePIDL = [this](TQuorShellChangeNotifier*, TNotificationEvent pEvent,
                                           const IItemIdListPtr&, const IItemIdListPtr&) {
        // Exceptions from the rebuild are kept from reaching the notifier.
        try
        {
            OnShellChange(pEvent);
        }
        catch (const std::exception&)
        {
            // The list is read again with the next change.
        }
    };
    // Enter in the line edit goes to the typed folder.
    if (QLineEdit* edit = lineEdit())
        connect(edit, &QLineEdit::returnPressed, this,
                [this] { SetSelectedFolder(currentText()); });
}

TQuorShellCombo::~TQuorShellCombo()
{
    if (fShellLink)
        fShellLink->UnregisterShellControl(this);
    delete fChangeNotifier;
    fChangeNotifier = nullptr;
}

void TQuorShellCombo::HandleNeeded()
{
    // The first call fills the list unless NoFillOnStartup is set; later calls fill only an empty
    // list, such as one whose fill was deferred.
    if (!fInitialized)
    {
        fInitialized = true;
        if (!NoFillOnStartup())
            FullRefresh();
    }
    else if (count() == 0)
        FullRefresh();
}

void TQuorShellCombo::showEvent(QShowEvent* pEvent)
{
    HandleNeeded();
    TQuorCustomFolderCombo::showEvent(pEvent);
}

void TQuorShellCombo::OnShellChange(TNotificationEvent pEvent)
{
    if (DriveEvents & NotificationEvent(pEvent))
        FullRefresh();
}

void TQuorShellCombo::FullRefresh()
{
    // A disabled combo is not rebuilt, and fUpdating blocks a rebuild started from within this
    // one.
    if (!isEnabled() || fUpdating)
        return;
    fUpdating = true;
    fInitialized = true;
    try
    {
        // The selected folder is remembered before Clear frees the items; the shared pointer keeps
        // its list alive.
        const IItemIdListPtr kept = SelectedItem() ? SelectedItem()->PIDL() : nullptr;
        Clear();
        const IItemIdListPtr desktop = TQuorItemIdList::CreateForSpecialFolder(SF_DESKTOP);
        InsertItem(0, TNodewalk::GetDesktopName(), true, desktop, 0,
                   TQuorSystemImageList::GetIndexFromItemIdList(desktop, false));
        TNodewalk cursor(fNodewalk.get());
        cursor.SetFolderIdList(desktop);
        // The desktop's folders follow it at indent 1, from index 1 on.
        AddFolders(cursor, 1, 1);
        int drives = 1;
        // Starts at 1 to skip the desktop and stops at the drives folder, or at count() when it is
        // not among the desktop's folders.
        while (drives < count() && !(GetQuorComboItem(drives)->PIDL() &&
                                     GetQuorComboItem(drives)->PIDL()->IsSpecialFolder(SF_DRIVES)))
            ++drives;
        if (drives < count())
        {
            cursor.SetFolderIdList(GetQuorComboItem(drives)->PIDL());
            // The drives' children go right after it, at indent 2.
            AddFolders(cursor, drives + 1, 2);
        }
        if (kept)
        {
            // Reading the list again does not move the other controls of the link.
            const bool linkWasEnabled = fShellLink && fShellLink->GetEnabled();
            if (fShellLink)
                fShellLink->SetEnabled(false);
            try
            {
                // The link is off during this call, so the DoSelect inside it does not move the
                // other controls; if selecting fails, the desktop entry is selected instead.
                SelectItemIdList(kept);
            }
            catch (const std::exception&)
            {
                setCurrentIndex(0);
            }
            if (fShellLink)
                fShellLink->SetEnabled(linkWasEnabled);
        }
        else if (!fShellLink && drives < count())
            setCurrentIndex(drives);
    }
    catch (...)
    {
        // The flag is reset before rethrowing, so later refreshes are not blocked for good.
        fUpdating = false;
        throw;
    }
    fUpdating = false;
}

int TQuorShellCombo::AddFolders(TNodewalk& pCursor, int pIndex, int pIndent)
{
    int index = pIndex;
    try
    {
        while (pCursor.Next())
        {
            // Files and objects the show options hide are skipped.
            if (!pCursor.IsFolder() || !pCursor.ShowObjectAccordingShowOptions(fShowOptions))
                continue;
            // index advances only when an entry was added, so a refused folder leaves no gap.
            if (InsertItem(index, pCursor.GetShellObjectName(true), true,
                           pCursor.AbsoluteItemIdList(), pIndent, -1))
                ++index;
        }
    }
    catch (const ENodewalkError&)
    {
        // A folder that cannot be read adds nothing.
    }
    return index;
}

TQuorComboItem* TQuorShellCombo::InsertItem(int aIndex, const QString& aCaption, bool pPersistent,
                                            const IItemIdListPtr& pidl, int aIndent,
                                            int aIconNumber)
{
    // An empty caption adds nothing, and no item is made.
    if (aCaption.isEmpty())
        return nullptr;
    auto* item = new TQuorComboItem(pidl, pPersistent);
    if (OnAddFolder)
    {
        bool canAdd = true;
        item->SetCaption(aCaption);
        // The handler sees the caption and can refuse the folder by clearing canAdd, in which case
        // the item is freed here.
        OnAddFolder(this, item, canAdd);
        if (!canAdd)
        {
            delete item;
            return nullptr;
        }
    }
    AddItem(item, aCaption, aIconNumber, aIndent, aIndex);
    return item;
}

TQuorComboItem* TQuorShellCombo::AddShellItem(const QString& aPath, const QString& aCaption,
                                              bool pPersistent, const IItemIdListPtr& pidl,
                                              int aIndent, int aIconNumber)
{
    // Always appends; the path is set only when the item was accepted.
    TQuorComboItem* item = InsertItem(count(), aCaption, pPersistent, pidl, aIndent, aIconNumber);
    if (item)
        item->SetPath(aPath);
    return item;
}

void TQuorShellCombo::AddFolder(const QString& pPath, int pIndent, bool pPersistent)
{
    // A folder whose path equals a caption exactly, case included, is not added again.
    for (int i = 0; i < count(); ++i)
        if (itemText(i) == pPath)
            return;
    const IItemIdListPtr list = TQuorItemIdList::Parse(pPath, true);
    if (!list || list->IsInvalid())
        return;
    AddShellItem(pPath, list->DisplayName(dnfNormal), pPersistent, list, pIndent,
                 TQuorSystemImageList::GetIndexFromItemIdList(list, false));
}

void TQuorShellCombo::RemoveShownPaths(int pIndex)
{
    // Deletes from the end down to pIndex + 1, keeping persistent entries; -1 covers the whole
    // list.
    for (int i = count() - 1; i > pIndex; --i)
    {
        TQuorComboItem* item = GetQuorComboItem(i);
        if (!item || !item->Persistent())
            Delete(i);
    }
}

void TQuorShellCombo::SelectItemIdList(const IItemIdListPtr& pItemIdList)
{
    if (!pItemIdList)
        return;
    HandleNeeded();
    // A shortcut is resolved first, so its target folder is what gets selected.
    const IItemIdListPtr list = pItemIdList->LinkTarget();
    if (!list || list->IsInvalid())
        return;
    // Levels inserted for an earlier selection are removed before searching.
    RemoveShownPaths(-1);
    int found = -1;
    int deepest = -1;
    int deepestDepth = -1;
    for (int i = 0; i < count(); ++i)
    {
        const IItemIdListPtr itemList = GetQuorComboItem(i) ? GetQuorComboItem(i)->PIDL() : nullptr;
        if (!itemList || itemList->IsInvalid())
            continue;
        // An equal entry wins at once; otherwise the deepest shown parent is kept, and the first
        // of equal depth stays.
        if (itemList->Equals(list, ilcCanonical))
        {
            found = i;
            break;
        }
        if (itemList->IsParentOf(list) && itemList->Depth() > deepestDepth)
        {
            deepest = i;
            deepestDepth = itemList->Depth();
        }
    }
    if (found < 0 && deepest >= 0)
    {
        // The folders between the deepest entry shown and the folder itself, one level each.
        int index = deepest;
        int indent = Indent(deepest);
        // Example: the deepest parent has depth 2 and the folder depth 4, so levels 3 and 4 are
        // inserted below it, each one indent deeper, with true passed for the icon of the last.
        for (int depth = deepestDepth + 1; depth <= list->Depth(); ++depth)
        {
            const IItemIdListPtr level = list->GetStartItemIdList(depth);
            const bool last = depth == list->Depth();
            const int icon = TQuorSystemImageList::GetIndexFromItemIdList(level, last);
            // When an insertion is refused the loop stops, and the last level inserted, or the
            // parent itself, is selected.
            if (!InsertItem(index + 1, level->DisplayName(dnfInFolder), false, level, ++indent,
                            icon))
                break;
            ++index;
        }
        found = index;
    }
    // Neither the folder nor a parent of it is in the list: the selection is left as it is.
    if (found < 0)
        return;
    setCurrentIndex(found);
    // setCurrentIndex does not emit activated, so DoSelect is called here to tell the link and
    // OnSelect.
    DoSelect(found);
}

void TQuorShellCombo::DoSelect(int pIndex)
{
    if (pIndex < 0)
        return;
    TQuorCustomFolderCombo::DoSelect(pIndex);
    TQuorComboItem* item = GetQuorComboItem(pIndex);
    if (fShellLink && item && item->PIDL())
        fShellLink->PathChanged(this, item->PIDL());
    // The desktop entry at index 0 keeps its caption; other entries show their full path when
    // ShowFullPath is on.
    if (fShowFullPath && item && pIndex > 0)
    {
        const QString path = item->PIDL() ? item->PIDL()->Path() : QString();
        if (!path.isEmpty() && currentText() != path)
            setEditText(path);
    }
}

QString TQuorShellCombo::SelectedFolder() const
{
    TQuorComboItem* item = SelectedItem();
    // With no entry selected, the typed text is the folder.
    return item ? item->Path() : currentText();
}

void TQuorShellCombo::SetSelectedFolder(const QString& pValue)
{
    QString value = ExpandPathTemplate(pValue).trimmed();
    // Surrounding quotes are removed: "\"/tmp/x\"" becomes "/tmp/x".
    if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
        value = value.mid(1, value.size() - 2);
    const IItemIdListPtr list = value.isEmpty() ? nullptr : TQuorItemIdList::Parse(value, true);
    if (list && !list->IsInvalid())
    {
        SelectItemIdList(list);
        return;
    }
    // Text that parses to no folder may still be an entry's exact caption.
    for (int i = 0; i < count(); ++i)
        if (itemText(i) == value)
        {
            SetItemIndex(i);
            return;
        }
    // Unknown text is reported only with ShowErrorMessages on; otherwise it is ignored.
    if (ShowErrorMessages())
        TDialog::ShowError(SysErrorMessage(3) + QStringLiteral(": ") + value, dtError,
                           TQuorDialogButtons{dbOk}, drOk);
}

TQuorShellFolder TQuorShellCombo::SpecialFolder() const
{
    TQuorComboItem* item = SelectedItem();
    const IItemIdListPtr list = item ? item->PIDL() : nullptr;
    return list ? list->SpecialFolder() : SF_INVALID;
}

void TQuorShellCombo::SetSpecialFolder(TQuorShellFolder pValue)
{
    SelectItemIdList(TQuorItemIdList::CreateForSpecialFolder(pValue));
}

void TQuorShellCombo::SetItemIndex(int pValue)
{
    // Choosing the entry already selected, or a negative index, tells no one.
    if (pValue == currentIndex() || pValue < 0)
        return;
    setCurrentIndex(pValue);
    DoSelect(pValue);
}

void TQuorShellCombo::SetShowOptions(TQuorShellShowOptions pValue)
{
    // Files are never listed, so a value that differs only in soShowFiles changes nothing and
    // triggers no rebuild.
    pValue &= ~TQuorShellShowOptions(soShowFiles);
    if (pValue == fShowOptions)
        return;
    fShowOptions = pValue;
    fNodewalk->ShowErrorMessages = pValue & soShowErrorMessages;
    fNodewalk->FileSystemOnly = pValue & soFileSystemOnly;
    // While the fill is deferred and the list was never filled, new options wait for the first
    // fill.
    if ((pValue & soNoFillOnStartup) && !fInitialized)
        return;
    FullRefresh();
}

void TQuorShellCombo::SetFileSystemOnly(bool pValue)
{
    SetShowOptions(pValue ? (fShowOptions | soFileSystemOnly) : (fShowOptions & ~soFileSystemOnly));
}

void TQuorShellCombo::SetShowErrorMessages(bool pValue)
{
    SetShowOptions(pValue ? (fShowOptions | soShowErrorMessages)
                          : (fShowOptions & ~soShowErrorMessages));
}

void TQuorShellCombo::SetNoFillOnStartup(bool pValue)
{
    SetShowOptions(pValue ? (fShowOptions | soNoFillOnStartup)
                          : (fShowOptions & ~soNoFillOnStartup));
}

void TQuorShellCombo::SetShellLink(TQuorShellLink* pLink)
{
    // Only relinks; the combo selects nothing from the new link until PathChanged arrives.
    TQuorShellLink::Relink(this, fShellLink, pLink);
}

void TQuorShellCombo::PathChanged(const IItemIdListPtr& pPIDL)
{
    SelectItemIdList(pPIDL);
}

void TQuorShellCombo::FileChanged(const IItemIdListPtr& pFolderPIDL, const IItemIdListPtr&)
{
    // A change to a file selects the folder that holds it.
    SelectItemIdList(pFolderPIDL);
}

void TQuorShellCombo::Refresh(TRefreshLevel pRefreshLevel, const IItemIdListPtr&)
{
    // Lighter refresh levels leave the list as it is.
    if (pRefreshLevel == rfFull)
        FullRefresh();
}

void TQuorShellCombo::contextMenuEvent(QContextMenuEvent* pEvent)
{
    TQuorComboItem* item = SelectedItem();
    // The default menu is used when the context-menu policy was changed, the shell menu is off, or
    // the selection has no item-id list.
    if (contextMenuPolicy() != Qt::DefaultContextMenu || !fShowContextMenu || !item ||
        !item->PIDL())
    {
        TQuorCustomFolderCombo::contextMenuEvent(pEvent);
        return;
    }
    TNodewalk cursor(fNodewalk.get());
    cursor.SetAbsoluteItemIdList(item->PIDL());
    // The shell's menu for the selected folder, shown at the click position.
    cursor.ShowContextMenuOnTop = fShowOptions & soShowContextMenuOnTop;
    TShellContextMenu menu(cursor, this);
    menu.ShowContextMenu(pEvent->globalPos());
    pEvent->accept();
}
