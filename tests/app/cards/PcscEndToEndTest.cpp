// One card read through the real PC/SC stack: a private pcscd with the virtual reader driver of
// vsmartcard-vpcd, and a card emulator in the test that speaks the driver's socket protocol.
// Skipped with the reason where the daemon, the driver or a private mount namespace is not to be
// had; the daemon never outlives the test.
#include "app/cards/TGiroCardReader.h"
#include "platform/smartcard/TPCSCConnector.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WaitUntil.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <winscard.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace
{
const char* const cDriver = "/usr/lib/pcsc/drivers/serial/libifdvpcd.so";
// The name of the virtual reader begins with the name its configuration gives it.
const char* const cReaderName = "Remitra Test";

// Two free neighbouring ports: the driver listens on the first for slot 0, the next for slot 1.
quint16 FreePortPair()
{
    for (int attempt = 0; attempt < 20; ++attempt)
    {
        const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
        ::close(probe);
        const quint16 port = ntohs(address.sin_port);
        const int next = ::socket(AF_INET, SOCK_STREAM, 0);
        address.sin_port = htons(quint16(port + 1));
        const bool free = ::bind(next, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
        ::close(next);
        if (free && port < 65000)
            return port;
    }
    return 0;
}

// The card: it connects to the driver's port and answers the driver's messages (two bytes of
// length, then the message; a one-byte message is a power or reset signal, 4 asks for the ATR).
class TCardEmulator
{
public:
    TCardEmulator(quint16 pPort, QHash<QByteArray, QByteArray> pAnswers)
        : fPort(pPort), fAnswers(std::move(pAnswers))
    {
        fThread = std::thread([this] { Run(); });
    }
    ~TCardEmulator()
    {
        fStop = true;
        const int socket = fSocket.exchange(-1);
        if (socket >= 0)
            ::shutdown(socket, SHUT_RDWR);
        fThread.join();
        if (socket >= 0)
            ::close(socket);
    }
    QList<QByteArray> Received() const
    {
        std::lock_guard<std::mutex> lock(fMutex);
        return fReceived;
    }

private:
    bool ReadAll(int pSocket, char* pData, size_t pLength)
    {
        while (pLength > 0)
        {
            const ssize_t got = ::recv(pSocket, pData, pLength, 0);
            if (got <= 0)
                return false;
            pData += got;
            pLength -= size_t(got);
        }
        return true;
    }
    void Send(int pSocket, const QByteArray& pData)
    {
        QByteArray frame;
        frame.append(char(pData.size() >> 8)).append(char(pData.size() & 0xff)).append(pData);
        ::send(pSocket, frame.constData(), size_t(frame.size()), MSG_NOSIGNAL);
    }
    void Run()
    {
        int socket = -1;
        QElapsedTimer waited;
        waited.start();
        while (!fStop && waited.elapsed() < cHangLimitMs)
        {
            socket = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            address.sin_port = htons(fPort);
            if (::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0)
                break;
            ::close(socket);
            socket = -1;
            QThread::msleep(20);
        }
        if (socket < 0)
            return;
        fSocket = socket;
        for (;;)
        {
            unsigned char length[2];
            if (!ReadAll(socket, reinterpret_cast<char*>(length), 2))
                return;
            QByteArray message(length[0] << 8 | length[1], '\0');
            if (!ReadAll(socket, message.data(), size_t(message.size())))
                return;
            if (message.size() == 1)
            {
                if (message[0] == 4)
                    Send(socket, QByteArray::fromHex("3B021450"));
                continue;
            }
            {
                std::lock_guard<std::mutex> lock(fMutex);
                fReceived << message.toHex().toUpper();
            }
            Send(socket, fAnswers.value(message.toHex().toUpper(), QByteArray::fromHex("6D00")));
        }
    }

    quint16 fPort;
    QHash<QByteArray, QByteArray> fAnswers;
    std::thread fThread;
    std::atomic<bool> fStop{false};
    std::atomic<int> fSocket{-1};
    mutable std::mutex fMutex;
    QList<QByteArray> fReceived;
};

// pcscd in a mount namespace of its own, so that its fixed socket folder is ours and does not
// meet a daemon of the machine.
class TPrivatePcscd
{
public:
    // Empty on success, else why the daemon is not there.
    QString Start(const QString& pFolder, quint16 pPort)
    {
        const QString pcscd = QStandardPaths::findExecutable(
            QStringLiteral("pcscd"), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
        const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
        if (pcscd.isEmpty())
            return QStringLiteral("pcscd is not installed (Debian package pcscd)");
        if (!QFileInfo::exists(QString::fromLatin1(cDriver)))
            return QStringLiteral("the virtual reader driver is not installed (vsmartcard-vpcd)");
        if (unshare.isEmpty())
            return QStringLiteral("unshare is not installed");
        QDir().mkpath(pFolder + QStringLiteral("/conf"));
        QDir().mkpath(pFolder + QStringLiteral("/run"));
        QFile conf(pFolder + QStringLiteral("/conf/vpcd"));
        if (!conf.open(QIODevice::WriteOnly))
            return QStringLiteral("cannot write the reader configuration");
        conf.write(QStringLiteral("FRIENDLYNAME \"%3\"\nDEVICENAME /dev/null:0x%1\n"
                                  "LIBPATH %2\nCHANNELID 0x%1\n")
                       .arg(pPort, 0, 16)
                       .arg(QString::fromLatin1(cDriver), QString::fromLatin1(cReaderName))
                       .toUtf8());
        conf.close();
        fSocket = pFolder + QStringLiteral("/run/pcscd.comm");
        const QString script =
            QStringLiteral("mount -t tmpfs tmpfs /run && mkdir -p /run/pcscd && "
                           "mount --bind \"$1/run\" /run/pcscd && exec \"$2\" -f -c \"$1/conf\"");
        fProcess.setProcessChannelMode(QProcess::MergedChannels);
        // Should the test program die, the daemon goes with it.
        fProcess.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        fProcess.start(unshare,
                       {QStringLiteral("-m"), QStringLiteral("--propagation"),
                        QStringLiteral("private"), QStringLiteral("sh"), QStringLiteral("-c"),
                        script, QStringLiteral("sh"), pFolder, pcscd});
        if (!fProcess.waitForStarted(-1))
            return QStringLiteral("unshare did not start: ") + fProcess.errorString();
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < cHangLimitMs && !QFileInfo::exists(fSocket) &&
               fProcess.state() == QProcess::Running)
            fProcess.waitForFinished(20);
        if (!QFileInfo::exists(fSocket))
        {
            const QString output = QString::fromLocal8Bit(fProcess.readAll()).trimmed();
            Stop();
            return QStringLiteral("pcscd did not start in a private mount namespace: ") + output;
        }
        return {};
    }
    void Stop()
    {
        if (fProcess.state() == QProcess::NotRunning)
            return;
        fProcess.terminate();
        if (!fProcess.waitForFinished(3000))
        {
            fProcess.kill();
            fProcess.waitForFinished(3000);
        }
    }
    ~TPrivatePcscd() { Stop(); }
    QString Socket() const { return fSocket; }

private:
    QProcess fProcess;
    QString fSocket;
};

// Waits until the daemon answers and lists a reader whose name begins with pName; false when it
// did not within the hang limit. The socket file appears when the daemon binds it, a moment before
// it listens there, and a client that comes in between is refused; what the test needs is the
// reader in the daemon's list. A change of that list ends the wait at once; the list is also read
// again every cListRereadMs, for a change that came just before the wait began.
bool WaitForReader(const QByteArray& pName)
{
    constexpr DWORD cListRereadMs = 500;
    const QDeadlineTimer deadline(cHangLimitMs);
    SCARDCONTEXT context = 0;
    while (SCardEstablishContext(SCARD_SCOPE_SYSTEM, nullptr, nullptr, &context) != SCARD_S_SUCCESS)
    {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
    SCARD_READERSTATE listChange{};
    listChange.szReader = "\\\\?PnP?\\Notification";
    bool listed = false;
    for (;;)
    {
        DWORD size = 0;
        QByteArray names;
        if (SCardListReaders(context, nullptr, nullptr, &size) == SCARD_S_SUCCESS)
        {
            names.resize(qsizetype(size));
            if (SCardListReaders(context, nullptr, names.data(), &size) != SCARD_S_SUCCESS)
                names.clear();
        }
        for (const QByteArray& name : names.split('\0'))
            listed = listed || name.startsWith(pName);
        if (listed || deadline.hasExpired())
            break;
        listChange.dwCurrentState = listChange.dwEventState;
        SCardGetStatusChange(context, cListRereadMs, &listChange, 1);
    }
    SCardReleaseContext(context);
    return listed;
}

TEST(PcscEndToEnd, AGirocardIsReadThroughTheDaemonAndTheVirtualReader)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "a private mount namespace for pcscd needs root";
    // The client library reads the socket's name on its first call and keeps it while the process
    // lives, so every run of this test in one process has the daemon's socket at the same place;
    // nothing in this program has talked to PC/SC before the first run.
    const QString folder = TTestEnvironment::Home() + QStringLiteral("/pcsc");
    ASSERT_TRUE(TTestEnvironment::RemoveTree(folder));
    const quint16 port = FreePortPair();
    if (port == 0)
        GTEST_SKIP() << "no two free neighbouring ports on the loopback interface";
    TPrivatePcscd daemon;
    const QString failure = daemon.Start(folder, port);
    if (!failure.isEmpty())
        GTEST_SKIP() << failure.toStdString();
    qputenv("PCSCLITE_CSOCK_NAME", daemon.Socket().toLocal8Bit());
    ASSERT_TRUE(WaitForReader(cReaderName));

    const QHash<QByteArray, QByteArray> answers{
        {"00A4040C07A0000000043060", QByteArray::fromHex("9000")},
        {"00A4020C020401", QByteArray::fromHex("9000")},
        {"00B2030400", QByteArray::fromHex("70185A0A6721234500012345670D27129000")}};
    TGiroCardReader reader(std::make_unique<TPCSCConnector>());
    const QStringList readers = reader.CardReaders();
    const auto ours = std::find_if(readers.begin(), readers.end(), [](const QString& pName) {
        return pName.startsWith(QLatin1String(cReaderName));
    });
    ASSERT_NE(ours, readers.end()) << readers.join(QStringLiteral(", ")).toStdString();

    QString account;
    QString pan;
    QDate expiry;
    QEventLoop loop;
    reader.OnReadGiroCard = [&](const QString& pAccountNo, const QString& pPAN,
                                const QDate& pExpireDate) {
        account = pAccountNo;
        pan = pPAN;
        expiry = pExpireDate;
        loop.quit();
    };
    reader.OnReadGiroCardError = [&](TGiroCardReader&) { loop.quit(); };
    reader.SetReaderNum(int(ours - readers.begin()));
    reader.Start();
    ASSERT_TRUE(reader.Connector().IsOpen());
    {
        TCardEmulator card(port, answers);
        QTimer::singleShot(cHangLimitMs, &loop, &QEventLoop::quit);
        loop.exec();
        reader.Stop();
        EXPECT_EQ((QList<QByteArray>{"00A4040C07A0000000043060", "00A4020C020401", "00B2030400"}),
                  card.Received());
    }
    EXPECT_EQ(QStringLiteral("1234567"), account);
    EXPECT_EQ(QStringLiteral("12345"), pan);
    EXPECT_EQ(QDate(2027, 12, 31), expiry);
}
} // namespace
