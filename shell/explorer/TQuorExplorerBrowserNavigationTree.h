#pragma once

#include "system/shell/IItemIdList.h"

#include <QPointer>
#include <QString>

class TQuorExplorerBrowser;
class TQuorShellTree;

// The explorer browser's hold on its navigation tree: the roots the program added, which survive
// a rebuild of the tree, and where the tree is rooted.
class TQuorExplorerBrowserNavigationTree
{
public:
    TQuorExplorerBrowserNavigationTree(TQuorExplorerBrowser* pOwner, TQuorShellTree* pShellTree);

    // Adds a root once; a list already among the custom roots (by shown name) is skipped.
    void AddRoot(const IItemIdListPtr& pAbsoluteItemIdList, bool pExpand);
    // Adds the custom roots to a rebuilt tree again.
    void ApplyCustomRoots();
    // Removes the tree's roots and forgets the custom ones.
    void Clear();
    void CollapseAll();
    const TItemIdLists& CustomRoots() const { return fCustomRoots; }

    TQuorShellFolder RootedAt() const { return fRootedAt; }
    void SetRootedAt(TQuorShellFolder pValue);
    QString RootedAtFileSystemFolder() const { return fRootedAtFileSystemFolder; }
    // Raises ENodewalkError, naming the browser, for a file or a folder that does not exist.
    void SetRootedAtFileSystemFolder(const QString& pValue);
    bool Visible() const;
    void SetVisible(bool pValue);

private:
    TQuorExplorerBrowser* fOwner;
    QPointer<TQuorShellTree> fShellTree;
    TItemIdLists fCustomRoots;
    bool fUpdating = false;
    TQuorShellFolder fRootedAt = SF_DESKTOP;
    QString fRootedAtFileSystemFolder;
};
