#pragma once

#include <QByteArray>
#include <QString>

#include "core/errors/Exceptions.h"

class EQuorEventLogException : public Exception
{
public:
    using Exception::Exception;
};

// One event log and the source under which the program writes to it. Creating it registers the
// source (its key below "SYSTEM\CurrentControlSet\Services\Eventlog\" in the registry, with the
// message file, and the source itself with the system log); failures are noted in the debug log
// and reported by the write operations' results. Not thread-safe.
class TQUOREventLog
{
public:
    // An empty source means the product name.
    TQUOREventLog(const QString& pLogName, const QString& pSource);
    ~TQUOREventLog();
    TQUOREventLog(const TQUOREventLog&) = delete;
    TQUOREventLog& operator=(const TQUOREventLog&) = delete;

    static bool Exists(const QString& pLogName);
    static void CreateEventLog(const QString& pLogName, const QString& pSource);
    // Deletes the log's key (pDelLog) or the source's key below it; true when a key was deleted.
    static bool Delete(const QString& pLogName, const QString& pSource, bool pDelLog);

    QString LogName() const { return fLogName; }
    QString EventSourceName() const { return fEventSourceName; }
    // Registers the source again under the new name.
    void SetEventSourceName(const QString& pValue);
    bool IsSourceRegistered() const { return fEventSource != 0; }
    qint64 Entries() const;
    qint64 OldestEntry() const;
    qint64 NewestEntry() const { return OldestEntry() + Entries() - 1; }

    bool WriteEntry(const QString& pMessage, quint16 pEventType, const QString& pRawData,
                    quint16 pCategory, quint16 pEventID);
    bool WriteError(const QString& pMessage, const QString& pRawData = {}, quint16 pCategory = 0,
                    quint16 pEventID = 0);
    bool WriteWarning(const QString& pMessage, const QString& pRawData = {}, quint16 pCategory = 0,
                      quint16 pEventID = 0);
    bool WriteInformation(const QString& pMessage, const QString& pRawData = {},
                          quint16 pCategory = 0, quint16 pEventID = 0);
    bool WriteFailureAudit(const QString& pMessage, const QString& pRawData = {},
                           quint16 pCategory = 0, quint16 pEventID = 0);
    bool WriteSuccessAudit(const QString& pMessage, const QString& pRawData = {},
                           quint16 pCategory = 0, quint16 pEventID = 0);

    static QString EventLogKey();

private:
    void RegisterSource(const QString& pName);
    void SetEventSourceMessageFile(const QString& pSource);

    quintptr fEventSource = 0;
    QString fLogName;
    QString fEventSourceName;
};
