// The DFS part of the link helpers: which storage a DFS link of a mounted share leads to.
#include "core/files/FileCopy.h"

#include "core/paths/TMountTable.h"

#include <QFile>
#include <QStringList>

namespace
{
QString& CacheFile()
{
    static QString file;
    return file;
}

// "\corp\dfs\Link" (the cache writes one leading backslash, a referral two) to "//corp/dfs/Link".
QString NetworkForm(QString pPath)
{
    pPath.replace(u'\\', u'/');
    while (pPath.startsWith(u'/'))
        pPath.remove(0, 1);
    while (pPath.endsWith(u'/'))
        pPath.chop(1);
    return pPath.isEmpty() ? QString() : QStringLiteral("//") + pPath;
}

// The cache lists each referral as "cache entry: path=<path>,type=...,..." followed by one line
// per target, indented by two blanks: "  \server\share[\path][ (target hint)]".
QString FirstTargetInCache(const QString& pNetworkPath, const QString& pCache)
{
    static const QString entryStart = QStringLiteral("cache entry: path=");
    bool inEntry = false;
    for (const QString& line : pCache.split(u'\n'))
    {
        if (line.startsWith(entryStart))
        {
            const QString path = line.mid(entryStart.size()).section(u',', 0, 0);
            inEntry = NetworkForm(path).compare(pNetworkPath, Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inEntry || !line.startsWith(QLatin1String("  ")))
            continue;
        const QString target = line.trimmed().section(QLatin1Char(' '), 0, 0);
        const QStringList parts = NetworkForm(target).mid(2).split(u'/');
        if (parts.size() >= 2 && !parts.at(0).isEmpty() && !parts.at(1).isEmpty())
            return QStringLiteral("//") + parts.at(0) + u'/' + parts.at(1);
    }
    return {};
}
} // namespace

void SetDfsCacheFile(const QString& pFileName)
{
    CacheFile() = pFileName;
}

QString GetDfsTarget(const QString& pPath)
{
    if (pPath.isEmpty())
        return {};
    // A link is known to the cache by its network path; a local path is one only below a
    // mounted share.
    const QString network =
        NetworkForm(pPath.startsWith(QLatin1String("//")) ? pPath
                                                            : TMountTable::LocalToNetwork(pPath));
    if (network.isEmpty())
        return {};
    QFile cache(CacheFile().isEmpty() ? QStringLiteral("/proc/fs/cifs/dfscache") : CacheFile());
    if (!cache.open(QIODevice::ReadOnly))
        return {};
    return FirstTargetInCache(network, QString::fromUtf8(cache.readAll()));
}
