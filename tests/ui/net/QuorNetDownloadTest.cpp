/*
 * Checks DownloadToFile and HttpGet against a TLocalHttpServer on 127.0.0.1. The file is replaced
 * only by a complete 200 answer. HttpGet text stops at a size limit or a zero byte and is read as
 * Windows-1252. Proxy credentials are asked for through the callback installed in SetUp. An
 * unreachable address throws and puts the address on the clipboard. Before each test the fixture
 * fills the target file with cGoodData and installs a credentials callback that counts its calls.
 * TearDown removes that callback, and TProxyEnvironment puts the proxy variables back when it goes
 * out of scope.
 */
#include "ui/net/QuorNetDownload.h"

#include "core/errors/Exceptions.h"
#include "core/log/TApplicationHelper.h"
#include "tests/ui/net/TLocalHttpServer.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{
// The content that any failed download must leave in the target; tests compare the file against it
// after each failure.
const QByteArray cGoodData = "REMITRA-BANKDATA\t1\ngood data that must survive\n";

QByteArray ReadFile(const QString& pPath)
{
    QFile file(pPath);
    // A file that cannot be opened reads as "<missing>", so a deleted target fails the comparison
    // instead of matching an empty result.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The environment's proxy for the length of one test, with no exceptions for local addresses.
class TProxyEnvironment
{
public:
    // Each of the three variables is saved before it is changed; qgetenv gives a null QByteArray
    // for an unset variable, and the destructor relies on that.
    explicit TProxyEnvironment(const QString& pProxy)
    {
        for (const char* name : {"http_proxy", "no_proxy", "NO_PROXY"})
            fSaved.append({name, qgetenv(name)});
        // Every http request now goes to the local server, which serves an absolute address by its
        // path; both spellings of the exception list are removed because either may be read.
        qputenv("http_proxy", pProxy.toUtf8());
        qunsetenv("no_proxy");
        qunsetenv("NO_PROXY");
    }
    ~TProxyEnvironment()
    {
        // A value that was null at the start is unset again rather than set to an empty string.
        for (const auto& [name, value] : fSaved)
            value.isNull() ? qunsetenv(name) : qputenv(name, value);
    }

private:
    QList<std::pair<const char*, QByteArray>> fSaved;
};

class Download : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Pre-filling the target lets each test tell whether a failed download touched the file.
        fTarget = fDir.filePath("bankdata.zip");
        QFile file(fTarget);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(cGoodData);
        fQuestions = 0;
        // The callback always fills in the same user and password from the fixture's fields and
        // counts each call; returning fConfirm as false stands for the user refusing to answer.
        SetProxyCredentialsQuestion([this](const QString&, QString& pUser, QString& pPassword) {
            ++fQuestions;
            pUser = fUser;
            pPassword = QStringLiteral("geheim");
            return fConfirm;
        });
    }
    // The callback captures this, so it is cleared before the fixture goes away.
    void TearDown() override { SetProxyCredentialsQuestion({}); }

    TLocalHttpServer fServer;
    QTemporaryDir fDir;
    QString fTarget;
    int fQuestions = 0;
    QString fUser = QStringLiteral("anna");
    bool fConfirm = true;
};

// How an answer of the server ends for both functions.
struct TAnswerCase
{
    const char* Name;
    int Status;
    bool CutHalfway;
    // Whether both functions are expected to deliver the body.
    bool Succeeds;
};

class DownloadAnswer : public Download, public ::testing::WithParamInterface<TAnswerCase>
{
};

TEST_P(DownloadAnswer, OnlyACompleteSuccessReplacesTheFile)
{
    TLocalHttpServer::TRoute route;
    route.Status = GetParam().Status;
    // 5003 bytes, so a cut after half the body sends only 2501 of them.
    route.Body = QByteArray(5000, 'x') + "end";
    route.CutHalfway = GetParam().CutHalfway;
    // The route key holds the query as well, matching how the server joins path and query.
    fServer.SetRoute("/remitra/blzupdate.php?format=2", route);
    const QString address = fServer.BaseUrl() + "/remitra/blzupdate.php?format=2";

    EXPECT_EQ(DownloadToFile(address, fTarget), GetParam().Succeeds);
    EXPECT_EQ(ReadFile(fTarget), GetParam().Succeeds ? route.Body : cGoodData);
    // Only the target may remain in the directory, on success and on failure alike.
    EXPECT_EQ(QDir(fDir.path()).entryList(QDir::Files).size(), 1) << "no temporary file left";

    QString text;
    HttpGet(address, true, 0, text);
    // The body is plain ASCII, so Latin-1 decoding gives the same text as any 8-bit decoding
    // HttpGet uses; a failure must leave the text empty.
    EXPECT_EQ(text, GetParam().Succeeds ? QString::fromLatin1(route.Body) : QString());
}

INSTANTIATE_TEST_SUITE_P(Answers, DownloadAnswer,
                         ::testing::Values(TAnswerCase{"Complete", 200, false, true},
                                           TAnswerCase{"NotFoundPage", 404, false, false},
                                           TAnswerCase{"ServerError", 500, false, false},
                                           TAnswerCase{"CutAfterHalfTheBody", 200, true, false}),
                         [](const auto& pInfo) { return std::string(pInfo.param.Name); });

TEST_F(Download, SendsTheApplicationTitleAsUserAgent)
{
    fServer.SetRoute("/a", TLocalHttpServer::Answer(200, "abc"));
    QString text;
    HttpGet(fServer.BaseUrl() + "/a", false, 0, text);
    EXPECT_EQ(text, "abc");
    ASSERT_EQ(fServer.Requests().size(), 1);
    EXPECT_TRUE(
        fServer.Requests().first().contains("User-Agent: " + TApplicationHelper::Title().toUtf8()));
}

// With a limit of 10 the expected length is 1024, so reading goes in blocks and stops after the
// block that passes the limit, not at the limit itself.
TEST_F(Download, TextStopsAfterTheBlockThatCrossesTheLimit)
{
    fServer.SetRoute("/long", TLocalHttpServer::Answer(200, QByteArray(200000, 'a')));
    QString text;
    HttpGet(fServer.BaseUrl() + "/long", true, 10, text);
    EXPECT_EQ(text.size(), 1024);
}

TEST_F(Download, TextEndsAtAZeroByteAndReadsWindows1252)
{
    // The five bytes are given an explicit length so the embedded zero byte is kept; the "x" after
    // it must not reach the text.
    fServer.SetRoute("/zero", TLocalHttpServer::Answer(200, QByteArray("Gr\xfc\xdf\x80", 5) +
                                                                QByteArray(1, '\0') + "x"));
    QString text;
    HttpGet(fServer.BaseUrl() + "/zero", true, 0, text);
    EXPECT_EQ(text, QString::fromUtf8("Grüß€"));
}

// The route demands proxy credentials, so the first request gets 407, the callback is asked once,
// and the request is sent again with a Proxy-Authorization header.
TEST_F(Download, ProxyCredentialsAreAskedOnceAndTheRequestRepeated)
{
    auto route = TLocalHttpServer::Answer(200, "through the proxy");
    route.ProxyCredentials = "anna:geheim";
    fServer.SetRoute("/behind", route);
    const TProxyEnvironment proxy(fServer.BaseUrl());

    EXPECT_TRUE(DownloadToFile("http://update.example/behind", fTarget));
    EXPECT_EQ(ReadFile(fTarget), "through the proxy");
    EXPECT_EQ(fQuestions, 1);
    const QList<QByteArray> requests = fServer.Requests();
    ASSERT_FALSE(requests.isEmpty());
    // The absolute address in the request line shows the client spoke to the server as a proxy.
    EXPECT_TRUE(requests.first().startsWith("GET http://update.example/behind"));
    EXPECT_TRUE(requests.last().contains("Proxy-Authorization: Basic"));
}

TEST_F(Download, WrongOrRefusedProxyCredentialsFailAfterOneQuestion)
{
    auto route = TLocalHttpServer::Answer(200, "never seen");
    route.ProxyCredentials = "anna:geheim";
    fServer.SetRoute("/behind", route);
    const TProxyEnvironment proxy(fServer.BaseUrl());

    // A different user no longer matches the route's credentials, so the server keeps answering
    // 407; the download fails after a single question and the file is left as it was.
    fUser = QStringLiteral("bert");
    EXPECT_FALSE(DownloadToFile("http://update.example/behind", fTarget));
    EXPECT_EQ(fQuestions, 1);
    EXPECT_EQ(ReadFile(fTarget), cGoodData);

    fConfirm = false;
    QString text;
    HttpGet("http://update.example/behind", true, 0, text);
    EXPECT_EQ(text, QString());
    // Refusing also costs exactly one question per call, making two in all.
    EXPECT_EQ(fQuestions, 2);
}

TEST_F(Download, UnreachableAddressRaisesAndGoesToTheClipboard)
{
    // A port that was free a moment ago: nothing listens there.
    QTcpServer probe;
    // Port 0 lets the system pick a free port, which is freed again on close so that connections
    // to it are refused.
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const QString address = QStringLiteral("http://127.0.0.1:%1/x").arg(probe.serverPort());
    probe.close();

    EXPECT_THROW(DownloadToFile(address, fTarget), EInternetException);
    EXPECT_EQ(ReadFile(fTarget), cGoodData);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), address);

    // The text starts non-empty to prove a failure clears it; the call is not guarded, so HttpGet
    // must not throw here.
    QString text = QStringLiteral("old");
    HttpGet(address, false, 0, text);
    EXPECT_EQ(text, QString());
}
} // namespace
