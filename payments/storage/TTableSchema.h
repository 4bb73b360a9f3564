#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

// One column as the file declares it. Type is the declared SQLite type ("TEXT(50)", "INTEGER",
// "BOOLEAN", "DATETIME"); a declared text size is kept in the type so that a later version can
// tell a column of another width. Text columns always compare with the Unicode case-insensitive
// collation. Default is an SQL literal, empty for none.
struct TColumnSchema
{
    QString Name;
    QString Type;
    bool NotNull = false;
    QString Default;

    bool IsText() const;
    // The size of a "TEXT(n)" column, 0 for other types.
    int TextSize() const;
    // The column's definition inside CREATE TABLE or ADD COLUMN.
    QString Definition() const;
};

struct TForeignKeySchema
{
    QString Name;
    QString Column;
    QString RefTable;
    QString RefColumn;
    bool UpdateCascade = false;
    bool DeleteCascade = false;
};

struct TIndexSchema
{
    QString Name;
    QStringList Columns;
    bool Unique = false;
    // The condition of a partial index ("\"Offen\" = 1"), empty for an index of every row. A row
    // that stops meeting it leaves the index, and a query uses the index only where its own
    // condition holds the same term.
    QString Where = {};

    // pIfNotExists leaves an index of that name alone (SQLite stores the same text either way).
    QString CreateStatement(const QString& pTable, bool pIfNotExists = false) const;
    // The statement pDatabase stores for the index pName; null when it has no index of that name.
    static QVariant StoredStatement(const QSqlDatabase& pDatabase, const QString& pName);
};

// The shape of one table: columns in order, primary key, foreign keys and the indexes created
// with CREATE INDEX. It writes its own CREATE statements, and can be read back from a file, so
// that a table rebuilt from what was read comes out in the same text as one created new.
struct TTableSchema
{
    QString Name;
    QList<TColumnSchema> Columns;
    QString PrimaryKeyName;
    QStringList PrimaryKey;
    // The single integer primary key counts up and never reuses a number.
    bool AutoIncrement = false;
    QList<TForeignKeySchema> ForeignKeys;
    QList<TIndexSchema> Indexes;

    // Column by name (names compare without case, as SQLite does); null when absent.
    const TColumnSchema* Column(const QString& pName) const;
    TColumnSchema* Column(const QString& pName);
    bool RemoveColumn(const QString& pName);
    bool RemoveForeignKey(const QString& pName);
    bool RemoveIndex(const QString& pName);

    // pAsName creates the same table under another name (the rebuild's scratch table).
    QString CreateTableStatement(const QString& pAsName = {}) const;
    QStringList CreateIndexStatements() const;

    // The table as the file holds it; raises EDatabaseError when it does not exist.
    static TTableSchema Read(const QSqlDatabase& pDatabase, const QString& pTable);
    // Names quoted for SQLite: in double quotes, inner quotes doubled.
    static QString Quote(const QString& pName);
};
