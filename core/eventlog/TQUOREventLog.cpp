/*
 * Keeps one event log's source registered with the process-wide IEventLogService and writes
 * entries under it. The constructor first creates the log's registry key when it is missing.
 * RegisterSource then stores the source's message file in the registry and asks the service for a
 * handle. Every write uses the handle kept in fEventSource, and the destructor or a renaming gives
 * it back. The static members work on the registry alone, below EventLogKey(); a handle of 0 means
 * "not registered", and WriteEntry then tries once more before failing.
 */
#include "core/eventlog/TQUOREventLog.h"

#include "core/cmdline/TProcessParameters.h"
#include "core/eventlog/IEventLogService.h"
#include "core/log/TApplicationHelper.h"
#include "core/log/TCommonMessageManager.h"
#include "core/log/TExceptionLogUtils.h"
#include "core/registry/TRegUtils.h"

#include <QCoreApplication>

QString TQUOREventLog::EventLogKey()
{
    return QStringLiteral("SYSTEM\\CurrentControlSet\\Services\\Eventlog\\");
}

// The log's key is created only when missing, with the resolved source as its source, so an empty
// pSource still yields the product name there.
TQUOREventLog::TQUOREventLog(const QString& pLogName, const QString& pSource) : fLogName(pLogName)
{
    const QString source = pSource.isEmpty() ? TExceptionLogUtils::GetProductName() : pSource;
    if (!Exists(pLogName))
        CreateEventLog(pLogName, source);
    RegisterSource(source);
}

TQUOREventLog::~TQUOREventLog()
{
    // Only a registered handle is given back, because fEventSource stays 0 after a failed
    // registration.
    if (fEventSource != 0 && !IEventLogService::Get()->DeregisterEventSource(fEventSource))
        TCommonMessageManager::WriteDebug(QStringLiteral("DeRegistereventsource failure"));
}

qint64 TQUOREventLog::Entries() const
{
    return IEventLogService::Get()->NumberOfRecords(fLogName);
}

qint64 TQUOREventLog::OldestEntry() const
{
    return IEventLogService::Get()->OldestRecord(fLogName);
}

bool TQUOREventLog::Exists(const QString& pLogName)
{
    return TRegUtils::GetKeyExists(EventLogKey() + pLogName, HKEY_LOCAL_MACHINE);
}

void TQUOREventLog::CreateEventLog(const QString& pLogName, const QString& pSource)
{
    // An empty source throws. An existing log is left untouched. Only an unknown-enum failure
    // while writing the key goes to the debug log; any other exception reaches the caller.
    if (pSource.isEmpty())
        throw Exception(
            QStringLiteral("Quor.WindowsEventLog: TEventLog.CreateEventLog: Source has to be set"));
    if (Exists(pLogName))
        return;
    try
    {
        TRegUtils::SetKeyString(EventLogKey() + pLogName, QStringLiteral("Sources"), pSource,
                                HKEY_LOCAL_MACHINE);
    }
    catch (const EUnknownEnumException& e)
    {
        TCommonMessageManager::WriteDebug(QStringLiteral("TEventLog.CreateEventLog: ") +
                                          e.Message());
    }
}

bool TQUOREventLog::Delete(const QString& pLogName, const QString& pSource, bool pDelLog)
{
    if (pLogName.isEmpty())
        throw EQuorEventLogException(
            QStringLiteral("Quor.WindowsEventLog: TEventLog.Delete: LogName must be set"));
    if (pSource.isEmpty() && !pDelLog)
        throw EQuorEventLogException(
            QStringLiteral("Quor.WindowsEventLog: TEventLog.Delete: Source must be set"));
    // For example, log "Application", source "Foo" and pDelLog false give EventLogKey() +
    // "Application\Foo". With pDelLog set, the source is ignored and the whole log key is deleted.
    const QString key = EventLogKey() + pLogName + (pDelLog ? QString() : u'\\' + pSource);
    if (!TRegUtils::GetKeyExists(key, HKEY_LOCAL_MACHINE))
        return false;
    TRegUtils::DeleteHive(key, HKEY_LOCAL_MACHINE);
    return true;
}

void TQUOREventLog::SetEventSourceMessageFile(const QString& pSource)
{
    try
    {
        const QString key = EventLogKey() + fLogName + u'\\' + pSource;
        const QString valueName = QStringLiteral("EventMessageFile");
        // An existing message file is kept, so running this on every registration never overwrites
        // a value set elsewhere.
        if (!TRegUtils::GetKeyString(key, valueName, QString(), HKEY_LOCAL_MACHINE).isEmpty())
            return;
        // There is no message-file library of a framework here; the system source's file, else
        // the program itself, names the source's messages.
        QString messageFile =
            TRegUtils::GetKeyString(EventLogKey() + QStringLiteral("System\\System"), valueName,
                                    QString(), HKEY_LOCAL_MACHINE);
        if (messageFile.isEmpty())
            messageFile = QCoreApplication::instance() ? QCoreApplication::applicationFilePath()
                                                       : TProcessParameters::ParamStr(0);
        TRegUtils::SetKeyString(key, valueName, messageFile, HKEY_LOCAL_MACHINE);
    }
    catch (const std::exception& e)
    {
        // A failure here is only noted, so a missing message file does not stop the source from
        // being registered.
        TCommonMessageManager::WriteDebug(QStringLiteral("TEventLog.SetEventSourceMessageFile: %1")
                                              .arg(TMessageManager::ExceptionMessage(e)),
                                          e);
    }
}

void TQUOREventLog::RegisterSource(const QString& pName)
{
    // An empty name falls back to the application's title, and the name is kept even when
    // registration then fails.
    fEventSourceName = pName.isEmpty() ? TApplicationHelper::Title() : pName;
    SetEventSourceMessageFile(fEventSourceName);
    const auto service = IEventLogService::Get();
    fEventSource = service->RegisterEventSource(fEventSourceName);
    if (fEventSource == 0)
        TCommonMessageManager::WriteDebug(
            QStringLiteral("Could not register Event source for Windows Eventlog: ") +
            service->LastErrorText());
}

void TQUOREventLog::SetEventSourceName(const QString& pValue)
{
    try
    {
        if (fEventSource != 0)
        {
            // The old handle is given back first, because once fEventSource is overwritten nothing
            // else would deregister it.
            IEventLogService::Get()->DeregisterEventSource(fEventSource);
            fEventSource = 0;
        }
        RegisterSource(pValue);
    }
    catch (const std::exception& e)
    {
        TCommonMessageManager::WriteDebug(QStringLiteral("TEventLog.SetEventSourceName: %1")
                                              .arg(TMessageManager::ExceptionMessage(e)),
                                          e);
    }
}

bool TQUOREventLog::WriteEntry(const QString& pMessage, quint16 pEventType, const QString& pRawData,
                               quint16 pCategory, quint16 pEventID)
{
    // Raw data are the message's bytes followed by pRawData; nothing reads them back here, the
    // system log keeps only the text.
    QByteArray rawData;
    // Raw data stay empty whenever pRawData is empty, whatever the message.
    if (!pRawData.isEmpty())
        rawData = pMessage.toUtf8() + pRawData.toUtf8();
    // A source that failed to register is retried here under the application's title, since
    // RegisterSource receives an empty name rather than the earlier one.
    if (fEventSource == 0)
        RegisterSource(QString());
    if (fEventSource == 0)
        return false;
    if (!IEventLogService::Get()->ReportEvent(fEventSource, pEventType, pCategory, pEventID,
                                              pMessage, rawData))
    {
        TCommonMessageManager::WriteDebug(QStringLiteral("Could not Create Event"));
        return false;
    }
    return true;
}

bool TQUOREventLog::WriteError(const QString& pMessage, const QString& pRawData, quint16 pCategory,
                               quint16 pEventID)
{
    // In these wrappers, 1, 2, 4, 16 and 8 are IEventLogService's error, warning, information,
    // audit-failure and audit-success types.
    return WriteEntry(pMessage, 1, pRawData, pCategory, pEventID);
}

bool TQUOREventLog::WriteWarning(const QString& pMessage, const QString& pRawData,
                                 quint16 pCategory, quint16 pEventID)
{
    return WriteEntry(pMessage, 2, pRawData, pCategory, pEventID);
}

bool TQUOREventLog::WriteInformation(const QString& pMessage, const QString& pRawData,
                                     quint16 pCategory, quint16 pEventID)
{
    return WriteEntry(pMessage, 4, pRawData, pCategory, pEventID);
}

bool TQUOREventLog::WriteFailureAudit(const QString& pMessage, const QString& pRawData,
                                      quint16 pCategory, quint16 pEventID)
{
    return WriteEntry(pMessage, 16, pRawData, pCategory, pEventID);
}

bool TQUOREventLog::WriteSuccessAudit(const QString& pMessage, const QString& pRawData,
                                      quint16 pCategory, quint16 pEventID)
{
    return WriteEntry(pMessage, 8, pRawData, pCategory, pEventID);
}
