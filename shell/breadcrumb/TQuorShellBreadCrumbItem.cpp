/*
 * Crumb lists are filled lazily from a path string, and the path is filled from the absolute list
 * or the caption, so a crumb made from either a list or a text can answer both. MakeListsFromPath
 * rebuilds both lists whenever either is missing.
 */
#include "shell/breadcrumb/TQuorShellBreadCrumbItem.h"

#include "system/shell/TQuorItemIdList.h"

void TQuorShellBreadCrumbItem::MakeListsFromPath()
{
    if (fRelativeItemIdList && fAbsoluteItemIdList)
        return;
    // When only the relative list is missing, the absolute list is made again from Path() as well.
    // A path that yields no list leaves both lists null.
    fAbsoluteItemIdList = TQuorItemIdList::Create(Path());
    fRelativeItemIdList = fAbsoluteItemIdList ? fAbsoluteItemIdList->GetLastPart() : nullptr;
}

IItemIdListPtr TQuorShellBreadCrumbItem::RelativeItemIdList()
{
    MakeListsFromPath();
    return fRelativeItemIdList;
}

IItemIdListPtr TQuorShellBreadCrumbItem::AbsoluteItemIdList()
{
    MakeListsFromPath();
    return fAbsoluteItemIdList;
}

QString TQuorShellBreadCrumbItem::Path()
{
    // Path is cached on its first call, so a later SetAbsoluteItemIdList does not change it until
    // SetPath replaces it.
    if (fPath.isEmpty())
        fPath = fAbsoluteItemIdList ? fAbsoluteItemIdList->Path() : Caption();
    return fPath;
}

TQuorShellFolder TQuorShellBreadCrumbItem::SpecialFolder()
{
    const IItemIdListPtr list = AbsoluteItemIdList();
    return list ? list->SpecialFolder() : SF_INVALID;
}
