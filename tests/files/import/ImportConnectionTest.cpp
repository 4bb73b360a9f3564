/*
 * Tests TImportConnection against database files in the test data. Values come back as text in
 * German form, system tables are left out of the table names, and counts and field names are read.
 * An unknown table, a missing file or an empty connection string raises EImportException.
 */
#include "files/import/TImportConnection.h"

#include "files/import/EImportException.h"
#include "tests/support/PrintQString.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace
{
struct TValueCase
{
    const char* Name;
    const char* File;
    const char* Table;
    // Index of the record to read; Field is the 0-based column within it.
    int Record; // 0-based
    int Field;
    const char* Expected;
};

class ImportConnectionAccessTest : public ::testing::TestWithParam<TValueCase>
{
};

// Access values arrive as the program's texts: German dates and decimal commas.
TEST_P(ImportConnectionAccessTest, ValuesAreReadAsText)
{
    const TValueCase& row = GetParam();
    REMITRA_REQUIRE_TESTDATA(QString("access/") + row.File);
    TImportConnection connection;
    connection.SetConnectionString(
        "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + TTestEnvironment::TestDataDir() +
        "/access/" + row.File + ";Mode=Share Deny None");
    connection.Open();
    connection.OpenTable(row.Table);
    QStringList values;
    // Reads Record + 1 records, so values ends up holding the wanted one: Record 1 takes two
    // NextRecord calls.
    for (int i = 0; i <= row.Record; ++i)
        ASSERT_TRUE(connection.NextRecord(values));
    // value() gives an empty text for a column past the end, and the AccdbNull case expects an
    // empty text for its null field too.
    EXPECT_EQ(QString::fromUtf8(row.Expected), values.value(row.Field));
}

INSTANTIATE_TEST_SUITE_P(
    Values, ImportConnectionAccessTest,
    ::testing::Values(TValueCase{"Accent", "nwind.mdb", "Customers", 1, 5, "México D.F."},
                      TValueCase{"UmlautTableDate", "nwind.mdb", "Umsätze", 0, 3, "16.11.1994"},
                      TValueCase{"UmlautTableMoney", "nwind.mdb", "Umsätze", 0, 7, "12,7500"},
                      TValueCase{"JetDate", "DateTestDatabase.mdb", "DateTest", 0, 2, "02.12.2021"},
                      TValueCase{"AccdbMoney", "ASampleDatabase.accdb", "Asset Items", 0, 8,
                                 "1995,5000"},
                      TValueCase{"AccdbNull", "ASampleDatabase.accdb", "Asset Items", 0, 12, ""}),
    [](const auto& pInfo) { return std::string(pInfo.param.Name); });

TEST(ImportConnectionTest, TablesFieldsAndCountOfAnAccessFile)
{
    REMITRA_REQUIRE_TESTDATA("access/nwind.mdb");
    TImportConnection connection;
    connection.SetConnectionString("Provider=Microsoft.ACE.OLEDB.12.0;Data Source=" +
                                   TTestEnvironment::TestDataDir() + "/access/nwind.mdb");
    connection.Open();
    EXPECT_TRUE(connection.TableNames().contains("Umsätze"));
    // System tables such as MSysObjects are not listed among the table names.
    EXPECT_FALSE(connection.TableNames().contains("MSysObjects"));
    connection.OpenTable("Customers");
    EXPECT_EQ(91, connection.RecordCount());
    EXPECT_EQ("CustomerID", connection.FieldNames().value(0));
    EXPECT_THROW(connection.OpenTable("Gibt es nicht"), EImportException);
}

TEST(ImportConnectionTest, UnreadableSourcesRaise)
{
    TImportConnection connection;
    connection.SetConnectionString(
        "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + TTestEnvironment::Home() + "/fehlt.mdb");
    EXPECT_THROW(connection.Open(), EImportException);
    // A failed Open leaves the connection closed, and the same object can get a new connection
    // string and be opened again.
    EXPECT_FALSE(connection.IsOpen());
    connection.SetConnectionString(QString());
    EXPECT_THROW(connection.Open(), EImportException);
}
} // namespace
