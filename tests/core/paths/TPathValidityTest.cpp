/*
 * Tests TPath's repair of file names and folder paths, its check of path syntax, the choice of a
 * free file name in a temporary folder, shortening of a path to a width, and the classification of
 * system, recycle-bin and snapshot folders. Most tests run over a table of cases whose name field
 * labels the generated test. The width test installs a measure that counts characters and removes
 * it at its end, because the measure is a static setting of TPath.
 */
#include "core/paths/TPath.h"

#include "core/errors/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{
// One repair case: newChar replaces each forbidden character, and dos83 is read only by the file
// name test.
struct TRepairCase
{
    const char* name;
    QString input;
    QChar newChar;
    bool dos83;
    QString expected;
};

class ValidFileNameTest : public ::testing::TestWithParam<TRepairCase>
{
};

TEST_P(ValidFileNameTest, RepairsTheName)
{
    EXPECT_EQ(TPath::GetValidFileName(GetParam().input, GetParam().newChar, GetParam().dos83),
              GetParam().expected);
}

// In the Dos83 case the dots give way to '_' and only eight characters remain, "ab_cdefg". A tab
// at the end is removed, while one inside is replaced.
INSTANTIATE_TEST_SUITE_P(
    TPath, ValidFileNameTest,
    ::testing::Values(
        TRepairCase{"ForbiddenCharactersReplaced", "a:b?.txt", u'_', false, "a_b_.txt"},
        TRepairCase{"SlashAndBackslashReplaced", "a/b\\c", u'_', false, "a_b_c"},
        TRepairCase{"NulInsideReplaced", QStringLiteral("a") + QChar(0) + "b", u'_', false, "a_b"},
        TRepairCase{"TrailingTabRemoved", "name.txt\t", u'_', false, "name.txt"},
        TRepairCase{"TabInsideReplaced", "a\tb", u'_', false, "a_b"},
        TRepairCase{"BlanksTrimmed", "  report.xml ", u'_', false, "report.xml"},
        TRepairCase{"Dos83KeepsEightCharactersWithoutDots", "ab.cdefghij.txt", u'_', true,
                    "ab_cdefg"},
        // A replacement that is itself forbidden would leave the name broken: such characters go.
        TRepairCase{"SlashAsReplacementDrops", "a:b", u'/', false, "ab"},
        TRepairCase{"NulAsReplacementDrops", "a*b", QChar(0), false, "ab"}),
    [](const auto& pInfo) { return std::string(pInfo.param.name); });

class ValidDirectoryPathTest : public ::testing::TestWithParam<TRepairCase>
{
};

TEST_P(ValidDirectoryPathTest, RepairsTheFolder)
{
    EXPECT_EQ(TPath::GetValidDirectoryPath(GetParam().input, GetParam().newChar),
              GetParam().expected);
}

// Blanks next to delimiters and runs of delimiters go, but a leading pair marks a network path and
// stays. The colon counts as forbidden in folders too.
INSTANTIATE_TEST_SUITE_P(
    TPath, ValidDirectoryPathTest,
    ::testing::Values(TRepairCase{"BlanksAroundDelimitersAndRunsGo", "/ a //b", u'_', false,
                                  "/a/b"},
                      TRepairCase{"RunsInsideCollapse", "/data///a", u'_', false, "/data/a"},
                      TRepairCase{"NetworkPairSurvives", "//srv/share", u'_', false, "//srv/share"},
                      TRepairCase{"ForbiddenReplaced", "/da*ta/x?y", u'_', false, "/da_ta/x_y"},
                      TRepairCase{"ZeroCharacterDrops", "/da*ta", QChar(0), false, "/data"},
                      TRepairCase{"ColonIsForbidden", "/a:b", u'_', false, "/a_b"}),
    [](const auto& pInfo) { return std::string(pInfo.param.name); });

// The blank inside "ex port" stays, the doubled delimiter collapses and the forbidden characters
// of the name become '_'. Empty or blank-only input gives an empty path.
TEST(TPathValidity, ValidFilePathRepairsBothParts)
{
    EXPECT_EQ(TPath::GetValidFilePath("/ex port//a:b?.xml"), "/ex port/a_b_.xml");
    EXPECT_EQ(TPath::GetValidFilePath(""), "");
    EXPECT_EQ(TPath::GetValidFilePath("  "), "");
}

// Only absolute local paths and //server/share count; a bare server, a relative path, a wildcard
// and a drive letter are refused.
TEST(TPathValidity, IsPath)
{
    EXPECT_TRUE(TPath::IsPath("/data/x.txt"));
    EXPECT_TRUE(TPath::IsPath("//srv/share"));
    EXPECT_FALSE(TPath::IsPath("//srv"));
    EXPECT_FALSE(TPath::IsPath("data/x"));
    EXPECT_FALSE(TPath::IsPath("/data/*.txt"));
    EXPECT_FALSE(TPath::IsPath("C:\\data"));
}

TEST(TPathUniqueName, CollidingNamesGetANumber)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.path();
    // A free name is returned unchanged, joined to the folder.
    EXPECT_EQ(TPath::GetUniqueFileName("report.txt", path), path + "/report.txt");

    // The temporary QFile creates an empty file and closes it at the end of the statement.
    QFile(path + "/report.txt").open(QIODevice::WriteOnly);
    // Numbering starts at 2 and goes before the extension.
    EXPECT_EQ(TPath::GetUniqueFileName("report.txt", path), path + "/report (2).txt");
    QFile(path + "/report (2).txt").open(QIODevice::WriteOnly);
    // The one-argument form takes a full path, and the number skips past the taken "(2)".
    EXPECT_EQ(TPath::GetUniqueFileName(path + "/report.txt"), path + "/report (3).txt");

    QDir(path).mkdir("sub");
    // Folders collide too. A path that ends in a delimiter names no file and throws.
    EXPECT_EQ(TPath::GetUniqueFileName("sub", path + "/"), path + "/sub (2)");
    EXPECT_THROW(TPath::GetUniqueFileName(path + "/sub/"), EInvalidArgumentValue);
}

TEST(TPathCompact, MiddleOfTheFolderGivesWay)
{
    // With this measure, width is a count of characters. At 20 the middle of the folder gives way:
    // "/home/us" (8) + "..." (3) + "/file.txt" (9) = 20. At 6 the folder goes entirely and the
    // file name itself is cut to "fil...".
    TPath::SetTextWidthMeasure([](const QString& pText) { return int(pText.size()); });
    EXPECT_EQ(TPath::CompactPath("/home/user/documents/file.txt", 100),
              "/home/user/documents/file.txt");
    EXPECT_EQ(TPath::CompactPath("/home/user/documents/file.txt", 20), "/home/us.../file.txt");
    EXPECT_EQ(TPath::CompactPath("/home/user/documents/file.txt", 6), "fil...");
    TPath::SetTextWidthMeasure(nullptr);
}

// The expected answers of the four classification calls for one path.
struct TClassCase
{
    const char* name;
    QString path;
    bool system;
    bool critical;
    bool recycle;
    bool shadow;
};

class ClassificationTest : public ::testing::TestWithParam<TClassCase>
{
};

TEST_P(ClassificationTest, ClassifiesThePath)
{
    const TClassCase& c = GetParam();
    EXPECT_EQ(TPath::IsSystemFolder(c.path), c.system);
    EXPECT_EQ(TPath::IsSystemCriticalFolder(c.path), c.critical);
    EXPECT_EQ(TPath::IsRecycleBinFolder(c.path), c.recycle);
    EXPECT_EQ(TPath::IsShadowCopy(c.path), c.shadow);
}

// A folder named like a system one below /home is not a system folder. lost+found counts as
// critical, and a volume's .Trash-1000 counts as a recycle bin. The snapshot marker is recognised
// only in upper case.
INSTANTIATE_TEST_SUITE_P(
    TPath, ClassificationTest,
    ::testing::Values(
        TClassCase{"SystemLibraries", "/usr/lib", true, true, false, false},
        TClassCase{"TemporaryBelowSystem", "/var/tmp/x", true, false, false, false},
        TClassCase{"PackageCache", "/var/cache/apt/archives/x.deb", true, false, false, false},
        TClassCase{"OldCopy", "/etc/x.OLD", true, false, false, false},
        TClassCase{"LostAndFound", "/mnt/usb/lost+found", true, true, false, false},
        TClassCase{"UserFolderNamedLikeSystem", "/home/u/usr", false, false, false, false},
        TClassCase{"VolumeTrash", "/mnt/usb/.Trash-1000/files/x", false, false, true, false},
        TClassCase{"Snapshot", "//srv/share/@GMT-2024.01.02-10.00.00/x", false, false, false, true},
        TClassCase{"SnapshotMarkerInLowerCase", "/x/@gmt-2024.01.02-10.00.00", false, false, false,
                   false}),
    [](const auto& pInfo) { return std::string(pInfo.param.name); });
} // namespace
