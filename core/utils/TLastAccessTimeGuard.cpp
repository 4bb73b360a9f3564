/*
 * Uses POSIX stat and utimensat on the native path to take a file's access time at construction
 * and write it back at destruction.
 */
#include "core/utils/TLastAccessTimeGuard.h"

#include "core/files/FileApiPath.h"

#include <QFile>

#include <fcntl.h>

TLastAccessTimeGuard::TLastAccessTimeGuard(const QString& pPath, bool pKeep)
{
    if (!pKeep || pPath.isEmpty())
        return;
    fPath = NativePath(pPath);
    struct stat info
    {
    };
    if (stat(fPath.constData(), &info) != 0)
        return;
    fAccessTime = info.st_atim;
    fKept = true;
}

TLastAccessTimeGuard::~TLastAccessTimeGuard()
{
    if (!fKept)
        return;
    struct stat info
    {
    };
    if (stat(fPath.constData(), &info) != 0)
        return;
    if (info.st_atim.tv_sec == fAccessTime.tv_sec && info.st_atim.tv_nsec == fAccessTime.tv_nsec)
        return;
    // UTIME_OMIT leaves the modification time as it is, so only the access time is set back.
    const struct timespec times[2] = {fAccessTime, {0, UTIME_OMIT}};
    utimensat(AT_FDCWD, fPath.constData(), times, 0);
}
