#pragma once

#include "system/shell/IItemIdList.h"

#include <QStringList>

#include <memory>

class TQuorPathList;
class TQuorShellChangeNotifier;

// The objects selected in a view, on which verbs act as one. Entries are absolute lists, or
// single-level lists relative to the base folder when the cursor added them so.
class TMultiObjects
{
public:
    explicit TMultiObjects(IItemIdListPtr pBaseFolder = nullptr);

    // A path ("/..." or "//...") is parsed absolutely, any other text relative to the base folder;
    // nothing is added when it names nothing.
    void Add(const QString& pPath);
    void Add(const IItemIdListPtr& pItemIdList);
    void AddStrings(const QStringList& pPaths);
    void Assign(const TItemIdLists& pIdLists) { fItemIdLists = pIdLists; }
    void Assign(const QStringList& pPaths);
    void Clear() { fItemIdLists.clear(); }
    int Count() const { return static_cast<int>(fItemIdLists.size()); }
    const TItemIdLists& Items() const { return fItemIdLists; }
    auto begin() const { return fItemIdLists.begin(); }
    auto end() const { return fItemIdLists.end(); }

    void CopyTo(TQuorShellChangeNotifier* pChangeNotifier) const;
    void CopyTo(QStringList& pStringList) const;
    std::unique_ptr<TQuorPathList> GetListOfPaths() const;
    bool HaveSameParent() const;
    IItemIdListPtr GetLongestCommonAncestor() const;
    bool MultipleVolumes() const;
    // The absolute list of an entry.
    IItemIdListPtr AbsoluteOf(const IItemIdListPtr& pEntry) const;

private:
    bool EntriesAreRelative() const;

    IItemIdListPtr fBaseFolder;
    TItemIdLists fItemIdLists;
};
