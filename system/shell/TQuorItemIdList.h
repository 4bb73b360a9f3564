#pragma once

#include "system/shell/IItemIdList.h"

#include <QMutex>

#include <optional>

// The item-id list of the namespace provider: a chain of our own item ids, resolved lazily from a
// path when created from one, with its path and special folder worked out once. Also the
// process-wide cache of the special folders' lists and the parser of typed or shown paths.
class TQuorItemIdList : public IItemIdList, public std::enable_shared_from_this<TQuorItemIdList>
{
public:
    // A list of a known chain.
    explicit TQuorItemIdList(TItemIdChain pItemIdList);
    // A list of a path, resolved on first use; "" is Computer and "//*" the network folder.
    // Path() returns the text unchanged.
    static IItemIdListPtr Create(const QString& pPath);
    // A list of pPath relative to pShellFolder, resolved at once.
    static IItemIdListPtr Create(const QString& pPath, const IItemIdListPtr& pShellFolder);

    IItemIdListPtr Concat(const IItemIdListPtr& pItemIdList2) override;
    IItemIdListPtr GetStartItemIdList(int pFragments) override;
    IItemIdListPtr GetParent() override;
    IItemIdListPtr GetLastPart() override;
    bool Equals(const IItemIdListPtr& pItemIdList2, TItemIdListComparison pComparison) override;
    int CompareTo(const IItemIdListPtr& pItemIdList2, TItemIdListComparison pComparison) override;
    const TItemIdChain* WindowsPointer() override;
    QString Path() override;
    int Depth() override;
    bool IsInvalid() override;
    TQuorShellFolder SpecialFolder() override;
    bool IsSpecialFolder(TQuorShellFolder pSpecialFolderToCheck) override;
    QString DisplayName(TItemIdListDisplayNameFormat pDisplayFormat) override;
    QString Name() override;
    QString DisplayPath() override;
    IItemIdListPtr LinkTarget() override;
    bool IsParentOf(const IItemIdListPtr& pChildItemIdList) override;
    bool IsFolder() override;
    bool IsAbsolute() override;
    bool IsSlow() override;
    bool HasAttributes(quint32 pAttributes) override;
    bool Reload() override;

    // The list of a special folder; with pFromCache the process-wide cached one. A folder this
    // platform does not have gives an invalid list that still knows its special folder.
    static IItemIdListPtr CreateForSpecialFolder(TQuorShellFolder pSpecialFolder,
                                                 bool pFromCache = true);
    // The special folder whose shown name equals pDisplayName without regard to case; null when
    // none does.
    static IItemIdListPtr CreateForSpecialFolder(const QString& pDisplayName);
    // Turns a typed or shown path into a list: a file-system path, a network path of a mounted
    // share, or a special folder's shown name followed by names below it ("Dokumente/x.txt").
    // Never null: when nothing is found, an invalid list whose Path() is the text.
    static IItemIdListPtr Parse(const QString& pPath, bool pCompleteScan = true);
    // The search-results folder of a query over a folder: a virtual folder below pSearchScope
    // whose objects are those below the scope with matching names, found in the background.
    // Null for a blank query or without a valid scope.
    static IItemIdListPtr CreateSearchFolder(const QString& pQuery,
                                             const IItemIdListPtr& pSearchScope);
    // The shared invalid list.
    static IItemIdListPtr InvalidList();
    // A new invalid list remembering pPath.
    static IItemIdListPtr CreateInvalid(const QString& pPath);
    // The chain after skipping pElementsToSkip elements.
    static TItemIdChain GetElementNo(const TItemIdChain& pIdList, int pElementsToSkip);
    static bool IsNetworkPidl(const IItemIdListPtr& pFullPidl);
    // Forgets the cached special folders, so that a changed HOME or XDG folder is read again.
    static void ResetSpecialFolderCache();

private:
    enum class TState : quint8
    {
        Unresolved,
        Resolved,
        Failed
    };
    TQuorItemIdList() = default;
    // Resolves the chain if needed; returns the chain or null. Call with fLock held.
    const TItemIdChain* ResolveLocked();
    bool PathIsDetermined() const;
    static IItemIdListPtr FindChildByPath(const IItemIdListPtr& pFolder, const QString& pPath);
    static TQuorShellFolder DetermineSpecialFolder(TQuorItemIdList& pList);

    mutable QRecursiveMutex fLock;
    TItemIdChain fItemIdList;
    TState fState = TState::Unresolved;
    TQuorShellFolder fSpecialFolder = SF_INVALID;
    std::optional<QString> fPath; // nullopt: not yet determined
};
