#pragma once

#include <bitset>
#include <cstddef>
#include <initializer_list>
#include <type_traits>

// A set of enumeration values over a bitset: the form of "set of" types whose enumerations are too
// large for QFlags (the fault kinds of a payment record, for one). The enumeration's values must
// be consecutive from 0; N is the number of values.
template <typename E, std::size_t N>
class TSet
{
    static_assert(std::is_enum_v<E>, "TSet holds enumeration values");

public:
    constexpr TSet() = default;
    TSet(std::initializer_list<E> pValues)
    {
        for (E value : pValues)
            Include(value);
    }

    static TSet All()
    {
        TSet result;
        result.fBits.set();
        return result;
    }

    void Include(E pValue) { fBits.set(Index(pValue)); }
    void Exclude(E pValue) { fBits.reset(Index(pValue)); }
    bool Contains(E pValue) const { return fBits.test(Index(pValue)); }
    bool IsEmpty() const { return fBits.none(); }
    std::size_t Count() const { return fBits.count(); }
    void Clear() { fBits.reset(); }

    TSet operator+(const TSet& pOther) const { return TSet(fBits | pOther.fBits); }
    TSet operator-(const TSet& pOther) const { return TSet(fBits & ~pOther.fBits); }
    TSet operator*(const TSet& pOther) const { return TSet(fBits & pOther.fBits); }
    TSet& operator+=(const TSet& pOther)
    {
        fBits |= pOther.fBits;
        return *this;
    }
    TSet& operator-=(const TSet& pOther)
    {
        fBits &= ~pOther.fBits;
        return *this;
    }
    TSet& operator*=(const TSet& pOther)
    {
        fBits &= pOther.fBits;
        return *this;
    }
    TSet& operator+=(E pValue)
    {
        Include(pValue);
        return *this;
    }
    TSet& operator-=(E pValue)
    {
        Exclude(pValue);
        return *this;
    }
    bool operator==(const TSet& pOther) const { return fBits == pOther.fBits; }
    // Subset test: every member of this set is in pOther.
    bool operator<=(const TSet& pOther) const { return (fBits & ~pOther.fBits).none(); }

    // Visits the members in ascending order.
    template <typename F>
    void ForEach(F&& pVisit) const
    {
        for (std::size_t i = 0; i < N; ++i)
            if (fBits.test(i))
                pVisit(static_cast<E>(i));
    }

    // Ordinal bit mask of the first 64 members, for storage formats that keep a set as a number.
    unsigned long long ToMask() const
    {
        unsigned long long mask = 0;
        for (std::size_t i = 0; i < N && i < 64; ++i)
            if (fBits.test(i))
                mask |= 1ULL << i;
        return mask;
    }
    static TSet FromMask(unsigned long long pMask)
    {
        TSet result;
        for (std::size_t i = 0; i < N && i < 64; ++i)
            if (pMask & (1ULL << i))
                result.fBits.set(i);
        return result;
    }

private:
    explicit TSet(const std::bitset<N>& pBits) : fBits(pBits) {}
    static std::size_t Index(E pValue) { return static_cast<std::size_t>(pValue); }

    std::bitset<N> fBits;
};
