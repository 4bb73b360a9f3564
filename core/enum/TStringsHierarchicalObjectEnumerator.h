/*
 * Adapts a hierarchical enumerator to the generic string enumerator. Each step calls the wrapped
 * enumerator's Next, and the current value is that enumerator's full path at its position.
 */
#pragma once

#include "core/enum/IHierarchicalEnumerator.h"
#include "core/utils/TEnumeratorIntf.h"

// Walks one level of an enumerator as a sequence of full paths.
class TStringsHierarchicalObjectEnumerator : public TEnumeratorIntf<QString>
{
public:
    explicit TStringsHierarchicalObjectEnumerator(
        IHierarchicalEnumeratorPtr pHierarchicalEnumerator)
        : fHierarchicalEnumerator(std::move(pHierarchicalEnumerator))
    {}

    // The adapter keeps no position of its own, so resetting the wrapped enumerator is enough.
    void Reset() { fHierarchicalEnumerator->Reset(); }

protected:
    QString DoGetCurrent() const override { return fHierarchicalEnumerator->GetFullPath(); }
    bool DoMoveNext() override { return fHierarchicalEnumerator->Next(); }

private:
    IHierarchicalEnumeratorPtr fHierarchicalEnumerator;
};
