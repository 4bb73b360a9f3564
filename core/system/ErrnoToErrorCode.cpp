/*
 * Translates an errno value into the Windows-style code the library reports: related errno values
 * share one code (EACCES and EPERM both give 5), 0 stays 0, and every unlisted value gives 1.
 */
#include "core/system/ErrnoToErrorCode.h"

#include <cerrno>

quint32 ErrnoToErrorCode(int pErrno)
{
    switch (pErrno)
    {
    case 0:
        return 0;
    case ENOENT:
        return 2;
    case ENOTDIR:
        return 3;
    case EMFILE:
    case ENFILE:
        return 4;
    case EACCES:
    case EPERM:
        return 5;
    case ENOMEM:
        return 8;
    case EXDEV:
        return 17;
    case EROFS:
        return 19;
    case EBUSY:
    case ETXTBSY:
        return 32;
    case EEXIST:
        return 80;
    case EINVAL:
        return 87;
    case ENOSPC:
    case EDQUOT:
        return 112;
    case ENOTEMPTY:
        return 145;
    case ENAMETOOLONG:
        return 206;
    default:
        return 1; // Invalid function: no closer code
    }
}
