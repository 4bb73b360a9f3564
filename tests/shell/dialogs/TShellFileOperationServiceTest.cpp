/*
 * Tests TShellFileOperationService through TQuorFileOperation: copy, move, rename and delete.
 * Questions, errors and replace answers go through a scripted dialog service, set with Answer
 * before each operation. SetUp builds a source tree, quelle, whose brief.txt collides with one in
 * ziel. Each test reads Execute, OperationAborted, LastErrorCode, the files left behind and the
 * trash folder. A progress factory can be swapped in to watch, or cancel, the steps of an
 * operation.
 */
#include "shell/dialogs/TShellFileOperationService.h"

#include "core/utils/IQuorProgressControl.h"
#include "core/utils/TDialog.h"
#include "core/utils/TScriptedDialogService.h"
#include "system/shell/TQuorTrash.h"
#include "tests/system/shell/ShellTestHome.h"

#include <gtest/gtest.h>

namespace
{
class ShellFileOperationTest : public ShellTestHome
{
protected:
    void SetUp() override
    {
        ShellTestHome::SetUp();
        TDialog::SetService(fDialogs);
        // Every TQuorFileOperation of these tests runs through this service. TearDown sets it back
        // to null.
        TQuorFileOperation::SetService(std::make_shared<TShellFileOperationService>());
        WriteFile(Work() + "/quelle/brief.txt", "neu");
        WriteFile(Work() + "/quelle/ablage/a.txt", "a");
        WriteFile(Work() + "/ziel/brief.txt", "alt");
    }
    void TearDown() override
    {
        TQuorFileOperation::SetService(nullptr);
        TDialog::SetService(nullptr);
        ShellTestHome::TearDown();
    }

    // Options default to empty, so confirmations and error messages are shown through the scripted
    // service.
    TQuorFileOperation Operation(TQuorOperationType pType, const QStringList& pSources,
                                 const QString& pDestination, TQuorShowOptions pOptions = {})
    {
        TQuorFileOperation operation;
        operation.SetOperation(pType);
        operation.SetSourceFiles(pSources);
        operation.SetDestination(pDestination);
        operation.SetOptions(pOptions);
        return operation;
    }

    std::shared_ptr<TScriptedDialogService> fDialogs = std::make_shared<TScriptedDialogService>();
};

// soRenameCollision keeps the existing ziel/brief.txt and writes the new file as brief (2).txt.
// The copy leaves the source in place and asks nothing.
TEST_F(ShellFileOperationTest, CopiesFilesAndTreesAndRenamesOnCollision)
{
    auto copy = Operation(otCopy, {Work() + "/quelle/brief.txt", Work() + "/quelle/ablage"},
                          Work() + "/ziel", {soRenameCollision});
    ASSERT_TRUE(copy.Execute());
    EXPECT_EQ(Read(Work() + "/ziel/brief.txt"), "alt");
    EXPECT_EQ(Read(Work() + "/ziel/brief (2).txt"), "neu");
    EXPECT_EQ(Read(Work() + "/ziel/ablage/a.txt"), "a");
    EXPECT_EQ(Read(Work() + "/quelle/brief.txt"), "neu");
    EXPECT_EQ(fDialogs->CallCount(), 0);
}

TEST_F(ShellFileOperationTest, ReplacingAskedFirst)
{
    // A no to the replace question keeps the target. Execute still returns true, but
    // OperationAborted is set.
    fDialogs->Answer(mrNo);
    auto keep = Operation(otCopy, {Work() + "/quelle/brief.txt"}, Work() + "/ziel");
    EXPECT_TRUE(keep.Execute());
    EXPECT_TRUE(keep.OperationAborted());
    EXPECT_EQ(Read(Work() + "/ziel/brief.txt"), "alt");

    fDialogs->Answer(mrYes);
    // With yes, the move replaces the target and removes the source without making a renamed copy.
    // Two questions were asked, one per operation.
    auto replace = Operation(otMove, {Work() + "/quelle/brief.txt"}, Work() + "/ziel");
    EXPECT_TRUE(replace.Execute());
    EXPECT_EQ(Read(Work() + "/ziel/brief.txt"), "neu");
    EXPECT_FALSE(QFile::exists(Work() + "/quelle/brief.txt"));
    EXPECT_FALSE(QFile::exists(Work() + "/ziel/brief (2).txt"));
    ASSERT_EQ(fDialogs->CallCount(), 2);
    EXPECT_EQ(fDialogs->Calls().constFirst().Text,
              "\"brief.txt\" ist bereits vorhanden. Möchten Sie es ersetzen?");
}

// Replacing a folder by one of the same name merges them: what only the target held stays, and
// what is replaced goes to the trash when undo is asked, so nothing of the user's is lost.
TEST_F(ShellFileOperationTest, ReplacingAFolderMergesAndTrashesOnlyWhatItReplaces)
{
    struct Case
    {
        const char* name;
        TQuorOperationType type;
        bool undo;
    };
    for (const Case& c : {Case{"copy with undo", otCopy, true}, Case{"move with undo", otMove, true},
                          Case{"copy without undo", otCopy, false}})
    {
        SCOPED_TRACE(c.name);
        // Written anew each round, because the previous round removed both trees and a move also
        // removes the source.
        WriteFile(Work() + "/quelle/ablage/a.txt", "a");
        WriteFile(Work() + "/quelle/ablage/unter/neu.txt", "neu");
        WriteFile(Work() + "/ziel/ablage/a.txt", "alt");
        WriteFile(Work() + "/ziel/ablage/eigen.txt", "eigen");
        WriteFile(Work() + "/ziel/ablage/unter/bleibt.txt", "bleibt");
        fDialogs->Answer(mrYes);
        auto replace = Operation(c.type, {Work() + "/quelle/ablage"}, Work() + "/ziel",
                                 c.undo ? TQuorShowOptions{soAllowUndo} : TQuorShowOptions{});
        ASSERT_TRUE(replace.Execute());
        EXPECT_EQ(fDialogs->Calls().constLast().Text,
                  "\"ablage\" ist bereits vorhanden. Möchten Sie es ersetzen?");
        EXPECT_EQ(Read(Work() + "/ziel/ablage/a.txt"), "a");
        EXPECT_EQ(Read(Work() + "/ziel/ablage/eigen.txt"), "eigen");
        EXPECT_EQ(Read(Work() + "/ziel/ablage/unter/bleibt.txt"), "bleibt");
        EXPECT_EQ(Read(Work() + "/ziel/ablage/unter/neu.txt"), "neu");
        // No staging copy is left behind.
        EXPECT_EQ(QDir(Work() + "/ziel/ablage").entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                  QStringList({"a.txt", "eigen.txt", "unter"}));
        // Only a move removes the source folder.
        EXPECT_EQ(QFile::exists(Work() + "/quelle/ablage"), c.type == otCopy);
        // Only the replaced a.txt goes to the trash, and only when soAllowUndo was given.
        EXPECT_EQ(Read(TQuorTrash::TrashDir() + "/files/a.txt"),
                  c.undo ? QByteArray("alt") : QByteArray("<fehlt>"));
        // Cleared so the next round starts from the same trees and an empty trash.
        TTestEnvironment::RemoveTree(Work() + "/ziel");
        TTestEnvironment::RemoveTree(Work() + "/quelle/ablage");
        TTestEnvironment::RemoveTree(TQuorTrash::TrashDir());
    }
}

TEST_F(ShellFileOperationTest, MovesIntoANewFolderAfterAsking)
{
    fDialogs->Answer(mrYes);
    // The destination does not exist yet. After the yes, its folders are made and ablage is moved
    // inside, with one question asked.
    auto move = Operation(otMove, {Work() + "/quelle/ablage"}, Work() + "/neu/unten");
    ASSERT_TRUE(move.Execute());
    EXPECT_EQ(Read(Work() + "/neu/unten/ablage/a.txt"), "a");
    EXPECT_FALSE(QFile::exists(Work() + "/quelle/ablage"));
    EXPECT_EQ(fDialogs->CallCount(), 1);
}

TEST_F(ShellFileOperationTest, RenamesAndRefusesATakenName)
{
    // A rename's destination is a new name in the same folder. ablage already exists there, so the
    // rename fails with code 183 and no message.
    auto taken = Operation(otRename, {Work() + "/quelle/brief.txt"}, "ablage", {soNoErrorUI});
    EXPECT_FALSE(taken.Execute());
    EXPECT_EQ(taken.LastErrorCode(), 183u);

    // With soRenameCollision the file becomes ablage (2). It gets no extension because the new
    // name has none.
    auto free = Operation(otRename, {Work() + "/quelle/brief.txt"}, "ablage", {soRenameCollision});
    ASSERT_TRUE(free.Execute());
    EXPECT_EQ(Read(Work() + "/quelle/ablage (2)"), "neu");
}

TEST_F(ShellFileOperationTest, DeletesToTheTrashAfterAsking)
{
    // A no to the delete question leaves the file and makes Execute return false with
    // OperationAborted set. This differs from the refused replace above, where Execute returned
    // true.
    fDialogs->Answer(mrNo);
    auto refused = Operation(otDelete, {Work() + "/quelle/brief.txt"}, {}, {soAllowUndo});
    EXPECT_FALSE(refused.Execute());
    EXPECT_TRUE(refused.OperationAborted());
    EXPECT_TRUE(QFile::exists(Work() + "/quelle/brief.txt"));

    fDialogs->Answer(mrYes);
    // With yes and soAllowUndo, the file lands in the trash's files folder, with an info file
    // named after it.
    auto deleted = Operation(otDelete, {Work() + "/quelle/brief.txt"}, {}, {soAllowUndo});
    ASSERT_TRUE(deleted.Execute());
    EXPECT_FALSE(QFile::exists(Work() + "/quelle/brief.txt"));
    EXPECT_EQ(Read(TQuorTrash::TrashDir() + "/files/brief.txt"), "neu");
    EXPECT_TRUE(QFile::exists(TQuorTrash::TrashDir() + "/info/brief.txt.trashinfo"));
    EXPECT_EQ(fDialogs->Calls().constLast().Text,
              "Möchten Sie \"brief.txt\" in den Papierkorb verschieben?");
}

TEST_F(ShellFileOperationTest, NeverTouchesTheRootOrSystemFolders)
{
    // Deleting or moving /, /usr or /etc fails with code 5, even with soNoConfirmation.
    for (const QString& path : {QString("/"), QString("/usr"), QString("/etc")})
    {
        auto remove = Operation(otDelete, {path}, {}, {soNoConfirmation, soNoErrorUI});
        EXPECT_FALSE(remove.Execute()) << path.toStdString();
        EXPECT_EQ(remove.LastErrorCode(), 5u);
        auto move = Operation(otMove, {path}, Work() + "/ziel", {soNoConfirmation});
        EXPECT_FALSE(move.Execute()) << path.toStdString();
        EXPECT_EQ(move.LastErrorCode(), 5u);
    }
    // The refusal of a move is shown; the silenced deletions are not.
    EXPECT_EQ(fDialogs->CallCount(), 3);
    // Copying a folder into its own subfolder fails with the same code.
    auto intoItself =
        Operation(otCopy, {Work() + "/quelle"}, Work() + "/quelle/ablage", {soNoErrorUI});
    EXPECT_FALSE(intoItself.Execute());
    EXPECT_EQ(intoItself.LastErrorCode(), 5u);
}

// A progress display whose user presses Cancel after the first item.
class TCancellingProgress : public IQuorProgressControl
{
public:
    explicit TCancellingProgress(QStringList* pSteps) : fSteps(pSteps) {}
    int GetMax() const override { return fMax; }
    QString GetCaption() const override { return {}; }
    void SetMax(int pMax) override { fMax = pMax; }
    void SetCaption(const QString&) override {}
    void StepIt() override {}
    // Called once per item with its text. Setting fCancelled here lets the service stop before the
    // next item.
    void StepIt(int, const QString& pLine1, const QString&) override
    {
        *fSteps << pLine1;
        fCancelled = true;
    }
    void StepBy(int) override {}
    void Show() override {}
    void Close() override {}
    void Cancel() override { fCancelled = true; }
    bool IsCancelled() const override { return fCancelled; }

private:
    // Not owned; points to the test's list, which outlives the control.
    QStringList* fSteps;
    int fMax = 0;
    bool fCancelled = false;
};

TEST_F(ShellFileOperationTest, CancelInTheProgressStopsBeforeTheNextItem)
{
    QStringList steps;
    QString title;
    // The factory receives the operation's title and returns a new control.
    TShellFileOperationService::SetProgressFactory([&](const QString& pTitle) {
        title = pTitle;
        return std::make_unique<TCancellingProgress>(&steps);
    });
    auto copy = Operation(otCopy, {Work() + "/quelle/ablage", Work() + "/quelle/brief.txt"},
                          Work() + "/kopie", {soNoConfirmation});
    copy.SetTitle("Dateien kopieren");
    // Execute returns false with OperationAborted set. The ablage folder was copied whole before
    // the cancel, and brief.txt was never started.
    EXPECT_FALSE(copy.Execute());
    // Reset before the checks, so no later test gets this factory.
    TShellFileOperationService::SetProgressFactory(nullptr);
    EXPECT_TRUE(copy.OperationAborted());
    EXPECT_EQ(title, "Dateien kopieren");
    EXPECT_EQ(steps, QStringList{Work() + "/quelle/ablage"});
    EXPECT_TRUE(QFile::exists(Work() + "/kopie/ablage/a.txt"));
    EXPECT_FALSE(QFile::exists(Work() + "/kopie/brief.txt"));

    // Silent operations show no progress at all.
    steps.clear();
    TShellFileOperationService::SetProgressFactory(
        [&](const QString&) { return std::make_unique<TCancellingProgress>(&steps); });
    // With soSilent the factory is never called, nothing is recorded and both items are copied.
    auto silent = Operation(otCopy, {Work() + "/quelle/ablage", Work() + "/quelle/brief.txt"},
                            Work() + "/still", {soNoConfirmation, soSilent});
    EXPECT_TRUE(silent.Execute());
    TShellFileOperationService::SetProgressFactory(nullptr);
    EXPECT_TRUE(steps.isEmpty());
}
} // namespace
