#pragma once

#include "core/paths/TQuorShellFolder.h"
#include "system/shell/TNamespaceItemId.h"

#include <QList>
#include <QString>

#include <memory>

// How two item-id lists are compared.
enum TItemIdListComparison : quint32
{
    ilcDisplay = 0,
    ilcCanonical = 0x10000000,
    ilcExact = 0x80000000
};

// Which name of an object is asked for.
enum TItemIdListDisplayNameFormat : quint32
{
    dnfNormal = 0,
    dnfInFolder = 0x80080001,
    dnfPath = 0x8004C000,
    dnfPhysicalPath = 0x80058000
};

// Attribute bits of a namespace object, asked with IItemIdList::HasAttributes.
enum TItemIdListAttribute : quint32
{
    iaLink = 0x00010000,
    iaReadOnly = 0x00040000,
    iaHidden = 0x00080000,
    iaStream = 0x00400000,
    iaFolder = 0x20000000,
    iaFileSystem = 0x40000000
};

class IItemIdList;
using IItemIdListPtr = std::shared_ptr<IItemIdList>;
using TItemIdLists = QList<IItemIdListPtr>;

// One object of the namespace, named by its chain of item ids from the desktop (or relative to a
// folder). Every part of the shell library passes objects around in this form. Lists are shared
// between threads; they resolve their chain, path and special folder once and change afterwards
// only through Reload.
class IItemIdList
{
public:
    virtual ~IItemIdList() = default;

    // This list followed by the other; this list itself when the other is null.
    virtual IItemIdListPtr Concat(const IItemIdListPtr& pItemIdList2) = 0;
    // The first pFragments elements (all of them when there are fewer).
    virtual IItemIdListPtr GetStartItemIdList(int pFragments) = 0;
    // Without the last element; raises ENodewalkError for the desktop.
    virtual IItemIdListPtr GetParent() = 0;
    // The last element alone, as a relative list.
    virtual IItemIdListPtr GetLastPart() = 0;
    virtual bool Equals(const IItemIdListPtr& pItemIdList2, TItemIdListComparison pComparison) = 0;
    // 0 when equal, negative or positive for the order; -1 for null.
    virtual int CompareTo(const IItemIdListPtr& pItemIdList2,
                          TItemIdListComparison pComparison) = 0;
    // The chain of item ids, resolved on first use; null when there is none.
    virtual const TItemIdChain* WindowsPointer() = 0;
    // The file-system path, or empty for objects outside the file system.
    virtual QString Path() = 0;
    virtual int Depth() = 0;
    virtual bool IsInvalid() = 0;
    virtual TQuorShellFolder SpecialFolder() = 0;
    virtual bool IsSpecialFolder(TQuorShellFolder pSpecialFolderToCheck) = 0;
    // Empty for an invalid list.
    virtual QString DisplayName(TItemIdListDisplayNameFormat pDisplayFormat) = 0;
    virtual QString Name() = 0;
    virtual QString DisplayPath() = 0;
    // The target of a symbolic link; this list for anything else.
    virtual IItemIdListPtr LinkTarget() = 0;
    // The other list lies within this list's subtree.
    virtual bool IsParentOf(const IItemIdListPtr& pChildItemIdList) = 0;
    virtual bool IsFolder() = 0;
    virtual bool IsAbsolute() = 0;
    // Objects whose listing may wait on the network.
    virtual bool IsSlow() = 0;
    // At least one of the TItemIdListAttribute bits is set.
    virtual bool HasAttributes(quint32 pAttributes) = 0;
    // Resolves the object again from its path; true when the chain was refreshed.
    virtual bool Reload() = 0;
};
