#include "core/paths/TMountTable.h"

#include "core/paths/Nodewalk.h"
#include "core/paths/TQuorPathList.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>

namespace
{
QMutex& SourceLock()
{
    static QMutex lock;
    return lock;
}

QString& SourceFileName()
{
    static QString name;
    return name;
}

// The table escapes blanks, tabs, line feeds and backslashes as three octal digits.
QString Unescape(const QByteArray& pField)
{
    QByteArray out;
    out.reserve(pField.size());
    for (qsizetype i = 0; i < pField.size(); ++i)
    {
        if (pField[i] == '\\' && i + 3 < pField.size())
        {
            bool ok = false;
            const int value = pField.mid(i + 1, 3).toInt(&ok, 8);
            if (ok)
            {
                out.append(static_cast<char>(value));
                i += 3;
                continue;
            }
        }
        out.append(pField[i]);
    }
    return QString::fromUtf8(out);
}

QString WithoutTrailingSlash(QString pPath)
{
    while (pPath.size() > 1 && pPath.endsWith(u'/'))
        pPath.chop(1);
    return pPath;
}
} // namespace

bool TMountEntry::IsNetwork() const
{
    return TMountTable::IsNetworkFileSystem(fFileSystemType);
}

QString TMountEntry::NetworkPath() const
{
    if (!IsNetwork())
        return {};
    QString source = fSource;
    source.replace(u'\\', u'/');
    if (source.startsWith(QLatin1String("//")))
        return WithoutTrailingSlash(source);
    // nfs: "server:/export/path"; a bracketed IPv6 server keeps its brackets out of the name.
    const qsizetype colon =
        source.startsWith(u'[') ? source.indexOf(QLatin1String("]:")) + 1 : source.indexOf(u':');
    if (colon <= 0)
        return {};
    QString server = source.left(colon);
    if (server.startsWith(u'[') && server.endsWith(u']'))
        server = server.mid(1, server.size() - 2);
    QString exportPath = source.mid(colon + 1);
    if (!exportPath.startsWith(u'/'))
        exportPath.prepend(u'/');
    return WithoutTrailingSlash(QLatin1String("//") + server + exportPath);
}

bool TMountTable::IsNetworkFileSystem(const QString& pFileSystemType)
{
    static const QStringList types = {QStringLiteral("cifs"), QStringLiteral("smb3"),
                                      QStringLiteral("smbfs"), QStringLiteral("nfs"),
                                      QStringLiteral("nfs4")};
    return types.contains(pFileSystemType);
}

void TMountTable::SetSourceFile(const QString& pFileName)
{
    QMutexLocker lock(&SourceLock());
    SourceFileName() = pFileName;
}

QString TMountTable::SourceFile()
{
    QMutexLocker lock(&SourceLock());
    if (!SourceFileName().isEmpty())
        return SourceFileName();
    // A test that runs the program itself cannot mount a network share for it: it names a table
    // of its own here, which the program then reads as it reads the kernel's.
    const QString named = qEnvironmentVariable("REMITRA_MOUNT_TABLE");
    return named.isEmpty() ? QStringLiteral("/proc/self/mounts") : named;
}

QList<TMountEntry> TMountTable::Entries()
{
    QList<TMountEntry> result;
    QFile file(SourceFile());
    if (!file.open(QIODevice::ReadOnly))
        return result;
    // /proc files report size 0 and atEnd() is true at once, so read to the end of the data.
    const QByteArray content = file.readAll();
    for (const QByteArray& line : content.split('\n'))
    {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 3)
            continue;
        TMountEntry entry;
        entry.fSource = Unescape(fields[0]);
        entry.fMountPoint = WithoutTrailingSlash(Unescape(fields[1]));
        entry.fFileSystemType = QString::fromLatin1(fields[2]);
        if (entry.fMountPoint.startsWith(u'/'))
            result.append(entry);
    }
    return result;
}

TMountEntry TMountTable::MountOf(const QString& pAbsolutePath)
{
    TMountEntry best;
    if (!pAbsolutePath.startsWith(u'/') || pAbsolutePath.startsWith(QLatin1String("//")))
        return best;
    // Later lines of the table stack over earlier ones on the same mount point.
    for (const TMountEntry& entry : Entries())
        if ((SamePath(pAbsolutePath, entry.fMountPoint) ||
             TQuorPathList::IsSubPathOf(entry.fMountPoint, pAbsolutePath)) &&
            entry.fMountPoint.size() >= best.fMountPoint.size())
            best = entry;
    return best;
}

QString TMountTable::NetworkToLocal(const QString& pNetworkPath)
{
    QString path = pNetworkPath;
    path.replace(u'\\', u'/');
    if (!path.startsWith(QLatin1String("//")))
        return {};
    // Dot segments are resolved within the network path first: "//srv/share/../../etc" must not
    // become the local "/etc" by way of the share's mount point.
    const QString inner = QDir::cleanPath(path.mid(2));
    if (inner == QLatin1String("..") || inner.startsWith(QLatin1String("../")))
        return {};
    path = WithoutTrailingSlash(QStringLiteral("//") + inner);
    TMountEntry best;
    QString bestSource;
    for (const TMountEntry& entry : Entries())
    {
        const QString source = entry.NetworkPath();
        // Server names compare without case, as name resolution does; share paths exactly.
        if (source.isEmpty())
            continue;
        const bool match = path.size() >= source.size() &&
                           path.left(source.size()).compare(source, Qt::CaseInsensitive) == 0 &&
                           (path.size() == source.size() || path[source.size()] == u'/');
        if (match && source.size() > bestSource.size())
        {
            best = entry;
            bestSource = source;
        }
    }
    if (bestSource.isEmpty())
        return {};
    const QString rest = path.mid(bestSource.size());
    if (best.fMountPoint == QLatin1String("/"))
        return rest.isEmpty() ? QStringLiteral("/") : rest;
    return best.fMountPoint + rest;
}

QString TMountTable::LocalToNetwork(const QString& pLocalPath)
{
    const TMountEntry entry = MountOf(pLocalPath);
    const QString source = entry.NetworkPath();
    if (source.isEmpty())
        return {};
    const QString rest = entry.fMountPoint == QLatin1String("/")
                             ? pLocalPath.mid(1)
                             : pLocalPath.mid(entry.fMountPoint.size() + 1);
    return rest.isEmpty() ? source : source + u'/' + rest;
}
