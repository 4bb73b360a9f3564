/*
 * Maps errno values onto the library's Windows error codes, folding several onto one code where
 * that domain draws no finer line. EROFS and EISDIR become access denied like EACCES, and ENOSPC
 * and EDQUOT both become 112.
 */
#include "core/errors/ErrnoToWinError.h"

#include <cerrno>

quint32 ErrnoToWinError(int pErrno)
{
    switch (pErrno)
    {
    case 0:
        return WinError::cSuccess;
    case ENOENT:
        return WinError::cFileNotFound;
    case ENOTDIR:
        return WinError::cPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return WinError::cAccessDenied;
    case EMFILE:
    case ENFILE:
        return 4;
    case ENOMEM:
        return 8;
    case EXDEV:
        return 17;
    case EBUSY:
    case ETXTBSY:
        return WinError::cSharingViolation;
    case EEXIST:
        return 80;
    case EINVAL:
        return WinError::cInvalidParameter;
    case ENOSPC:
    case EDQUOT:
        return 112;
    case ENAMETOOLONG:
        return 206;
    case ENOTEMPTY:
        return 145;
    // Anything unlisted becomes 1, which SysErrorMessage words as "Invalid function.".
    default:
        return 1;
    }
}
