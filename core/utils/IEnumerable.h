#pragma once

#include <memory>

// The library's own sequence and cursor interfaces (distinct from the standard library's ranges):
// reference-counted, so a cursor handed out by a cache or list outlives its source. The two refer
// to each other and therefore share this header.
template <typename T> class IEnumerator;

template <typename T> class IEnumerable
{
public:
    virtual ~IEnumerable() = default;
    virtual std::shared_ptr<IEnumerator<T>> GetEnumerator() = 0;
};

template <typename T> class IEnumerator
{
public:
    virtual ~IEnumerator() = default;
    // Valid only after MoveNext returned true.
    virtual T GetCurrent() const = 0;
    virtual bool MoveNext() = 0;
    // Returns the enumerator itself, so that a cursor can stand where a sequence is expected.
    virtual std::shared_ptr<IEnumerator<T>> GetEnumerator() = 0;
};
