/*
 * Tells a regular file apart from links, folders, pipes, devices and sockets by the mode that stat
 * or lstat reports, and puts the finding into German words for the user. NoRegularFileReason
 * builds on IrregularFileKind with links followed, and adds a link's resolved target to its
 * message.
 */
#include "core/files/RegularFile.h"

#include "core/files/FileApiPath.h"

#include <QFile>

#include <climits>
#include <cstdlib>
#include <sys/stat.h>

QString IrregularFileKind(const QString& pPath, bool pFollowLinks)
{
    // An empty path, and a path that stat or lstat cannot reach, give the same empty answer as a
    // regular file.
    if (pPath.isEmpty())
        return {};
    const QByteArray path = NativePath(pPath);
    struct stat info = {};
    if ((pFollowLinks ? ::stat(path.constData(), &info) : ::lstat(path.constData(), &info)) != 0)
        return {};
    if (S_ISREG(info.st_mode))
        return {};
    // Only reachable without pFollowLinks, since stat reports what a link points at rather than
    // the link.
    if (S_ISLNK(info.st_mode))
        return QStringLiteral("eine symbolische Verknüpfung");
    if (S_ISDIR(info.st_mode))
        return QStringLiteral("ein Ordner");
    if (S_ISFIFO(info.st_mode))
        return QStringLiteral("eine Pipe (FIFO)");
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode))
        return QStringLiteral("ein Gerät");
    if (S_ISSOCK(info.st_mode))
        return QStringLiteral("ein Socket");
    return QStringLiteral("etwas anderes als eine Datei");
}

QString NoRegularFileReason(const QString& pPath)
{
    const QString kind = IrregularFileKind(pPath, true);
    if (kind.isEmpty())
        return {};
    // A link is named with where it leads, which is what the user did not expect.
    QString where = QStringLiteral("\"%1\"").arg(pPath);
    struct stat info = {};
    // realpath needs a buffer of PATH_MAX bytes; the target is added only when the path itself is
    // a link and resolves.
    char target[PATH_MAX];
    if (::lstat(NativePath(pPath).constData(), &info) == 0 && S_ISLNK(info.st_mode) &&
        ::realpath(NativePath(pPath).constData(), target))
        where += QStringLiteral(" (verweist auf \"%1\")").arg(QFile::decodeName(target));
    return QStringLiteral("Die Datei %1 ist %2, keine gewöhnliche Datei. Gelesen werden nur "
                          "gewöhnliche Dateien; bitte wählen Sie eine solche.")
        .arg(where, kind);
}
