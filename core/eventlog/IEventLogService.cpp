#include "core/eventlog/IEventLogService.h"

#include <QHash>
#include <QMutex>
#include <QProcess>
#include <QStandardPaths>

#include <syslog.h>

namespace
{
int Priority(quint16 pEventType)
{
    switch (pEventType)
    {
    case EVENTLOG_ERROR_TYPE:
        return LOG_ERR;
    case EVENTLOG_WARNING_TYPE:
    case EVENTLOG_AUDIT_FAILURE:
        return LOG_WARNING;
    case EVENTLOG_AUDIT_SUCCESS:
        return LOG_NOTICE;
    default:
        return LOG_INFO;
    }
}

// Entries go to syslog(3) with the source as identifier. openlog keeps a pointer to the
// identifier, so every registered name is kept alive until its source is deregistered, and the
// identifier is set again before each entry because the process has only one.
class TSysLogEventLogService : public IEventLogService
{
public:
    quintptr RegisterEventSource(const QString& pSourceName) override
    {
        QMutexLocker locker(&fLock);
        if (pSourceName.isEmpty())
        {
            fLastError = QStringLiteral("The parameter is incorrect.");
            return 0;
        }
        const quintptr handle = ++fNextHandle;
        fIdents.insert(handle, pSourceName.toUtf8());
        return handle;
    }

    bool DeregisterEventSource(quintptr pHandle) override
    {
        QMutexLocker locker(&fLock);
        if (fIdents.remove(pHandle) == 0)
            return false;
        if (fOpenHandle == pHandle)
        {
            ::closelog();
            fOpenHandle = 0;
        }
        return true;
    }

    bool ReportEvent(quintptr pHandle, quint16 pEventType, quint16, quint16,
                     const QString& pMessage, const QByteArray&) override
    {
        QMutexLocker locker(&fLock);
        const auto ident = fIdents.constFind(pHandle);
        if (ident == fIdents.constEnd())
        {
            fLastError = QStringLiteral("The handle is invalid.");
            return false;
        }
        if (fOpenHandle != pHandle)
        {
            ::openlog(ident->constData(), LOG_PID, LOG_USER);
            fOpenHandle = pHandle;
        }
        ::syslog(Priority(pEventType), "%s", pMessage.toUtf8().constData());
        return true;
    }

    QString LastErrorText() const override
    {
        QMutexLocker locker(&fLock);
        return fLastError;
    }

    // The journal keeps what syslog(3) received; its entries under the sources registered here
    // are counted. The journal has no record numbers, so the oldest entry is number 1.
    qint64 NumberOfRecords(const QString&) const override { return CountJournalEntries(); }
    qint64 OldestRecord(const QString&) const override { return CountJournalEntries() > 0 ? 1 : 0; }

private:
    qint64 CountJournalEntries() const
    {
        QStringList arguments{QStringLiteral("--no-pager"), QStringLiteral("--quiet"),
                              QStringLiteral("--output=json")};
        {
            QMutexLocker locker(&fLock);
            QStringList names;
            for (const QByteArray& ident : fIdents)
                names << QString::fromUtf8(ident);
            names.removeDuplicates();
            if (names.isEmpty())
                return 0;
            for (const QString& name : names)
                arguments << QStringLiteral("--identifier=") + name;
        }
        const QString journal = QStandardPaths::findExecutable(QStringLiteral("journalctl"));
        if (journal.isEmpty())
            return 0;
        QProcess process;
        process.start(journal, arguments);
        if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit ||
            process.exitCode() != 0)
        {
            process.kill();
            process.waitForFinished(1000);
            return 0;
        }
        // One entry per line in this output form.
        qint64 count = 0;
        for (const QByteArray& line : process.readAllStandardOutput().split('\n'))
            if (line.startsWith('{'))
                ++count;
        return count;
    }

    mutable QMutex fLock;
    QHash<quintptr, QByteArray> fIdents;
    quintptr fNextHandle = 0;
    quintptr fOpenHandle = 0;
    QString fLastError;
};

struct TServiceSlot
{
    QMutex lock;
    std::shared_ptr<IEventLogService> service;
};

TServiceSlot& Slot()
{
    // Never destroyed: event logs held by other function-local statics deregister their sources
    // when those are destroyed at exit, which may be after this slot would have been.
    static TServiceSlot& slot = *new TServiceSlot;
    return slot;
}
} // namespace

std::shared_ptr<IEventLogService> IEventLogService::Get()
{
    TServiceSlot& slot = Slot();
    QMutexLocker locker(&slot.lock);
    if (!slot.service)
        slot.service = std::make_shared<TSysLogEventLogService>();
    return slot.service;
}

void IEventLogService::Install(const std::shared_ptr<IEventLogService>& pService)
{
    TServiceSlot& slot = Slot();
    QMutexLocker locker(&slot.lock);
    slot.service = pService;
}
