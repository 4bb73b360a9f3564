/*
 * Fetches one address at a time with a blocking GET that runs a local event loop on the calling
 * thread. Fetch streams the body to a sink supplied by the caller and sums up the status,
 * completeness and an error text in a TFetch. DownloadToFile writes the blocks into a QSaveFile,
 * and HttpGet decodes them into text. A 407 from the proxy goes through AskForProxyCredentials,
 * which takes the question installed by SetProxyCredentialsQuestion (or the dialog) under a mutex
 * and runs it on the application's thread. That installed question is the only state shared
 * between calls.
 */
#include "ui/net/QuorNetDownload.h"

#include "core/errors/Exceptions.h"
#include "core/log/TApplicationHelper.h"
#include "core/log/TCommonMessageManager.h"
#include "core/options/TQUORCommonGlobalOptions.h"
#include "core/rtl/Windows1252.h"
#include "ui/dialogs/TInputQuery.h"
#include "ui/graphics/Clipboard.h"

#include <QAuthenticator>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QThread>

#include <algorithm>

namespace
{
// No answer for this long ends a request, so a silent server never hangs the program.
constexpr int cTransferTimeoutMs = 30000;
// Longest slice HttpGet decodes before checking the limit: a delivered block of 2500 bytes is
// taken as 1024, 1024 and 452.
constexpr qsizetype cTextBlockSize = 1024;

// The installed credentials question and the mutex that guards it. An empty question means the
// dialog is used.
struct TQuestionState
{
    QMutex lock;
    TProxyCredentialsQuestion question;
};

// A function-local static is initialised on first use, so the mutex exists before the first
// caller, whichever thread that is.
TQuestionState& QuestionState()
{
    static TQuestionState state;
    return state;
}

// The default question. It answers false without asking in silent runs or when there is no GUI
// application, so the proxy gets no credentials and the request ends with 407.
bool AskWithDialog(const QString& pProxy, QString& pUser, QString& pPassword)
{
    if (SilentMode() || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    return TInputQuery::UserAndPwd(QStringLiteral("Anmeldung am Proxy %1").arg(pProxy),
                                   QStringLiteral("Benutzername:"), QStringLiteral("Kennwort:"),
                                   u'*', pUser, pPassword);
}

// Runs on the user-interface thread, the caller waiting, when called from another thread.
bool AskForProxyCredentials(const QString& pProxy, QString& pUser, QString& pPassword)
{
    // Copied under the lock and called after the lock is released, so a slow question never holds
    // the mutex while SetProxyCredentialsQuestion waits for it.
    TProxyCredentialsQuestion question;
    {
        QMutexLocker locker(&QuestionState().lock);
        question = QuestionState().question;
    }
    if (!question)
        question = AskWithDialog;
    QCoreApplication* app = QCoreApplication::instance();
    // Without an application object, or when already on its thread, the question runs directly,
    // because a blocking queued call to the calling thread would wait on itself.
    if (!app || QThread::currentThread() == app->thread())
        return question(pProxy, pUser, pPassword);
    bool answer = false;
    // Runs the lambda on the application's thread and blocks until it returns, so the captured
    // references to this frame stay valid while it runs.
    QMetaObject::invokeMethod(
        app, [&]() { answer = question(pProxy, pUser, pPassword); }, Qt::BlockingQueuedConnection);
    return answer;
}

// What one request brought.
struct TFetch
{
    bool Connected = false; // the server (or proxy) answered at all
    bool Complete = false;  // success status and the whole announced body
    // HTTP status, or 0 when the reply carried none, as when no connection was made.
    int Status = 0;
    // Filled by the first failing check in Fetch: a network error, then a non-2xx status, then a
    // short body.
    QString ErrorText;
};

// One GET on the calling thread. pSink receives the body in blocks as they arrive and answers
// false to stop reading.
TFetch Fetch(const QString& pAddress, bool pNoCache,
             const std::function<bool(const QByteArray&)>& pSink)
{
    TFetch result;
    const QUrl url(pAddress);
    QNetworkAccessManager manager;
    // Asks the platform's proxy settings about this address and uses only the first proxy offered,
    // or no proxy when the list is empty.
    const QList<QNetworkProxy> proxies =
        QNetworkProxyFactory::systemProxyForQuery(QNetworkProxyQuery(url));
    manager.setProxy(proxies.isEmpty() ? QNetworkProxy(QNetworkProxy::NoProxy) : proxies.first());

    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, TApplicationHelper::Title());
    request.setTransferTimeout(cTransferTimeoutMs);
    // Bypasses the local cache for both loading and saving, and sends both the HTTP/1.0 and
    // HTTP/1.1 no-cache headers to caches on the way.
    if (pNoCache)
    {
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                             QNetworkRequest::AlwaysNetwork);
        request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
        request.setRawHeader("Pragma", "no-cache");
        request.setRawHeader("Cache-Control", "no-cache");
    }

    // One question per request; a proxy that refuses the answer too ends the request with 407.
    bool asked = false;
    QObject::connect(&manager, &QNetworkAccessManager::proxyAuthenticationRequired,
                     [&](const QNetworkProxy& pProxy, QAuthenticator* pAuthenticator) {
                         if (asked)
                             return;
                         asked = true;
                         // The proxy's configured user name prefills the question; the password
                         // always starts empty.
                         QString user = pProxy.user();
                         QString password;
                         const QString proxyName =
                             QStringLiteral("%1:%2").arg(pProxy.hostName()).arg(pProxy.port());
                         // When the question is declined, the authenticator stays unset and the
                         // proxy refuses with 407.
                         if (AskForProxyCredentials(proxyName, user, password))
                         {
                             pAuthenticator->setUser(user);
                             pAuthenticator->setPassword(password);
                         }
                     });

    // The reply is deleted below, before the local manager goes out of scope.
    QNetworkReply* reply = manager.get(request);
    QEventLoop loop;
    qint64 received = 0;
    bool stopped = false;
    // Hands everything buffered to the sink. Once the sink refuses, stopped keeps later readyRead
    // signals and the final call from reading the aborted reply.
    const auto drain = [&]() {
        if (stopped)
            return;
        const QByteArray block = reply->readAll();
        received += block.size();
        if (!block.isEmpty() && !pSink(block))
        {
            stopped = true;
            reply->abort();
        }
    };
    // With loop as the context object, drain runs in this thread while loop.exec is running.
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, drain);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply that has already finished would never emit finished, so the loop is entered only
    // when there is still something to wait for. User input stays queued meanwhile.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    // Collects bytes that arrived after the last readyRead, or all of them when the loop never
    // ran.
    drain();

    result.Status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Any HTTP status, even 407 or 500, counts as connected; DownloadToFile retries only while
    // this stays false.
    result.Connected = result.Status > 0;
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    // A body without Content-Length counts as whole. With a length of 1000, receiving 500 bytes
    // makes the body short.
    const bool wholeBody = !length.isValid() || length.toLongLong() == received;
    const bool success = result.Status >= 200 && result.Status < 300;
    // A sink that stopped has aborted the reply itself, so the abort error and the short body are
    // ignored and only the status counts. Otherwise the network error, the status and the length
    // must all pass.
    result.Complete =
        stopped ? success : reply->error() == QNetworkReply::NoError && success && wholeBody;
    if (reply->error() != QNetworkReply::NoError && !stopped)
        result.ErrorText = reply->errorString();
    else if (!success)
        result.ErrorText = QStringLiteral("HTTP status %1").arg(result.Status);
    else if (!wholeBody)
        result.ErrorText =
            QStringLiteral("%1 of %2 bytes received").arg(received).arg(length.toLongLong());
    delete reply;
    return result;
}
// The message names the file and carries the save file's own error text.
EOSError WriteError(const QSaveFile& pFile)
{
    return EOSError(QStringLiteral("DownloadToFile: cannot write %1: %2")
                        .arg(pFile.fileName(), pFile.errorString()));
}
} // namespace

// Makes at most two attempts, and the second only when the first got no HTTP answer at all.
bool DownloadToFile(const QString& pAddress, const QString& pTargetFile)
{
    TFetch fetch;
    for (int attempt = 0; attempt < 2 && !fetch.Connected; ++attempt)
    {
        // A fresh QSaveFile for each attempt writes to a temporary file; the target changes only
        // on commit.
        QSaveFile file(pTargetFile);
        if (!file.open(QIODevice::WriteOnly))
            throw WriteError(file);
        bool writeFailed = false;
        // The sink stops the fetch on a short write, and the write error then takes precedence
        // over whatever Fetch reports.
        fetch = Fetch(pAddress, true, [&](const QByteArray& pBlock) {
            writeFailed = file.write(pBlock) != pBlock.size();
            return !writeFailed;
        });
        if (writeFailed)
            throw WriteError(file);
        if (fetch.Complete)
        {
            if (!file.commit())
                throw WriteError(file);
            return true;
        }
        // Discards the temporary file, so a failed attempt leaves pTargetFile as it was.
        file.cancelWriting();
    }
    // An answer that came but failed, such as an error page or a short body, is only logged and
    // returns false without an exception.
    if (fetch.Connected)
    {
        TCommonMessageManager::WriteDebug(
            QStringLiteral("DownloadToFile: %1: %2").arg(pAddress, fetch.ErrorText));
        return false;
    }
    // Unreachable twice: the user may try the address in a browser.
    if (QThread::currentThread() == QCoreApplication::instance()->thread() &&
        qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        ClipboardSetText(QGuiApplication::clipboard(), pAddress);
    // Records status 0 and the last network error for whoever catches the exception.
    EInternetException::SetLastResponse(0, fetch.ErrorText);
    throw EInternetException();
}

// Decodes into a local string and hands it over only when Fetch reports Complete, so any failure
// leaves pText empty.
void HttpGet(const QString& pAddress, bool pNoCache, int pMaxChars, QString& pText)
{
    pText.clear();
    QString text;
    // Read in blocks of 1024 bytes however the network delivers them, so the limit means the
    // same on every connection.
    const TFetch fetch = Fetch(pAddress, pNoCache, [&](const QByteArray& pData) {
        for (qsizetype start = 0; start < pData.size(); start += cTextBlockSize)
        {
            const QByteArrayView block = QByteArrayView(pData).sliced(
                start, std::min<qsizetype>(cTextBlockSize, pData.size() - start));
            // A zero byte ends only this slice's text; the following slices are still decoded and
            // appended.
            const qsizetype zero = block.indexOf('\0');
            text += TWindows1252::Decode(zero < 0 ? block : block.first(zero));
            // Checked after each slice, so the text can pass the limit by up to one slice.
            // Returning false stops the fetch, which Fetch still reports as Complete on a success
            // status.
            if (pMaxChars > 0 && text.size() > pMaxChars)
                return false;
        }
        return true;
    });
    if (!fetch.Complete)
    {
        TCommonMessageManager::WriteDebug(
            QStringLiteral("HttpGet: %1: %2").arg(pAddress, fetch.ErrorText));
        return;
    }
    pText = text;
}

// Moved in under the same mutex that AskForProxyCredentials copies it under.
void SetProxyCredentialsQuestion(TProxyCredentialsQuestion pQuestion)
{
    QMutexLocker locker(&QuestionState().lock);
    QuestionState().question = std::move(pQuestion);
}
