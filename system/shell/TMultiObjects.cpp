/*
 * Holds a selection of namespace objects, absolute or relative to one base folder. Add or Assign
 * fill it, and each query makes entries absolute with AbsoluteOf, concatenating relative ones onto
 * the base folder.
 */
#include "system/shell/TMultiObjects.h"

#include "core/paths/TMountTable.h"
#include "core/paths/TQuorPathList.h"
#include "system/shell/TQuorItemIdList.h"
#include "system/shell/TQuorShellChangeNotifier.h"

TMultiObjects::TMultiObjects(IItemIdListPtr pBaseFolder) : fBaseFolder(std::move(pBaseFolder)) {}

void TMultiObjects::Add(const QString& pPath)
{
    IItemIdListPtr list;
    // A relative text without a base folder has nothing to resolve against and is dropped, like
    // one that parses to nothing or to an invalid list.
    if (pPath.startsWith(u'/'))
        list = TQuorItemIdList::Parse(pPath, false);
    else if (fBaseFolder)
        list = TQuorItemIdList::Create(pPath, fBaseFolder);
    if (list && !list->IsInvalid())
        fItemIdLists.append(list);
}

void TMultiObjects::Add(const IItemIdListPtr& pItemIdList)
{
    if (pItemIdList)
        fItemIdLists.append(pItemIdList);
}

void TMultiObjects::AddStrings(const QStringList& pPaths)
{
    for (const QString& path : pPaths)
        Add(path);
}

void TMultiObjects::Assign(const QStringList& pPaths)
{
    // Clearing first makes this a replacement; paths that resolve to nothing leave the set shorter
    // than the input.
    Clear();
    AddStrings(pPaths);
}

void TMultiObjects::CopyTo(TQuorShellChangeNotifier* pChangeNotifier) const
{
    for (const IItemIdListPtr& entry : fItemIdLists)
        pChangeNotifier->AddItemIdList(AbsoluteOf(entry), false, 0);
}

void TMultiObjects::CopyTo(QStringList& pStringList) const
{
    for (const IItemIdListPtr& entry : fItemIdLists)
        pStringList.append(AbsoluteOf(entry)->DisplayPath());
}

std::unique_ptr<TQuorPathList> TMultiObjects::GetListOfPaths() const
{
    auto paths = std::make_unique<TQuorPathList>();
    for (const IItemIdListPtr& entry : fItemIdLists)
        paths->Add(AbsoluteOf(entry)->Path());
    return paths;
}

bool TMultiObjects::EntriesAreRelative() const
{
    return fBaseFolder && !fItemIdLists.isEmpty() && !fItemIdLists.first()->IsAbsolute();
}

IItemIdListPtr TMultiObjects::AbsoluteOf(const IItemIdListPtr& pEntry) const
{
    if (fBaseFolder && !pEntry->IsAbsolute())
        return fBaseFolder->Concat(pEntry);
    return pEntry;
}

bool TMultiObjects::HaveSameParent() const
{
    if (fItemIdLists.size() <= 1)
        return true;
    // Relative entries of depth one all lie directly in the base folder, so they share it as
    // parent without building any list.
    if (EntriesAreRelative())
    {
        for (const IItemIdListPtr& entry : fItemIdLists)
            if (entry->Depth() > 1)
                return false;
        return true;
    }
    const IItemIdListPtr parent = fItemIdLists.first()->GetParent();
    for (const IItemIdListPtr& entry : fItemIdLists)
        if (!entry->GetParent()->Equals(parent, ilcDisplay))
            return false;
    return true;
}

IItemIdListPtr TMultiObjects::GetLongestCommonAncestor() const
{
    if (fItemIdLists.isEmpty())
        return nullptr;
    // Example: parents /a/b and /a/c have the same depth, so /a/c climbs to /a; it is now
    // shallower than the candidate, which climbs to /a too, and they match.
    IItemIdListPtr candidate = AbsoluteOf(fItemIdLists.first())->GetParent();
    for (const IItemIdListPtr& entry : fItemIdLists)
    {
        IItemIdListPtr parent = AbsoluteOf(entry)->GetParent();
        // The walk also ends when the candidate reaches depth 0, the desktop, which is then the
        // common ancestor.
        while (!candidate->Equals(parent, ilcDisplay) && candidate->Depth() >= 1)
        {
            if (parent->Depth() >= candidate->Depth() && parent->Depth() > 0)
                parent = parent->GetParent();
            if (parent->Depth() < candidate->Depth())
                candidate = candidate->GetParent();
        }
    }
    return candidate;
}

bool TMultiObjects::MultipleVolumes() const
{
    if (fItemIdLists.size() < 2 || EntriesAreRelative())
        return false;
    // A drive here is a mounted file system.
    QString first;
    for (const IItemIdListPtr& entry : fItemIdLists)
    {
        QString path = AbsoluteOf(entry)->Path();
        if (path.startsWith(QLatin1String("//")))
            path = TMountTable::NetworkToLocal(path);
        const QString mount = path.isEmpty() ? QString() : TMountTable::MountOf(path).fMountPoint;
        // A null first mount is stored as empty text so that the isNull test marks only the first
        // pass; Qt compares null and empty text as equal, so all objects without a path count as
        // one volume.
        if (first.isNull())
            first = mount.isNull() ? QStringLiteral("") : mount;
        else if (mount != first)
            return true;
    }
    return false;
}
