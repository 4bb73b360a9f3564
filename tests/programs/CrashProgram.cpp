// A program that fails on purpose in the way its first argument names, so that the crash-report
// tests see what the crash handler leaves behind in a real process: "segv", "throw" (an exception
// that leaves main), "thread" (an exception caught at a thread entry), "disabled" (the same after
// the exception log was turned off), "allocating" (SIGSEGV delivered to a thread that allocates
// and frees blocks in a loop, most of the time inside the allocator with its lock held). "next"
// is the next start: it takes the report a crash left and writes its message to standard output.
// Its system-log entries go to "eventlog.txt" in HOME.
#include "core/crash/TBugReport.h"
#include "core/crash/TCrashHandler.h"
#include "core/errors/Exceptions.h"
#include "core/eventlog/IEventLogService.h"
#include "core/log/TApplicationHelper.h"
#include "core/log/TExceptionLogUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <atomic>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <pthread.h>
#include <signal.h>
#include <thread>
#include <vector>

namespace
{
class TFileEventLogService : public IEventLogService
{
public:
    quintptr RegisterEventSource(const QString& pSourceName) override
    {
        fSource = pSourceName;
        return 1;
    }
    bool DeregisterEventSource(quintptr) override { return true; }
    bool ReportEvent(quintptr, quint16 pEventType, quint16, quint16, const QString& pMessage,
                     const QByteArray&) override
    {
        QFile file(QDir::homePath() + QStringLiteral("/eventlog.txt"));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
            return false;
        file.write(
            QStringLiteral("%1|%2|%3\n").arg(fSource).arg(pEventType).arg(pMessage).toUtf8());
        return true;
    }
    QString LastErrorText() const override { return {}; }

private:
    QString fSource;
};

std::atomic<long> gAllocations{0};

// Blocks above the allocator's per-thread caches, so that every call takes the arena's lock.
[[noreturn]] void AllocateForever()
{
    std::vector<void*> blocks(64, nullptr);
    for (unsigned long i = 0;; ++i)
    {
        void*& block = blocks[i % blocks.size()];
        std::free(block);
        block = std::malloc(2048 + (i * 7919) % 60000);
        static_cast<volatile char*>(block)[0] = char(i);
        gAllocations.fetch_add(1, std::memory_order_relaxed);
    }
}

[[noreturn]] void CrashWhileAllocating()
{
    std::thread allocator(AllocateForever);
    // The signal comes once the loop runs; where in the loop it strikes is the loop's business.
    while (gAllocations.load(std::memory_order_relaxed) < 20000)
        std::this_thread::yield();
    ::pthread_kill(allocator.native_handle(), SIGSEGV);
    allocator.join();
    std::abort();
}

[[noreturn]] void Fail(const char* pMode)
{
    if (std::strcmp(pMode, "allocating") == 0)
        CrashWhileAllocating();
    if (std::strcmp(pMode, "segv") == 0)
    {
        volatile int* nowhere = nullptr;
        *nowhere = 1;
    }
    throw EQuorException(QStringLiteral("uncaught failure"));
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Remitra"));
    QCoreApplication::setOrganizationName(QStringLiteral("QUOR Software"));
    IEventLogService::Install(std::make_shared<TFileEventLogService>());
    TExceptionLogUtils::Initialize();
    const char* mode = argc > 1 ? argv[1] : "";
    if (std::strcmp(mode, "next") == 0)
    {
        TBugReport report;
        if (!TExceptionLogUtils::TakePendingCrashReport(report))
            return 3;
        std::fputs(report.ExceptionMessage.toUtf8().constData(), stdout);
        return 0;
    }
    if (std::strcmp(mode, "disabled") == 0)
        TExceptionLogUtils::DisableExceptionLog();
    if (std::strcmp(mode, "thread") == 0 || std::strcmp(mode, "disabled") == 0)
    {
        TCrashHandler::RunGuarded([] { throw EQuorException(QStringLiteral("worker failed")); },
                                  QStringLiteral("thread"));
        return 0;
    }
    Fail(mode);
}
