#pragma once

#include "core/utils/IEnumerable.h"
#include "core/utils/ISortable.h"

#include <QList>

#include <algorithm>
#include <memory>

// A cursor over a private copy of a sequence, taken when the cursor is made: the source may change
// (entries removed, a cache cleared) while the caller walks it, and the walk shows the entries of
// that moment. Always held by std::shared_ptr (GetEnumerator hands out the object itself).
template <typename T>
class TDeletionSafeEnumerator final
    : public IEnumerable<T>,
      public ISortable<T>,
      public IEnumerator<T>,
      public std::enable_shared_from_this<TDeletionSafeEnumerator<T>>
{
public:
    TDeletionSafeEnumerator() = default;
    explicit TDeletionSafeEnumerator(QList<T> pItems) : fToEnumerate(std::move(pItems)) {}

    // Walks the source's own enumerator to its end; a null source gives an empty list.
    static std::shared_ptr<TDeletionSafeEnumerator>
    Create(const std::shared_ptr<IEnumerable<T>>& pSource)
    {
        return Create(pSource ? pSource->GetEnumerator() : nullptr);
    }
    // Consumes the given enumerator.
    static std::shared_ptr<TDeletionSafeEnumerator>
    Create(const std::shared_ptr<IEnumerator<T>>& pSource)
    {
        auto result = std::make_shared<TDeletionSafeEnumerator>();
        if (pSource)
            while (pSource->MoveNext())
                result->fToEnumerate.append(pSource->GetCurrent());
        return result;
    }
    template <typename Range>
    static std::shared_ptr<TDeletionSafeEnumerator> FromRange(const Range& pSource)
    {
        return std::make_shared<TDeletionSafeEnumerator>(QList<T>(pSource.begin(), pSource.end()));
    }

    void Reset() { fCurrentSubObjectIndex = -1; }
    bool MoveNext() override
    {
        if (fCurrentSubObjectIndex < fToEnumerate.size())
            ++fCurrentSubObjectIndex;
        return fCurrentSubObjectIndex < fToEnumerate.size();
    }
    T GetCurrent() const override
    {
        Q_ASSERT(fCurrentSubObjectIndex >= 0 && fCurrentSubObjectIndex < fToEnumerate.size());
        return fToEnumerate.at(fCurrentSubObjectIndex);
    }
    std::shared_ptr<IEnumerator<T>> GetEnumerator() override { return this->shared_from_this(); }

    // Sorts the private copy (equal items keep their order) and returns it as a fresh sequence.
    std::shared_ptr<IEnumerable<T>> Sort(const typename ISortable<T>::TComparer& pComparer) override
    {
        if (pComparer)
            std::stable_sort(fToEnumerate.begin(), fToEnumerate.end(),
                             [&](const T& a, const T& b) { return pComparer(a, b) < 0; });
        else
            std::stable_sort(fToEnumerate.begin(), fToEnumerate.end());
        return std::make_shared<TDeletionSafeEnumerator>(fToEnumerate);
    }

    qsizetype Count() const { return fToEnumerate.size(); }

private:
    QList<T> fToEnumerate;
    qsizetype fCurrentSubObjectIndex = -1;
};
