#pragma once

#include "system/shell/IItemIdList.h"

#include <QAbstractItemModel>

#include <memory>
#include <vector>

// The folders of the namespace below one root as a tree, read lazily: a folder's children are
// listed when a view first expands it. Used by the folder dialog.
class TNamespaceFolderModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    // pIncludeFiles lists files beside the folders.
    TNamespaceFolderModel(const IItemIdListPtr& pRoot, bool pIncludeFiles,
                          QObject* pParent = nullptr);
    ~TNamespaceFolderModel() override;

    IItemIdListPtr ItemIdList(const QModelIndex& pIndex) const;
    // The entry of pList, listing the folders on its way (also those the listing leaves out, such
    // as hidden ones); invalid when it is not below the root.
    QModelIndex FindItemIdList(const IItemIdListPtr& pList);

    QModelIndex index(int pRow, int pColumn, const QModelIndex& pParent) const override;
    QModelIndex parent(const QModelIndex& pChild) const override;
    int rowCount(const QModelIndex& pParent) const override;
    int columnCount(const QModelIndex& pParent) const override;
    QVariant data(const QModelIndex& pIndex, int pRole) const override;
    bool hasChildren(const QModelIndex& pParent) const override;
    bool canFetchMore(const QModelIndex& pParent) const override;
    void fetchMore(const QModelIndex& pParent) override;

private:
    struct TNode;
    TNode* NodeOf(const QModelIndex& pIndex) const;
    void Fetch(TNode* pNode) const;
    // Adds the folder below pNode on the way to pList that the listing left out; null when
    // there is none.
    TNode* AddStep(const QModelIndex& pParent, TNode* pNode, const IItemIdListPtr& pList);

    std::unique_ptr<TNode> fRoot; // invisible; its one child is the root folder itself
    bool fIncludeFiles;
};
