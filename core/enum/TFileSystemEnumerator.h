#pragma once

#include "core/enum/TCustomFileSystemEnumerator.h"

// The file-system enumerator the factory registers; asked last, as it takes any path.
class TFileSystemEnumerator : public TCustomFileSystemEnumerator
{
public:
    using TCustomFileSystemEnumerator::TCustomFileSystemEnumerator;

    static IHierarchicalEnumeratorPtr CreateForPath(const QString& pPath,
                                                    const THierarchicalEnumeratorOptions& pOptions);
};
