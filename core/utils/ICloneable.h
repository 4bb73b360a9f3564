#pragma once

// An object that can make an independent copy of itself, handed out as T (usually a shared
// pointer to one of its interfaces).
template <typename T> class ICloneable
{
public:
    virtual ~ICloneable() = default;
    virtual T Clone() const = 0;
};
