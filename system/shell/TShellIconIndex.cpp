/*
 * Hands out icon indexes from one process-wide table, created on first use and guarded by a single
 * mutex: names grows in the order names are first asked and indexes maps each name back to its
 * position, so the two always agree.
 */
#include "system/shell/TShellIconIndex.h"

#include <QHash>
#include <QMutex>
#include <QStringList>

namespace
{
struct TIndex
{
    QMutex lock;
    QHash<QString, int> indexes;
    QStringList names;
};

TIndex& Index()
{
    static TIndex index;
    return index;
}
} // namespace

int TShellIconIndex::IndexOf(const QString& pIconName)
{
    // An empty name gets -1 and is never stored.
    if (pIconName.isEmpty())
        return -1;
    TIndex& index = Index();
    QMutexLocker lock(&index.lock);
    const auto found = index.indexes.constFind(pIconName);
    if (found != index.indexes.constEnd())
        return found.value();
    const int next = static_cast<int>(index.names.size());
    index.names.append(pIconName);
    index.indexes.insert(pIconName, next);
    return next;
}

QString TShellIconIndex::NameOf(int pIndex)
{
    TIndex& index = Index();
    QMutexLocker lock(&index.lock);
    return pIndex >= 0 && pIndex < index.names.size() ? index.names.at(pIndex) : QString();
}

int TShellIconIndex::Count()
{
    TIndex& index = Index();
    QMutexLocker lock(&index.lock);
    return static_cast<int>(index.names.size());
}
