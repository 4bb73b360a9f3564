#include "core/utils/TURL.h"

#include "core/paths/TMountTable.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{
struct UncCase
{
    const char* name;
    const char* url;
    const char* unc;
    const char* asUrl;
};

class UrlToUnc : public ::testing::TestWithParam<UncCase>
{
};

TEST_P(UrlToUnc, SplitAndJoin)
{
    const UncCase& tc = GetParam();
    const TURL url(QString::fromUtf8(tc.url));
    EXPECT_EQ(url.AsUnc().toStdString(), tc.unc);
    EXPECT_EQ(url.AsUrl().toStdString(), tc.asUrl);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UrlToUnc,
    ::testing::Values(UncCase{"SslWithPortAndTwoLevels",
                              "https://anna@dav.example.org:8443/team/docs",
                              "//dav.example.org@SSL@8443/team/docs",
                              "https://anna@dav.example.org:8443/team/docs"},
                      UncCase{"DefaultSslPortLeftOut", "https://dav.example.org:443/a",
                              "//dav.example.org@SSL/a", "https://dav.example.org:443/a"},
                      UncCase{"EmptyPath", "http://dav.example.org",
                              "//dav.example.org/DavWWWRoot/", "http://dav.example.org:80/"},
                      UncCase{"IPv6Host", "http://[fe80::1]:8080/x",
                              "//fe80--1.ipv6-literal.net@8080/x", "http://fe80::1:8080/x"},
                      UncCase{"QueryAndPassword", "ftp://u:p@host/f?a=1#top", "//host@21/f",
                              "ftp://u:p@host:21/f?a=1#top"},
                      UncCase{"NoUrl", "just text", "///DavWWWRoot/", ":///"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Url, PartsOfAParsedUrl)
{
    const TURL url(QStringLiteral("HTTPS://user:se%20cret@host.example:8443/a%20b/c?x=1"));
    EXPECT_EQ(url.Protocol, QStringLiteral("https"));
    EXPECT_EQ(url.Password, QStringLiteral("se cret"));
    EXPECT_EQ(url.Path, QStringLiteral("/a b/c"));
    EXPECT_EQ(url.Params, QStringLiteral("?x=1"));
    EXPECT_EQ(url.Port, 8443u);
    EXPECT_TRUE(url.UseSSL);
    EXPECT_EQ(TURL(QStringLiteral("no url")).Port, 0u);
}

struct TextCase
{
    const char* name;
    const char* text;
    bool expected;
};

class IsUrlCases : public ::testing::TestWithParam<TextCase>
{
};
TEST_P(IsUrlCases, Matches)
{
    EXPECT_EQ(TURL::IsURL(QString::fromUtf8(GetParam().text)), GetParam().expected);
}
INSTANTIATE_TEST_SUITE_P(Cases, IsUrlCases,
                         ::testing::Values(TextCase{"Http", "http://host/x", true},
                                           TextCase{"DrivePath", "C:\\temp", false},
                                           TextCase{"Mailto", "mailto:a@b.de", true},
                                           TextCase{"AbsolutePath", "/home/a", false}),
                         [](const auto& info) { return std::string(info.param.name); });

class IsWebDavCases : public ::testing::TestWithParam<TextCase>
{
};
TEST_P(IsWebDavCases, Matches)
{
    EXPECT_EQ(TURL::IsWebDav(QString::fromUtf8(GetParam().text)), GetParam().expected);
}
INSTANTIATE_TEST_SUITE_P(Cases, IsWebDavCases,
                         ::testing::Values(TextCase{"Https", "HTTPS://host/x", true},
                                           TextCase{"SslShare", "//host@SSL/x", true},
                                           TextCase{"DavRoot", "//host/davwwwroot/x", true},
                                           TextCase{"DavRootAtEnd", "//host/DavWWWRoot", true},
                                           TextCase{"PlainShare", "//host/share", false},
                                           TextCase{"LocalPath", "/home/a", false}),
                         [](const auto& info) { return std::string(info.param.name); });

class IPv6Cases : public ::testing::TestWithParam<TextCase>
{
};
TEST_P(IPv6Cases, Matches)
{
    EXPECT_EQ(IsIPv6Address(QString::fromUtf8(GetParam().text)), GetParam().expected);
}
INSTANTIATE_TEST_SUITE_P(
    Cases, IPv6Cases,
    ::testing::Values(TextCase{"Full", "2001:0db8:0000:0000:0000:ff00:0042:8329", true},
                      TextCase{"LinkLocalWithZone", " fe80::1%12 ", true},
                      TextCase{"Ipv4Tail", "::ffff:192.168.1.1", true},
                      TextCase{"Ipv4TailOutOfRange", "::ffff:192.168.1.300", false},
                      TextCase{"DottedIpv4", "192.168.1.1", false},
                      TextCase{"EmptyZone", "fe80::1%", false},
                      TextCase{"TwoCompressions", "1::2::3", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Url, StripProtocol)
{
    EXPECT_EQ(TURL::StripProtocol(QStringLiteral("https://host/x")), QStringLiteral("host/x"));
    EXPECT_EQ(TURL::StripProtocol(QStringLiteral("mailto:a@b")), QStringLiteral("a@b"));
    EXPECT_EQ(TURL::StripProtocol(QStringLiteral("C:/x")), QStringLiteral("C:/x"));
}

TEST(IsWebDavLocal, MountedShareAnswersForItsNetworkName)
{
    QTemporaryDir folder;
    QFile mounts(folder.filePath(QStringLiteral("mounts")));
    ASSERT_TRUE(mounts.open(QIODevice::WriteOnly));
    mounts.write("/dev/sda1 / ext4 rw 0 0\n"
                 "//dav.example@SSL/DavWWWRoot /mnt/webdav cifs rw 0 0\n"
                 "//srv/daten /mnt/daten cifs rw 0 0\n");
    mounts.close();
    TMountTable::SetSourceFile(mounts.fileName());
    EXPECT_TRUE(TURL::IsWebDav(QStringLiteral("/mnt/webdav/belege")));
    EXPECT_FALSE(TURL::IsWebDav(QStringLiteral("/mnt/daten/belege")));
    EXPECT_FALSE(TURL::IsWebDav(QStringLiteral("/home/anna")));
    TMountTable::SetSourceFile(QString());
}
} // namespace
