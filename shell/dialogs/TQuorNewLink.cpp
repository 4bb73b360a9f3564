/*
 * Builds links for TQuorNewLink. An address target becomes a small desktop-entry file written
 * through QSaveFile, and any other target becomes a symbolic link to its absolute path. Create
 * trims the target, then derives or cleans the name. It raises ENodewalkError with a German
 * message for an empty target, an unusable name, a missing path or a taken name. Both branches
 * check again that the name is free at the moment the link is made, so an existing file is never
 * replaced.
 */
#include "shell/dialogs/TQuorNewLink.h"

#include "system/shell/ENodewalkError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace
{
// Characters a name of a file cannot hold here.
QString WithoutPathCharacters(const QString& pName)
{
    // Trimming comes first, so a name of only spaces becomes empty and Create refuses it. Slashes
    // and NUL characters become underscores, so "a/b" gives "a_b".
    QString name = pName.trimmed();
    name.replace(u'/', u'_');
    name.replace(QChar(0), u'_');
    return name;
}

bool Taken(const QString& pPath)
{
    // A dangling symbolic link also counts as taken, because exists() follows links and alone
    // would report that name as free.
    return QFileInfo::exists(pPath) || QFileInfo(pPath).isSymLink();
}
} // namespace

bool TQuorNewLink::IsAddress(const QString& pTarget)
{
    const QUrl url(pTarget.trimmed(), QUrl::StrictMode);
    return url.isValid() && url.scheme().size() > 1 && !url.isLocalFile();
}

QString TQuorNewLink::DefaultName(const QString& pTarget)
{
    const QString target = pTarget.trimmed();
    if (IsAddress(target))
    {
        const QUrl url(target);
        return url.host().isEmpty() ? url.scheme() : url.host();
    }
    const QString path = QDir::cleanPath(target);
    // cleanPath drops a trailing slash, so "/home/u/docs/" gives "docs". Only the root "/" leaves
    // an empty last section, and then the whole path becomes the name.
    const QString name = path.section(u'/', -1);
    return name.isEmpty() ? path : name;
}

QString TQuorNewLink::Create(const QString& pFolder, const QString& pTarget, const QString& pName)
{
    const QString target = pTarget.trimmed();
    if (target.isEmpty())
        throw ENodewalkError(QStringLiteral("Bitte geben Sie das Ziel der Verknüpfung an."));
    // A name the user gives is kept apart from trimming and character replacement. Only an empty
    // one falls back to the target's own name.
    QString name = WithoutPathCharacters(pName.isEmpty() ? DefaultName(target) : pName);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        throw ENodewalkError(QStringLiteral("„%1“ ist kein gültiger Name.").arg(pName));
    const QString folder = QDir::cleanPath(pFolder);
    if (IsAddress(target))
    {
        // An address becomes a desktop entry, which file managers open with the address's
        // program.
        if (!name.endsWith(QLatin1String(".desktop")))
            name += QLatin1String(".desktop");
        const QString path = folder + u'/' + name;
        if (Taken(path))
            throw ENodewalkError(
                QStringLiteral("Eine Datei mit dem Namen „%1“ existiert bereits.").arg(name));
        QSaveFile file(path);
        if (file.open(QIODevice::WriteOnly))
        {
            // chopped(8) removes the ".desktop" suffix, which is always present by now, so
            // "example.org.desktop" is shown as "example.org".
            const QString shown = name.chopped(8);
            file.write(QStringLiteral("[Desktop Entry]\nType=Link\nName=%1\nURL=%2\n")
                           .arg(shown, target)
                           .toUtf8());
            // The name was free a moment ago; a file made meanwhile is not replaced.
            if (!Taken(path) && file.commit())
                return path;
            // Reached when the name was taken meanwhile or the commit failed. The temporary file
            // is discarded and nothing appears at path.
            file.cancelWriting();
        }
        throw ENodewalkError(
            QStringLiteral("Die Verknüpfung „%1“ konnte nicht angelegt werden.").arg(name));
    }
    // A relative target is resolved against the link's folder, so "sub/x" in "/home/u" becomes
    // "/home/u/sub/x". The link stores this absolute path.
    const QString absolute = QDir::isAbsolutePath(target) ? QDir::cleanPath(target)
                                                          : QDir(folder).absoluteFilePath(target);
    if (!QFileInfo::exists(absolute))
        throw ENodewalkError(QStringLiteral("Das Ziel „%1“ wurde nicht gefunden.").arg(target));
    const QString path = folder + u'/' + name;
    // symlink(2) never replaces an existing name, so a file made meanwhile stays.
    if (::symlink(QFile::encodeName(absolute).constData(), QFile::encodeName(path).constData()) !=
        0)
    {
        // EEXIST gets its own message. Any other failure reports the system's error text.
        if (errno == EEXIST)
            throw ENodewalkError(
                QStringLiteral("Eine Datei mit dem Namen „%1“ existiert bereits.").arg(name));
        throw ENodewalkError(QStringLiteral("Die Verknüpfung „%1“ konnte nicht angelegt werden: %2")
                                 .arg(name, QString::fromLocal8Bit(std::strerror(errno))));
    }
    return path;
}
