#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>
#include <QThread>

class QTcpServer;

// A small HTTP/1.1 server on 127.0.0.1 for the download tests, running on a thread of its own so
// that blocking requests on the test's thread (or a worker) get their answers. It also acts as a
// proxy: a request for an absolute address is served by its path.
class TLocalHttpServer
{
public:
    // How one path answers.
    struct TRoute
    {
        int Status = 200;
        QByteArray Body;
        QByteArray ContentType = "text/plain";
        // Announce the whole body but send only its first half, then close the connection.
        bool CutHalfway = false;
        // Answer 407 until the request carries these proxy credentials ("user:password").
        QByteArray ProxyCredentials;
    };
    static TRoute Answer(int pStatus, const QByteArray& pBody)
    {
        TRoute route;
        route.Status = pStatus;
        route.Body = pBody;
        return route;
    }

    TLocalHttpServer();
    ~TLocalHttpServer();

    void SetRoute(const QString& pPath, const TRoute& pRoute);
    // "http://127.0.0.1:<port>"
    QString BaseUrl() const;
    quint16 Port() const { return fPort; }
    // The head of every request received, in order.
    QList<QByteArray> Requests() const;

private:
    friend class TLocalHttpServerWorker;
    TRoute RouteFor(const QString& pPath) const;
    void Record(const QByteArray& pHead);

    QThread fThread;
    QObject fContext; // lives on fThread
    QTcpServer* fServer = nullptr;
    quint16 fPort = 0;
    mutable QMutex fLock;
    QHash<QString, TRoute> fRoutes;
    QList<QByteArray> fRequests;
};
