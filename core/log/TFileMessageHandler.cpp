/*
 * Appends log lines to one UTF-8 file whose path, append mode, header and size limits are all
 * guarded by one mutex. Setting the path expands it, marks the file closed and rotates the file
 * when it has reached the size limit. The first WriteMessage after that prepares the file: it
 * deletes an existing file in overwrite mode and writes the header line when the file is new or
 * overwritten. Each message then becomes one CRLF-ended line, appended by a separate file write.
 */
#include "core/log/TFileMessageHandler.h"

#include "core/files/Files.h"
#include "core/paths/Nodewalk.h"
#include "core/paths/TPath.h"

#include <QDir>

namespace
{
constexpr qint64 cBytesPerMiB = 1048576;

QString ExpandFileName(const QString& pPath)
{
    // An empty path stays empty; any other path becomes absolute against the current directory and
    // cleaned, so different spellings of one path compare equal in SetFilePath.
    if (pPath.isEmpty())
        return pPath;
    return QDir::cleanPath(QDir::current().absoluteFilePath(pPath));
}
} // namespace

TFileMessageHandler::TFileMessageHandler()
{
    // Without a documents folder the bare default name becomes relative to the current directory.
    const QString documents = GetSpecialFolderPath(SF_PERSONAL);
    SetFilePath(documents.isEmpty() ? DefaultFileName()
                                    : TPath::Combine(documents, DefaultFileName()));
}

TFileMessageHandler::~TFileMessageHandler() = default;

QString TFileMessageHandler::DefaultFileName()
{
    return QStringLiteral("QUORSoftware.log");
}

TFileMessageHandlerModes TFileMessageHandler::GetAppend() const
{
    const std::lock_guard lock(fFileLock);
    return fAppend;
}

QString TFileMessageHandler::GetFilePath() const
{
    const std::lock_guard lock(fFileLock);
    return fFilePath;
}

int TFileMessageHandler::GetMaxBakFileCount() const
{
    const std::lock_guard lock(fFileLock);
    return fMaxBakFileCount;
}

int TFileMessageHandler::GetMaxFileSize() const
{
    const std::lock_guard lock(fFileLock);
    return fMaxFileSize;
}

bool TFileMessageHandler::GetPrintHeader() const
{
    const std::lock_guard lock(fFileLock);
    return fPrintHeader;
}

void TFileMessageHandler::SetAppend(TFileMessageHandlerModes pAppend)
{
    const std::lock_guard lock(fFileLock);
    fAppend = pAppend;
}

void TFileMessageHandler::SetPrintHeader(bool pPrintHeader)
{
    const std::lock_guard lock(fFileLock);
    fPrintHeader = pPrintHeader;
}

void TFileMessageHandler::SetMaxBakFileCount(int pMaxBakFileCount)
{
    const std::lock_guard lock(fFileLock);
    // Negative counts become 0, and a count of 0 makes an oversized file get deleted without a
    // backup.
    fMaxBakFileCount = qMax(pMaxBakFileCount, 0);
}

void TFileMessageHandler::SetMaxFileSize(int pMaxSizeInMB)
{
    const std::lock_guard lock(fFileLock);
    // Zero or negative sizes become 1 MiB; a value of 5 means 5 × 1,048,576 = 5,242,880 bytes.
    fMaxFileSize = pMaxSizeInMB > 0 ? pMaxSizeInMB : 1;
}

void TFileMessageHandler::SetFilePath(const QString& pFilePath)
{
    const QString path = ExpandFileName(pFilePath);
    const std::lock_guard lock(fFileLock);
    // An unchanged path leaves the open state alone, so the header and overwrite steps do not run
    // again.
    if (path == fFilePath)
        return;
    fFileClosed = true;
    fFilePath = path;
    CheckSize();
}

void TFileMessageHandler::CheckSize()
{
    // Measured only here, so that writing a line costs no size query.
    if (GetFileSize(fFilePath) < qint64(fMaxFileSize) * cBytesPerMiB)
        return;
    fFileClosed = true;
    if (fMaxBakFileCount > 0)
        BackupFile(fFilePath, fMaxBakFileCount);
    // The file is deleted whether or not a backup was made, and fFileClosed makes the next write
    // prepare a new one.
    DeleteFile(fFilePath, false);
}

void TFileMessageHandler::PrepareFile()
{
    const bool missing = !FileExists(fFilePath);
    // Decided before the delete below, so an overwritten file also gets a header.
    const bool headerDue = fPrintHeader && (missing || fAppend == fmhmOverwrite);
    if (!missing && fAppend == fmhmOverwrite)
        DeleteFile(fFilePath, true);
    fFileClosed = false;
    if (headerDue)
        WriteTextFileUTF8(fFilePath, GetMessageFormat() + QStringLiteral("\r\n"), true,
                          faPrivate);
}

void TFileMessageHandler::WriteMessage(const QString& pMessage, const QString& pExceptionText,
                                       TMessageLevel pMessageLevel, const QString& pCategory)
{
    const std::lock_guard lock(fFileLock);
    if (fFileClosed)
        PrepareFile();
    WriteTextFileUTF8(fFilePath,
                      FormatLine(pMessage, pExceptionText, pCategory, pMessageLevel) +
                          QStringLiteral("\r\n"),
                      true, faPrivate);
}
