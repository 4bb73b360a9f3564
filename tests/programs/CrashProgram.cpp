// A program that fails on purpose in the way its first argument names, so that the crash-report
// tests see what the crash handler leaves behind in a real process: "segv", "throw" (an exception
// that leaves main), "thread" (an exception caught at a thread entry), "disabled" (the same after
// the exception log was turned off). Its system-log entries go to "eventlog.txt" in HOME.
#include "core/errors/Exceptions.h"
#include "core/log/TApplicationHelper.h"
#include "core/log/TExceptionLogUtils.h"
#include "platform/crash/TCrashHandler.h"
#include "platform/eventlog/IEventLogService.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstring>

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

[[noreturn]] void Fail(const char* pMode)
{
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
