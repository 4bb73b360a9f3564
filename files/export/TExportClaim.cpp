#include "files/export/TExportClaim.h"

#include "core/cmdline/TExitCode.h"
#include "core/files/Directory.h"
#include "core/log/TCommonMessageManager.h"
#include "core/utils/TDialog.h"
#include "files/export/EExportException.h"
#include "payments/storage/EDatabaseError.h"
#include "payments/storage/TDatamodBookings.h"
#include "payments/storage/TExportedFilesStore.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <utility>

namespace
{
struct TLockEntry
{
    int Fd = -1;
    int Count = 0;
};

// The export locks this process holds, by lock file: flock belongs to an open file, so a second
// open in the same process would wait for itself.
QHash<QString, TLockEntry>& HeldLocks()
{
    static QHash<QString, TLockEntry> locks;
    return locks;
}

[[noreturn]] void Fail(const QString& pMessage, int pExitCode)
{
    TExitCode::Set(pExitCode);
    throw EExportPredictableException(pMessage);
}

QString SumText(Currency pSum)
{
    return pSum.ToString(u',', u'.', 2) + QStringLiteral(" EUR");
}

bool Exists(const QString& pPath)
{
    struct stat info;
    return ::lstat(QFile::encodeName(pPath).constData(), &info) == 0;
}

// Makes a rename durable: the folder's entry is written, not only the file.
void SyncFolder(const QString& pFolder)
{
    const int fd = ::open(QFile::encodeName(pFolder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

QString FolderOf(const QString& pPath)
{
    return QFileInfo(pPath).absolutePath();
}
} // namespace

TExportClaim::TExportClaim(const QSqlDatabase& pConnection, int pWaitSeconds)
    : fConnection(pConnection)
{
    const QString database = fConnection.isValid() ? fConnection.databaseName() : QString();
    if (database.isEmpty() || database == QLatin1String(":memory:") ||
        database.startsWith(QLatin1String("file::memory:")))
        return;
    fLockFile = LockFileOf(database);
    Acquire(pWaitSeconds);
    try
    {
        SettleInterrupted();
    }
    catch (...)
    {
        Release();
        throw;
    }
}

TExportClaim::~TExportClaim()
{
    Discard();
    Release();
}

QString TExportClaim::LockFileOf(const QString& pDatabaseFile)
{
    return pDatabaseFile + QStringLiteral(".export-lock");
}

void TExportClaim::Acquire(int pWaitSeconds)
{
    TLockEntry& entry = HeldLocks()[fLockFile];
    if (entry.Count > 0)
    {
        ++entry.Count;
        fLocked = true;
        return;
    }
    const int fd =
        ::open(QFile::encodeName(fLockFile).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
    {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        HeldLocks().remove(fLockFile);
        Fail(QStringLiteral("Die Sperrdatei \"%1\" der Datenbank kann nicht angelegt werden (%2). "
                            "Bitte prüfen Sie die Schreibrechte im Datenbankverzeichnis.")
                 .arg(fLockFile, reason),
             1);
    }
    // Polled rather than blocking, so that a run never hangs for good behind a stuck export.
    const qint64 deadline = QDateTime::currentMSecsSinceEpoch() + qint64(pWaitSeconds) * 1000;
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0)
    {
        if ((errno != EWOULDBLOCK && errno != EINTR) ||
            QDateTime::currentMSecsSinceEpoch() >= deadline)
        {
            ::close(fd);
            HeldLocks().remove(fLockFile);
            Fail(
                QStringLiteral("Ein anderer Export aus dieser Datenbank läuft gerade. Bitte warten "
                               "Sie, bis er beendet ist, und starten Sie den Vorgang dann "
                               "erneut."),
                1);
        }
        QThread::msleep(50);
    }
    entry.Fd = fd;
    entry.Count = 1;
    fLocked = true;
}

void TExportClaim::Release()
{
    if (!fLocked)
        return;
    fLocked = false;
    auto it = HeldLocks().find(fLockFile);
    if (it == HeldLocks().end() || --it->Count > 0)
        return;
    // Closing the file releases the lock.
    ::close(it->Fd);
    HeldLocks().erase(it);
}

void TExportClaim::SettleInterrupted()
{
    const TExportedFilesStore store(fConnection);
    QList<TExportedFile> staged;
    try
    {
        store.EnsureTable();
        staged = store.Staged();
    }
    catch (const EDatabaseError& e)
    {
        Fail(QStringLiteral("Die Liste der exportierten Dateien kann nicht gelesen werden: %1\r\n"
                            "Bitte starten Sie den Export erneut, wenn die Datenbank wieder "
                            "erreichbar ist.")
                 .arg(e.Message()),
             1);
    }
    QStringList placed;
    QStringList lost;
    for (const TExportedFile& file : std::as_const(staged))
    {
        const QString facts = QStringLiteral("\"%1\" (%2 Buchungen, Summe %3, erstellt am %4)")
                                  .arg(file.FileName)
                                  .arg(file.BookingCount)
                                  .arg(SumText(file.ControlSum),
                                       file.Created.toString(QStringLiteral("dd.MM.yyyy HH:mm")));
        TExportedFilesStore::TState state = TExportedFilesStore::efsPlaced;
        if (Exists(file.StagingName))
        {
            if (::rename(QFile::encodeName(file.StagingName).constData(),
                         QFile::encodeName(file.FileName).constData()) == 0)
            {
                SyncFolder(FolderOf(file.FileName));
                placed << facts;
            }
            else
            {
                lost << facts + QStringLiteral(": liegt noch unter \"%1\" (%2)")
                                    .arg(file.StagingName,
                                         QString::fromLocal8Bit(std::strerror(errno)));
                fKeep << file.StagingName;
                continue;
            }
        }
        else if (!Exists(file.FileName))
        {
            state = TExportedFilesStore::efsLost;
            lost << facts;
        }
        // Put in place before the run was stopped: nothing to say.
        try
        {
            store.SetState(file.Id, state);
        }
        catch (const EDatabaseError& e)
        {
            TCommonMessageManager::WriteError(QStringLiteral("TExportClaim.SettleInterrupted"), e);
        }
    }
    if (!placed.isEmpty())
        TDialog::Show(
            QStringLiteral("Ein früherer Export wurde abgebrochen, nachdem seine Buchungen als "
                           "getätigt markiert waren. Seine Datei wurde jetzt an ihren Platz "
                           "gelegt:\r\n%1\r\nBitte reichen Sie diese Datei bei der Bank ein, "
                           "falls das nicht schon geschehen ist.")
                .arg(placed.join(QStringLiteral("\r\n"))),
            dtWarning, {dbOk}, drOk);
    if (!lost.isEmpty())
        Fail(QStringLiteral("Ein früherer Export wurde abgebrochen, nachdem seine Buchungen als "
                            "getätigt markiert waren, und seine Datei fehlt:\r\n%1\r\nBitte prüfen "
                            "Sie, ob diese Zahlungen die Bank erreicht haben; sonst schreiben Sie "
                            "die Buchungen aus der Historie erneut. Diese Meldung erscheint nur "
                            "einmal.")
                 .arg(lost.join(QStringLiteral("\r\n"))),
             1);
}

void TExportClaim::CheckTarget(const QString& pTarget)
{
    struct stat info;
    if (::lstat(QFile::encodeName(pTarget).constData(), &info) != 0)
        return;
    QString kind;
    if (S_ISREG(info.st_mode))
        return;
    if (S_ISLNK(info.st_mode))
        kind = QStringLiteral("eine symbolische Verknüpfung");
    else if (S_ISDIR(info.st_mode))
        kind = QStringLiteral("ein Ordner");
    else if (S_ISFIFO(info.st_mode))
        kind = QStringLiteral("eine Pipe (FIFO)");
    else if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode))
        kind = QStringLiteral("ein Gerät");
    else
        kind = QStringLiteral("keine gewöhnliche Datei");
    Fail(QStringLiteral("Das Ziel \"%1\" ist %2. Bankdateien werden nur als gewöhnliche Dateien "
                        "geschrieben; bitte wählen Sie einen anderen Dateinamen.")
             .arg(pTarget, kind),
         501);
}

QString TExportClaim::FolderProblem(const QString& pFolder)
{
    if (pFolder.isEmpty())
        return QStringLiteral("Es wurde kein Zielverzeichnis angegeben.");
    const QByteArray folder = QFile::encodeName(pFolder);
    struct stat info;
    if (::stat(folder.constData(), &info) == 0 && !S_ISDIR(info.st_mode))
        return QStringLiteral("\"%1\" ist kein Verzeichnis.").arg(pFolder);
    if (!DirectoryExists(pFolder))
    {
        errno = 0;
        if (!ForceDirectories(pFolder))
        {
            const int error = errno;
            if (error == EACCES || error == EPERM || error == EROFS)
                return QStringLiteral("Das Zielverzeichnis \"%1\" fehlt und kann nicht angelegt "
                                      "werden: Es fehlen die Schreibrechte im übergeordneten "
                                      "Verzeichnis.")
                    .arg(pFolder);
            if (error == ENOSPC)
                return QStringLiteral("Das Zielverzeichnis \"%1\" fehlt und kann nicht angelegt "
                                      "werden: Der Datenträger ist voll.")
                    .arg(pFolder);
            return QStringLiteral("Das Zielverzeichnis \"%1\" fehlt und kann nicht angelegt "
                                  "werden%2.")
                .arg(pFolder, error ? QStringLiteral(" (") +
                                          QString::fromLocal8Bit(std::strerror(error)) +
                                          QStringLiteral(")")
                                    : QString());
        }
    }
    if (::access(folder.constData(), W_OK | X_OK) != 0)
        return QStringLiteral("Im Zielverzeichnis \"%1\" fehlen Ihnen die Schreibrechte. Bitte "
                              "wählen Sie ein Verzeichnis, in dem Sie Schreibrechte besitzen.")
            .arg(pFolder);
    return {};
}

QString TExportClaim::DiskFullNote(const QString& pFolder)
{
    struct statvfs info;
    if (::statvfs(QFile::encodeName(pFolder).constData(), &info) != 0)
        return {};
    // Less than a few blocks left: a bank file does not fit.
    if (quint64(info.f_bavail) * info.f_frsize >= 64 * 1024)
        return {};
    return QStringLiteral("Der Datenträger mit dem Verzeichnis \"%1\" ist voll. Bitte schaffen "
                          "Sie Platz oder wählen Sie ein anderes Verzeichnis.")
        .arg(pFolder);
}

QString TExportClaim::StagingMark() const
{
    // Names the database, so that a leftover is only ever removed under the lock that was held
    // while it was written.
    return QStringLiteral(".remitra-part-") +
           QString::fromLatin1(
               QCryptographicHash::hash(fLockFile.toUtf8(), QCryptographicHash::Sha1)
                   .toHex()
                   .left(8));
}

QString TExportClaim::Stage(const QString& pTarget)
{
    CheckTarget(pTarget);
    const QFileInfo target(pTarget);
    const QString mark = StagingMark();
    // What a killed run of this database left here: the lock is ours, so none of it is being
    // written; a file an interrupted commit still needs is kept.
    const QDir folder = target.absoluteDir();
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System))
    {
        const QString path = folder.filePath(name);
        if (name.startsWith(u'.') && name.contains(mark) && !fStaged.contains(path) &&
            !fKeep.contains(path))
            QFile::remove(path);
    }
    const QString staging =
        folder.filePath(QLatin1Char('.') + target.fileName() + QLatin1Char('.') +
                        QString::number(QCoreApplication::applicationPid()) + QLatin1Char('-') +
                        QString::number(QRandomGenerator::global()->generate(), 36) + mark);
    fStaged << staging;
    return staging;
}

void TExportClaim::Discard()
{
    for (const QString& staging : std::as_const(fStaged))
        if (Exists(staging))
            QFile::remove(staging);
    fStaged.clear();
}

void TExportClaim::Commit(TDatamodBookings* pDatamod, const QList<qint64>& pIds,
                          TransactionExecuteType pType, bool pOnlyOpen, const QString& pAccount,
                          const QList<TFile>& pFiles, const std::function<void()>& pMeanwhile)
{
    QList<qint64> records;
    const bool record = fLocked && pDatamod;
    if (!pDatamod && pMeanwhile)
        pMeanwhile();
    if (pDatamod)
    {
        try
        {
            const TExportedFilesStore store(pDatamod->Connection());
            const QDateTime now = QDateTime::currentDateTime();
            pDatamod->MarkExported(pIds, pType, pOnlyOpen, [&] {
                if (!record)
                    return;
                for (const TFile& file : pFiles)
                    records << store.Add({0, QFileInfo(file.Target).absoluteFilePath(),
                                          file.Staging, pAccount, now, file.BookingCount,
                                          file.ControlSum});
            }, pMeanwhile);
        }
        catch (const EDatabaseError& e)
        {
            Discard();
            TCommonMessageManager::WriteError(QStringLiteral("TExportClaim.Commit"), e);
            Fail(QStringLiteral("Es ist ein Fehler beim Markieren der Buchungen als getätigt "
                                "aufgetreten:\r\n%1\r\nEs wurde keine Datei abgelegt und keine "
                                "Buchung markiert; die Buchungen sind weiterhin offen. Bitte "
                                "beheben Sie die Ursache (etwa eine von einem anderen Programm "
                                "gesperrte Datenbank oder einen vollen Datenträger) und starten "
                                "Sie den Export erneut.")
                     .arg(e.DriverText().isEmpty() ? e.Message() : e.DriverText()),
                 1);
        }
    }
    QStringList failed;
    for (qsizetype i = 0; i < pFiles.size(); ++i)
    {
        const TFile& file = pFiles.at(i);
        if (::rename(QFile::encodeName(file.Staging).constData(),
                     QFile::encodeName(file.Target).constData()) != 0)
        {
            failed << QStringLiteral("\"%1\" (liegt unter \"%2\"): %3")
                          .arg(file.Target, file.Staging,
                               QString::fromLocal8Bit(std::strerror(errno)));
            continue;
        }
        fStaged.removeAll(file.Staging);
        SyncFolder(FolderOf(file.Target));
        if (i >= records.size())
            continue;
        try
        {
            TExportedFilesStore(pDatamod->Connection())
                .SetState(records.at(i), TExportedFilesStore::efsPlaced);
        }
        catch (const EDatabaseError& e)
        {
            // The file is in place; the next claim finds the record and only settles it.
            TCommonMessageManager::WriteError(QStringLiteral("TExportClaim.Commit"), e);
        }
    }
    if (failed.isEmpty())
        return;
    if (!pDatamod)
        Fail(QStringLiteral("Die Datei konnte nicht an ihren Platz gelegt werden:\r\n%1")
                 .arg(failed.join(QStringLiteral("\r\n"))),
             1);
    // The bookings of these files are marked: the files stay, so that they can still be put in
    // place (by the next export, where they are recorded).
    for (const TFile& file : pFiles)
        fStaged.removeAll(file.Staging);
    Fail(QStringLiteral("Die Buchungen wurden als getätigt markiert, aber die Datei konnte nicht "
                        "an ihren Platz gelegt werden:\r\n%1\r\n%2")
             .arg(failed.join(QStringLiteral("\r\n")),
                  record ? QStringLiteral("Bitte beheben Sie die Ursache; der nächste Export legt "
                                          "die Datei dann ab.")
                         : QStringLiteral("Bitte benennen Sie die Datei selbst um.")),
         1);
}
