#include "system/network/TWsddBrowser.h"

#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
using namespace std::chrono_literals;

// Computers answer a probe within four seconds; a second more for wsdd to fetch their names.
constexpr auto cAnswerTime = 5s;
// wsdd joins the interfaces right after it has started (its first log line): without any to
// probe nothing will come.
constexpr auto cNoInterfaceTime = 5s;
// wsdd sleeps up to three seconds per interface and address family before it probes, and Python
// starts slowly on a loaded machine; however many interfaces there are, the first question waits
// no longer than this.
constexpr auto cLongestFirstWait = 45s;

QString FindProgram(const QString& pName)
{
    if (pName.startsWith(u'/'))
        return pName;
    return QStandardPaths::findExecutable(pName,
                                          {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin"),
                                           QStringLiteral("/sbin"), QStringLiteral("/bin")});
}

QString WsddProgram()
{
    return FindProgram(QStringLiteral("wsdd"));
}
} // namespace

TWsddBrowser::TWsddBrowser(QStringList pLauncher) : fLauncher(std::move(pLauncher)) {}

TWsddBrowser::~TWsddBrowser()
{
    std::unique_lock<std::mutex> lock(fLock);
    if (fPid > 0)
    {
        ::kill(fPid, SIGTERM);
        // wsdd ends at once on SIGTERM; one that hangs is killed.
        if (!fChanged.wait_for(lock, 5s, [this] { return fEnded; }) && fPid > 0)
            ::kill(fPid, SIGKILL);
    }
    lock.unlock();
    if (fReader.joinable())
        fReader.join();
}

bool TWsddBrowser::IsInstalled()
{
    return !WsddProgram().isEmpty();
}

void TWsddBrowser::Run(QStringList pCommand)
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
    {
        std::lock_guard<std::mutex> guard(fLock);
        fLastLines << QStringLiteral("no pipe: ") + QString::fromLocal8Bit(std::strerror(errno));
        fEnded = true;
        fChanged.notify_all();
        return;
    }
    // Everything the child needs is made before the fork: after it only calls that allocate
    // nothing are allowed, as other threads may hold the allocator's lock.
    std::vector<QByteArray> arguments;
    for (const QString& argument : std::as_const(pCommand))
        arguments.push_back(QFile::encodeName(argument));
    std::vector<char*> argv;
    for (QByteArray& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    const int forkError = errno;
    if (pid == 0)
    {
        // wsdd ends with this thread, also when the program crashes.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent)
            ::_exit(127);
        const int nothing = ::open("/dev/null", O_RDONLY);
        ::dup2(nothing, STDIN_FILENO);
        ::dup2(ends[1], STDOUT_FILENO);
        ::dup2(ends[1], STDERR_FILENO);
        ::execv(argv.front(), argv.data());
        ::_exit(127);
    }
    ::close(ends[1]);
    {
        std::lock_guard<std::mutex> guard(fLock);
        fPid = pid;
        if (pid < 0)
            fLastLines << QStringLiteral("wsdd could not be started: ") +
                              QString::fromLocal8Bit(std::strerror(forkError));
        fChanged.notify_all();
    }
    QByteArray pending;
    char buffer[4096];
    while (pid > 0)
    {
        const ssize_t got = ::read(ends[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        pending.append(buffer, got);
        std::lock_guard<std::mutex> guard(fLock);
        for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n'))
        {
            ReadLine(QString::fromUtf8(pending.left(end)).trimmed());
            pending.remove(0, end + 1);
        }
        fChanged.notify_all();
    }
    ::close(ends[0]);
    int status = 0;
    bool reaped = pid <= 0;
    while (!reaped)
        reaped = ::waitpid(pid, &status, 0) >= 0 || errno != EINTR;
    std::lock_guard<std::mutex> guard(fLock);
    if (!pending.isEmpty())
        ReadLine(QString::fromUtf8(pending).trimmed());
    fPid = -1;
    fEnded = true;
    fChanged.notify_all();
}

void TWsddBrowser::ReadLine(const QString& pLine)
{
    if (pLine.isEmpty())
        return;
    if (fLastLines.isEmpty())
        fFirstLine = TClock::now();
    fLastLines << pLine;
    if (fLastLines.size() > 10)
        fLastLines.removeFirst();
    if (pLine.contains(QLatin1String("joined multicast group")))
        ++fJoined;
    else if (pLine.contains(QLatin1String("scheduling Probe message")))
    {
        ++fProbed;
        fLastProbe = TClock::now();
    }
    // "discovered NAME in Workgroup:GROUP on ADDRESS%INTERFACE" or "discovered NAME on ...".
    static const QRegularExpression found(
        QStringLiteral("discovered (.+?)(?: in (\\S+))? on \\S+$"));
    const QRegularExpressionMatch match = found.match(pLine);
    if (!match.hasMatch())
        return;
    const TDevice device{match.captured(1), match.captured(2).section(u':', 1)};
    const bool known = std::any_of(fDevices.cbegin(), fDevices.cend(), [&](const TDevice& p) {
        return p.Name.compare(device.Name, Qt::CaseInsensitive) == 0;
    });
    if (!known)
        fDevices.append(device);
}

bool TWsddBrowser::FirstProbesAnswered() const
{
    const TClock::time_point now = TClock::now();
    if (now - fStartTime >= cLongestFirstWait)
        return true;
    if (fJoined == 0)
        return fLastLines.isEmpty() ? false : now - fFirstLine >= cNoInterfaceTime;
    // The next interface is joined right after the previous one is probed, so once the answer
    // time has passed since the last probe there is none left.
    return fProbed >= fJoined && now - fLastProbe >= cAnswerTime;
}

bool TWsddBrowser::Discover(QString& pError)
{
    std::unique_lock<std::mutex> lock(fLock);
    if (!fRunning || fEnded)
    {
        const QString program = WsddProgram();
        if (program.isEmpty())
        {
            pError = QStringLiteral("wsdd is not installed");
            return false;
        }
        QStringList command = fLauncher;
        if (!command.isEmpty())
            command.first() = FindProgram(command.first());
        // Only looking: this computer is not announced.
        command << program << QStringLiteral("--no-host") << QStringLiteral("--discovery")
                << QStringLiteral("--verbose");
        if (fReader.joinable())
            fReader.join();
        fRunning = true;
        fEnded = false;
        fJoined = 0;
        fProbed = 0;
        fLastLines.clear();
        fDevices.clear();
        fStartTime = TClock::now();
        fAnswered = false;
        fReader = std::thread(&TWsddBrowser::Run, this, command);
    }
    // Answered once: later interfaces and computers add themselves as they come.
    while (!fEnded && !fAnswered)
    {
        fAnswered = FirstProbesAnswered();
        if (!fAnswered)
            fChanged.wait_for(lock, 100ms);
    }
    if (fEnded)
    {
        pError = QStringLiteral("wsdd ended: ") + fLastLines.join(u'\n').right(500);
        return false;
    }
    return true;
}

bool TWsddBrowser::Enumerate(const TNetResource* pParent, QList<TNetResource>& pChildren,
                             QString& pError)
{
    pChildren.clear();
    const QString provider = QString::fromLatin1(cProvider);
    if (!pParent)
    {
        if (IsInstalled())
            pChildren.append({provider, rdtNetwork, provider});
        return true;
    }
    if (pParent->DisplayType == rdtServer)
        return true;
    if (!Discover(pError))
        return false;
    std::lock_guard<std::mutex> guard(fLock);
    const bool isNetwork = pParent->DisplayType == rdtNetwork;
    QStringList seen;
    for (const TDevice& device : std::as_const(fDevices))
    {
        if (isNetwork && !device.Association.isEmpty())
        {
            if (!seen.contains(device.Association, Qt::CaseInsensitive))
            {
                seen.append(device.Association);
                pChildren.append({device.Association, rdtDomain, provider});
            }
        }
        else if ((isNetwork && device.Association.isEmpty()) ||
                 (!isNetwork &&
                  device.Association.compare(pParent->RemoteName, Qt::CaseInsensitive) == 0))
            pChildren.append({QStringLiteral("//") + device.Name, rdtServer, provider});
    }
    return true;
}

bool TCombinedNetworkBrowser::Enumerate(const TNetResource* pParent,
                                        QList<TNetResource>& pChildren, QString& pError)
{
    if (pParent)
        return (pParent->Provider == QLatin1String(TWsddBrowser::cProvider) ? fWsDiscovery
                                                                              : fDnsSd)
            ->Enumerate(pParent, pChildren, pError);
    QList<TNetResource> more;
    QString moreError;
    const bool dnsSd = fDnsSd->Enumerate(nullptr, pChildren, pError);
    const bool wsDiscovery = fWsDiscovery->Enumerate(nullptr, more, moreError);
    pChildren += more;
    if (!dnsSd && !wsDiscovery)
        pError += QStringLiteral("; ") + moreError;
    return dnsSd || wsDiscovery;
}
