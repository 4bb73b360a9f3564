/*
 * Implements the TStorageTest fixture. SetUp gives each test its own emptied folder below the test
 * HOME, installs fresh storage options pointing there, writes a current database with TUpdateDB
 * and connects the data module. TearDown destroys the storage and data-module singletons, resets
 * options and host, frees the global options and deletes the folder.
 */
#include "tests/payments/storage/StorageTestSupport.h"

#include "payments/records/TGlobalOptions.h"
#include "payments/storage/IDatamodHost.h"
#include "payments/storage/TDatabaseConnection.h"
#include "payments/storage/TDatamod.h"
#include "payments/storage/TQuorSqlQuery.h"
#include "payments/storage/TStorageDB.h"
#include "payments/storage/TStorageOptions.h"
#include "payments/storage/TUpdateDB.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>

void TStorageTest::SetUp()
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Slashes in parameterised suite and test names, as in "Moments/StorageKillTest", become
    // underscores, so each test gets one flat folder rather than a nested path.
    fFolder = TTestEnvironment::Home() + QStringLiteral("/db/") +
              QString::fromLatin1(info->test_suite_name()).replace(u'/', u'_') + u'-' +
              QString::fromLatin1(info->name()).replace(u'/', u'_');
    // Clearing first removes whatever an aborted earlier run left, so CreateDatabase always starts
    // in an empty folder.
    TTestEnvironment::RemoveTree(fFolder);
    QDir().mkpath(fFolder);
    // The options are installed before SetDBPath writes into them, and the database file exists
    // before ConnectToDatabase runs.
    TStorageOptions::Install(std::make_shared<TStorageOptions>());
    TDatamodHost::Reset();
    TStorageOptions::Get()->SetDBPath(fFolder);
    CreateDatabase(DatabaseFile());
    ASSERT_TRUE(TDatamod::GetInstance().ConnectToDatabase());
}

void TStorageTest::TearDown()
{
    TStorageDB::DestroyInstance();
    TDatamod::DestroyInstance();
    TStorageOptions::Reset();
    TDatamodHost::Reset();
    // Own-account records read the program options; freed here, while the application object
    // still exists, as their destruction may write the options file.
    TGlobalOptions::DestroyInstance();
    TTestEnvironment::RemoveTree(fFolder);
}

QString TStorageTest::DatabaseFile() const
{
    return fFolder + u'/' + TDatamod::DatabaseFileName();
}

void TStorageTest::InsertAccountRow(const QString& pName, int pNr)
{
    TQuorSqlQuery::Execute(
        TDatamod::GetInstance().Connection(),
        QStringLiteral("INSERT INTO Kontos(Konto, Nr, ZentralBank) VALUES (:Konto, :Nr, 0)"),
        {{QStringLiteral(":Konto"), pName}, {QStringLiteral(":Nr"), pNr}});
}

void TStorageTest::CreateDatabase(const QString& pFile)
{
    TDatabaseConnection connection(pFile);
    // The connection object lives only for this call, so the schema is written and the file
    // released before the data module connects.
    TUpdateDB().Execute(connection.Database());
}
