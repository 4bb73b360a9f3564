// The trash, and the file operation of the base library that deletes into it.
#include "system/shell/TQuorTrash.h"

#include "core/utils/TQuorFileOperation.h"

#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
// ASSERT_TRUE only returns from this helper, so a failed open still lets the calling test go on.
void WriteFile(const QString& pPath, const QByteArray& pContent)
{
    QFile file(pPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(pContent);
}

QByteArray ReadFile(const QString& pPath)
{
    QFile file(pPath);
    // A file that is missing or unreadable reads as empty, so it can never equal real content.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each test works in a folder of the temporary HOME and starts with an empty trash.
class Trash : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The trash must lie under the test HOME before it is deleted. Otherwise the next line
        // could wipe a trash outside the test.
        ASSERT_TRUE(TQuorTrash::TrashDir().startsWith(TTestEnvironment::Home()));
        TTestEnvironment::RemoveTree(TQuorTrash::TrashDir());
        fWork = TTestEnvironment::Home() + "/work";
        TTestEnvironment::RemoveTree(fWork);
        QDir().mkpath(fWork);
    }

    QString TrashedFile(const QString& pName) const
    {
        // Trashed entries are kept under files/, and each has a matching info/<name>.trashinfo
        // file.
        return TQuorTrash::TrashDir() + "/files/" + pName;
    }
    QByteArray TrashInfo(const QString& pName) const
    {
        return ReadFile(TQuorTrash::TrashDir() + "/info/" + pName + ".trashinfo");
    }

    QString fWork;
};

TEST_F(Trash, FileMovesWithItsInfo)
{
    const QString path = fWork + "/Überweisung 1.xml";
    WriteFile(path, "payload");
    QString name;
    // 0 means success. The second argument receives the name the entry got inside the trash.
    ASSERT_EQ(TQuorTrash::MoveToTrash(path, &name), 0u);
    EXPECT_EQ(name, "Überweisung 1.xml");
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(ReadFile(TrashedFile(name)), "payload");

    const QString info = QString::fromUtf8(TrashInfo(name));
    // The info file must be exactly a header, a Path line and a DeletionDate with seconds and no
    // time zone, each line ending in a newline.
    const QRegularExpression layout(
        "^\\[Trash Info\\]\nPath=(.*)\nDeletionDate=\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\n$");
    const auto match = layout.match(info);
    ASSERT_TRUE(match.hasMatch()) << info.toStdString();
    // Path holds the original absolute path, percent-encoded except for "/".
    EXPECT_EQ(match.captured(1).toStdString(), QUrl::toPercentEncoding(path, "/").toStdString());
    // The Ü is encoded as its two UTF-8 bytes and the space as %20.
    EXPECT_TRUE(match.captured(1).contains("%C3%9Cberweisung%201.xml"));
}

TEST_F(Trash, SameNameGetsAUniqueTrashName)
{
    const QString path = fWork + "/export.tar.gz";
    WriteFile(path, "first");
    QString first;
    ASSERT_EQ(TQuorTrash::MoveToTrash(path, &first), 0u);
    WriteFile(path, "second");
    QString second;
    ASSERT_EQ(TQuorTrash::MoveToTrash(path, &second), 0u);
    EXPECT_EQ(first, "export.tar.gz");
    // On a name clash, ".2" goes before the first dot, so the whole double extension stays:
    // export.tar.gz becomes export.2.tar.gz.
    EXPECT_EQ(second, "export.2.tar.gz");
    EXPECT_EQ(ReadFile(TrashedFile(first)), "first");
    EXPECT_EQ(ReadFile(TrashedFile(second)), "second");
    EXPECT_FALSE(TrashInfo(second).isEmpty());
}

TEST_F(Trash, FolderAndLinkGoWhole)
{
    QDir().mkpath(fWork + "/folder/sub");
    WriteFile(fWork + "/folder/sub/a.txt", "a");
    WriteFile(fWork + "/target.txt", "target");
    ASSERT_TRUE(QFile::link(fWork + "/target.txt", fWork + "/link"));

    ASSERT_EQ(TQuorTrash::MoveToTrash(fWork + "/folder"), 0u);
    // A folder is moved with its whole tree, and its inner paths stay under the trashed name.
    EXPECT_EQ(ReadFile(TrashedFile("folder/sub/a.txt")), "a");

    ASSERT_EQ(TQuorTrash::MoveToTrash(fWork + "/link"), 0u);
    // The link itself is moved as a link. Its target stays where it was with its content.
    EXPECT_TRUE(QFileInfo(TrashedFile("link")).isSymLink());
    EXPECT_EQ(ReadFile(fWork + "/target.txt"), "target");
}

TEST_F(Trash, RefusesMissingEntriesAndTheTrashItself)
{
    // A missing entry returns 2.
    EXPECT_EQ(TQuorTrash::MoveToTrash(fWork + "/missing"), 2u);
    // An empty path, the trash folder itself, and HOME (which contains the trash) all return 87.
    // No info file is written for any of them.
    EXPECT_EQ(TQuorTrash::MoveToTrash(QString()), 87u);
    QDir().mkpath(TQuorTrash::TrashDir() + "/files");
    EXPECT_EQ(TQuorTrash::MoveToTrash(TQuorTrash::TrashDir()), 87u);
    EXPECT_EQ(TQuorTrash::MoveToTrash(TTestEnvironment::Home()), 87u);
    EXPECT_TRUE(QDir(TQuorTrash::TrashDir() + "/info").isEmpty());
}

TEST_F(Trash, OtherFileSystemIsCopiedThenRemoved)
{
    struct stat home
    {
    };
    struct stat shm
    {
    };
    // The test is skipped unless /dev/shm exists and is on a different device from the work
    // folder.
    if (stat("/dev/shm", &shm) != 0 || stat(QFile::encodeName(fWork).constData(), &home) != 0 ||
        shm.st_dev == home.st_dev)
        GTEST_SKIP() << "no second file system to trash from";
    QTemporaryDir other("/dev/shm/remitra-trash-XXXXXX");
    ASSERT_TRUE(other.isValid());
    QDir().mkpath(other.path() + "/tree/sub");
    WriteFile(other.path() + "/tree/sub/b.txt", "b");
    QString name;
    // Across devices the tree is copied into the trash and then the source is removed, so the
    // source no longer exists afterwards.
    ASSERT_EQ(TQuorTrash::MoveToTrash(other.path() + "/tree", &name), 0u);
    EXPECT_FALSE(QFile::exists(other.path() + "/tree"));
    EXPECT_EQ(ReadFile(TrashedFile(name + "/sub/b.txt")), "b");
}

TEST_F(Trash, FileOperationDeletesToTrashOrForGood)
{
    WriteFile(fWork + "/undoable.txt", "u");
    WriteFile(fWork + "/gone.txt", "g");

    TQuorFileOperation toTrash;
    toTrash.SetSourceFiles({fWork + "/undoable.txt"});
    toTrash.SetOperation(otDelete);
    // soAllowUndo sends the file to the trash instead of deleting it.
    toTrash.SetOptions({soAllowUndo, soNoConfirmation, soNoErrorUI, soSilent});
    EXPECT_TRUE(toTrash.Execute());
    EXPECT_FALSE(toTrash.OperationAborted());
    EXPECT_EQ(toTrash.LastErrorCode(), 0u);
    EXPECT_EQ(ReadFile(TrashedFile("undoable.txt")), "u");

    TQuorFileOperation forGood;
    forGood.SetSourceFiles({fWork + "/gone.txt"});
    forGood.SetOperation(otDelete);
    // Without options, delete removes the file for good, and nothing shows up in the trash.
    EXPECT_TRUE(forGood.Execute());
    EXPECT_FALSE(QFile::exists(fWork + "/gone.txt"));
    EXPECT_FALSE(QFile::exists(TrashedFile("gone.txt")));

    EXPECT_FALSE(forGood.Execute()); // already gone
    // A second run on the same, now missing, source fails with 2.
    EXPECT_EQ(forGood.LastErrorCode(), 2u);
}

TEST_F(Trash, FileOperationWithoutDestinationNeedsTheShell)
{
    WriteFile(fWork + "/kept.txt", "k");
    TQuorFileOperation copy;
    copy.SetSourceFiles({fWork + "/kept.txt"});
    copy.SetOperation(otCopy);
    // A copy with no destination set fails with 50 and leaves the source alone.
    EXPECT_FALSE(copy.Execute());
    EXPECT_EQ(copy.LastErrorCode(), 50u);
    EXPECT_TRUE(QFile::exists(fWork + "/kept.txt"));
}

// Stands in for the shell controls' implementation: reports an abort.
class TAbortingService : public IQuorFileOperationService
{
public:
    // Records the sources it was handed and returns false, aborted, 1223. The test reads these
    // back as Execute's result, OperationAborted and LastErrorCode.
    TQuorFileOperationResult Execute(const TQuorFileOperation& pOperation) override
    {
        fSeen = pOperation.SourceFiles();
        return {false, true, 1223};
    }
    QStringList fSeen;
};

TEST_F(Trash, InstalledServiceTakesOver)
{
    auto service = std::make_shared<TAbortingService>();
    TQuorFileOperation::SetService(service);
    TQuorFileOperation operation;
    operation.SetSourceFiles({"/nowhere"});
    operation.SetOperation(otDelete);
    EXPECT_FALSE(operation.Execute());
    EXPECT_TRUE(operation.OperationAborted());
    EXPECT_EQ(operation.LastErrorCode(), 1223u);
    EXPECT_EQ(service->fSeen, QStringList{"/nowhere"});
    // The service is set for the whole process. Clearing it gives later tests the built-in
    // behaviour again.
    TQuorFileOperation::SetService(nullptr);
}

TEST(FileOperationSources, SortedWithoutDuplicatesAndWithoutTrailingAsterisk)
{
    TQuorFileOperation operation;
    operation.SetSourceFiles({"/data/b.txt", "/data/A.txt", "/data/a.TXT", "/data/ordner/*", "*"});
    EXPECT_EQ(operation.SourceFiles(),
              QStringList({"*", "/data/A.txt", "/data/b.txt", "/data/ordner"}));
}

TEST_F(Trash, DeletionRefusesTheRootAndSystemFolders)
{
    // One protected path among the sources makes the whole operation fail with 5. Protected paths
    // include "/etc/" with a trailing slash and the empty string.
    for (const QString& path : {QString("/"), QString("/usr"), QString("/etc/"), QString(""),
                                QDir::homePath(), QString("/proc")})
    {
        TQuorFileOperation operation;
        operation.SetSourceFiles({fWork + "/harmless.txt", path});
        operation.SetOperation(otDelete);
        EXPECT_FALSE(operation.Execute()) << path.toStdString();
        EXPECT_EQ(operation.LastErrorCode(), 5u) << path.toStdString();
    }
    // A folder below HOME is not protected, even though HOME itself is.
    EXPECT_FALSE(TQuorFileOperation::IsProtectedPath(fWork));
}
} // namespace
