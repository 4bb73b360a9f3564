/*
 * Checks the file system enumerator, and the factory that picks enumerators for paths and URLs, on
 * a temporary tree the fixture builds anew for each test. An enumerator is driven by calling Next
 * until it returns false, reading the current entry through its getters between calls. Asking a
 * folder entry for a child enumerator goes one level down. Size figures are read back through
 * TTestSizeData, a plain implementation of the size interface. Table-driven cases cover splitting
 * exchange URLs and the rules for entering a link that leads out of the walk; single tests cover
 * patterns, missing paths, link loops, attribute letters and switching compression.
 */
#include "core/enum/TFileSystemEnumerator.h"

#include "core/enum/TFileFilterEnumerator.h"
#include "core/enum/THierarchicalEnumeratorFactory.h"
#include "core/errors/Exceptions.h"
#include "core/files/Files.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{
// Size data with plain fields, as the enumerators fill it.
class TTestSizeData : public ISizeData
{
public:
    void SetSize(qint64 pValue) override { Size = pValue; }
    qint64 GetSize() const override { return Size; }
    void SetAllocated(qint64 pValue) override { Allocated = pValue; }
    qint64 GetAllocated() const override { return Allocated; }
    void SetFiles(qint64 pValue) override { Files = pValue; }
    qint64 GetFiles() const override { return Files; }
    void SetFolders(int pValue) override { Folders = pValue; }
    int GetFolders() const override { return Folders; }
    void SetCdromClusters(qint64 pValue) override { CdromClusters = pValue; }
    qint64 GetCdromClusters() const override { return CdromClusters; }
    void SetCompression(TCompressionStates pValue) override { Compression = pValue; }
    TCompressionStates GetCompression() const override { return Compression; }
    void SetNumberOfHardLinks(int pValue) override { HardLinks = pValue; }
    int GetNumberOfHardLinks() const override { return HardLinks; }
    void SetWasted(qint64 pValue) override { Wasted = pValue; }
    qint64 GetWasted() const override { return Wasted; }
    // Sets the five byte and count figures to one value but leaves Folders, HardLinks and
    // Compression as they were.
    void Reset(qint64 pValue) override
    {
        Size = Allocated = Files = Wasted = CdromClusters = pValue;
    }

    // The figures start at -9, a value no real size takes, so an expectation of 0 fails when the
    // enumerator never wrote the field.
    qint64 Size = -9;
    qint64 Allocated = -9;
    qint64 Files = -9;
    int Folders = 0;
    qint64 CdromClusters = -9;
    TCompressionStates Compression;
    // Starts at 1, the link count of a file with a single name, so the hard-link test sees 2 only
    // if the enumerator wrote it.
    int HardLinks = 1;
    qint64 Wasted = -9;
};

class FileSystemEnumeratorTest : public ::testing::Test
{
protected:
    // Each test gets a fresh tree. report.csv is one byte over a 4096-byte cluster, other.csv is
    // empty, .hidden has a leading dot, and sub holds one file for the child-level tests.
    FileSystemEnumeratorTest()
    {
        // mkpath creates data together with sub. Put needs both, since QFile does not create
        // missing folders.
        QDir(fDir.path()).mkpath(QStringLiteral("data/sub"));
        Put(QStringLiteral("data/report.csv"), 4097);
        Put(QStringLiteral("data/other.csv"), 0);
        Put(QStringLiteral("data/notes.txt"), 5);
        Put(QStringLiteral("data/.hidden"), 1);
        Put(QStringLiteral("data/sub/deep.csv"), 3);
    }

    QString Path(const QString& pRelative) const { return fDir.path() + u'/' + pRelative; }

    // ASSERT_TRUE inside a void helper returns only from Put: a failed create is recorded, but the
    // constructor goes on.
    void Put(const QString& pRelative, int pBytes) const
    {
        QFile file(Path(pRelative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(pBytes, 'x'));
    }

    // Drains the level. A set makes the result independent of the order in which the file system
    // returns entries.
    static QSet<QString> Names(IHierarchicalEnumerator& pEnumerator)
    {
        QSet<QString> names;
        while (pEnumerator.Next())
            names.insert(pEnumerator.GetObjectName());
        return names;
    }

    // Removed with its content when the fixture is destroyed.
    QTemporaryDir fDir;
};

// A path without a trailing delimiter that names a folder lists the folder's content, hidden names
// included. The enumerated path is reported with the delimiter added.
TEST_F(FileSystemEnumeratorTest, AFolderWithoutDelimiterListsItsContent)
{
    TFileSystemEnumerator entries(Path(QStringLiteral("data")));
    EXPECT_EQ(Names(entries),
              (QSet<QString>{"report.csv", "other.csv", "notes.txt", ".hidden", "sub"}));
    EXPECT_EQ(entries.GetEnumeratedPath(), Path(QStringLiteral("data/")));
}

// A path naming a file yields that file as the only entry, with its full path and its byte count.
TEST_F(FileSystemEnumeratorTest, AFileIsOneEntryWithItsOwnPath)
{
    TFileSystemEnumerator entries(Path(QStringLiteral("data/report.csv")));
    ASSERT_TRUE(entries.Next());
    EXPECT_EQ(entries.GetFullPath(), Path(QStringLiteral("data/report.csv")));
    EXPECT_EQ(entries.GetPlainSize(), 4097);
    EXPECT_FALSE(entries.Next());
}

// The pattern selects names within data and the enumerated path is the folder part. A pattern
// matching nothing gives an empty walk, not an error.
TEST_F(FileSystemEnumeratorTest, APatternSelectsNamesAndReportsTheFolder)
{
    TFileSystemEnumerator entries(Path(QStringLiteral("data/*.csv")));
    EXPECT_EQ(Names(entries), (QSet<QString>{"report.csv", "other.csv"}));
    EXPECT_EQ(entries.GetEnumeratedPath(), Path(QStringLiteral("data/")));
    TFileSystemEnumerator none(Path(QStringLiteral("data/*.xyz")));
    EXPECT_TRUE(Names(none).isEmpty());
}

// With a trailing delimiter the path must be a folder, so a missing one throws EOSError on the
// first Next. Without the delimiter the path names an object, and a missing object just ends the
// walk at once.
TEST_F(FileSystemEnumeratorTest, AMissingFolderRaisesButAMissingObjectIsEmpty)
{
    TFileSystemEnumerator folder(Path(QStringLiteral("nosuchdir/")));
    try
    {
        folder.Next();
        FAIL() << "a missing folder was enumerated";
    }
    catch (const EOSError& e)
    {
        EXPECT_EQ(e.ErrorCode(), 3u);
    }
    TFileSystemEnumerator object(Path(QStringLiteral("nosuchdir")));
    EXPECT_FALSE(object.Next());
}

// Next returning false resets the enumerator, so a further Next begins the level again at its
// first entry.
TEST_F(FileSystemEnumeratorTest, EndOfLevelResetsSoTheWalkStartsAgain)
{
    TFileSystemEnumerator entries(Path(QStringLiteral("data/sub/")));
    ASSERT_TRUE(entries.Next());
    EXPECT_FALSE(entries.Next());
    ASSERT_TRUE(entries.Next());
    EXPECT_EQ(entries.GetObjectName(), "deep.csv");
}

// With 4096-byte clusters, 4097 bytes need two clusters: Allocated is 8192 and Wasted is 8192 -
// 4097 = 4095.
TEST_F(FileSystemEnumeratorTest, SizeDataRoundsToClustersAndCountsWaste)
{
    TFileSystemEnumerator entries(Path(QStringLiteral("data/report.csv")),
                                  THierarchicalEnumeratorOptions::Create({}, 4096));
    ASSERT_TRUE(entries.Next());
    TTestSizeData size;
    entries.CalculateObjectSize(size);
    EXPECT_EQ(size.Size, 4097);
    EXPECT_EQ(size.Allocated, 8192);
    EXPECT_EQ(size.Wasted, 4095);
    EXPECT_EQ(size.CdromClusters, 3);
    EXPECT_EQ(size.Files, 1);

    // An empty file allocates no cluster and wastes nothing. The same size object is reused, so
    // these values must overwrite the earlier 8192 and 4095.
    TFileSystemEnumerator empty(Path(QStringLiteral("data/other.csv")),
                                THierarchicalEnumeratorOptions::Create({}, 4096));
    ASSERT_TRUE(empty.Next());
    empty.CalculateObjectSize(size);
    EXPECT_EQ(size.Allocated, 0);
    EXPECT_EQ(size.Wasted, 0);
    EXPECT_EQ(size.CdromClusters, 0);
}

// Before the first Next there is no current object, and asking for its size throws.
TEST_F(FileSystemEnumeratorTest, SizeDataNeedsACurrentObject)
{
    TFileSystemEnumerator entries(Path(QStringLiteral("data")));
    TTestSizeData size;
    EXPECT_THROW(entries.CalculateObjectSize(size), Exception);
}

// A second hard link makes the link count of report.csv 2. With hard links tracked, the test
// expects Allocated to be 4096, half the 8192 the file takes on its own.
TEST_F(FileSystemEnumeratorTest, HardLinkedFilesShareTheirAllocation)
{
    ASSERT_TRUE(QFile::exists(Path(QStringLiteral("data/report.csv"))));
    // ::link is the POSIX call for a hard link; QFile::link would make a symbolic one.
    ASSERT_EQ(::link(QFile::encodeName(Path(QStringLiteral("data/report.csv"))).constData(),
                     QFile::encodeName(Path(QStringLiteral("data/twin.csv"))).constData()),
              0);
    TFileSystemEnumerator entries(
        Path(QStringLiteral("data/report.csv")),
        THierarchicalEnumeratorOptions::Create({heoTrackHardLinksAndADS}, 4096));
    ASSERT_TRUE(entries.Next());
    TTestSizeData size;
    entries.CalculateObjectSize(size);
    EXPECT_EQ(size.HardLinks, 2);
    EXPECT_EQ(size.Allocated, 4096);
}

// .hidden counts as hidden because of its leading dot, while the folder sub gets the single letter
// D as its attribute string.
TEST_F(FileSystemEnumeratorTest, AttributesAreDerivedFromModeAndName)
{
    TFileSystemEnumerator hidden(Path(QStringLiteral("data/.hidden")));
    ASSERT_TRUE(hidden.Next());
    EXPECT_TRUE(hidden.IsHidden());
    EXPECT_FALSE(hidden.IsFolder());
    TFileSystemEnumerator data(Path(QStringLiteral("data/")));
    while (data.Next())
    {
        if (data.GetObjectName() == QLatin1String("sub"))
        {
            EXPECT_EQ(data.GetFormattedString(vt_Attributes), "D");
        }
    }
}

// up links from sub back to its ancestor data. With links followed it is still reported as a link
// to a folder, but it yields no child, so the walk cannot go round.
TEST_F(FileSystemEnumeratorTest, ALinkBackIntoTheTreeIsNotEntered)
{
    ASSERT_TRUE(QFile::link(Path(QStringLiteral("data")), Path(QStringLiteral("data/sub/up"))));
    TFileSystemEnumerator sub(Path(QStringLiteral("data/sub/")),
                              THierarchicalEnumeratorOptions::Create({heoFollowLinks}, 0));
    bool sawLink = false;
    while (sub.Next())
    {
        if (sub.GetObjectName() != QLatin1String("up"))
            continue;
        sawLink = true;
        EXPECT_TRUE(sub.IsLink());
        EXPECT_TRUE(sub.IsFolder());
        EXPECT_EQ(sub.GetChildHierachicalEnumerator(), nullptr);
    }
    EXPECT_TRUE(sawLink);
}

// Walks the whole tree depth first; the depth limit only stops a runaway walk.
void Walk(IHierarchicalEnumerator& pLevel, QStringList& pSeen, int pDepth = 0)
{
    // Twenty levels is far more than the tree holds. ASSERT_LT returns only from this call, so a
    // loop ends its branch with a recorded failure instead of recursing without end.
    ASSERT_LT(pDepth, 20) << "the walk went round a link loop";
    while (pLevel.Next())
    {
        pSeen.append(pLevel.GetFullPath());
        if (const IHierarchicalEnumeratorPtr child = pLevel.GetChildHierachicalEnumerator())
            Walk(*child, pSeen, pDepth + 1);
    }
}

TEST_F(FileSystemEnumeratorTest, AWalkFollowingLinksEntersNoLoop)
{
    // Back to an ancestor inside the tree, to the root itself, and out of the tree to a folder
    // whose own link leads back in.
    QDir(fDir.path()).mkpath(QStringLiteral("outside"));
    Put(QStringLiteral("outside/far.txt"), 1);
    ASSERT_TRUE(
        QFile::link(Path(QStringLiteral("data/sub")), Path(QStringLiteral("data/sub/loop"))));
    ASSERT_TRUE(QFile::link(Path(QStringLiteral("data")), Path(QStringLiteral("data/sub/top"))));
    ASSERT_TRUE(QFile::link(Path(QStringLiteral("outside")), Path(QStringLiteral("data/out"))));
    ASSERT_TRUE(QFile::link(Path(QStringLiteral("data")), Path(QStringLiteral("outside/back"))));
    TFileSystemEnumerator root(Path(QStringLiteral("data")),
                               THierarchicalEnumeratorOptions::Create({heoFollowLinks}, 0));
    QStringList seen;
    Walk(root, seen);
    // The link out of the tree is entered and its file listed; its own link back, and the
    // self-link loop, are listed as entries.
    EXPECT_TRUE(seen.contains(Path(QStringLiteral("data/out/far.txt"))));
    EXPECT_TRUE(seen.contains(Path(QStringLiteral("data/out/back"))));
    EXPECT_TRUE(seen.contains(Path(QStringLiteral("data/sub/loop"))));
    // No path may continue below loop, top or back, which would mean one of them had been entered.
    for (const QString& path : std::as_const(seen))
    {
        EXPECT_FALSE(path.contains(QLatin1String("/loop/")) ||
                     path.contains(QLatin1String("/top/")) ||
                     path.contains(QLatin1String("/back/")))
            << path.toStdString();
    }
}

// Even with heoNoRecursive set, a folder entry yields a child enumerator while a file yields none.
// The child lists sub's content and keeps the 512-byte cluster size.
TEST_F(FileSystemEnumeratorTest, ChildrenOfAFolderCarryTheOptions)
{
    TFileSystemEnumerator data(Path(QStringLiteral("data/")),
                               THierarchicalEnumeratorOptions::Create({heoNoRecursive}, 512));
    while (data.Next())
    {
        if (!data.IsFolder())
        {
            EXPECT_EQ(data.GetChildHierachicalEnumerator(), nullptr);
            continue;
        }
        const IHierarchicalEnumeratorPtr child = data.GetChildHierachicalEnumerator();
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(Names(*child), QSet<QString>{"deep.csv"});
        EXPECT_EQ(std::dynamic_pointer_cast<TBaseHierarchicalEnumerator>(child)->ClusterSize(),
                  512u);
    }
}

TEST_F(FileSystemEnumeratorTest, FactoryWrapsPatternsInAFilterThatHoldsForOneLevel)
{
    // A pattern of * alone gives a plain file system enumerator. *.csv gives a filter enumerator
    // that reports the folder part as its enumerated path.
    const IHierarchicalEnumeratorPtr plain = THierarchicalEnumeratorFactory::CreateForPath(
        Path(QStringLiteral("data/*")), THierarchicalEnumeratorOptions::Empty());
    EXPECT_NE(std::dynamic_pointer_cast<TFileSystemEnumerator>(plain), nullptr);

    const IHierarchicalEnumeratorPtr filtered = THierarchicalEnumeratorFactory::CreateForPath(
        Path(QStringLiteral("data/*.csv")), THierarchicalEnumeratorOptions::Empty());
    ASSERT_NE(std::dynamic_pointer_cast<TFileFilterEnumerator>(filtered), nullptr);
    EXPECT_EQ(Names(*filtered), (QSet<QString>{"report.csv", "other.csv"}));
    EXPECT_EQ(filtered->GetEnumeratedPath(), Path(QStringLiteral("data/")));

    // The filter lets the folder "sub" through only if it matched; ask its parent level instead.
    const IHierarchicalEnumeratorPtr all = std::make_shared<TFileFilterEnumerator>(
        std::make_shared<TFileSystemEnumerator>(Path(QStringLiteral("data/"))),
        QStringLiteral("s*"), QString());
    // With s* the only entry let through is sub, so the first Next stops on it and its child lists
    // sub's content.
    ASSERT_TRUE(all->Next());
    const IHierarchicalEnumeratorPtr child = all->GetChildHierachicalEnumerator();
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(Names(*child), QSet<QString>{"deep.csv"});
}

TEST_F(FileSystemEnumeratorTest, IteratingAnEnumeratorYieldsFullPaths)
{
    // GetEnumerator turns the level into a sequence of full paths, read through MoveNext and
    // GetCurrent, that ends after the one file.
    auto entries = std::make_shared<TFileSystemEnumerator>(Path(QStringLiteral("data/sub/")));
    const auto paths = entries->GetEnumerator();
    ASSERT_TRUE(paths->MoveNext());
    EXPECT_EQ(paths->GetCurrent(), Path(QStringLiteral("data/sub/deep.csv")));
    EXPECT_FALSE(paths->MoveNext());
}

// An empty path and an unknown URL scheme throw EInvalidArgumentValue, while a file URL gives an
// enumerator. The file system enumerator must be the last registered class.
TEST(HierarchicalEnumeratorFactoryTest, UrlsAndEmptyPaths)
{
    EXPECT_THROW(THierarchicalEnumeratorFactory::CreateForPath(
                     QString(), THierarchicalEnumeratorOptions::Empty()),
                 EInvalidArgumentValue);
    EXPECT_THROW(THierarchicalEnumeratorFactory::CreateFor(QStringLiteral("xyz://x"),
                                                           THierarchicalEnumeratorOptions::Empty()),
                 EInvalidArgumentValue);
    EXPECT_NE(THierarchicalEnumeratorFactory::CreateFor(QStringLiteral("file:///tmp"),
                                                        THierarchicalEnumeratorOptions::Empty()),
              nullptr);
    EXPECT_EQ(THierarchicalEnumeratorFactory::RegisteredNames().last(), "TFileSystemEnumerator");
}

// One URL with the server, user and password SplitExchangeURL must give; empty strings mark parts
// that are not expected.
struct ExchangeCase
{
    const char* name;
    const char* url;
    const char* server;
    const char* user;
    const char* password;
};

class SplitExchangeUrlTest : public ::testing::TestWithParam<ExchangeCase>
{
};

TEST_P(SplitExchangeUrlTest, Parts)
{
    QString server;
    QString user;
    QString password;
    THierarchicalEnumeratorFactory::SplitExchangeURL(QString::fromLatin1(GetParam().url), server,
                                                     user, password);
    EXPECT_EQ(server, GetParam().server);
    EXPECT_EQ(user, GetParam().user);
    EXPECT_EQ(password, GetParam().password);
}

// Parts after the server are introduced by ;User: and ;Pwd:, and the scheme may be written without
// slashes. A URL of another scheme must give all three parts empty.
INSTANTIATE_TEST_SUITE_P(
    Urls, SplitExchangeUrlTest,
    ::testing::Values(ExchangeCase{"Full", "exchange://mail01;User:bob;Pwd:secret", "mail01", "bob",
                                   "secret"},
                      ExchangeCase{"ServerOnly", "exchange:mail01", "mail01", "", ""},
                      ExchangeCase{"OtherScheme", "http://mail01", "", "", ""}),
    [](const auto& pInfo) { return std::string(pInfo.param.name); });

// A link from the walked folder to a folder outside the walk: only the link rules decide whether
// it is entered.
struct LinkCase
{
    const char* name;
    bool followLinks;
    // Whether the walked folder also holds an ordinary subfolder next to the link; in the
    // FolderOfOnlyLinks row it does not.
    bool folderHasRealSubFolder;
    bool walkThroughLink; // the walked folder is itself reached through a link
    // Whether the link must yield a child enumerator.
    bool entered;
};

class FileSystemLinkTest : public ::testing::TestWithParam<LinkCase>
{
protected:
    // A folder outside the walked one, holding the empty far.txt that an entered link must list.
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(fDir.path() + QStringLiteral("/elsewhere")));
        QFile target(fDir.path() + QStringLiteral("/elsewhere/far.txt"));
        ASSERT_TRUE(target.open(QIODevice::WriteOnly));
    }

    QTemporaryDir fDir;
};

// The link away must be listed in every row; whether it yields a child follows the row.
TEST_P(FileSystemLinkTest, ALinkOutOfTheWalkIsEnteredOnlyByTheLinkRules)
{
    const LinkCase& tc = GetParam();
    const QString folder = fDir.path() + QStringLiteral("/level");
    ASSERT_TRUE(QDir().mkpath(folder));
    if (tc.folderHasRealSubFolder)
    {
        ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/real")));
    }
    ASSERT_TRUE(
        QFile::link(fDir.path() + QStringLiteral("/elsewhere"), folder + QStringLiteral("/away")));
    // In the last row the folder is walked through the link via, so every entry is reached through
    // a link.
    QString walked = folder;
    if (tc.walkThroughLink)
    {
        walked = fDir.path() + QStringLiteral("/via");
        ASSERT_TRUE(QFile::link(folder, walked));
    }
    THierarchicalEnumeratorFlags flags;
    if (tc.followLinks)
        flags += heoFollowLinks;
    // The trailing delimiter makes the enumerator list the folder's content.
    TFileSystemEnumerator level(walked + u'/', THierarchicalEnumeratorOptions::Create(flags, 0));
    bool sawLink = false;
    while (level.Next())
    {
        if (level.GetObjectName() != QLatin1String("away"))
            continue;
        sawLink = true;
        const IHierarchicalEnumeratorPtr child = level.GetChildHierachicalEnumerator();
        EXPECT_EQ(child != nullptr, tc.entered);
        if (child)
        {
            ASSERT_TRUE(child->Next());
            EXPECT_EQ(child->GetObjectName(), "far.txt");
        }
    }
    EXPECT_TRUE(sawLink);
}

// Without heoFollowLinks, the link is not entered when the folder also has a real subfolder. It is
// entered when the folder holds only links or is itself reached through a link. With
// heoFollowLinks it is entered.
INSTANTIATE_TEST_SUITE_P(Rules, FileSystemLinkTest,
                         ::testing::Values(LinkCase{"NotFollowed", false, true, false, false},
                                           LinkCase{"FollowLinks", true, true, false, true},
                                           LinkCase{"FolderOfOnlyLinks", false, false, false, true},
                                           LinkCase{"FolderReachedThroughALink", false, true, true,
                                                    true}),
                         [](const auto& pInfo) { return std::string(pInfo.param.name); });

// A file URL is turned into its path, here without a trailing delimiter, and enumerates that
// folder's content.
TEST_F(FileSystemEnumeratorTest, AFileUrlGivesTheEnumeratorOfItsPath)
{
    const IHierarchicalEnumeratorPtr byUrl = THierarchicalEnumeratorFactory::CreateFor(
        QStringLiteral("file://") + Path(QStringLiteral("data")),
        THierarchicalEnumeratorOptions::Empty());
    ASSERT_NE(byUrl, nullptr);
    EXPECT_EQ(byUrl->GetEnumeratedPath(), Path(QStringLiteral("data")));
    EXPECT_EQ(Names(*byUrl),
              (QSet<QString>{"report.csv", "other.csv", "notes.txt", ".hidden", "sub"}));
}

// An include pattern that contains a folder makes the filter match against full paths rather than
// names; the result equals that of the plain name pattern.
TEST_F(FileSystemEnumeratorTest, AnIncludePatternWithAFolderMatchesFullPaths)
{
    TFileFilterEnumerator filtered(
        std::make_shared<TFileSystemEnumerator>(Path(QStringLiteral("data/"))),
        Path(QStringLiteral("data/*.csv")), QString());
    EXPECT_EQ(filtered.ViewTypeToMatch(), vt_FullPath);
    EXPECT_EQ(Names(filtered), (QSet<QString>{"report.csv", "other.csv"}));
}

// The registered class is asked with the whole pattern //192.168.10.*, which is not split into a
// folder and a name.
TEST(HierarchicalEnumeratorFactoryTest, ANetworkRangeIsHandedOverWhole)
{
    // The lambda below captures nothing, so it records the path it was asked for in this static.
    static QString asked;
    THierarchicalEnumeratorClass range;
    range.Name = QStringLiteral("TTestRangeEnumerator");
    range.CreateForPath = [](const QString& pPath,
                             const THierarchicalEnumeratorOptions&) -> IHierarchicalEnumeratorPtr {
        // Declines every other path by returning nullptr.
        if (!pPath.startsWith(QLatin1String("//192.168.10.")))
            return nullptr;
        asked = pPath;
        return std::make_shared<TFileSystemEnumerator>(pPath);
    };
    THierarchicalEnumeratorFactory::RegisterEnumerator(range, true);
    const IHierarchicalEnumeratorPtr result = THierarchicalEnumeratorFactory::CreateForPath(
        QStringLiteral("//192.168.10.*"), THierarchicalEnumeratorOptions::Empty());
    EXPECT_EQ(asked, "//192.168.10.*");
    // Not split into a folder and a name pattern, so not wrapped in a filter.
    EXPECT_NE(std::dynamic_pointer_cast<TFileSystemEnumerator>(result), nullptr);
}

// Each attribute bit gives one letter, and the letters come out in a fixed order whatever order
// the bits are combined in. No bits give an empty string.
TEST(FileAttributesTest, LettersInTheirFixedOrder)
{
    EXPECT_EQ(FileAttributesToString(0), "");
    EXPECT_EQ(FileAttributesToString(0x2 | 0x10 | 0x800), "HDC");
    EXPECT_EQ(FileAttributesToString(0x1 | 0x400 | 0x8000 | 0x2000), "RLZI");
}
} // namespace

namespace
{
// The boolean argument chooses a direction, as the attribute read after each call shows.
// ChangeCompression(false) compresses notes.txt and ChangeCompression(true) undoes it;
// IsCompressable(true) holds only once the entry is compressed.
TEST_F(FileSystemEnumeratorTest, CompressionOfTheCurrentEntryIsSwitched)
{
    TFileSystemEnumerator entries(Path(QStringLiteral("data/notes.txt")));
    // A negative value means the folder's file system has no file attributes. The enumerator must
    // then report nothing as compressable, and the test is skipped.
    if (CompressionAttribute(Path(QStringLiteral("data"))) < 0)
    {
        EXPECT_FALSE(entries.IsCompressable(false));
        GTEST_SKIP() << "the file system of the test folder has no file attributes";
    }
    EXPECT_TRUE(entries.IsCompressable(false));
    ASSERT_TRUE(entries.Next());
    EXPECT_FALSE(entries.IsCompressable(true));
    // Where the file system ignores the request, the test is skipped rather than failed.
    if (!entries.ChangeCompression(false))
        GTEST_SKIP() << "the file system of the test folder keeps no compression attribute";
    EXPECT_TRUE(entries.IsCompressed());
    EXPECT_EQ(CompressionAttribute(Path(QStringLiteral("data/notes.txt"))), 1);
    EXPECT_TRUE(entries.IsCompressable(true));
    EXPECT_TRUE(entries.ChangeCompression(true));
    EXPECT_EQ(CompressionAttribute(Path(QStringLiteral("data/notes.txt"))), 0);
}
} // namespace
