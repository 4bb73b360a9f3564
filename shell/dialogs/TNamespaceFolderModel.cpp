/*
 * Presents the namespace below one root as a Qt tree model that fills itself lazily. Each index
 * carries a raw pointer to a TNode that is owned by its parent's fChildren. An invisible root owns
 * a single node for the root folder, which is therefore row 0 at the top level. A folder is listed
 * through Fetch, which walks it with TNodewalk, the first time fetchMore is called for it.
 * FindItemIdList walks down from the root folder, fetching each step and adding folders the
 * listing left out with AddStep. Rows are only appended here, so node pointers and fRow stay valid
 * while the model lives.
 */
#include "shell/dialogs/TNamespaceFolderModel.h"

#include "shellui/TQuorSystemImageList.h"
#include "system/shell/TNodewalk.h"

// fRow always equals the node's position in its parent's fChildren, which index, parent and
// FindItemIdList rely on when they create indexes.
struct TNamespaceFolderModel::TNode
{
    IItemIdListPtr fList;
    QString fName;
    TNode* fParent = nullptr;
    int fRow = 0;
    bool fIsFolder = true;
    // Set before listing, so a folder whose listing fails or is empty is never listed again.
    bool fFetched = false;
    std::vector<std::unique_ptr<TNode>> fChildren;
};

TNamespaceFolderModel::TNamespaceFolderModel(const IItemIdListPtr& pRoot, bool pIncludeFiles,
                                             QObject* pParent)
    : QAbstractItemModel(pParent), fRoot(std::make_unique<TNode>()), fIncludeFiles(pIncludeFiles)
{
    // The invisible root counts as listed, so views never fetch it; its one child waits for its
    // first expansion.
    fRoot->fFetched = true;
    auto top = std::make_unique<TNode>();
    top->fList = pRoot;
    // A null root gives an unnamed top node that lists nothing.
    top->fName = pRoot ? pRoot->DisplayName(dnfNormal) : QString();
    top->fParent = fRoot.get();
    fRoot->fChildren.push_back(std::move(top));
}

TNamespaceFolderModel::~TNamespaceFolderModel() = default;

TNamespaceFolderModel::TNode* TNamespaceFolderModel::NodeOf(const QModelIndex& pIndex) const
{
    return pIndex.isValid() ? static_cast<TNode*>(pIndex.internalPointer()) : fRoot.get();
}

void TNamespaceFolderModel::Fetch(TNode* pNode) const
{
    if (pNode->fFetched)
        return;
    // Marked first, so an invalid or unreadable folder is not walked again on the next expansion.
    pNode->fFetched = true;
    if (!pNode->fList || pNode->fList->IsInvalid())
        return;
    // A folder that cannot be read (no permission, gone) simply shows no children.
    try
    {
        TNodewalk cursor;
        cursor.SetFolderIdList(pNode->fList);
        while (cursor.Next())
        {
            const bool isFolder = cursor.IsFolder();
            // Files are kept only with fIncludeFiles; entries that the walker's show options
            // reject are dropped as well.
            if ((!isFolder && !fIncludeFiles) || !cursor.ShowObjectAccordingShowOptions(0))
                continue;
            auto child = std::make_unique<TNode>();
            child->fList = cursor.AbsoluteItemIdList();
            child->fName = cursor.GetShellObjectName(true);
            child->fIsFolder = isFolder;
            child->fParent = pNode;
            // The row is the index the child is about to take in fChildren.
            child->fRow = int(pNode->fChildren.size());
            pNode->fChildren.push_back(std::move(child));
        }
    }
    catch (const std::exception&)
    {}
}

IItemIdListPtr TNamespaceFolderModel::ItemIdList(const QModelIndex& pIndex) const
{
    // An invalid index stands for the invisible root, which has no list.
    return pIndex.isValid() ? NodeOf(pIndex)->fList : nullptr;
}

QModelIndex TNamespaceFolderModel::FindItemIdList(const IItemIdListPtr& pList)
{
    if (!pList || pList->IsInvalid())
        return {};
    // The top node is the root folder; pList must be that folder or lie below it, else there is no
    // entry.
    TNode* node = fRoot->fChildren.front().get();
    if (!node->fList ||
        !(node->fList->Equals(pList, ilcCanonical) || node->fList->IsParentOf(pList)))
        return {};
    QModelIndex current = createIndex(0, 0, node);
    // Each pass goes one level down: the folder is fetched with insertion signals, the first
    // folder child equal to or above pList is taken, and AddStep creates it when the listing left
    // it out.
    while (!node->fList->Equals(pList, ilcCanonical))
    {
        if (canFetchMore(current))
            fetchMore(current);
        TNode* next = nullptr;
        for (const auto& child : node->fChildren)
            if (child->fIsFolder &&
                (child->fList->Equals(pList, ilcCanonical) || child->fList->IsParentOf(pList)))
            {
                next = child.get();
                break;
            }
        if (!next)
            next = AddStep(current, node, pList);
        // No step leads on, so pList cannot be reached and the index is invalid.
        if (!next)
            return {};
        node = next;
        current = createIndex(node->fRow, 0, node);
    }
    return current;
}

TNamespaceFolderModel::TNode* TNamespaceFolderModel::AddStep(const QModelIndex& pParent,
                                                             TNode* pNode,
                                                             const IItemIdListPtr& pList)
{
    // The folder on the way is one the listing leaves out (a hidden one): it is shown all the
    // same, so that a folder below it can be reached and opened.
    const int depth = pNode->fList ? pNode->fList->Depth() : -1;
    // pList must be deeper than pNode. The candidate step is pList's start at depth + 1, accepted
    // only when it is a folder inside pNode and equal to or above pList.
    if (depth < 0 || depth >= pList->Depth())
        return nullptr;
    const IItemIdListPtr step = pList->GetStartItemIdList(depth + 1);
    if (!step || step->IsInvalid() || !step->IsFolder() || !pNode->fList->IsParentOf(step) ||
        !(step->Equals(pList, ilcCanonical) || step->IsParentOf(pList)))
        return nullptr;
    auto child = std::make_unique<TNode>();
    child->fList = step;
    child->fName = step->DisplayName(dnfInFolder);
    // When the name within the folder is empty, the normal display name is used instead.
    if (child->fName.isEmpty())
        child->fName = step->DisplayName(dnfNormal);
    child->fParent = pNode;
    child->fRow = int(pNode->fChildren.size());
    TNode* added = child.get();
    // pNode was already fetched, so the new row is announced on its own, after the listed
    // children.
    beginInsertRows(pParent, added->fRow, added->fRow);
    pNode->fChildren.push_back(std::move(child));
    endInsertRows();
    return added;
}

QModelIndex TNamespaceFolderModel::index(int pRow, int pColumn, const QModelIndex& pParent) const
{
    TNode* node = NodeOf(pParent);
    // There is a single column; a row outside the children gives an invalid index.
    if (pColumn != 0 || pRow < 0 || pRow >= int(node->fChildren.size()))
        return {};
    return createIndex(pRow, 0, node->fChildren[size_t(pRow)].get());
}

QModelIndex TNamespaceFolderModel::parent(const QModelIndex& pChild) const
{
    TNode* node = NodeOf(pChild);
    // Children of the invisible root report no parent, which makes the root folder a top-level
    // row.
    if (!pChild.isValid() || node->fParent == fRoot.get())
        return {};
    return createIndex(node->fParent->fRow, 0, node->fParent);
}

int TNamespaceFolderModel::rowCount(const QModelIndex& pParent) const
{
    return int(NodeOf(pParent)->fChildren.size());
}

int TNamespaceFolderModel::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant TNamespaceFolderModel::data(const QModelIndex& pIndex, int pRole) const
{
    if (!pIndex.isValid())
        return {};
    TNode* node = NodeOf(pIndex);
    switch (pRole)
    {
    case Qt::DisplayRole:
        return node->fName;
    case Qt::DecorationRole:
        // The icon comes from the shared small system image list, looked up by the node's item
        // list.
        return TQuorSystemImageList::GetInstance(si_small)->Icon(
            TQuorSystemImageList::GetIndexFromItemIdList(node->fList, false));
    case Qt::ToolTipRole:
        return node->fList ? node->fList->Path() : QString();
    default:
        return {};
    }
}

bool TNamespaceFolderModel::hasChildren(const QModelIndex& pParent) const
{
    const TNode* node = NodeOf(pParent);
    // Before listing, a folder is assumed to have children, so views show an expander; after
    // listing, the real count decides. A file shows none.
    return node->fFetched ? !node->fChildren.empty() : node->fIsFolder;
}

bool TNamespaceFolderModel::canFetchMore(const QModelIndex& pParent) const
{
    return !NodeOf(pParent)->fFetched;
}

void TNamespaceFolderModel::fetchMore(const QModelIndex& pParent)
{
    TNode* node = NodeOf(pParent);
    if (node->fFetched)
        return;
    // Listed first and announced as one insertion, so views never see a half-filled folder.
    Fetch(node);
    std::vector<std::unique_ptr<TNode>> children;
    // The listed children are set aside, so the rows are empty while beginInsertRows runs and
    // appear in a single step.
    children.swap(node->fChildren);
    if (children.empty())
    {
        // No children after all: let views drop the expander.
        emit dataChanged(pParent, pParent);
        return;
    }
    beginInsertRows(pParent, 0, int(children.size()) - 1);
    node->fChildren.swap(children);
    endInsertRows();
}
