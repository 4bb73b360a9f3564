/*
 * Drives the command-line parser singleton over argument lists set through the fixture. For each
 * run it checks what the switch callbacks and events received, the exit code FireMoment returns
 * and the error lines written to the log. A table of walks registers one small switch dialect
 * whose callbacks append to a shared trace, then fires the tmCreate moment once. Further tests
 * check which event handlers outlast one walk and that a second walk starts from fresh state. They
 * also check that switches of the tmInitialize and tmFinalize moments act at registration and at
 * ReleaseInstance rather than at FireMoment.
 */
#include "core/cmdline/TQuorCommandLineParser.h"

#include "core/cmdline/ECommandLineParserException.h"
#include "tests/core/cmdline/CommandLineTestSupport.h"

#include <QDir>
#include <QTemporaryDir>

namespace
{
// One walk of the table. Its name becomes the test name through the lambda given to
// INSTANTIATE_TEST_SUITE_P, so each name must be unique and usable as an identifier.
struct WalkCase
{
    const char* name;
    QStringList arguments;
    // Compared with the return of FireMoment(tmCreate). Rows whose walk ends early expect 160 or
    // 87 together with the matching error line.
    int exitCode;
    // What the commands and events saw, in order: "name=value" for a command, "?text@position"
    // for a parameter not known.
    const char* trace;
    // The error lines of the log, joined with "|".
    const char* errors = "";
};

class ParserWalk : public TCommandLineFixture, public ::testing::WithParamInterface<WalkCase>
{
protected:
    // The switches of a small command dialect, each recording what it was given.
    void RegisterDialect(IQuorCommandLineParser& pParser)
    {
        // Every switch except show belongs to tmCreate, so a tmCreate walk runs their callbacks.
        // Show is of another moment, and only its argument handling is exercised.
        const TTimeMoments create{tmCreate};
        // Builds one trace entry: the parameter name, then "=value" unless the switch takes no
        // value, then its children in brackets. For /p /child a /child b this gives
        // p[child=a@2,child=b@4], with positions counting arguments from 1.
        auto record = [this](const ICommandLineItemPtr& pItem) {
            QString entry = pItem->GetParameter();
            if (pItem->GetHasValue() != veNo)
                entry += u'=' + pItem->GetValue();
            QStringList children;
            for (const auto& child : pItem->GetChildren())
                children << QStringLiteral("%1=%2@%3")
                                .arg(child->GetParameter(), child->GetValue())
                                .arg(child->GetPosition());
            if (!children.isEmpty())
                entry += u'[' + children.join(u',') + u']';
            trace << entry;
        };
        // The fourth argument sets whether a value is never, optionally or always taken. The rows
        // show an optional value is taken only from a following argument that is not a switch, as
        // in "opt= x".
        pParser.RegisterCmdLineSwitch(QStringLiteral("x"), record, create, veNo, true);
        pParser.RegisterCmdLineSwitch(QStringLiteral("opt"), record, create, veOptional, true);
        pParser.RegisterCmdLineSwitch(QStringLiteral("val"), record, create, veYes, true);
        pParser.RegisterCmdLineSwitch(QStringLiteral("show"), record, TTimeMoments{tmShow}, veYes,
                                      true);
        // Child is the only switch registered with false as its last argument. The rows show it is
        // accepted after a switch such as p, which gathers each occurrence as a child; on its own
        // it ends the walk with 87.
        pParser.RegisterCmdLineSwitch(QStringLiteral("child"), record, create, veOptional, false);
        pParser.RegisterCmdLineSwitch(QStringLiteral("p"), record, create, veNo, true);
        // A validator that rejects everything. The walk ends with 160 before any callback runs, so
        // even the following /x leaves no trace.
        pParser.RegisterCmdLineSwitch(QStringLiteral("bad"), record, create, veNo, true,
                                      [](const ICommandLineItemPtr&) { return false; });
        // Clears the used flag of the optional value, so the argument it took is handed on again
        // and reaches the unknown event as ?foo@2.
        pParser.RegisterCmdLineSwitch(
            QStringLiteral("skipopt"),
            [this](const ICommandLineItemPtr& pItem) {
                trace << QStringLiteral("skipopt");
                pItem->SetWasOptionalValueUsed(false);
            },
            create, veOptional, true);
        // Throws the parser's own exception. The rows show its message is logged as an error while
        // the walk goes on and still returns 0.
        pParser.RegisterCmdLineSwitch(
            QStringLiteral("soft"),
            [this](const ICommandLineItemPtr&) {
                trace << QStringLiteral("soft");
                throw ECommandLineParserException(QStringLiteral("soft failure"));
            },
            create, veNo, true);
        // Registers both names for one callback. Each occurrence reports the registered name,
        // matched without regard to case or to the dash or slash in front.
        pParser.RegisterCmdLineSwitch({QStringLiteral("alias1"), QStringLiteral("alias2")}, record,
                                      create, veNo, true);
        // Arguments that are no known switch, or that a switch handed back, arrive here with their
        // position counted from 1.
        pParser.SetOnParameterNotKnown([this](const QString& pParameter, int pPosition) {
            trace << QStringLiteral("?%1@%2").arg(pParameter).arg(pPosition);
        });
    }

    // Filled by the callbacks in the order the parser calls them, and compared as one space-joined
    // string.
    QStringList trace;
};

TEST_P(ParserWalk, CommandsEventsAndExitCode)
{
    const WalkCase& tc = GetParam();
    SetArguments(tc.arguments);
    const auto parser = TQuorCommandLineParser::GetInstance();
    RegisterDialect(*parser);

    // The walk's exit code comes back from FireMoment; the trace and log are read only after it.
    EXPECT_EQ(parser->FireMoment(tmCreate), tc.exitCode);
    EXPECT_EQ(trace.join(u' ').toStdString(), tc.trace);
    // Only error lines count, so other log output of the parser cannot break a row.
    EXPECT_EQ(log->lines.filter(QStringLiteral("ERRR")).join(u'|').toStdString(), tc.errors);
}

// A value in quotes loses them, so "a b" gives a b. An empty argument or a bare pair of quotes is
// not taken as a value and is handled again as a parameter. A switch of another moment still
// consumes its value, so only rest is reported as unknown.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParserWalk,
    ::testing::Values(
        WalkCase{"DashAndSlashInAnyCase", {"-x", "/X"}, 0, "x x"},
        WalkCase{"NameWithoutIndicatorIsNoSwitch", {"x"}, 0, "?x@1"},
        WalkCase{"UnregisteredSwitchIsNotKnown", {"/nope"}, 0, "?/nope@1"},
        WalkCase{"IndicatorAloneIsNotKnown", {"/"}, 0, "?/@1"},
        WalkCase{"OptionalFollowedBySwitchHasNoValue", {"/opt", "/x"}, 0, "opt= x"},
        WalkCase{"OptionalTakesFollowingText", {"/opt", "text", "more"}, 0, "opt=text ?more@3"},
        WalkCase{"OptionalAsLastParameter", {"/opt"}, 0, "opt="},
        WalkCase{"MandatoryValueWithoutQuotes", {"/val", "\"a b\""}, 0, "val=a b"},
        WalkCase{"MandatoryValueLastEndsWith160",
                 {"/x", "/val"},
                 160,
                 "x",
                 "ERRR Mandatory value missing"},
        WalkCase{"MandatoryFollowedBySwitchEndsWalk",
                 {"/val", "/x"},
                 160,
                 "",
                 "ERRR Mandatory value missing"},
        WalkCase{"ParentWithRepeatedChild",
                 {"/p", "/child", "a", "/child", "b", "/x"},
                 0,
                 "p[child=a@2,child=b@4] x"},
        WalkCase{"ChildWithoutParentEndsWith87",
                 {"/child", "/x"},
                 87,
                 "",
                 "ERRR Child-switch without parent detected"},
        WalkCase{"OtherMomentSkipsSwitchAndValue", {"/show", "file", "rest"}, 0, "?rest@3"},
        WalkCase{"OtherMomentMandatoryWithoutValueEndsWalk",
                 {"/show"},
                 160,
                 "",
                 "ERRR Mandatory value missing"},
        WalkCase{"EmptyValueIsHandledAgainAsParameter", {"/opt", ""}, 0, "opt= ?@2"},
        WalkCase{"QuotedEmptyValueIsHandledAgain", {"/opt", "\"\""}, 0, "opt= ?\"\"@2"},
        WalkCase{"ValidationFailureEndsWith160",
                 {"/bad", "/x"},
                 160,
                 "",
                 "ERRR Commandline arguments invalid for parameter:\"bad\""},
        WalkCase{"UnusedOptionalValueBecomesParameter",
                 {"/skipopt", "foo", "/x"},
                 0,
                 "skipopt ?foo@2 x"},
        WalkCase{"NonCriticalErrorGoesOn", {"/soft", "/x"}, 0, "soft x", "ERRR soft failure"},
        WalkCase{"EveryNameOfAListIsRegistered", {"/alias2", "-ALIAS1"}, 0, "alias2 alias1"}),
    [](const auto& info) { return std::string(info.param.name); });

class ParserEvents : public TCommandLineFixture
{
};

// The unknown-parameter handler serves only the walk it was set for. The first walk reports plain
// and ends with 160 at /val; the second walk over plain alone returns 0 without calling the
// handler again.
TEST_F(ParserEvents, UnknownEventServesOneWalkEvenWhenItEndsCritically)
{
    SetArguments({"plain", "/val"});
    const auto parser = TQuorCommandLineParser::GetInstance();
    // An empty callback is accepted; only the missing mandatory value matters here.
    parser->RegisterCmdLineSwitch(QStringLiteral("val"), {}, TTimeMoments{tmCreate}, veYes, true);
    QStringList seen;
    parser->SetOnParameterNotKnown([&seen](const QString& pParameter, int) { seen << pParameter; });

    EXPECT_EQ(parser->FireMoment(tmCreate), 160);
    EXPECT_EQ(seen, QStringList{QStringLiteral("plain")});
    SetArguments({"plain"});
    EXPECT_EQ(parser->FireMoment(tmCreate), 0);
    EXPECT_EQ(seen.size(), 1);
}

// An existing folder and an existing file go to their own events with their positions, while a
// name that does not exist becomes an unknown parameter.
TEST_F(ParserEvents, FilesAndFoldersGoToTheirEvents)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("orders.xml"));
    // Opening for writing creates the empty file, so it exists when the walk tests it.
    QFile(file).open(QIODevice::WriteOnly);
    SetArguments({dir.path(), file, "missing.xml"});
    const auto parser = TQuorCommandLineParser::GetInstance();
    QStringList seen;
    parser->SetOnFolderFound(
        [&](const QString& p, int i) { seen << QStringLiteral("dir%1").arg(i); });
    parser->SetOnFileFound(
        [&](const QString& p, int i) { seen << QStringLiteral("file%1").arg(i); });
    parser->SetOnParameterNotKnown(
        [&](const QString& p, int i) { seen << QStringLiteral("unknown%1").arg(i); });

    EXPECT_EQ(parser->FireMoment(tmCreate), 0);
    EXPECT_EQ(seen.join(u' ').toStdString(), "dir1 file2 unknown3");
    // The folder and file events stay for the next walk.
    seen.clear();
    // The second walk shows the folder and file handlers were kept while the unknown handler was
    // not.
    parser->FireMoment(tmCreate);
    EXPECT_EQ(seen.join(u' ').toStdString(), "dir1 file2");
}

TEST_F(ParserEvents, WalkStateDoesNotOutliveTheWalk)
{
    // The child takes a mandatory value, a, so p is followed by exactly one child.
    SetArguments({"/p", "/child", "a"});
    const auto parser = TQuorCommandLineParser::GetInstance();
    int children = -1;
    parser->RegisterCmdLineSwitch(
        QStringLiteral("p"),
        [&](const ICommandLineItemPtr& pItem) { children = int(pItem->GetChildren().size()); },
        TTimeMoments{tmCreate}, veNo, true);
    parser->RegisterCmdLineSwitch(QStringLiteral("child"), {}, TTimeMoments{tmCreate}, veYes,
                                  false);
    // Two walks in a row; the callback keeps the count of the last one.
    parser->FireMoment(tmCreate);
    parser->FireMoment(tmCreate);
    // A second walk that reused the first walk's positions would see a repeated child.
    EXPECT_EQ(children, 1);
}

// A rejection thrown by a callback and a missing value both become ERRR lines, in the order they
// occur. Only the missing value makes the walk return 160.
TEST_F(ParserEvents, RejectionsAreLoggedAsErrors)
{
    SetArguments({"/soft", "/val"});
    const auto parser = TQuorCommandLineParser::GetInstance();
    parser->RegisterCmdLineSwitch(
        QStringLiteral("soft"),
        [](const ICommandLineItemPtr&) {
            throw ECommandLineParserException(QStringLiteral("soft failure"));
        },
        TTimeMoments{tmCreate}, veNo, true);
    parser->RegisterCmdLineSwitch(QStringLiteral("val"), {}, TTimeMoments{tmCreate}, veYes, true);
    EXPECT_EQ(parser->FireMoment(tmCreate), 160);
    EXPECT_EQ(log->lines, (QStringList{QStringLiteral("ERRR soft failure"),
                                       QStringLiteral("ERRR Mandatory value missing")}));
}

class ParserInitialize : public TCommandLineFixture
{
};

TEST_F(ParserInitialize, EveryOccurrenceActsAtRegistration)
{
    // Both occurrences of init are acted on, including the second one written -INIT, although
    // FireMoment is never called.
    SetArguments({"/init", "one", "/other", "-INIT", "two"});
    QStringList values;
    // For a tmInitialize switch the callback runs inside this registration, once per occurrence
    // and in argument order.
    TQuorCommandLineParser::GetInstance()->RegisterCmdLineSwitch(
        QStringLiteral("init"),
        [&](const ICommandLineItemPtr& pItem) { values << pItem->GetValue(); },
        TTimeMoments{tmInitialize}, veYes, true);
    EXPECT_EQ(values.join(u',').toStdString(), "one,two");
    EXPECT_EQ(TExitCode::Get(), 0);
}

// In the tmInitialize moment, a switch registered with false as its last argument is refused. Its
// callback never runs, the exit code becomes 87 and the error names the moment.
TEST_F(ParserInitialize, NonParentSetsExitCode87)
{
    SetArguments({"/init"});
    bool ran = false;
    TQuorCommandLineParser::GetInstance()->RegisterCmdLineSwitch(
        QStringLiteral("init"), [&](const ICommandLineItemPtr&) { ran = true; },
        TTimeMoments{tmInitialize}, veNo, false);
    EXPECT_FALSE(ran);
    EXPECT_EQ(TExitCode::Get(), 87);
    EXPECT_EQ(log->lines.filter(QStringLiteral("ERRR")),
              QStringList{QStringLiteral(
                  "ERRR Child-switches are not allowed in TimeMoment tmInitialize")});
}

// A tmFinalize switch waits until the singleton is released; registration alone does not run it.
TEST_F(ParserInitialize, FinalizeRunsWhenTheParserIsReleased)
{
    SetArguments({"/bye"});
    bool ran = false;
    TQuorCommandLineParser::GetInstance()->RegisterCmdLineSwitch(
        QStringLiteral("bye"), [&](const ICommandLineItemPtr&) { ran = true; },
        TTimeMoments{tmFinalize}, veNo, true);
    EXPECT_FALSE(ran);
    TQuorCommandLineParser::ReleaseInstance();
    EXPECT_TRUE(ran);
}
} // namespace
