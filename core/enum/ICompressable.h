#pragma once

#include "core/files/ISizeData.h"

// An enumerator whose items can be compressed by the file system.
class ICompressable
{
public:
    virtual ~ICompressable() = default;
    virtual bool ChangeCompression(bool pDecompress) = 0;
    virtual bool IsCompressable(bool pDecompress) = 0;
    virtual TCompressionStates GetCompression() = 0;
};
