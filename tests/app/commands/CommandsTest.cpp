// The command objects, the command exceptions and the small rules of the command-line roads, in
// process.
#include "app/commands/ECommandException.h"
#include "app/commands/TCommandExecutor.h"
#include "app/commands/THandlerCommandLine.h"
#include "app/commands/TLegacyCommandLine.h"
#include "app/startup/TStartup.h"
#include "core/cmdline/TExitCode.h"
#include "core/errors/SysUtilsExceptions.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>

#include <gtest/gtest.h>

#include <functional>

namespace
{
// Fixture that resets the exit code before and after each case, because creating a command
// exception sets it as a side effect; without the reset, one case's code would leak into the next
// case's check.
class CommandExceptionTest : public ::testing::Test
{
protected:
    void SetUp() override { TExitCode::Set(0); }
    void TearDown() override { TExitCode::Set(0); }
};

// One row of the exception table: a factory that builds the exception, the exit code that creating
// it must leave behind, and the message it must carry; the name field becomes the test's suffix.
struct TExceptionCase
{
    const char* name;
    // Held as a std::function so that the exception is built only inside the test body, after
    // SetUp has reset the exit code to 0.
    std::function<ECommandException()> create;
    int exitCode;
    const char* message;
};

// Joins the resetting fixture with value parameters, so every row of the table starts from exit
// code 0.
class CommandExceptions : public CommandExceptionTest,
                          public ::testing::WithParamInterface<TExceptionCase>
{
};

// Creating the exception is enough: a handler that only builds one still leaves its code.
TEST_P(CommandExceptions, SetTheExitCodeWhenCreated)
{
    // The exception is only constructed and never thrown, so the following check proves that
    // construction alone sets the code.
    const ECommandException exception = GetParam().create();
    EXPECT_EQ(TExitCode::Get(), GetParam().exitCode);
    EXPECT_EQ(exception.Message(), QString::fromUtf8(GetParam().message));
}

// Each row pairs a factory with its expected code and text; for example, EImportFileNotFound for
// "/tmp/a.csv" must leave 201 and quote the path in its message. The final lambda names each case
// after its name field.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandExceptions,
    ::testing::Values(
        TExceptionCase{"Plain", [] { return ECommandException(QStringLiteral("x")); }, 1, "x"},
        TExceptionCase{"MissingCommand", [] { return EParameterMissingCommand(); }, 101,
                       "No command parameter given."},
        TExceptionCase{"NoGUI", [] { return EParameterNoGUINotCompatible(); }, 103,
                       "Parameter NoGUI not compatible with specified command(s)."},
        TExceptionCase{"MissingForCommand",
                       [] { return EParameterMissingForCommand(QStringLiteral("write")); }, 142,
                       "Not enough actual parameters for command \"write\"."},
        TExceptionCase{"FileNotFound",
                       [] { return EImportFileNotFound(QStringLiteral("/tmp/a.csv")); }, 201,
                       "File \"/tmp/a.csv\" not found."},
        TExceptionCase{"AccountNotFound", [] { return EAccountNotFound(QStringLiteral("Verein")); },
                       301, "No account by the name of \"Verein\" exists."},
        TExceptionCase{"OnlineBanking", [] { return EOnlineBankingNotEnabled(); }, 802,
                       "Online banking is not enabled for this account."}),
    [](const auto& pInfo) { return std::string(pInfo.param.name); });

// A new import command reports no used switches, and setting source and file category adds none;
// setting the table or the mandate type marks that switch as used, while the booking type stays
// unmarked.
TEST(Commands, ImportNotesOnlyTheValuesThatOverrideStoredSettings)
{
    TImportCommand command;
    EXPECT_EQ(command.GetMandateType(), mtMulti);
    EXPECT_TRUE(command.GetUsedImportSwitches().IsEmpty());
    command.SetSource(QStringLiteral("/tmp/a.csv"));
    command.SetFileCategory(fcDTA);
    EXPECT_TRUE(command.GetUsedImportSwitches().IsEmpty());
    // An empty table still counts as used, so the mark follows the setter call and not the value
    // passed.
    command.SetTable(QString());
    command.SetMandateType(mtSingle);
    EXPECT_TRUE(command.GetUsedImportSwitches().Contains(uisTable));
    EXPECT_TRUE(command.GetUsedImportSwitches().Contains(uisMandateType));
    EXPECT_FALSE(command.GetUsedImportSwitches().Contains(uisBookingType));
}

// Send and write must both reject the file, database and import-settings categories with
// EInvalidCast.
TEST(Commands, SendAndWriteRefuseCategoriesTheyCannotProduce)
{
    TSendCommand send;
    TWriteCommand write;
    for (TCommandFileCategory category : {fcFile, fcDB, fcImportSettings})
    {
        EXPECT_THROW(send.SetFileCategory(category), EInvalidCast);
        EXPECT_THROW(write.SetFileCategory(category), EInvalidCast);
    }
    // Checks the text of the rejection, where the category appears as its number (fcFile gives 0);
    // FAIL catches a call that returns without throwing.
    try
    {
        send.SetFileCategory(fcFile);
        FAIL();
    }
    catch (const EInvalidCast& e)
    {
        EXPECT_EQ(e.Message(), QStringLiteral("Unsupported category for sending: 0"));
    }
    // A rejected category leaves the earlier value, here the default fcSEPA, in place.
    EXPECT_EQ(send.GetFileCategory(), fcSEPA);
}

// Write is complete only once it has a destination, account is incomplete by default, and balance
// needs nothing. Setting the command to ctInvalid makes write incomplete again, and asking for its
// name then throws.
TEST(Commands, CompleteOnlyWithTheirRequiredValue)
{
    TWriteCommand write;
    EXPECT_FALSE(write.IsComplete());
    write.SetDestination(QStringLiteral("/tmp/pay.xml"));
    EXPECT_TRUE(write.IsComplete());
    TAccountCommand account;
    EXPECT_FALSE(account.IsComplete());
    EXPECT_TRUE(TBalanceCommand().IsComplete());
    write.SetCommand(ctInvalid);
    EXPECT_FALSE(write.IsComplete());
    EXPECT_THROW(write.GetCommandName(), EInvalidCast);
}

struct TDestinationCase
{
    const char* name;
    const char* destination;
    const char* account;
    const char* expected;
};

class DestinationForAccount : public ::testing::TestWithParam<TDestinationCase>
{
};

// The account name is joined to the file's base name with "_" and placed before the extension.
TEST_P(DestinationForAccount, NamesOneFilePerAccount)
{
    EXPECT_EQ(TCommandExecutor::DestinationForAccount(QString::fromUtf8(GetParam().destination),
                                                      QString::fromUtf8(GetParam().account)),
              QString::fromUtf8(GetParam().expected));
}

// "/out/pay.xml" with "Kasse/2" gives "/out/pay_Kasse_2.xml", since each of / : * ? becomes "_". A
// dot in the folder part is no extension, and an ending as long as "averylongending" is not taken
// as one either, so the name goes at the very end.
INSTANTIATE_TEST_SUITE_P(
    Cases, DestinationForAccount,
    ::testing::Values(
        TDestinationCase{"Plain", "/out/pay.xml", "Verein", "/out/pay_Verein.xml"},
        TDestinationCase{"SlashInTheName", "/out/pay.xml", "Kasse/2", "/out/pay_Kasse_2.xml"},
        TDestinationCase{"OtherForbiddenCharacters", "/out/pay.xml", "A:B*C?",
                         "/out/pay_A_B_C_.xml"},
        TDestinationCase{"NoExtension", "/out/pay", "Verein", "/out/pay_Verein"},
        TDestinationCase{"DotInTheFolder", "/out.d/pay", "Verein", "/out.d/pay_Verein"},
        TDestinationCase{"ExtensionTooLong", "/out/pay.averylongending", "A",
                         "/out/pay.averylongending_A"}),
    [](const auto& pInfo) { return std::string(pInfo.param.name); });

struct TArgumentsCase
{
    const char* name;
    QStringList arguments;
    bool own;
};

class OwnArguments : public ::testing::TestWithParam<TArgumentsCase>
{
};

// Start-up and library switches (with their values) are no command line: such a start opens the
// window instead of asking for a command.
TEST_P(OwnArguments, IgnoreStartupAndLibrarySwitches)
{
    // The executable path is put first because HasOwnArguments receives the full argument list and
    // must skip its first entry; the table rows hold only the arguments after it.
    EXPECT_EQ(TLegacyCommandLine::HasOwnArguments(QStringList{QStringLiteral("/usr/bin/remitra")} +
                                                  GetParam().arguments),
              GetParam().own);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OwnArguments,
    ::testing::Values(
        TArgumentsCase{"None", {}, false},
        TArgumentsCase{"DebugAndSplash", {"/DEBUGLOG", "-nosplash"}, false},
        TArgumentsCase{
            "MailWithValues", {"/EMAILTO", "a@example.org", "/EMAILSUBJECT", "Hallo"}, false},
        TArgumentsCase{"UserAndDateFormat",
                       {"/USERNAME", "anna", "/PASSWORD", "x", "/SHORTDATEFORMAT", "dd.MM.yyyy"},
                       false},
        TArgumentsCase{"SilentSwitch", {"/NOGUI"}, true},
        TArgumentsCase{"CommandAfterDebug", {"/DEBUGLOG", "/command", "clearopen"}, true},
        TArgumentsCase{"UnknownWord", {"/frobnicate"}, true}),
    [](const auto& pInfo) { return std::string(pInfo.param.name); });

// Builds a scratch folder under the test home that holds one existing subfolder, and removes the
// whole tree afterwards, so every run starts from the same disk state.
class SplitTarget : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fFolder = TTestEnvironment::Home() + QStringLiteral("/split-target");
        QDir().mkpath(fFolder + QStringLiteral("/exists"));
    }
    void TearDown() override { TTestEnvironment::RemoveTree(fFolder); }
    QString fFolder;
};

// A folder that does not exist yet and has no final "/" is a file path: its last part becomes the
// file name, with ":" replaced.
TEST_F(SplitTarget, ReadsFoldersAndFileNames)
{
    QString folder;
    QString name;
    // An existing folder is taken whole as the folder, with no file name.
    TLegacyCommandLine::SplitTarget(fFolder + QStringLiteral("/exists"), folder, name);
    EXPECT_EQ(folder, fFolder + QStringLiteral("/exists"));
    EXPECT_EQ(name, QString());
    // A trailing "/" marks a folder even when that folder does not exist yet.
    TLegacyCommandLine::SplitTarget(fFolder + QStringLiteral("/new/"), folder, name);
    EXPECT_EQ(name, QString());
    TLegacyCommandLine::SplitTarget(fFolder + QStringLiteral("/new"), folder, name);
    EXPECT_EQ(folder, fFolder);
    EXPECT_EQ(name, QStringLiteral("new"));
    // The colon in "10:30" becomes "-", giving "Lauf 10-30.xml".
    TLegacyCommandLine::SplitTarget(fFolder + QStringLiteral("/Lauf 10:30.xml"), folder, name);
    EXPECT_EQ(name, QStringLiteral("Lauf 10-30.xml"));
}
} // namespace

namespace
{
struct TDeletableCase
{
    const char* name;
    const char* folder;
    bool deletable;
};

class UninstallFolders : public ::testing::TestWithParam<TDeletableCase>
{
};

TEST_P(UninstallFolders, NeverIncludeTheRootHomeOrSystemFolders)
{
    QString folder = QString::fromUtf8(GetParam().folder);
    // The %HOME% placeholder is replaced by the real home path at run time, so the table needs no
    // fixed user folder.
    folder.replace(QStringLiteral("%HOME%"), QDir::homePath());
    EXPECT_EQ(TStartup::IsDeletableProductFolder(folder), GetParam().deletable);
}

// Refused: root, /usr, a path that reaches root through "..", the home folder with or without a
// trailing slash, and any relative path. Accepted: a product folder below home's .config, and an
// absolute folder outside home.
INSTANTIATE_TEST_SUITE_P(
    Cases, UninstallFolders,
    ::testing::Values(TDeletableCase{"Root", "/", false}, TDeletableCase{"Usr", "/usr/", false},
                      TDeletableCase{"RootByDots", "/usr/..", false},
                      TDeletableCase{"Home", "%HOME%", false},
                      TDeletableCase{"HomeWithSlash", "%HOME%/", false},
                      TDeletableCase{"Relative", "QUOR Software/Remitra", false},
                      TDeletableCase{"ProductFolder", "%HOME%/.config/QUOR Software/Remitra", true},
                      TDeletableCase{"DatabaseFolder", "/srv/remitra", true}),
    [](const auto& pInfo) { return std::string(pInfo.param.name); });
} // namespace
