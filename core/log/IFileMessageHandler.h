#pragma once

#include "core/log/IStringMessageHandler.h"

// fmhmAppend keeps an existing log and adds to it; fmhmOverwrite starts a new file the first
// time a line is written after the path was set.
enum TFileMessageHandlerModes : quint8
{
    fmhmAppend,
    fmhmOverwrite
};

// A handler that appends its lines to a text file, with an optional header line, a size limit
// checked when the path is set, and numbered backups of a log that grew past it.
class IFileMessageHandler : public virtual IStringMessageHandler
{
public:
    virtual TFileMessageHandlerModes GetAppend() const = 0;
    virtual QString GetFilePath() const = 0;
    virtual int GetMaxBakFileCount() const = 0;
    // In mebibytes.
    virtual int GetMaxFileSize() const = 0;
    virtual bool GetPrintHeader() const = 0;
    virtual void SetAppend(TFileMessageHandlerModes pAppend) = 0;
    virtual void SetFilePath(const QString& pFilePath) = 0;
    virtual void SetMaxBakFileCount(int pMaxBakFileCount) = 0;
    virtual void SetMaxFileSize(int pMaxSizeInMB) = 0;
    virtual void SetPrintHeader(bool pPrintHeader) = 0;
};
