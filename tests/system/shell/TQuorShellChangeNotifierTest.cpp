/*
 * Tests the change notifier in two ways. Real sh scripts change the work folder and their reports
 * come in through the event loop. HandleShellEvent is also called directly for same-name renames,
 * folder updates, drive-removal throttling and objects without a path. SetUp sends every OnChange
 * call into fReports and makes the notifier read time from fNow, so a test moves the clock by
 * adding to fNow. The mount tests set the mount table with UseMountTable and then call Loaded or
 * CheckMounts.
 */
#include "system/shell/TQuorShellChangeNotifier.h"

#include "ShellTestHome.h"
#include "core/errors/SysUtilsExceptions.h"
#include "system/shell/TNamespaceProvider.h"
#include "tests/support/WaitUntil.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>

#include <gtest/gtest.h>

namespace
{
// One OnChange call as it was recorded. The defaulted == lets EXPECT_EQ compare whole lists of
// reports, including their order.
struct TReport
{
    TNotificationEvent event;
    QString path1;
    QString path2;
    bool operator==(const TReport&) const = default;
};

// gtest finds this printer by argument-dependent lookup, so a failed comparison shows each report
// as its event number and both paths.
void PrintTo(const TReport& pReport, std::ostream* pStream)
{
    *pStream << int(pReport.event) << " " << pReport.path1.toStdString() << " "
             << pReport.path2.toStdString();
}

class ChangeNotifierTest : public ShellTestHome
{
protected:
    void SetUp() override
    {
        ShellTestHome::SetUp();
        // Reports are appended in the order they arrive, which is why the tests can check order as
        // well as content.
        fNotifier.OnChange = [this](TQuorShellChangeNotifier*, TNotificationEvent pEvent,
                                    const QString& pPath1, const QString& pPath2) {
            fReports.append({pEvent, pPath1, pPath2});
        };
        // All time-based checks in the notifier read this clock. It starts at 100000 and moves
        // only when a test adds to fNow.
        fNotifier.SetTickSource([this] { return fNow; });
    }

    // Runs the event loop until pCount reports came.
    void WaitFor(qsizetype pCount)
    {
        // pCount is a running total of all reports so far, not a count since the last wait.
        RunEventsUntil([this, pCount] { return fReports.size() >= pCount; });
    }

    // sh -c runs the script in the work folder. waitForFinished(-1) has no time limit, and any
    // non-zero exit fails the test.
    void RunScript(const QString& pScript)
    {
        QProcess shell;
        shell.setWorkingDirectory(Work());
        shell.start("sh", {"-c", pScript});
        ASSERT_TRUE(shell.waitForFinished(-1));
        ASSERT_EQ(shell.exitCode(), 0);
    }

    // Gives a path in the item id list form that HandleShellEvent takes.
    static IItemIdListPtr ListOf(const QString& pPath)
    {
        return std::make_shared<TQuorItemIdList>(TNamespaceProvider::ChainOfPath(pPath));
    }

    TQuorShellChangeNotifier fNotifier;
    QList<TReport> fReports;
    qint64 fNow = 100000;
};

TEST_F(ChangeNotifierTest, AScriptsChangesArriveAsEvents)
{
    fNotifier.AddPath(Work());
    fNotifier.StartWatching();
    ASSERT_TRUE(fNotifier.IsWatching());
    // Each step waits for its reports, so that the order is the script's.
    const std::pair<const char*, int> steps[] = {
        {"echo x > a.txt", 2}, {"mv a.txt b.txt", 1},   {"mv b.txt b.txt 2>/dev/null; true", 0},
        {"mkdir Ordner", 1},   {"mv Ordner Ablage", 1}, {"echo y > Ablage/innen.txt", 2},
        {"rm b.txt", 1}};
    // Each step's count is added before waiting, so expected runs 2, 3, 3, 4, 5, 7, 8. The last
    // value matches the eight reports checked below. The mv onto itself fails, and ": true" keeps
    // the exit code at 0 so RunScript still passes. That step adds no report.
    qsizetype expected = 0;
    for (const auto& [script, reports] : steps)
    {
        RunScript(script);
        expected += reports;
        WaitFor(expected);
    }
    const QString w = Work();
    EXPECT_EQ(fReports, QList<TReport>({{neFileCreate, w + "/a.txt", ""},
                                        {neFileChange, w + "/a.txt", ""},
                                        {neFileRename, w + "/a.txt", w + "/b.txt"},
                                        {neFolderCreate, w + "/Ordner", ""},
                                        {neFolderRename, w + "/Ordner", w + "/Ablage"},
                                        {neFileCreate, w + "/Ablage/innen.txt", ""},
                                        {neFileChange, w + "/Ablage/innen.txt", ""},
                                        {neFileDelete, w + "/b.txt", ""}}));
}

// Only innen is watched, and not recursively. The outside touch and the touch made while disabled
// would come before innen/y if either were reported.
TEST_F(ChangeNotifierTest, NothingArrivesWhileDisabledOrFromOutside)
{
    QDir(Work()).mkpath("innen");
    QDir(Work()).mkpath("aussen");
    fNotifier.SetRecursive(false);
    fNotifier.AddPath(Work() + "/innen");
    fNotifier.StartWatching();
    RunScript("touch aussen/x");
    fNotifier.SetEnabled(false);
    RunScript("touch innen/x");
    fNotifier.SetEnabled(true);
    RunScript("touch innen/y");
    WaitFor(1);
    ASSERT_FALSE(fReports.isEmpty());
    // Checking the first report, not the only one, is enough to prove the two earlier changes were
    // dropped.
    EXPECT_EQ(fReports.first().path1, Work() + "/innen/y");
}

TEST_F(ChangeNotifierTest, ASameNameRenameIsNotReportedExceptForARoot)
{
    const IItemIdListPtr folder = ListOf(Work());
    // The old and new lists are the same folder, so there is nothing to report.
    fNotifier.HandleShellEvent(neFolderRename, folder, ListOf(Work()));
    EXPECT_TRUE(fReports.isEmpty());
    // The root is the exception: the same rename reported for "/" gives one report.
    fNotifier.HandleShellEvent(neFolderRename, ListOf("/"), ListOf("/"));
    EXPECT_EQ(fReports.size(), 1);
}

TEST_F(ChangeNotifierTest, AChangedFolderIsAFolderUpdateWhenAsked)
{
    // A file change whose path is a folder is reported as neFolderUpdate.
    fNotifier.HandleShellEvent(neFileChange, ListOf(Work()), nullptr);
    ASSERT_EQ(fReports.size(), 1);
    EXPECT_EQ(fReports.first().event, neFolderUpdate);
    // Once neFolderUpdate is taken out of the filter, the same call adds nothing, so the count
    // stays at 1.
    fNotifier.SetEventFilter(DefaultNotificationEvents & ~NotificationEvent(neFolderUpdate));
    fNotifier.HandleShellEvent(neFileChange, ListOf(Work()), nullptr);
    EXPECT_EQ(fReports.size(), 1);
}

TEST_F(ChangeNotifierTest, ARemovedDriveIsReportedOnceIn3Seconds)
{
    const QString drive = Work() + "/usb";
    fNotifier.HandleShellEvent(neDriveRemove, ListOf(drive), nullptr);
    // At 102999, 2999 ms after the first report, a second removal of the same drive is dropped.
    fNow += 2999;
    fNotifier.HandleShellEvent(neDriveRemove, ListOf(drive), nullptr);
    EXPECT_EQ(fReports.size(), 1);
    // At 105999 the removal is reported again.
    fNow += 3000;
    fNotifier.HandleShellEvent(neDriveRemove, ListOf(drive), nullptr);
    EXPECT_EQ(fReports.size(), 2);
    // Another report in between ends the wait.
    fNotifier.HandleShellEvent(neFileCreate, ListOf(Work()), nullptr);
    // The file create just before it means this removal is reported even though no time has
    // passed.
    fNotifier.HandleShellEvent(neDriveRemove, ListOf(drive), nullptr);
    EXPECT_EQ(fReports.size(), 4);
}

TEST_F(ChangeNotifierTest, MountChangesAreDrivesAddedAndRemoved)
{
    // With an empty mount table, Loaded leaves only the default watch, "Computer".
    UseMountTable("");
    fNotifier.Loaded();
    EXPECT_EQ(fNotifier.Directories(), QStringList({"Computer"}));
    UseMountTable("/dev/sdb1 " + Work().toUtf8() + " vfat rw 0 0\n");
    // A new line in the mount table gives neDriveAdd, and its removal gives neDriveRemove, both
    // with the mount point as path1. The third check, 100 ms later with the table unchanged, adds
    // nothing.
    fNotifier.CheckMounts();
    UseMountTable("");
    fNotifier.CheckMounts();
    fNow += 100;
    fNotifier.CheckMounts();
    EXPECT_EQ(fReports, QList<TReport>({{neDriveAdd, Work(), ""}, {neDriveRemove, Work(), ""}}));

    // A folder of the program's own replaces the default watch.
    fNotifier.AddPath(Work());
    // AddPath replaces the default "Computer" watch instead of adding to it.
    EXPECT_EQ(fNotifier.Directories(), QStringList({Work()}));
}

TEST_F(ChangeNotifierTest, ObjectsWithoutPathReachOnlyTheListEvent)
{
    int listEvents = 0;
    fNotifier.OnChangePIDL = [&](TQuorShellChangeNotifier*, TNotificationEvent,
                                 const IItemIdListPtr&, const IItemIdListPtr&) { ++listEvents; };
    // The recycle bin special folder has no file path. Only the item id list callback fires, and
    // OnChange is never called.
    fNotifier.HandleShellEvent(neFileCreate, TQuorItemIdList::CreateForSpecialFolder(SF_BITBUCKET),
                               nullptr);
    EXPECT_TRUE(fReports.isEmpty());
    EXPECT_EQ(listEvents, 1);
}

TEST_F(ChangeNotifierTest, NilListsAreRefusedAndInvalidOnesIgnored)
{
    // A null list throws. A list for a path that does not exist is accepted without error but adds
    // no directory.
    EXPECT_THROW(fNotifier.AddItemIdList(nullptr, true, 0), EInvalidArgument);
    fNotifier.AddItemIdList(TQuorItemIdList::Parse(Work() + "/fehlt"), true, 0);
    EXPECT_TRUE(fNotifier.Directories().isEmpty());
}
} // namespace
