/*
 * Pins down TPath's text rules. It covers how paths are joined, which parent, folder, name and
 * canonical forms come out, how extensions and trailing delimiters are handled, and how paths
 * compare and find a shared superior folder. CombineTest and PathTextTest run one expectation per
 * named case; PathTextTest calls small wrappers that give each TPath function the same
 * string-to-string shape. Error cases expect EInvalidPathException or EInvalidArgumentValue. Only
 * the relative canonic-form test depends on the current folder.
 */
#include "core/paths/TPath.h"

#include "core/errors/Exceptions.h"
#include "core/paths/EInvalidPathException.h"

#include <QDir>

#include <gtest/gtest.h>

namespace
{
// One join case: the name, the base, the relative part and the expected result.
struct TCombineCase
{
    const char* name;
    QString base;
    QString relative;
    QString expected;
};

class CombineTest : public ::testing::TestWithParam<TCombineCase>
{
};

TEST_P(CombineTest, JoinsAsTheRulesSay)
{
    EXPECT_EQ(TPath::Combine(GetParam().base, GetParam().relative), GetParam().expected);
}

// A rooted base has its "." and ".." resolved and cannot climb above "/". A relative base is
// joined as text: it keeps ".." and drops only "./". A relative part starting with a single "/"
// still goes below the base, but a "//" network path replaces the base.
INSTANTIATE_TEST_SUITE_P(
    TPath, CombineTest,
    ::testing::Values(
        TCombineCase{"ParentResolvedBelowRootedBase", "/data", "../x", "/x"},
        TCombineCase{"LeadingSlashIsRelativeToBase", "/data", "/file.txt", "/data/file.txt"},
        TCombineCase{"EmptyBaseGivesRelativePart", "", "x", "x"},
        TCombineCase{"DotSlashDroppedOnTextRoad", "rel", "./x", "rel/x"},
        TCombineCase{"RelativeBaseKeepsParentSegment", "rel", "../x", "rel/../x"},
        TCombineCase{"EmptyRelativeGivesBase", "/data/", "", "/data/"},
        TCombineCase{"NetworkRelativeWins", "/data", "//srv/share/x", "//srv/share/x"},
        TCombineCase{"ParentAboveRootStaysAtRoot", "/", "../../x", "/x"},
        TCombineCase{"DotSegmentsGo", "/a/./b", "./c", "/a/b/c"},
        TCombineCase{"BaseWithTrailingDelimiter", "/a/", "b", "/a/b"}),
    [](const auto& pInfo) { return std::string(pInfo.param.name); });

TEST(TPathCombine, VeryLongPathsAreJoinedByTextAndKeepTheirParentSegments)
{
    // A base of 4091 characters is joined as text, unlike the short rooted base in the cases
    // above, so "../" survives in the result.
    const QString base = u'/' + QString(4090, u'a');
    EXPECT_EQ(TPath::Combine(base, QStringLiteral("../xxxxxxxxxxxxxxxx")),
              base + QStringLiteral("/../xxxxxxxxxxxxxxxx"));
}

TEST(TPathCombine, TwoEmptyPartsRaise)
{
    // Two empty parts raise an invalid-path error, an empty list raises an invalid-argument error,
    // and list entries are joined left to right.
    EXPECT_THROW(TPath::Combine(QString(), QString()), EInvalidPathException);
    EXPECT_THROW(TPath::Combine(QStringList()), EInvalidArgumentValue);
    EXPECT_EQ(TPath::Combine(QStringList{"/a", "b", "c.txt"}), QStringLiteral("/a/b/c.txt"));
}

struct TTextCase
{
    const char* name;
    // Holds one TPath function, so a single table can carry cases for all of them.
    std::function<QString(const QString&)> operation;
    QString input;
    QString expected;
};

class PathTextTest : public ::testing::TestWithParam<TTextCase>
{
};

TEST_P(PathTextTest, GivesTheExpectedText)
{
    EXPECT_EQ(GetParam().operation(GetParam().input), GetParam().expected);
}

// These wrappers have a plain function signature, so each can be stored in the std::function
// field.
QString ParentOf(const QString& p)
{
    return TPath::GetParentFolder(p);
}
QString FolderOf(const QString& p)
{
    return TPath::ExtractFilePath(p);
}
QString NameOf(const QString& p)
{
    return TPath::ExtractFileName(p);
}
QString Canonic(const QString& p)
{
    return TPath::MakeCanonic(p);
}
QString WithoutDrive(const QString& p)
{
    return TPath::ExtractFullPathWithoutDrive(p);
}
QString DriveIndicatorRemoved(const QString& p)
{
    return TPath::RemoveDriveIndicatorChar(p);
}

// The parent and folder of a two-part relative path are empty, while "../x" keeps "..". The
// canonic form collapses repeated delimiters except the leading network pair, resolves "." and
// "..", and drops a final "*". It rewrites an IPv6 server by turning ':' into '-' and adding
// ".ipv6-literal.net". WithoutDrive drops "/" or "//server/share", while drive-indicator removal
// maps "//" to "_UNC_/".
INSTANTIATE_TEST_SUITE_P(
    TPath, PathTextTest,
    ::testing::Values(TTextCase{"ParentOfFolderBelowRootIsRoot", ParentOf, "/a", "/"},
                      TTextCase{"ParentOfRelativeDotDot", ParentOf, "../x", ".."},
                      TTextCase{"ParentOfShortRelativeIsEmpty", ParentOf, "a/x", ""},
                      TTextCase{"ParentOfRootIsEmpty", ParentOf, "/", ""},
                      TTextCase{"ParentDropsTrailingDelimiter", ParentOf, "/a/b/", "/a"},
                      TTextCase{"ParentOfTwoLetterFolderBelowRoot", ParentOf, "/ab/x", "/ab"},
                      TTextCase{"FolderOfFileInRootIsRoot", FolderOf, "/a.txt", "/"},
                      TTextCase{"FolderOfShortRelativeIsEmpty", FolderOf, "x/a.txt", ""},
                      TTextCase{"FolderOfNestedFile", FolderOf, "/data/in/a.txt", "/data/in"},
                      TTextCase{"NameOfRootIsEmpty", NameOf, "/", ""},
                      TTextCase{"NameOfBareServerIsEmpty", NameOf, "//server", ""},
                      TTextCase{"NameOfFolderPath", NameOf, "/a/b/", "b"},
                      TTextCase{"CanonicCollapsesDelimiterRuns", Canonic, "/a///b", "/a/b"},
                      TTextCase{"CanonicKeepsNetworkPair", Canonic, "//srv//share/./x",
                                "//srv/share/x"},
                      TTextCase{"CanonicResolvesParents", Canonic, "/a/b/../c", "/a/c"},
                      TTextCase{"CanonicDropsFinalStar", Canonic, "/a/*", "/a/"},
                      TTextCase{"CanonicIpv6Server", Canonic, "//fe80::1/share",
                                "//fe80--1.ipv6-literal.net/share"},
                      TTextCase{"WithoutDriveLocal", WithoutDrive, "/home/u/x.xml", "home/u/x.xml"},
                      TTextCase{"WithoutDriveNetwork", WithoutDrive, "//srv/share/a/b", "a/b"},
                      TTextCase{"WithoutDriveShareAlone", WithoutDrive, "//srv/share", ""},
                      TTextCase{"DriveIndicatorLocal", DriveIndicatorRemoved, "/dir/f", "dir/f"},
                      TTextCase{"DriveIndicatorNetwork", DriveIndicatorRemoved, "//srv/share/f",
                                "_UNC_/srv/share/f"},
                      TTextCase{"DriveIndicatorRelative", DriveIndicatorRemoved, "dir/f", "dir/f"}),
    [](const auto& pInfo) { return std::string(pInfo.param.name); });

TEST(TPathCanonic, RelativePathsStartFromTheCurrentFolder)
{
    // A relative input is resolved against QDir::currentPath(), so "x/../y" becomes the current
    // folder plus "/y".
    EXPECT_EQ(TPath::MakeCanonic(QStringLiteral("x/../y")), QDir::currentPath() + "/y");
}

TEST(TPathExtract, RootsBareServersAndFolderPathsAreNoFilePaths)
{
    // Roots, bare servers, shares and paths ending in a delimiter are all rejected as file paths.
    for (const QString& path : {QStringLiteral("/"), QStringLiteral("/dir/"),
                                QStringLiteral("//server"), QStringLiteral("//srv/share")})
        EXPECT_THROW(TPath::ExtractFilePath(path), EInvalidArgumentValue) << path.toStdString();
    // The message names the parameter and points to GetParentFolder. The loop above already checks
    // that the exception is thrown.
    try
    {
        TPath::ExtractFilePath(QStringLiteral("/dir/"));
    }
    catch (const EInvalidArgumentValue& error)
    {
        EXPECT_TRUE(error.Message().contains("pFilePath"));
        EXPECT_TRUE(error.Message().contains("Consider using GetParentFolder() instead."));
    }
}

TEST(TPathExtensions, ExtractionEnsuringAndReplacing)
{
    // With 3, the seven-character ".backup" is not returned; with 0, it is. A dot in a folder name
    // is never taken as an extension.
    EXPECT_EQ(TPath::ExtractFileExtension("a.backup", 3), "");
    EXPECT_EQ(TPath::ExtractFileExtension("a.backup", 0), ".backup");
    EXPECT_EQ(TPath::ExtractFileExtension("/a.d/file", 0), "");
    EXPECT_EQ(TPath::ExtractFullPathWithoutExtension("/a/report.xml"), "/a/report");
    // Removal matches in any case, with or without the dot, and an empty extension removes
    // nothing.
    EXPECT_EQ(TPath::RemoveFileExtension("/a/report.XML", "xml"), "/a/report");
    EXPECT_EQ(TPath::RemoveFileExtension("/a/report.xml", ""), "/a/report.xml");
    // An existing extension is kept if it matches in any case, trailing dots are replaced, and an
    // empty path stays empty.
    EXPECT_EQ(TPath::EnsureFileExtension("/a/report.XML", ".xml"), "/a/report.XML");
    EXPECT_EQ(TPath::EnsureFileExtension("/a/report..", "xml"), "/a/report.xml");
    EXPECT_EQ(TPath::EnsureFileExtension("", "xml"), "");
    EXPECT_EQ(TPath::ReplaceFileExtension("/a/report.txt", "csv"), "/a/report.csv");
    // The infix goes just before the extension, and an empty infix changes nothing.
    EXPECT_EQ(TPath::AddFileNameInFix("report.xml", "_1"), "report_1.xml");
    EXPECT_EQ(TPath::AddFileNameInFix("report.xml", ""), "report.xml");
}

TEST(TPathDelimiters, TrailingDelimiterAndReplacements)
{
    // Only one trailing delimiter is removed, and "/" itself stays.
    EXPECT_EQ(TPath::ExcludeTrailingPathDelimiter("/a/"), "/a");
    EXPECT_EQ(TPath::ExcludeTrailingPathDelimiter("/a//"), "/a/");
    EXPECT_EQ(TPath::ExcludeTrailingPathDelimiter("/"), "/");
    // Position 3 is past the end of "/a" and gives false; only '/' counts as a delimiter, not a
    // backslash.
    EXPECT_TRUE(TPath::IsPathDelimiter("/a", 1));
    EXPECT_FALSE(TPath::IsPathDelimiter("/a", 3));
    EXPECT_FALSE(TPath::IsPathDelimiter("\\a", 1));
    // A trailing delimiter is dropped before the last part is replaced. A path with no delimiter
    // raises an error.
    EXPECT_EQ(TPath::ReplaceLastPart("/a/b/", "c"), "/a/c");
    EXPECT_THROW(TPath::ReplaceLastPart("plain", "c"), EInvalidArgumentValue);
    // Only a leading, case-sensitive match is replaced, and the root's trailing delimiter is kept:
    // "/old/" replaced by "/new" gives "/new/x/old/y".
    EXPECT_EQ(TPath::ReplaceRootDirectory("/old/x/old/y", "/old/", "/new"), "/new/x/old/y");
    EXPECT_EQ(TPath::ReplaceRootDirectory("/Old/x", "/old", "/new"), "/Old/x");
    // The root counts as one level in a rooted path, so removing 2 from "/a/b/c" leaves "b/c". The
    // relative "a/b/c" needs only 1.
    EXPECT_EQ(TPath::RemoveLeadingParentDirectories("/a/b/c", 2), "b/c");
    EXPECT_EQ(TPath::RemoveLeadingParentDirectories("a/b/c", 1), "b/c");
    EXPECT_EQ(TPath::RemoveLeadingParentDirectories("a/b/c", 0), "a/b/c");
    // Only a network path has a domain, which is its server name.
    EXPECT_EQ(TPath::GetDomain("//srv/share/x"), "srv");
    EXPECT_EQ(TPath::GetDomain("/srv/share"), "");
}

TEST(TPathTests, RootedRelativeDepthAndWildcards)
{
    EXPECT_TRUE(TPath::IsRooted("/x"));
    EXPECT_TRUE(TPath::IsRooted("//srv/share"));
    EXPECT_FALSE(TPath::IsRooted("x/y"));
    EXPECT_TRUE(TPath::IsRelative("x/y"));
    EXPECT_TRUE(TPath::IsAbsolute("/x"));
    // Depth counts folders below the root, or below the share for a network path, so
    // "//srv/share/a" is 1.
    EXPECT_EQ(TPath::GetDepth("/a/b/"), 2);
    EXPECT_EQ(TPath::GetDepth("/"), 0);
    EXPECT_EQ(TPath::GetDepth("//srv/share/a"), 1);

    QString wildcards;
    // The split falls at the last delimiter before the first segment with a wildcard, and the
    // folder keeps its trailing delimiter. A path with no wildcard is returned whole, with empty
    // wildcards.
    EXPECT_EQ(TPath::SplitPathWithWildcards("/data/*.txt", wildcards), "/data/");
    EXPECT_EQ(wildcards, "*.txt");
    EXPECT_EQ(TPath::SplitPathWithWildcards("/d*/x/*.txt", wildcards), "/");
    EXPECT_EQ(wildcards, "d*/x/*.txt");
    EXPECT_EQ(TPath::SplitPathWithWildcards("*.txt", wildcards), "");
    EXPECT_EQ(wildcards, "*.txt");
    EXPECT_EQ(TPath::SplitPathWithWildcards("/data/x.txt", wildcards), "/data/x.txt");
    EXPECT_EQ(wildcards, "");
}

TEST(TPathTests, LongPathPrefixIsNoOp)
{
    const QString path = QStringLiteral("/data/") + QString(300, u'x');
    // Long paths get no prefix here, so both conversions return their input.
    EXPECT_EQ(TPath::GetUnicodeAPICallPath(path), path);
    EXPECT_EQ(TPath::RevertUnicodeAPICallPath(path), path);
    EXPECT_FALSE(TPath::IsUnicodeAPICallPath(path));
}

TEST(TPathComparison, SubPathsAndEquality)
{
    // A sub-path must start on a whole-segment boundary, and case counts. "/foo/" does not count
    // as below "/foo", and an empty parent matches nothing.
    EXPECT_FALSE(TPath::IsSubPathOf("/foo", "/foobar", false));
    EXPECT_TRUE(TPath::IsSubPathOf("/foo/", "/foo/bar", false));
    EXPECT_FALSE(TPath::IsSubPathOf("/foo/", "/FOO/bar", false)); // case counts here
    EXPECT_FALSE(TPath::IsSubPathOf("/foo", "/foo/", false));
    EXPECT_TRUE(TPath::IsSubPathOf("/", "/etc", false));
    EXPECT_FALSE(TPath::IsSubPathOf("", "/etc", false));
    // The list form is true when any entry contains the path.
    EXPECT_TRUE(TPath::IsSubPathOf(QStringList{"/x", "/a"}, "/a/b"));
    // Equals ignores a trailing delimiter but not case; with the third argument, ".." is resolved
    // before comparing.
    EXPECT_TRUE(TPath::Equals("/a/", "/a"));
    EXPECT_FALSE(TPath::Equals("/a", "/A"));
    EXPECT_TRUE(TPath::Equals("/a/b/../c", "/a/c", true));

    QString sub;
    // The sub-path starts at the named segment, matched with case. With no match, the output is
    // the whole input.
    TPath::GetSubPath("/data/in/x.txt", "in", sub);
    EXPECT_EQ(sub, "in/x.txt");
    TPath::GetSubPath("/data/in/x.txt", "IN", sub);
    EXPECT_EQ(sub, "/data/in/x.txt");
}

TEST(TPathComparison, SuperiorPaths)
{
    QString superior;
    // "/a/b" and "/a" give "/a", while "/a/" and "/a" give "/a/".
    EXPECT_TRUE(TPath::GetSuperiorPath("/a/b", "/a", false, superior));
    EXPECT_EQ(superior, "/a");
    EXPECT_TRUE(TPath::GetSuperiorPath("/a/", "/a", false, superior));
    EXPECT_EQ(superior, "/a/");
    // With no shared folder, the result is false and the output empty.
    EXPECT_FALSE(TPath::GetSuperiorPath("/a/b", "/c/d", false, superior));
    EXPECT_EQ(superior, "");
    // For the two files "/a/x.txt" and "/a/b/y.txt", the shared folder is "/a".
    EXPECT_TRUE(TPath::GetSuperiorPath("/a/x.txt", "/a/b/y.txt", true, superior));
    EXPECT_EQ(superior, "/a");
    // The list form returns the folder shared by all entries. It is false when there is none, as
    // with "/a" and "/b", and false for an empty list; a single entry is its own superior.
    EXPECT_TRUE(TPath::GetSuperiorPath(QStringList{"/a/b/c", "/a/b", "/a"}, false, superior));
    EXPECT_EQ(superior, "/a");
    EXPECT_FALSE(TPath::GetSuperiorPath(QStringList{"/a", "/b", "/a/c"}, false, superior));
    EXPECT_FALSE(TPath::GetSuperiorPath(QStringList{}, false, superior));
    EXPECT_TRUE(TPath::GetSuperiorPath(QStringList{"/only"}, false, superior));
    EXPECT_EQ(superior, "/only");
}
} // namespace
