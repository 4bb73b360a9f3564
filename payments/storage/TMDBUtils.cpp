/*
 * Creates, compacts and inspects SQLite database files for the storage layer. CreateMDBFile
 * returns a connection string and writes a new empty database unless an existing file is kept.
 * CompactMDBFile first asks GetConnectionCount whether any process holds the file open. If none
 * does, it compacts into a temporary ".$$$" copy, checks the copy, can back up the original, and
 * moves the copy over it.
 */
#include "payments/storage/TMDBUtils.h"

#include "core/files/Directory.h"
#include "core/files/FileCopy.h"
#include "core/files/Files.h"
#include "core/log/TCommonMessageManager.h"
#include "core/paths/EInvalidPathException.h"
#include "core/paths/TPath.h"
#include "payments/storage/EDatabaseError.h"
#include "payments/storage/TDatabaseConnection.h"
#include "payments/storage/TDbUtils.h"
#include "payments/storage/TQuorSqlQuery.h"

#include <QDir>
#include <QFileInfo>

QString TMDBUtils::ConnectionStringOf(const QString& pFilePath)
{
    return QStringLiteral("Provider=QSQLITE;Data Source=") + pFilePath;
}

// The three unnamed parameters are ignored; the returned string depends only on pFilePath, whether
// or not a file is written.
QString TMDBUtils::CreateMDBFile(const QString& pFilePath, bool, bool, const QString&,
                                 bool pReplaceExisting)
{
    const QString result = ConnectionStringOf(pFilePath);
    TCommonMessageManager::Write(QStringLiteral("CreateMDBFile (DBConnection Result): ") + result,
                                 mlDebug);
    // An existing file is kept and its connection string returned unless pReplaceExisting is set,
    // in which case it is deleted and created anew; for a new file the folders on its path are
    // created first.
    if (FileExists(pFilePath))
    {
        if (!pReplaceExisting)
        {
            TCommonMessageManager::Write(
                QStringLiteral("CreateMDBFile (File %1 already exists --> exit): ").arg(pFilePath),
                mlDebug);
            return result;
        }
        DeleteFile(pFilePath, false);
    }
    else if (!ForceDirectories(TPath::ExtractFilePath(pFilePath)))
        throw EInvalidPathException(QStringLiteral("Invalid file path: \"%1\"").arg(pFilePath));

    TDatabaseConnection connection(pFilePath);
    // The header is written with the first change; a database of our own is never a 0-byte file.
    TQuorSqlQuery::Execute(connection.Database(), QStringLiteral("PRAGMA user_version = 0"));
    TQuorSqlQuery::Execute(connection.Database(), QStringLiteral("VACUUM"));
    TCommonMessageManager::Write(QStringLiteral("Created new MDB-file."), mlDebug);
    return result;
}

bool TMDBUtils::CompactMDBFile(const QString& pAccessFile, bool pCreateBackupPriorCompact,
                               const QString&)
{
    const QString context = QStringLiteral("TMDBUtils.CompactMDBFile ") + pAccessFile;
    if (!FileExists(pAccessFile))
        return false;
    // A file open in any process, this one included, is not compacted and false is returned.
    if (GetConnectionCount(pAccessFile) > 0)
    {
        TCommonMessageManager::WriteWarning(context + QStringLiteral(": file is in use"));
        return false;
    }
    const QString compacted = TPath::ReplaceFileExtension(pAccessFile, QStringLiteral(".$$$"));
    // A temporary left by an earlier run is removed first, since VACUUM INTO refuses a target that
    // already exists and is not empty.
    DeleteFile(compacted, false);
    try
    {
        {
            // The inner block closes the source connection before the copy is checked and moved
            // over the original.
            TDatabaseConnection source(pAccessFile);
            TQuorSqlQuery::Execute(source.Database(), QStringLiteral("VACUUM INTO :target"),
                                   {{QStringLiteral("target"), compacted}});
        }
        if (TDbUtils::IsAccessDBCorrupt(compacted))
        {
            TCommonMessageManager::WriteError(context +
                                              QStringLiteral(": the compacted copy is damaged"));
            DeleteFile(compacted, false);
            return false;
        }
        if (pCreateBackupPriorCompact)
        {
            // Copied through a temporary file and renamed, so an older backup is replaced whole.
            const quint32 copied = CopyFile(
                pAccessFile, TPath::ReplaceFileExtension(pAccessFile, QStringLiteral(".bak")),
                false, true, true);
            // A nonzero result means the backup failed; the copy is deleted and the original stays
            // untouched.
            if (copied != 0)
            {
                TCommonMessageManager::WriteError(
                    context + QStringLiteral(": backup failed with error %1").arg(copied));
                DeleteFile(compacted, false);
                return false;
            }
        }
        // The replacing file gets the access rights of the original.
        QFile::setPermissions(compacted, QFileInfo(pAccessFile).permissions());
        int removedFolders = 0;
        MoveFileWithOptions(compacted, pAccessFile, 1, false, false, ltNone, false, removedFolders,
                            false, false);
        return true;
    }
    catch (...)
    {
        // Any exception removes the temporary copy before it is passed on to the caller.
        DeleteFile(compacted, false);
        throw;
    }
}

int TMDBUtils::GetConnectionCount(const QString& pAccessDBFile)
{
    // A missing file gives an empty canonical path and so a count of 0; comparing canonical paths
    // lets links and relative paths to the same file match.
    const QString target = QFileInfo(pAccessDBFile).canonicalFilePath();
    if (target.isEmpty())
        return 0;
    int count = 0;
    const QDir proc(QStringLiteral("/proc"));
    for (const QString& pid : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
    {
        bool isNumber = false;
        pid.toInt(&isNumber);
        if (!isNumber)
            continue;
        // Each numeric /proc entry is a process, and its fd folder holds links to the files that
        // process has open.
        const QDir fds(proc.filePath(pid + QStringLiteral("/fd")));
        for (const QString& fd : fds.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot))
            if (QFileInfo(fds.filePath(fd)).symLinkTarget() == target)
            {
                // The break counts each process once, however many descriptors it has on the file;
                // with this process and one other holding it, the result is 2.
                ++count;
                break;
            }
    }
    return count;
}
