#pragma once

#include <QList>
#include <QString>

#include <thread>

// How many of this process's open files are pPath.
int OpenCountOf(const QString& pPath);

// Another export of the database, seen from one that waits for the database's export lock: it
// holds the lock, marks some bookings as it would after writing them, and lets the lock go once
// the waiting export has opened the lock file (so it is waiting). The order does not depend on
// timing: the marking happens while the export waits, whatever the machine's load.
class TOtherExport
{
public:
    TOtherExport(const QString& pDatabaseFile, const QList<qint64>& pMarked);
    ~TOtherExport();
    TOtherExport(const TOtherExport&) = delete;
    TOtherExport& operator=(const TOtherExport&) = delete;

    // What went wrong in the other export; empty when it marked its bookings.
    QString Failure();

private:
    void Join();
    void Run(const QString& pDatabaseFile, const QList<qint64>& pMarked);

    QString fLockFile;
    int fFd;
    std::thread fThread;
    QString fFailure;
};
