#pragma once

#include "core/enum/TBaseNestedHierarchicalEnumerator.h"

// A decorator that skips the items its test rejects. It filters one level only: the children it
// hands out are the wrapped enumerator's own, unfiltered.
class TBaseFilterEnumerator : public TBaseNestedHierarchicalEnumerator
{
public:
    using TBaseNestedHierarchicalEnumerator::TBaseNestedHierarchicalEnumerator;

    // Skips rejected items in a loop, however many there are.
    bool Next() override;
    IHierarchicalEnumeratorPtr GetChildHierachicalEnumerator() override;

protected:
    virtual bool IsAccepted() = 0;
};
