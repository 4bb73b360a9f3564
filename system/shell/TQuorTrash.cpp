#include "system/shell/TQuorTrash.h"

#include "core/errors/ErrnoToWinError.h"
#include "core/files/Files.h"
#include "system/shell/TNamespaceProvider.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
bool Exists(const QByteArray& pPath)
{
    struct stat info
    {
    };
    return lstat(pPath.constData(), &info) == 0;
}

QString CandidateName(const QFileInfo& pSource, int pNumber)
{
    const QString name = pSource.fileName();
    if (pNumber == 1)
        return name;
    const QString base = pSource.baseName();
    if (base.isEmpty())
        return name + QStringLiteral(".%1").arg(pNumber);
    const QString suffix = pSource.completeSuffix();
    return base + QStringLiteral(".%1").arg(pNumber) +
           (suffix.isEmpty() ? QString() : u'.' + suffix);
}

// Copies a file, folder tree or link (as a link) to another file system, then removes the source.
quint32 CopyThenRemove(const QByteArray& pSource, const QByteArray& pTarget)
{
    namespace fs = std::filesystem;
    std::error_code error;
    fs::copy(fs::path(pSource.toStdString()), fs::path(pTarget.toStdString()),
             fs::copy_options::recursive | fs::copy_options::copy_symlinks, error);
    if (error)
    {
        std::error_code ignored;
        fs::remove_all(fs::path(pTarget.toStdString()), ignored);
        return ErrnoToWinError(error.value());
    }
    fs::remove_all(fs::path(pSource.toStdString()), error);
    return error ? ErrnoToWinError(error.value()) : 0;
}
} // namespace

QString TQuorTrash::TrashDir()
{
    // The user's trash of the desktop's trash convention, below the local application data.
    return TNamespaceProvider::SpecialFolderLocation(SF_LOCAL_APPDATA) + QStringLiteral("/Trash");
}

quint32 TQuorTrash::MoveToTrash(const QString& pPath, QString* pTrashedName)
{
    if (pPath.isEmpty())
        return 87;
    const QString absolute = QDir::cleanPath(QFileInfo(pPath).absoluteFilePath());
    const QByteArray source = QFile::encodeName(absolute);
    struct stat sourceInfo
    {
    };
    if (lstat(source.constData(), &sourceInfo) != 0)
        return ErrnoToWinError(errno);

    const QString trash = TrashDir();
    // The trash itself, anything inside it and the folders that hold it cannot go into it.
    if (absolute == QStringLiteral("/") || absolute == trash || absolute.startsWith(trash + u'/') ||
        trash.startsWith(absolute + u'/'))
        return 87;

    const QString filesDir = trash + QStringLiteral("/files");
    const QString infoDir = trash + QStringLiteral("/info");
    const bool created = !QFileInfo::exists(trash);
    if (!QDir().mkpath(filesDir) || !QDir().mkpath(infoDir))
        return 5;
    // Only the owner may look into a trash we create.
    if (created)
        chmod(QFile::encodeName(trash).constData(), 0700);

    const QByteArray content =
        QByteArrayLiteral("[Trash Info]\nPath=") + QUrl::toPercentEncoding(absolute, "/") +
        QByteArrayLiteral("\nDeletionDate=") +
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toLatin1() +
        '\n';

    const QFileInfo sourceFile(absolute);
    for (int number = 1;; ++number)
    {
        const QString name = CandidateName(sourceFile, number);
        const QByteArray infoPath = QFile::encodeName(infoDir + u'/' + name + ".trashinfo");
        const QByteArray targetPath = QFile::encodeName(filesDir + u'/' + name);
        // Creating the info file exclusively claims the name against other programs trashing at
        // the same moment.
        const int infoFile =
            open(infoPath.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
        if (infoFile < 0)
        {
            if (errno == EEXIST)
                continue;
            return ErrnoToWinError(errno);
        }
        if (Exists(targetPath))
        {
            close(infoFile);
            unlink(infoPath.constData());
            continue;
        }
        const bool written = WriteAll(infoFile, content.constData(), content.size());
        const int writeError = errno;
        if (close(infoFile) != 0 || !written)
        {
            unlink(infoPath.constData());
            return ErrnoToWinError(written ? errno : writeError);
        }

        quint32 result = 0;
        if (rename(source.constData(), targetPath.constData()) != 0)
        {
            if (errno != EXDEV)
                result = ErrnoToWinError(errno);
            else
            {
                result = CopyThenRemove(source, targetPath);
                // Once the copy is complete, the entry is in the trash even if removing the source
                // failed; keep its info then.
                if (result != 0 && Exists(targetPath))
                {
                    if (pTrashedName)
                        *pTrashedName = name;
                    return result;
                }
            }
        }
        if (result != 0)
        {
            unlink(infoPath.constData());
            return result;
        }
        if (pTrashedName)
            *pTrashedName = name;
        return 0;
    }
}
