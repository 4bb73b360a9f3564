#pragma once

#include "payments/storage/IUpdateDB.h"
#include "payments/storage/TTableSchema.h"
#include "payments/storage/TUpdateDBOptions.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <memory>

class IUpdateDBServices;

// Brings any database it is given to the current schema version: creates the schema in an
// empty file, converts a database of the former product (tables without MetaInformation), then
// runs the numbered steps 1->2 ... 8->9 in order. Each step is one transaction that also writes
// the new version, so a failed or interrupted step leaves the file at the previous version and
// the next run starts again at that step.
class TUpdateDB : public IUpdateDB
{
public:
    TUpdateDB();
    ~TUpdateDB() override;

    bool CopyDatabaseTemplateTo(const QString& pTargetPath) override;
    bool ConvertFirstMandatesToRecurringMandates(const QString& pCreditorID) override;
    // The conversion's statement alone, for callers that hold a transaction of their own;
    // database errors pass on.
    static void ConvertFirstMandates(const QSqlDatabase& pConnection, const QString& pCreditorID);
    // Raises ENewerDBVersionException, before anything is written, for a version above the
    // current one; database errors pass to the caller.
    void Execute(const QSqlDatabase& pConnection) override;

    void SetServices(std::shared_ptr<IUpdateDBServices> pServices);
    void SetOptions(const TUpdateDBOptions& pOptions) { fOptions = pOptions; }
    const TUpdateDBOptions& Options() const { return fOptions; }

    // The stored version; 0 when it cannot be read (no MetaInformation, no row).
    static int ReadDBVersion(const QSqlDatabase& pDatabase);
    // The file name the log of removed duplicate mandates gets in the database folder.
    static QString DuplicateMandatesLogName();

    // Tests run single steps on fixtures; the program only calls Execute.
    void SetConnection(const QSqlDatabase& pConnection) { fConnection = pConnection; }
    void CreateNewDatabase();
    void ConvertLegacyDatabase();
    void UpgradeToVersion2();
    void UpgradeToVersion3();
    void UpgradeToVersion4();
    void UpgradeToVersion5();
    void UpgradeToVersion6();
    void UpgradeToVersion7();
    // Shows its own error and keeps version 7 on failure; true when it succeeded.
    bool UpgradeToVersion8();
    void UpgradeToVersion9();
    void EnsureSampleAccount();
    // Databases of every version get the mandate indexes added after version 9 without a new
    // version number, so that older programs still open them.
    void EnsureMandateIndexes();
    void EnsureMandateReferenceIBANIndex();
    void EnsureOpenBookingsByNameIndex();
    // Brings an index of open bookings by name that an older program made (keyed by the open flag,
    // for every booking) to the form of this version.
    void RenewOpenBookingsByNameIndex();
    // The record of exported bank files, added without a new version number like the indexes:
    // an older program ignores the table.
    void EnsureExportedFiles();
    // Runs pStep as one transaction with foreign keys suspended, checking them before the
    // commit (the rebuild of a table needs them off). pDescription goes to the log when the
    // step changed the database.
    void RunStep(const QString& pName, const std::function<void()>& pStep,
                 const QString& pDescription = {});

    // The steps that follow the numbered ones at every start, in order, each in a transaction of
    // its own; they add only what an older program ignores, so the version number stays.
    struct TLaterStep
    {
        const char* Name;
        const char* Description;
        void (TUpdateDB::*Run)();
    };
    static const QList<TLaterStep>& LaterSteps();

private:
    bool TableExists(const QString& pName) const;
    bool ColumnExists(const QString& pTable, const QString& pColumn) const;
    int GetDBVersion() const;
    void SetDBVersion(int pVersion);
    // Adds the column to the table whose layout pExisting holds, or brings a text column to its
    // listed size; true when the table was changed, which leaves pExisting out of date.
    bool EnsureColumn(const QString& pTable, const TColumnSchema& pColumn, TTableSchema& pExisting);
    void CreateTableByName(const QString& pName);
    void CreateTable(const TTableSchema& pSchema);
    void DropConstraint(const QString& pTable, const QString& pName);
    void DropIndex(const QString& pTable, const QString& pIndex);
    // Creates the index of the table's schema by that name unless it exists.
    void EnsureIndex(const QString& pTable, const QString& pIndex);
    // Creates it anew where the file holds it in another form.
    void RenewIndex(const QString& pTable, const QString& pIndex);
    void DropColumn(const QString& pTable, const QString& pColumn);
    void DropTable(const QString& pName);
    void Exec(const QString& pStatement);

    void RemoveBlanksFromMandateReferences(const QString& pTable, const QString& pKeyColumn,
                                           const QString& pColumn);
    void ConvertAccountSettings();
    IUpdateDBServices& Services();

    QSqlDatabase fConnection;
    TUpdateDBOptions fOptions;
    std::shared_ptr<IUpdateDBServices> fServices;
};
