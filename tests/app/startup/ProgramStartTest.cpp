// Start-up roads of the real program that end without a window: the bank data update of
// "updateblz" and the take-over of a Windows database.
#include "payments/storage/TDatabaseConnection.h"
#include "payments/storage/TQuorSqlQuery.h"
#include "tests/app/commands/ProgramTestSupport.h"
#include "tests/support/TestEnvironment.h"

#include <QCryptographicHash>
#include <QFile>

#include <gtest/gtest.h>

namespace
{
class ProgramStartTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        fFolder = TTestEnvironment::Home() + QStringLiteral("/start/") +
                  QString::fromLatin1(info->name());
        TTestEnvironment::RemoveTree(fFolder);
        fDatabase = std::make_unique<TSeededDatabase>(fFolder);
        fDatabase->WriteOptions();
    }
    void TearDown() override
    {
        fDatabase.reset();
        TTestEnvironment::RemoveTree(fFolder);
    }

    QString DatabaseFile() const { return fDatabase->DatabaseFolder() + QStringLiteral("/legaro.db"); }

    QString fFolder;
    std::unique_ptr<TSeededDatabase> fDatabase;
};

TEST_F(ProgramStartTest, UpdateOfAMissingBankFileSaysSoAndTheStartGoesOn)
{
    const QString missing = fFolder + QStringLiteral("/blz_20991231.txt");
    const TProgramRun run = RunProgram({QStringLiteral("/updateblz"), missing,
                                        QStringLiteral("/NOGUI")});
    // A silent run ends after its start; its code tells that a message was given.
    EXPECT_GE(run.exitCode, 0) << run.standardError.toStdString();
    EXPECT_TRUE(run.standardError.contains(QStringLiteral("Aktualisierung fehlgeschlagen. Datei ") +
                                           missing + QStringLiteral(" wurde nicht gefunden.")))
        << run.standardError.toStdString();
}

// Users moving over from Windows bring "legaro.mdb"; the program converts it at its start and
// leaves the Access file as it was.
TEST_F(ProgramStartTest, WindowsDatabaseIsTakenOverAtStart)
{
    REMITRA_REQUIRE_TESTDATA("access/DateTestDatabase.mdb");
    ASSERT_TRUE(QFile::remove(DatabaseFile()));
    const QString mdb = fDatabase->DatabaseFolder() + QStringLiteral("/legaro.mdb");
    ASSERT_TRUE(QFile::copy(TTestEnvironment::TestDataDir() +
                                QStringLiteral("/access/DateTestDatabase.mdb"),
                            mdb));
    const auto checksum = [&mdb] {
        QFile file(mdb);
        return file.open(QIODevice::ReadOnly)
                   ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
                   : QByteArray();
    };
    const QByteArray before = checksum();

    const TProgramRun run = RunProgram({QStringLiteral("/NOGUI"), QStringLiteral("/command"),
                                        QStringLiteral("account"), QStringLiteral("/name"),
                                        QStringLiteral("Remitra")});
    EXPECT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    ASSERT_TRUE(QFile::exists(DatabaseFile()));
    EXPECT_EQ(checksum(), before);
    TDatabaseConnection connection(DatabaseFile(), TDatabaseConnection::omReadOnly);
    const auto value = [&connection](const char* pStatement) {
        return TQuorSqlQuery::SelectValue(connection.Database(), QLatin1String(pStatement));
    };
    EXPECT_EQ(value("SELECT DBVersion FROM MetaInformation").toInt(), 9);
    EXPECT_EQ(value("SELECT COUNT(*) FROM DateTest").toInt(), 6);
    EXPECT_EQ(value("SELECT ExportFileName FROM Kontos").toString(), QStringLiteral("sepa.xml"));
}
} // namespace
