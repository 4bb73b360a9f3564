#include "system/mail/IMailProcessRunner.h"

#include "core/errors/Exceptions.h"
#include "core/log/TCommonMessageManager.h"
#include "core/utils/TThread.h"
#include "system/process/TProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMutex>

#include <unistd.h>

namespace
{
constexpr quint32 cPollMs = 10;

class TSystemMailProcessRunner : public IMailProcessRunner
{
public:
    // The superuser's own session (no sudo or pkexec behind it) has nobody else to hand the mail
    // to: the mail program it opens is that user's, as for anybody else who is not elevated.
    bool IsElevated() override
    {
        return TProcess::IsElevated() && TProcess::InvokingUser().IsValid();
    }

    void StartNonElevated(const QString& pExecutable, const QString& pParameters,
                          const QString& pDirectory) override
    {
        TProcess::StartNonElevated(pExecutable, pParameters, pDirectory);
    }

    void GiveToNonElevatedUser(const QString& pPath) override
    {
        const TUserToken user = TProcess::InvokingUser();
        if (!user.IsValid())
            return;
        if (::chown(QFile::encodeName(pPath).constData(), user.Uid, user.Gid) != 0)
            TCommonMessageManager::WriteWarning(
                QStringLiteral("TProcess.StartNonElevated: %1 not given to user %2")
                    .arg(pPath)
                    .arg(user.Uid));
    }

    int Run(const QString& pProgram, const QStringList& pArguments, int pTimeoutMs) override
    {
        TProcess process(pProgram, TProcess::JoinArguments(pArguments));
        process.SetUseShellExecute(false);
        // Relative attachment paths name files of this program's folder, not of the mail program's.
        process.SetWorkingDirectory(QDir::currentPath());
        try
        {
            if (!process.Start())
                return cNotStarted;
        }
        catch (const EFileNotFoundException&)
        {
            return cNotStarted;
        }
        // Without a handle the start went through, but its end cannot be watched.
        if (process.Handle() == TProcess::cNoHandle)
            return cStillRunning;

        // On the user-interface thread the waits are short, so queued events are handled.
        const bool userInterface = TThread::IsMainThread() && QCoreApplication::instance();
        QElapsedTimer timer;
        timer.start();
        for (;;)
        {
            const quint32 slice =
                userInterface ? cPollMs : quint32(qMax<qint64>(pTimeoutMs - timer.elapsed(), 1));
            if (TProcess::WaitForTermination(process.Handle(), slice, slice) == wrSignaled)
                return int(process.ExitCode());
            if (timer.elapsed() >= pTimeoutMs)
                break;
            if (userInterface)
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
        // A mail program that stays in the foreground keeps running; the process object leaves
        // its end to be collected aside.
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
