/*
 * Runs two kinds of background work item. The first turns a path, or takes a ready item-id list,
 * into a walked list whose name, type, size and free-size columns have already been asked for; on
 * request it swaps in the invalid list when a file system path is gone. The second asks a
 * selection list whether a PIDL is selected and keeps the state it answers. Each constructor
 * registers an on-work-done callback that hands the finished item to its viewer, which reads the
 * results through the item's accessors. Terminate clears the atomic viewer pointer, so a delivery
 * that comes afterwards does nothing.
 */
#include "system/shell/TShellWorkItems.h"

#include "core/paths/Nodewalk.h"
#include "system/shell/ENodewalkError.h"
#include "system/shell/TNodewalk.h"
#include "system/shell/TQuorItemIdList.h"

TQuorItemIdListWorkItem::TQuorItemIdListWorkItem(const QString& pPath,
                                                 IItemIDListViewer* pItemIDListViewer, qintptr pTag,
                                                 qintptr pGroupTag)
    : fPath(pPath), fItemIdListViewer(pItemIDListViewer)
{
    SetTag(pTag);
    SetGroupTag(pGroupTag);
    // The lambda captures this, so the callback may only run while the item is alive; the viewer
    // gets the item itself, not a copy of the list.
    SetOnWorkDone([this] { DeliverItemIdList(); });
}

TQuorItemIdListWorkItem::TQuorItemIdListWorkItem(const IItemIdListPtr& pItemIdList,
                                                 IItemIDListViewer* pItemIDListViewer, qintptr pTag,
                                                 qintptr pGroupTag)
    : fItemIdList(pItemIdList), fItemIdListViewer(pItemIDListViewer)
{
    SetTag(pTag);
    SetGroupTag(pGroupTag);
    SetOnWorkDone([this] { DeliverItemIdList(); });
}

void TQuorItemIdListWorkItem::DoWork()
{
    if (CheckCanceled())
        return;
    // Only the path constructor leaves fItemIdList empty, so parsing happens here on the worker
    // and not in the caller.
    if (!fItemIdList)
        fItemIdList = TQuorItemIdList::Parse(fPath, false);
    if (!fItemIdList->IsInvalid())
    {
        // The cast gives the null argument the type of the constructor that takes a const
        // TNodewalk pointer.
        TNodewalk cursor(static_cast<const TNodewalk*>(nullptr));
        // An ENodewalkError while walking is swallowed, so a list that cannot be walked is still
        // delivered unchanged.
        try
        {
            cursor.SetAbsoluteItemIdList(fItemIdList);
            // The returned texts are thrown away; only the effect of asking for the four columns
            // counts here.
            for (const TShellColumnId& key : {TShellColumns::Name(), TShellColumns::ElementType(),
                                              TShellColumns::Size(), TShellColumns::FreeSize()})
                cursor.GetColumnText(key, false);
        }
        catch (const ENodewalkError&)
        {}
    }
    // fCheckIfReady is a plain bool read on the worker, so SetCheckIfReady must be called before
    // the item is queued.
    if (!fItemIdList->IsInvalid() && fCheckIfReady && IsFileSystemPath(fPath))
    {
        const QString path = fItemIdList->Path();
        // An empty Path, a list with no file system location, is kept as it is.
        if (!path.isEmpty() && !PathExists(path))
            fItemIdList = TQuorItemIdList::InvalidList();
    }
}

void TQuorItemIdListWorkItem::Terminate()
{
    TBasicWorkItem::Terminate();
    fItemIdListViewer = nullptr;
}

void TQuorItemIdListWorkItem::DeliverItemIdList()
{
    // The pointer is loaded once, so the null check and the call use the same value. A canceled
    // item delivers nothing, even when its viewer is still set.
    if (IItemIDListViewer* viewer = fItemIdListViewer.load();
        viewer && GetStatus() != TTaskStatus::Canceled)
        viewer->SetItemIdList(this);
}

TCheckBoxWorkItem::TCheckBoxWorkItem(const IItemIdListPtr& aPIDL,
                                     TQuorSelectionList* aSelectionList,
                                     ICheckBoxViewer* aCheckBoxViewer, qintptr aTag,
                                     qintptr aGroupTag)
    : fPIDL(aPIDL), fSelectionList(aSelectionList), fCheckBoxViewer(aCheckBoxViewer)
{
    SetTag(aTag);
    SetGroupTag(aGroupTag);
    SetOnWorkDone([this] { DeliverCheckState(); });
}

void TCheckBoxWorkItem::DoWork()
{
    if (CheckCanceled())
        return;
    try
    {
        // Any exception from the selection list is caught below, so a failing lookup still
        // finishes the item.
        fSelectionState = fSelectionList->IsPIDLSelected(fPIDL, fIsSubItemOf);
    }
    catch (...)
    {
        // Falls back to the same state the field starts with.
        fSelectionState = ssDisabled;
    }
}

void TCheckBoxWorkItem::Terminate()
{
    TBasicWorkItem::Terminate();
    fCheckBoxViewer = nullptr;
}

void TCheckBoxWorkItem::DeliverCheckState()
{
    if (ICheckBoxViewer* viewer = fCheckBoxViewer.load())
        viewer->SetCheckState(this);
}
