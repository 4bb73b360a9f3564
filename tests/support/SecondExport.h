#pragma once

#include "files/export/TExportClaim.h"
#include "payments/storage/TDatabaseConnection.h"
#include "payments/storage/TQuorSqlQuery.h"
#include "tests/support/WaitUntil.h"

#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QStringList>
#include <QThread>

#include <cerrno>
#include <exception>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

// An export of another process, started while a run of this one stands at a step it cannot
// hurry (the bank's PIN question, the mail program): it asks for the database's export lock as
// every export does, on a lock file of its own, and once it has the lock counts which of pIds
// are still open, which it would write. Whether it had to wait is seen when it asks, so nothing
// depends on timing; the wait itself only ends when the run lets the lock go.
class TSecondExport
{
public:
    TSecondExport(const QString& pDatabaseFile, const QList<qint64>& pIds)
        : fFd(::open(QFile::encodeName(TExportClaim::LockFileOf(pDatabaseFile)).constData(),
                     O_RDWR | O_CREAT | O_CLOEXEC, 0600))
    {
        fWaited = fFd >= 0 && ::flock(fFd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        if (fFd < 0)
            fOpenWhenLocked = QStringLiteral("the lock file cannot be opened");
        else
            fThread = std::thread([this, pDatabaseFile, pIds] { Run(pDatabaseFile, pIds); });
    }
    ~TSecondExport() { Join(); }
    TSecondExport(const TSecondExport&) = delete;
    TSecondExport& operator=(const TSecondExport&) = delete;

    // The lock was taken when it asked: it waited for the run.
    bool Waited() const { return fWaited; }
    // Waits for it to end: the names of pIds open once it had the lock, as "open: 3 7", or what
    // went wrong.
    QString OpenWhenLocked()
    {
        Join();
        return fOpenWhenLocked;
    }

private:
    void Join()
    {
        if (fThread.joinable())
            fThread.join();
    }

    void Run(const QString& pDatabaseFile, const QList<qint64>& pIds)
    {
        QElapsedTimer limit;
        limit.start();
        bool locked = !fWaited;
        while (!locked && limit.elapsed() < cHangLimitMs)
        {
            locked = ::flock(fFd, LOCK_EX | LOCK_NB) == 0;
            if (!locked)
                QThread::msleep(10);
        }
        if (!locked)
            fOpenWhenLocked = QStringLiteral("the lock was never let go");
        else
        {
            try
            {
                TDatabaseConnection connection(pDatabaseFile);
                QStringList open;
                for (const qint64 id : pIds)
                    if (TQuorSqlQuery::SelectValue(connection.Database(),
                                                   QStringLiteral("SELECT Offen FROM Buchungen "
                                                                  "WHERE ID = :id"),
                                                   {{QStringLiteral("id"), id}})
                            .toInt() == 1)
                        open << QString::number(id);
                fOpenWhenLocked = QStringLiteral("open:") +
                                  (open.isEmpty() ? QString() : u' ' + open.join(u' '));
            }
            catch (const std::exception& e)
            {
                fOpenWhenLocked = QString::fromUtf8(e.what());
            }
        }
        ::close(fFd);
    }

    int fFd;
    bool fWaited = false;
    std::thread fThread;
    QString fOpenWhenLocked;
};
