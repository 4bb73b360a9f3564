#pragma once

#include "core/rtl/Currency.h"
#include "payments/storage/TransactionExecuteType.h"

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

class TDatamodBookings;
class TRecordSet;

// What makes a payment leave once. While a claim lives, it holds its database's export lock (a
// lock file beside the database, shared by every process), so no two exports select, write and
// mark the same open bookings. Bank files are written under hidden names beside their targets;
// Commit marks the bookings and records the files in one transaction and only then renames the
// files into place. A run killed between the commit and the rename leaves recorded files that the
// next claim on the database puts in place, or reports as missing. Each hidden name is written
// into the lock file before its file is written, so that a run killed while writing leaves the
// name of its half-written file behind: the next start of the program removes it
// (RemoveAbandoned), and the next export into the folder in any case.
//
// A file is put in place without replacing anything, except the very file the user saw at the
// target and agreed to replace: other runs, databases and accounts may write the same name
// meanwhile. A file that cannot take its name goes under a free name beside it ("sepa (2).xml").
//
// User-interface thread only. Claims on one database in one process share the lock.
class TExportClaim
{
public:
    // A file as it was when the user agreed to replace it.
    struct TSeenFile
    {
        quint64 Device = 0;
        quint64 Inode = 0;
        qint64 Size = 0;
        // Last modification, nanoseconds since the epoch.
        qint64 Modified = 0;
        bool operator==(const TSeenFile&) const = default;
    };

    // A file staged for Commit.
    struct TFile
    {
        QString Target;
        QString Staging;
        int BookingCount = 0;
        Currency ControlSum;
    };

    // Takes the lock of pConnection's database file, waiting for another export to end for at
    // most pWaitSeconds (-1: WaitSeconds()); then settles what an interrupted export left. The
    // marking of Commit waits as long for another program's write to the database. Without a
    // database file (an invalid or in-memory connection) nothing is locked or recorded. While it
    // waits, IExportClaimWait tells the user. Raises EExportPredictableException, with the exit
    // code set, when the lock stays taken or a file of an interrupted export is missing, and
    // EExportCancelledException (exit code 1) when the user gives up waiting.
    explicit TExportClaim(const QSqlDatabase& pConnection, int pWaitSeconds = -1);
    // Removes staged files that were not committed and releases the lock.
    ~TExportClaim();
    TExportClaim(const TExportClaim&) = delete;
    TExportClaim& operator=(const TExportClaim&) = delete;

    // The hidden name beside pTarget a writer writes to. Raises EExportPredictableException (exit
    // code 501) when pTarget exists and is no regular file: a device, pipe, socket, folder or
    // symbolic link is never written through.
    QString Stage(const QString& pTarget);
    // The files the user agreed to replace, as Seen took them when asked: Commit replaces these
    // very files and nothing else.
    void AllowReplacing(const QHash<QString, TSeenFile>& pSeen) { fReplaceable = pSeen; }
    // Marks pIds (with pDatamod; none marks nothing) and records pFiles in one transaction, then
    // renames the files into place and answers the names they lie under, in pFiles' order: a
    // file whose target is taken by anything but what AllowReplacing names goes under a free
    // name beside it, and the user is told (exit code 1). pOnlyOpen refuses the marking when any
    // booking is no longer open. Raises EExportPredictableException (exit code 1) when the marking
    // fails, after removing the files, or when a committed file cannot be put in place at all.
    // pMeanwhile, when given, completes the files while the bookings are marked: it runs before
    // pFiles is read and must not use the database; when it raises, nothing is marked or placed
    // and its exception is passed on. pWalked, when given, is the walked set the bookings were
    // read from (see TDatamodBookings::MarkExported).
    QStringList Commit(TDatamodBookings* pDatamod, const QList<qint64>& pIds,
                       TransactionExecuteType pType, bool pOnlyOpen, const QString& pAccount,
                       const QList<TFile>& pFiles, const std::function<void()>& pMeanwhile = {},
                       TRecordSet* pWalked = nullptr);
    // Removes every staged file not committed yet.
    void Discard();

    // Raises EExportPredictableException (exit code 501) naming why pTarget cannot be written:
    // its name or path is longer than the file system takes, or it is no regular file.
    static void CheckTarget(const QString& pTarget);
    // Raises EExportPredictableException (exit code 501) when pTarget's name or path is longer
    // than its folder's file system takes.
    static void CheckName(const QString& pTarget);
    // A file name as its stem and its extension with the dot ("pay.xml": "pay", ".xml"); a name
    // without a dot, or with one only at its start, has no extension. The names a run gives
    // beside a target ("pay (2).xml", "pay (sofort).xml") are made from these.
    static std::pair<QString, QString> StemAndExtension(const QString& pFileName);
    // Empty when files can be created in pFolder (which is created when missing; a network
    // folder below its share's mount point); else the reason in the user's words, naming pFolder
    // as given.
    static QString FolderProblem(const QString& pFolder);
    // A note on a full disk when the file system of pFolder has (almost) no space left; empty
    // otherwise. Appended to a failed write, whose own text rarely says so.
    static QString DiskFullNote(const QString& pFolder);
    // How long an export waits for another export or another program's write: a minute, the
    // time an import of a large file takes; REMITRA_EXPORT_WAIT_SECONDS sets another.
    static int WaitSeconds();
    // The lock file of a database file.
    static QString LockFileOf(const QString& pDatabaseFile);
    // The part of every hidden name staged under pLockFile's database.
    static QString StagingMarkOf(const QString& pLockFile);
    // Removes the hidden files that runs of pConnection's database killed while writing them
    // left behind, as its lock file names them; called at every start once the program has
    // connected its database. Only plain files whose names carry the database's mark are
    // removed, never a file a committed export still has to put in place, and nothing while
    // another export of the database holds its lock. Reads the database only when the lock file
    // names such files, never writes to it, and never raises: what cannot be removed now stays
    // named for a later start.
    static void RemoveAbandoned(const QSqlDatabase& pConnection);
    // What lies at each of pTargets that exists now, by absolute path: taken when the user is
    // asked whether to replace them.
    static QHash<QString, TSeenFile> Seen(const QStringList& pTargets);

private:
    // Raises EExportPredictableException when a file of pFiles could not be put in place: its
    // name is too long, its folder may not be written (501), or it is missing (1). Checked
    // before the bookings are marked for good.
    static void CheckPlaceable(const QList<TFile>& pFiles);
    void Acquire(int pWaitSeconds);
    void Release();
    // Puts in place, or reports, the files an interrupted export committed.
    void SettleInterrupted();
    // Part of every staged name of this database.
    QString StagingMark() const { return StagingMarkOf(fLockFile); }

    QSqlDatabase fConnection;
    int fWaitSeconds = 60;
    QString fLockFile;
    bool fLocked = false;
    QStringList fStaged;
    QHash<QString, TSeenFile> fReplaceable;
    // Staged files of interrupted commits that could not be put in place yet: never removed.
    QStringList fKeep;
};
