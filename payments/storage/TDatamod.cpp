#include "payments/storage/TDatamod.h"

#include "core/errors/Exceptions.h"
#include "core/files/Directory.h"
#include "core/files/FileCopy.h"
#include "core/files/Files.h"
#include "core/log/TMessageManager.h"
#include "core/paths/Nodewalk.h"
#include "core/utils/TDialog.h"
#include "payments/storage/EDatabaseError.h"
#include "payments/storage/ENewerDBVersionException.h"
#include "payments/storage/IDatamodHost.h"
#include "payments/storage/TDatabaseConnection.h"
#include "payments/storage/TDatabaseHelper.h"
#include "payments/storage/TDatabaseSchema.h"
#include "payments/storage/TDatamodBookings.h"
#include "payments/storage/TDbUtils.h"
#include "payments/storage/TMDBUtils.h"
#include "payments/storage/TMdbConverter.h"
#include "payments/storage/TQuorSqlQuery.h"
#include "payments/storage/TStorageOptions.h"
#include "payments/storage/TUpdateDB.h"

#include <QCoreApplication>
#include <QFile>
#include <QScopeGuard>

#include <unistd.h>

#include <algorithm>

namespace
{
constexpr int cNumberedBackups = 4;
constexpr int cDayBackups = 5;

std::shared_ptr<IUpdateDB>& UpdaterInstance()
{
    static std::shared_ptr<IUpdateDB> updater;
    return updater;
}

std::unique_ptr<TDatamod>& Instance()
{
    static std::unique_ptr<TDatamod> instance;
    return instance;
}

void ShowErrorMessage(const QString& pMessage)
{
    TDialog::ShowError(pMessage, dtError, TQuorDialogButtons{dbOk}, drOk);
}

bool IsDamaged(const QString& pPath)
{
    return TDbUtils::IsAccessDBCorrupt(pPath);
}

bool IsWritable(const QString& pPath)
{
    return ::access(QFile::encodeName(pPath).constData(), W_OK) == 0;
}

// Journals beside a database file belong to that file: played back into another file put in its
// place they would damage it.
void RemoveJournalFiles(const QString& pDatabaseFile)
{
    for (const QString& suffix :
         {QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")})
    {
        if (FileExists(pDatabaseFile + suffix))
            DeleteFile(pDatabaseFile + suffix, true);
    }
}

// Deletes the file numbered pCount, then moves n to n+1 for n = pCount-1 .. 0.
template <typename TName> void Rotate(TName pName, int pCount)
{
    DeleteFile(pName(pCount), true);
    for (int n = pCount - 1; n >= 0; --n)
    {
        if (FileExists(pName(n)))
            MoveFile(pName(n), pName(n + 1));
    }
}
} // namespace

QString TDatamod::DatabaseFileName()
{
    return QStringLiteral("legaro.db");
}

QString TDatamod::DatabaseBaseName()
{
    return QStringLiteral("legaro");
}

TDatamod& TDatamod::GetInstance()
{
    if (!Instance())
        Instance() = std::make_unique<TDatamod>();
    return *Instance();
}

void TDatamod::DestroyInstance()
{
    Instance().reset();
}

bool TDatamod::HasInstance()
{
    return Instance() != nullptr;
}

TDatamod::TDatamod() : fBookings(std::make_unique<TDatamodBookings>())
{
    fBookings->ConnectionCount = [this]() { return Connections(); };
    OnAfterConnect.Add([this]() { fBookings->SetConnection(Connection()); });
    OnBeforeDisconnect.Add([this]() { fBookings->SetConnection(QSqlDatabase()); });
    OnOpenDatasets.Add([this]() { fBookings->OpenDatasets(); });
}

TDatamod::~TDatamod()
{
    try
    {
        CloseConnection();
    }
    catch (const std::exception& e)
    {
        TMessageManager::Write(QStringLiteral("TDatamod: closing on destruction failed"), e);
    }
}

QString TDatamod::DatabaseFolder() const
{
    QString folder = TStorageOptions::Get()->GetDBPath();
    while (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);
    return folder;
}

QString TDatamod::DatabaseFile() const
{
    const QString folder = DatabaseFolder();
    // Without a configured folder there is no database file: a relative name would open one in
    // whatever the current folder happens to be.
    if (folder.isEmpty())
        return {};
    return folder + u'/' + DatabaseFileName();
}

QString TDatamod::NumberedBackupFile(int pNumber) const
{
    return DatabaseFolder() + u'/' + DatabaseBaseName() + QString::number(pNumber) +
           QStringLiteral(".backup");
}

QString TDatamod::DayBackupFile(int pNumber) const
{
    return DatabaseFolder() + u'/' + DatabaseBaseName() + QStringLiteral("_d") +
           QString::number(pNumber) + QStringLiteral(".backup");
}

QString TDatamod::ReplacedFile() const
{
    return DatabaseFile() + QStringLiteral(".old");
}

QSqlDatabase TDatamod::Connection() const
{
    return fConnection ? fConnection->Database() : QSqlDatabase();
}

bool TDatamod::IsConnected() const
{
    return fConnection && fConnection->IsOpen();
}

std::unique_ptr<TDatabaseConnection> TDatamod::OpenDatabaseFile(const QString& pFilePath)
{
    return std::make_unique<TDatabaseConnection>(pFilePath, TDatabaseConnection::omReadWrite,
                                                 QStringLiteral("Datamod"));
}

void TDatamod::OpenConnection()
{
    if (IsConnected())
        return;
    const QString file = DatabaseFile();
    static const QString context = QStringLiteral("TDatamod.OpenConnection");
    // Opening would create a missing file; a missing database is for the caller to handle.
    if (file.isEmpty() || !FileExists(file))
        throw EDatabaseError(context, file, QStringLiteral("The database file does not exist"));
    // SQLite opens a file it cannot write and fails only at the first change; the program
    // writes at once, so such a file counts as one that cannot be opened where it lies.
    if (!IsWritable(file) || !IsWritable(DatabaseFolder()))
        throw EDatabaseError(context, file,
                             QStringLiteral("The database file or its folder is not writable"));
    auto connection = OpenDatabaseFile(file);
    // The file's header is read with the first statement; a file that is no database fails here.
    TQuorSqlQuery::SelectValue(connection->Database(),
                               QStringLiteral("SELECT COUNT(*) FROM sqlite_master"));
    fConnection = std::move(connection);
    OnAfterConnect.Invoke();
}

void TDatamod::CloseConnection()
{
    if (!fConnection)
        return;
    if (fConnection->IsOpen())
        OnBeforeDisconnect.Invoke();
    fConnection->Close();
    fConnection.reset();
}

QStringList TDatamod::ListAutomaticBackups() const
{
    struct TBackup
    {
        QString Path;
        TQuorFileTime Time;
    };
    std::vector<TBackup> backups;
    const QString folder = DatabaseFolder();
    if (folder.isEmpty())
        return {};
    for (const QString& path : GetFileList(
             folder + u'/' + DatabaseBaseName() + QStringLiteral("*.backup"), true, false, false))
    {
        TBackup backup{path, {}};
        GetFileTime(path, backup.Time, ftLastWrite);
        backups.push_back(backup);
    }
    // By time, the name breaking ties, so that the order is a strict one.
    std::sort(backups.begin(), backups.end(), [](const TBackup& pLeft, const TBackup& pRight) {
        if (pLeft.Time != pRight.Time)
            return pLeft.Time < pRight.Time;
        return pLeft.Path > pRight.Path;
    });
    QStringList result;
    for (const TBackup& backup : backups)
        result.append(backup.Path);
    return result;
}

bool TDatamod::ReplaceDatabaseFile(const QString& pSource)
{
    const QString file = DatabaseFile();
    // The copy goes to a temporary file that replaces the target by a rename, so a failed copy
    // leaves the old file as it was.
    if (CopyFile(pSource, file, false) != 0)
        return false;
    RemoveJournalFiles(file);
    return true;
}

bool TDatamod::Repair(const QString& pErrorMessage, QStringList& pBackups, bool& pMoved,
                      bool& pPrompted)
{
    const auto host = TDatamodHost::Get();
    host->HideSplash();
    const QString file = DatabaseFile();
    const bool exists = !file.isEmpty() && FileExists(file);

    if (exists && !IsDamaged(file))
    {
        // An intact file that cannot be opened where it lies is moved once to the public
        // documents folder; when it fails there too, moving again would only go round in circles.
        if (pMoved)
        {
            ShowErrorMessage(QStringLiteral("Ein schwerer Datenbankfehler ist aufgetreten. Der "
                                            "Pfad zur Datenbank ist nicht korrekt.\r\nDie "
                                            "Anwendung wird beendet"));
            return false;
        }
        pMoved = true;
        ShowErrorMessage(QStringLiteral("Es wird versucht, die Datenbankbank in einen Ordner mit "
                                        "Schreibrecht zu verschieben.\r\nFehlermeldung: ") +
                         pErrorMessage);
        const QString options = TStorageOptions::Get()->GetDBPath();
        const QString target = TDatabaseHelper::PublicDatabaseFolder();
        TStorageOptions::Get()->SetDBPath(target);
        if (CopyFile(file, DatabaseFile(), false) == 0)
        {
            RemoveJournalFiles(DatabaseFile());
            TStorageOptions::Get()->WriteOptions();
        }
        else
        {
            // The option keeps naming the file that exists rather than an empty folder.
            TStorageOptions::Get()->SetDBPath(options);
            TMessageManager::Write(
                QStringLiteral("TDatamod.ConnectToDatabase: could not copy %1 to %2")
                    .arg(file, target),
                mlDebug);
        }
        return true;
    }

    if (exists)
    {
        CloseConnection();
        // Each listed backup is tried once, newest first; a damaged one is passed over.
        while (!pBackups.isEmpty())
        {
            const QString backup = pBackups.takeLast();
            if (IsDamaged(backup))
            {
                TMessageManager::Write(
                    QStringLiteral("TDatamod.ConnectToDatabase: backup %1 is damaged").arg(backup),
                    mlDebug);
                continue;
            }
            if (ReplaceDatabaseFile(backup))
            {
                TMessageManager::Write(
                    QStringLiteral("TDatamod.ConnectToDatabase: restored %1 from %2")
                        .arg(file, backup),
                    mlDebug);
                return true;
            }
        }
        const TQuorDialogResult answer = TDialog::Show(
            {},
            QStringLiteral("Die Anwendungsdatenbank ist defekt und konnte nicht über eine "
                           "automatische Sicherung wiederhergestellt werden.\r\nMöchten Sie eine "
                           "manuell erstelle Sicherheitskopie wiederherstellen (Kopie muss "
                           "vorhanden sein)?"),
            dtConfirmation, TQuorDialogButtons{dbYes, dbNo}, drYes);
        if (answer == drYes)
        {
            host->RestoreAccessDB();
            if (IsConnected())
                return true;
        }
        ShowErrorMessage(QStringLiteral("Ein schwerer Datenbankfehler ist aufgetreten. Der Pfad "
                                        "zur Datenbank ist nicht korrekt.\r\nDie Anwendung wird "
                                        "beendet"));
        return false;
    }

    // The main window is asked once per call: a prompt that claims success without leaving a
    // file behind must not make the loop ask for ever.
    if (pPrompted)
        return false;
    pPrompted = true;
    return host->PromptForDBOnStartup();
}

void TDatamod::CheckVersion()
{
    if (TUpdateDB::ReadDBVersion(Connection()) > TDatabaseSchema::CurrentVersion)
    {
        // Nothing of this program may write into a newer file, so the connection goes.
        CloseConnection();
        throw ENewerDBVersionException();
    }
}

void TDatamod::UpdateSchema()
{
    const auto updater = UpdateDB();
    updater->Execute(Connection());
    // The updater keeps the connection it was given; a kept copy would hold the file's
    // connection open past CloseConnection.
    if (const auto own = std::dynamic_pointer_cast<TUpdateDB>(updater))
        own->SetConnection(QSqlDatabase());
}

std::shared_ptr<IUpdateDB> TDatamod::UpdateDB()
{
    if (!UpdaterInstance())
        UpdaterInstance() = std::make_shared<TUpdateDB>();
    return UpdaterInstance();
}

void TDatamod::SetUpdateDB(std::shared_ptr<IUpdateDB> pUpdateDB)
{
    UpdaterInstance() = std::move(pUpdateDB);
}

bool TDatamod::ConnectToDatabase()
{
    // A user moving over from the other platform brings the Access file; it becomes the
    // application database before anything looks for one.
    TDatabaseHelper::TakeOverAccessDatabase(TStorageOptions::Get()->GetDBPath());
    QStringList backups = ListAutomaticBackups();
    const auto host = TDatamodHost::Get();
    bool moved = false;
    bool prompted = false;
    while (!IsConnected() && !host->IsTerminating())
    {
        try
        {
            OpenConnection();
        }
        catch (const EDatabaseError& e)
        {
            TMessageManager::Write(QStringLiteral("TDatamod.ConnectToDatabase: opening failed"), e);
            if (!Repair(e.DriverText(), backups, moved, prompted))
                return false;
        }
    }
    if (!IsConnected())
        return false;

    CheckVersion();

    try
    {
        UpdateSchema();
    }
    catch (const EDatabaseError& e)
    {
        TMessageManager::Write(QStringLiteral("TDatamod.ConnectToDatabase: schema update failed"),
                               e);
        ShowErrorMessage(e.Message());
        host->Terminate();
        return false;
    }

    try
    {
        OnOpenDatasets.Invoke();
    }
    catch (const EDatabaseError& e)
    {
        ShowErrorMessage(QStringLiteral("Fehler beim Öffnen der Datenbankkomponenten. Bitte "
                                        "überprüfen Sie die Installation der "
                                        "Datenbankkomponenten.\r\n") +
                         e.Message());
    }
    return true;
}

bool TDatamod::CreateBackup()
{
    const QString source = DatabaseFile();
    if (source.isEmpty() || !FileExists(source))
        throw EQUORRequiredFileNotFoundException(source);

    const auto numbered = [this](int pNumber) { return NumberedBackupFile(pNumber); };
    const auto daily = [this](int pNumber) { return DayBackupFile(pNumber); };
    Rotate(numbered, cNumberedBackups);
    const QString aged = NumberedBackupFile(cNumberedBackups);
    if (FileExists(aged))
    {
        const QDate agedDate = GetFileLastWriteDateTime(aged).toLocalTime().date();
        const QDate newestDay =
            FileExists(DayBackupFile(0))
                ? GetFileLastWriteDateTime(DayBackupFile(0)).toLocalTime().date()
                : QDate();
        if (agedDate != newestDay)
        {
            Rotate(daily, cDayBackups);
            CopyFile(aged, DayBackupFile(0), false);
            DeleteFile(DayBackupFile(cDayBackups), true);
        }
        DeleteFile(aged, true);
    }
    return CopyFile(source, NumberedBackupFile(0), false) == 0;
}

bool TDatamod::BackUpDatabase(const QString& pTargetPath)
{
    CloseConnection();
    const bool copied = CopyFile(DatabaseFile(), pTargetPath, false) == 0;
    OpenConnection();
    OnOpenDatasets.Invoke();
    return copied;
}

bool TDatamod::RestoreDatabase(const QString& pSourcePath)
{
    if (pSourcePath.isEmpty() || !FileExists(pSourcePath))
        return false;
    if (TMdbConverter::IsAccessFile(pSourcePath))
    {
        // A backup made on the other platform is an Access file: its converted copy is restored.
        const QString converted = DatabaseFile() + QStringLiteral(".restoring");
        DeleteFile(converted, false);
        const auto cleanUp = qScopeGuard([&converted] {
            DeleteFile(converted, false);
            RemoveJournalFiles(converted);
        });
        try
        {
            TMdbConverter::Convert(pSourcePath, converted);
        }
        catch (const std::exception& e)
        {
            TMessageManager::Write(QStringLiteral("TDatamod.RestoreDatabase: %1").arg(pSourcePath),
                                   e);
            return false;
        }
        return RestoreDatabase(converted);
    }
    if (IsDamaged(pSourcePath))
        return false;
    const bool wasConnected = IsConnected();
    CloseConnection();

    const QString file = DatabaseFile();
    const QString replaced = ReplacedFile();
    const auto reopen = [&]() {
        if (wasConnected && !IsConnected())
        {
            OpenConnection();
            OnOpenDatasets.Invoke();
        }
    };
    if (FileExists(file) && MoveFile(file, replaced) != 0)
    {
        // Copying over a file that could not be kept would lose it.
        TMessageManager::Write(
            QStringLiteral("TDatamod.RestoreDatabase: could not keep %1 as %2").arg(file, replaced),
            mlDebug);
        reopen();
        return false;
    }
    if (!ReplaceDatabaseFile(pSourcePath))
    {
        if (FileExists(replaced))
            MoveFile(replaced, file);
        reopen();
        return false;
    }

    try
    {
        ConnectToDatabase();
    }
    catch (const EDatabaseError& e)
    {
        TMessageManager::Write(QStringLiteral("TDatamod.RestoreDatabase"), e);
        return false;
    }
    catch (const ENewerDBVersionException&)
    {
        CloseConnection();
        DeleteFile(file, true);
        RemoveJournalFiles(file);
        MoveFile(replaced, file);
        ConnectToDatabase();
        throw;
    }
    // The replaced file is the way back until the restored one is in use.
    if (!IsConnected())
        return false;
    DeleteWithShell(replaced, true);
    reopen();
    return true;
}

int TDatamod::Connections() const
{
    return TMDBUtils::GetConnectionCount(DatabaseFile());
}
