// What the real program keeps for itself stays the user's: its logs, the debug log, the
// transaction log and the options are readable by the owner alone, while the bank file follows
// the umask; a connection string's password reaches neither standard error nor the log.
#include "tests/app/commands/ProgramTestSupport.h"
#include "tests/support/PrintQString.h"
#include "tests/support/TestEnvironment.h"

#include <QDirIterator>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
class PrivateFilesProgramTest : public ::testing::Test
{
protected:
    // Logs from earlier runs are removed before the program runs, so Find later sees just this
    // test's files and the size checks of 1 hold.
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        const QString folder = TTestEnvironment::Home() + QStringLiteral("/private/") +
                               QString::fromLatin1(info->name());
        TTestEnvironment::RemoveTree(folder);
        RemoveLogs();
        fDatabase = std::make_unique<TSeededDatabase>(folder);
        fDatabase->AddStandardBookings();
        fDatabase->WriteOptions();
    }
    void TearDown() override
    {
        RemoveLogs();
        // The folder is taken from the database, since SetUp kept no copy of it.
        TTestEnvironment::RemoveTree(fDatabase->Folder());
    }

    // The files of that name below the test's HOME.
    static QStringList Find(const QString& pPattern)
    {
        QStringList found;
        // The options lie below the hidden configuration folder.
        QDirIterator it(TTestEnvironment::Home(), {pPattern}, QDir::Files | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            found << it.next();
        return found;
    }
    static void RemoveLogs()
    {
        for (const QString& pattern : {QStringLiteral("Remitra.log"), QStringLiteral("*DebugLog*")})
            for (const QString& file : Find(pattern))
                QFile::remove(file);
    }
    // Returns only the permission bits; a failed stat gives 01000, which lies outside 0777 and so
    // can match no expected mode.
    static mode_t Mode(const QString& pPath)
    {
        struct stat info = {};
        return ::stat(QFile::encodeName(pPath).constData(), &info) == 0 ? info.st_mode & 0777
                                                                          : 01000;
    }
    // Gives an empty string when the file cannot be opened.
    static QString Content(const QString& pPath)
    {
        QFile file(pPath);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    std::unique_ptr<TSeededDatabase> fDatabase;
};

TEST_F(PrivateFilesProgramTest, FilesTheProgramKeepsAreTheOwnersAlone)
{
    // One CSV row is imported first so the later write has a booking to put into the bank file.
    const QString csv = fDatabase->Folder() + QStringLiteral("/neu.csv");
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Name;IBAN;Betrag;Verwendungszweck\nMueller;DE02120300000000202051;12,50;Beitrag\n");
    file.close();
    TProgramRun run = RunProgram(
        {"/nogui", "/DEBUGLOG", "/loglevel", "5", "/command", "import", "/file", csv});
    ASSERT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    const QStringList logs = Find(QStringLiteral("Remitra.log"));
    ASSERT_EQ(logs.size(), 1);
    // A log an older version left readable is narrowed by the next line.
    ::chmod(QFile::encodeName(logs.first()).constData(), 0644);

    const QString bankFile = fDatabase->OutputFolder() + QStringLiteral("/pay.xml");
    run = RunProgram({"/nogui", "/DEBUGLOG", "/loglevel", "5", "/command", "write", "/sepa",
                      bankFile, "/transactionlog"});
    ASSERT_EQ(run.exitCode, 0) << run.standardError.toStdString();

    // The log is 0600 again after the second run, although it was set to 0644 between the runs.
    EXPECT_EQ(Mode(logs.first()), 0600u);
    const QStringList debugLogs = Find(QStringLiteral("*DebugLog*"));
    ASSERT_FALSE(debugLogs.isEmpty());
    for (const QString& path : debugLogs)
        EXPECT_EQ(Mode(path), 0600u) << path.toStdString();
    const QStringList transactionLogs = Find(QStringLiteral("pay_LOG.xls*"));
    ASSERT_EQ(transactionLogs.size(), 1);
    EXPECT_EQ(Mode(transactionLogs.first()), 0600u);
    const QStringList options = Find(QStringLiteral("Remitra.config"));
    ASSERT_FALSE(options.isEmpty());
    for (const QString& path : options)
        EXPECT_EQ(Mode(path), 0600u) << path.toStdString();
    // umask can only be read by setting it, so it is set to 0 and restored at once; with a mask of
    // 022 the bank file must be 0666 & ~022 = 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(Mode(bankFile), 0666u & ~mask);
}

TEST_F(PrivateFilesProgramTest, FailedDatabaseImportKeepsThePasswordToItself)
{
    // The connection string points to a data source that cannot be found, so the import fails and
    // reports the string.
    const TProgramRun run =
        RunProgram({"/nogui", "/loglevel", "5", "/command", "import", "/db",
                    "Provider=QODBC;Data Source=DSN=RemitraGibtEsNicht;UID=kasse;PWD=Geheim4711",
                    "/table", "Mitglieder"});
    EXPECT_NE(run.exitCode, 0);
    EXPECT_FALSE(run.standardError.contains(QStringLiteral("Geheim4711")))
        << run.standardError.toStdString();
    const QStringList logs = Find(QStringLiteral("Remitra.log"));
    ASSERT_EQ(logs.size(), 1);
    const QString log = Content(logs.first());
    // The password value must show up masked as "PWD=***" and never in plain text.
    EXPECT_TRUE(log.contains(QStringLiteral("PWD=***"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("Geheim4711"))) << log.toStdString();
}
} // namespace
