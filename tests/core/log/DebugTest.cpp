/*
 * Tests how the debug log starts and writes. Each fixture test sets process arguments and an
 * application title, removes any old log file and initialises the debug log, which the arguments
 * either switch on or leave silent. A collector registered with the message manager keeps every
 * written line, cut after the nine-character time stamp unless told otherwise, so the tests can
 * compare message text and indentation exactly. TearDown undoes the global state in a fixed order
 * so that no switch or title carries over into the next test. Two plain tests cover the
 * application helper's versioned title and its command-line text.
 */
#include "core/log/TDebug.h"

#include "RemitraBuild.h"
#include "core/cmdline/TProcessParameters.h"
#include "core/errors/Exceptions.h"
#include "core/log/IFileMessageHandler.h"
#include "core/log/IMessageHandler.h"
#include "core/log/TApplicationHelper.h"
#include "core/log/TMessageManager.h"
#include "core/paths/TPath.h"
#include "core/rtl/FormatSettings.h"
#include "tests/support/TestEnvironment.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace
{
// Message handler that accepts every category at debug level and keeps each message in order; its
// setters do nothing because no test changes its filter.
class TLineCollector : public IMessageHandler
{
public:
    QStringList GetCategories() const override { return {}; }
    TMessageLevel GetMessageLevel() const override { return mlDebug; }
    void SetCategories(const QStringList&) override {}
    void SetMessageLevel(TMessageLevel) override {}
    void Write(const QString& pMessage, const QString&, TMessageLevel, const QString&) override
    {
        // Without the time stamp "hh:mm:ss " unless asked.
        lines << (fKeepStamp ? pMessage : pMessage.mid(9));
    }
    QStringList lines;
    // Set only by the time-format test, which needs the stamp that the collector otherwise cuts
    // off.
    bool fKeepStamp = false;
};

// Starts the debug log as a program start with the given arguments would.
class DebugLog : public ::testing::Test
{
protected:
    void Start(const QStringList& pArguments)
    {
        // The program path comes first, as in a real argument list; the entries after it are the
        // switches the debug log reads.
        TProcessParameters::Set(QStringList{QStringLiteral("/usr/bin/remitra")} + pArguments);
        TApplicationHelper::SetTitle(QStringLiteral("Remitra"));
        // Without this, a log left by an earlier test would give FileLines stale lines, and the
        // silent test could not check that no file is created.
        QFile::remove(TDebug::GetDebugLogFileName());
        TDebug::Initialize();
    }
    void TearDown() override
    {
        // The collector leaves before the debug log is finalised; the log file is removed only
        // when a handler exists to name its path.
        TMessageManager::Deregister(collector);
        if (TDebug::Handler())
            QFile::remove(TDebug::Handler()->GetFilePath());
        TDebug::Finalize();
        TProcessParameters::Reset();
        TApplicationHelper::ResetState();
    }
    QStringList Collect()
    {
        // Lines written before this call, such as the start-up lines, do not reach the collector.
        TMessageManager::Enregister(collector);
        return collector->lines;
    }
    static QStringList FileLines()
    {
        QFile file(TDebug::GetDebugLogFileName());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        // The file uses CRLF line ends; empty pieces are skipped, so a trailing line end adds no
        // entry.
        return QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }

    std::shared_ptr<TLineCollector> collector = std::make_shared<TLineCollector>();
};

TEST_F(DebugLog, SilentWithoutStartSwitch)
{
    // No start switch among the arguments: a handler still exists, but at silent level, and
    // writing creates no file.
    Start({"/NoGui"});
    EXPECT_FALSE(TDebug::Active());
    TDebug::Write(QStringLiteral("trace"));
    EXPECT_FALSE(QFile::exists(TDebug::GetDebugLogFileName()));
    ASSERT_TRUE(TDebug::Handler());
    EXPECT_EQ(TDebug::Handler()->GetMessageLevel(), mlSilent);
}

TEST_F(DebugLog, FirstLinesOnTheDesktop)
{
    Start({"-debugmode", "/x"});
    EXPECT_TRUE(TDebug::GetDebugLogFileName().endsWith(
        QStringLiteral("/Desktop/Remitra-V" REMITRA_VERSION_TEXT ".0-DebugLog.txt")));
    const QStringList lines = FileLines();
    ASSERT_GE(lines.size(), 5);
    // Every file line starts with a date and time, the level DBUG, empty category brackets and the
    // line's own time stamp; the prefix is removed so that only the messages are compared.
    const QRegularExpression linePrefix(QStringLiteral(
        "^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d -- DBUG \\[\\] \\d\\d:\\d\\d:\\d\\d "));
    QStringList messages;
    for (const QString& line : lines)
    {
        EXPECT_TRUE(linePrefix.match(line).hasMatch()) << line.toStdString();
        messages << QString(line).remove(linePrefix);
    }
    // Initialize writes these five lines in this order before any test output.
    EXPECT_EQ(messages.at(0), QStringLiteral("Quor.Debug.TDebug.Create: ACTIVE via CmdLineSwitch"));
    EXPECT_EQ(messages.at(1), QStringLiteral("Application title: Remitra"));
    EXPECT_TRUE(messages.at(2).startsWith(
        QStringLiteral("Application version: " REMITRA_VERSION_TEXT ".0 64 Bit Edition on ")));
    EXPECT_EQ(messages.at(3), QStringLiteral("Command line: /usr/bin/remitra -debugmode /x"));
    EXPECT_EQ(messages.at(4), QStringLiteral("Quor.Debug.TDebug Init"));
}

TEST_F(DebugLog, DesktopFolderHonoursTheUserDirectories)
{
    const QString home = TTestEnvironment::Home();
    const QString dirsFile = home + QStringLiteral("/.config/user-dirs.dirs");
    QFile dirs(dirsFile);
    ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
    // A user-dirs file that names another desktop folder must change where the log goes; the path
    // caches are reset before and after so that the override takes effect and does not outlive the
    // test.
    dirs.write("XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
    dirs.close();
    TPath::ResetCaches();
    Start({"/x"});
    // The name is read before the override is removed, because the caches are reset again right
    // after.
    const QString fileName = TDebug::GetDebugLogFileName();
    QFile::remove(dirsFile);
    TPath::ResetCaches();
    EXPECT_EQ(fileName, home + QStringLiteral("/Schreibtisch/Remitra-V" REMITRA_VERSION_TEXT
                                              ".0-DebugLog.txt"));
}

TEST_F(DebugLog, IndentationOpensAndClosesAtTheSameDepth)
{
    Start({"/DEBUGLOG"});
    Collect();
    // A positive step takes effect before its own line, so 'enter' is already indented; a negative
    // step takes effect after its line, so 'leave' is written at the inner depth.
    TDebug::Write(QStringLiteral("enter"), 1);
    TDebug::Write(QStringLiteral("inside"));
    TDebug::Write(QStringLiteral("leave"), -1);
    TDebug::Write(QStringLiteral("after"));
    EXPECT_EQ(collector->lines, (QStringList{QStringLiteral(" enter"), QStringLiteral(" inside"),
                                             QStringLiteral(" leave"), QStringLiteral("after")}));
    collector->lines.clear();
    // 25 nested steps, yet the last line carries only 20 spaces: the depth stops at 20.
    for (int i = 0; i < 25; ++i)
        TDebug::Write(QStringLiteral("x"), 1);
    EXPECT_EQ(collector->lines.last(), QString(20, u' ') + u'x');
    // A step of -40 reaches below zero, yet the next line has no indent: the depth does not fall
    // under zero.
    TDebug::Write(QStringLiteral("back"), -40);
    TDebug::Write(QStringLiteral("zero"));
    EXPECT_EQ(collector->lines.last(), QStringLiteral("zero"));
}

TEST_F(DebugLog, LineTimeFollowsTheLocalesLongTimeFormat)
{
    // A copy of the current settings whose long-time format contains literal text; the guard puts
    // it in force for the stamp checked below.
    TFormatSettings settings = *FormatSettings();
    settings.LongTimeFormat = QStringLiteral("hh' Uhr 'nn");
    const TFormatSettingsGuard guard(settings);
    Start({"/DEBUGLOG"});
    // A second collector that keeps the stamp, which the fixture's collector would cut off.
    auto stamps = std::make_shared<TLineCollector>();
    stamps->fKeepStamp = true;
    TMessageManager::Enregister(stamps);
    TDebug::Write(QStringLiteral("mark"));
    TMessageManager::Deregister(stamps);
    ASSERT_FALSE(stamps->lines.isEmpty());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d Uhr \\d\\d mark$"))
                    .match(stamps->lines.last())
                    .hasMatch())
        << qPrintable(stamps->lines.last());
}

TEST_F(DebugLog, WriteFormatFormatsAndIndentsLikeWrite)
{
    Start({"/DEBUGLOG"});
    Collect();
    // The arguments are formatted printf-style; the expected '12,50' reflects the decimal
    // separator of the format settings in force, and the indent step works as it does for Write.
    TDebug::WriteFormat(QStringLiteral("%s: %d rows, %.2f EUR"), {"Import", 3, 12.5}, 1);
    TDebug::WriteFormat(QStringLiteral("done"), {}, -1);
    EXPECT_EQ(collector->lines,
              (QStringList{QStringLiteral(" Import: 3 rows, 12,50 EUR"), QStringLiteral(" done")}));
}

TEST_F(DebugLog, SwitchedOnAndOffAtRunTime)
{
    // Started without switches, the log stays off until SetActive raises the handler to debug
    // level.
    Start({});
    Collect();
    TDebug::SetActive(true);
    EXPECT_EQ(TDebug::Handler()->GetMessageLevel(), mlDebug);
    // Without an exception only the text is written; with one, the class name and message come
    // first, then CRLF, then the text.
    TDebug::WriteException(QStringLiteral("while saving"), nullptr);
    const EFileNotFoundException error(QStringLiteral("a.xml missing"));
    TDebug::WriteException(QStringLiteral("while reading"), &error);
    TDebug::SetActive(false);
    TDebug::Write(QStringLiteral("not written"));
    EXPECT_EQ(
        collector->lines,
        (QStringList{QStringLiteral("while saving"),
                     QStringLiteral("EFileNotFoundException: a.xml missing\r\nwhile reading")}));
}

TEST(ApplicationHelper, TitleWithVersion)
{
    TApplicationHelper::SetTitle(QStringLiteral("Remitra Verein"));
    // The expected titles follow from the argument: 0 gives the short name, 1 the full title, 3
    // and 7 add the version, and once a newer version is known 7 adds '(outdated)' while 4 gives
    // the short name with 'outdated'.
    EXPECT_EQ(TApplicationHelper::GetTitleWithVersion(0), QStringLiteral("Remitra"));
    EXPECT_EQ(TApplicationHelper::GetTitleWithVersion(1), QStringLiteral("Remitra Verein"));
    EXPECT_EQ(TApplicationHelper::GetTitleWithVersion(3),
              QStringLiteral("Remitra Verein V" REMITRA_VERSION_TEXT));
    EXPECT_EQ(TApplicationHelper::GetTitleWithVersion(7),
              QStringLiteral("Remitra Verein V" REMITRA_VERSION_TEXT));
    TApplicationHelper::SetNewerVersionKnown(true);
    EXPECT_EQ(TApplicationHelper::GetTitleWithVersion(7),
              QStringLiteral("Remitra Verein V" REMITRA_VERSION_TEXT " (outdated)"));
    EXPECT_EQ(TApplicationHelper::GetTitleWithVersion(4), QStringLiteral("Remitra outdated"));
    TApplicationHelper::ResetState();
}

TEST(ApplicationHelper, CommandLineArguments)
{
    // The program path is left out and an argument containing a space is quoted; with no arguments
    // the result is empty.
    TProcessParameters::Set({QStringLiteral("/opt/my apps/remitra"), QStringLiteral("/import"),
                             QStringLiteral("a b.csv")});
    EXPECT_EQ(TApplicationHelper::GetCommandLineArguments(), QStringLiteral("/import \"a b.csv\""));
    TProcessParameters::Set({QStringLiteral("/usr/bin/remitra")});
    EXPECT_EQ(TApplicationHelper::GetCommandLineArguments(), QString());
    TProcessParameters::Reset();
}
} // namespace
