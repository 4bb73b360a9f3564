// The launcher's early refusal against the full run of the program proper: for every command line
// both give the same exit status and the same standard error, byte for byte; the early answer
// leaves nothing behind, where the full run creates its database on the way.
#include "tests/app/commands/ProgramTestSupport.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

namespace
{
struct TRun
{
    int exitCode = -1;
    QByteArray standardError;
};

// Runs pProgram in a HOME of its own below the test's, empty at the start.
TRun RunInFreshHome(const QString& pProgram, const QString& pHome, const QStringList& pArguments)
{
    // Removes whatever an earlier run left in this home, so a database found later can only come
    // from this run.
    TTestEnvironment::RemoveTree(pHome);
    QProcess process;
    process.setProcessEnvironment(ProgramEnvironment(pHome));
    process.start(pProgram, pArguments);
    // A timeout of -1 waits without limit, so a child that never ends keeps the test waiting as
    // well.
    process.waitForFinished(-1);
    TRun run;
    // A process ended by a signal reports -1 here instead of an exit code. Two such ends would
    // still compare equal.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    // Only standard error is kept; standard output takes no part in the comparison.
    run.standardError = process.readAllStandardError();
    return run;
}

bool HasDatabase(const QString& pHome)
{
    // The database file the full run is expected to create below the given home. Whether it exists
    // tells whether the program proper got as far as its start.
    return QFileInfo::exists(pHome + QStringLiteral("/.config/QUOR Software/Remitra/legaro.db"));
}

struct TRefusalCase
{
    // Serves as the test's name and as its folder below the test home. It must be unique so that
    // two cases never share a home, and it must suit gtest's naming.
    const char* name;
    QStringList arguments;
    // Whether the launcher answers without the program proper.
    bool early;
};

// Lets gtest show a failing case by its name instead of a dump of the struct's bytes.
void PrintTo(const TRefusalCase& pCase, std::ostream* pStream)
{
    *pStream << pCase.name;
}

class EarlyRefusal : public ::testing::TestWithParam<TRefusalCase>
{
};

TEST_P(EarlyRefusal, SaysWhatTheFullRunSays)
{
    const TRefusalCase& tc = GetParam();
    // For the case "UnknownCommand" the two runs live in Home()/early/UnknownCommand/launched and
    // Home()/early/UnknownCommand/full.
    const QString home =
        TTestEnvironment::Home() + QStringLiteral("/early/") + QString::fromLatin1(tc.name);
    // Both binaries get the same arguments, each in a home of its own, so neither run can see the
    // other's database.
    const TRun launched = RunInFreshHome(QStringLiteral(REMITRA_BINARY_DIR "/bin/remitra"),
                                         home + QStringLiteral("/launched"), tc.arguments);
    const TRun full = RunInFreshHome(QStringLiteral(REMITRA_BINARY_DIR "/bin/full_run_program"),
                                     home + QStringLiteral("/full"), tc.arguments);

    EXPECT_EQ(launched.exitCode, full.exitCode);
    EXPECT_EQ(launched.standardError.toStdString(), full.standardError.toStdString());
    // An early case must leave the launcher's home without a database. Any other case must reach
    // the program proper, which then creates one.
    EXPECT_EQ(HasDatabase(home + QStringLiteral("/launched")), !tc.early);
    // The full run creates its database for every command line, whatever it answers.
    EXPECT_TRUE(HasDatabase(home + QStringLiteral("/full")));
    TTestEnvironment::RemoveTree(home);
}

// Each instance is named after its case, so "KnownCommandByCaseFolding" appears as such in gtest's
// output.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, EarlyRefusal,
    ::testing::Values(
        TRefusalCase{"UnknownCommand", {"/nogui", "/command", "frobnicate"}, true},
        TRefusalCase{"SilentSwitchLastInOtherCase", {"-COMMAND", "dance", "-NoGui"}, true},
        TRefusalCase{
            "QuotedValueWithBlanksAndPlaceholders", {"/nogui", "/command", "\"Tanz %2 %1\""}, true},
        // Qt folds the long s to "s", so the handler takes this for "settings".
        TRefusalCase{"KnownCommandByCaseFolding", {"/nogui", "/command", "\u017Fettings"}, false},
        TRefusalCase{"KnownCommand", {"/nogui", "/command", "CLEARopen"}, false},
        TRefusalCase{"ValueThatIsASwitch", {"/nogui", "/command", "/nogui"}, false},
        TRefusalCase{"UnknownCommandWithItsSwitches",
                     {"/nogui", "/command", "dance", "/sepa", "out.xml", "/transactionlog"},
                     true},
        TRefusalCase{"UnknownSwitchAlone", {"--frobnicate", "/nogui"}, true},
        TRefusalCase{"WordThatIsNoSwitch", {"/nogui", "frobnicate"}, true},
        TRefusalCase{"UnknownSwitchAfterACommand",
                     {"/nogui", "/command", "clearopen", "/frobnicate"},
                     false},
        TRefusalCase{"UnknownSwitchOfTheOlderDialect", {"/nogui", "/importieren"}, false},
        TRefusalCase{
            "UnknownSwitchWithALogLevel", {"/nogui", "/frobnicate", "/loglevel", "5"}, false},
        TRefusalCase{
            "UnknownSwitchWithAStartUpSwitch", {"/nogui", "/frobnicate", "/NOSPLASH"}, false},
        TRefusalCase{"MissingImportFile",
                     {"/nogui", "/command", "import", "/file", "keine-ablage/zahlungen.csv"},
                     true},
        TRefusalCase{"MissingImportFileBeforeItsType",
                     {"-nogui", "-command", "IMPORT", "-FILE", "\"/keine-ablage/zahlungen 1.csv\"",
                      "-type", "debit"},
                     true},
        TRefusalCase{
            "MissingImportFileWithoutTheTypesValue",
            {"/nogui", "/command", "import", "/file", "keine-ablage/zahlungen.csv", "/type"},
            false},
        TRefusalCase{"ImportTypeBeforeTheMissingFile",
                     {"/nogui", "/command", "import", "/type", "transfer", "/file",
                      "keine-ablage/zahlungen.csv"},
                     false},
        TRefusalCase{"MissingImportFileWithDotParts",
                     {"/nogui", "/command", "import", "/file", "keine-ablage/../zahlungen.csv"},
                     false},
        TRefusalCase{"MissingFileToSend",
                     {"/nogui", "/command", "justsend", "/sepa", "keine-ablage/pain.xml"},
                     true},
        TRefusalCase{
            "MissingFileToSendWithASecondSwitch",
            {"/nogui", "/command", "justsend", "/sepa", "keine-ablage/pain.xml", "/transactionlog"},
            false},
        TRefusalCase{"AnotherSwitchFirst", {"/nogui", "/frobnicate", "/command", "dance"}, true}),
    [](const ::testing::TestParamInfo<TRefusalCase>& pInfo) { return pInfo.param.name; });
} // namespace
