#include "payments/storage/TExportedFilesStore.h"

#include "payments/storage/TDatabaseSchema.h"
#include "payments/storage/TQuorSqlQuery.h"

void TExportedFilesStore::EnsureTable() const
{
    const TTableSchema schema = TDatabaseSchema::Table(QStringLiteral("ExportedFiles"));
    const bool exists =
        TQuorSqlQuery::SelectValue(fConnection,
                                   QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = "
                                                  "'table' AND name = 'ExportedFiles'"))
            .toInt() > 0;
    if (exists)
        return;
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
    query.Bind({{QStringLiteral("file"), pFile.FileName},
                {QStringLiteral("staging"), pFile.StagingName},
                {QStringLiteral("account"), pFile.Account},
                {QStringLiteral("created"), pFile.Created},
                {QStringLiteral("count"), pFile.BookingCount},
                {QStringLiteral("sum"), pFile.ControlSum.Raw()},
                {QStringLiteral("state"), int(efsStaged)}});
    query.Exec();
    return query.LastInsertId().toLongLong();
}

void TExportedFilesStore::SetState(qint64 pId, TState pState) const
{
    TQuorSqlQuery::Execute(fConnection,
                           QStringLiteral("UPDATE ExportedFiles SET State = :state WHERE ID = :id"),
                           {{QStringLiteral("state"), int(pState)}, {QStringLiteral("id"), pId}});
}

QList<TExportedFile> TExportedFilesStore::Staged() const
{
    TQuorSqlQuery query(fConnection);
    query.Prepare(
        QStringLiteral("SELECT ID, FileName, StagingName, Account, Created, BookingCount, "
                       "ControlSum FROM ExportedFiles WHERE State = :state ORDER BY ID"));
    query.Bind(QStringLiteral("state"), int(efsStaged));
    query.Exec();
    QList<TExportedFile> files;
    while (query.Next())
    {
        TExportedFile file;
        file.Id = query.Value(0).toLongLong();
        file.FileName = query.Value(1).toString();
        file.StagingName = query.Value(2).toString();
        file.Account = query.Value(3).toString();
        file.Created =
            QDateTime::fromString(query.Value(4).toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        file.BookingCount = query.Value(5).toInt();
        file.ControlSum = Currency::FromRaw(query.Value(6).toLongLong());
        files.append(file);
    }
    return files;
}
