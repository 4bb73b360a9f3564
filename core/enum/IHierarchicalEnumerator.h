#pragma once

#include "core/enum/FileAttributes.h"
#include "core/files/TViewType.h"
#include "core/utils/IEnumerable.h"
#include "core/utils/TQuorFileTime.h"

#include <QString>

#include <memory>

class ISizeData;
class IHierarchicalEnumerator;

using IHierarchicalEnumeratorPtr = std::shared_ptr<IHierarchicalEnumerator>;

// What every walked object tells about itself.
class IHierarchicalBase
{
public:
    virtual ~IHierarchicalBase() = default;
    virtual QString GetObjectName() = 0;
    virtual QString GetFullPath() = 0;
    virtual TAttributes GetAttributes() = 0;
    virtual TQuorFileTime GetLastAccessDate() = 0;
    virtual TQuorFileTime GetLastChangeDate() = 0;
    virtual TQuorFileTime GetCreationDate() = 0;
    virtual qint64 GetSizeOnStorage() = 0;
    virtual qint64 GetPlainSize() = 0;
    virtual QString GetFormattedString(TViewType pViewType) = 0;
    virtual bool IsFolder() = 0;
};

// A cursor over the children of one container (a folder, the drives, a network). A new cursor
// stands before its first item; Next moves on and returns false at the end, where the cursor
// resets itself. While Next last returned true the getters describe the current item, and
// GetChildHierachicalEnumerator opens a cursor on its children (null when it is no container or
// must not be entered). Iterating it as a sequence yields the full paths of the level.
class IHierarchicalEnumerator : public IHierarchicalBase, public IEnumerable<QString>
{
public:
    virtual void CalculateObjectSize(ISizeData& pSizeData) = 0;
    virtual bool Next() = 0;
    virtual void Reset() = 0;
    virtual QString GetOwner() = 0;
    virtual IHierarchicalEnumeratorPtr GetChildHierachicalEnumerator() = 0;
    virtual QString GetEnumeratedPath() = 0;
    virtual QString GetDisplayName() = 0;
    virtual bool IsCompressed() = 0;
    virtual bool IsLink() = 0;
    virtual bool IsHidden() = 0;
    virtual bool IsReadOnly() = 0;
};
