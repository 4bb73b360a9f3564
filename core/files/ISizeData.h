#pragma once

#include "core/files/TViewType.h"
#include "core/rtl/TSet.h"

#include <QtGlobal>

enum TCompressionState : quint8
{
    compr_no,
    compr_yes
};
using TCompressionStates = TSet<TCompressionState, 2>;

// Size statistics of files and folders: total and allocated bytes and the number of files.
class IBasicSizeData
{
public:
    virtual ~IBasicSizeData() = default;
    virtual void SetSize(qint64 pValue) = 0;
    virtual qint64 GetSize() const = 0;
    virtual void SetAllocated(qint64 pValue) = 0;
    virtual qint64 GetAllocated() const = 0;
    virtual void SetFiles(qint64 pValue) = 0;
    virtual qint64 GetFiles() const = 0;
};

// The full statistics: also folders, clusters on optical media (2,048 bytes each), compression,
// hard links and wasted bytes (the unused part of last clusters). The basic part is a virtual base,
// so that an implementation can build on one of the basic statistics.
class ISizeData : public virtual IBasicSizeData
{
public:
    virtual void SetFolders(int pValue) = 0;
    virtual int GetFolders() const = 0;
    virtual void SetCdromClusters(qint64 pValue) = 0;
    virtual qint64 GetCdromClusters() const = 0;
    virtual void SetCompression(TCompressionStates pValue) = 0;
    virtual TCompressionStates GetCompression() const = 0;
    virtual void SetNumberOfHardLinks(int pValue) = 0;
    virtual int GetNumberOfHardLinks() const = 0;
    virtual void SetWasted(qint64 pValue) = 0;
    virtual qint64 GetWasted() const = 0;
    virtual void Reset(qint64 pValue) = 0;
};
