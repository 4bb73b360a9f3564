#include "payments/storage/TTableSchema.h"

#include "payments/storage/EDatabaseError.h"
#include "payments/storage/TDatabaseConnection.h"
#include "payments/storage/TQuorSqlQuery.h"

#include <QRegularExpression>

namespace
{
// Quotes each name and joins them with commas: ID and Name give "ID", "Name". An empty list gives
// an empty text.
QString QuotedList(const QStringList& pNames)
{
    QStringList quoted;
    for (const QString& name : pNames)
        quoted << TTableSchema::Quote(name);
    return quoted.join(QStringLiteral(", "));
}

// Removes only the first match found without regard to case, and returns whether anything was
// removed.
template <typename T> bool RemoveByName(QList<T>& pList, const QString& pName)
{
    for (qsizetype i = 0; i < pList.size(); ++i)
        if (pList[i].Name.compare(pName, Qt::CaseInsensitive) == 0)
        {
            pList.removeAt(i);
            return true;
        }
    return false;
}

// Constraint names are not reported by SQLite's pragmas; they are read from the statement text,
// which is always our own (every table is created through CreateTableStatement).
QString ConstraintName(const QString& pSql, const QString& pKind, const QString& pColumn)
{
    // For kind FOREIGN KEY and column KontoID this matches CONSTRAINT "fk" FOREIGN KEY
    // ("KontoID"). The capture accepts doubled quotes inside the name. An empty column takes the
    // first constraint of that kind.
    const QString pattern =
        QStringLiteral("CONSTRAINT \"((?:[^\"]|\"\")+)\" %1").arg(pKind) +
        (pColumn.isEmpty()
             ? QString()
             : QStringLiteral(" \\(\"%1\"\\)").arg(QRegularExpression::escape(pColumn)));
    const QRegularExpressionMatch match =
        QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption).match(pSql);
    // Undoes the doubling done by Quote, so "a""b" gives a"b. No match gives an empty text.
    return match.hasMatch()
               ? match.captured(1).replace(QStringLiteral("\"\""), QStringLiteral("\""))
               : QString();
}
} // namespace

bool TColumnSchema::IsText() const
{
    // A prefix test, so both TEXT(50) and plain TEXT count as text.
    return Type.startsWith(QStringLiteral("TEXT"), Qt::CaseInsensitive);
}

int TColumnSchema::TextSize() const
{
    // Only a whole type of the form TEXT(n) matches after trimming, with spaces allowed inside: "
    // text ( 50 ) " gives 50. TEXT alone gives 0.
    static const QRegularExpression sizePattern(QStringLiteral("^TEXT\\s*\\(\\s*(\\d+)\\s*\\)$"),
                                                QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = sizePattern.match(Type.trimmed());
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

QString TColumnSchema::Definition() const
{
    // The clauses come in a fixed order, name, type, NOT NULL, DEFAULT, COLLATE. A schema that is
    // read back and written again therefore gives the same text. Every text column gets the
    // connection's collation.
    QString definition = TTableSchema::Quote(Name) + QLatin1Char(' ') + Type;
    if (NotNull)
        definition += QStringLiteral(" NOT NULL");
    if (!Default.isEmpty())
        definition += QStringLiteral(" DEFAULT ") + Default;
    if (IsText())
        definition += QStringLiteral(" COLLATE ") + TDatabaseConnection::CollationName();
    return definition;
}

QString TIndexSchema::CreateStatement(const QString& pTable, bool pIfNotExists) const
{
    // A unique index ix on Buchungen over Offen with the condition "Offen" = 1 gives CREATE UNIQUE
    // INDEX "ix" ON "Buchungen" ("Offen") WHERE "Offen" = 1.
    return QStringLiteral("CREATE %1INDEX %2%3 ON %4 (%5)%6")
        .arg(Unique ? QStringLiteral("UNIQUE ") : QString(),
             pIfNotExists ? QStringLiteral("IF NOT EXISTS ") : QString(), TTableSchema::Quote(Name),
             TTableSchema::Quote(pTable), QuotedList(Columns),
             Where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + Where);
}

QVariant TIndexSchema::StoredStatement(const QSqlDatabase& pDatabase, const QString& pName)
{
    // Unlike Read, the name is compared exactly, with SQLite's default binary collation.
    return TQuorSqlQuery::SelectValue(
        pDatabase,
        QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'index' AND name = :name"),
        {{QStringLiteral("name"), pName}});
}

const TColumnSchema* TTableSchema::Column(const QString& pName) const
{
    for (const TColumnSchema& column : Columns)
        if (column.Name.compare(pName, Qt::CaseInsensitive) == 0)
            return &column;
    return nullptr;
}

TColumnSchema* TTableSchema::Column(const QString& pName)
{
    // Reuses the const search. Casting the constness away is allowed because the object reached
    // through this call is not const.
    return const_cast<TColumnSchema*>(std::as_const(*this).Column(pName));
}

bool TTableSchema::RemoveColumn(const QString& pName)
{
    // Dropping a column also drops everything that names it: its primary-key entry, the foreign
    // keys from it and every index that includes it, multi-column indexes too.
    if (!RemoveByName(Columns, pName))
        return false;
    PrimaryKey.removeIf(
        [&](const QString& name) { return name.compare(pName, Qt::CaseInsensitive) == 0; });
    ForeignKeys.removeIf([&](const TForeignKeySchema& key) {
        return key.Column.compare(pName, Qt::CaseInsensitive) == 0;
    });
    Indexes.removeIf([&](const TIndexSchema& index) {
        return index.Columns.contains(pName, Qt::CaseInsensitive);
    });
    return true;
}

bool TTableSchema::RemoveForeignKey(const QString& pName)
{
    return RemoveByName(ForeignKeys, pName);
}

bool TTableSchema::RemoveIndex(const QString& pName)
{
    return RemoveByName(Indexes, pName);
}

QString TTableSchema::CreateTableStatement(const QString& pAsName) const
{
    // AUTOINCREMENT can only be written on a single-column key declared on the column itself. So
    // that case puts the key inline, and every other key becomes a table-level clause without
    // AUTOINCREMENT.
    const bool columnKey = AutoIncrement && PrimaryKey.size() == 1;
    QStringList parts;
    for (const TColumnSchema& column : Columns)
    {
        QString definition = column.Definition();
        if (columnKey && column.Name.compare(PrimaryKey.first(), Qt::CaseInsensitive) == 0)
        {
            // The constraint name goes directly before PRIMARY KEY, the form ConstraintName looks
            // for when the table is read back.
            if (!PrimaryKeyName.isEmpty())
                definition += QStringLiteral(" CONSTRAINT ") + Quote(PrimaryKeyName);
            definition += QStringLiteral(" PRIMARY KEY AUTOINCREMENT");
        }
        parts << definition;
    }
    // A key of KontoID and Nr gives PRIMARY KEY ("KontoID", "Nr"), with CONSTRAINT "name" before
    // it when a name is set.
    if (!columnKey && !PrimaryKey.isEmpty())
        parts << (PrimaryKeyName.isEmpty()
                      ? QString()
                      : QStringLiteral("CONSTRAINT ") + Quote(PrimaryKeyName) + QLatin1Char(' ')) +
                     QStringLiteral("PRIMARY KEY (") + QuotedList(PrimaryKey) + QLatin1Char(')');
    for (const TForeignKeySchema& key : ForeignKeys)
    {
        // Each key names its column in parentheses right after FOREIGN KEY, the form
        // ConstraintName needs to find the name again.
        QString constraint =
            key.Name.isEmpty() ? QString()
                               : QStringLiteral("CONSTRAINT ") + Quote(key.Name) + QLatin1Char(' ');
        constraint += QStringLiteral("FOREIGN KEY (%1) REFERENCES %2 (%3)")
                          .arg(Quote(key.Column), Quote(key.RefTable), Quote(key.RefColumn));
        // Only CASCADE actions are kept. Read maps every other action to false, so no other action
        // is written out again.
        if (key.UpdateCascade)
            constraint += QStringLiteral(" ON UPDATE CASCADE");
        if (key.DeleteCascade)
            constraint += QStringLiteral(" ON DELETE CASCADE");
        parts << constraint;
    }
    // With pAsName "Konten_rebuild" this gives CREATE TABLE "Konten_rebuild" with one definition
    // per line. SQLite stores the text as written, so the layout stays the same after a read and
    // rewrite.
    return QStringLiteral("CREATE TABLE %1 (\n    %2\n)")
        .arg(Quote(pAsName.isEmpty() ? Name : pAsName), parts.join(QStringLiteral(",\n    ")));
}

QStringList TTableSchema::CreateIndexStatements() const
{
    QStringList statements;
    for (const TIndexSchema& index : Indexes)
        statements << index.CreateStatement(Name);
    return statements;
}

TTableSchema TTableSchema::Read(const QSqlDatabase& pDatabase, const QString& pTable)
{
    // The lookup ignores case, but schema.Name keeps the caller's spelling rather than the stored
    // one.
    const QString sql =
        TQuorSqlQuery::SelectValue(
            pDatabase,
            QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = :name "
                           "COLLATE NOCASE"),
            {{QStringLiteral("name"), pTable}})
            .toString();
    // A missing table gives a null value, which becomes an empty text here.
    if (sql.isEmpty())
        throw EDatabaseError(QStringLiteral("TTableSchema.Read"), {},
                             QStringLiteral("no such table: ") + pTable);

    TTableSchema schema;
    schema.Name = pTable;
    // Found by the keyword appearing anywhere in the stored statement.
    schema.AutoIncrement = sql.contains(QStringLiteral("AUTOINCREMENT"), Qt::CaseInsensitive);
    schema.PrimaryKeyName = ConstraintName(sql, QStringLiteral("PRIMARY KEY"), {});

    // Table names cannot be bound in a pragma; the table-valued forms take them as values.
    QList<std::pair<int, QString>> keyColumns;
    TQuorSqlQuery columns(pDatabase);
    columns.Exec(QStringLiteral("SELECT name, type, \"notnull\", dflt_value, pk "
                                "FROM pragma_table_info(:table) ORDER BY cid"),
                 {{QStringLiteral("table"), pTable}});
    while (columns.Next())
    {
        TColumnSchema column;
        column.Name = columns.Value(0).toString();
        column.Type = columns.Value(1).toString();
        column.NotNull = columns.Value(2).toInt() != 0;
        column.Default = columns.Value(3).toString();
        schema.Columns << column;
        // pk is the column's 1-based place in the key and 0 for other columns. If KontoID has 1
        // and Nr has 2, sorting restores the order KontoID, Nr.
        if (columns.Value(4).toInt() > 0)
            keyColumns.append({columns.Value(4).toInt(), column.Name});
    }
    std::sort(keyColumns.begin(), keyColumns.end());
    for (const auto& keyColumn : keyColumns)
        schema.PrimaryKey << keyColumn.second;

    TQuorSqlQuery keys(pDatabase);
    keys.Exec(QStringLiteral("SELECT \"from\", \"table\", \"to\", on_update, on_delete "
                             "FROM pragma_foreign_key_list(:table) ORDER BY id, seq"),
              {{QStringLiteral("table"), pTable}});
    while (keys.Next())
    {
        TForeignKeySchema key;
        key.Column = keys.Value(0).toString();
        key.RefTable = keys.Value(1).toString();
        key.RefColumn = keys.Value(2).toString();
        key.UpdateCascade = keys.Value(3).toString() == QStringLiteral("CASCADE");
        key.DeleteCascade = keys.Value(4).toString() == QStringLiteral("CASCADE");
        key.Name = ConstraintName(sql, QStringLiteral("FOREIGN KEY"), key.Column);
        schema.ForeignKeys << key;
    }

    TQuorSqlQuery indexes(pDatabase);
    // origin 'c' keeps only indexes made by CREATE INDEX. This leaves out the automatic indexes of
    // UNIQUE and PRIMARY KEY constraints, which come back with the table statement itself.
    // Ordering by rowid gives creation order.
    indexes.Exec(QStringLiteral("SELECT list.name, list.\"unique\", list.partial, master.sql FROM "
                                "pragma_index_list(:table) AS list "
                                "JOIN sqlite_master AS master ON master.name = list.name "
                                "WHERE list.origin = 'c' ORDER BY master.rowid"),
                 {{QStringLiteral("table"), pTable}});
    while (indexes.Next())
    {
        TIndexSchema index;
        index.Name = indexes.Value(0).toString();
        index.Unique = indexes.Value(1).toInt() != 0;
        // The condition as the statement gave it: after the column list's closing parenthesis.
        if (indexes.Value(2).toInt() != 0)
        {
            // From ON "Buchungen" ("Offen") WHERE "Offen" = 1 the capture is "Offen" = 1.
            static const QRegularExpression condition(
                QStringLiteral("\\)\\s+WHERE\\s+(.*)$"),
                QRegularExpression::CaseInsensitiveOption |
                    QRegularExpression::DotMatchesEverythingOption);
            index.Where = condition.match(indexes.Value(3).toString()).captured(1).trimmed();
        }
        TQuorSqlQuery indexColumns(pDatabase);
        // seqno keeps the index's columns in their declared order.
        indexColumns.Exec(
            QStringLiteral("SELECT name FROM pragma_index_info(:index) ORDER BY seqno"),
            {{QStringLiteral("index"), index.Name}});
        while (indexColumns.Next())
            index.Columns << indexColumns.Value(0).toString();
        schema.Indexes << index;
    }
    return schema;
}

// Konto"1 gives "Konto""1". An empty name gives two quotes.
QString TTableSchema::Quote(const QString& pName)
{
    QString quoted = pName;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}
