// The command line of the real program: arguments in, exit code and log line out.
#include "core/cmdline/TExitCode.h"
#include "tests/support/PamServiceStandIn.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The outcome of one program run, gathered after the process has ended.
struct ProgramRun
{
    // Stays -1 when the process did not end normally, e.g. after a crash.
    int exitCode = -1;
    QString standardError;
    // Every .txt file under the data folder, joined in the order they were found.
    QString log;
    QStringList desktopFiles;
    // The text of the first file on the Desktop; empty when the Desktop has none.
    QString debugLog;
};

// Reads the whole file as UTF-8; gives an empty string when the file cannot be opened.
QString ReadAll(const QString& pPath)
{
    QFile file(pPath);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Runs the program in the given home, so that its logs and registry stay there. The variables of
// pEnvironment are set in addition; one given empty is removed.
ProgramRun RunProgramIn(const QString& pHome, const QStringList& pArguments,
                        const QProcessEnvironment& pEnvironment = {})
{
    // Made before the start, so the Desktop listing afterwards always reads a folder that exists.
    QDir(pHome).mkpath(QStringLiteral("Desktop"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // HOME and the two XDG folders all point into pHome, so nothing the run writes lands outside
    // it.
    environment.insert(QStringLiteral("HOME"), pHome);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), pHome + QStringLiteral("/.config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), pHome + QStringLiteral("/.local/share"));
    // Lets the program create its windows without a display.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Points the bug-report server at the local machine, so no report leaves it.
    environment.insert(QStringLiteral("REMITRA_BUGREPORT_SERVER"), QStringLiteral("127.0.0.1:9"));
    // Given values win over the ones set above. An empty value removes the variable, e.g. an empty
    // QT_QPA_PLATFORM drops the offscreen setting.
    for (const QString& name : pEnvironment.keys())
    {
        if (pEnvironment.value(name).isEmpty())
            environment.remove(name);
        else
            environment.insert(name, pEnvironment.value(name));
    }
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(REMITRA_BINARY_DIR "/bin/remitra"), pArguments);
    // -1 waits with no time limit.
    process.waitForFinished(-1);

    ProgramRun run;
    // A crash gives -1, the same as the ProgramRun default, instead of a meaningless exit code.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.standardError = QString::fromLocal8Bit(process.readAllStandardError());
    // Searches the data folder and all its subfolders.
    QDirIterator logs(pHome + QStringLiteral("/.local/share"), {QStringLiteral("*.txt")},
                      QDir::Files, QDirIterator::Subdirectories);
    while (logs.hasNext())
        run.log += ReadAll(logs.next());
    run.desktopFiles = QDir(pHome + QStringLiteral("/Desktop")).entryList(QDir::Files);
    // Only the first file is read; the debug-log test expects exactly one.
    if (!run.desktopFiles.isEmpty())
        run.debugLog = ReadAll(pHome + QStringLiteral("/Desktop/") + run.desktopFiles.first());
    return run;
}

// Runs the program in a home of its own.
ProgramRun RunProgram(const QStringList& pArguments, const QProcessEnvironment& pEnvironment = {})
{
    // The home is deleted when this returns, after RunProgramIn has read every file it needs into
    // the result.
    QTemporaryDir home;
    return RunProgramIn(home.path(), pArguments, pEnvironment);
}

struct ProgramCase
{
    // Used as the gtest case name.
    const char* name;
    QStringList arguments;
    int exitCode;
    // A line of the program's log that must be there; empty when no error may be logged.
    const char* logLine;
};

class ProgramCommandLine : public ::testing::TestWithParam<ProgramCase>
{
};

TEST_P(ProgramCommandLine, ExitCodeAndLogLine)
{
    const ProgramCase& tc = GetParam();
    // The debug log is the program's one log file; the switch makes it catch the start.
    ProgramRun run = RunProgram(QStringList{QStringLiteral("/DEBUGLOG")} + tc.arguments);
    // From here on, the log checks look only at the debug log, not at the other .txt files.
    run.log = run.debugLog;
    EXPECT_EQ(run.exitCode, tc.exitCode) << run.standardError.toStdString();
    // A non-empty line must appear; an empty one means no line marked " -- ERRR " may appear.
    if (*tc.logLine)
    {
        EXPECT_TRUE(run.log.contains(QString::fromUtf8(tc.logLine))) << run.log.toStdString();
    }
    else
    {
        EXPECT_FALSE(run.log.contains(QStringLiteral(" -- ERRR "))) << run.log.toStdString();
    }
    // Each failing exit code must also be reported on standard error, as TExitCode::ReportLine
    // gives it.
    if (tc.exitCode != 0)
    {
        EXPECT_TRUE(run.standardError.contains(TExitCode::ReportLine(tc.exitCode)))
            << run.standardError.toStdString();
    }
}

// Worked cases: a missing date-format value gives 160 whether it comes last or is followed by
// "/USERNAME", which is not taken as the value. A password without a user, or an empty user name,
// is logged as an error but the run still exits 0. With 160 the logged process status equals the
// code, because 160 fits in eight bits.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProgramCommandLine,
    ::testing::Values(
        ProgramCase{"NoArguments", {}, 0, ""},
        ProgramCase{"UnknownSwitchIsRefusedByTheCommandDialect",
                    {"/nothing", "file.xml"},
                    105,
                    " -- ERRR [] Unknown switch \"/nothing\"."},
        ProgramCase{"DateFormatWithValue", {"/SHORTDATEFORMAT", "dd.MM.yyyy"}, 0, ""},
        ProgramCase{"DateFormatWithoutValue",
                    {"-shortdateformat"},
                    160,
                    " -- ERRR [] Mandatory value missing"},
        ProgramCase{"PasswordWithoutUser",
                    {"/PASSWORD", "x"},
                    0,
                    " -- ERRR [] You must not call command line parameter /PASSWORD without "
                    "defining a user name via /USERNAME parameter before"},
        ProgramCase{"EmptyUserName",
                    {"/USERNAME", ""},
                    0,
                    " -- ERRR [] You must not pass an empty string as value of /USERNAME "
                    "parameter."},
        ProgramCase{"MandatoryValueFollowedBySwitch",
                    {"/SHORTDATEFORMAT", "/USERNAME", "anna"},
                    160,
                    " -- ERRR [] Mandatory value missing"},
        // The user is handed to the logon; one that does not exist here is named, the run goes on.
        ProgramCase{"UserWithPassword",
                    {"-username", "anna", "/PASSWORD", "geheim"},
                    0,
                    " -- ERRR [] TUser.SupplyUser: logon as anna failed"},
        ProgramCase{"AdminFlagForMissingShortcut", {"/SETADMINFLAG", "/nowhere/x.desktop"}, 0, ""},
        ProgramCase{"ExitCodeIsLogged",
                    {"/SHORTDATEFORMAT"},
                    160,
                    " -- ERRR [] Exit code 160 (process status 160)"}),
    [](const auto& info) { return std::string(info.param.name); });

struct LogonCase
{
    const char* name;
    // Passed to the program as the value of /PASSWORD.
    QString password;
    // The error logged; empty when the logon must succeed.
    const char* logLine;
};

class ProgramLogon : public ::testing::TestWithParam<LogonCase>
{
};

// The account and password of the command line are checked by the system's authentication (a
// service of the test's own that knows one password); a wrong one is named and the run goes on.
TEST_P(ProgramLogon, PasswordIsChecked)
{
    // Skipped, not failed, for a normal user.
    if (::geteuid() != 0)
        GTEST_SKIP() << "only the superuser may act as another account";
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Lives until the end of the test, so it stays in place for the whole program run.
    const TPamServiceStandIn pam(folder.filePath(QStringLiteral("pam")), QStringLiteral("richtig"));
    const ProgramRun run = RunProgram(
        {"/DEBUGLOG", "/USERNAME", "daemon", "/PASSWORD", GetParam().password}, pam.Environment());
    // A failed logon is logged only; the exit code is 0 in both rows.
    EXPECT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    if (*GetParam().logLine)
        EXPECT_TRUE(run.debugLog.contains(QString::fromUtf8(GetParam().logLine)))
            << run.debugLog.toStdString();
    else
        EXPECT_FALSE(run.debugLog.contains(QStringLiteral(" -- ERRR ")))
            << run.debugLog.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProgramLogon,
    ::testing::Values(LogonCase{"RightPassword", QStringLiteral("richtig"), ""},
                      LogonCase{"WrongPassword", QStringLiteral("falsch"),
                                " -- ERRR [] TUser.SupplyUser: logon as daemon failed"}),
    [](const auto& info) { return std::string(info.param.name); });

// The value after /PASSWORD is masked as "*****" in the logged command line, and the real value
// appears nowhere in the log.
TEST(ProgramDebugLog, PasswordNeverReachesTheLog)
{
    const ProgramRun run =
        RunProgram({"/DEBUGLOG", "/USERNAME", "anna", "/PASSWORD", "geheim-123"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.debugLog.contains(QStringLiteral("/PASSWORD *****")))
        << run.debugLog.toStdString();
    EXPECT_FALSE(run.debugLog.contains(QStringLiteral("geheim-123")));
}

TEST(ProgramDebugLog, WrittenToTheDesktopOnlyWithTheSwitch)
{
    // Without /DEBUGLOG the Desktop stays empty.
    const ProgramRun quiet = RunProgram({});
    EXPECT_TRUE(quiet.desktopFiles.isEmpty());

    const ProgramRun debug = RunProgram({"/DEBUGLOG"});
    ASSERT_EQ(debug.desktopFiles.size(), 1);
    EXPECT_TRUE(debug.desktopFiles.first().endsWith(QStringLiteral("-DebugLog.txt")));
    // Lines in the debug log end with CR LF.
    const QStringList lines = debug.debugLog.split(QStringLiteral("\r\n"));
    ASSERT_GE(lines.size(), 4);
    // The first four lines are, in order: the debug log's start, the title, the version and the
    // command line, which ends with the switch itself.
    EXPECT_TRUE(
        lines.at(0).endsWith(QStringLiteral("Quor.Debug.TDebug.Create: ACTIVE via CmdLineSwitch")));
    EXPECT_TRUE(lines.at(1).endsWith(QStringLiteral("Application title: Remitra")));
    EXPECT_TRUE(lines.at(2).contains(QStringLiteral("Application version: ")));
    EXPECT_TRUE(lines.at(3).contains(QStringLiteral("Command line: ")));
    EXPECT_TRUE(lines.at(3).endsWith(QStringLiteral(" /DEBUGLOG")));
}

struct StatusCase
{
    // Used as the gtest case name.
    const char* name;
    int code;
    int status;
};

class ExitStatus : public ::testing::TestWithParam<StatusCase>
{
};

// ToProcessStatus keeps the low eight bits of the code, the part a process status can carry.
TEST_P(ExitStatus, KeepsEightBits)
{
    EXPECT_EQ(TExitCode::ToProcessStatus(GetParam().code), GetParam().status);
}

// Worked cases: 301 = 256 + 45 gives 45; 801 = 3 * 256 + 33 gives 33; -1 has all bits set and
// gives 255.
INSTANTIATE_TEST_SUITE_P(Cases, ExitStatus,
                         ::testing::Values(StatusCase{"Zero", 0, 0}, StatusCase{"Parser87", 87, 87},
                                           StatusCase{"Parser160", 160, 160},
                                           StatusCase{"Code301", 301, 45},
                                           StatusCase{"Code801", 801, 33},
                                           StatusCase{"Negative", -1, 255}),
                         [](const auto& info) { return std::string(info.param.name); });

// The index of the first debug-log line that contains pText, -1 when none does.
qsizetype LineIndex(const QStringList& pLines, const QString& pText)
{
    // Matches on a substring, not on the whole line.
    for (qsizetype i = 0; i < pLines.size(); ++i)
        if (pLines.at(i).contains(pText))
            return i;
    return -1;
}

// The list names a folder with the device and inode it had when it was marked; a line without
// them (an older list) may delete only a plain file.
TEST(ProgramStart, DoesTheDeletionsLeftFromTheLastRun)
{
    // The list names a plain file, a folder marked with its device and inode, and an unmarked
    // folder. Only the file and the marked folder may go; the unmarked folder and the unlisted
    // file must stay.
    QTemporaryDir home;
    const QString leftFile = home.path() + QStringLiteral("/Documents/left.txt");
    const QString leftFolder = home.path() + QStringLiteral("/Documents/left-folder");
    const QString unmarkedFolder = home.path() + QStringLiteral("/Documents/unmarked-folder");
    const QString keptFile = home.path() + QStringLiteral("/Documents/kept.txt");
    ASSERT_TRUE(QDir().mkpath(leftFolder + QStringLiteral("/inner")));
    ASSERT_TRUE(QDir().mkpath(unmarkedFolder));
    for (const QString& path : {leftFile, keptFile, leftFolder + QStringLiteral("/inner/x.txt"),
                                unmarkedFolder + QStringLiteral("/x.txt")})
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    // The device and inode written into the list must be the folder's real ones, or the mark would
    // not match.
    struct stat folder = {};
    ASSERT_EQ(::stat(QFile::encodeName(leftFolder).constData(), &folder), 0);
    // Under the XDG_CONFIG_HOME that RunProgramIn sets for this home.
    const QString productFolder = home.path() + QStringLiteral("/.config/QUOR Software/Remitra");
    ASSERT_TRUE(QDir().mkpath(productFolder));
    const QString listPath = productFolder + QStringLiteral("/PendingDeletions.txt");
    QFile list(listPath);
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    // Format of each line: the path, then for a marked folder a tab and "d:<device>:<inode>", then
    // a newline.
    list.write((leftFile + u'\n' + leftFolder + QStringLiteral("\td:%1:%2\n")
                                                   .arg(quint64(folder.st_dev))
                                                   .arg(quint64(folder.st_ino)) +
                unmarkedFolder + u'\n')
                   .toUtf8());
    list.close();

    // The same home that holds the list, unlike RunProgram, whose fresh home would have no list.
    const ProgramRun run = RunProgramIn(home.path(), {});

    EXPECT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    EXPECT_FALSE(QFile::exists(leftFile));
    EXPECT_FALSE(QFile::exists(leftFolder));
    // Checked through its inner file: the unmarked folder keeps its content as well.
    EXPECT_TRUE(QFile::exists(unmarkedFolder + QStringLiteral("/x.txt")));
    EXPECT_TRUE(QFile::exists(keptFile));
    // Done once: the list is gone, so the next start deletes nothing again.
    EXPECT_FALSE(QFile::exists(listPath));
}

struct LocaleCase
{
    const char* name;
    const char* locale;
    // Expected in the UserDefaultLCID and Thread LOCALE_USER_DEFAULT lines.
    const char* localeName;
    // Expected in the Decimal line, e.g. "," for de_DE.
    const char* decimal;
};

class ProgramLocaleFacts : public ::testing::TestWithParam<LocaleCase>
{
};

TEST_P(ProgramLocaleFacts, AreLoggedBeforeMainBegins)
{
    const LocaleCase& tc = GetParam();
    QProcessEnvironment environment;
    // LC_ALL and LANG are both set, so the run does not depend on the locale of the session
    // running the tests.
    environment.insert(QStringLiteral("LC_ALL"), QString::fromLatin1(tc.locale));
    environment.insert(QStringLiteral("LANG"), QString::fromLatin1(tc.locale));
    const ProgramRun run = RunProgram({QStringLiteral("/DEBUGLOG")}, environment);
    ASSERT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    const QStringList lines = run.debugLog.split(QStringLiteral("\r\n"));
    const QString localeName = QString::fromLatin1(tc.localeName);

    // In this order, after the debug log's own start and before the program's.
    const QStringList expected{
        QStringLiteral("Quor.Debug.TDebug Init"),
        QStringLiteral("Pref: "),
        QStringLiteral("Thread: "),
        QStringLiteral("UserDefaultLCID : ") + localeName,
        QStringLiteral("GetUILanguages($407/1031) : "),
        QStringLiteral("GetUILanguages($409/1033) : "),
        QStringLiteral("Decimal : ") + QString::fromLatin1(tc.decimal),
        QStringLiteral("Thread LOCALE_USER_DEFAULT: ") + localeName,
        QStringLiteral("Main: Begin"),
    };
    // Starting at -1, the first line must be found at all. Each later one must come after the one
    // before it, so a missing line (-1) or one out of order fails.
    qsizetype previous = -1;
    for (const QString& text : expected)
    {
        const qsizetype index = LineIndex(lines, text);
        EXPECT_GT(index, previous) << text.toStdString() << "\n" << run.debugLog.toStdString();
        previous = index;
    }
    // Both lookups name their own language, de-DE and en-US, in either locale case.
    const qsizetype german = LineIndex(lines, QStringLiteral("GetUILanguages($407/1031) : "));
    const qsizetype english = LineIndex(lines, QStringLiteral("GetUILanguages($409/1033) : "));
    ASSERT_GE(german, 0);
    ASSERT_GE(english, 0);
    EXPECT_TRUE(lines.at(german).contains(QStringLiteral("de-DE")))
        << lines.at(german).toStdString();
    EXPECT_TRUE(lines.at(english).contains(QStringLiteral("en-US")))
        << lines.at(english).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, ProgramLocaleFacts,
                         ::testing::Values(LocaleCase{"German", "de_DE.UTF-8", "de_DE", ","},
                                           LocaleCase{"UnitedStates", "en_US.UTF-8", "en_US", "."}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ProgramStart, AdminFlagEndsTheRunBeforeMainBegins)
{
    // The shortcut does not exist, as in the "AdminFlagForMissingShortcut" case.
    const ProgramRun run = RunProgram({"/DEBUGLOG", "/SETADMINFLAG", "/nowhere/remitra.desktop"});
    // The run still exits 0 although no shortcut was marked.
    EXPECT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    // The locale facts are logged, but "Main: Begin" is not, so the run ends between the two.
    EXPECT_TRUE(run.debugLog.contains(QStringLiteral("Thread LOCALE_USER_DEFAULT: ")))
        << run.debugLog.toStdString();
    EXPECT_FALSE(run.debugLog.contains(QStringLiteral("Main: Begin")))
        << run.debugLog.toStdString();
}

struct SilentCase
{
    const char* name;
    const char* argument;
    // A silent run without a command has nothing to do: "NOGUI" asks for a command and refuses.
    int exitCode;
};

class ProgramSilentSwitch : public ::testing::TestWithParam<SilentCase>
{
};

// A silent run must not depend on a display, even when the session names one that does not answer.
TEST_P(ProgramSilentSwitch, NeedsNoDisplay)
{
    // The empty values make RunProgramIn remove QT_QPA_PLATFORM and WAYLAND_DISPLAY. DISPLAY names
    // a display the test never starts, so the program cannot lean on the offscreen platform or on
    // Wayland.
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QString());
    environment.insert(QStringLiteral("WAYLAND_DISPLAY"), QString());
    environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":97"));
    const ProgramRun run = RunProgram({QString::fromLatin1(GetParam().argument)}, environment);
    // Standard error is shown on failure, e.g. when the program tried to reach the display.
    EXPECT_EQ(run.exitCode, GetParam().exitCode) << run.standardError.toStdString();
}

// /NOGUI alone ends with 101 for the missing command; -Embedding alone ends with 0.
INSTANTIATE_TEST_SUITE_P(Switches, ProgramSilentSwitch,
                         ::testing::Values(SilentCase{"NoGui", "/NOGUI", 101},
                                           SilentCase{"Embedding", "-Embedding", 0}),
                         [](const auto& info) { return std::string(info.param.name); });
} // namespace
