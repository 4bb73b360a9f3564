#pragma once

#include "core/utils/IEnumerable.h"

#include <memory>

// Base of cursors that compute their items on the fly: a subclass supplies DoGetCurrent and
// DoMoveNext, and the object serves as both sequence and cursor. Held by std::shared_ptr, which
// does the reference counting.
template <typename T>
class TEnumeratorIntf : public IEnumerable<T>,
                        public IEnumerator<T>,
                        public std::enable_shared_from_this<TEnumeratorIntf<T>>
{
public:
    T GetCurrent() const override { return DoGetCurrent(); }
    bool MoveNext() override { return DoMoveNext(); }
    std::shared_ptr<IEnumerator<T>> GetEnumerator() override { return this->shared_from_this(); }

protected:
    virtual T DoGetCurrent() const = 0;
    virtual bool DoMoveNext() = 0;
};
