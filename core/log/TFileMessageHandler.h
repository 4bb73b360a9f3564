#pragma once

#include "core/log/IFileMessageHandler.h"
#include "core/log/TAbstractStringMessageHandler.h"

#include <mutex>

// Writes each accepted message as one line to a UTF-8 text file. The file is never kept open:
// every line is one append, so the log on disk is complete after each line and other programs
// may read it at any time. A line that cannot be written is lost silently; logging never fails
// the code that logs. Log lines can carry names, IBANs and amounts, so the file is readable by
// its owner alone (created 0600, an older readable one narrowed at the next line).
class TFileMessageHandler : public TAbstractStringMessageHandler, public virtual IFileMessageHandler
{
public:
    // Defaults: overwrite mode, header line, 50 MiB, no backups, "QUORSoftware.log" in the
    // user's documents folder.
    TFileMessageHandler();
    ~TFileMessageHandler() override;

    static QString DefaultFileName();

    TFileMessageHandlerModes GetAppend() const override;
    QString GetFilePath() const override;
    int GetMaxBakFileCount() const override;
    int GetMaxFileSize() const override;
    bool GetPrintHeader() const override;
    // Take effect the next time the file is prepared.
    void SetAppend(TFileMessageHandlerModes pAppend) override;
    void SetPrintHeader(bool pPrintHeader) override;
    // A different full path closes the file and removes a log that reached the size limit
    // (after backing it up when backups are kept). The same path changes nothing.
    void SetFilePath(const QString& pFilePath) override;
    // Negative counts are stored as 0.
    void SetMaxBakFileCount(int pMaxBakFileCount) override;
    // Values below 1 are stored as 1. The byte limit is computed in 64 bits, so limits of
    // 2048 MiB and more work.
    void SetMaxFileSize(int pMaxSizeInMB) override;

protected:
    void WriteMessage(const QString& pMessage, const QString& pExceptionText,
                      TMessageLevel pMessageLevel, const QString& pCategory) override;

private:
    void CheckSize();
    void PrepareFile();

    // Recursive: a handler that logs while preparing its file must not lock itself out.
    mutable std::recursive_mutex fFileLock;
    TFileMessageHandlerModes fAppend = fmhmOverwrite;
    bool fFileClosed = true;
    QString fFilePath;
    int fMaxBakFileCount = 0;
    int fMaxFileSize = 50;
    bool fPrintHeader = true;
};
