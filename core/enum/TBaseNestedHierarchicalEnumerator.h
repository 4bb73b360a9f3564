#pragma once

#include "core/enum/IHierarchicalEnumerator.h"
#include "core/utils/IImageProvider.h"

#include <memory>

// A decorator: forwards everything to the wrapped enumerator and wraps its children in a new
// decorator of its own class, so that the decoration continues down the tree. Interfaces the
// decorator lacks are asked of the wrapped enumerator through Nested().
class TBaseNestedHierarchicalEnumerator
    : public IHierarchicalEnumerator,
      public IImageProvider,
      public std::enable_shared_from_this<TBaseNestedHierarchicalEnumerator>
{
public:
    explicit TBaseNestedHierarchicalEnumerator(IHierarchicalEnumeratorPtr pNestedEnumerator);

    // The "virtual constructor": a new decorator of the same class around pNestedEnumerator.
    virtual IHierarchicalEnumeratorPtr CreateNested(IHierarchicalEnumeratorPtr pNestedEnumerator);

    bool Next() override { return fNestedEnumerator->Next(); }
    void Reset() override { fNestedEnumerator->Reset(); }
    IHierarchicalEnumeratorPtr GetChildHierachicalEnumerator() override;
    qint64 GetPlainSize() override { return fNestedEnumerator->GetPlainSize(); }
    qint64 GetSizeOnStorage() override { return fNestedEnumerator->GetSizeOnStorage(); }
    TQuorFileTime GetLastAccessDate() override { return fNestedEnumerator->GetLastAccessDate(); }
    TQuorFileTime GetLastChangeDate() override { return fNestedEnumerator->GetLastChangeDate(); }
    TQuorFileTime GetCreationDate() override { return fNestedEnumerator->GetCreationDate(); }
    QString GetObjectName() override { return fNestedEnumerator->GetObjectName(); }
    QString GetFullPath() override { return fNestedEnumerator->GetFullPath(); }
    TAttributes GetAttributes() override { return fNestedEnumerator->GetAttributes(); }
    QString GetFormattedString(TViewType pViewType) override
    {
        return fNestedEnumerator->GetFormattedString(pViewType);
    }
    bool IsFolder() override { return fNestedEnumerator->IsFolder(); }
    void CalculateObjectSize(ISizeData& pSizeData) override
    {
        fNestedEnumerator->CalculateObjectSize(pSizeData);
    }
    QString GetOwner() override { return fNestedEnumerator->GetOwner(); }
    QString GetEnumeratedPath() override { return fNestedEnumerator->GetEnumeratedPath(); }
    QString GetDisplayName() override { return fNestedEnumerator->GetDisplayName(); }
    bool IsCompressed() override { return fNestedEnumerator->IsCompressed(); }
    bool IsLink() override { return fNestedEnumerator->IsLink(); }
    bool IsHidden() override { return fNestedEnumerator->IsHidden(); }
    bool IsReadOnly() override { return fNestedEnumerator->IsReadOnly(); }
    // Forwards when the wrapped enumerator has pictures, else gives index -1.
    void GetImage(TImageKind pImageKind, int pLongestEdge, TImageIndex& pImageIndex,
                  TCustomImageList*& pImageList) override;
    std::shared_ptr<IEnumerator<QString>> GetEnumerator() override;

    const IHierarchicalEnumeratorPtr& Nested() const { return fNestedEnumerator; }

protected:
    IHierarchicalEnumeratorPtr fNestedEnumerator;
};
