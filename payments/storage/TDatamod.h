#pragma once

#include "core/utils/TMulticastEvent.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <memory>

class IUpdateDB;
class TDatabaseConnection;
class TDatamodBookings;

// The program's one data module, connection part: where the application database lies, opening
// it with repair of a damaged or misplaced file, the version check and schema update, the
// automatic backups written when the program closes the database, and the backup and restore the
// user starts. All paths are built from the option DBPath at the moment of use. User-interface
// thread only.
class TDatamod
{
public:
    // The file name of the database in the database folder, and the stem of its backups.
    static QString DatabaseFileName();
    static QString DatabaseBaseName();

    // The process-wide instance, created on first use; DestroyInstance closes and frees it.
    static TDatamod& GetInstance();
    static void DestroyInstance();
    static bool HasInstance();

    TDatamod();
    virtual ~TDatamod();
    TDatamod(const TDatamod&) = delete;
    TDatamod& operator=(const TDatamod&) = delete;

    // The database folder (option DBPath) and the database file in it.
    QString DatabaseFolder() const;
    QString DatabaseFile() const;
    // Numbered backups: 0 newest .. 3; day backups _d0 newest .. _d4.
    QString NumberedBackupFile(int pNumber) const;
    QString DayBackupFile(int pNumber) const;
    // The file a restore replaced, kept until the restored one has been connected.
    QString ReplacedFile() const;

    // The open connection; an invalid database while closed.
    QSqlDatabase Connection() const;
    bool IsConnected() const;
    // Opens the database file of the database folder. Raises EDatabaseError when the file is
    // missing, cannot be opened or written where it lies, or is not a database; the handlers of
    // OnAfterConnect run after a successful opening.
    void OpenConnection();
    // Runs the handlers of OnBeforeDisconnect first; nothing happens while closed.
    void CloseConnection();

    // Connects with the repair loop, checks the version, updates the schema and opens the
    // datasets. False means the program has to end. Raises ENewerDBVersionException, after
    // closing the connection, for a file of a newer program version, which is left untouched.
    bool ConnectToDatabase();
    // The rotating backup written after the program closed the database: true when the new
    // newest numbered backup was written. Raises EQUORRequiredFileNotFoundException when the
    // database file does not exist.
    bool CreateBackup();
    // The user's backup copy of the database file; true when the copy succeeded.
    bool BackUpDatabase(const QString& pTargetPath);
    // Replaces the database file by an intact copy the user chose and reconnects; true when
    // the file was replaced and the connection procedure ran.
    bool RestoreDatabase(const QString& pSourcePath);
    // How many users have the database file open.
    int Connections() const;

    // The booking datasets on this connection: pointed at every new connection with the
    // statements of the current account, opened with the other datasets, closed before every
    // disconnect.
    TDatamodBookings& Bookings() { return *fBookings; }

    // The schema updater run after every connection; one is created on first use unless the
    // program installed its own (with its services and the former options).
    static std::shared_ptr<IUpdateDB> UpdateDB();
    static void SetUpdateDB(std::shared_ptr<IUpdateDB> pUpdateDB);

    // Run after every opening and before every closing of the connection (the datasets attach
    // here), and when ConnectToDatabase or BackUpDatabase opens the datasets.
    TMulticastEvent<> OnAfterConnect;
    TMulticastEvent<> OnBeforeDisconnect;
    TMulticastEvent<> OnOpenDatasets;

protected:
    // Opens the file as the connection; raises EDatabaseError. Tests replace it to simulate a
    // file that cannot be opened where it lies.
    virtual std::unique_ptr<TDatabaseConnection> OpenDatabaseFile(const QString& pFilePath);
    // The schema update run after every connection; raises EDatabaseError.
    virtual void UpdateSchema();

private:
    // The automatic backups, oldest first.
    QStringList ListAutomaticBackups() const;
    // One attempt of the repair loop after a failed opening: true to try again.
    bool Repair(const QString& pErrorMessage, QStringList& pBackups, bool& pMoved, bool& pPrompted);
    // Copies pSource over the database file and drops journals that belonged to the old file.
    bool ReplaceDatabaseFile(const QString& pSource);
    void CheckVersion();

    std::unique_ptr<TDatabaseConnection> fConnection;
    std::unique_ptr<TDatamodBookings> fBookings;
};
