/*
 * Keeps the roots the program added to the browser's navigation tree and where that tree is
 * rooted, and passes both to the tree through a guarded pointer that turns null if the tree is
 * destroyed. ApplyCustomRoots replays the stored roots through AddRoot with fUpdating set. That
 * flag turns off both the duplicate test and the recording, so the stored list is neither skipped
 * nor grown while it is walked. Changing the root clears the custom roots and the owner's history.
 */
#include "shell/explorer/TQuorExplorerBrowserNavigationTree.h"

#include "shell/explorer/TQuorExplorerBrowser.h"
#include "shell/tree/TQuorShellTree.h"
#include "system/shell/ENodewalkError.h"

TQuorExplorerBrowserNavigationTree::TQuorExplorerBrowserNavigationTree(TQuorExplorerBrowser* pOwner,
                                                                       TQuorShellTree* pShellTree)
    : fOwner(pOwner), fShellTree(pShellTree)
{}

void TQuorExplorerBrowserNavigationTree::AddRoot(const IItemIdListPtr& pAbsoluteItemIdList,
                                                 bool pExpand)
{
    if (!pAbsoluteItemIdList || pAbsoluteItemIdList->IsInvalid())
        return;
    // Outside a replay, a list equal to a stored root by display name is dropped. During a replay
    // every root would match itself, so the test is skipped.
    if (!fUpdating)
        for (const IItemIdListPtr& root : fCustomRoots)
            if (root->Equals(pAbsoluteItemIdList, ilcDisplay))
                return;
    if (!fShellTree)
        return;
    if (fShellTree->MultipleRoots() != mrMultipleRoots)
    {
        // The first custom root replaces the tree's own roots.
        fShellTree->ClearRoots();
        fShellTree->SetMultipleRoots(mrMultipleRoots);
    }
    fShellTree->AddRoot(pAbsoluteItemIdList, pExpand);
    // A root is recorded only after it reaches the tree, and never during a replay, which iterates
    // fCustomRoots itself.
    if (!fUpdating)
        fCustomRoots.append(pAbsoluteItemIdList);
}

void TQuorExplorerBrowserNavigationTree::ApplyCustomRoots()
{
    fUpdating = true;
    // Rooted at the desktop, the roots are not cleared here; any clearing is left to AddRoot's
    // switch into the multiple-roots mode.
    if (fShellTree && fRootedAt != SF_DESKTOP)
        fShellTree->ClearRoots();
    for (const IItemIdListPtr& root : fCustomRoots)
        AddRoot(root, false);
    fUpdating = false;
}

void TQuorExplorerBrowserNavigationTree::Clear()
{
    if (fShellTree)
        fShellTree->ClearRoots();
    // During a replay, the stored roots survive a clear.
    if (!fUpdating)
        fCustomRoots.clear();
}

void TQuorExplorerBrowserNavigationTree::CollapseAll()
{
    if (fShellTree)
        fShellTree->collapseAll();
}

void TQuorExplorerBrowserNavigationTree::SetRootedAt(TQuorShellFolder pValue)
{
    // Setting the same value again returns early, except for a file-system folder, whose path is
    // applied again.
    if (pValue == fRootedAt && pValue != SF_FILESYSTEMFOLDER)
        return;
    if (fShellTree)
    {
        fCustomRoots.clear();
        // Only the desktop leaves the tree's root mode automatic; every other root is single.
        fShellTree->SetMultipleRoots(pValue == SF_DESKTOP ? mrAuto : mrSingleRoot);
        if (pValue == SF_FILESYSTEMFOLDER)
            fShellTree->SetRootedAtFileSystemFolder(fRootedAtFileSystemFolder);
        else if (pValue != SF_DESKTOP)
            fShellTree->SetRootedAt(pValue);
    }
    // The history is cleared even when no tree is attached.
    fOwner->ClearHistory();
    fRootedAt = pValue;
}

void TQuorExplorerBrowserNavigationTree::SetRootedAtFileSystemFolder(const QString& pValue)
{
    // An empty path only forgets the stored folder; the tree and RootedAt stay as they were.
    if (pValue.isEmpty())
    {
        fRootedAtFileSystemFolder.clear();
        return;
    }
    // The tree tests the folder; its error is told in the browser's name.
    if (fShellTree)
    {
        // On a throw nothing below runs, so the stored folder, the custom roots and the history
        // are unchanged.
        try
        {
            fShellTree->SetRootedAtFileSystemFolder(pValue);
        }
        catch (const ENodewalkError&)
        {
            throw ENodewalkError(
                fOwner->objectName() +
                QStringLiteral(" cannot be rooted at a file or non existing folder. Path: ") +
                pValue);
        }
        // The stored path is read back from the tree rather than taken from pValue.
        fRootedAtFileSystemFolder = fShellTree->RootedAtFileSystemFolder();
    }
    else
        fRootedAtFileSystemFolder = pValue;
    fCustomRoots.clear();
    fOwner->ClearHistory();
    fRootedAt = SF_FILESYSTEMFOLDER;
}

bool TQuorExplorerBrowserNavigationTree::Visible() const
{
    return fOwner->VisiblePanes().Contains(epNavigation);
}

void TQuorExplorerBrowserNavigationTree::SetVisible(bool pValue)
{
    TQuorShellExplorerPanes panes = fOwner->VisiblePanes();
    pValue ? panes.Include(epNavigation) : panes.Exclude(epNavigation);
    // Going through the owner's SetVisiblePanes means normalization and the tree's visibility both
    // apply.
    fOwner->SetVisiblePanes(panes);
}
