/*
 * Simulates a second export that already holds the database's export lock while the export under
 * test waits for it. The constructor takes an exclusive flock on the lock file and starts a
 * thread. The thread polls this process's open files until the lock file is open twice, marks the
 * given bookings through its own database connection, then closes its descriptor, which lets the
 * lock go. Failure() and the destructor both join that thread first, so its result is complete
 * before it is read.
 */
#include "tests/files/export/OtherExport.h"

#include "files/export/TExportClaim.h"
#include "payments/storage/TDatabaseConnection.h"
#include "payments/storage/TQuorSqlQuery.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>

#include <exception>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

// Each entry of /proc/self/fd is a link to an open file, so pPath must be written as the link
// names it to be counted.
int OpenCountOf(const QString& pPath)
{
    const QString fds = QStringLiteral("/proc/self/fd");
    int count = 0;
    for (const QString& fd : QDir(fds).entryList(QDir::Files | QDir::System))
        if (QFileInfo(fds + u'/' + fd).symLinkTarget() == pPath)
            ++count;
    return count;
}

// fFd's initializer reads fLockFile, which works only because fLockFile is declared before fFd in
// the class.
TOtherExport::TOtherExport(const QString& pDatabaseFile, const QList<qint64>& pMarked)
    : fLockFile(TExportClaim::LockFileOf(pDatabaseFile)),
      fFd(::open(QFile::encodeName(fLockFile).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600))
{
    EXPECT_GE(fFd, 0);
    EXPECT_EQ(::flock(fFd, LOCK_EX), 0);
    // The thread starts only once the lock is held. It copies the path and ids, since the caller's
    // arguments may be gone while it runs.
    fThread = std::thread([this, pDatabaseFile, pMarked] { Run(pDatabaseFile, pMarked); });
}

TOtherExport::~TOtherExport()
{
    Join();
}

QString TOtherExport::Failure()
{
    // Joining before the read makes the thread's write to fFailure visible here.
    Join();
    return fFailure;
}

void TOtherExport::Join()
{
    if (fThread.joinable())
        fThread.join();
}

void TOtherExport::Run(const QString& pDatabaseFile, const QList<qint64>& pMarked)
{
    // Far longer than getting there takes on a loaded machine: matters only when it hangs.
    QElapsedTimer limit;
    limit.start();
    // One count is this object's own descriptor; a second means the export under test has opened
    // the lock file and is blocked on it.
    while (OpenCountOf(fLockFile) < 2 && limit.elapsed() < 300000)
        QThread::msleep(10);
    if (OpenCountOf(fLockFile) < 2)
    {
        fFailure = QStringLiteral("the export never waited for the lock");
    }
    else
    {
        // Every path through Run, including the timeout and a failed update, reaches the close
        // that releases the lock.
        try
        {
            TDatabaseConnection connection(pDatabaseFile);
            for (const qint64 id : pMarked)
                TQuorSqlQuery::Execute(connection.Database(),
                                       QStringLiteral("UPDATE Buchungen SET Offen = 0 WHERE "
                                                      "ID = :id"),
                                       {{QStringLiteral("id"), id}});
        }
        catch (const std::exception& e)
        {
            fFailure = QString::fromUtf8(e.what());
        }
    }
    ::close(fFd);
}
