/*
 * Keeps one row per exported bank file in the SQLite table ExportedFiles and moves it through the
 * TState values. EnsureTable creates the table and its indexes when sqlite_master lacks it. Add
 * inserts a row as staged, and SetPlaced or SetState then change it by id. Staged and LatestPlaced
 * read rows back through ReadFiles, which needs both to select the same eight columns in the same
 * order.
 */
#include "payments/storage/TExportedFilesStore.h"

#include "payments/storage/TDatabaseSchema.h"
#include "payments/storage/TQuorSqlQuery.h"

bool TExportedFilesStore::TableExists() const
{
    // COUNT(*) over sqlite_master is 0 or 1 for one table name, so any value above 0 means the
    // table exists.
    return TQuorSqlQuery::SelectValue(fConnection,
                                      QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE "
                                                     "type = 'table' AND name = 'ExportedFiles'"))
               .toInt() > 0;
}

void TExportedFilesStore::EnsureTable() const
{
    if (TableExists())
        return;
    // The indexes are created after the table because each index statement refers to it; a table
    // that already exists is left as it is, indexes included.
    const TTableSchema schema = TDatabaseSchema::Table(QStringLiteral("ExportedFiles"));
    TQuorSqlQuery::Execute(fConnection, schema.CreateTableStatement());
    for (const QString& statement : schema.CreateIndexStatements())
        TQuorSqlQuery::Execute(fConnection, statement);
}

qint64 TExportedFilesStore::Add(const TExportedFile& pFile) const
{
    TQuorSqlQuery query(fConnection);
    query.Prepare(QStringLiteral("INSERT INTO ExportedFiles (FileName, StagingName, Account, "
                                 "Created, BookingCount, ControlSum, State) VALUES (:file, "
                                 ":staging, :account, :created, :count, :sum, :state)"));
    // The state is always bound as efsStaged, whatever pFile.State holds. The control sum is
    // stored as its raw integer, so ReadFiles can restore it exactly with FromRaw.
    query.Bind({{QStringLiteral("file"), pFile.FileName},
                {QStringLiteral("staging"), pFile.StagingName},
                {QStringLiteral("account"), pFile.Account},
                {QStringLiteral("created"), pFile.Created},
                {QStringLiteral("count"), pFile.BookingCount},
                {QStringLiteral("sum"), pFile.ControlSum.Raw()},
                {QStringLiteral("state"), int(efsStaged)}});
    query.Exec();
    // The id of the inserted row, which later SetState and SetPlaced calls take.
    return query.LastInsertId().toLongLong();
}

void TExportedFilesStore::SetState(qint64 pId, TState pState) const
{
    TQuorSqlQuery::Execute(fConnection,
                           QStringLiteral("UPDATE ExportedFiles SET State = :state WHERE ID = :id"),
                           {{QStringLiteral("state"), int(pState)}, {QStringLiteral("id"), pId}});
}

void TExportedFilesStore::SetPlaced(qint64 pId, const QString& pFileName) const
{
    // FileName is rewritten together with the state because the name the file was placed under can
    // differ from the one Add recorded.
    TQuorSqlQuery::Execute(
        fConnection,
        QStringLiteral("UPDATE ExportedFiles SET State = :state, FileName = :file WHERE ID = :id"),
        {{QStringLiteral("state"), int(efsPlaced)},
         {QStringLiteral("file"), pFileName},
         {QStringLiteral("id"), pId}});
}

namespace
{
// Columns are read by position, so the SELECT lists of Staged and LatestPlaced must keep the order
// ID, FileName, StagingName, Account, Created, BookingCount, ControlSum, State.
QList<TExportedFile> ReadFiles(TQuorSqlQuery& pQuery)
{
    QList<TExportedFile> files;
    while (pQuery.Next())
    {
        TExportedFile file;
        file.Id = pQuery.Value(0).toLongLong();
        file.FileName = pQuery.Value(1).toString();
        file.StagingName = pQuery.Value(2).toString();
        file.Account = pQuery.Value(3).toString();
        // Created must be stored as text in exactly this format; any other text gives an invalid
        // QDateTime rather than an error.
        file.Created = QDateTime::fromString(pQuery.Value(4).toString(),
                                             QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        file.BookingCount = pQuery.Value(5).toInt();
        file.ControlSum = Currency::FromRaw(pQuery.Value(6).toLongLong());
        file.State = quint8(pQuery.Value(7).toInt());
        files.append(file);
    }
    return files;
}
} // namespace

QList<TExportedFile> TExportedFilesStore::Staged() const
{
    TQuorSqlQuery query(fConnection);
    // Reported rows are included because they still wait to be put in place; ORDER BY ID returns
    // them in the order Add inserted them.
    query.Prepare(QStringLiteral(
        "SELECT ID, FileName, StagingName, Account, Created, BookingCount, ControlSum, State "
        "FROM ExportedFiles WHERE State = :staged OR State = :reported ORDER BY ID"));
    query.Bind(QStringLiteral("staged"), int(efsStaged));
    query.Bind(QStringLiteral("reported"), int(efsReported));
    query.Exec();
    return ReadFiles(query);
}

TExportedFile TExportedFilesStore::LatestPlaced(const QString& pFileName) const
{
    TQuorSqlQuery query(fConnection);
    query.Prepare(QStringLiteral(
        "SELECT ID, FileName, StagingName, Account, Created, BookingCount, ControlSum, State "
        "FROM ExportedFiles WHERE State = :placed AND FileName = :file ORDER BY ID DESC LIMIT 1"));
    query.Bind(QStringLiteral("placed"), int(efsPlaced));
    query.Bind(QStringLiteral("file"), pFileName);
    query.Exec();
    const QList<TExportedFile> files = ReadFiles(query);
    // An empty result gives a default TExportedFile whose Id is 0.
    return files.isEmpty() ? TExportedFile() : files.first();
}
