/*
 * Tests TTableRebuilder::Rebuild on a database brought to the current schema, holding one booking
 * whose purpose text contains quotes and a percent sign. One case rebuilds the parent table Kontos
 * inside a transaction with foreign keys on and expects a refusal that leaves the booking in
 * place. The other changes a column type, drops a column and rebuilds with foreign keys off. It
 * then checks the new columns, the booking text, a view and an index on the tables, and that
 * deleting accounts still cascades to bookings.
 */
#include "payments/storage/TTableRebuilder.h"

#include "payments/storage/EDatabaseError.h"
#include "payments/storage/TQuorSqlQuery.h"
#include "payments/storage/TTransactionGuard.h"
#include "payments/storage/TUpdateDB.h"
#include "tests/payments/storage/DatabaseTestSupport.h"

namespace
{
class TableRebuilderTest : public TDatabaseTest
{
protected:
    void SetUp() override
    {
        TDatabaseTest::SetUp();
        fDb = Open();
        TUpdateDB().Execute(fDb);
        // The quotes and percent sign show whether the rebuild's copy of the rows reproduces text
        // unchanged.
        TQuorSqlQuery::Execute(fDb, QStringLiteral("INSERT INTO Buchungen (KontoID, Betrag, Vwz1) "
                                                   "VALUES ('Remitra', 4711, 'Größe \"%\"')"));
    }

    int Count(const QString& pStatement) { return Value(fDb, pStatement).toInt(); }

    QSqlDatabase fDb;
};

TEST_F(TableRebuilderTest, RefusedWhileForeignKeysWouldCascade)
{
    TTableSchema accounts = TTableSchema::Read(fDb, QStringLiteral("Kontos"));
    {
        TTransactionGuard transaction(fDb);
        // The guard is never committed, so leaving the block rolls back, and the count after it
        // shows the booking survived the refused rebuild.
        EXPECT_THROW(TTableRebuilder::Rebuild(fDb, accounts), EDatabaseError);
    }
    EXPECT_EQ(1, Count(QStringLiteral("SELECT COUNT(*) FROM Buchungen")));
}

TEST_F(TableRebuilderTest, ParentTableRebuiltKeepsChildrenKeysAndQueries)
{
    TTableSchema accounts = TTableSchema::Read(fDb, QStringLiteral("Kontos"));
    accounts.Column(QStringLiteral("BLZ"))->Type = QStringLiteral("TEXT(20)");
    ASSERT_TRUE(accounts.RemoveColumn(QStringLiteral("Benutzerkennung")));
    TQuorSqlQuery::Execute(fDb, QStringLiteral("PRAGMA foreign_keys = OFF"));
    {
        TTransactionGuard transaction(fDb);
        TTableRebuilder::Rebuild(fDb, accounts);
        transaction.Commit();
    }
    TQuorSqlQuery::Execute(fDb, QStringLiteral("PRAGMA foreign_keys = ON"));

    EXPECT_EQ(QStringLiteral("TEXT(20)"),
              Value(fDb, QStringLiteral("SELECT type FROM pragma_table_info('Kontos') WHERE "
                                        "name = 'BLZ'")));
    EXPECT_EQ(0, Count(QStringLiteral("SELECT COUNT(*) FROM pragma_table_info('Kontos') WHERE "
                                      "name = 'Benutzerkennung'")));
    EXPECT_EQ(QStringLiteral("Größe \"%\""),
              Value(fDb, QStringLiteral("SELECT Vwz1 FROM Buchungen")));
    // The view and the index named here still exist and answer after the rebuild.
    EXPECT_EQ(1, Count(QStringLiteral("SELECT COUNT(*) FROM AllBuUnion1")));
    EXPECT_EQ(1,
              Count(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = 'uc_konto'")));
    // The link still cascades from the rebuilt table.
    TQuorSqlQuery::Execute(fDb, QStringLiteral("DELETE FROM Kontos"));
    EXPECT_EQ(0, Count(QStringLiteral("SELECT COUNT(*) FROM Buchungen")));
}
} // namespace
