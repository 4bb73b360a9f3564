/*
 * Brings the SQLite database on one connection to the current schema and keeps it there at every
 * start. Execute refuses a newer version, creates an empty file's schema or converts a file that
 * has tables but no MetaInformation, runs each numbered step whose version the file holds, then
 * runs every later step. Each step goes through RunStep, which suspends foreign keys, opens one
 * TTransactionGuard and checks the references only when the step changed something. All helpers
 * work on fConnection, which Execute or SetConnection must set first. The services object gets
 * BeginProgress, then StepProgress after each stage, and EndProgress on every exit, including an
 * exception.
 */
#include "payments/storage/TUpdateDB.h"

#include "core/errors/SysUtilsExceptions.h"
#include "core/files/Directory.h"
#include "core/files/Files.h"
#include "core/log/TCommonMessageManager.h"
#include "core/log/TFileMessageHandler.h"
#include "core/log/TMessageManager.h"
#include "core/rtl/DateTime.h"
#include "core/rtl/DateTimeText.h"
#include "payments/storage/EDatabaseError.h"
#include "payments/storage/ENewerDBVersionException.h"
#include "payments/storage/IUpdateDBServices.h"
#include "payments/storage/TDatabaseConnection.h"
#include "payments/storage/TDatabaseSchema.h"
#include "payments/storage/TQuorSqlQuery.h"
#include "payments/storage/TSilentUpdateDBServices.h"
#include "payments/storage/TTableRebuilder.h"
#include "payments/storage/TTransactionGuard.h"

#include <QDate>
#include <QDir>
#include <QRegularExpression>
#include <QSqlField>
#include <QTime>

namespace
{
using TBinding = TQuorSqlQuery::TBinding;

// Foreign keys can only be switched outside a transaction; they are on again when the scope
// ends, also after an exception.
class TForeignKeysOff
{
public:
    explicit TForeignKeysOff(const QSqlDatabase& pDatabase) : fDatabase(pDatabase)
    {
        TQuorSqlQuery::Execute(fDatabase, QStringLiteral("PRAGMA foreign_keys = OFF"));
    }
    ~TForeignKeysOff()
    {
        // A destructor may run while an exception unwinds; a second exception escaping here would
        // end the program, so a failure is only logged.
        try
        {
            TQuorSqlQuery::Execute(fDatabase, QStringLiteral("PRAGMA foreign_keys = ON"));
        }
        catch (const std::exception& e)
        {
            TCommonMessageManager::WriteError(QStringLiteral("TUpdateDB: foreign keys on"), e);
        }
    }
    TForeignKeysOff(const TForeignKeysOff&) = delete;
    TForeignKeysOff& operator=(const TForeignKeysOff&) = delete;

private:
    QSqlDatabase fDatabase;
};

// The rows written and the layout's version so far on the connection: a step that changes
// neither has left the references as they were.
QString Footprint(const QSqlDatabase& pDatabase)
{
    // total_changes() counts the rows changed on the connection since it was opened, and
    // schema_version rises with every change of the layout. A step that only adds an index changes
    // the second number, so "1520/34" becomes "1520/35" and the step counts as having changed the
    // file.
    return TQuorSqlQuery::SelectValue(pDatabase, QStringLiteral("SELECT total_changes()"))
               .toString() +
           u'/' +
           TQuorSqlQuery::SelectValue(pDatabase, QStringLiteral("PRAGMA schema_version"))
               .toString();
}
} // namespace

// The default services do nothing visible, so Services() always has an object to call.
TUpdateDB::TUpdateDB() : fServices(std::make_shared<TSilentUpdateDBServices>()) {}

TUpdateDB::~TUpdateDB() = default;

void TUpdateDB::SetServices(std::shared_ptr<IUpdateDBServices> pServices)
{
    // Passing null puts the silent services back instead of leaving the pointer empty.
    fServices = pServices ? std::move(pServices) : std::make_shared<TSilentUpdateDBServices>();
}

IUpdateDBServices& TUpdateDB::Services()
{
    return *fServices;
}

QString TUpdateDB::DuplicateMandatesLogName()
{
    return QStringLiteral("Remitra_duplicateMandates924.log");
}

int TUpdateDB::ReadDBVersion(const QSqlDatabase& pDatabase)
{
    try
    {
        // A missing MetaInformation table raises EDatabaseError, which becomes 0; other exceptions
        // pass to the caller.
        return TQuorSqlQuery::SelectValue(pDatabase,
                                          QStringLiteral("SELECT DBVersion FROM MetaInformation"))
            .toInt();
    }
    catch (const EDatabaseError&)
    {
        return 0;
    }
}

void TUpdateDB::Execute(const QSqlDatabase& pConnection)
{
    // Set first, because TableExists, GetDBVersion and every step read fConnection.
    fConnection = pConnection;
    // Checked before BeginProgress, so a newer file gets no progress display and nothing is
    // written.
    if (TableExists(QStringLiteral("MetaInformation")) &&
        GetDBVersion() > TDatabaseSchema::CurrentVersion)
        throw ENewerDBVersionException();

    // StepProgress follows here once after creation or conversion, then once in each of the eight
    // loop passes, nine calls in all.
    Services().BeginProgress(QStringLiteral("Datenbank wird aktualisiert"),
                             TDatabaseSchema::CurrentVersion);
    try
    {
        if (!TableExists(QStringLiteral("MetaInformation")))
        {
            // A database of the former product has the bookings table but no MetaInformation; the
            // conversion must leave MetaInformation behind for the numbered steps.
            if (TableExists(QStringLiteral("Buchungen")))
                RunStep(QStringLiteral("ConvertLegacyDatabase"),
                        [this] { ConvertLegacyDatabase(); });
            else
            {
                // Pages of 16 KB instead of SQLite's 4 KB: a page holds some seventy bookings
                // instead of seventeen, so an import adds, a marking journals and a commit writes a
                // quarter as many pages. SQLite stored and committed 100,000 bookings about a
                // fifth faster; the program's import of them, and their write with the marking,
                // about a twentieth. Only an empty file takes the size: a database made before
                // keeps its pages.
                Exec(QStringLiteral("PRAGMA page_size = 16384"));
                RunStep(QStringLiteral("CreateNewDatabase"), [this] { CreateNewDatabase(); });
            }
        }
        Services().StepProgress();

        // Entry version-1 is the step away from that version; a file at version 3 runs steps[2],
        // UpgradeToVersion4.
        const std::function<void()> steps[] = {
            [this] { UpgradeToVersion2(); }, [this] { UpgradeToVersion3(); },
            [this] { UpgradeToVersion4(); }, [this] { UpgradeToVersion5(); },
            [this] { UpgradeToVersion6(); }, [this] { UpgradeToVersion7(); },
            [this] { UpgradeToVersion8(); }, [this] { UpgradeToVersion9(); }};
        // The version is read again in each pass, so one start carries a new file from 1 to 9. A
        // file at 5 skips passes 1 to 4 but still advances the progress in each of them.
        for (int version = 1; version <= 8; ++version)
        {
            if (GetDBVersion() == version)
            {
                // The step to 8 runs its own transaction, as it reports its own failure.
                if (version == 7)
                    UpgradeToVersion8();
                else
                    RunStep(QStringLiteral("UpgradeToVersion%1").arg(version + 1),
                            steps[version - 1]);
            }
            Services().StepProgress();
        }
        // These steps run whatever the version; each gets a RunStep of its own, so one that fails
        // leaves the earlier ones committed.
        for (const TLaterStep& step : LaterSteps())
            RunStep(
                QString::fromLatin1(step.Name), [this, &step] { (this->*step.Run)(); },
                QString::fromLatin1(step.Description));
    }
    catch (...)
    {
        // The caller's exception is passed on unchanged after the progress display is closed.
        Services().EndProgress();
        throw;
    }
    Services().EndProgress();
}

const QList<TUpdateDB::TLaterStep>& TUpdateDB::LaterSteps()
{
    // Built once on the first call and run in this order. EnsureOpenBookingsByNameIndex comes
    // before RenewOpenBookingsByNameIndex, so the renewal finds the index either way. The sample
    // account comes last, once every table exists.
    static const QList<TLaterStep> steps{
        {"EnsureMandateIndexes", "mandates are found by creditor and reference or IBAN in an index",
         &TUpdateDB::EnsureMandateIndexes},
        {"EnsureMandateReferenceIBANIndex",
         "the lookup of a mandate reference reads its first mandate by IBAN from an index "
         "instead of walking every mandate of the creditor",
         &TUpdateDB::EnsureMandateReferenceIBANIndex},
        {"EnsureOpenBookingsByNameIndex",
         "an account's open bookings are read in the order of their names from an index instead "
         "of being sorted at each start",
         &TUpdateDB::EnsureOpenBookingsByNameIndex},
        {"RenewOpenBookingsByNameIndex",
         "the index of open bookings by name holds open bookings only, so that a booking marked "
         "as done leaves it instead of being moved within it",
         &TUpdateDB::RenewOpenBookingsByNameIndex},
        {"EnsureExportedFiles", "the record of exported bank files exists",
         &TUpdateDB::EnsureExportedFiles},
        {"EnsureSampleAccount", "a database without accounts gets the sample account",
         &TUpdateDB::EnsureSampleAccount}};
    return steps;
}

void TUpdateDB::RunStep(const QString& pName, const std::function<void()>& pStep,
                        const QString& pDescription)
{
    // Declared before the guard so that the guard is destroyed first: its commit or rollback ends
    // the transaction before foreign keys are switched on again, which SQLite would otherwise
    // ignore.
    TForeignKeysOff foreignKeysOff(fConnection);
    TTransactionGuard transaction(fConnection, QStringLiteral("TUpdateDB.") + pName);
    // Read inside the transaction, so only the step's own changes move the footprint.
    const QString before = Footprint(fConnection);
    pStep();
    // The references are checked where the step, with the keys off, could have broken one; the
    // check reads every row of the file, which a step that finds nothing to do at each start
    // must not cost.
    if (Footprint(fConnection) == before)
    {
        transaction.Commit();
        return;
    }
    // The description is logged only for a step that changed the file, so a start with nothing to
    // do logs nothing.
    if (!pDescription.isEmpty())
        TMessageManager::Write(QStringLiteral("TUpdateDB.%1: %2").arg(pName, pDescription),
                               mlDebug);
    TQuorSqlQuery check(fConnection);
    check.Exec(QStringLiteral("PRAGMA foreign_key_check"));
    if (check.Next())
        throw EDatabaseError(QStringLiteral("TUpdateDB.") + pName, check.Statement(),
                             QStringLiteral("row %1 of table %2 refers to a missing row of %3")
                                 .arg(check.Value(1).toString(), check.Value(0).toString(),
                                      check.Value(2).toString()));
    // The throw above leaves the guard to roll the step back. Otherwise the check's statement is
    // finished here so that it is not left open across the commit.
    check.Finish();
    transaction.Commit();
}

bool TUpdateDB::CopyDatabaseTemplateTo(const QString& pTargetPath)
{
    // The file is always named legaro.db inside pTargetPath.
    const QString filePath = QDir(pTargetPath).filePath(QStringLiteral("legaro.db"));
    // The program's own connection stays the one later calls work on.
    const QSqlDatabase previous = fConnection;
    try
    {
        // A folder that cannot be created gives false without a log entry.
        if (!ForceDirectories(pTargetPath))
            return false;
        // An existing database is the user's data and is never replaced by an empty one.
        if (FileExists(filePath))
        {
            TCommonMessageManager::WriteWarning(
                QStringLiteral("TUpdateDB.CopyDatabaseTemplateTo: kept existing ") + filePath);
            return true;
        }
        // Execute below points fConnection at this new file. It is pointed back before the
        // connection object ends with the scope, on success and on failure alike.
        TDatabaseConnection connection(filePath);
        Execute(connection.Database());
        fConnection = previous;
        return true;
    }
    catch (const std::exception& e)
    {
        fConnection = previous;
        TCommonMessageManager::WriteError(QStringLiteral("TUpdateDB.CopyDatabaseTemplateTo"), e);
        return false;
    }
}

void TUpdateDB::ConvertFirstMandates(const QSqlDatabase& pConnection, const QString& pCreditorID)
{
    // For the creditor, a mandate whose first date is missing or falls in the year 1899 gets
    // today's date. Other creditors' mandates and real dates are left alone.
    TQuorSqlQuery::Execute(
        pConnection,
        QStringLiteral("UPDATE Mandates SET frst_date = :frst_date WHERE "
                       "(strftime('%Y', frst_date) = '1899' OR frst_date IS NULL) AND "
                       "(creditor_id = :creditor_id)"),
        {{QStringLiteral("frst_date"), QDate::currentDate()},
         {QStringLiteral("creditor_id"), pCreditorID}});
}

bool TUpdateDB::ConvertFirstMandatesToRecurringMandates(const QString& pCreditorID)
{
    try
    {
        // When ConvertFirstMandates throws, the guard rolls back in its destructor before the
        // catch runs, so either every row of the creditor changes or none does.
        TTransactionGuard transaction(
            fConnection, QStringLiteral("TUpdateDB.ConvertFirstMandatesToRecurringMandates"));
        ConvertFirstMandates(fConnection, pCreditorID);
        transaction.Commit();
        return true;
    }
    catch (const std::exception& e)
    {
        TCommonMessageManager::WriteError(
            QStringLiteral("TUpdateDB.ConvertFirstMandatesToRecurringMandates"), e);
        return false;
    }
}

// ---- private operations ----

bool TUpdateDB::TableExists(const QString& pName) const
{
    // COLLATE NOCASE makes "kontos" find Kontos. Views count as well, so a view name also answers
    // true.
    return TQuorSqlQuery::SelectValue(
               fConnection,
               QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type IN ('table', 'view') "
                              "AND name = :name COLLATE NOCASE"),
               {{QStringLiteral("name"), pName}})
               .toInt() > 0;
}

bool TUpdateDB::ColumnExists(const QString& pTable, const QString& pColumn) const
{
    return TQuorSqlQuery::SelectValue(
               fConnection,
               QStringLiteral("SELECT COUNT(*) FROM pragma_table_info(:table) "
                              "WHERE name = :column COLLATE NOCASE"),
               {{QStringLiteral("table"), pTable}, {QStringLiteral("column"), pColumn}})
               .toInt() > 0;
}

int TUpdateDB::GetDBVersion() const
{
    // Unlike ReadDBVersion this raises when MetaInformation is missing, so callers test
    // TableExists first, as Execute does.
    return TQuorSqlQuery::SelectValue(fConnection,
                                      QStringLiteral("SELECT DBVersion FROM MetaInformation"))
        .toInt();
}

void TUpdateDB::SetDBVersion(int pVersion)
{
    // Writes every row; CreateNewDatabase leaves exactly one.
    TQuorSqlQuery::Execute(fConnection,
                           QStringLiteral("UPDATE MetaInformation SET DBVersion = :version"),
                           {{QStringLiteral("version"), pVersion}});
}

void TUpdateDB::Exec(const QString& pStatement)
{
    TQuorSqlQuery::Execute(fConnection, pStatement);
}

bool TUpdateDB::EnsureColumn(const QString& pTable, const TColumnSchema& pColumn,
                             TTableSchema& pExisting)
{
    TColumnSchema* existing = pExisting.Column(pColumn.Name);
    if (!existing)
    {
        // The added column goes to the end of the table. pExisting is not updated, so the true
        // result tells the caller to read the layout again.
        Exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2")
                 .arg(TTableSchema::Quote(pTable), pColumn.Definition()));
        return true;
    }
    // Only text columns are brought to the listed size; columns of other types keep theirs.
    if (!pColumn.IsText() || !existing->IsText() || existing->Type == pColumn.Type)
        return false;
    // The stored text column takes the listed type, NOT NULL rule and default, and the table is
    // rebuilt with that layout, since SQLite cannot change a column in place.
    existing->Type = pColumn.Type;
    existing->NotNull = pColumn.NotNull;
    existing->Default = pColumn.Default;
    TTableRebuilder::Rebuild(fConnection, pExisting);
    return true;
}

void TUpdateDB::CreateTable(const TTableSchema& pSchema)
{
    // A missing table is created together with its indexes. For an existing one, only columns are
    // added or resized here; its indexes come from EnsureIndex.
    if (!TableExists(pSchema.Name))
    {
        Exec(pSchema.CreateTableStatement());
        for (const QString& statement : pSchema.CreateIndexStatements())
            Exec(statement);
        return;
    }
    // The table's layout is read once, and again only after a column was changed: reading it
    // cost more than every other check of a start together, once per column.
    TTableSchema existing = TTableSchema::Read(fConnection, pSchema.Name);
    for (const TColumnSchema& column : pSchema.Columns)
        if (EnsureColumn(pSchema.Name, column, existing))
            existing = TTableSchema::Read(fConnection, pSchema.Name);
}

void TUpdateDB::CreateTableByName(const QString& pName)
{
    // An existing view is kept as it is, even if its statement differs from the schema's.
    if (TDatabaseSchema::IsView(pName))
    {
        if (!TableExists(pName))
            Exec(TDatabaseSchema::CreateViewStatement(pName));
        return;
    }
    // Imports is created by the step to version 9 alone.
    if (pName == QStringLiteral("Imports") || !TDatabaseSchema::IsTable(pName))
        throw EInvalidOpException(QStringLiteral("Unknown table name: ") + pName);
    // Bookings get their link to the accounts with the step to version 3.
    CreateTable(TDatabaseSchema::Table(pName, false));
}

// Errors are logged and swallowed, so the step goes on without the change; a missing table or
// constraint is no error.
void TUpdateDB::DropConstraint(const QString& pTable, const QString& pName)
{
    try
    {
        if (!TableExists(pTable))
            return;
        TTableSchema schema = TTableSchema::Read(fConnection, pTable);
        if (schema.RemoveForeignKey(pName))
            TTableRebuilder::Rebuild(fConnection, schema);
    }
    catch (const std::exception& e)
    {
        TCommonMessageManager::Write(QStringLiteral("TUpdateDB.DropConstraint ") + pName, e);
    }
}

void TUpdateDB::DropIndex(const QString& pTable, const QString& pIndex)
{
    try
    {
        // Index names are unique in the whole file; the table only documents the caller's intent.
        const QVariant owner = TQuorSqlQuery::SelectValue(
            fConnection,
            QStringLiteral("SELECT tbl_name FROM sqlite_master WHERE type = 'index' AND "
                           "name = :name COLLATE NOCASE AND sql IS NOT NULL"),
            {{QStringLiteral("name"), pIndex}});
        if (owner.toString().compare(pTable, Qt::CaseInsensitive) == 0)
            Exec(QStringLiteral("DROP INDEX ") + TTableSchema::Quote(pIndex));
    }
    catch (const std::exception& e)
    {
        TCommonMessageManager::Write(QStringLiteral("TUpdateDB.DropIndex ") + pIndex, e);
    }
}

void TUpdateDB::DropColumn(const QString& pTable, const QString& pColumn)
{
    // Unlike DropConstraint, an error here passes to RunStep and rolls the step back.
    if (!TableExists(pTable) || !ColumnExists(pTable, pColumn))
        return;
    TTableSchema schema = TTableSchema::Read(fConnection, pTable);
    schema.RemoveColumn(pColumn);
    TTableRebuilder::Rebuild(fConnection, schema);
}

void TUpdateDB::DropTable(const QString& pName)
{
    if (TableExists(pName))
        Exec(QStringLiteral("DROP TABLE ") + TTableSchema::Quote(pName));
}

// ---- creation and sample account ----

void TUpdateDB::CreateNewDatabase()
{
    // Each name goes through CreateTableByName, in this order, so a name that exists already is
    // only brought up to its listed columns. Imports is not in the list.
    for (const QString& name :
         {QStringLiteral("Buchungen"), QStringLiteral("Kontos"),
          QStringLiteral("Importspaltenschema"), QStringLiteral("Mandates"), QStringLiteral("BLZ"),
          QStringLiteral("Erledigte"), QStringLiteral("Offene"), QStringLiteral("AllBuUnion1"),
          QStringLiteral("AllBuUnion2"), QStringLiteral("MetaInformation")})
        CreateTableByName(name);
    // The delete leaves exactly one row, at version 1, even where MetaInformation held rows, so
    // the numbered steps start from the beginning.
    Exec(QStringLiteral("DELETE FROM MetaInformation"));
    Exec(QStringLiteral("INSERT INTO MetaInformation (DBVersion) VALUES (1)"));
}

void TUpdateDB::EnsureMandateIndexes()
{
    EnsureIndex(QStringLiteral("Mandates"), QStringLiteral("Mandates_Reference"));
    EnsureIndex(QStringLiteral("Mandates"), QStringLiteral("Mandates_IBAN"));
}

void TUpdateDB::EnsureMandateReferenceIBANIndex()
{
    EnsureIndex(QStringLiteral("Mandates"), QStringLiteral("Mandates_ReferenceIBAN"));
}

void TUpdateDB::EnsureOpenBookingsByNameIndex()
{
    EnsureIndex(QStringLiteral("Buchungen"), TDatabaseSchema::OpenBookingsByNameIndex());
}

void TUpdateDB::RenewOpenBookingsByNameIndex()
{
    RenewIndex(QStringLiteral("Buchungen"), TDatabaseSchema::OpenBookingsByNameIndex());
}

void TUpdateDB::EnsureIndex(const QString& pTable, const QString& pIndex)
{
    // An index of that name is kept even in an older form; RenewIndex is the one that replaces it.
    Exec(TDatabaseSchema::Index(pTable, pIndex).CreateStatement(pTable, true));
}

void TUpdateDB::RenewIndex(const QString& pTable, const QString& pIndex)
{
    const QString wanted = TDatabaseSchema::Index(pTable, pIndex).CreateStatement(pTable);
    // The stored CREATE statement is compared as text with the wanted one. A null result means the
    // index is missing, so it is only created.
    const QVariant stored = TIndexSchema::StoredStatement(fConnection, pIndex);
    if (stored.toString() == wanted)
        return;
    if (!stored.isNull())
        Exec(QStringLiteral("DROP INDEX ") + TTableSchema::Quote(pIndex));
    Exec(wanted);
}

void TUpdateDB::EnsureExportedFiles()
{
    CreateTable(TDatabaseSchema::Table(QStringLiteral("ExportedFiles")));
}

void TUpdateDB::EnsureSampleAccount()
{
    // Only a file without any account gets one; what the inserted account holds is up to the
    // services object.
    if (TQuorSqlQuery::SelectValue(fConnection,
                                   QStringLiteral("SELECT COUNT(*) AS AccountCount FROM Kontos"))
            .toInt() == 0)
        Services().InsertSampleAccount(fConnection);
}
