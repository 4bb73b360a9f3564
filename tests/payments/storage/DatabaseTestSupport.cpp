/*
 * Implements the TDatabaseTest fixture. Each test gets a fresh temporary folder under the test
 * home and at most one TDatabaseConnection on a database file in it: Open creates it, and
 * CloseDatabase or TearDown closes it. The static helpers locate test data files, run SQL files,
 * dump the schema and read single values, all through TQuorSqlQuery. SqliteHandle reaches the
 * SQLite connection under the Qt driver for calls that only SQLite's own interface offers.
 */
#include "tests/payments/storage/DatabaseTestSupport.h"

#include "payments/storage/TQuorSqlQuery.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QSqlDriver>

void TDatabaseTest::SetUp()
{
    // QTemporaryDir replaces XXXXXX with a unique name and removes the folder with its files when
    // destroyed. A folder that could not be made stops the test here.
    fFolder = std::make_unique<QTemporaryDir>(TTestEnvironment::Home() + "/db-XXXXXX");
    ASSERT_TRUE(fFolder->isValid());
}

void TDatabaseTest::TearDown()
{
    // The connection closes before its folder is deleted, because the database file lives in that
    // folder.
    CloseDatabase();
    fFolder.reset();
}

QString TDatabaseTest::DatabasePath() const
{
    // Always the same file name in the test's own folder; nothing exists there until Open or a
    // test creates it.
    return fFolder->filePath(QStringLiteral("legaro.db"));
}

QSqlDatabase TDatabaseTest::Open()
{
    // Any earlier connection is closed first, so the fixture never holds two connections to the
    // file.
    CloseDatabase();
    fConnection = std::make_unique<TDatabaseConnection>(DatabasePath());
    return fConnection->Database();
}

void TDatabaseTest::CloseDatabase()
{
    fConnection.reset();
}

QString TDatabaseTest::DataPath(const QString& pRelative)
{
    // The source folder comes from the build as a string literal and is joined at compile time
    // with the data subfolder.
    return QStringLiteral(REMITRA_SOURCE_DIR "/tests/data/storage/") + pRelative;
}

QString TDatabaseTest::ReadText(const QString& pPath)
{
    QFile file(pPath);
    // An unreadable or missing file gives an empty string; RunSqlFile treats an empty result as a
    // failed test.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// Lines that start with "--" (after trimming) are skipped. The others accumulate until a line ends
// with ';', and then the gathered statement runs. For example, "CREATE TABLE t (", "a INT", ");"
// run as one statement. Text after the last line ending in ';' is not run.
void TDatabaseTest::RunSqlFile(const QSqlDatabase& pDatabase, const QString& pPath)
{
    const QString text = ReadText(pPath);
    ASSERT_FALSE(text.isEmpty()) << pPath.toStdString();
    QString statement;
    for (const QString& line : text.split(QLatin1Char('\n')))
    {
        if (line.trimmed().startsWith(QStringLiteral("--")))
            continue;
        statement += line + QLatin1Char('\n');
        if (line.trimmed().endsWith(QLatin1Char(';')))
        {
            TQuorSqlQuery::Execute(pDatabase, statement.trimmed());
            statement.clear();
        }
    }
}

QString TDatabaseTest::SchemaText(const QSqlDatabase& pDatabase)
{
    QString text;
    TQuorSqlQuery query(pDatabase);
    // Entries with a NULL sql, such as indexes SQLite makes for constraints, are left out.
    // Ordering by rowid keeps the order of sqlite_master.
    query.Exec(
        QStringLiteral("SELECT sql FROM sqlite_master WHERE sql IS NOT NULL ORDER BY rowid"));
    while (query.Next())
        text += query.Value(0).toString() + QStringLiteral(";\n");
    return text;
}

QVariant TDatabaseTest::Value(const QSqlDatabase& pDatabase, const QString& pStatement)
{
    return TQuorSqlQuery::SelectValue(pDatabase, pStatement);
}

sqlite3* TDatabaseTest::SqliteHandle(const QSqlDatabase& pDatabase)
{
    // The SQLite driver's handle is a QVariant holding a sqlite3*, and constData points at that
    // pointer. The result is valid only while the connection stays open.
    return *static_cast<sqlite3* const*>(pDatabase.driver()->handle().constData());
}
