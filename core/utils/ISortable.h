#pragma once

#include "core/utils/IEnumerable.h"

#include <functional>
#include <memory>

// A sequence that can hand out a sorted view of itself.
template <typename T> class ISortable
{
public:
    // Negative, zero or positive, as "less", "equal", "greater".
    using TComparer = std::function<int(const T&, const T&)>;

    virtual ~ISortable() = default;
    // An empty comparer sorts by the type's own operator<.
    virtual std::shared_ptr<IEnumerable<T>> Sort(const TComparer& pComparer) = 0;
};
