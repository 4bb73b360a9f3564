/*
 * Tries three ways in turn to rename without replacing: renameat2 with RENAME_NOREPLACE, then link
 * followed by unlink, then lstat followed by rename.
 */
#include "core/files/RenameNoReplace.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int RenameNoReplace(const QString& pFrom, const QString& pTo)
{
    const QByteArray from = QFile::encodeName(pFrom);
    const QByteArray to = QFile::encodeName(pTo);
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    // EINVAL or ENOSYS means the flag or the call is not supported, so the fallbacks run; any
    // other error, EEXIST included, is final.
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A second name never replaces one: link fails on a taken name in the same step.
    if (::link(from.constData(), to.constData()) == 0)
    {
        ::unlink(from.constData());
        return 0;
    }
    // Only EPERM, EOPNOTSUPP and EMLINK, which say no link can be made here, go on to the
    // check-then-rename.
    if (errno == EEXIST || (errno != EPERM && errno != EOPNOTSUPP && errno != EMLINK))
        return errno;
    struct stat existing;
    if (::lstat(to.constData(), &existing) == 0)
        return EEXIST;
    return ::rename(from.constData(), to.constData()) == 0 ? 0 : errno;
}
