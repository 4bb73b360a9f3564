#include "core/files/FileShareLock.h"

#include "core/errors/ErrnoToWinError.h"

#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <unistd.h>

#include <QByteArray>

namespace
{
// Far beyond any real data, so that the locks never meet byte-range locks on content.
constexpr off_t cLockBase = std::numeric_limits<off_t>::max() - 16;

enum TShareByte : off_t
{
    sbRead,
    sbWrite,
    sbDenyRead,
    sbDenyWrite
};

// True when another open holds the byte: a write lock on it is refused. Probed by taking and
// dropping the lock, which works where querying locks is not supported.
bool IsHeld(int pFd, TShareByte pByte)
{
    struct flock probe = {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = cLockBase + pByte;
    probe.l_len = 1;
    if (::fcntl(pFd, F_OFD_SETLK, &probe) != 0)
        return errno == EAGAIN || errno == EACCES;
    probe.l_type = F_UNLCK;
    ::fcntl(pFd, F_OFD_SETLK, &probe);
    return false;
}

void Hold(int pFd, TShareByte pByte)
{
    struct flock lock = {};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = cLockBase + pByte;
    lock.l_len = 1;
    ::fcntl(pFd, F_OFD_SETLK, &lock);
}
} // namespace

void FileShareLock::DenyFromShareMode(quint16 pMode, bool& pDenyRead, bool& pDenyWrite)
{
    switch (pMode & 0xF0)
    {
    case 0x20:
        pDenyRead = false;
        pDenyWrite = true;
        return;
    case 0x30:
        pDenyRead = true;
        pDenyWrite = false;
        return;
    case 0x40:
        pDenyRead = false;
        pDenyWrite = false;
        return;
    default:
        pDenyRead = true;
        pDenyWrite = true;
    }
}

quint32 FileShareLock::Acquire(int pFd, bool pRead, bool pWrite, bool pDenyRead, bool pDenyWrite,
                               int& pLockHandle)
{
    // Locks need a descriptor that may both read and write, whatever the open itself may do;
    // a reopened one serves, and a file this user may only read is locked for reading only.
    const QByteArray self = QByteArray("/proc/self/fd/") + QByteArray::number(pFd);
    pLockHandle = ::open(self.constData(), O_RDWR | O_CLOEXEC);
    if (pLockHandle < 0)
        pLockHandle = ::open(self.constData(), O_RDONLY | O_CLOEXEC);
    if (pLockHandle < 0)
        return WinError::cSuccess;
    pFd = pLockHandle;
    if ((pRead && IsHeld(pFd, sbDenyRead)) || (pWrite && IsHeld(pFd, sbDenyWrite)) ||
        (pDenyRead && IsHeld(pFd, sbRead)) || (pDenyWrite && IsHeld(pFd, sbWrite)))
    {
        ::close(pLockHandle);
        pLockHandle = -1;
        return WinError::cSharingViolation;
    }
    if (pRead)
        Hold(pFd, sbRead);
    if (pWrite)
        Hold(pFd, sbWrite);
    if (pDenyRead)
        Hold(pFd, sbDenyRead);
    if (pDenyWrite)
        Hold(pFd, sbDenyWrite);
    return WinError::cSuccess;
}
