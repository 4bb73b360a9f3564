/*
 * Implements the test server that the header declares. The constructor moves fContext to fThread,
 * then blocks while the QTcpServer is created and starts listening on that thread. Each accepted
 * socket gets its own buffer and a readyRead handler that appends incoming bytes and calls Serve.
 * Serve parses every complete request head, records it, and looks up the route by path and query.
 * Depending on the route and the credentials it answers 407, a full reply or a reply cut short.
 * Routes and recorded heads are shared between the test's thread and the server thread, so every
 * access goes through fLock.
 */
#include "tests/ui/net/TLocalHttpServer.h"

#include <QMetaObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

// A friend of TLocalHttpServer, which gives Serve access to RouteFor and Record.
class TLocalHttpServerWorker
{
public:
    // Answers every complete request in the socket's buffer; keeps the connection for more.
    static void Serve(TLocalHttpServer& pOwner, QTcpSocket* pSocket, QByteArray& pBuffer)
    {
        for (;;)
        {
            // A head is complete only at the blank line; a partial head stays in the buffer until
            // the next readyRead adds to it.
            const qsizetype end = pBuffer.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            const QByteArray head = pBuffer.left(end);
            // The head and its four separator bytes are removed, so the loop can reach a following
            // pipelined request.
            pBuffer.remove(0, end + 4);
            pOwner.Record(head);

            const QList<QByteArray> lines = head.split('\n');
            const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
            const QUrl target(QString::fromLatin1(requestLine.value(1)));
            QString path = target.path();
            // The query is appended with '?' so that keys such as
            // "/remitra/blzupdate.php?format=2" match.
            if (target.hasQuery())
                path += u'?' + target.query();
            QByteArray proxyAuthorization;
            // Header names are compared in lower case; if the header appears twice, the last one
            // wins.
            for (const QByteArray& line : lines)
                if (line.toLower().startsWith("proxy-authorization:"))
                    proxyAuthorization = line.mid(line.indexOf(':') + 1).trimmed();

            const TLocalHttpServer::TRoute route = pOwner.RouteFor(path);
            // Expected value: "Basic " followed by the base64 of "user:password". A missing or
            // different header gets a 407 with a Basic challenge, and the connection stays open
            // for the retry.
            if (!route.ProxyCredentials.isEmpty() &&
                proxyAuthorization != "Basic " + route.ProxyCredentials.toBase64())
            {
                const QByteArray body = "proxy authentication required";
                pSocket->write("HTTP/1.1 407 Proxy Authentication Required\r\n"
                               "Proxy-Authenticate: Basic realm=\"test\"\r\n"
                               "Content-Type: text/plain\r\nContent-Length: " +
                               QByteArray::number(body.size()) + "\r\n\r\n" + body);
                continue;
            }
            // Every status other than 200 gets the reason "Error".
            const QByteArray reason = route.Status == 200 ? "OK" : "Error";
            pSocket->write("HTTP/1.1 " + QByteArray::number(route.Status) + ' ' + reason +
                           "\r\nContent-Type: " + route.ContentType + "\r\nContent-Length: " +
                           QByteArray::number(route.Body.size()) + "\r\n\r\n");
            // Content-Length announces the whole body but only half is sent before the disconnect,
            // so the client sees a short body; anything still buffered is dropped.
            if (route.CutHalfway)
            {
                pSocket->write(route.Body.left(route.Body.size() / 2));
                pSocket->flush();
                pSocket->disconnectFromHost();
                return;
            }
            pSocket->write(route.Body);
        }
    }
};

TLocalHttpServer::TLocalHttpServer()
{
    // fContext must live on fThread before the thread starts, so that the invoked lambdas run
    // there.
    fContext.moveToThread(&fThread);
    fThread.start();
    // The blocking call returns only after listen has run, so fPort is set and BaseUrl is usable
    // once the constructor ends.
    QMetaObject::invokeMethod(
        &fContext,
        [this]() {
            fServer = new QTcpServer;
            fServer->listen(QHostAddress::LocalHost, 0);
            fPort = fServer->serverPort();
            QObject::connect(fServer, &QTcpServer::newConnection, fServer, [this]() {
                while (QTcpSocket* socket = fServer->nextPendingConnection())
                {
                    // The buffer is shared with the readyRead lambda by copy, so it lasts as long
                    // as that connection's handler.
                    auto buffer = std::make_shared<QByteArray>();
                    QObject::connect(socket, &QTcpSocket::readyRead, socket, [=, this]() {
                        buffer->append(socket->readAll());
                        TLocalHttpServerWorker::Serve(*this, socket, *buffer);
                    });
                    // deleteLater on disconnect frees the socket, and with it the lambda and its
                    // buffer.
                    QObject::connect(socket, &QTcpSocket::disconnected, socket,
                                     &QObject::deleteLater);
                }
            });
        },
        Qt::BlockingQueuedConnection);
}

TLocalHttpServer::~TLocalHttpServer()
{
    // The server is deleted on its own thread, and the call waits for that before the thread is
    // stopped.
    QMetaObject::invokeMethod(
        &fContext, [this]() { delete fServer; }, Qt::BlockingQueuedConnection);
    fThread.quit();
    fThread.wait();
}

void TLocalHttpServer::SetRoute(const QString& pPath, const TRoute& pRoute)
{
    QMutexLocker locker(&fLock);
    fRoutes.insert(pPath, pRoute);
}

QString TLocalHttpServer::BaseUrl() const
{
    // fPort is written once, during the blocking setup in the constructor, and is read here
    // without the lock.
    return QStringLiteral("http://127.0.0.1:%1").arg(fPort);
}

QList<QByteArray> TLocalHttpServer::Requests() const
{
    QMutexLocker locker(&fLock);
    return fRequests;
}

TLocalHttpServer::TRoute TLocalHttpServer::RouteFor(const QString& pPath) const
{
    QMutexLocker locker(&fLock);
    const auto found = fRoutes.constFind(pPath);
    if (found != fRoutes.constEnd())
        return found.value();
    // An unknown path gets a 404 HTML page.
    TRoute notFound;
    notFound.Status = 404;
    notFound.Body = "<html><body>Not Found</body></html>";
    notFound.ContentType = "text/html";
    return notFound;
}

void TLocalHttpServer::Record(const QByteArray& pHead)
{
    QMutexLocker locker(&fLock);
    fRequests.append(pHead);
}
