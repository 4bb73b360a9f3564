#pragma once

#include "core/enum/TBaseFilterEnumerator.h"

#include <memory>

class TPatterns;

// Lets through the items whose name (or other property) matches the include patterns and not the
// exclude patterns. An empty include list matches everything, an empty exclude list nothing.
class TFileFilterEnumerator : public TBaseFilterEnumerator
{
public:
    // Patterns separated by ";"; a pattern with "/" switches matching to full paths.
    TFileFilterEnumerator(IHierarchicalEnumeratorPtr pHierarchicalEnumerator,
                          const QString& pIncludePattern, const QString& pExcludePattern);
    // Takes ownership of both lists; either may be null (never matches).
    TFileFilterEnumerator(IHierarchicalEnumeratorPtr pHierarchicalEnumerator,
                          std::unique_ptr<TPatterns> pIncludeFilter,
                          std::unique_ptr<TPatterns> pExcludeFilter, TViewType pViewTypeToMatch);
    ~TFileFilterEnumerator() override;

    TViewType ViewTypeToMatch() const { return fViewTypeToMatch; }

protected:
    // EUnknownEnumException for a view type that is no name, path, owner, attribute or extension.
    bool IsAccepted() override;

private:
    std::unique_ptr<TPatterns> fIncludeFilter;
    std::unique_ptr<TPatterns> fExcludeFilter;
    TViewType fViewTypeToMatch = vt_Name;
};
