/*
 * Gives the decorator its non-trivial methods and the filter its item skipping: children are
 * wrapped through the virtual CreateNested, pictures are asked of the wrapped enumerator, and
 * string enumerators run over the decorator itself.
 */
#include "core/enum/TBaseNestedHierarchicalEnumerator.h"

#include "core/enum/TBaseFilterEnumerator.h"
#include "core/enum/TStringsHierarchicalObjectEnumerator.h"

TBaseNestedHierarchicalEnumerator::TBaseNestedHierarchicalEnumerator(
    IHierarchicalEnumeratorPtr pNestedEnumerator)
    : fNestedEnumerator(std::move(pNestedEnumerator))
{}

IHierarchicalEnumeratorPtr
TBaseNestedHierarchicalEnumerator::CreateNested(IHierarchicalEnumeratorPtr pNestedEnumerator)
{
    return std::make_shared<TBaseNestedHierarchicalEnumerator>(std::move(pNestedEnumerator));
}

IHierarchicalEnumeratorPtr TBaseNestedHierarchicalEnumerator::GetChildHierachicalEnumerator()
{
    IHierarchicalEnumeratorPtr child = fNestedEnumerator->GetChildHierachicalEnumerator();
    // Null when the current item has no child level; otherwise a subclass's own CreateNested wraps
    // the child, so the decoration keeps that subclass down the tree.
    return child ? CreateNested(std::move(child)) : nullptr;
}

void TBaseNestedHierarchicalEnumerator::GetImage(TImageKind pImageKind, int pLongestEdge,
                                                 TImageIndex& pImageIndex,
                                                 TCustomImageList*& pImageList)
{
    if (auto* provider = dynamic_cast<IImageProvider*>(fNestedEnumerator.get()))
    {
        provider->GetImage(pImageKind, pLongestEdge, pImageIndex, pImageList);
        return;
    }
    pImageIndex = -1;
    pImageList = nullptr;
}

std::shared_ptr<IEnumerator<QString>> TBaseNestedHierarchicalEnumerator::GetEnumerator()
{
    // shared_from_this needs this decorator to be owned by a shared_ptr, as CreateNested makes it.
    return std::make_shared<TStringsHierarchicalObjectEnumerator>(
        std::static_pointer_cast<IHierarchicalEnumerator>(shared_from_this()));
}

bool TBaseFilterEnumerator::Next()
{
    // Items that IsAccepted rejects are passed over; the result is false once the wrapped
    // enumerator is exhausted.
    while (fNestedEnumerator->Next())
    {
        if (IsAccepted())
            return true;
    }
    return false;
}

IHierarchicalEnumeratorPtr TBaseFilterEnumerator::GetChildHierachicalEnumerator()
{
    // The child comes unwrapped, so the filter's test applies to this level only.
    return fNestedEnumerator->GetChildHierachicalEnumerator();
}
