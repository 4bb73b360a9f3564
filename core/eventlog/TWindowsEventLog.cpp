/*
 * Writes error texts to the system log through one TQUOREventLog shared by the whole process and
 * guarded by a mutex. That log is replaced whenever a different source is asked for, and Release
 * frees it. Installation registers a named source on a short-lived log. The viewer runs journalctl
 * in a terminal, filtered by the sources as identifiers.
 */
#include "core/eventlog/TWindowsEventLog.h"

#include "core/errors/Exceptions.h"
#include "core/eventlog/TQUOREventLog.h"
#include "core/log/TApplicationHelper.h"
#include "core/log/TCommonMessageManager.h"
#include "core/log/TExceptionLogUtils.h"

#include <QCoreApplication>
#include <QMutex>
#include <QProcess>

#include <memory>

namespace
{
struct TSharedEventLog
{
    QMutex lock;
    std::unique_ptr<TQUOREventLog> eventLog;
    QString sourceName;
};

// The state is a function-local static, so it is built on first use by whichever thread comes
// first.
TSharedEventLog& Shared()
{
    static TSharedEventLog shared;
    return shared;
}
} // namespace

bool TWindowsEventLog::LogError(const QString& pErrorText, quint16 pEventType, qint32 pEventID,
                                const QString& pEventSource, bool pLogCallStack)
{
    const QString source =
        pEventSource.isEmpty() ? TExceptionLogUtils::GetProductName() : pEventSource;
    const QString stack = pLogCallStack ? GetCallStackText(1, 51) : QString();
    QString text = pErrorText.trimmed();
    if (!stack.isEmpty())
        text += QStringLiteral("\r\n\r\nCall Stack: ") + stack;

    TSharedEventLog& shared = Shared();
    QMutexLocker locker(&shared.lock);
    shared.sourceName = source;
    // The comparison ignores case, so "Foo" after "foo" reuses the log, while "Bar" replaces it
    // and registers anew.
    if (shared.eventLog &&
        shared.eventLog->EventSourceName().compare(source, Qt::CaseInsensitive) != 0)
        shared.eventLog.reset();
    if (!shared.eventLog)
        shared.eventLog = std::make_unique<TQUOREventLog>(QStringLiteral("Application"), source);
    // The identifier is cut to 16 bits: 70000 becomes 4464 and -1 becomes 65535.
    return shared.eventLog->WriteEntry(text, pEventType, QString(), 0, quint16(pEventID));
}

void TWindowsEventLog::InstallRegisterEventLog(const QString& pEventSourceName)
{
    // The log is built under the product name and then re-registered under pEventSourceName.
    // Leaving the scope deregisters the handle, while the registry entries written on the way
    // stay.
    TQUOREventLog eventLog(QStringLiteral("Application"), QString());
    eventLog.SetEventSourceName(pEventSourceName);
    TCommonMessageManager::WriteDebug(
        QCoreApplication::translate("TWindowsEventLog",
                                    "Event source for %1 has been registered successfully "
                                    "during installation.")
            .arg(TApplicationHelper::Title()));
}

QStringList TWindowsEventLog::EventLogViewerArguments(const QString& pSource)
{
    QStringList arguments{QStringLiteral("journalctl")};
    // For example, "A; B;;" gives journalctl --identifier=A --identifier=B, with the empty parts
    // dropped.
    for (const QString& part : pSource.split(u';'))
        if (!part.trimmed().isEmpty())
            arguments << QStringLiteral("--identifier=") + part.trimmed();
    return arguments;
}

bool TWindowsEventLog::StartEventLog(const QString& pSource)
{
    return QProcess::startDetached(QStringLiteral("x-terminal-emulator"),
                                   QStringList{QStringLiteral("-e")} +
                                       EventLogViewerArguments(pSource));
}

bool TWindowsEventLog::StartEventLogForCurrentApplication()
{
    return StartEventLog(TExceptionLogUtils::GetProductName());
}

void TWindowsEventLog::Release()
{
    TSharedEventLog& shared = Shared();
    QMutexLocker locker(&shared.lock);
    shared.eventLog.reset();
    shared.sourceName.clear();
}
