/*
 * Checks the importer of database tables, both on Access files from the test data and on a SQLite
 * file built for each test and reached through a connection string. Each test fills import
 * settings with a file or connection, a table name and column slots. It then calls Prepare, after
 * which the row count is known, and Import, whose stored bookings Bookings() reads back. Failures
 * are checked through the exception Prepare throws and the exit code it sets: 204 for a missing
 * table, 205 for a connection that cannot be made.
 */
#include "files/import/TADOImporter.h"

#include "core/cmdline/TExitCode.h"
#include "files/import/EImportException.h"
#include "files/import/TImportLib.h"
#include "tests/files/import/ImportTestSupport.h"
#include "tests/support/PrintQString.h"
#include "tests/support/TestEnvironment.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace
{
QString AccessFile(const QString& pName)
{
    return TTestEnvironment::TestDataDir() + "/access/" + pName;
}

// Column numbers count from zero in the source table; the test stores each one in its slot shifted
// by two, so NameColumn 2 becomes slot value 4.
struct TAccessCase
{
    const char* Name;
    const char* File;
    const char* Table;
    int NameColumn;
    int AmountColumn; // -1: not imported
    int DateColumn;   // -1: not imported
    int PurposeColumn;
    const char* FirstName;
    // Stored in ten-thousandths: money 12.7500 arrives as 127500.
    qint64 FirstAmount;
    // Compared with the first ten characters of the stored date, and only when DateColumn is not
    // -1.
    const char* FirstDate;
    // Must equal the Vwz1 of at least one stored booking, not necessarily the first.
    const char* FoundPurpose;
};

class ADOImporterAccessTest : public TImportTest, public ::testing::WithParamInterface<TAccessCase>
{
};

TEST_P(ADOImporterAccessTest, EveryRecordOfTheTableBecomesABooking)
{
    const TAccessCase& row = GetParam();
    REMITRA_REQUIRE_TESTDATA(QString("access/") + row.File);
    auto settings = std::make_shared<TImportSettings>();
    settings->SetFilePath(AccessFile(row.File));
    settings->SetTableName(row.Table);
    // Slots 0, 4, 5 and 10 feed EmpfaengerName, Betrag, Datum and Vwz1, as the checks below read
    // them.
    settings->GetColumnIndices()[0] = row.NameColumn + 2;
    if (row.AmountColumn >= 0)
        settings->GetColumnIndices()[4] = row.AmountColumn + 2;
    if (row.DateColumn >= 0)
        settings->GetColumnIndices()[5] = row.DateColumn + 2;
    settings->GetColumnIndices()[10] = row.PurposeColumn + 2;
    TADOImporter importer(settings);
    importer.Prepare();
    EXPECT_GT(importer.RowCount(), 0);
    importer.Import();

    const QList<QSqlRecord> stored = Bookings();
    // Every record counted by Prepare must become a booking; none may be skipped.
    ASSERT_EQ(importer.RowCount(), stored.size());
    EXPECT_EQ(QString::fromUtf8(row.FirstName), stored.at(0).value("EmpfaengerName").toString());
    if (row.AmountColumn >= 0)
    {
        EXPECT_EQ(row.FirstAmount, stored.at(0).value("Betrag").toLongLong());
    }
    if (row.DateColumn >= 0)
    {
        EXPECT_EQ(row.FirstDate, stored.at(0).value("Datum").toString().left(10));
    }
    bool found = false;
    for (const QSqlRecord& booking : stored)
        found = found || booking.value("Vwz1").toString() == QString::fromUtf8(row.FoundPurpose);
    EXPECT_TRUE(found) << row.FoundPurpose;
}

// Stored purposes are DTA lines: upper case.
INSTANTIATE_TEST_SUITE_P(
    Files, ADOImporterAccessTest,
    ::testing::Values(
        TAccessCase{"NorthwindCustomers", "nwind.mdb", "customers", 2, -1, -1, 5, "Maria Anders", 0,
                    "", "BERLIN"},
        // A table with an umlaut in its name, named in other letter case; money 12.7500.
        TAccessCase{"NorthwindUmsaetze", "nwind.mdb", "UMSÄTZE", 8, 7, -1, 10, "LILA-Supermercado",
                    127500, "", "BARQUISIMETO"},
        // Access 2007 money: 1995.5000.
        TAccessCase{"AccdbMoney", "ASampleDatabase.accdb", "Asset Items", 4, 8, -1, 2, "Computer",
                    19955000, "", "GEO ROCKET"}),
    [](const auto& pInfo) { return std::string(pInfo.param.Name); });

TEST_F(TImportTest, ADOAccessFieldNamesAreTheTitlesAndTheFirstTableIsTaken)
{
    REMITRA_REQUIRE_TESTDATA("access/ASampleDatabase.accdb");
    auto settings = std::make_shared<TImportSettings>();
    settings->SetFilePath(AccessFile("ASampleDatabase.accdb"));
    // The settings carry no table name before this call, and afterwards hold the file's first
    // table, so scanning also picks the table.
    const QStringList titles = TImportLib::ScanFileColumnTitles(settings);
    ASSERT_GE(titles.size(), 9);
    EXPECT_EQ((QStringList{"Asset No", "Asset Category", "Make"}), titles.mid(0, 3));
    EXPECT_EQ("Asset Items", settings->GetTableName());
    EXPECT_TRUE(TImportLib::IsAccessFileAccessible(AccessFile("ASampleDatabase.accdb")));
    EXPECT_FALSE(TImportLib::IsAccessFileAccessible(DataFile("semikolon.csv")));
    // Reading titles and checking access store no booking.
    EXPECT_EQ(0, BookingCount());
}

TEST_F(TImportTest, ADOMissingTableSetsExitCode204)
{
    REMITRA_REQUIRE_TESTDATA("access/nwind.mdb");
    auto settings = std::make_shared<TImportSettings>();
    settings->SetFilePath(AccessFile("nwind.mdb"));
    settings->SetTableName("Umsatz");
    TADOImporter importer(settings);
    try
    {
        importer.Prepare();
        // Reached only if Prepare returns without throwing.
        FAIL() << "no error for a missing table";
    }
    catch (const EImportTableNotFoundException& e)
    {
        EXPECT_EQ("Es wurde kein Tabellenname angegeben und auch keine importierbare Tabelle in "
                  "der Datenbank gefunden.",
                  e.Message());
    }
    // The exit code is set even though the exception is caught here.
    EXPECT_EQ(204, TExitCode::Get());
}

class ADOImporterDatabaseTest : public TImportTest
{
protected:
    void SetUp() override
    {
        TImportTest::SetUp();
        fPath = TTestEnvironment::Home() + "/quelle.db";
        QFile::remove(fPath);
        {
            QSqlDatabase database = QSqlDatabase::addDatabase("QSQLITE", "quelle");
            database.setDatabaseName(fPath);
            ASSERT_TRUE(database.open());
            QSqlQuery query(database);
            ASSERT_TRUE(query.exec("CREATE TABLE \"Überweisungen\" (Empfänger TEXT, IBAN TEXT, "
                                   "Betrag REAL, Datum DATE, Zweck TEXT)"));
            ASSERT_TRUE(
                query.exec("INSERT INTO \"Überweisungen\" VALUES ('Jürgen Weiß', "
                           "'DE02120300000000202051', 1234.5, '2027-01-15', 'Miete März')"));
            // A record whose fields are all NULL, blank or empty, which the import must skip.
            ASSERT_TRUE(
                query.exec("INSERT INTO \"Überweisungen\" VALUES (NULL, ' ', NULL, NULL, '')"));
            ASSERT_TRUE(query.exec("INSERT INTO \"Überweisungen\" VALUES ('Öztürk', "
                                   "'DE64120300000001234567', 7, '2027-01-15', NULL)"));
            database.close();
        }
        QSqlDatabase::removeDatabase("quelle");
        fSettings = std::make_shared<TImportSettings>();
        fSettings->SetFileType(ftDBConnection);
        fSettings->SetDBConnection("Provider=QSQLITE;Data Source=" + fPath);
        QList<int>& indices = fSettings->GetColumnIndices();
        // Slots map table columns shifted by two: Empfänger (column 0) to 2, IBAN to 3, Betrag to
        // 4, Datum to 5 and Zweck (column 4) to 6.
        indices[0] = 2;
        indices[2] = 3;
        indices[4] = 4;
        indices[5] = 5;
        indices[10] = 6;
    }
    void TearDown() override
    {
        QFile::remove(fPath);
        TImportTest::TearDown();
    }

    QString fPath;
    std::shared_ptr<TImportSettings> fSettings;
};

TEST_F(ADOImporterDatabaseTest, BlankRecordsAreSkippedAndValuesReadAsText)
{
    // Named in lower case, unlike the created "Überweisungen": the lookup must match the table
    // across letter case, umlaut included.
    fSettings->SetTableName("überweisungen");
    TADOImporter importer(fSettings);
    importer.Prepare();
    // The blank record is counted here but not stored, so Import leaves 3 rows as 2 bookings.
    EXPECT_EQ(3, importer.RowCount());
    importer.Import();
    const QList<QSqlRecord> stored = Bookings();
    ASSERT_EQ(2, stored.size());
    // Names are stored with umlauts and ß spelled out, while the purpose keeps its Ä and is only
    // upper-cased.
    EXPECT_EQ("Juergen Weiss", stored.at(0).value("EmpfaengerName").toString());
    // 1234.5 in the REAL column arrives as 12345000, the same ten-thousandths as the Access money.
    EXPECT_EQ(12345000, stored.at(0).value("Betrag").toLongLong());
    EXPECT_EQ("MIETE MÄRZ", stored.at(0).value("Vwz1").toString());
    EXPECT_EQ("Oeztuerk", stored.at(1).value("EmpfaengerName").toString());
    EXPECT_EQ(3, importer.Errors().At(1).Row);
    // The caption shows only the file name of the data source, not its folder.
    EXPECT_EQ("(ADO) quelle.db", TImportLib::GetCaptionForImportSettings(*fSettings));
}

struct TConnectionCase
{
    const char* Name;
    // "<own>" keeps the fixture's working connection, so that only the table is wrong.
    const char* Connection;
    const char* Table;
    int ExitCode;
};

class ADOImporterConnectionTest : public ADOImporterDatabaseTest,
                                  public ::testing::WithParamInterface<TConnectionCase>
{
};

TEST_P(ADOImporterConnectionTest, FailureSetsTheExitCode)
{
    const TConnectionCase& row = GetParam();
    if (QString(row.Connection) != "<own>")
        fSettings->SetDBConnection(row.Connection);
    fSettings->SetTableName(row.Table);
    TADOImporter importer(fSettings);
    EXPECT_THROW(importer.Prepare(), EImportException);
    EXPECT_EQ(row.ExitCode, TExitCode::Get());
    // A connection that fails with 205 must not also pass as valid in the settings check; for 204
    // this check sets no rule.
    EXPECT_FALSE(TImportLib::IsFilePathOrDBConnectionValidForImportSettings(*fSettings) &&
                 row.ExitCode == 205);
}

INSTANTIATE_TEST_SUITE_P(
    Connections, ADOImporterConnectionTest,
    ::testing::Values(TConnectionCase{"MissingFile", "Provider=QSQLITE;Data Source=/nicht/da.db",
                                      "", 205},
                      TConnectionCase{"UnknownDriver", "Provider=QNODRIVER;Data Source=x", "", 205},
                      TConnectionCase{"Empty", "", "", 205},
                      TConnectionCase{"MissingTable", "<own>", "Lastschriften", 204}),
    [](const auto& pInfo) { return std::string(pInfo.param.Name); });
} // namespace
