/*
 * Tests the free helpers of the shell API one at a time: error texts, wildcard matching, parsing
 * paths into item id chains, environment variable expansion, attribute bits, network resource
 * names, file names from a drop, and property formatting. Most tests need nothing but their
 * arguments. ParsePathToPidl instead reads the real file system through "/" and the temp
 * directory. The wildcard cases run as a parameterised table, one named test per row.
 */
#include "system/shell/ShellApi.h"

#include "core/paths/Nodewalk.h"

#include <QDateTime>
#include <QDir>
#include <QMimeData>
#include <QUrl>

#include <gtest/gtest.h>

namespace
{
TEST(GetErrorMessageText, OwnTextsTrimmedAndHexForUnknownCodes)
{
    EXPECT_EQ(GetErrorMessageText(5u), "Access is denied.");
    EXPECT_EQ(GetErrorMessageText(12029u),
              "A connection with the server could not be established.");
    // Unknown codes fall back to a hex form padded to eight digits, so 0xDEAD becomes 0x0000DEAD.
    EXPECT_EQ(GetErrorMessageText(0xDEADu), "Error Code 0x0000DEAD");
    // A negative qint32 is shown as its unsigned 32-bit pattern, so -1 reads FFFFFFFF.
    EXPECT_EQ(GetErrorMessageText(qint32(-1)), "Error Code 0xFFFFFFFF");
}

// One row of the matching table; name becomes the test's suffix through the lambda passed to
// INSTANTIATE_TEST_SUITE_P.
struct TSpecCase
{
    const char* name;
    QString fileName;
    QString mask;
    bool matches;
};

class FileSpecTest : public ::testing::TestWithParam<TSpecCase>
{
};

TEST_P(FileSpecTest, MatchesAsTheShellDoes)
{
    EXPECT_EQ(MatchesFileSpec(GetParam().fileName, GetParam().mask), GetParam().matches);
}

// "*." matches only names without a dot, while "*.*" also matches names without an extension.
// Matching ignores case and must cover the whole text. '?' needs exactly one character, and '*'
// crosses '/'.
INSTANTIATE_TEST_SUITE_P(
    ShellApi, FileSpecTest,
    ::testing::Values(TSpecCase{"NoDotAgainstStarDot", "README", "*.", true},
                      TSpecCase{"DotAgainstStarDot", "a.txt", "*.", false},
                      TSpecCase{"StarDotStarMatchesNoExtension", "README", "*.*", true},
                      TSpecCase{"StarDotStarMatchesAny", "a.b.c", "*.*", true},
                      TSpecCase{"CaseIgnored", "/a/B.TXT", "*.txt", true},
                      TSpecCase{"WholeTextMustMatch", "a.txt.bak", "*.txt", false},
                      TSpecCase{"QuestionMarkIsOneCharacter", "ab.csv", "a?.csv", true},
                      TSpecCase{"QuestionMarkNeedsACharacter", "a.csv", "a?.csv", false},
                      TSpecCase{"StarSpansDelimiters", "/x/y/z.log", "/x/*.log", true}),
    [](const auto& pInfo) { return std::string(pInfo.param.name); });

TEST(PathMatchSpecMultiple, AnyOfTheSpecsWithLeadingBlanks)
{
    // The list is split at ';' and leading blanks are dropped, so " *.txt" still matches, and the
    // upper-case extension matches as well.
    EXPECT_TRUE(PathMatchSpecMultiple("/a/b.TXT", "*.csv; *.txt"));
    EXPECT_FALSE(PathMatchSpecMultiple("/a/b.xml", "*.csv; *.txt"));
    // An empty spec list matches nothing.
    EXPECT_FALSE(PathMatchSpecMultiple("x", ""));
}

TEST(ParsePathToPidl, ExistingObjectsOnly)
{
    // An empty path yields the single Computer item at the root of every chain.
    const std::optional<TItemIdChain> computer = ParsePathToPidl(nullptr, QString());
    ASSERT_TRUE(computer);
    ASSERT_EQ(computer->size(), 1);
    EXPECT_EQ(computer->first().fKind, TNamespaceItemKind::Computer);

    const std::optional<TItemIdChain> root = ParsePathToPidl(nullptr, "/");
    ASSERT_TRUE(root);
    // "/" gives two items: Computer followed by the root folder.
    EXPECT_EQ(root->size(), 2);
    EXPECT_FALSE(ParsePathToPidl(nullptr, "/no/such/path/here"));
    // A double-slash path to a server that is not mounted is refused just like a missing path.
    EXPECT_FALSE(ParsePathToPidl(nullptr, "//unmounted/share"));

    const std::optional<TItemIdChain> tmp = ParsePathToPidl(nullptr, QDir::tempPath());
    ASSERT_TRUE(tmp);
    const std::optional<TItemIdChain> parent = ParsePathToPidl(nullptr, "/");
    // Parsing relative to the root's chain, with the leading slash stripped, gives the same chain
    // as parsing the absolute path.
    EXPECT_EQ(ParsePathToPidl(&*parent, QDir::tempPath().mid(1)), tmp);
}

TEST(ExpandEnvironmentVariables, NamesOfTheOtherSystemAndUnknownOnes)
{
    qputenv("REMITRA_TEST_VALUE", "v");
    EXPECT_EQ(ExpandEnvironmentVariables("a%REMITRA_TEST_VALUE%b"), "avb");
    // Variable names are matched ignoring case.
    EXPECT_EQ(ExpandEnvironmentVariables("a%remitra_test_value%b"), "avb");
    // %TEMP% is mapped to Qt's temp path even though no such variable was set.
    EXPECT_EQ(ExpandEnvironmentVariables("%TEMP%"), QDir::tempPath());
    // Unknown names stay exactly as written, and a stray percent sign is kept.
    EXPECT_EQ(ExpandEnvironmentVariables("%UNKNOWN_NAME_X%%"), "%UNKNOWN_NAME_X%%");
    EXPECT_EQ(ExpandEnvironmentVariables("%%"), "%%");
    qunsetenv("REMITRA_TEST_VALUE");
}
TEST(HasReparsePointAttribute, TheLinkBitOfValidAttributesOnly)
{
    // The reparse bit still counts when the directory bit is also set.
    EXPECT_TRUE(HasReparsePointAttribute(FileAttribute::cReparsePoint | FileAttribute::cDirectory));
    EXPECT_FALSE(HasReparsePointAttribute(FileAttribute::cDirectory));
    // cInvalid answers false.
    EXPECT_FALSE(HasReparsePointAttribute(FileAttribute::cInvalid));
}
TEST(GetNetworkResourceName, ServersOfTheNetworkFolderOnly)
{
    const TItemIdChain network{{TNamespaceItemKind::Network, QStringLiteral("Network")}};
    const TItemIdChain server{{TNamespaceItemKind::Server, QStringLiteral("fileserver")}};
    // The server is rendered with a leading double slash, whether the network folder is passed as
    // the parent or as the head of the chain.
    EXPECT_EQ(GetNetworkResourceName(&network, server), QStringLiteral("//fileserver"));
    EXPECT_EQ(GetNetworkResourceName(nullptr, network + server), QStringLiteral("//fileserver"));
    // The network folder on its own and a share below a server both give an empty name; only a
    // server lying directly in the network folder qualifies.
    EXPECT_EQ(GetNetworkResourceName(nullptr, network), QString());
    const TItemIdChain share{{TNamespaceItemKind::Share, QStringLiteral("Daten")}};
    EXPECT_EQ(GetNetworkResourceName(&network, server + share), QString());
}

TEST(GetFileNamesFromHDrop, LocalFilesOfTheDropOnly)
{
    // Null data and data without URLs both give nullopt rather than an empty list.
    EXPECT_EQ(GetFileNamesFromHDrop(nullptr), std::nullopt);
    QMimeData drop;
    drop.setText(QStringLiteral("no files"));
    EXPECT_EQ(GetFileNamesFromHDrop(&drop), std::nullopt);
    drop.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a b.xml")),
                  QUrl(QStringLiteral("https://example.invalid/c.xml")),
                  QUrl::fromLocalFile(QStringLiteral("/tmp/d.txt"))});
    // The https URL is dropped, while local paths keep their blanks and their order.
    EXPECT_EQ(GetFileNamesFromHDrop(&drop), (QStringList{"/tmp/a b.xml", "/tmp/d.txt"}));
}

TEST(FormatPropertyValue, AsTheColumnOfTheKeyShowsIt)
{
    // The size column formats through FormatByteSize with true as its first argument.
    EXPECT_EQ(FormatPropertyValue(qint64(2048), TShellColumns::Size()),
              FormatByteSize(true, 2048));
    // The date column gives day.month.year followed by hours and minutes.
    EXPECT_EQ(FormatPropertyValue(QDateTime(QDate(2026, 3, 4), QTime(5, 6)),
                                  TShellColumns::WriteTime()),
              QStringLiteral("04.03.2026 05:06"));
    // Custom and invalid column ids both give an empty text.
    EXPECT_EQ(FormatPropertyValue(QStringLiteral("x"), TShellColumns::CreateCustomId(7)),
              QString());
    EXPECT_EQ(FormatPropertyValue(QStringLiteral("x"), TShellColumns::Invalid()), QString());
}

} // namespace
