/*
 * Tests TVersion: parsing of up to four dotted numbers plus free extra text, its printed form,
 * ordering, and conversion to and from a floating-point number. The parse, compare and float
 * tables each run one check per row, with comparisons tested in both directions. The file-info
 * tests read the running test executable, whose fields must equal the build constants, then a
 * plain text file and a copy of the executable.
 */
#include "core/utils/TVersion.h"

#include "RemitraBuild.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{
struct ParseCase
{
    const char* name;
    const char* text;
    int major, minor, revision, bugfix;
    const char* extra;
    const char* printed;
};

class VersionParse : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P(VersionParse, NumbersExtraAndPrintedForm)
{
    const ParseCase& tc = GetParam();
    const TVersion version = TVersion::Parse(tc.text);
    EXPECT_EQ(version.Major(), tc.major);
    EXPECT_EQ(version.Minor(), tc.minor);
    EXPECT_EQ(version.Revision(), tc.revision);
    EXPECT_EQ(version.Bugfix(), tc.bugfix);
    EXPECT_EQ(version.ExtraInfo().toStdString(), tc.extra);
    EXPECT_EQ(version.ToString().toStdString(), tc.printed);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VersionParse,
    ::testing::Values(ParseCase{"Trimmed", "  4.1  ", 4, 1, 0, 0, "", "4.1"},
                      ParseCase{"ExtraAfterFour", "4.1.2.3 beta 2", 4, 1, 2, 3, "beta 2",
                                "4.1.2.3 beta 2"},
                      ParseCase{"ExtraKeepsDots", "4 beta.1", 4, 0, 0, 0, "beta.1", "4.0 beta.1"},
                      ParseCase{"NonNumeric", "x.y", 0, 0, 0, 0, "", "0.0"},
                      ParseCase{"BeyondFourIgnored", "1.2.3.4.5.6", 1, 2, 3, 4, "", "1.2.3.4"},
                      ParseCase{"Empty", "", 0, 0, 0, 0, "", "0.0"},
                      ParseCase{"RevisionOnly", "3.2.1", 3, 2, 1, 0, "", "3.2.1"},
                      ParseCase{"BugfixWithoutRevision", "3.2.0.5", 3, 2, 0, 5, "", "3.2.0.5"},
                      ParseCase{"Negative", "-1.0", -1, 0, 0, 0, "", "-1.0"}),
    [](const auto& info) { return std::string(info.param.name); });

struct CompareCase
{
    const char* name;
    const char* left;
    const char* right;
    int sign;
};

class VersionCompare : public ::testing::TestWithParam<CompareCase>
{
};

TEST_P(VersionCompare, SignBothWays)
{
    const CompareCase& tc = GetParam();
    const TVersion left = TVersion::Parse(tc.left);
    const TVersion right = TVersion::Parse(tc.right);
    // Reduces CompareTo to -1, 0 or 1 so any magnitude passes; ==, < and >= must agree with it.
    auto sign = [](int v) { return (v > 0) - (v < 0); };
    EXPECT_EQ(sign(left.CompareTo(right)), tc.sign);
    EXPECT_EQ(sign(right.CompareTo(left)), -tc.sign);
    EXPECT_EQ(left == right, tc.sign == 0);
    EXPECT_EQ(left < right, tc.sign < 0);
    EXPECT_EQ(left >= right, tc.sign >= 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VersionCompare,
    ::testing::Values(CompareCase{"NoBugfixMatchesNine", "1.2.3", "1.2.3.9", 0},
                      CompareCase{"NoBugfixMatchesOne", "1.2.3", "1.2.3.1", 0},
                      CompareCase{"BugfixDecides", "1.2.3.1", "1.2.3.9", -1},
                      CompareCase{"RevisionBeforeBugfix", "1.2.4", "1.2.3.9", 1},
                      CompareCase{"MajorFirst", "2.0", "1.9.9.9", 1},
                      CompareCase{"ExtraIgnoresCase", "1.0.0.1 a", "1.0.0.1 B", -1},
                      CompareCase{"ExtraSameLetters", "1.0.0.1 Beta", "1.0.0.1 beta", 0},
                      CompareCase{"InvalidIsSmallest", "-1.0", "0.0", -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Version, InvalidPrintsAndReportsInvalid)
{
    // Invalid prints as -1.0, while "x.y" parses to a valid 0.0.
    EXPECT_EQ(TVersion::Invalid().ToString(), "-1.0");
    EXPECT_FALSE(TVersion::Invalid().IsValid());
    EXPECT_TRUE(TVersion::Parse("x.y").IsValid());
}

struct FloatCase
{
    const char* name;
    double value;
    int major, minor, revision;
};

class VersionFloat : public ::testing::TestWithParam<FloatCase>
{
};

TEST_P(VersionFloat, FromNumber)
{
    const FloatCase& tc = GetParam();
    const TVersion version = TVersion::FromFloat(tc.value);
    EXPECT_EQ(version.Major(), tc.major);
    EXPECT_EQ(version.Minor(), tc.minor);
    EXPECT_EQ(version.Revision(), tc.revision);
    EXPECT_EQ(version.Bugfix(), 0);
}

// Minor is the tenths digit and revision the hundredths: 3.21 gives 3, 2, 1 and 4.99 gives 4, 9,
// 9. No bugfix comes from a number.
INSTANTIATE_TEST_SUITE_P(Cases, VersionFloat,
                         ::testing::Values(FloatCase{"Whole", 10.0, 10, 0, 0},
                                           FloatCase{"Tenths", 10.3, 10, 3, 0},
                                           FloatCase{"Hundredths", 3.21, 3, 2, 1},
                                           FloatCase{"Nines", 4.99, 4, 9, 9}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Version, ToNumberIgnoresBugfix)
{
    // 3 + 2/10 + 1/100 = 3.21; the bugfix 7 has no digit in the number.
    EXPECT_DOUBLE_EQ(TVersion(3, 2, 1, 7).ToFloat(), 3.21);
}

TEST(VersionFileInfo, RunningExecutableReportsTheBuild)
{
    // /proc/self/exe links to the running test binary, whose record must be its own rather than
    // inferred.
    const TFileVersionInfo info =
        TVersion::CreateFileVersionInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe")));
    EXPECT_EQ(info.ProductName, "Remitra");
    EXPECT_EQ(info.CompanyName, "QUOR Software");
    EXPECT_FALSE(info.InfoInferred);

    // An empty path asks about the running executable, so the texts equal the build constants.
    EXPECT_EQ(TVersion::GetFileInfo(fiProductVersion, QString(), false), REMITRA_VERSION_TEXT);
    // The second ask is answered from the cache with the same text.
    EXPECT_EQ(TVersion::GetFileInfo(fiProductVersion, QString(), false), REMITRA_VERSION_TEXT);
    // The file version keeps major, minor and patch, and sets bugfix to 0.
    EXPECT_EQ(TVersion::GetFileVersion(QString(), false),
              TVersion(REMITRA_VERSION_MAJOR, REMITRA_VERSION_MINOR, REMITRA_VERSION_PATCH, 0));
    EXPECT_EQ(TVersion::GetFileInfo(fiProductName, QString(), false), "Remitra");
    // The float form follows the ToFloat rule, major + minor/10 + patch/100.
    EXPECT_DOUBLE_EQ(TVersion::GetFileVersionFloat(QString(), false),
                     REMITRA_VERSION_MAJOR + REMITRA_VERSION_MINOR / 10.0 +
                         REMITRA_VERSION_PATCH / 100.0);
}

TEST(VersionFileInfo, FileWithoutVersionRecordGivesEmptyTexts)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("notes.txt");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("plain text");
    file.close();

    // A file with no version record gives empty texts and -1 as its float. fiVersionAll still
    // joins its two empty parts into " ()", and fiAll lists every field as "Name= value" with
    // CRLF, with the flags as 0.
    EXPECT_TRUE(TVersion::GetFileInfo(fiFileVersion, path, true).isEmpty());
    EXPECT_TRUE(TVersion::GetFileInfo(fiProductVersion, path, false).isEmpty());
    EXPECT_EQ(TVersion::GetFileInfo(fiVersionAll, path, false), " ()");
    EXPECT_EQ(TVersion::GetFileVersionFloat(path, false), -1);
    EXPECT_EQ(TVersion::GetFileInfo(fiAll, path, false),
              "CompanyName= \r\nFileDescription= \r\nFileVersion= \r\nInternalName= \r\n"
              "LegalCopyRight= \r\nLegalTradeMarks= \r\nOriginalFileName= \r\nProductName= \r\n"
              "ProductVersion= \r\nComments= \r\nSpecialBuildStr= \r\nPrivateBuildStr= \r\n"
              "FileFunction= \r\nDebugBuild= 0\r\nPreRelease= 0\r\nSpecialBuild= 0\r\n"
              "PrivateBuild= 0\r\nPatched= 0\r\nInfoInferred= 0");
}

TEST(VersionFileInfo, OtherExecutableIsInferredAndMissingFileIsEmpty)
{
    QTemporaryDir dir;
    const QString copy = dir.filePath("other");
    // A copy at another path is not the running executable, so its record is inferred: marked as
    // an application, with no product name. A missing file gets neither.
    ASSERT_TRUE(QFile::copy(QFile::symLinkTarget(QStringLiteral("/proc/self/exe")), copy));
    const TFileVersionInfo info = TVersion::CreateFileVersionInfo(copy);
    EXPECT_TRUE(info.InfoInferred);
    EXPECT_EQ(info.FileFunction, "Application");
    EXPECT_TRUE(info.ProductName.isEmpty());

    const TFileVersionInfo missing = TVersion::CreateFileVersionInfo(dir.filePath("missing"));
    EXPECT_FALSE(missing.InfoInferred);
    EXPECT_TRUE(missing.FileFunction.isEmpty());
}
} // namespace
