#include "system/mail/IMailProcessRunner.h"

#include "core/log/TCommonMessageManager.h"
#include "core/utils/StringUtils.h"
#include "core/utils/TThread.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QStandardPaths>

#include <grp.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>
#include <vector>

extern char** environ;

namespace
{
constexpr int cPollMs = 10;

// Keeps the texts of an argument or environment vector alive for a spawn or exec.
class TCStrings
{
public:
    void Add(const QString& pText) { fTexts.push_back(pText.toLocal8Bit()); }
    void AddRaw(const char* pText) { fTexts.emplace_back(pText); }
    char** Vector()
    {
        fPointers.clear();
        for (QByteArray& text : fTexts)
            fPointers.push_back(text.data());
        fPointers.push_back(nullptr);
        return fPointers.data();
    }

private:
    std::vector<QByteArray> fTexts;
    std::vector<char*> fPointers;
};

// The user who elevated this process, as sudo and pkexec name them.
struct TInvokingUser
{
    uid_t Uid = 0;
    gid_t Gid = 0;
    QByteArray Name;
    QString Home;
};

bool LookUpInvokingUser(TInvokingUser& pUser)
{
    for (const char* variable : {"SUDO_UID", "PKEXEC_UID"})
    {
        bool ok = false;
        const uint value = qEnvironmentVariable(variable).toUInt(&ok);
        if (!ok || value == 0)
            continue;
        passwd entry{};
        passwd* found = nullptr;
        std::vector<char> buffer(16384);
        if (getpwuid_r(uid_t(value), &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
            return false;
        pUser.Uid = entry.pw_uid;
        pUser.Gid = entry.pw_gid;
        pUser.Name = QByteArray(entry.pw_name);
        pUser.Home = QString::fromLocal8Bit(entry.pw_dir);
        return true;
    }
    return false;
}

class TSystemMailProcessRunner : public IMailProcessRunner
{
public:
    bool IsElevated() override { return geteuid() == 0; }

    void StartNonElevated(const QString& pExecutable, const QString& pParameters,
                          const QString& pDirectory) override
    {
        TInvokingUser user;
        if (!LookUpInvokingUser(user))
        {
            TCommonMessageManager::WriteWarning(
                QStringLiteral("TProcess.StartNonElevated: no user elevated this process, %1 "
                               "not started")
                    .arg(pExecutable));
            return;
        }
        // Everything the child needs is looked up before the fork: between fork and exec only
        // system calls are safe in a process with threads.
        const uid_t uid = user.Uid;
        const gid_t gid = user.Gid;
        int groupCount = 64;
        std::vector<gid_t> groups(groupCount);
        if (getgrouplist(user.Name.constData(), gid, groups.data(), &groupCount) < 0)
        {
            groups.resize(groupCount);
            getgrouplist(user.Name.constData(), gid, groups.data(), &groupCount);
        }
        groups.resize(qMax(groupCount, 0));
        const QString home = user.Home;
        const QByteArray directory = (pDirectory.isEmpty() ? home : pDirectory).toLocal8Bit();
        const QByteArray executable = pExecutable.toLocal8Bit();

        TCStrings arguments;
        arguments.Add(pExecutable);
        QStringList parameters;
        SplitString(pParameters, parameters, u' ', u'"');
        for (const QString& parameter : std::as_const(parameters))
            arguments.Add(parameter);
        TCStrings environment;
        for (char** variable = environ; *variable; ++variable)
        {
            const QByteArray text(*variable);
            if (!text.startsWith("HOME=") && !text.startsWith("USER=") &&
                !text.startsWith("LOGNAME=") && !text.startsWith("SUDO_") &&
                !text.startsWith("PKEXEC_UID="))
                environment.AddRaw(*variable);
        }
        environment.Add(QStringLiteral("HOME=") + home);
        environment.Add(QStringLiteral("USER=") + QString::fromLocal8Bit(user.Name));
        environment.Add(QStringLiteral("LOGNAME=") + QString::fromLocal8Bit(user.Name));
        char** argv = arguments.Vector();
        char** envp = environment.Vector();

        // The copy is started twice removed, so it never stays behind as a zombie of this one.
        const pid_t child = fork();
        if (child < 0)
        {
            TCommonMessageManager::WriteWarning(
                QStringLiteral("TProcess.StartNonElevated: fork failed, %1 not started")
                    .arg(pExecutable));
            return;
        }
        if (child == 0)
        {
            if (fork() == 0)
            {
                // Rights are dropped for good, group first, or the start is abandoned.
                if (setgroups(groups.size(), groups.data()) == 0 && setgid(gid) == 0 &&
                    setuid(uid) == 0 && setuid(0) != 0)
                {
                    if (chdir(directory.constData()) != 0)
                        (void)chdir("/");
                    execve(executable.constData(), argv, envp);
                }
                _exit(127);
            }
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
    }

    void GiveToNonElevatedUser(const QString& pPath) override
    {
        TInvokingUser user;
        if (!LookUpInvokingUser(user))
            return;
        if (chown(QFile::encodeName(pPath).constData(), user.Uid, user.Gid) != 0)
            TCommonMessageManager::WriteWarning(
                QStringLiteral("TProcess.StartNonElevated: %1 not given to user %2")
                    .arg(pPath)
                    .arg(user.Uid));
    }

    int Run(const QString& pProgram, const QStringList& pArguments, int pTimeoutMs) override
    {
        const QString path =
            QDir::isAbsolutePath(pProgram) ? pProgram : QStandardPaths::findExecutable(pProgram);
        if (path.isEmpty())
            return cNotStarted;
        TCStrings arguments;
        arguments.Add(path);
        for (const QString& argument : pArguments)
            arguments.Add(argument);
        pid_t pid = 0;
        if (posix_spawn(&pid, path.toLocal8Bit().constData(), nullptr, nullptr, arguments.Vector(),
                        environ) != 0)
            return cNotStarted;

        const bool userInterface = TThread::IsMainThread() && QCoreApplication::instance();
        QElapsedTimer timer;
        timer.start();
        for (;;)
        {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid)
                return WIFEXITED(status) ? WEXITSTATUS(status) : cNotStarted;
            if (timer.elapsed() >= pTimeoutMs)
                break;
            if (userInterface)
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            std::this_thread::sleep_for(std::chrono::milliseconds(cPollMs));
        }
        // A mail program that stays in the foreground keeps running; its end is collected aside.
        std::thread([pid] {
            int status = 0;
            waitpid(pid, &status, 0);
        }).detach();
        return cStillRunning;
    }
};

struct TRunnerSlot
{
    QMutex Lock;
    std::shared_ptr<IMailProcessRunner> Runner;
};

TRunnerSlot& Slot()
{
    static TRunnerSlot slot;
    return slot;
}
} // namespace

std::shared_ptr<IMailProcessRunner> IMailProcessRunner::Service()
{
    TRunnerSlot& slot = Slot();
    QMutexLocker locker(&slot.Lock);
    if (!slot.Runner)
        slot.Runner = std::make_shared<TSystemMailProcessRunner>();
    return slot.Runner;
}

void IMailProcessRunner::SetService(std::shared_ptr<IMailProcessRunner> pRunner)
{
    TRunnerSlot& slot = Slot();
    QMutexLocker locker(&slot.Lock);
    slot.Runner = std::move(pRunner);
}
