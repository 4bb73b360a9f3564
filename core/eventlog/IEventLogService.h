#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

// Event types of an entry, with their Windows values.
constexpr quint16 EVENTLOG_ERROR_TYPE = 1;
constexpr quint16 EVENTLOG_WARNING_TYPE = 2;
constexpr quint16 EVENTLOG_INFORMATION_TYPE = 4;
constexpr quint16 EVENTLOG_AUDIT_SUCCESS = 8;
constexpr quint16 EVENTLOG_AUDIT_FAILURE = 16;

// The system's event log as the library sees it: sources are registered by name and entries are
// reported under them. The process-wide service writes to syslog(3) with the source name as
// identifier; tests install a service of their own that keeps the entries.
class IEventLogService
{
public:
    virtual ~IEventLogService() = default;

    // A handle for the source; 0 when it cannot be registered.
    virtual quintptr RegisterEventSource(const QString& pSourceName) = 0;
    virtual bool DeregisterEventSource(quintptr pHandle) = 0;
    virtual bool ReportEvent(quintptr pHandle, quint16 pEventType, quint16 pCategory,
                             quint16 pEventID, const QString& pMessage,
                             const QByteArray& pRawData) = 0;
    // The text of the service's last failure.
    virtual QString LastErrorText() const = 0;
    // The number of entries of the log and the record number of its oldest one: for the syslog
    // service the journal's entries under the sources registered in this process (0 without a
    // journal).
    virtual qint64 NumberOfRecords(const QString& pLogName) const { return 0; }
    virtual qint64 OldestRecord(const QString& pLogName) const { return 0; }

    static std::shared_ptr<IEventLogService> Get();
    // Null restores the syslog service.
    static void Install(const std::shared_ptr<IEventLogService>& pService);
};
