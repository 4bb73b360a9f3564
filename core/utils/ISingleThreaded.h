#pragma once

// Marker of an object that must be used from one thread only; it is never handed to a second
// thread.
class ISingleThreaded
{
public:
    virtual ~ISingleThreaded() = default;
};
