#pragma once

#include "core/utils/ICloneable.h"

#include <QString>
#include <QStringList>

#include <memory>

// A most-recently-used list of texts with the time each was last used.
class IRecentlyUsedStrings : public ICloneable<std::shared_ptr<IRecentlyUsedStrings>>
{
public:
    virtual ~IRecentlyUsedStrings() = default;

    virtual void SetMaxEntries(int pValue) = 0;
    virtual int MaxEntries() const = 0;
    virtual void Add(const QString& pString) = 0;
    virtual void Delete(const QString& pString) = 0;
    virtual void Clear() = 0;
    // A snapshot of the entries; the list may change while the snapshot is walked.
    virtual QStringList GetEnumerator() const = 0;
    virtual QString GetOldest() const = 0;
    virtual QString GetNewest() const = 0;
    virtual int Count() const = 0;
};
