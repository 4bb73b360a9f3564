/*
 * Tests TQuorPathList, a sorted list of paths without duplicates that compares paths exactly. It
 * stores a local folder without its trailing delimiter and a share with one. It reports adds and
 * removes through callbacks and gives its contents as semicolon-delimited text or as a
 * zero-terminated UTF-16 block. The last test covers the static helpers for path syntax.
 */
#include "core/paths/TQuorPathList.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{
TEST(TQuorPathList, NormalFormSortedWithoutDuplicates)
{
    TQuorPathList list;
    // Add returns the index; the same path, with or without a delimiter, returns the existing
    // index.
    EXPECT_EQ(list.Add("/Data/"), 0);
    EXPECT_EQ(list.Add("/Data"), 0); // the same path once
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Strings(0), "/Data");
    list.Add("/data"); // paths compare exactly
    EXPECT_EQ(list.Count(), 2);
    list.Add("//srv/share");
    EXPECT_EQ(list.IndexOfPath("//srv/share/"), list.IndexOfPath("//srv/share"));
    EXPECT_TRUE(list.ContainsPath("//srv/share/"));
    EXPECT_TRUE(list.ContainsNetworkPath());
    // Sorted by code unit: '/' comes before 'D', which comes before 'd'. The share keeps its
    // trailing delimiter.
    EXPECT_EQ(list.ToStringList(), QStringList({"//srv/share/", "/Data", "/data"}));

    EXPECT_TRUE(list.Remove("/Data/"));
    EXPECT_FALSE(list.Remove("/Data"));
    // The list form returns false because "/missing" is absent, yet "/data" is still removed.
    EXPECT_FALSE(list.Remove(QStringList{"/data", "/missing"}));
    EXPECT_EQ(list.Count(), 1);
    EXPECT_TRUE(list.ContainsNetworkPath()); // removing never resets it
}

TEST(TQuorPathList, EventsRangesAndDelimitedText)
{
    // The text is split at ';' and sorted to /a, /b, /c.
    TQuorPathList list(QStringLiteral("/b;/a;/c"));
    QStringList added, removed;
    list.SetOnAdd([&](const QString& p, int) { added.append(p); });
    list.SetOnRemove([&](const QString& p, int) { removed.append(p); });
    list.Add("/d");
    // Index 0 is "/a". Put then replaces "/b", reporting its removal and the addition of "/z",
    // which is stored without the delimiter.
    list.Delete(0);
    list.Put(0, "/z/");
    EXPECT_EQ(added, QStringList({"/d", "/z"}));
    EXPECT_EQ(removed, QStringList({"/a", "/b"}));
    EXPECT_EQ(list.DelimitedText(), "/c;/d;/z");

    TQuorPathList copy;
    // Copies from index 1, with -1 reaching the end of the list.
    copy.AddRange(list, 1, -1);
    EXPECT_EQ(copy.DelimitedText(), "/d;/z");
    EXPECT_TRUE(copy.AllItemsSubpathOf("/"));
    // "/d" itself is in the copy, and a path is not a sub path of itself.
    EXPECT_FALSE(copy.AllItemsSubpathOf("/d"));
    EXPECT_TRUE(TQuorPathList().AllItemsSubpathOf("/x"));
}

TEST(TQuorPathList, StringPointerIsDoubleZeroTerminated)
{
    TQuorPathList list(QStringList{"a", "b"});
    const char16_t* block = list.StringPointer();
    // Each entry ends in a zero, and the block ends in further zeros.
    const std::u16string expected{u'a', 0, u'b', 0, 0, 0};
    EXPECT_EQ(std::u16string(block, block + 6), expected);
    list.Add("c");
    // The block is rebuilt after Add: "a", 0, "b", 0, then "c" at index 4.
    block = list.StringPointer();
    EXPECT_EQ(block[4], u'c');
}

TEST(TQuorPathList, CheckIfExistsRefusesMissingPaths)
{
    QTemporaryDir folder;
    TQuorPathList list;
    list.SetCheckIfExists(true);
    // Returns -1 for a path that does not exist.
    EXPECT_EQ(list.Add(folder.path() + "/missing"), -1);
    EXPECT_EQ(list.Add(folder.path()), 0);
}

TEST(TQuorPathList, ClassTestsOfPathSyntax)
{
    EXPECT_FALSE(TQuorPathList::IsUNCPath("//server"));
    EXPECT_TRUE(TQuorPathList::IsUNCPath("//server/share"));
    EXPECT_TRUE(TQuorPathList::IsUNCPath("//server/"));
    EXPECT_FALSE(TQuorPathList::IsUNCPath("/server/share"));
    EXPECT_TRUE(TQuorPathList::IsUncServer("//server/"));
    EXPECT_TRUE(TQuorPathList::IsUncServer("//server"));
    EXPECT_FALSE(TQuorPathList::IsUncServer("//server/share"));
    EXPECT_TRUE(TQuorPathList::StartsWithDriveLetter("/x"));
    EXPECT_FALSE(TQuorPathList::StartsWithDriveLetter("//srv/x"));
    EXPECT_FALSE(TQuorPathList::StartsWithDriveLetter("C:"));
    EXPECT_TRUE(TQuorPathList::IsSubPathOf("/a", "/a/b"));
    // The check is strict: the folder itself, a mere text prefix and an empty path are not sub
    // paths.
    EXPECT_FALSE(TQuorPathList::IsSubPathOf("/a", "/a/"));
    EXPECT_FALSE(TQuorPathList::IsSubPathOf("/a", "/ab"));
    EXPECT_FALSE(TQuorPathList::IsSubPathOf("/a", ""));

    QString folder;
    // The folder keeps its trailing delimiter.
    EXPECT_EQ(TQuorPathList::SplitPath("/a/b/c.txt", folder), "c.txt");
    EXPECT_EQ(folder, "/a/b/");
    // Empty parts between doubled delimiters are dropped.
    EXPECT_EQ(TQuorPathList::SplitPathByDelimiter("/a//b/", "/"), QStringList({"a", "b"}));
    EXPECT_TRUE(TQuorPathList::ShareSameRoot(QStringList{"/a"}));
    EXPECT_FALSE(TQuorPathList::ShareSameRoot(QStringList{"/a", "//srv/share/x"}));
}
} // namespace
