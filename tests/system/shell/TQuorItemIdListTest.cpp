/*
 * Tests TQuorItemIdList, the item id list of the shell namespace: parsing paths and shown names,
 * fragments and parents, equality, special folders, mounted shares and symbolic links. Each test
 * gets a fresh temporary folder containing sub/deeper and an empty sub/file.txt. In these tests
 * Parse never returns null; a path that cannot be resolved comes back as an invalid list that
 * still keeps its path.
 */
#include "system/shell/TQuorItemIdList.h"

#include "core/errors/Exceptions.h"
#include "core/errors/SysUtilsExceptions.h"
#include "core/paths/Nodewalk.h"
#include "core/paths/TMountTable.h"
#include "system/shell/ENodewalkError.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{
class ItemIdListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fFolder.isValid());
        QDir(fFolder.path()).mkpath("sub/deeper");
        // Opening for writing creates the empty file, and the temporary QFile closes it at the end
        // of the statement.
        QFile(fFolder.path() + "/sub/file.txt").open(QIODevice::WriteOnly);
    }
    QString Folder() const { return fFolder.path(); }

    QTemporaryDir fFolder;
};

TEST_F(ItemIdListTest, ParseOfPathsAndNames)
{
    const IItemIdListPtr empty = TQuorItemIdList::Parse(QString());
    // An empty string gives an invalid list with an empty path, not null.
    EXPECT_TRUE(empty->IsInvalid());
    EXPECT_EQ(empty->Path(), "");

    EXPECT_TRUE(TQuorItemIdList::Parse("//*")->IsSpecialFolder(SF_NETWORK));

    const IItemIdListPtr missingShare = TQuorItemIdList::Parse("//nosuchserver/share/");
    EXPECT_TRUE(missingShare->IsInvalid());
    // The trailing slash is dropped from the path kept by the unresolvable share.
    EXPECT_EQ(missingShare->Path(), "//nosuchserver/share");

    const IItemIdListPtr file = TQuorItemIdList::Parse(Folder() + "/sub/file.txt");
    EXPECT_FALSE(file->IsInvalid());
    EXPECT_EQ(file->Path(), Folder() + "/sub/file.txt");
    EXPECT_EQ(file->Name(), "file.txt");
    EXPECT_FALSE(file->IsFolder());
    // A plain file carries iaStream.
    EXPECT_TRUE(file->HasAttributes(iaStream));
    EXPECT_TRUE(TQuorItemIdList::Parse(Folder() + "/sub")->IsFolder());

    const IItemIdListPtr missing = TQuorItemIdList::Parse("/no/such/thing");
    EXPECT_TRUE(missing->IsInvalid());
    // A missing path has no display name but keeps its path.
    EXPECT_EQ(missing->DisplayName(dnfNormal), "");
    EXPECT_EQ(missing->Path(), "/no/such/thing");
}

TEST_F(ItemIdListTest, ParseOfShownNameFindsSpecialFolderAndChild)
{
    const IItemIdListPtr computer = TQuorItemIdList::Parse("Computer");
    EXPECT_TRUE(computer->IsSpecialFolder(SF_DRIVES));
    // Computer has no path. A path below it, lower-case and without the leading slash, still
    // resolves to the real folder.
    EXPECT_EQ(computer->Path(), "");
    const IItemIdListPtr below = TQuorItemIdList::Parse("computer/" + QDir::tempPath().mid(1));
    EXPECT_EQ(below->Path(), QDir::tempPath());
    EXPECT_TRUE(TQuorItemIdList::Parse("Papierkorb")->IsSpecialFolder(SF_BITBUCKET));
    // A path below an unknown shown name is invalid.
    EXPECT_TRUE(TQuorItemIdList::Parse("Nirgendwo/x")->IsInvalid());
}

TEST_F(ItemIdListTest, FragmentsParentsAndLastParts)
{
    const IItemIdListPtr deeper = TQuorItemIdList::Parse(Folder() + "/sub/deeper");
    const int depth = deeper->Depth();
    // A start list of length 0 is the desktop; a length past the depth is clipped, and a negative
    // one is an argument error.
    EXPECT_EQ(deeper->GetStartItemIdList(0)->Depth(), 0);
    EXPECT_TRUE(deeper->GetStartItemIdList(0)->Equals(
        TQuorItemIdList::CreateForSpecialFolder(SF_DESKTOP), ilcDisplay));
    EXPECT_EQ(deeper->GetStartItemIdList(depth + 5)->Depth(), depth);
    EXPECT_THROW(deeper->GetStartItemIdList(-1), EInvalidArgument);
    EXPECT_EQ(deeper->GetParent()->Path(), Folder() + "/sub");
    // The desktop has no parent.
    EXPECT_THROW(TQuorItemIdList::CreateForSpecialFolder(SF_DESKTOP)->GetParent(), ENodewalkError);

    // GetLastPart gives a relative one-item list, and appending it to the parent reproduces the
    // original exactly.
    const IItemIdListPtr last = deeper->GetLastPart();
    EXPECT_EQ(last->Depth(), 1);
    EXPECT_FALSE(last->IsAbsolute());
    EXPECT_TRUE(deeper->IsAbsolute());
    EXPECT_TRUE(deeper->GetParent()->Concat(last)->Equals(deeper, ilcExact));
    EXPECT_TRUE(deeper->GetParent()->IsParentOf(deeper));
    // IsParentOf works in one direction only.
    EXPECT_FALSE(deeper->IsParentOf(deeper->GetParent()));
}

TEST_F(ItemIdListTest, EqualityByPathIgnoresOneTrailingDelimiter)
{
    const IItemIdListPtr a = TQuorItemIdList::Create(Folder() + "/sub");
    const IItemIdListPtr b = TQuorItemIdList::Create(Folder() + "/sub/");
    EXPECT_TRUE(a->Equals(b, ilcDisplay));
    EXPECT_FALSE(a->Equals(TQuorItemIdList::Create(Folder() + "/sub/deeper"), ilcDisplay));
    EXPECT_FALSE(a->Equals(nullptr, ilcDisplay));
    // CompareTo returns -1 for null.
    EXPECT_EQ(a->CompareTo(nullptr, ilcDisplay), -1);
}

TEST_F(ItemIdListTest, SpecialFoldersAreRecognisedAndNamed)
{
    // The reset makes the documents path be looked up fresh in this test.
    TQuorItemIdList::ResetSpecialFolderCache();
    ASSERT_TRUE(QDir().mkpath(GetSpecialFolderPath(SF_PERSONAL)));
    const IItemIdListPtr documents = TQuorItemIdList::Parse(GetSpecialFolderPath(SF_PERSONAL));
    EXPECT_EQ(documents->SpecialFolder(), SF_PERSONAL);
    EXPECT_TRUE(documents->IsSpecialFolder(SF_PERSONAL));
    // Any ordinary folder reports SF_FILESYSTEMFOLDER.
    EXPECT_EQ(TQuorItemIdList::Parse(Folder())->SpecialFolder(), SF_FILESYSTEMFOLDER);
    EXPECT_EQ(TQuorItemIdList::CreateForSpecialFolder(SF_DRIVES)->DisplayName(dnfNormal),
              "Computer");
    EXPECT_TRUE(
        TQuorItemIdList::CreateForSpecialFolder("papierkorb")->IsSpecialFolder(SF_BITBUCKET));
    EXPECT_EQ(TQuorItemIdList::CreateForSpecialFolder("no such folder"), nullptr);
    // Quick access and links compare equal.
    EXPECT_EQ(TQuorItemIdList::CreateForSpecialFolder(SF_QUICKACCESS),
              TQuorItemIdList::CreateForSpecialFolder(SF_LINKS));
    const IItemIdListPtr cookies = TQuorItemIdList::CreateForSpecialFolder(SF_COOKIES);
    // A special folder without a path is invalid but still knows its id.
    EXPECT_TRUE(cookies->IsInvalid());
    EXPECT_EQ(cookies->SpecialFolder(), SF_COOKIES);
    EXPECT_TRUE(TQuorItemIdList::CreateForSpecialFolder(SF_NETWORK)->IsSlow());
}

TEST_F(ItemIdListTest, MountedSharesBelongToTheNetworkFolder)
{
    QFile mounts(Folder() + "/mounts");
    ASSERT_TRUE(mounts.open(QIODevice::WriteOnly));
    // The share is mounted onto the test folder, so paths below the share lead to its real files.
    mounts.write(QByteArray("//fileserver/daten ") + Folder().toUtf8() + " cifs rw 0 0\n");
    mounts.close();
    TMountTable::SetSourceFile(mounts.fileName());

    const IItemIdListPtr file = TQuorItemIdList::Parse("//fileserver/daten/sub/file.txt");
    EXPECT_FALSE(file->IsInvalid());
    // Such paths keep their network form and count as network lists.
    EXPECT_TRUE(TQuorItemIdList::IsNetworkPidl(file));
    EXPECT_EQ(file->Path(), "//fileserver/daten/sub/file.txt");
    const IItemIdListPtr server = TQuorItemIdList::Parse("//fileserver");
    EXPECT_EQ(server->Path(), "//fileserver");
    // Another share of the same server is invalid because it is not in the table.
    EXPECT_TRUE(TQuorItemIdList::Parse("//fileserver/other")->IsInvalid());
    // Clears the source so later tests do not see this table.
    TMountTable::SetSourceFile(QString());
}

TEST_F(ItemIdListTest, SymbolicLinksLeadToTheirTarget)
{
    ASSERT_TRUE(QFile::link(Folder() + "/sub", Folder() + "/link"));
    const IItemIdListPtr link = TQuorItemIdList::Parse(Folder() + "/link");
    EXPECT_TRUE(link->HasAttributes(iaLink));
    // A link leads to its target's path, and a non-link returns itself as its target.
    EXPECT_EQ(link->LinkTarget()->Path(), Folder() + "/sub");
    const IItemIdListPtr plain = TQuorItemIdList::Parse(Folder() + "/sub");
    EXPECT_EQ(plain->LinkTarget(), plain);
}
} // namespace
