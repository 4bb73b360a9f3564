/*
 * Rebuilds one table to a new schema through a scratch table, with every view in the database
 * dropped around the swap and recreated afterwards from its stored text. Rebuild reads the old
 * schema only to learn which of the new columns already exist. The scratch table is filled from
 * those columns, the original is dropped and the scratch table is renamed in its place. The
 * indexes of the new schema and then the views are created last.
 */
#include "payments/storage/TTableRebuilder.h"

#include "payments/storage/EDatabaseError.h"
#include "payments/storage/TQuorSqlQuery.h"

#include <QList>

#include <utility>

void TTableRebuilder::Rebuild(const QSqlDatabase& pDatabase, const TTableSchema& pNewSchema)
{
    const QString context = QStringLiteral("TTableRebuilder.Rebuild ") + pNewSchema.Name;
    // Checked before anything is changed, so a refused rebuild leaves the file as it was.
    if (TQuorSqlQuery::SelectValue(pDatabase, QStringLiteral("PRAGMA foreign_keys")).toInt() != 0)
        throw EDatabaseError(context, {}, QStringLiteral("foreign keys must be off"));

    const TTableSchema oldSchema = TTableSchema::Read(pDatabase, pNewSchema.Name);

    // Views naming the table would break the rename; all of them are put back afterwards.
    QList<std::pair<QString, QString>> views;
    {
        TQuorSqlQuery query(pDatabase);
        query.Exec(QStringLiteral(
            "SELECT name, sql FROM sqlite_master WHERE type = 'view' ORDER BY rowid"));
        while (query.Next())
            views.append({query.Value(0).toString(), query.Value(1).toString()});
    }
    // Dropped newest first by rowid and recreated oldest first at the end, so the views come back
    // in the order they were made.
    for (auto it = views.crbegin(); it != views.crend(); ++it)
        TQuorSqlQuery::Execute(pDatabase,
                               QStringLiteral("DROP VIEW ") + TTableSchema::Quote(it->first));

    const QString scratch = pNewSchema.Name + QStringLiteral("_rebuild");
    TQuorSqlQuery::Execute(pDatabase, pNewSchema.CreateTableStatement(scratch));

    // Only columns present in both shapes are copied, matched without regard to case. A new column
    // takes its default and a removed one is lost. When no column is shared, the renamed table
    // ends up empty.
    QStringList shared;
    for (const TColumnSchema& column : pNewSchema.Columns)
        if (oldSchema.Column(column.Name))
            shared << TTableSchema::Quote(column.Name);
    if (!shared.isEmpty())
    {
        const QString columns = shared.join(QStringLiteral(", "));
        TQuorSqlQuery::Execute(pDatabase, QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3")
                                              .arg(TTableSchema::Quote(scratch), columns,
                                                   TTableSchema::Quote(pNewSchema.Name)));
    }
    TQuorSqlQuery::Execute(pDatabase,
                           QStringLiteral("DROP TABLE ") + TTableSchema::Quote(pNewSchema.Name));
    TQuorSqlQuery::Execute(
        pDatabase, QStringLiteral("ALTER TABLE %1 RENAME TO %2")
                       .arg(TTableSchema::Quote(scratch), TTableSchema::Quote(pNewSchema.Name)));
    for (const QString& statement : pNewSchema.CreateIndexStatements())
        TQuorSqlQuery::Execute(pDatabase, statement);
    for (const auto& view : views)
        TQuorSqlQuery::Execute(pDatabase, view.second);
}
