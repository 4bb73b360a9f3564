#pragma once

#include <QSqlDatabase>
#include <QString>

#include <memory>

class ISettingsAccountData;

// What the settings dialog does to the database and its folder: where the database lives (the
// user's application data, the public documents, or a folder of the user's choosing), whether a
// folder already holds one, a new empty database or a copy of the current one in another folder,
// and storing a changed own account.
class TSettingsStore
{
public:
    enum TDataLocation : quint8
    {
        dlUserAppData,
        dlCommonAppData,
        dlCustom
    };

    TSettingsStore() = delete;

    // The folder a location stands for: the custom text for dlCustom; for the two standard
    // places pDBPath itself when it lies below the place's "QUOR Software" folder, else that
    // folder followed by the program's name.
    static QString ChosenDatabaseFolder(TDataLocation pLocation, const QString& pCustomFolder,
                                        const QString& pDBPath);
    // The location whose folder holds pDBPath.
    static TDataLocation LocationOf(const QString& pDBPath);
    // Folders compare without regard to case and trailing "/".
    static bool SameFolder(const QString& pLeft, const QString& pRight);

    static bool DatabaseExistsIn(const QString& pFolder);
    // A new, empty, current database in the folder (created when missing); an existing one is
    // kept. False when the folder cannot be written.
    static bool CreateEmptyDatabase(const QString& pFolder);
    // A consistent copy of the open database replaces the one in the folder, or is the first
    // there; the old file is replaced only once the copy is complete. False on any failure.
    static bool CopyDatabaseTo(const QSqlDatabase& pConnection, const QString& pFolder);

    // Stores the changed account through the storage layer and, asked to, turns the never-used
    // mandates of its creditor into used ones, all in one transaction: when any part fails,
    // nothing is changed and the error passes on.
    static void ApplyAccount(const std::shared_ptr<ISettingsAccountData>& pAccount,
                             bool pConvertFirstMandates);
};
