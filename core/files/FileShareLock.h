#pragma once

#include <QtGlobal>

// Sharing modes among the program's own opens of a file. Windows refuses an open that another
// open's sharing mode forbids (error 32); here every open of the file stream takes shared
// open-file-description locks on four bytes far beyond any data (read access, write access, deny
// read, deny write) and tests the opposite bytes first. Other programs do not take these locks,
// so only the program's own opens see each other; a file system without locks allows everything.
namespace FileShareLock
{
// The deny flags of a stream mode's sharing bits: compatible (0) and exclusive (0x10) deny both,
// 0x20 denies writing, 0x30 denies reading, 0x40 denies nothing.
void DenyFromShareMode(quint16 pMode, bool& pDenyRead, bool& pDenyWrite);

// Takes the locks of an open on pFd; 32 when another open conflicts, else 0. The locks live on
// pLockHandle, a second descriptor of the file that the caller closes together with pFd (-1 when
// none could be opened or on a conflict).
quint32 Acquire(int pFd, bool pRead, bool pWrite, bool pDenyRead, bool pDenyWrite,
                int& pLockHandle);
} // namespace FileShareLock
