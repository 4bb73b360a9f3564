#include "core/files/Directory.h"

#include "core/errors/ErrnoToWinError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>

namespace
{
QByteArray Native(const QString& pPath)
{
    return QFile::encodeName(pPath);
}

bool IsFolder(const QString& pPath)
{
    struct stat info = {};
    return !pPath.isEmpty() && ::stat(Native(pPath).constData(), &info) == 0 &&
           S_ISDIR(info.st_mode);
}
} // namespace

bool DirectoryExists(const QString& pPath)
{
    return IsFolder(pPath);
}

bool IsDirectory(const QString& pPath)
{
    return IsFolder(pPath);
}

bool ForceDirectories(const QString& pPath)
{
    return CreateFolderLike(pPath, QString()) == WinError::cSuccess;
}

quint32 CreateFolderLike(const QString& pPath, const QString& pTemplateFolder)
{
    if (pPath.isEmpty())
        return WinError::cSuccess;
    QString path = pPath;
    if (QFileInfo(path).isRelative())
        path = QDir::current().absoluteFilePath(path);
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    if (path == QLatin1String("/") || IsFolder(path))
        return WinError::cSuccess;
    const QString parent = QFileInfo(path).path();
    if (parent == path)
        return WinError::cSuccess;
    const QString templateParent =
        pTemplateFolder.isEmpty() ? QString() : QFileInfo(pTemplateFolder).path();
    if (const quint32 error = CreateFolderLike(parent, templateParent))
        return error;

    mode_t mode = 0777;
    struct stat templateInfo = {};
    if (!pTemplateFolder.isEmpty() &&
        ::stat(Native(pTemplateFolder).constData(), &templateInfo) == 0 &&
        S_ISDIR(templateInfo.st_mode))
        mode = templateInfo.st_mode & 07777;
    if (::mkdir(Native(path).constData(), mode) != 0)
    {
        const int error = errno;
        // Another program was quicker; the folder is there all the same.
        if (error == EEXIST && IsFolder(path))
            return WinError::cSuccess;
        return ErrnoToWinError(error);
    }
    // The umask must not weaken what the template prescribes.
    if (mode != 0777)
        ::chmod(Native(path).constData(), mode);
    return WinError::cSuccess;
}
