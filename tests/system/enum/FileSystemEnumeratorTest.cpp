/*
 * Tests for the file system enumerator, its size data, the factory that picks an enumerator for a
 * path or URL, the Exchange URL splitter and the attribute letters. Each fixture test builds a
 * small tree under a temporary folder and opens an enumerator on a path. The form of that path
 * (trailing slash, pattern or plain name) decides what is walked. The test then drains the
 * enumerator with Next and reads the current object's name, path, size or attributes. Size tests
 * pass a cluster size in through THierarchicalEnumeratorOptions and read the results back through
 * a plain ISizeData.
 */
#include "system/enum/TFileSystemEnumerator.h"

#include "core/errors/Exceptions.h"
#include "system/enum/TFileFilterEnumerator.h"
#include "system/enum/THierarchicalEnumeratorFactory.h"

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
    void Reset(qint64 pValue) override
    {
        // Reset sets only the five qint64 counters; Folders, HardLinks and Compression keep
        // whatever they held.
        Size = Allocated = Files = Wasted = CdromClusters = pValue;
    }

    // -9 marks a field the enumerator never wrote, so a test can tell a written zero from no write
    // at all; HardLinks starts at 1 and Folders at 0.
    qint64 Size = -9;
    qint64 Allocated = -9;
    qint64 Files = -9;
    int Folders = 0;
    qint64 CdromClusters = -9;
    TCompressionStates Compression;
    int HardLinks = 1;
    qint64 Wasted = -9;
};

class FileSystemEnumeratorTest : public ::testing::Test
{
protected:
    FileSystemEnumeratorTest()
    {
        // The tree: report.csv has 4097 bytes, one byte more than a 4096-byte cluster; other.csv
        // is empty; .hidden starts with a dot; sub holds one file, so it can serve as a child
        // level.
        QDir(fDir.path()).mkpath(QStringLiteral("data/sub"));
        Put(QStringLiteral("data/report.csv"), 4097);
        Put(QStringLiteral("data/other.csv"), 0);
        Put(QStringLiteral("data/notes.txt"), 5);
        Put(QStringLiteral("data/.hidden"), 1);
        Put(QStringLiteral("data/sub/deep.csv"), 3);
    }

    QString Path(const QString& pRelative) const { return fDir.path() + u'/' + pRelative; }

    void Put(const QString& pRelative, int pBytes) const
    {
        QFile file(Path(pRelative));
        // An ASSERT inside this void helper returns only from Put, so a failed open leaves the
        // file missing while the test itself goes on.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(pBytes, 'x'));
    }

    // Drains the enumerator into a set, so tests compare names without depending on the order the
    // directory returns them in; the enumerator is left at its end.
    static QSet<QString> Names(IHierarchicalEnumerator& pEnumerator)
    {
        QSet<QString> names;
        while (pEnumerator.Next())
            names.insert(pEnumerator.GetObjectName());
        return names;
    }

    QTemporaryDir fDir;
};

TEST_F(FileSystemEnumeratorTest, AFolderWithoutDelimiterListsItsContent)
{
    TFileSystemEnumerator entries(Path(QStringLiteral("data")));
    EXPECT_EQ(Names(entries),
              (QSet<QString>{"report.csv", "other.csv", "notes.txt", ".hidden", "sub"}));
    // Without a trailing slash a folder path is listed as its content, and the enumerated path
    // gains the slash.
    EXPECT_EQ(entries.GetEnumeratedPath(), Path(QStringLiteral("data/")));
}

// A path naming a file gives exactly one entry, the file itself, and then the walk ends.
TEST_F(FileSystemEnumeratorTest, AFileIsOneEntryWithItsOwnPath)
{
    TFileSystemEnumerator entries(Path(QStringLiteral("data/report.csv")));
    ASSERT_TRUE(entries.Next());
    EXPECT_EQ(entries.GetFullPath(), Path(QStringLiteral("data/report.csv")));
    EXPECT_EQ(entries.GetPlainSize(), 4097);
    EXPECT_FALSE(entries.Next());
}

TEST_F(FileSystemEnumeratorTest, APatternSelectsNamesAndReportsTheFolder)
{
    TFileSystemEnumerator entries(Path(QStringLiteral("data/*.csv")));
    EXPECT_EQ(Names(entries), (QSet<QString>{"report.csv", "other.csv"}));
    EXPECT_EQ(entries.GetEnumeratedPath(), Path(QStringLiteral("data/")));
    // A pattern that matches nothing yields an empty walk, not an error.
    TFileSystemEnumerator none(Path(QStringLiteral("data/*.xyz")));
    EXPECT_TRUE(Names(none).isEmpty());
}

TEST_F(FileSystemEnumeratorTest, AMissingFolderRaisesButAMissingObjectIsEmpty)
{
    // With a trailing slash the path must be a folder, so Next throws EOSError when it is missing;
    // without the slash the same name is one object, and a missing object just ends the walk.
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

TEST_F(FileSystemEnumeratorTest, EndOfLevelResetsSoTheWalkStartsAgain)
{
    TFileSystemEnumerator entries(Path(QStringLiteral("data/sub/")));
    ASSERT_TRUE(entries.Next());
    // After Next has returned false the walk resets, so the following call starts over at the
    // first entry.
    EXPECT_FALSE(entries.Next());
    ASSERT_TRUE(entries.Next());
    EXPECT_EQ(entries.GetObjectName(), "deep.csv");
}

TEST_F(FileSystemEnumeratorTest, SizeDataRoundsToClustersAndCountsWaste)
{
    TFileSystemEnumerator entries(Path(QStringLiteral("data/report.csv")),
                                  THierarchicalEnumeratorOptions::Create({}, 4096));
    ASSERT_TRUE(entries.Next());
    TTestSizeData size;
    entries.CalculateObjectSize(size);
    // With 4096-byte clusters, 4097 bytes take two clusters: Allocated is 2 × 4096 = 8192 and
    // Wasted is 8192 − 4097 = 4095.
    EXPECT_EQ(size.Size, 4097);
    EXPECT_EQ(size.Allocated, 8192);
    EXPECT_EQ(size.Wasted, 4095);
    EXPECT_EQ(size.CdromClusters, 3);
    EXPECT_EQ(size.Files, 1);

    // The same size object is reused, so the zeros expected for the empty file must be written
    // over the first file's values rather than left from them.
    TFileSystemEnumerator empty(Path(QStringLiteral("data/other.csv")),
                                THierarchicalEnumeratorOptions::Create({}, 4096));
    ASSERT_TRUE(empty.Next());
    empty.CalculateObjectSize(size);
    EXPECT_EQ(size.Allocated, 0);
    EXPECT_EQ(size.Wasted, 0);
    EXPECT_EQ(size.CdromClusters, 0);
}

TEST_F(FileSystemEnumeratorTest, SizeDataNeedsACurrentObject)
{
    TFileSystemEnumerator entries(Path(QStringLiteral("data")));
    TTestSizeData size;
    // Next has not been called, so there is no current object and CalculateObjectSize throws.
    EXPECT_THROW(entries.CalculateObjectSize(size), Exception);
}

TEST_F(FileSystemEnumeratorTest, HardLinkedFilesShareTheirAllocation)
{
    ASSERT_TRUE(QFile::exists(Path(QStringLiteral("data/report.csv"))));
    // Makes twin.csv a second hard link to report.csv, so the file has two links.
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
    // Without link tracking the file takes 8192 bytes; with two links counted the allocation is
    // shared, and this link is charged 8192 / 2 = 4096.
    EXPECT_EQ(size.Allocated, 4096);
}

TEST_F(FileSystemEnumeratorTest, AttributesAreDerivedFromModeAndName)
{
    TFileSystemEnumerator hidden(Path(QStringLiteral("data/.hidden")));
    ASSERT_TRUE(hidden.Next());
    // The leading dot in the name makes the file hidden.
    EXPECT_TRUE(hidden.IsHidden());
    EXPECT_FALSE(hidden.IsFolder());
    TFileSystemEnumerator data(Path(QStringLiteral("data/")));
    while (data.Next())
    {
        if (data.GetObjectName() == QLatin1String("sub"))
        {
            // A plain folder's attribute string is the single letter D.
            EXPECT_EQ(data.GetFormattedString(vt_Attributes), "D");
        }
    }
}

TEST_F(FileSystemEnumeratorTest, ALinkBackIntoTheTreeIsNotEntered)
{
    // up points back at data, the parent of sub, so following it would walk the same tree again
    // without end.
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
        // Even with heoFollowLinks the link is reported as a folder and a link but gets no child
        // enumerator, so a recursive walk stops here.
        EXPECT_EQ(sub.GetChildHierachicalEnumerator(), nullptr);
    }
    EXPECT_TRUE(sawLink);
}

TEST_F(FileSystemEnumeratorTest, ChildrenOfAFolderCarryTheOptions)
{
    TFileSystemEnumerator data(Path(QStringLiteral("data/")),
                               THierarchicalEnumeratorOptions::Create({heoNoRecursive}, 512));
    while (data.Next())
    {
        if (!data.IsFolder())
        {
            // Files never get a child enumerator.
            EXPECT_EQ(data.GetChildHierachicalEnumerator(), nullptr);
            continue;
        }
        const IHierarchicalEnumeratorPtr child = data.GetChildHierachicalEnumerator();
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(Names(*child), QSet<QString>{"deep.csv"});
        // The child is built even with heoNoRecursive set, and it keeps the 512-byte cluster size
        // given to the parent.
        EXPECT_EQ(std::dynamic_pointer_cast<TBaseHierarchicalEnumerator>(child)->ClusterSize(),
                  512u);
    }
}

TEST_F(FileSystemEnumeratorTest, FactoryWrapsPatternsInAFilterThatHoldsForOneLevel)
{
    const IHierarchicalEnumeratorPtr plain = THierarchicalEnumeratorFactory::CreateForPath(
        Path(QStringLiteral("data/*")), THierarchicalEnumeratorOptions::Empty());
    // A bare * matches every name, so the factory returns the file system enumerator itself with
    // no filter around it.
    EXPECT_NE(std::dynamic_pointer_cast<TFileSystemEnumerator>(plain), nullptr);

    const IHierarchicalEnumeratorPtr filtered = THierarchicalEnumeratorFactory::CreateForPath(
        Path(QStringLiteral("data/*.csv")), THierarchicalEnumeratorOptions::Empty());
    // A real pattern is split off: the file system enumerator walks data/ and a
    // TFileFilterEnumerator keeps only names matching *.csv, while the enumerated path is still
    // the folder.
    ASSERT_NE(std::dynamic_pointer_cast<TFileFilterEnumerator>(filtered), nullptr);
    EXPECT_EQ(Names(*filtered), (QSet<QString>{"report.csv", "other.csv"}));
    EXPECT_EQ(filtered->GetEnumeratedPath(), Path(QStringLiteral("data/")));

    // The filter lets the folder "sub" through only if it matched; ask its parent level instead.
    const IHierarchicalEnumeratorPtr all = std::make_shared<TFileFilterEnumerator>(
        std::make_shared<TFileSystemEnumerator>(Path(QStringLiteral("data/"))),
        QStringLiteral("s*"), QString());
    // Only sub matches s*, so the first Next lands on it; its child then lists deep.csv although
    // that name does not match, which shows the filter holds only for its own level.
    ASSERT_TRUE(all->Next());
    const IHierarchicalEnumeratorPtr child = all->GetChildHierachicalEnumerator();
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(Names(*child), QSet<QString>{"deep.csv"});
}

TEST_F(FileSystemEnumeratorTest, IteratingAnEnumeratorYieldsFullPaths)
{
    auto entries = std::make_shared<TFileSystemEnumerator>(Path(QStringLiteral("data/sub/")));
    // The iterator from GetEnumerator yields full paths, not bare names, and MoveNext returns
    // false after the last entry.
    const auto paths = entries->GetEnumerator();
    ASSERT_TRUE(paths->MoveNext());
    EXPECT_EQ(paths->GetCurrent(), Path(QStringLiteral("data/sub/deep.csv")));
    EXPECT_FALSE(paths->MoveNext());
}

TEST(HierarchicalEnumeratorFactoryTest, UrlsAndEmptyPaths)
{
    // An empty path and an unknown URL scheme are both rejected with EInvalidArgumentValue, while
    // a file URL gets an enumerator.
    EXPECT_THROW(THierarchicalEnumeratorFactory::CreateForPath(
                     QString(), THierarchicalEnumeratorOptions::Empty()),
                 EInvalidArgumentValue);
    EXPECT_THROW(THierarchicalEnumeratorFactory::CreateFor(QStringLiteral("xyz://x"),
                                                           THierarchicalEnumeratorOptions::Empty()),
                 EInvalidArgumentValue);
    EXPECT_NE(THierarchicalEnumeratorFactory::CreateFor(QStringLiteral("file:///tmp"),
                                                        THierarchicalEnumeratorOptions::Empty()),
              nullptr);
    // The file system enumerator is the last name in the registration list.
    EXPECT_EQ(THierarchicalEnumeratorFactory::RegisteredNames().last(), "TFileSystemEnumerator");
}

// One row per URL: name labels the generated test, the other fields are the parts SplitExchangeURL
// must return.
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
    // The three output parameters are filled in place; for a URL it does not accept, all three
    // come back empty.
    THierarchicalEnumeratorFactory::SplitExchangeURL(QString::fromLatin1(GetParam().url), server,
                                                     user, password);
    EXPECT_EQ(server, GetParam().server);
    EXPECT_EQ(user, GetParam().user);
    EXPECT_EQ(password, GetParam().password);
}

// The full form separates the server, User: and Pwd: parts with semicolons; exchange: without
// slashes still yields the server; another scheme yields no parts.
INSTANTIATE_TEST_SUITE_P(
    Urls, SplitExchangeUrlTest,
    ::testing::Values(ExchangeCase{"Full", "exchange://mail01;User:bob;Pwd:secret", "mail01", "bob",
                                   "secret"},
                      ExchangeCase{"ServerOnly", "exchange:mail01", "mail01", "", ""},
                      ExchangeCase{"OtherScheme", "http://mail01", "", "", ""}),
    [](const auto& pInfo) { return std::string(pInfo.param.name); });

TEST(FileAttributesTest, LettersInTheirFixedOrder)
{
    // Zero gives an empty string; each set flag adds one letter, in an order fixed by
    // FileAttributesToString rather than by how the flags are written.
    EXPECT_EQ(FileAttributesToString(0), "");
    EXPECT_EQ(FileAttributesToString(0x2 | 0x10 | 0x800), "HDC");
    EXPECT_EQ(FileAttributesToString(0x1 | 0x400 | 0x8000 | 0x2000), "RLZI");
}
} // namespace
