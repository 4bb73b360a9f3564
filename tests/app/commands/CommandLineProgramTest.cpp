// The command-line mode of the real program against a seeded database: exit status, the full code
// and the messages on standard error, the files written (validated against the banks' schemas)
// and the database afterwards.
#include "core/cmdline/TExitCode.h"
#include "files/dta/TQuorDTA.h"
#include "files/import/TImportErrors.h"
#include "files/ui/ErrorTexts.h"
#include "payments/records/TGlobalOptions.h"
#include "tests/app/commands/ProgramTestSupport.h"
#include "tests/platform/bac/sepa/SepaSchema.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <sys/stat.h>

namespace
{
// The seeded database of one test in a folder of its own below the test's HOME.
class TSeededProgramTest : public ::testing::Test
{
protected:
    // Each test gets a fresh seed in a folder named after itself. A parameterized name such as
    // "ExitCodeMessagesFilesAndDatabase/NoCommand" contains '/', which is replaced so the folder
    // is one level deep: ".../cli/ExitCodeMessagesFilesAndDatabase_NoCommand". Both instantiations
    // below use some of the same case names, so two cases can share a folder; the removal before
    // seeding keeps one case from seeing what the other left behind.
    void SetUp() override
    {
        // The name gtest reports for the running test, including the case name after '/' for
        // parameterized tests.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        const QString folder = TTestEnvironment::Home() + QStringLiteral("/cli/") +
                               QString::fromLatin1(info->name()).replace(u'/', u'_');
        // The folder is cleared before seeding, so files or a database left by an earlier run, or
        // by a case of the same name, cannot change the counts the cases expect.
        TTestEnvironment::RemoveTree(folder);
        // fDatabase is set before any assertion in SetUp can return early, so TearDown's Folder()
        // always has a database to ask.
        fDatabase = std::make_unique<TSeededDatabase>(folder);
        // The failing cases list the untouched state as five open bookings in "Verein", one in
        // "Kasse/2" and one booking of history in "Verein". That is this seed plus the history
        // booking added next.
        fDatabase->AddStandardBookings();
        // One booking of the history.
        fDatabase->AddBooking(QStringLiteral("Verein"), false, 100,
                              QStringLiteral("DE02120300000000202051"), QStringLiteral("Alt"));
        // Closes the booking just added and gives it an execution kind. It then counts as the
        // single booking of history that "ClearHistory" removes and that a write adds to, for
        // example 1 + 3 = 4 after three transfers are written.
        fDatabase->Execute(QStringLiteral("UPDATE Buchungen SET Offen = 0, Ausfuehrungsart = "
                                          "'SEPA-Datei' WHERE EmpfaengerName = 'Alt'"));
        // One row with a German decimal comma. Importing it raises the open bookings of the chosen
        // account by one: "Verein" from 5 to 6, or "Kasse/2" from 1 to 2.
        QFile csv(Folder() + QStringLiteral("/bookings.csv"));
        ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
        // The literal is split at "Beitrag " and "2027", so the purpose field of the row reads
        // "Beitrag 2027".
        csv.write("Name;IBAN;Betrag;Verwendungszweck\nMueller;DE02120300000000202051;12,50;Beitrag "
                  "2027\n");
        csv.close();
        // Its column titles name nothing the import can assign, so importing it fails and no
        // booking is stored. The cases "ImportWithoutKnownColumnsFails" and
        // "FailedImportWritesNothing" expect exit code 1 and unchanged counts.
        QFile unknown(Folder() + QStringLiteral("/unknown.csv"));
        ASSERT_TRUE(unknown.open(QIODevice::WriteOnly));
        unknown.write("Spalte1;Spalte2\nMueller;7\n");
        unknown.close();
        // Holds only a PDF header line. The import refuses it by its extension (code 202) before
        // reading any content.
        QFile pdf(Folder() + QStringLiteral("/bookings.pdf"));
        ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
        pdf.write("%PDF-1.4\n");
        pdf.close();
        // Sources that are no files: opening a pipe waits for a writer, a device never ends.
        for (const char* name : {"/pipe.csv", "/pipe.xml"})
            ASSERT_EQ(::mkfifo(QFile::encodeName(Folder() + QLatin1String(name)).constData(), 0600),
                      0);
        // On this platform QFile::link makes a symbolic link. The import is expected to name both
        // the link and its target "/dev/zero" in its message.
        ASSERT_TRUE(
            QFile::link(QStringLiteral("/dev/zero"), Folder() + QStringLiteral("/zero.csv")));
        // The options are written last, after every source file exists. The program started by a
        // case reads them to find this test's database.
        fDatabase->WriteOptions();
    }
    // Removes the whole seeded folder, including the sources, the pipes and the link made in
    // SetUp.
    void TearDown() override { TTestEnvironment::RemoveTree(Folder()); }

    // The folder the seeded database lives in, which the "%DIR%" placeholder stands for.
    QString Folder() const { return fDatabase->Folder(); }
    // Expands the placeholders of a case's arguments for this test's folders. For example
    // "%OUT%/pay.xml" becomes the output folder followed by "/pay.xml", and "%DIR%/pipe.csv" the
    // seeded folder followed by "/pipe.csv". Arguments without a placeholder pass through
    // unchanged.
    QStringList Arguments(const QStringList& pArguments) const
    {
        QStringList arguments;
        // The loop variable is a copy, so replace() changes only the copy and the case's own list
        // stays as written for the next test.
        for (QString argument : pArguments)
            arguments << argument.replace(QStringLiteral("%OUT%"), fDatabase->OutputFolder())
                             .replace(QStringLiteral("%DIR%"), Folder());
        return arguments;
    }
    // The SEPA files below the output folder, relative to it.
    QStringList WrittenFiles() const
    {
        // Collects every regular file below the output folder, DTAUS text files as well as SEPA
        // files, so an unexpected file of any kind makes the comparison with a case's list fail.
        QStringList files;
        // Subdirectories are searched, so a file written to "Lauf/Überweisungen.xml" or
        // "dta/DTAUS0.txt" is found and listed with its subfolder.
        QDirIterator it(fDatabase->OutputFolder(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << QDir(fDatabase->OutputFolder()).relativeFilePath(it.next());
        // Sorted so the comparison does not depend on the order the directory yields.
        // "pay_Kasse_2.xml" comes before "pay_Verein.xml", as the "WriteAllAccounts" case lists
        // them.
        files.sort();
        return files;
    }
    // Empty when the file is a valid document of the schema its namespace names.
    static QString Validate(const QString& pPath)
    {
        // Any text returned instead of an empty string is the reason the file failed, and it
        // appears in the test's failure output.
        QFile file(pPath);
        if (!file.open(QIODevice::ReadOnly))
            return QStringLiteral("cannot read ") + pPath;
        const QByteArray xml = file.readAll();
        // Compiled once for all calls. It matches the first "xsd:" followed by a pain name, for
        // example "xsd:pain.008.001.02", and captures the name without the "xsd:" prefix.
        static const QRegularExpression version(
            QStringLiteral("xsd:(pain\\.00[18]\\.\\d{3}\\.\\d{2})"));
        // The whole document is searched as text, so the namespace may stand anywhere in it. Only
        // the first match decides which schema is used.
        const QRegularExpressionMatch match = version.match(QString::fromUtf8(xml));
        if (!match.hasMatch())
            return QStringLiteral("no pain namespace in ") + pPath;
        // The captured name picks the schema, and its result is returned unchanged: empty when the
        // document is valid, otherwise the validator's message.
        return TSepaSchema::Validate(xml, match.captured(1));
    }

    // Created in SetUp and owned by the fixture for the whole test.
    std::unique_ptr<TSeededDatabase> fDatabase;
};

// One run of the program and everything checked afterwards. The cases fill it by position, so the
// field order here is the order of the values in every case below.
struct TCommandCase
{
    // Also the gtest name of the case, so it must be unique within its instantiation and consist
    // of letters, digits and underscores only.
    const char* name;
    // May hold "%OUT%" and "%DIR%", which Arguments() expands before the run.
    QStringList arguments;
    // The full code the program reports. It is compared with the process status only after
    // TExitCode::ToProcessStatus, while the full code itself is looked for on standard error.
    int exitCode;
    // A text standard error must hold; empty when the run is quiet.
    const char* message;
    // The files the output folder holds afterwards, relative to it; each SEPA file is validated.
    QStringList files;
    // Open bookings of "Verein" and "Kasse/2", history of "Verein" afterwards.
    int openVerein;
    // Open bookings of "Kasse/2" after the run; the seed leaves one.
    int openKasse;
    // Bookings of history of "Verein" after the run; the seed leaves one, and a successful write
    // adds the ones it marks.
    int historyVerein;
    // The folder the program is started in, below the test's folder; its own folder when null.
    const char* startFolder = nullptr;
};

// Combines the seeded fixture with the case parameter, so every case starts from the same seed in
// its own folder.
class CommandLineProgram : public TSeededProgramTest,
                           public ::testing::WithParamInterface<TCommandCase>
{
};

// Runs one case and checks, in this order, the status, the report line, the message, the written
// files and their schemas, and the three booking counts.
TEST_P(CommandLineProgram, ExitCodeMessagesFilesAndDatabase)
{
    const TCommandCase& tc = GetParam();
    // Schema test data are needed only where a case expects files to be written and validated.
    // Cases that end before writing run without them.
    const bool validates = !tc.files.isEmpty();
    if (validates)
        REMITRA_REQUIRE_TESTDATA(TSepaSchema::RelativeDir());
    // Stays empty when the case names no start folder.
    QString startFolder;
    if (tc.startFolder)
    {
        // Relative to the seeded folder: "." is that folder itself and "out" is its subfolder. The
        // "WriteRelativePath" case expects "relative.xml" among the output folder's files, so
        // "out" is the output folder.
        startFolder = QDir(Folder()).filePath(QString::fromUtf8(tc.startFolder));
        ASSERT_TRUE(QDir().mkpath(startFolder));
    }
    // Arguments are expanded first, so the program never sees the placeholders.
    const TProgramRun run = RunProgramIn(startFolder, Arguments(tc.arguments));

    // Standard error is printed with a failure, so a wrong status shows the program's own
    // explanation.
    EXPECT_EQ(run.exitCode, TExitCode::ToProcessStatus(tc.exitCode))
        << run.standardError.toStdString();
    // A failing run must print the report line of its full code. A successful run must print no
    // "Exit code" text at all, not even for code 0.
    if (tc.exitCode != 0)
    {
        EXPECT_TRUE(run.standardError.contains(TExitCode::ReportLine(tc.exitCode)))
            << run.standardError.toStdString();
    }
    else
    {
        EXPECT_FALSE(run.standardError.contains(QStringLiteral("Exit code")))
            << run.standardError.toStdString();
    }
    // QString::contains is true for an empty string, so a case whose message is "" passes this
    // check. Its quietness is then checked only by the "Exit code" test above.
    EXPECT_TRUE(run.standardError.contains(QString::fromUtf8(tc.message)))
        << run.standardError.toStdString();
    // An exact match: an empty list in a case means the run may write no file at all.
    EXPECT_EQ(WrittenFiles(), tc.files);
    // Only files ending in ".xml" are checked against a schema; DTAUS text files are only listed.
    for (const QString& file : WrittenFiles())
    {
        if (file.endsWith(QLatin1String(".xml")))
        {
            // An empty result means the file is valid for the schema its own namespace names.
            EXPECT_EQ(Validate(fDatabase->OutputFolder() + u'/' + file), QString())
                << file.toStdString();
        }
    }
    // All three counts are read from the database after the program has ended, so they show what
    // the run stored and not what it reported.
    EXPECT_EQ(fDatabase->OpenCount(QStringLiteral("Verein")), tc.openVerein);
    EXPECT_EQ(fDatabase->OpenCount(QStringLiteral("Kasse/2")), tc.openKasse);
    EXPECT_EQ(fDatabase->HistoryCount(QStringLiteral("Verein")), tc.historyVerein);
}

// Cases of the "/command" dialect. Switches may begin with '-' as well as '/', and command names
// are matched regardless of letter case ("CLEARHISTORY"). Each case's name becomes its gtest name
// through the lambda at the end.
INSTANTIATE_TEST_SUITE_P(
    CommandDialect, CommandLineProgram,
    ::testing::Values(
        TCommandCase{"NoCommand", {"/nogui"}, 101, "No command parameter given.", {}, 5, 1, 1},
        TCommandCase{"UnknownSwitch",
                     {"/nogui", "/frobnicate", "/command", "clearopen"},
                     105,
                     "Unknown switch \"/frobnicate\".",
                     {},
                     5,
                     1,
                     1},
        TCommandCase{"StartupAndLibrarySwitchesAreNoCommands",
                     {"/nogui", "/DEBUGLOG", "/NOSPLASH", "/EMAILTO", "a@example.org", "/command",
                      "clearopen"},
                     0,
                     "",
                     {},
                     0,
                     1,
                     1},
        TCommandCase{"UnknownCommand",
                     {"/nogui", "/command", "dance"},
                     106,
                     "\"dance\" is an invalid value for switch \"command\".",
                     {},
                     5,
                     1,
                     1},
        TCommandCase{"AccountWithoutName",
                     {"/nogui", "/command", "account"},
                     108,
                     "Mandatory switch(es) missing for switch \"command\".",
                     {},
                     5,
                     1,
                     1},
        TCommandCase{"AccountWithTwoSubSwitches",
                     {"/nogui", "/command", "account", "/name", "Verein", "/type", "debit"},
                     106,
                     "\"account\" is an invalid value for switch \"command\".",
                     {},
                     5,
                     1,
                     1},
        TCommandCase{"AccountNameOfBlanks",
                     {"/command", "account", "/name", "   ", "/nogui"},
                     107,
                     "The value of parameter \"name\" is invalid.",
                     {},
                     5,
                     1,
                     1},
        TCommandCase{
            "UnknownAccountLeavesLaterCommandsUnrun",
            {"/nogui", "/command", "account", "/name", "Nirgends", "/command", "clearopen"},
            301,
            "No account by the name of \"Nirgends\" exists.",
            {},
            5,
            1,
            1},
        TCommandCase{"AccountInOtherLetterCase",
                     {"/nogui", "/command", "account", "/name", "KASSE/2", "/command", "clearopen"},
                     0,
                     "",
                     {},
                     5,
                     0,
                     1},
        TCommandCase{"ClearOpen", {"/nogui", "/command", "clearopen"}, 0, "", {}, 0, 1, 1},
        TCommandCase{"ClearHistory", {"-nogui", "-command", "CLEARHISTORY"}, 0, "", {}, 5, 1, 0},
        TCommandCase{"RemainOpenInSilentMode",
                     {"/nogui", "/remainopen", "/command", "clearopen"},
                     103,
                     "Parameter NoGUI not compatible with specified command(s).",
                     {},
                     5,
                     1,
                     1},
        TCommandCase{"BalanceInSilentMode",
                     {"/nogui", "/command", "clearopen", "/command", "balance"},
                     103,
                     "Parameter NoGUI not compatible with specified command(s).",
                     {},
                     5,
                     1,
                     1},
        TCommandCase{"SettingsInSilentMode",
                     {"/nogui", "/command", "settings"},
                     103,
                     "Parameter NoGUI not compatible",
                     {},
                     5,
                     1,
                     1},
        TCommandCase{"SendAsFax",
                     {"/nogui", "/command", "send", "/as", "fax"},
                     106,
                     "\"send\" is an invalid value for switch \"command\".",
                     {},
                     5,
                     1,
                     1},
        TCommandCase{"LogLevelOutOfRange",
                     {"/nogui", "/loglevel", "6", "/command", "clearopen"},
                     160,
                     "Commandline arguments invalid for parameter:\"loglevel\"",
                     {},
                     5,
                     1,
                     1},
        TCommandCase{
            "WriteTransfers",
            {"/nogui", "/command", "write", "/sepa", "%OUT%/pay.xml", "/pmtinfid", "Lauf-2027/1"},
            0,
            "",
            {"pay.xml"},
            2,
            1,
            4},
        TCommandCase{"WriteIntoFolderUsesTheAccountsFileName",
                     {"/command", "write", "/sepa", "%OUT%", "/nogui"},
                     0,
                     "",
                     {"Export.xml"},
                     2,
                     1,
                     4},
        TCommandCase{"WriteDebits",
                     {"/nogui", "/command", "write", "/sepa", "%OUT%/debits.xml", "/type", "debit"},
                     0,
                     "",
                     {"debits.xml"},
                     3,
                     1,
                     3},
        TCommandCase{"WriteAllAccounts",
                     {"/nogui", "/command", "write", "/sepa", "%OUT%/pay.xml", "/allaccounts"},
                     0,
                     "",
                     {"pay_Kasse_2.xml", "pay_Verein.xml"},
                     2,
                     0,
                     4},
        TCommandCase{"DebitsOfAnAccountWithoutDebits",
                     {"/nogui", "/command", "account", "/name", "Kasse/2", "/command", "write",
                      "/sepa", "%OUT%/x.xml", "/type", "debit"},
                     303,
                     "Lastschriften sind deaktiviert.",
                     {},
                     5,
                     1,
                     1},
        TCommandCase{"WriteTypeUnknown",
                     {"/nogui", "/command", "write", "/sepa", "%OUT%/x.xml", "/type", "cheque"},
                     111,
                     "Invalid Type parameter \"cheque\" for command \"type\".",
                     {},
                     5,
                     1,
                     1},
        TCommandCase{"WriteDTAAfterSEPA",
                     {"/nogui", "/command", "write", "/sepa", "%OUT%/a.xml", "/dta", "%OUT%/b.txt"},
                     109,
                     "The parameter \"dta\" must not be used after the parameter \"sepa\".",
                     {},
                     5,
                     1,
                     1},
        // Relative paths are taken from the folder the program was started in.
        TCommandCase{"WriteRelativePath",
                     {"/nogui", "/command", "write", "/sepa", "relative.xml"},
                     0,
                     "",
                     {"relative.xml"},
                     2,
                     1,
                     4,
                     "out"},
        TCommandCase{"WriteRelativePathIntoASubfolder",
                     {"/nogui", "/command", "write", "/sepa", "./out/../out/sub.xml"},
                     0,
                     "",
                     {"sub.xml"},
                     2,
                     1,
                     4,
                     "."},
        TCommandCase{"WriteWithoutDestination",
                     {"/nogui", "/command", "write", "/type", "transfer"},
                     142,
                     "Not enough actual parameters for command \"write\".",
                     {},
                     5,
                     1,
                     1},
        TCommandCase{"WriteWithSubSwitchOfAnotherCommand",
                     {"/nogui", "/command", "write", "/sepa", "%OUT%/x.xml", "/name", "x"},
                     141,
                     "Invalid parameter \"name\" for command \"command write\".",
                     {},
                     5,
                     1,
                     1},
        TCommandCase{"WritePaymentIdTooLong",
                     {"/nogui", "/command", "write", "/sepa", "%OUT%/x.xml", "/pmtinfid",
                      "123456789012345678901234567890123456"},
                     107,
                     "The value of parameter \"pmtinfid\" is invalid.",
                     {},
                     5,
                     1,
                     1},
        // German IBANs carry account number and bank code, so they fit a DTAUS file too.
        TCommandCase{"WriteDTAOfGermanIBANs",
                     {"/nogui", "/command", "write", "/dta", "%OUT%/DTAUS0.txt"},
                     0,
                     "",
                     {"DTAUS0.txt"},
                     2,
                     1,
                     4},
        TCommandCase{"ImportRelativePath",
                     {"/nogui", "/command", "import", "/file", "bookings.csv"},
                     0,
                     "",
                     {},
                     6,
                     1,
                     1,
                     "."},
        TCommandCase{"ImportRelativePathFromTheFolderAbove",
                     {"/nogui", "/command", "import", "/file", "../bookings.csv"},
                     0,
                     "",
                     {},
                     6,
                     1,
                     1,
                     "out"},
        TCommandCase{"ImportOfAMissingRelativeFile",
                     {"/nogui", "/command", "import", "/file", "missing.csv"},
                     201,
                     "File \"missing.csv\" not found.",
                     {},
                     5,
                     1,
                     1,
                     "."},
        TCommandCase{"ImportOfAMissingFile",
                     {"/nogui", "/command", "import", "/file", "%DIR%/missing.csv"},
                     201,
                     "missing.csv\" not found.",
                     {},
                     5,
                     1,
                     1},
        TCommandCase{"ImportOfAPipe",
                     {"/nogui", "/command", "import", "/file", "%DIR%/pipe.csv"},
                     201,
                     "pipe.csv\" ist eine Pipe (FIFO), keine gewöhnliche Datei.",
                     {},
                     5,
                     1,
                     1},
        TCommandCase{"SEPAImportOfAPipe",
                     {"/nogui", "/command", "import", "/sepa", "%DIR%/pipe.xml"},
                     201,
                     "pipe.xml\" ist eine Pipe (FIFO), keine gewöhnliche Datei.",
                     {},
                     5,
                     1,
                     1},
        TCommandCase{"ImportOfALinkToADevice",
                     {"/nogui", "/command", "import", "/file", "%DIR%/zero.csv"},
                     201,
                     "zero.csv\" (verweist auf \"/dev/zero\") ist ein Gerät, keine gewöhnliche "
                     "Datei.",
                     {},
                     5,
                     1,
                     1},
        TCommandCase{"ImportWithUnknownMandateType",
                     {"/nogui", "/command", "import", "/file", "%DIR%/bookings.csv", "/mandatetype",
                      "often"},
                     121,
                     "Invalid MandateType parameter \"often\" for command \"command import\".",
                     {},
                     5,
                     1,
                     1},
        TCommandCase{
            "ImportOfDebitsWithoutMandateType",
            {"/nogui", "/command", "import", "/file", "%DIR%/bookings.csv", "/type", "debit"},
            122,
            "Parameter MandateType is required for debits.",
            {},
            5,
            1,
            1},
        TCommandCase{"ImportWithEmptyTable",
                     {"/nogui", "/command", "import", "/db", "Driver=SQLite", "/table", " "},
                     204,
                     "No value found after parameter Table.",
                     {},
                     5,
                     1,
                     1},
        TCommandCase{"ImportGermanAmountsIntoTheCurrentAccount",
                     {"/nogui", "/command", "import", "/file", "%DIR%/bookings.csv"},
                     0,
                     "",
                     {},
                     6,
                     1,
                     1},
        TCommandCase{"ImportThenWriteTheImportedBookings",
                     {"/nogui", "/command", "import", "/file", "%DIR%/bookings.csv", "/command",
                      "write", "/sepa", "%OUT%/pay.xml"},
                     0,
                     "",
                     {"pay.xml"},
                     2,
                     1,
                     5},
        TCommandCase{"ImportIntoTheAccountChosenBefore",
                     {"/nogui", "/command", "account", "/name", "Kasse/2", "/command", "import",
                      "/file", "%DIR%/bookings.csv"},
                     0,
                     "",
                     {},
                     5,
                     2,
                     1},
        TCommandCase{"ImportOfDebitsIntoAnAccountWithoutDebits",
                     {"/nogui", "/command", "account", "/name", "Kasse/2", "/command", "import",
                      "/file", "%DIR%/bookings.csv", "/type", "debit", "/mandatetype", "single"},
                     303,
                     "nicht für Lastschriften eingerichtet",
                     {},
                     5,
                     1,
                     1},
        // A failed import ends the run before the write, so no file of the old bookings appears.
        TCommandCase{"ImportWithoutKnownColumnsFails",
                     {"/nogui", "/command", "import", "/file", "%DIR%/unknown.csv", "/command",
                      "write", "/sepa", "%OUT%/pay.xml"},
                     1,
                     "",
                     {},
                     5,
                     1,
                     1},
        TCommandCase{"JustSendWithoutOnlineBanking",
                     {"/nogui", "/command", "justsend", "/sepa", "%DIR%/bookings.csv"},
                     802,
                     "Online banking is not enabled for this account.",
                     {},
                     5,
                     1,
                     1}),
    [](const auto& pInfo) { return std::string(pInfo.param.name); });

// Cases of the switch dialect, where an action is a switch of its own and the transaction type is
// a number. The last case depends on SetUp: its folder, and so the "%DIR%" path, is named after
// the test and holds "Command". A path with it makes the program take the command dialect, where
// "/WRITESEPA" is an unknown switch (105).
INSTANTIATE_TEST_SUITE_P(
    SwitchDialect, CommandLineProgram,
    ::testing::Values(
        TCommandCase{"NoAction",
                     {"/NOGUI", "/KONTO", "Verein"},
                     101,
                     "Es wurde kein Aktionsparameter übergeben.",
                     {},
                     5,
                     1,
                     1},
        TCommandCase{"HistorySwitchAloneIsNoAction",
                     {"/NOGUI", "/CLEARHISTORY"},
                     101,
                     "Es wurde kein Aktionsparameter übergeben.",
                     {},
                     5,
                     1,
                     1},
        TCommandCase{"SameSwitchTwiceInOtherCase",
                     {"/NOGUI", "/WRITESEPA", "/writesepa"},
                     104,
                     "Der gleiche Parameter wurde mehrfach übergeben.",
                     {},
                     5,
                     1,
                     1},
        TCommandCase{"TwoWrites",
                     {"/NOGUI", "/WRITE", "/WRITESEPA"},
                     102,
                     "Die folgenden Parameter dürfen nicht kombiniert werden",
                     {},
                     5,
                     1,
                     1},
        TCommandCase{"OnlineSendInSilentMode",
                     {"/NOGUI", "/WRITEHBCI"},
                     103,
                     "Der Parameter /WRITEHBCI kann nicht mit dem Parameter /NOGUI kombiniert "
                     "verwendet werden.",
                     {},
                     5,
                     1,
                     1},
        TCommandCase{"SettingsInSilentMode",
                     {"/nogui", "/settings"},
                     103,
                     "Der Parameter /SETTINGS kann nicht mit dem Parameter /NOGUI",
                     {},
                     5,
                     1,
                     1},
        TCommandCase{"UnknownAccount",
                     {"/NOGUI", "/KONTO", "Nirgends", "/WRITESEPA"},
                     301,
                     "Das Konto \"Nirgends\" wurde nicht gefunden.",
                     {},
                     5,
                     1,
                     1},
        TCommandCase{"UnknownType",
                     {"/NOGUI", "/TYPE", "2", "/WRITESEPA"},
                     111,
                     "Der Transaktionstyp \"2\" ist unbekannt",
                     {},
                     5,
                     1,
                     1},
        TCommandCase{"WriteWithoutType",
                     {"/NOGUI", "/WRITESEPA"},
                     112,
                     "Es wurde kein '/TYPE' Parameter angegeben.",
                     {},
                     5,
                     1,
                     1},
        TCommandCase{
            "WriteSEPAKeepsTheCaseOfThePath",
            {"/NOGUI", "/TYPE", "0", "/WRITESEPA", "%OUT%/Lauf/Überweisungen.xml", "ID=Lauf-1"},
            0,
            "",
            {"Lauf/Überweisungen.xml"},
            2,
            1,
            4},
        TCommandCase{"WriteSEPAWithHistoryDeletion",
                     {"/NOGUI", "/TYPE", "0", "/WRITESEPA", "%OUT%/pay.xml", "/CLEARHISTORY"},
                     0,
                     "",
                     {"pay.xml"},
                     2,
                     1,
                     0},
        TCommandCase{"PaymentIdWithForbiddenCharacter",
                     {"/NOGUI", "/TYPE", "0", "/WRITESEPA", "ID=Lauf#1"},
                     131,
                     "Lauf#1",
                     {},
                     5,
                     1,
                     1},
        TCommandCase{"AccountWithoutOpenBookings",
                     {"/NOGUI", "/KONTO", "national", "/TYPE", "0", "/WRITESEPA"},
                     401,
                     "Es existieren keine zu verarbeitenden Buchungen.",
                     {},
                     5,
                     1,
                     1},
        TCommandCase{"BalanceRunsAlone",
                     {"/NOGUI", "/KONTOSTAND", "/WRITE"},
                     801,
                     "Fehler beim Abrufen des Saldos für Konto 532013000:",
                     {},
                     5,
                     1,
                     1},
        // Relative paths are taken from the folder the program was started in.
        TCommandCase{"ImportThenWriteSEPARelative",
                     {"/NOGUI", "/TYPE", "0", "/IMPORT", "../bookings.csv", "/WRITESEPA",
                      "pay.xml"},
                     0,
                     "",
                     {"pay.xml"},
                     2,
                     1,
                     5,
                     "out"},
        TCommandCase{"ImportOfAMissingRelativeFile",
                     {"/NOGUI", "/TYPE", "0", "/IMPORT", "missing.csv", "/WRITESEPA"},
                     201,
                     "Die Import-Datei",
                     {},
                     5,
                     1,
                     1,
                     "."},
        TCommandCase{"ImportOfAMissingFile",
                     {"/NOGUI", "/TYPE", "0", "/IMPORT", "%DIR%/missing.csv", "/WRITESEPA"},
                     201,
                     "Die Import-Datei",
                     {},
                     5,
                     1,
                     1},
        TCommandCase{"ImportOfAPipe",
                     {"/NOGUI", "/TYPE", "0", "/IMPORT", "%DIR%/pipe.csv", "/WRITESEPA"},
                     201,
                     "pipe.csv\" ist eine Pipe (FIFO), keine gewöhnliche Datei.",
                     {},
                     5,
                     1,
                     1},
        TCommandCase{"ImportOfAnUnsupportedFile",
                     {"/NOGUI", "/TYPE", "0", "/IMPORT", "%DIR%/bookings.pdf"},
                     202,
                     "keine unterstützte Dateiendung",
                     {},
                     5,
                     1,
                     1},
        TCommandCase{"ImportThenWriteSEPA",
                     {"/NOGUI", "/TYPE", "0", "/IMPORT", "%DIR%/bookings.csv", "/WRITESEPA",
                      "%OUT%/pay.xml"},
                     0,
                     "",
                     {"pay.xml"},
                     2,
                     1,
                     5},
        TCommandCase{"ImportOfDebitsIntoAnAccountWithoutDebits",
                     {"/NOGUI", "/KONTO", "Kasse/2", "/TYPE", "1", "/IMPORT", "%DIR%/bookings.csv",
                      "/WRITESEPA", "%OUT%/pay.xml"},
                     303,
                     "",
                     {},
                     5,
                     1,
                     1},
        TCommandCase{
            "FailedImportWritesNothing",
            {"/NOGUI", "/TYPE", "0", "/IMPORT", "%DIR%/unknown.csv", "/WRITESEPA", "%OUT%/pay.xml"},
            1,
            "",
            {},
            5,
            1,
            1},
        TCommandCase{"CommandInAPathChoosesTheCommandDialect",
                     {"/NOGUI", "/WRITESEPA", "%DIR%/command.xml"},
                     105,
                     "Unknown switch \"/WRITESEPA\".",
                     {},
                     5,
                     1,
                     1}),
    [](const auto& pInfo) { return std::string(pInfo.param.name); });
} // namespace

namespace
{
// The seeded fixture without parameters, for tests that need more than one run or checks of their
// own.
class ProgramRunTest : public TSeededProgramTest
{
};

// With "/loglevel 3" the run writes a log file named Remitra.log somewhere below the test's HOME.
// The test searches the whole tree for it, because only the name of the file is known here.
TEST_F(ProgramRunTest, LogLevelWritesTheRunToRemitraLog)
{
    // Plain literals are passed, since no argument here needs a placeholder.
    const TProgramRun run = RunProgram({"/nogui", "/loglevel", "3", "/command", "clearopen"});
    ASSERT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    QString log;
    // Only the first file found is read. If no file is found, hasNext() is false and the test
    // stops there.
    QDirIterator it(TTestEnvironment::Home(), {QStringLiteral("Remitra.log")}, QDir::Files,
                    QDirIterator::Subdirectories);
    ASSERT_TRUE(it.hasNext());
    QFile file(it.next());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    log = QString::fromUtf8(file.readAll());
    file.close();
    // The log must show both that a command-line call was logged and the call's arguments as
    // given, joined by spaces.
    EXPECT_TRUE(log.contains(QStringLiteral("INFO [Command-Exec] Command line call: ")))
        << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("/loglevel 3 /command clearopen")))
        << log.toStdString();
    // The log is removed so a later test that searches HOME finds only its own log.
    QFile::remove(file.fileName());
}

// A silent start against a database that no longer exists must fail with code 1 rather than run
// on.
TEST_F(ProgramRunTest, SilentStartWithoutItsDatabaseFails)
{
    // This path is never passed to the program; it is only checked at the end to show the run made
    // no folder of that name.
    const QString missing = Folder() + QStringLiteral("/moved-away");
    TTestEnvironment::RemoveTree(Folder() + QStringLiteral("/other"));
    // A second seed in "other" writes its options. The folder is removed right after, so the
    // options the run reads point at a database folder that is gone.
    TSeededDatabase(Folder() + QStringLiteral("/other")).WriteOptions();
    TTestEnvironment::RemoveTree(Folder() + QStringLiteral("/other"));
    const TProgramRun run = RunProgram({"/nogui", "/command", "clearopen"});
    // Compared directly with 1, not through ToProcessStatus, together with the report line of code
    // 1.
    EXPECT_EQ(run.exitCode, 1) << run.standardError.toStdString();
    EXPECT_TRUE(run.standardError.contains(TExitCode::ReportLine(1)))
        << run.standardError.toStdString();
    EXPECT_FALSE(QFileInfo::exists(missing));
}

// A booking the export refuses stays open; the others are written and marked, and the run ends
// with the code for "some bookings invalid".
TEST_F(ProgramRunTest, InvalidBookingStaysOpenAndTheRunSaysSo)
{
    // The test validates the written file, so it needs the schema data.
    REMITRA_REQUIRE_TESTDATA(TSepaSchema::RelativeDir());
    // An IBAN whose check digits are "00" can never pass the IBAN check, so the export refuses
    // this transfer. The amount 5000 plays no part in the check.
    fDatabase->AddBooking(QStringLiteral("Verein"), false, 5000,
                          QStringLiteral("DE00120300000000202051"), QStringLiteral("Falsch"));
    // Writes the transfers of the current account, "Verein".
    const TProgramRun run =
        RunProgram(Arguments({"/nogui", "/command", "write", "/sepa", "%OUT%/pay.xml"}));
    EXPECT_EQ(run.exitCode, TExitCode::ToProcessStatus(402)) << run.standardError.toStdString();
    EXPECT_TRUE(run.standardError.contains(TExitCode::ReportLine(402)))
        << run.standardError.toStdString();
    EXPECT_EQ(Validate(fDatabase->OutputFolder() + QStringLiteral("/pay.xml")), QString());
    // Before the run "Verein" holds six open bookings: four transfers, counting the refused one,
    // and two debits. Three transfers are written, so 2 debits + 1 refused = 3 stay open.
    EXPECT_EQ(fDatabase->OpenCount(QStringLiteral("Verein")), 3);
    // Value() returns the column as text, so the refused booking's open flag is compared with "1".
    EXPECT_EQ(fDatabase->Value(QStringLiteral("SELECT Offen FROM Buchungen WHERE EmpfaengerName = "
                                              "'Falsch'")),
              QStringLiteral("1"));
    // The history grows from the seeded one booking by the three transfers written: 1 + 3 = 4.
    EXPECT_EQ(fDatabase->HistoryCount(QStringLiteral("Verein")), 4);
}

// A write that should also print its sheet, and the file that must be left in the output folder.
struct TSheetCase
{
    const char* Name;
    QStringList Arguments;
    const char* File;
};

// The overview sheet of a SEPA file and the accompanying note of a DTAUS file are printed on the
// command line too, from the same templates as in the window; without a printer the run says
// so and the written file stands.
class WrittenFileSheet : public TSeededProgramTest, public ::testing::WithParamInterface<TSheetCase>
{
};

// The options are changed in this test process before the run, so the program started afterwards
// reads them from where WriteOptions() stores them.
TEST_P(WrittenFileSheet, IsPrintedAfterTheFile)
{
    const TSheetCase& tc = GetParam();
    // The singleton of this process, not of the program about to run.
    TGlobalOptions* options = TGlobalOptions::GetInstance();
    // Without this the options written here could name another database than this test's seed.
    options->SetDBPath(fDatabase->DatabaseFolder());
    options->SetKontoAktuell(QStringLiteral("Verein"));
    // One SEPA overview sheet and one DTAUS note are requested, so each write has something to
    // print.
    options->SetAnzSepaZettel(1);
    options->SetAnzZettel(1);
    options->WriteOptions();
    // Writing happens before the instance is destroyed. After this line no copy of these options
    // stays in this process.
    TGlobalOptions::DestroyInstance();
    const TProgramRun run = RunProgram(Arguments(tc.Arguments));
    // Printing fails here, yet the run still ends with 0, and the written file must stay in place.
    EXPECT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    EXPECT_TRUE(QFileInfo::exists(fDatabase->OutputFolder() + u'/' + QString::fromUtf8(tc.File)));
    // The printing failure must be reported on standard error.
    EXPECT_TRUE(run.standardError.contains(QStringLiteral("Printer Error: ")))
        << run.standardError.toStdString();
}

// One case per file kind, named by its Name field.
INSTANTIATE_TEST_SUITE_P(
    Files, WrittenFileSheet,
    ::testing::Values(TSheetCase{"SEPAOverview",
                                 {"/nogui", "/command", "write", "/sepa", "%OUT%/pay.xml"},
                                 "pay.xml"},
                      TSheetCase{"DTANote",
                                 {"/nogui", "/command", "write", "/dta", "%OUT%/DTAUS0.txt"},
                                 "DTAUS0.txt"}),
    [](const ::testing::TestParamInfo<TSheetCase>& pInfo) { return pInfo.param.Name; });

// German amounts with thousands separators arrive as the same sums, in the current account, and the
// import's settings are kept for the next import of the file.
TEST_F(ProgramRunTest, ImportStoresGermanAmountsAndTheSettings)
{
    // Both amounts use the German separators: '.' groups thousands and ',' marks decimals.
    const QString path = Folder() + QStringLiteral("/beitraege.csv");
    QFile csv(path);
    ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
    csv.write("Name;IBAN;Betrag;Verwendungszweck\n"
              "Gross;DE02500105170137075030;1.234,56;Beitrag\n"
              "Klein;DE12500105170648489890;0,07;Spende\n");
    csv.close();
    // No account is chosen, so the bookings go into the current account of the options, "Verein".
    const TProgramRun run = RunProgram({"/nogui", "/command", "import", "/file", path});
    ASSERT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    // Amounts are stored as the sum times 10000. 1.234,56 becomes 1234.56 × 10000 = 12345600, as a
    // transfer (Lastschrift = 0) that is open in "Verein".
    EXPECT_EQ(fDatabase->Value(QStringLiteral(
                  "SELECT Betrag FROM Buchungen WHERE EmpfaengerName = 'Gross' AND Offen = 1 AND "
                  "Lastschrift = 0 AND KontoID = 'Verein'")),
              QStringLiteral("12345600"));
    // 0,07 becomes 0.07 × 10000 = 700, which shows the decimal comma is not lost for a sum below
    // one.
    EXPECT_EQ(fDatabase->Value(
                  QStringLiteral("SELECT Betrag FROM Buchungen WHERE EmpfaengerName = 'Klein'")),
              QStringLiteral("700"));
    // One row in Imports shows the settings of this import were stored.
    EXPECT_EQ(fDatabase->Value(QStringLiteral("SELECT COUNT(*) FROM Imports")),
              QStringLiteral("1"));
}

// Imports the CSV pName of the titles pTitles and pRows rows of pRow (which takes the row's number
// as "%1") on the command line, and expects every row stored.
TProgramRun ImportMembers(const TSeededDatabase& pDatabase, const QString& pName,
                          const QByteArray& pTitles, const QString& pRow, int pRows)
{
    // The file is written into the seeded folder, so TearDown removes it with the rest.
    const QString path = pDatabase.Folder() + u'/' + pName;
    QFile csv(path);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
    // returning void, and this one returns the run.
    EXPECT_TRUE(csv.open(QIODevice::WriteOnly));
    csv.write(pTitles);
    // Row i is written as pRow with i in place of "%1", so the payees are "Mitglied 0", "Mitglied
    // 1", and so on. Below the title line, the k-th row stands on line k + 1 of the file.
    for (int i = 0; i < pRows; ++i)
        csv.write(pRow.arg(i).toUtf8());
    csv.close();
    // Started without placeholders, since the path is already complete.
    const TProgramRun run = RunProgram({"/nogui", "/command", "import", "/file", path});
    // The LIKE pattern counts only the rows of this file, so the seed's bookings do not enter the
    // count. Faulty rows count too, since they are stored.
    EXPECT_EQ(pDatabase.Value(QStringLiteral(
                  "SELECT COUNT(*) FROM Buchungen WHERE EmpfaengerName LIKE 'Mitglied %'")),
              QString::number(pRows));
    return run;
}

// Faulty rows past the listed number are still stored, but only counted on standard error: a
// million of them neither fill the memory nor bury the first faults.
TEST_F(ProgramRunTest, FaultyRowsPastTheListedNumberAreStoredAndCounted)
{
    const int rows = int(TImportErrors::cListedFaults) + 3;
    // Wrong check digits: every booking is faulty.
    const TProgramRun run = ImportMembers(
        *fDatabase, QStringLiteral("falsch.csv"), "Name;IBAN;Betrag;Verwendungszweck\n",
        QStringLiteral("Mitglied %1;DE00500105170137075030;12,50;Beitrag\n"), rows);
    // Rows 2 to 1001 of the file are listed, the last three only counted.
    const QString last = QStringLiteral("Buchung %1 (").arg(TImportErrors::cListedFaults + 1);
    // The first row past the listed number must not be named.
    const QString unlisted = QStringLiteral("Buchung %1 (").arg(TImportErrors::cListedFaults + 2);
    // Only the last 2000 characters are printed on failure, because a run with this many faults
    // writes a long standard error.
    EXPECT_TRUE(run.standardError.contains(last)) << run.standardError.right(2000).toStdString();
    EXPECT_FALSE(run.standardError.contains(unlisted));
    // The count of unlisted faults is checked through UnlistedFaultsText, so the test does not
    // depend on the exact wording.
    EXPECT_TRUE(run.standardError.contains(UnlistedFaultsText(3)))
        << run.standardError.right(2000).toStdString();
}

// Rows whose date cannot be read are stored as faulty bookings; standard error names the first of
// them as the error list does and counts the rest, so that a million of them do not fill it.
TEST_F(ProgramRunTest, UnreadableDatesPastTheListedNumberAreStoredAndCounted)
{
    // Two more rows than are listed, so exactly two end up counted.
    const int rows = int(TImportErrors::cListedFaults) + 2;
    // The 31st of February fails as a date, so every row carries an unreadable date while its IBAN
    // and amount are valid.
    const TProgramRun run = ImportMembers(
        *fDatabase, QStringLiteral("datum.csv"), "Name;IBAN;Betrag;Datum;Verwendungszweck\n",
        QStringLiteral("Mitglied %1;DE02120300000000202051;12,50;31.02.2027;Beitrag\n"), rows);
    // Rows 2 to 1001 of the file are named, the last two only counted.
    const auto named = [&run](int pRow) {
        return run.standardError.contains(
            QStringLiteral("Zeile %1: Ausführungsdatum \"31.02.2027\" ist kein Datum").arg(pRow));
    };
    EXPECT_TRUE(named(int(TImportErrors::cListedFaults) + 1))
        << run.standardError.right(2000).toStdString();
    // The next line, holding the first row past the listed number, must not be named.
    EXPECT_FALSE(named(int(TImportErrors::cListedFaults) + 2));
    // The rest is counted in one line that names the file and the number of further rows.
    EXPECT_TRUE(run.standardError.contains(
        QStringLiteral("datum.csv\": 2 weitere Zeilen, deren Datum kein Datum ist")))
        << run.standardError.right(2000).toStdString();
}

// A CSV file that cannot be read (an unclosed quote, or no text at all) is refused with the
// reason, not with "no columns assigned", and stores nothing. "%1" in the message is the file.
struct TUnreadableCsvCase
{
    // The gtest name of the case.
    const char* Name;
    // The file's bytes. They are a QByteArray so that contents holding NUL bytes are kept whole.
    QByteArray Content;
    // The expected message, with "%1" replaced by the file's full path before the search.
    const char* Said;
};

// Uses ProgramRunTest, so each case gets the same seed as the other single-run tests.
class UnreadableCsv : public ProgramRunTest, public ::testing::WithParamInterface<TUnreadableCsvCase>
{
};

// The same file name is used for every case, so the message differs only by the reason.
TEST_P(UnreadableCsv, IsRefusedWithItsReason)
{
    const QString path = Folder() + QStringLiteral("/zahlungen.csv");
    QFile source(path);
    ASSERT_TRUE(source.open(QIODevice::WriteOnly));
    source.write(GetParam().Content);
    source.close();
    // The number of bookings is read before the run and compared as text afterwards, which shows
    // the refused file stored nothing.
    const QString before = fDatabase->Value(QStringLiteral("SELECT COUNT(*) FROM Buchungen"));
    const TProgramRun run = RunProgram({"/nogui", "/command", "import", "/file", path});
    EXPECT_NE(run.exitCode, 0);
    // The reason must replace the generic "no columns assigned" message, not stand beside it.
    EXPECT_FALSE(run.standardError.contains(QStringLiteral("Keine Spalten zugeordnet")))
        << run.standardError.toStdString();
    // arg() inserts the path, so the message must name the very file that was imported.
    EXPECT_TRUE(run.standardError.contains(QString::fromUtf8(GetParam().Said).arg(path)))
        << run.standardError.toStdString();
    EXPECT_EQ(fDatabase->Value(QStringLiteral("SELECT COUNT(*) FROM Buchungen")), before);
}

// Contents holding NUL bytes are built with an explicit length, because a QByteArray made from a
// plain C string would stop at the first NUL.
INSTANTIATE_TEST_SUITE_P(
    Files, UnreadableCsv,
    ::testing::Values(
        TUnreadableCsvCase{"UnclosedQuote",
                           "Name;IBAN;Betrag;Verwendungszweck\n"
                           "Weber;DE02500105170137075030;12,50;\"Beitrag\n"
                           "Huber;DE02500105170137075030;3,00;Spende\n",
                           "\"%1\" enthält in Zeile 2 ein Anführungszeichen"},
        TUnreadableCsvCase{"Picture", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10", 20),
                           "Die Datei \"%1\" ist keine Text- bzw. CSV-Datei"},
        // A workbook is a zip archive; a line of text before its first NUL byte changes nothing.
        TUnreadableCsvCase{
            "Workbook", QByteArray("Name;IBAN;Betrag\nPK\x03\x04\x14\0\x06\0\x08\0\0\0!\0", 31),
            "Die Datei \"%1\" ist keine Text- bzw. CSV-Datei"}),
    [](const ::testing::TestParamInfo<TUnreadableCsvCase>& pInfo) { return pInfo.param.Name; });

// An import whose bookings cannot be stored, because another program holds the database or its
// disk is full, says in German what happened and what to do; the statement, the class names and
// the driver's words go to the log only, and nothing is stored.
struct TStoreFailureCase
{
    // The gtest name of the case.
    const char* Name;
    // Chooses the cause: true fills the database's disk, false holds the database with a second
    // connection.
    bool DiskFull;
    // The German sentence standard error must contain for this cause.
    const char* Said;
};

// Adds a way to run an import against a full database disk, and the cleanup that undoes the mount.
class ImportStoreFailure : public ProgramRunTest,
                           public ::testing::WithParamInterface<TStoreFailureCase>
{
protected:
    // The database folder as a small file system of its own, filled up to the last bytes; false
    // where the test may not mount one.
    bool FillDatabaseDisk()
    {
        // Mounting over this folder hides its files, so they are copied out first and copied back
        // onto the new file system.
        const QString db = fDatabase->DatabaseFolder();
        // Lies outside the database folder, so the copies survive the mount over it. The base
        // SetUp clears the test folder, so no earlier copies are in the way.
        const QString saved = Folder() + QStringLiteral("/saved");
        QDir().mkpath(saved);
        for (const QString& name : QDir(db).entryList(QDir::Files))
            EXPECT_TRUE(QFile::copy(db + u'/' + name, saved + u'/' + name));
        // A tmpfs of 2 MiB is mounted over the database folder. Mounting needs CAP_SYS_ADMIN; if
        // it fails, false is returned before fMounted is set, so TearDown unmounts nothing.
        if (::mount("tmpfs", QFile::encodeName(db).constData(), "tmpfs", 0, "size=2m,mode=0700") !=
            0)
            return false;
        // Remembered so TearDown can detach exactly this mount.
        fMounted = QFile::encodeName(db);
        for (const QString& name : QDir(saved).entryList(QDir::Files))
            EXPECT_TRUE(QFile::copy(saved + u'/' + name, db + u'/' + name));
        // Takes up the space left on the small file system, so the import's writes to the database
        // fail for lack of room.
        QFile filler(db + QStringLiteral("/filler"));
        // Unbuffered, so every write reaches the file system at once and the first short write
        // shows the disk is full.
        EXPECT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'x');
        // Stops at the first write that does not store a whole block of 4096 bytes, which is when
        // the file system has no room left.
        while (filler.write(block) == block.size())
        {}
        return true;
    }
    // The mount is detached before the tree is removed, so the removal reaches the folder's own
    // files and not only those on the tmpfs. MNT_DETACH detaches even while something still uses
    // the mount.
    void TearDown() override
    {
        if (!fMounted.isEmpty())
            ::umount2(fMounted.constData(), MNT_DETACH);
        // The base cleanup then removes the test folder as for every other test.
        ProgramRunTest::TearDown();
    }

    // The encoded path of the mounted folder; empty while nothing is mounted.
    QByteArray fMounted;
};

// The run must give the cause in German and what to do, while none of the database's internals
// reach standard error.
TEST_P(ImportStoreFailure, SaysWhatHappenedWithoutInternals)
{
    const TStoreFailureCase& row = GetParam();
    // Read before the disk is filled or the database is held, so reading the count is not itself
    // affected.
    const QString before = fDatabase->Value(QStringLiteral("SELECT COUNT(*) FROM Buchungen"));
    const QStringList import{"/nogui", "/command", "import", "/file",
                             Folder() + QStringLiteral("/bookings.csv")};
    TProgramRun run;
    // When mounting is not allowed the case is skipped, not failed, with the system's reason.
    if (row.DiskFull)
    {
        if (!FillDatabaseDisk())
            GTEST_SKIP() << "a small tmpfs needs root (CAP_SYS_ADMIN): " << std::strerror(errno);
        run = RunProgram(import);
    }
    else
    {
        {
            // A second connection under a name of its own, opened in this test process on the same
            // database file the program uses.
            QSqlDatabase holder =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("holder"));
            holder.setDatabaseName(fDatabase->DatabaseFile());
            ASSERT_TRUE(holder.open());
            QSqlQuery lock(holder);
            // BEGIN IMMEDIATE takes SQLite's write lock at once and keeps it while the program
            // runs, so the program's attempt to store the imported bookings finds the database
            // held.
            ASSERT_TRUE(lock.exec(QStringLiteral("BEGIN IMMEDIATE")));
            run = RunProgram(import);
            // The lock is given back only after the program has ended, and nothing this connection
            // did is kept.
            ASSERT_TRUE(lock.exec(QStringLiteral("ROLLBACK")));
            // The query and the connection are finished and closed in this inner block. The
            // QSqlDatabase handle then goes out of scope before removeDatabase, which Qt requires
            // for a connection to be removed while no handle to it remains.
            lock.finish();
            holder.close();
        }
        // Removes the "holder" connection from Qt's list, so it does not stay registered for later
        // tests in this process.
        QSqlDatabase::removeDatabase(QStringLiteral("holder"));
    }
    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(run.standardError.contains(QString::fromUtf8(row.Said)))
        << run.standardError.toStdString();
    // Besides the cause, the run must say that nothing of the file was imported.
    EXPECT_TRUE(run.standardError.contains(QStringLiteral("Aus dieser Datei wurde nichts "
                                                          "importiert.")))
        << run.standardError.toStdString();
    // Each of these words would show the SQL statement, a class name or the driver's own text.
    // None may appear on standard error in either case.
    for (const char* internal : {"INSERT", "SELECT", "UPDATE", "Buchungen (", "EDatabaseError",
                                 "TQuorSqlQuery", "TStorageDB", "is locked", "is full"})
        EXPECT_FALSE(run.standardError.contains(QString::fromLatin1(internal)))
            << internal << " in " << run.standardError.toStdString();
    // The filler is removed to free the small file system again before the count is read back.
    if (!fMounted.isEmpty())
        ASSERT_TRUE(QFile::remove(fDatabase->DatabaseFolder() + QStringLiteral("/filler")));
    // The count must be the one read before the run, for both causes.
    EXPECT_EQ(fDatabase->Value(QStringLiteral("SELECT COUNT(*) FROM Buchungen")), before);
}

// One case for each cause of the failure.
INSTANTIATE_TEST_SUITE_P(
    Causes, ImportStoreFailure,
    ::testing::Values(
        TStoreFailureCase{"HeldDatabase", false,
                          "Die Datenbank wird gerade von einem anderen Programm benutzt"},
        TStoreFailureCase{"FullDisk", true,
                          "Der Datenträger, auf dem die Datenbank liegt, ist voll"}),
    [](const ::testing::TestParamInfo<TStoreFailureCase>& pInfo) { return pInfo.param.Name; });

// A run in the switch dialect and the DefaultType of the account "Verein" afterwards.
struct TDefaultTypeCase
{
    const char* name;
    QStringList arguments;
    // Compared directly with the process status.
    int exitCode;
    // The column's value as text, compared with what Value() returns.
    const char* defaultType;
};

// The seeded fixture with one of the cases below.
class LegacyType : public TSeededProgramTest, public ::testing::WithParamInterface<TDefaultTypeCase>
{
};

// Only a valid "/TYPE" is stored as the account's default: "1" after a write of debits. An
// out-of-range or non-numeric type ends with 111 and leaves the seed's "0".
TEST_P(LegacyType, IsStoredWithTheAccountOnlyWhenValid)
{
    const TProgramRun run = RunProgram(Arguments(GetParam().arguments));
    EXPECT_EQ(run.exitCode, GetParam().exitCode) << run.standardError.toStdString();
    EXPECT_EQ(fDatabase->Value(QStringLiteral("SELECT DefaultType FROM Kontos WHERE Konto = "
                                              "'Verein'")),
              QString::fromLatin1(GetParam().defaultType));
}

// "2" is out of range and "eins" is no number; both fail before anything is stored.
INSTANTIATE_TEST_SUITE_P(
    Cases, LegacyType,
    ::testing::Values(
        TDefaultTypeCase{"Debit", {"/NOGUI", "/TYPE", "1", "/WRITESEPA", "%OUT%/d.xml"}, 0, "1"},
        TDefaultTypeCase{"OutOfRange", {"/NOGUI", "/TYPE", "2", "/WRITESEPA"}, 111, "0"},
        TDefaultTypeCase{"NoNumber", {"/NOGUI", "/TYPE", "eins", "/WRITESEPA"}, 111, "0"}),
    [](const auto& pInfo) { return std::string(pInfo.param.name); });
} // namespace

namespace
{
// One run against the account "National" and the DTAUS file it must leave. The cases fill it by
// position in this field order.
struct TDTACase
{
    // The gtest name of the case.
    const char* name;
    // Run on the seeded database before the program; may be empty.
    const char* statement;
    // May hold "%OUT%", which Arguments() expands.
    QStringList arguments;
    // The full code, compared through ToProcessStatus, with its report line looked for on failure.
    int exitCode;
    // Text standard error must hold. An empty string always matches, since QString::contains is
    // true for "".
    const char* message;
    // The DTAUS file below the output folder; empty when none may be written.
    const char* file;
    // The payees the file holds, in its order, and the payment key of every payment.
    QStringList payees;
    // Compared with the key of every payment read back; "51000" for the transfers and "05000" for
    // the debit in the cases below.
    const char* paymentKey;
    // Open bookings of "National" afterwards; the seed leaves three transfers and one debit, so
    // four.
    int openNational;
    // History of "National" afterwards, which also must equal the bookings closed with the kind
    // "DTA-Datei".
    int historyNational;
};

// The account "National" works with account numbers: three transfers and one debit, each to a
// payee whose account number and bank code are valid.
class DTAFileProgram : public TSeededProgramTest, public ::testing::WithParamInterface<TDTACase>
{
protected:
    // The base SetUp runs first, because the national bookings are added to the database it
    // creates.
    void SetUp() override
    {
        TSeededProgramTest::SetUp();
        fDatabase->AddNationalBookings();
    }

    // One payment as read back from the written file.
    struct TPayment
    {
        QString Name;
        QString Key;
        qint64 BankCode;
    };

    // Reads a written DTAUS file through TQuorDTA. The callback is called for each extended
    // payment found, and the payments are collected in the order the file holds them.
    static QList<TPayment> ReadBack(const QString& pPath)
    {
        QList<TPayment> payments;
        TQuorDTA reader;
        // Of the values passed per payment, only the name, the payment key and the bank code are
        // kept; the others are ignored.
        reader.SetOnExtendedDTAImport([&payments](const QString& pName, const QStringList&,
                                                  const QString&, const QString& pKey, Currency,
                                                  qint64 pBLZ, qint64) {
            // Names are trimmed before they are compared with the expected payees.
            payments.append({pName.trimmed(), pKey, pBLZ});
        });
        // The file is read at once, so the list is complete when it is returned.
        reader.ImportDTA(pPath);
        return payments;
    }
};

// Writes a DTAUS file from "National" and checks the file's payees and keys, then the bookings
// marked in the database.
TEST_P(DTAFileProgram, WritesTheFileAndMarksWhatItHolds)
{
    const TDTACase& tc = GetParam();
    // An empty statement holds only its terminating NUL, so it is skipped.
    if (*tc.statement)
        fDatabase->Execute(QString::fromUtf8(tc.statement));
    // Arguments are expanded for this test's output folder first.
    const TProgramRun run = RunProgram(Arguments(tc.arguments));

    EXPECT_EQ(run.exitCode, TExitCode::ToProcessStatus(tc.exitCode))
        << run.standardError.toStdString();
    // Only failing runs must print a report line. Unlike the other test above, no check that "Exit
    // code" is absent is made for successful runs.
    if (tc.exitCode != 0)
    {
        EXPECT_TRUE(run.standardError.contains(TExitCode::ReportLine(tc.exitCode)))
            << run.standardError.toStdString();
    }
    EXPECT_TRUE(run.standardError.contains(QString::fromUtf8(tc.message)))
        << run.standardError.toStdString();
    // An empty file name means no file may be written.
    const QStringList expectedFiles =
        *tc.file ? QStringList{QString::fromUtf8(tc.file)} : QStringList{};
    // ASSERT, so a missing or extra file stops the test before the file is read back.
    ASSERT_EQ(WrittenFiles(), expectedFiles);
    if (*tc.file)
    {
        QStringList payees;
        // The payees are collected in the file's order, so the comparison also checks the order
        // they were written in.
        for (const TPayment& payment :
             ReadBack(fDatabase->OutputFolder() + u'/' + QString::fromUtf8(tc.file)))
        {
            payees << payment.Name;
            // The failure output names the payment whose key differs.
            EXPECT_EQ(payment.Key, QString::fromLatin1(tc.paymentKey))
                << payment.Name.toStdString();
        }
        // Booking that stays open, such as the European or invalid one, must not appear in the
        // file.
        EXPECT_EQ(payees, tc.payees);
    }
    // Every booking of the history is one this run wrote (or none, where it was deleted).
    EXPECT_EQ(fDatabase->Value(QStringLiteral(
                  "SELECT COUNT(*) FROM Buchungen WHERE KontoID = 'National' AND Offen = 0 AND "
                  "Ausfuehrungsart = 'DTA-Datei'")),
              QString::number(tc.historyNational));
    // Worked through for "CommandWritesTransfers": four open bookings less the three transfers
    // written leave one open, and the history goes from 0 to 3.
    EXPECT_EQ(fDatabase->OpenCount(QStringLiteral("National")), tc.openNational);
    // HistoryCount must agree with the direct count above, so no booking of another execution kind
    // is counted as history.
    EXPECT_EQ(fDatabase->HistoryCount(QStringLiteral("National")), tc.historyNational);
    // The other accounts' bookings are never touched.
    EXPECT_EQ(fDatabase->OpenCount(QStringLiteral("Verein")), 5);
}

// The three transfer payees of "National", in the order a transfer file holds them.
const QStringList cTransferPayees{"KUHN", "SCHMIDT", "WEBER"};

// Counts per case, from the seed of four open bookings and no history. A write of debits with
// DebitType = 0 leaves the three transfers open and one in history. An added European or invalid
// transfer makes five open, of which two stay after the write. In the history-deletion case the
// statement first moves the debit into history; the write takes the three transfers, and
// "/CLEARHISTORY" leaves 0 open and 0 history. A colon in a file name becomes '-', so "Lauf:1.txt"
// is written as "Lauf-1.txt", and a path ending in '/' gets the account's file name "DTAUS0.txt".
INSTANTIATE_TEST_SUITE_P(
    Roads, DTAFileProgram,
    ::testing::Values(
        TDTACase{"CommandWritesTransfers",
                 "",
                 {"/nogui", "/command", "account", "/name", "National", "/command", "write", "/dta",
                  "%OUT%/DTAUS0.txt"},
                 0,
                 "",
                 "DTAUS0.txt",
                 cTransferPayees,
                 "51000",
                 1,
                 3},
        TDTACase{"CommandWritesDebitsOfADTADebitKind",
                 "UPDATE Kontos SET DebitType = 0 WHERE Konto = 'National'",
                 {"/nogui", "/command", "account", "/name", "National", "/command", "write", "/dta",
                  "%OUT%/debits.txt", "/type", "debit"},
                 0,
                 "",
                 "debits.txt",
                 {"LANG"},
                 "05000",
                 3,
                 1},
        TDTACase{"DebitsOfAnAccountWithoutDebits",
                 "",
                 {"/nogui", "/command", "account", "/name", "National", "/command", "write", "/dta",
                  "%OUT%/debits.txt", "/type", "debit"},
                 303,
                 "Lastschriften sind deaktiviert.",
                 "",
                 {},
                 "",
                 4,
                 0},
        // The valid bookings are written and marked; the European one stays open and the run
        // says why.
        TDTACase{"EuropeanBookingStaysOpen",
                 "INSERT INTO Buchungen (KontoID, Betrag, Datum, Lastschrift, EmpfaengerName, "
                 "EmpfaengerKtoNr, EmpfaengerBLZ, Offen, Vorlage, Zahlungsschluessel) VALUES "
                 "('National', 50000, date('now'), 0, 'Europa', 'AT611904300234573201', '', 1, "
                 "0, '51000')",
                 {"/nogui", "/command", "account", "/name", "National", "/command", "write", "/dta",
                  "%OUT%/DTAUS0.txt"},
                 404,
                 "Es liegen europäische Überweisungen vor.",
                 "DTAUS0.txt",
                 cTransferPayees,
                 "51000",
                 2,
                 3},
        TDTACase{"InvalidBookingStaysOpen",
                 "INSERT INTO Buchungen (KontoID, Betrag, Datum, Lastschrift, EmpfaengerName, "
                 "EmpfaengerKtoNr, EmpfaengerBLZ, Offen, Vorlage, Zahlungsschluessel) VALUES "
                 "('National', 50000, date('now'), 0, 'Falsch', '123', '11111111', 1, 0, '51000')",
                 {"/nogui", "/command", "account", "/name", "National", "/command", "write", "/dta",
                  "%OUT%/DTAUS0.txt"},
                 402,
                 "Eine oder mehrere Buchungen sind ungültig",
                 "DTAUS0.txt",
                 cTransferPayees,
                 "51000",
                 2,
                 3},
        TDTACase{"OwnAccountWithInvalidBankData",
                 "UPDATE Kontos SET BLZ = '12345678' WHERE Konto = 'National'",
                 {"/nogui", "/command", "account", "/name", "National", "/command", "write", "/dta",
                  "%OUT%/DTAUS0.txt"},
                 1,
                 "Das ausgewählte Konto beinhaltet ungültige Bankdaten.",
                 "",
                 {},
                 "",
                 4,
                 0},
        TDTACase{"SwitchesWriteWithColonsOutOfTheFileName",
                 "",
                 {"/NOGUI", "/KONTO", "National", "/TYPE", "0", "/WRITE", "%OUT%/Lauf:1.txt"},
                 0,
                 "",
                 "Lauf-1.txt",
                 cTransferPayees,
                 "51000",
                 1,
                 3},
        TDTACase{"SwitchesWriteIntoAFolderUseTheAccountsFileName",
                 "",
                 {"/NOGUI", "/KONTO", "National", "/TYPE", "0", "/WRITE", "%OUT%/dta/"},
                 0,
                 "",
                 "dta/DTAUS0.txt",
                 cTransferPayees,
                 "51000",
                 1,
                 3},
        // The history goes, the former run's booking and the three just written alike.
        TDTACase{"SwitchesWriteWithHistoryDeletion",
                 "UPDATE Buchungen SET Offen = 0, Ausfuehrungsart = 'DTA-Datei' WHERE KontoID = "
                 "'National' AND Lastschrift = 1",
                 {"/NOGUI", "/KONTO", "National", "/TYPE", "0", "/WRITE", "%OUT%/DTAUS0.txt",
                  "/CLEARHISTORY"},
                 0,
                 "",
                 "DTAUS0.txt",
                 cTransferPayees,
                 "51000",
                 0,
                 0}),
    [](const auto& pInfo) { return std::string(pInfo.param.name); });
} // namespace
