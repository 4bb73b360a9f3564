#include "core/paths/TRecentlyUsedPaths.h"

#include "core/files/Files.h"

#include <QDir>
#include <QFileInfo>

namespace
{
// Stand-in for the path helpers' canonical form until they are available here.
QString MakeCanonic(const QString& pPath)
{
    if (pPath.isEmpty())
        return pPath;
    if (pPath.startsWith(QLatin1String("//")))
        return u'/' + QDir::cleanPath(pPath);
    return QDir::cleanPath(QFileInfo(pPath).absoluteFilePath());
}

bool IsNetworkPath(const QString& pPath)
{
    return pPath.startsWith(QLatin1String("//"));
}
} // namespace

void TRecentlyUsedPaths::Add(const QString& pPath)
{
    TRecentlyUsedStrings::Add(MakeCanonic(pPath));
}

void TRecentlyUsedPaths::Delete(const QString& pPath)
{
    TRecentlyUsedStrings::Delete(MakeCanonic(pPath));
}

std::shared_ptr<IRecentlyUsedStrings> TRecentlyUsedPaths::Clone() const
{
    return std::make_shared<TRecentlyUsedPaths>(*this);
}

void TRecentlyUsedPaths::AddEntry(const QString& pPath, const QDateTime& pTime)
{
    // Entries read from storage are older than a minute and taken without file-system access.
    const bool fresh = pTime.secsTo(Now()) < 60;
    if (fresh && !IsNetworkPath(pPath) && !pPath.contains(u'*') && !pPath.contains(u'?') &&
        !QFileInfo(pPath).isDir() && !FileExists(pPath))
        return;
    TRecentlyUsedStrings::AddEntry(pPath, pTime);
}
