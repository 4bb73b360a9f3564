#include "core/paths/TRecentlyUsedPaths.h"

#include "core/files/Files.h"
#include "core/paths/Nodewalk.h"
#include "core/paths/TPath.h"
#include "core/paths/TRecentlyUsedDocuments.h"

#include <QFileInfo>

void TRecentlyUsedPaths::Add(const QString& pPath)
{
    // An empty path names nothing; made canonical it would become the current folder.
    if (pPath.isEmpty())
        return;
    const QString path = TPath::MakeCanonic(pPath);
    // The desktop's recent documents learn of the file too; a list that cannot be written
    // changes nothing here.
    if (FileExists(path))
        TRecentlyUsedDocuments::Add(path);
    TRecentlyUsedStrings::Add(path);
}

void TRecentlyUsedPaths::Delete(const QString& pPath)
{
    if (pPath.isEmpty())
        return;
    TRecentlyUsedStrings::Delete(TPath::MakeCanonic(pPath));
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
