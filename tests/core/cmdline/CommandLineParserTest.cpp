/*
 * Tests the command-line parser inside the test process, with the process parameters set by the
 * fixture. The standard-option cases run HandleStandardOptions first and then build the registry
 * parser through GetInstance. They compare the services' recorded calls from each pass, and the
 * exit code, against one table row. Further tables check switch and path lookup on literal command
 * lines, and reading a boolean after a switch. A last fixture test looks up switches by index and
 * by name in the process parameters themselves. Every test relies on the fixture installing the
 * recorder before the first parse and resetting the shared state after it.
 */
#include "core/cmdline/TCommandLineParser.h"

#include "core/errors/SysUtilsExceptions.h"
#include "core/log/TApplicationHelper.h"
#include "tests/core/cmdline/CommandLineTestSupport.h"

#include <QFile>
#include <QTemporaryDir>

namespace
{
// One row per run of both passes; each expected string is the recorded calls joined by single
// blanks.
struct StandardCase
{
    const char* name;
    // Only the switches and values; SetArguments puts the program path in front.
    QStringList arguments;
    // The services' calls of HandleStandardOptions, then those of the registry's own switches.
    const char* early;
    // Holds only the calls made while the registry instance is built, because the list is cleared
    // between the passes.
    const char* registry;
    // The value TExitCode::Get returns after both passes, e.g. 160 when the date format has no
    // value.
    int exitCode;
};

class StandardOptions : public TCommandLineFixture,
                        public ::testing::WithParamInterface<StandardCase>
{
};

TEST_P(StandardOptions, EarlyPassAndRegistry)
{
    const StandardCase& tc = GetParam();
    SetArguments(tc.arguments);

    // The early pass; each row's expected calls end with "mail", even when no other switch was
    // accepted.
    TCommandLineParser::HandleStandardOptions();
    EXPECT_EQ(services->calls.join(u' ').toStdString(), tc.early);

    // Without this, the registry expectation would have to repeat the early pass's calls in front
    // of its own.
    services->calls.clear();
    // Only GetInstance is called here, so any call recorded after the clear comes from building
    // the instance.
    TQuorCommandLineParser::GetInstance();
    EXPECT_EQ(services->calls.join(u' ').toStdString(), tc.registry);
    EXPECT_EQ(TExitCode::Get(), tc.exitCode);
}

class StandardOptionsWithFile : public TCommandLineFixture
{
};

TEST_F(StandardOptionsWithFile, RejectedStandardSwitchIsLogged)
{
    // A password with no /USERNAME in front of it.
    SetArguments({"/PASSWORD", "geheim"});
    // Only the registry pass is run, so the logged line can only come from it; the
    // PasswordWithoutUser row shows that the same arguments leave the exit code at 0 and make no
    // service call.
    TQuorCommandLineParser::GetInstance();
    EXPECT_EQ(log->lines, QStringList{QStringLiteral(
                              "ERRR You must not call command line parameter /PASSWORD without "
                              "defining a user name via /USERNAME parameter before")});
}

// Worked cases: "dd.MM.yyyy" gives the separator ".", "yyyyMMdd" an empty one. "/shortdateformat"
// in lower case is still taken by the early pass. "-SHORTDATEFORMAT" is taken only by the
// registry. In "UserWithoutPasswordSuppliesNothingEarly" the registry reports the date before the
// user, although /USERNAME comes first on the line.
INSTANTIATE_TEST_SUITE_P(
    Cases, StandardOptions,
    ::testing::Values(StandardCase{"DateFormatWithFullStop",
                                   {"/SHORTDATEFORMAT", "dd.MM.yyyy"},
                                   "date:dd.MM.yyyy|. mail",
                                   "date:dd.MM.yyyy|.",
                                   0},
                      StandardCase{"DateFormatWithoutSeparator",
                                   {"/shortdateformat", "yyyyMMdd"},
                                   "date:yyyyMMdd| mail",
                                   "date:yyyyMMdd|",
                                   0},
                      StandardCase{"DashFormOnlyForTheRegistry",
                                   {"-SHORTDATEFORMAT", "dd/MM/yyyy"},
                                   "mail",
                                   "date:dd/MM/yyyy|/",
                                   0},
                      StandardCase{"UserWithoutPasswordSuppliesNothingEarly",
                                   {"/USERNAME", "anna", "/SHORTDATEFORMAT", "yyyy-MM-dd"},
                                   "date:yyyy-MM-dd|- mail",
                                   "date:yyyy-MM-dd|- user:anna|",
                                   0},
                      StandardCase{"UserWithPassword",
                                   {"/USERNAME", "anna", "/PASSWORD", "geheim"},
                                   "user:anna|geheim mail",
                                   "user:anna|geheim",
                                   0},
                      StandardCase{
                          "DateFormatLastIsMissingValue", {"/SHORTDATEFORMAT"}, "mail", "", 160},
                      StandardCase{"PasswordWithoutUser", {"/PASSWORD", "geheim"}, "mail", "", 0},
                      StandardCase{"EmptyUserName", {"/USERNAME", ""}, "mail", "", 0},
                      StandardCase{"AdminFlagForMissingShortcutStillEnds",
                                   {"/SETADMINFLAG", "/nowhere/remitra.desktop"},
                                   "end mail",
                                   "end",
                                   0}),
    [](const auto& info) { return std::string(info.param.name); });

// Unlike the missing shortcut in the table, an existing file adds "runas:" before "end".
TEST_F(StandardOptionsWithFile, AdminFlagMarksAnExistingShortcut)
{
    QTemporaryDir dir;
    const QString shortcut = dir.filePath(QStringLiteral("remitra.desktop"));
    // Opening for writing creates an empty file; the temporary QFile closes it at the end of the
    // statement.
    QFile(shortcut).open(QIODevice::WriteOnly);
    SetArguments({"/SETADMINFLAG", shortcut});
    TCommandLineParser::HandleStandardOptions();
    EXPECT_EQ(services->calls.join(u' '), QStringLiteral("runas:%1 end mail").arg(shortcut));
}

// Lookups work on a whole command line given as one string, not on the process parameters.
struct LookupCase
{
    const char* name;
    const char* commandLine;
    const char* sw;
    bool found;
    // The expected text after the switch; empty when the switch is missing or nothing follows it.
    const char* pathAfter;
};

class SwitchLookup : public ::testing::TestWithParam<LookupCase>
{
};

TEST_P(SwitchLookup, FindSwitchAndPathAfterIt)
{
    const LookupCase& tc = GetParam();
    const QString line = QString::fromUtf8(tc.commandLine);
    EXPECT_EQ(TCommandLineParser::FindSwitch(QString::fromUtf8(tc.sw), line), tc.found);
    EXPECT_EQ(TCommandLineParser::FindPathAfterSwitch(QString::fromUtf8(tc.sw), line).toStdString(),
              tc.pathAfter);
}

// Worked cases: matching ignores case. The first character of an item is not checked, so "+import"
// matches and so does "ximport" as the only item. Quotes are stripped from a path with blanks, and
// from an empty quoted value. With "/a" given twice, the first value "one" is returned.
INSTANTIATE_TEST_SUITE_P(
    Cases, SwitchLookup,
    ::testing::Values(LookupCase{"Slash", "remitra /import file.csv", "IMPORT", true, "file.csv"},
                      LookupCase{"Dash", "remitra -import file.csv", "import", true, "file.csv"},
                      LookupCase{"AnyFirstCharacter", "remitra +import", "import", true, ""},
                      LookupCase{"QuotedPathWithBlanks", "remitra /import \"/home/a b/x.csv\" /x",
                                 "import", true, "/home/a b/x.csv"},
                      LookupCase{"Missing", "remitra /export", "import", false, ""},
                      LookupCase{"ProgramPathIsAnItem", "ximport", "import", true, ""},
                      LookupCase{"FirstMatchWins", "remitra /a one /a two", "a", true, "one"},
                      LookupCase{"BlanksAroundTheValue", "  remitra /import   file.csv  ", "import",
                                 true, "file.csv"},
                      LookupCase{"QuotedEmptyValue", "remitra /import \"\" /x", "import", true,
                                 ""}),
    [](const auto& info) { return std::string(info.param.name); });

// value is what the output parameter holds after the call.
struct BooleanCase
{
    const char* name;
    const char* commandLine;
    bool found;
    bool value;
};

class BooleanAfterSwitch : public ::testing::TestWithParam<BooleanCase>
{
};

TEST_P(BooleanAfterSwitch, ValueAndResult)
{
    const BooleanCase& tc = GetParam();
    // Starts as true, so the rows with found false show that an unaccepted value leaves the
    // variable as it was.
    bool value = true;
    EXPECT_EQ(TCommandLineParser::FindBooleanValueAfterSwitch(QStringLiteral("flag"), value,
                                                              QString::fromUtf8(tc.commandLine)),
              tc.found);
    EXPECT_EQ(value, tc.value);
}

// Only TRUE/1 and False/0 are read here; "yes" and a missing value both return false and leave
// value true.
INSTANTIATE_TEST_SUITE_P(
    Cases, BooleanAfterSwitch,
    ::testing::Values(BooleanCase{"TrueInCapitals", "p /flag TRUE", true, true},
                      BooleanCase{"One", "p /flag 1", true, true},
                      BooleanCase{"False", "p /flag False", true, false},
                      BooleanCase{"Zero", "p /flag 0", true, false},
                      BooleanCase{"YesIsNotABoolean", "p /flag yes", false, true},
                      BooleanCase{"NothingAfter", "p /flag", false, true}),
    [](const auto& info) { return std::string(info.param.name); });

class ProcessParameterLookup : public TCommandLineFixture
{
};

TEST_F(ProcessParameterLookup, ParametersOfTheProcess)
{
    // SetArguments puts the program path at index 0, so "-NoGui" is index 1 and "/tmp/a b.csv" is
    // index 3.
    SetArguments({"-NoGui", "/import", "/tmp/a b.csv"});
    EXPECT_TRUE(TCommandLineParser::IsSwitch(1, QStringLiteral("nogui")));
    // Index 3 holds the path, not the switch.
    EXPECT_FALSE(TCommandLineParser::IsSwitch(3, QStringLiteral("nogui")));
    EXPECT_TRUE(TCommandLineParser::FindSwitch(QStringLiteral("IMPORT")));
    EXPECT_EQ(TCommandLineParser::FindPathAfterSwitch(QStringLiteral("import")),
              QStringLiteral("/tmp/a b.csv"));
    EXPECT_EQ(TCommandLineParser::ParamStrWithQuotes(3), QStringLiteral("/tmp/a b.csv"));
    // Index 4 is past the last of the four parameters.
    EXPECT_THROW(TCommandLineParser::ParamStrWithQuotes(4), EStringListError);
}
} // namespace
