/*
 * Converts Access files from the test data folder into the database at DatabasePath. It then reads
 * the results back through a separate read-only connection. The cases check that the source file
 * stays unchanged and that no ".converting" file is left beside the target. They also check how
 * values and column types arrive, that a failure leaves an existing target untouched or no target
 * at all, and that an optional updater runs on the new file. MoneyTextTest checks ParseMoney on
 * its own against exact ten-thousandths.
 */
#include "payments/storage/TMdbConverter.h"

#include "core/errors/Exceptions.h"
#include "payments/storage/TDatabaseConnection.h"
#include "payments/storage/TQuorSqlQuery.h"
#include "payments/storage/TUpdateDB.h"
#include "tests/payments/storage/DatabaseTestSupport.h"
#include "tests/support/TestEnvironment.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

namespace
{
class MdbConverterTest : public TDatabaseTest
{
protected:
    static QString AccessFile(const QString& pName)
    {
        return TTestEnvironment::TestDataDir() + QStringLiteral("/access/") + pName;
    }

    // The SHA-256 of the file's content, compared before and after conversion to show the source
    // is not modified.
    static QByteArray Hash(const QString& pPath)
    {
        QFile file(pPath);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
    }

    // Each read opens its own read-only connection, which closes at the end of the scope, so
    // values are read as stored in the file.
    QVariant Read(const QString& pStatement)
    {
        TDatabaseConnection connection(DatabasePath(), TDatabaseConnection::omReadOnly);
        return TQuorSqlQuery::SelectValue(connection.Database(), pStatement);
    }
};

TEST_F(MdbConverterTest, AccessTablesArriveWithTheirValues)
{
    REMITRA_REQUIRE_TESTDATA("access/nwind.mdb");
    const QByteArray before = Hash(AccessFile(QStringLiteral("nwind.mdb")));
    TMdbConverter::Convert(AccessFile(QStringLiteral("nwind.mdb")), DatabasePath());
    EXPECT_EQ(before, Hash(AccessFile(QStringLiteral("nwind.mdb"))));
    // No ".converting" file may be left beside the target once conversion succeeds.
    EXPECT_FALSE(QFileInfo::exists(DatabasePath() + QStringLiteral(".converting")));

    EXPECT_EQ(78, Read(QStringLiteral("SELECT COUNT(*) FROM Products")).toInt());
    // Currency 18.0000 becomes ten-thousandths; Yes/No becomes 0/1.
    EXPECT_EQ(180000,
              Read(QStringLiteral("SELECT UnitPrice FROM Products WHERE ProductName = 'Chai'"))
                  .toLongLong());
    EXPECT_EQ(
        QStringLiteral("0"),
        Read(QStringLiteral("SELECT Discontinued FROM Products WHERE ProductID = 1")).toString());
    // The double space inside the address must arrive unchanged.
    EXPECT_EQ(QStringLiteral("Berguvsvägen  8"),
              Read(QStringLiteral("SELECT Address FROM Customers WHERE CustomerID = 'bergs'"))
                  .toString());
    EXPECT_EQ(
        QStringLiteral("1994-11-16 00:00:00"),
        Read(QStringLiteral("SELECT OrderDate FROM Orders WHERE OrderID = 10330")).toString());
    // Freight 12.75 is expected as 12.75 × 10000 = 127500.
    EXPECT_EQ(
        127500,
        Read(QStringLiteral("SELECT Freight FROM Orders WHERE OrderID = 10330")).toLongLong());
    // The text column keeps its declared length as the type name "TEXT(40)".
    EXPECT_EQ(QStringLiteral("TEXT(40)"),
              Read(QStringLiteral(
                  "SELECT type FROM pragma_table_info('Products') WHERE name = 'ProductName'")));
    // OrderID is expected to carry over as part of the primary key of "Order Details".
    EXPECT_EQ(1,
              Read(QStringLiteral(
                       "SELECT pk FROM pragma_table_info('Order Details') WHERE name = 'OrderID'"))
                  .toInt());
    EXPECT_EQ(QStringLiteral("ok"), Read(QStringLiteral("PRAGMA quick_check")).toString());
}

TEST_F(MdbConverterTest, DatesAndLongTexts)
{
    REMITRA_REQUIRE_TESTDATA("access/DateTestDatabase.mdb");
    TMdbConverter::Convert(AccessFile(QStringLiteral("DateTestDatabase.mdb")), DatabasePath());
    EXPECT_EQ(6, Read(QStringLiteral("SELECT COUNT(*) FROM DateTest")).toInt());
    EXPECT_EQ(QStringLiteral("2021-12-02 00:00:00"),
              Read(QStringLiteral("SELECT DateCol FROM DateTest WHERE IDCol = 1")).toString());
    // A line break inside a long text field survives conversion.
    EXPECT_EQ(QStringLiteral("New line\nin field"),
              Read(QStringLiteral("SELECT LongTextCol FROM DateTest WHERE IDCol = 6")).toString());
}

TEST_F(MdbConverterTest, ExistingTargetIsNeverReplaced)
{
    REMITRA_REQUIRE_TESTDATA("access/DateTestDatabase.mdb");
    {
        QFile file(DatabasePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("Nutzerdaten");
    }
    // An existing file at the target path makes conversion throw, and its content must stay as
    // written.
    EXPECT_THROW(
        TMdbConverter::Convert(AccessFile(QStringLiteral("DateTestDatabase.mdb")), DatabasePath()),
        EQuorException);
    EXPECT_EQ(QStringLiteral("Nutzerdaten"), ReadText(DatabasePath()));
}

TEST_F(MdbConverterTest, UnreadableFileLeavesNoTarget)
{
    const QString bogus = FolderPath() + QStringLiteral("/kaputt.mdb");
    {
        QFile file(bogus);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // 8192 identical bytes do not form an Access file, so conversion must throw without
        // leaving a target or a ".converting" file.
        file.write(QByteArray(8192, '\x01'));
    }
    EXPECT_THROW(TMdbConverter::Convert(bogus, DatabasePath()), EQuorException);
    EXPECT_FALSE(QFileInfo::exists(DatabasePath()));
    EXPECT_FALSE(QFileInfo::exists(DatabasePath() + QStringLiteral(".converting")));
}

TEST_F(MdbConverterTest, ConvertedFileIsUpgradedBeforeItAppears)
{
    REMITRA_REQUIRE_TESTDATA("access/DateTestDatabase.mdb");
    TUpdateDB updater;
    // The updater passed here is expected to add its schema, including MetaInformation, beside the
    // converted table, and the six DateTest rows must stay.
    TMdbConverter::Convert(AccessFile(QStringLiteral("DateTestDatabase.mdb")), DatabasePath(),
                           &updater);
    // Not an application database: the updater creates the schema beside the foreign table.
    EXPECT_EQ(9, Read(QStringLiteral("SELECT DBVersion FROM MetaInformation")).toInt());
    EXPECT_EQ(6, Read(QStringLiteral("SELECT COUNT(*) FROM DateTest")).toInt());
}

struct TMoneyCase
{
    const char* Text;
    bool Valid;
    qint64 Value;
};

class MoneyTextTest : public ::testing::TestWithParam<TMoneyCase>
{
};

// The value is checked only for valid text. For invalid text, only the returned flag counts.
TEST_P(MoneyTextTest, ExactTenThousandths)
{
    qint64 value = 0;
    EXPECT_EQ(GetParam().Valid,
              TMdbConverter::ParseMoney(QString::fromLatin1(GetParam().Text), value));
    if (GetParam().Valid)
    {
        EXPECT_EQ(GetParam().Value, value);
    }
}

// Trace: "-12.5" gives -125000, "7" gives 70000 and "0.0001" gives 1. "922337203685.4775" gives
// 922337203685 × 10000 + 4775. Five decimals, a decimal comma and empty text are rejected.
INSTANTIATE_TEST_SUITE_P(Amounts, MoneyTextTest,
                         ::testing::Values(TMoneyCase{"18.0000", true, 180000},
                                           TMoneyCase{"-12.5", true, -125000},
                                           TMoneyCase{"0.0001", true, 1},
                                           TMoneyCase{"922337203685.4775", true, 9223372036854775},
                                           TMoneyCase{"7", true, 70000},
                                           TMoneyCase{"1.23456", false, 0},
                                           TMoneyCase{"1,50", false, 0}, TMoneyCase{"", false, 0}));
} // namespace
