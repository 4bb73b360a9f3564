#pragma once

#include "payments/storage/TDatabaseConnection.h"

#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

struct sqlite3;

// A fixture that owns a temporary folder inside the test HOME and one database file in it.
class TDatabaseTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    QString FolderPath() const { return fFolder->path(); }
    QString DatabasePath() const;
    // Opens (and creates) the database file; the connection lives until TearDown or Reopen.
    QSqlDatabase Open();
    void CloseDatabase();
    QSqlDatabase Database() const { return fConnection->Database(); }

    static QString DataPath(const QString& pRelative);
    // Runs a file of SQL statements separated by ";" at line ends.
    static void RunSqlFile(const QSqlDatabase& pDatabase, const QString& pPath);
    // The schema in the form of the sqlite3 shell's ".schema": each statement followed by ";".
    static QString SchemaText(const QSqlDatabase& pDatabase);
    static QString ReadText(const QString& pPath);
    static QVariant Value(const QSqlDatabase& pDatabase, const QString& pStatement);
    // SQLite's own connection under the driver, for what only SQLite's interface reaches.
    static sqlite3* SqliteHandle(const QSqlDatabase& pDatabase);

private:
    std::unique_ptr<QTemporaryDir> fFolder;
    std::unique_ptr<TDatabaseConnection> fConnection;
};
