#pragma once

#include "files/export/TExportClaim.h"

#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

// The export lock of a database, held as another export holds it, on an open file of its own: a
// run of the program, or a claim of this process, waits for it as for another export, until
// Release. Taken before any claim of this process on the database, which it would wait for.
class THeldExportLock
{
public:
    explicit THeldExportLock(const QString& pDatabaseFile)
        : fLockFile(TExportClaim::LockFileOf(pDatabaseFile)),
          fFd(::open(QFile::encodeName(fLockFile).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600))
    {
        EXPECT_GE(fFd, 0);
        EXPECT_EQ(::flock(fFd, LOCK_EX), 0);
    }
    ~THeldExportLock() { Release(); }
    THeldExportLock(const THeldExportLock&) = delete;
    THeldExportLock& operator=(const THeldExportLock&) = delete;

    const QString& LockFile() const { return fLockFile; }
    void Release()
    {
        if (fFd >= 0)
            ::close(fFd);
        fFd = -1;
    }

private:
    QString fLockFile;
    int fFd;
};
