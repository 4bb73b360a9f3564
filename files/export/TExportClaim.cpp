#include "files/export/TExportClaim.h"

#include "core/cmdline/TExitCode.h"
#include "core/files/Directory.h"
#include "core/files/FileApiPath.h"
#include "core/files/RegularFile.h"
#include "core/files/RenameNoReplace.h"
#include "core/log/TCommonMessageManager.h"
#include "core/utils/TDialog.h"
#include "files/export/EExportException.h"
#include "files/export/IExportClaimWait.h"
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
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <utility>

namespace
{
// How long a claim waits for another export's lock before it says that it waits, and how often
// it asks for the lock meanwhile.
constexpr qint64 cUntoldWaitMilliseconds = 300;
constexpr int cPollMilliseconds = 50;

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

QString ErrorText(int pError)
{
    return QString::fromLocal8Bit(std::strerror(pError));
}

// The hidden names the lock file behind pFd holds, each ended by a null byte (a path holds none).
QList<QByteArray> ReadStagedNames(int pFd)
{
    QByteArray content;
    char buffer[4096];
    for (off_t offset = 0;;)
    {
        const ssize_t got = ::pread(pFd, buffer, sizeof buffer, offset);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        content.append(buffer, got);
        offset += got;
    }
    QList<QByteArray> names;
    // A name cut off by a kill in the middle of its write has no end and names nothing.
    for (qsizetype start = 0, end; (end = content.indexOf('\0', start)) >= 0; start = end + 1)
        if (end > start)
            names << content.mid(start, end - start);
    return names;
}

// Writes pData at pOffset of the file behind pFd; false when it could not be written whole.
bool WriteAt(int pFd, const QByteArray& pData, off_t pOffset)
{
    for (qsizetype done = 0; done < pData.size();)
    {
        const ssize_t put =
            ::pwrite(pFd, pData.constData() + done, size_t(pData.size() - done), pOffset + done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        done += put;
    }
    return true;
}

// Adds pName to the names of the lock file behind pFd.
void AppendStagedName(int pFd, const QByteArray& pName)
{
    struct stat info;
    if (pFd >= 0 && ::fstat(pFd, &info) == 0 && WriteAt(pFd, pName + '\0', info.st_size))
        return;
    // Without it, the next export into the folder still removes what a kill leaves.
    TCommonMessageManager::WriteWarning(
        QStringLiteral("TExportClaim.Stage: cannot name %1 in the lock file: %2")
            .arg(QFile::decodeName(pName), ErrorText(errno)));
}

// Leaves only pNames in the lock file behind pFd.
void WriteStagedNames(int pFd, const QList<QByteArray>& pNames)
{
    QByteArray content;
    for (const QByteArray& name : pNames)
        content += name + '\0';
    struct stat info;
    if (::fstat(pFd, &info) == 0 && info.st_size == 0 && content.isEmpty())
        return;
    if (::ftruncate(pFd, 0) != 0 || !WriteAt(pFd, content, 0))
        TCommonMessageManager::WriteWarning(
            QStringLiteral("TExportClaim: cannot rewrite the names in the lock file: %1")
                .arg(ErrorText(errno)));
}

// Appended to a staging name for the moment a replaced file is moved aside.
const char cAsideEnding[] = "-alt";

TExportClaim::TSeenFile SeenOf(const struct stat& pInfo)
{
    return {quint64(pInfo.st_dev), quint64(pInfo.st_ino), qint64(pInfo.st_size),
            qint64(pInfo.st_mtim.tv_sec) * 1000000000 + pInfo.st_mtim.tv_nsec};
}

bool IsSeen(const QString& pPath, const TExportClaim::TSeenFile& pSeen)
{
    struct stat info;
    return ::lstat(QFile::encodeName(pPath).constData(), &info) == 0 && S_ISREG(info.st_mode) &&
           SeenOf(info) == pSeen;
}

// Where a file was put, or the errno of why it could not be.
struct TPlacement
{
    QString Name;
    int Error = 0;
};

// The longest file name, in bytes, the file system of pFolder takes.
qint64 NameMax(const QString& pFolder)
{
    const long max = ::pathconf(QFile::encodeName(pFolder).constData(), _PC_NAME_MAX);
    return max > 0 ? max : NAME_MAX;
}

// pFrom under the first free name "name (2).ext", "name (3).ext", ... beside pTarget; the name
// is shortened where the number would make it longer than the folder takes.
TPlacement PlaceBeside(const QString& pFrom, const QString& pTarget)
{
    const QFileInfo target(pTarget);
    auto [stem, extension] = TExportClaim::StemAndExtension(target.fileName());
    const qint64 nameMax = NameMax(target.absolutePath());
    int error = EEXIST;
    for (int number = 2; number < 10000 && error == EEXIST; ++number)
    {
        const QString ending = QStringLiteral(" (") + QString::number(number) + u')' + extension;
        while (!stem.isEmpty() && QFile::encodeName(stem + ending).size() > nameMax)
            stem.chop(stem.size() > 1 && stem.back().isLowSurrogate() ? 2 : 1);
        const QString candidate = target.dir().filePath(stem + ending);
        error = RenameNoReplace(pFrom, candidate);
        if (error == 0)
            return {candidate, 0};
    }
    return {{}, error};
}

// Replaces the file at pTarget with pStaging only when it is the one the user saw; false, with
// everything else left as it was, when it is not or cannot be replaced (a foreign file in a
// folder with the sticky bit). The seen file is moved aside first, so that whatever takes its
// name meanwhile is never replaced either.
bool ReplaceSeen(const QString& pStaging, const QString& pTarget,
                 const TExportClaim::TSeenFile& pSeen)
{
    if (!IsSeen(pTarget, pSeen))
        return false;
    const QString aside = pStaging + QLatin1String(cAsideEnding);
    const QByteArray target = QFile::encodeName(pTarget);
    if (::rename(target.constData(), QFile::encodeName(aside).constData()) != 0)
        return false;
    if (!IsSeen(aside, pSeen))
    {
        // Another file took the name between the look and the move: it goes back untouched, or
        // beside when its name was taken once more.
        if (RenameNoReplace(aside, pTarget) != 0)
        {
            const TPlacement back = PlaceBeside(aside, pTarget);
            TCommonMessageManager::WriteWarning(
                QStringLiteral("TExportClaim.Commit: a file that appeared at \"%1\" now lies "
                               "under \"%2\"")
                    .arg(pTarget, back.Name.isEmpty() ? aside : back.Name));
        }
        return false;
    }
    const bool replaced = RenameNoReplace(pStaging, pTarget) == 0;
    // The user agreed to lose the seen file; ours goes beside when its name was taken again.
    ::unlink(QFile::encodeName(aside).constData());
    return replaced;
}

// Puts pStaging at pTarget, replacing nothing but the file pReplaces describes; when the name is
// taken by anything else, under a free name beside it.
TPlacement Place(const QString& pStaging, const QString& pTarget,
                 const std::optional<TExportClaim::TSeenFile>& pReplaces)
{
    const int error = RenameNoReplace(pStaging, pTarget);
    if (error == 0)
        return {pTarget, 0};
    if (error != EEXIST)
        return {{}, error};
    if (pReplaces && ReplaceSeen(pStaging, pTarget, *pReplaces))
        return {pTarget, 0};
    return PlaceBeside(pStaging, pTarget);
}

QString FactsOf(const TExportedFile& pFile)
{
    return QStringLiteral("\"%1\" (%2 Buchungen, Summe %3, erstellt am %4)")
        .arg(pFile.FileName)
        .arg(pFile.BookingCount)
        .arg(SumText(pFile.ControlSum), pFile.Created.toString(QStringLiteral("dd.MM.yyyy HH:mm")));
}

const QString& LineBreak()
{
    static const QString text = QStringLiteral("\r\n");
    return text;
}
} // namespace

TExportClaim::TExportClaim(const QSqlDatabase& pConnection, int pWaitSeconds)
    : fConnection(pConnection), fWaitSeconds(pWaitSeconds < 0 ? WaitSeconds() : pWaitSeconds)
{
    const QString database = fConnection.isValid() ? fConnection.databaseName() : QString();
    if (database.isEmpty() || database == QLatin1String(":memory:") ||
        database.startsWith(QLatin1String("file::memory:")))
        return;
    fLockFile = LockFileOf(database);
    Acquire(fWaitSeconds);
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

int TExportClaim::WaitSeconds()
{
    bool ok = false;
    const int seconds = qEnvironmentVariableIntValue("REMITRA_EXPORT_WAIT_SECONDS", &ok);
    return ok && seconds >= 0 ? seconds : 60;
}

std::pair<QString, QString> TExportClaim::StemAndExtension(const QString& pFileName)
{
    const qsizetype dot = pFileName.lastIndexOf(u'.');
    if (dot <= 0)
        return {pFileName, QString()};
    return {pFileName.left(dot), pFileName.mid(dot)};
}

QString TExportClaim::LockFileOf(const QString& pDatabaseFile)
{
    return pDatabaseFile + QStringLiteral(".export-lock");
}

void TExportClaim::Acquire(int pWaitSeconds)
{
    if (const auto held = HeldLocks().find(fLockFile); held != HeldLocks().end() && held->Count > 0)
    {
        ++held->Count;
        fLocked = true;
        return;
    }
    const int fd =
        ::open(QFile::encodeName(fLockFile).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
    {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        Fail(QStringLiteral("Die Sperrdatei \"%1\" der Datenbank kann nicht angelegt werden (%2). "
                            "Bitte prüfen Sie die Schreibrechte im Datenbankverzeichnis.")
                 .arg(fLockFile, reason),
             1);
    }
    // Polled rather than blocking, so that a run never hangs for good behind a stuck export.
    const qint64 start = QDateTime::currentMSecsSinceEpoch();
    const qint64 deadline = start + qint64(pWaitSeconds) * 1000;
    // Told only once the lock proves taken for a moment: a lock let go at once, as by an export
    // just ending, is waited for without a word, since a window that came and went at once would
    // only puzzle.
    std::shared_ptr<IExportClaimWait> wait;
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0)
    {
        const int error = errno;
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        if ((error != EWOULDBLOCK && error != EINTR) || now >= deadline)
        {
            if (wait)
                wait->End();
            ::close(fd);
            Fail(
                QStringLiteral("Ein anderer Export aus dieser Datenbank läuft gerade. Bitte warten "
                               "Sie, bis er beendet ist, und starten Sie den Vorgang dann "
                               "erneut."),
                1);
        }
        if (!wait && now - start >= cUntoldWaitMilliseconds)
        {
            TCommonMessageManager::WriteInformation(
                QStringLiteral("TExportClaim.Acquire: another export holds %1; waiting up to %2 s")
                    .arg(fLockFile)
                    .arg(pWaitSeconds));
            wait = IExportClaimWait::Service();
            wait->Begin(pWaitSeconds);
        }
        if (!wait)
        {
            QThread::msleep(cPollMilliseconds);
            continue;
        }
        if (wait->Pause(cPollMilliseconds))
            continue;
        wait->End();
        ::close(fd);
        TCommonMessageManager::WriteInformation(
            QStringLiteral("TExportClaim.Acquire: the user gave up waiting for %1").arg(fLockFile));
        TExitCode::Set(1);
        throw EExportCancelledException(
            QStringLiteral("Der Vorgang wurde abgebrochen, während er auf einen anderen Export "
                           "aus dieser Datenbank wartete. Es wurde keine Datei geschrieben und "
                           "keine Buchung markiert; die Buchungen sind weiterhin offen."));
    }
    if (wait)
        wait->End();
    // Entered only now, by no reference taken before the wait: a window's wait runs the event
    // loop, and the table may change meanwhile.
    HeldLocks().insert(fLockFile, {fd, 1});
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
    // Every file staged under the lock is now in place, removed, or recorded in the database
    // as committed: none of the names is needed any more.
    WriteStagedNames(it->Fd, {});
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
    QStringList unplaced;
    QStringList lost;
    // Each file is reported once; a file that stays where it is never blocks this export.
    const auto setState = [&](const TExportedFile& pFile, TExportedFilesStore::TState pState,
                              const QString& pName = {}) {
        try
        {
            if (pState == TExportedFilesStore::efsPlaced)
                store.SetPlaced(pFile.Id, pName.isEmpty() ? pFile.FileName : pName);
            else
                store.SetState(pFile.Id, pState);
        }
        catch (const EDatabaseError& e)
        {
            TCommonMessageManager::WriteError(QStringLiteral("TExportClaim.SettleInterrupted"), e);
        }
    };
    for (const TExportedFile& file : std::as_const(staged))
    {
        const QString facts = FactsOf(file);
        if (Exists(file.StagingName))
        {
            const TPlacement placement = Place(file.StagingName, file.FileName, std::nullopt);
            if (!placement.Name.isEmpty())
            {
                SyncFolder(FolderOf(placement.Name));
                placed << (placement.Name == file.FileName
                               ? facts
                               : facts + QStringLiteral(": liegt unter \"%1\", weil unter ihrem "
                                                        "Namen inzwischen eine andere Datei liegt")
                                             .arg(placement.Name));
                setState(file, TExportedFilesStore::efsPlaced,
                         QFileInfo(placement.Name).absoluteFilePath());
                continue;
            }
            fKeep << file.StagingName;
            if (file.State == TExportedFilesStore::efsStaged)
            {
                unplaced << facts + QStringLiteral(": liegt noch unter \"%1\" (%2)")
                                        .arg(file.StagingName, ErrorText(placement.Error));
                setState(file, TExportedFilesStore::efsReported);
            }
            continue;
        }
        // Put in place before the run was stopped: nothing to say.
        if (Exists(file.FileName))
        {
            setState(file, TExportedFilesStore::efsPlaced);
            continue;
        }
        lost << facts;
        setState(file, TExportedFilesStore::efsLost);
    }
    const auto tell = [](const QStringList& pFiles, const QString& pText) {
        if (!pFiles.isEmpty())
            TDialog::Show(pText.arg(pFiles.join(LineBreak())), dtWarning, {dbOk}, drOk);
    };
    tell(placed, QStringLiteral("Ein früherer Export wurde abgebrochen, nachdem seine Buchungen "
                                "als getätigt markiert waren. Seine Datei wurde jetzt "
                                "abgelegt:\r\n%1\r\nBitte reichen Sie diese Datei bei der Bank "
                                "ein, falls das nicht schon geschehen ist."));
    tell(unplaced,
         QStringLiteral("Die Datei eines früheren Exports, dessen Buchungen als getätigt markiert "
                        "sind, kann nicht an ihren Platz gelegt werden:\r\n%1\r\nBitte benennen "
                        "Sie die Datei selbst um und reichen Sie sie bei der Bank ein. Sie bleibt "
                        "dort erhalten; diese Meldung erscheint nur einmal."));
    tell(lost, QStringLiteral("Ein früherer Export wurde abgebrochen, nachdem seine Buchungen als "
                              "getätigt markiert waren, und seine Datei fehlt:\r\n%1\r\nBitte "
                              "prüfen Sie, ob diese Zahlungen die Bank erreicht haben; sonst "
                              "schreiben Sie die Buchungen aus der Historie erneut. Diese Meldung "
                              "erscheint nur einmal."));
}

void TExportClaim::CheckTarget(const QString& pTarget)
{
    CheckName(pTarget);
    const QString kind = IrregularFileKind(pTarget, false);
    if (kind.isEmpty())
        return;
    Fail(QStringLiteral("Das Ziel \"%1\" ist %2. Bankdateien werden nur als gewöhnliche Dateien "
                        "geschrieben; bitte wählen Sie einen anderen Dateinamen.")
             .arg(pTarget, kind),
         501);
}

void TExportClaim::CheckName(const QString& pTarget)
{
    const QFileInfo target(pTarget);
    const qint64 name = QFile::encodeName(target.fileName()).size();
    const qint64 nameMax = NameMax(target.absolutePath());
    if (name > nameMax)
        Fail(QStringLiteral("Der Dateiname \"%1\" ist zu lang: Er hat %2 Bytes, das Dateisystem "
                            "erlaubt höchstens %3. Bitte wählen Sie einen kürzeren Dateinamen.")
                 .arg(target.fileName())
                 .arg(name)
                 .arg(nameMax),
             501);
    const qint64 path = QFile::encodeName(target.absoluteFilePath()).size();
    if (path >= PATH_MAX)
        Fail(QStringLiteral("Der Dateipfad \"%1\" ist zu lang: Er hat %2 Bytes, das System "
                            "erlaubt höchstens %3. Bitte wählen Sie einen kürzeren Pfad.")
                 .arg(pTarget)
                 .arg(path)
                 .arg(PATH_MAX - 1),
             501);
}

void TExportClaim::CheckPlaceable(const QList<TFile>& pFiles)
{
    for (const TFile& file : pFiles)
    {
        CheckName(file.Target);
        const QString folder = FolderOf(file.Target);
        // Putting the file in place renames it within its folder: that takes the right to
        // write there, nothing else, and no space beyond what the written file already has.
        if (::access(QFile::encodeName(folder).constData(), W_OK | X_OK) != 0)
            Fail(QStringLiteral("Im Zielverzeichnis \"%1\" fehlen Ihnen die Schreibrechte, um "
                                "die Datei \"%2\" abzulegen. Es wurde keine Buchung markiert. "
                                "Bitte wählen Sie ein Verzeichnis, in dem Sie Schreibrechte "
                                "besitzen.")
                     .arg(folder, file.Target),
                 501);
        struct stat info;
        if (::lstat(QFile::encodeName(file.Staging).constData(), &info) != 0 ||
            !S_ISREG(info.st_mode) || info.st_size == 0)
            Fail(QStringLiteral("Die Datei \"%1\" wurde nicht vollständig geschrieben (\"%2\" "
                                "fehlt oder ist leer). Es wurde keine Buchung markiert; bitte "
                                "starten Sie den Export erneut.")
                     .arg(file.Target, file.Staging),
                 1);
    }
}

QString TExportClaim::FolderProblem(const QString& pFolder)
{
    if (pFolder.isEmpty())
        return QStringLiteral("Es wurde kein Zielverzeichnis angegeben.");
    // A network folder is looked at below its share's mount point; the messages name it as the
    // caller wrote it.
    const QByteArray folder = NativePath(pFolder);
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

QString TExportClaim::StagingMarkOf(const QString& pLockFile)
{
    // Names the database, so that a leftover is only ever removed under the lock that was held
    // while it was written.
    return QStringLiteral(".remitra-part-") +
           QString::fromLatin1(
               QCryptographicHash::hash(pLockFile.toUtf8(), QCryptographicHash::Sha1)
                   .toHex()
                   .left(8));
}

void TExportClaim::RemoveAbandoned(const QSqlDatabase& pConnection)
{
    const QString database = pConnection.isValid() ? pConnection.databaseName() : QString();
    if (database.isEmpty() || database == QLatin1String(":memory:") ||
        database.startsWith(QLatin1String("file::memory:")))
        return;
    const QString lockFile = LockFileOf(database);
    // An export of this database in this process is writing its files: they are left alone.
    if (HeldLocks().value(lockFile).Count > 0)
        return;
    // Without the lock file no export of this database ever staged a file.
    const int fd = ::open(QFile::encodeName(lockFile).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return;
    // Another export of the database runs now: what it names, it is writing.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
    {
        ::close(fd);
        return;
    }
    const QList<QByteArray> named = ReadStagedNames(fd);
    if (named.isEmpty())
    {
        ::close(fd);
        return;
    }
    // A file whose export was committed but not put in place is the next export's to place.
    QStringList committed;
    try
    {
        const TExportedFilesStore store(pConnection);
        if (store.TableExists())
            for (const TExportedFile& file : store.Staged())
                committed << file.StagingName;
    }
    catch (const EDatabaseError& e)
    {
        // Which files are still needed cannot be told: all of them stay for a later start.
        TCommonMessageManager::WriteError(QStringLiteral("TExportClaim.RemoveAbandoned"), e);
        ::close(fd);
        return;
    }
    const QString mark = StagingMarkOf(lockFile);
    QList<QByteArray> kept;
    for (const QByteArray& path : named)
    {
        const QString staging = QFile::decodeName(path);
        const QString name = QFileInfo(staging).fileName();
        struct stat info;
        // Only a plain file that bears this database's mark was ever written by its exports.
        if (!name.startsWith(u'.') || !name.contains(mark) ||
            ::lstat(path.constData(), &info) != 0 || !S_ISREG(info.st_mode))
            continue;
        // Still named, should the database forget it.
        if (committed.contains(staging))
        {
            kept << path;
            continue;
        }
        if (::unlink(path.constData()) != 0)
        {
            const int error = errno;
            TCommonMessageManager::WriteWarning(
                QStringLiteral("TExportClaim.RemoveAbandoned: cannot remove %1: %2")
                    .arg(staging, ErrorText(error)));
            if (error != ENOENT)
                kept << path;
            continue;
        }
        TCommonMessageManager::WriteInformation(
            QStringLiteral("TExportClaim.RemoveAbandoned: removed %1, left by an export that was "
                           "stopped while writing it")
                .arg(staging));
        SyncFolder(FolderOf(staging));
    }
    WriteStagedNames(fd, kept);
    ::close(fd);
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
    const QString unique = QLatin1Char('.') + QString::number(QCoreApplication::applicationPid()) +
                           QLatin1Char('-') +
                           QString::number(QRandomGenerator::global()->generate(), 36) + mark;
    QString name = QLatin1Char('.') + target.fileName() + unique;
    // A target name near the longest a folder takes still gets a staging name, one without the
    // target's name: the unique part alone is hidden and carries the mark.
    if (QFile::encodeName(name).size() + qsizetype(sizeof cAsideEnding) - 1 > NAME_MAX)
        name = unique;
    const QString staging = folder.filePath(name);
    fStaged << staging;
    // Named before anything is written, so that a start after a run killed while writing
    // finds the file.
    if (fLocked)
        AppendStagedName(HeldLocks().value(fLockFile).Fd, QFile::encodeName(staging));
    return staging;
}

void TExportClaim::Discard()
{
    for (const QString& staging : std::as_const(fStaged))
        if (Exists(staging))
            QFile::remove(staging);
    fStaged.clear();
}

QStringList TExportClaim::Commit(TDatamodBookings* pDatamod, const QList<qint64>& pIds,
                                 TransactionExecuteType pType, bool pOnlyOpen,
                                 const QString& pAccount, const QList<TFile>& pFiles,
                                 const std::function<void()>& pMeanwhile, TRecordSet* pWalked)
{
    QList<qint64> records;
    const bool record = fLocked && pDatamod;
    if (!pDatamod && pMeanwhile)
        pMeanwhile();
    if (!pDatamod)
        CheckPlaceable(pFiles);
    if (pDatamod)
    {
        try
        {
            const TExportedFilesStore store(pDatamod->Connection());
            const QDateTime now = QDateTime::currentDateTime();
            pDatamod->MarkExported(
                pIds, pType, pOnlyOpen,
                [&] {
                    // Inside the marking's transaction, once the files are complete: what would
                    // keep a file from its place undoes the marking.
                    CheckPlaceable(pFiles);
                    if (!record)
                        return;
                    for (const TFile& file : pFiles)
                        records << store.Add({0, QFileInfo(file.Target).absoluteFilePath(),
                                              file.Staging, pAccount, now, file.BookingCount,
                                              file.ControlSum});
                },
                pMeanwhile, fWaitSeconds * 1000, pWalked);
        }
        catch (const EExportPredictableException&)
        {
            Discard();
            throw;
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
    QStringList names;
    QStringList failed;
    QStringList beside;
    for (qsizetype i = 0; i < pFiles.size(); ++i)
    {
        const TFile& file = pFiles.at(i);
        const auto seen = fReplaceable.constFind(QFileInfo(file.Target).absoluteFilePath());
        const TPlacement placement =
            Place(file.Staging, file.Target,
                  seen == fReplaceable.cend() ? std::nullopt : std::optional(*seen));
        names << placement.Name;
        if (placement.Name.isEmpty())
        {
            failed << QStringLiteral("\"%1\" (liegt unter \"%2\"): %3")
                          .arg(file.Target, file.Staging, ErrorText(placement.Error));
            continue;
        }
        fStaged.removeAll(file.Staging);
        SyncFolder(FolderOf(placement.Name));
        if (placement.Name != file.Target)
            beside << QStringLiteral("\"%1\" liegt unter \"%2\"").arg(file.Target, placement.Name);
        if (i >= records.size())
            continue;
        try
        {
            TExportedFilesStore(pDatamod->Connection())
                .SetPlaced(records.at(i), QFileInfo(placement.Name).absoluteFilePath());
        }
        catch (const EDatabaseError& e)
        {
            // The file is in place; the next claim finds the record and only settles it.
            TCommonMessageManager::WriteError(QStringLiteral("TExportClaim.Commit"), e);
        }
    }
    if (!failed.isEmpty())
    {
        if (!pDatamod)
            Fail(QStringLiteral("Die Datei konnte nicht an ihren Platz gelegt werden:\r\n%1")
                     .arg(failed.join(LineBreak())),
                 1);
        // The bookings of these files are marked: the files stay, so that they can still be put
        // in place (by the next export, where they are recorded).
        for (const TFile& file : pFiles)
            fStaged.removeAll(file.Staging);
        Fail(QStringLiteral("Die Buchungen wurden als getätigt markiert, aber die Datei konnte "
                            "nicht an ihren Platz gelegt werden:\r\n%1\r\n%2")
                 .arg(failed.join(LineBreak()),
                      record ? QStringLiteral("Bitte beheben Sie die Ursache; der nächste Export "
                                              "legt die Datei dann ab oder sagt, wo sie liegt.")
                             : QStringLiteral("Bitte benennen Sie die Datei selbst um.")),
             1);
    }
    if (!beside.isEmpty())
    {
        // Written and marked, but not under the name asked for: a caller that reads the file by
        // that name must not go on as if it were there.
        TExitCode::Set(1);
        TDialog::Show(
            QStringLiteral("Unter dem Namen der Datei liegt eine andere Datei, die dieser Export "
                           "nicht ersetzen durfte (ohne Rückfrage, etwa auf der Kommandozeile, "
                           "wird keine Datei ersetzt; oder sie kam nach Ihrer Zustimmung oder "
                           "nach dem Start hinzu, oder sie gehört einem anderen Benutzer); sie "
                           "bleibt unverändert. Die Buchungen wurden als getätigt markiert und "
                           "die neue Datei unter einem freien Namen daneben abgelegt:\r\n%1\r\n"
                           "Bitte reichen Sie diese Datei bei der Bank ein.")
                .arg(beside.join(LineBreak())),
            dtWarning, {dbOk}, drOk);
    }
    return names;
}

QHash<QString, TExportClaim::TSeenFile> TExportClaim::Seen(const QStringList& pTargets)
{
    QHash<QString, TSeenFile> seen;
    for (const QString& target : pTargets)
    {
        struct stat info;
        if (::lstat(QFile::encodeName(target).constData(), &info) == 0 && S_ISREG(info.st_mode))
            seen.insert(QFileInfo(target).absoluteFilePath(), SeenOf(info));
    }
    return seen;
}
