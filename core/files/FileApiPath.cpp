/*
 * Routes every caller path through TPath::GetUnicodeAPICallPath before the system sees it, encodes
 * it for the C library, finds the absolute folder of a path without losing a leading "//", and
 * decides whether a path names a whole drive.
 */
#include "core/files/FileApiPath.h"

#include "core/files/Drive.h"
#include "core/paths/Nodewalk.h"
#include "core/paths/TPath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

QString ApiPath(const QString& pPath)
{
    return TPath::GetUnicodeAPICallPath(pPath);
}

QByteArray NativePath(const QString& pPath)
{
    return QFile::encodeName(ApiPath(pPath));
}

QString AbsoluteFolderOf(const QString& pPath)
{
    QString path = pPath;
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    if (path.isEmpty())
        return QDir::currentPath();
    if (!path.startsWith(u'/'))
        path = QDir::current().absoluteFilePath(path);
    // QFileInfo::path() is pure text work and keeps a leading "//".
    return QFileInfo(path).path();
}

bool IsWholeDrive(const QString& pPath)
{
    if (pPath.isEmpty())
        return false;
    const QString path = ApiPath(pPath);
    QString withoutDelimiter = path;
    // Trailing delimiters are cut before lstat, since "link/" is resolved through the link and the
    // link test would miss it; a lone "/" is kept. A link, even one to "/", is therefore never a
    // whole drive.
    while (withoutDelimiter.size() > 1 && withoutDelimiter.endsWith(u'/'))
        withoutDelimiter.chop(1);
    struct stat info = {};
    if (::lstat(QFile::encodeName(withoutDelimiter).constData(), &info) == 0 &&
        S_ISLNK(info.st_mode))
        return false;
    return IsDriveOrShareRoot(pPath) || IsDriveRoot(pPath) || IsDriveRoot(path) ||
           QFileInfo(path).canonicalFilePath() == QLatin1String("/");
}
