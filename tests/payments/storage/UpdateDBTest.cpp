/*
 * Checks what TUpdateDB::Execute leaves in an empty database opened through the TDatabaseTest
 * fixture. The schema text is compared with a stored golden file, and the version, page size and
 * the single sample account with its export defaults are read back. Further tests check that the
 * database file carries only owner read and write bits, and that CopyDatabaseTemplateTo creates
 * missing folders but never replaces a file that is already there.
 */
#include "payments/storage/TUpdateDB.h"

#include "payments/storage/ENewerDBVersionException.h"
#include "payments/storage/TQuorSqlQuery.h"
#include "tests/payments/storage/DatabaseTestSupport.h"

#include <QFile>
#include <QFileInfo>

namespace
{
class UpdateDBTest : public TDatabaseTest
{
};

TEST_F(UpdateDBTest, NewDatabaseEqualsGoldenSchema)
{
    QSqlDatabase db = Open();
    TUpdateDB updater;
    updater.Execute(db);
    const QString schema = SchemaText(db);
    // When the variable is set, the golden file is rewritten from the current schema first, so the
    // comparison below then compares the schema with itself and always passes; it serves to accept
    // an intended schema change.
    if (qEnvironmentVariableIsSet("REMITRA_WRITE_GOLDEN"))
    {
        QFile golden(DataPath(QStringLiteral("schema-v9.sql")));
        ASSERT_TRUE(golden.open(QIODevice::WriteOnly));
        golden.write(schema.toUtf8());
    }
    EXPECT_EQ(ReadText(DataPath(QStringLiteral("schema-v9.sql"))), schema);
    EXPECT_EQ(9, TUpdateDB::ReadDBVersion(db));
    // Set before the first table, or the file keeps SQLite's smaller pages.
    EXPECT_EQ(16384, Value(db, QStringLiteral("PRAGMA page_size")).toInt());
    // Exactly one account row must exist, numbered 1, so a run on an empty database inserts the
    // sample account once.
    EXPECT_EQ(1, Value(db, QStringLiteral("SELECT COUNT(*) FROM Kontos")).toInt());
    EXPECT_EQ(1, Value(db, QStringLiteral("SELECT Nr FROM Kontos")).toInt());
    EXPECT_EQ(QStringLiteral("Remitra"), Value(db, QStringLiteral("SELECT Konto FROM Kontos")));
}

// A user who skips the first-start wizard keeps the sample account; it must be able to export.
TEST_F(UpdateDBTest, SampleAccountHasAnOwnAccountsExportDefaults)
{
    QSqlDatabase db = Open();
    TUpdateDB updater;
    updater.Execute(db);
    const auto text = [&db](const char* pColumn) {
        return Value(db, QStringLiteral("SELECT %1 FROM Kontos").arg(QLatin1String(pColumn)))
            .toString();
    };
    EXPECT_EQ(text("ExportFileName"), QStringLiteral("sepa.xml"));
    EXPECT_EQ(text("ExportFileNameDTA"), QStringLiteral("DTAUS0.txt"));
    EXPECT_FALSE(text("ExportPath").isEmpty());
    EXPECT_TRUE(text("LogPath").endsWith(QStringLiteral("/log.xlsx")));
    EXPECT_EQ(text("BLZ"), QStringLiteral("99999999"));
    EXPECT_EQ(text("Auftraggeber"), QStringLiteral("Remitra"));
}

TEST_F(UpdateDBTest, FileIsReadableByItsOwnerOnly)
{
    Open();
    // Only the read and write bits of owner, group and others are masked in, so execute bits and
    // platform-specific flags do not affect the check; the result must be owner read plus owner
    // write and nothing else.
    EXPECT_EQ(QFileDevice::ReadOwner | QFileDevice::WriteOwner,
              QFileInfo(DatabasePath()).permissions() &
                  (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                   QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther));
}
} // namespace

namespace
{
TEST_F(UpdateDBTest, TemplateIsCreatedInANewFolderAndNeverOverAnExistingFile)
{
    const QString folder = FolderPath() + QStringLiteral("/neu/daten");
    TUpdateDB updater;
    ASSERT_TRUE(updater.CopyDatabaseTemplateTo(folder));
    {
        TDatabaseConnection connection(folder + QStringLiteral("/legaro.db"));
        EXPECT_EQ(9, TUpdateDB::ReadDBVersion(connection.Database()));
        TQuorSqlQuery::Execute(connection.Database(),
                               QStringLiteral("UPDATE Kontos SET Auftraggeber = 'Eigene Daten'"));
    }
    // A second copy into the same folder still reports success, but the edited holder name read
    // below proves the existing file was kept.
    ASSERT_TRUE(updater.CopyDatabaseTemplateTo(folder));
    TDatabaseConnection connection(folder + QStringLiteral("/legaro.db"));
    EXPECT_EQ(QStringLiteral("Eigene Daten"),
              Value(connection.Database(), QStringLiteral("SELECT Auftraggeber FROM Kontos")));
}
} // namespace
