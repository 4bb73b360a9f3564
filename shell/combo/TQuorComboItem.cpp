/*
 * Orders folder-combo items, persistent ones first, and works out an item's path and item-id list
 * from whichever of them, or the caption, it has.
 */
#include "shell/combo/TQuorComboItem.h"

#include "system/shell/TQuorItemIdList.h"

int TQuorComboItem::CompareTo(const TQuorComboItem& pOther) const
{
    if (fPersistent != pOther.fPersistent)
        return fPersistent ? -1 : 1;
    return Path().compare(pOther.Path(), Qt::CaseInsensitive);
}

QString TQuorComboItem::Path() const
{
    if (!fPath.isEmpty())
        return fPath;
    if (fPidl)
    {
        const QString path = fPidl->Path();
        if (!path.isEmpty())
            return path;
    }
    return fCaption;
}

IItemIdListPtr TQuorComboItem::PIDL() const
{
    // Parsed once and cached in the mutable fPidl; an item with neither a list, a path nor a
    // caption stays null.
    if (!fPidl && !Path().isEmpty())
        fPidl = TQuorItemIdList::Parse(Path(), true);
    return fPidl;
}
