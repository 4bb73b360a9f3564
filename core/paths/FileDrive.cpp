/*
 * Cuts "//server/share" off a network path with two slash searches, e.g. "//srv/docs/a.txt" gives
 * "//srv/docs"; other paths give empty.
 */
#include "core/paths/FileDrive.h"

QString ExtractFileDrive(const QString& pPath)
{
    if (!pPath.startsWith(QLatin1String("//")) || pPath.startsWith(QLatin1String("///")))
        return {};
    const qsizetype serverEnd = pPath.indexOf(u'/', 2);
    if (serverEnd < 0 || serverEnd + 1 >= pPath.size() || pPath[serverEnd + 1] == u'/')
        return {};
    const qsizetype shareEnd = pPath.indexOf(u'/', serverEnd + 1);
    return shareEnd < 0 ? pPath : pPath.left(shareEnd);
}
