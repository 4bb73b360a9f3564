/*
 * Joins the exception text to the message after a blank and writes the result as one entry through
 * a single TQUOREventLog. That log is created under the lock on the first message, using the set
 * log name or "Application".
 */
#include "core/eventlog/TEventLogMessageHandler.h"

#include "core/eventlog/TQUOREventLog.h"

TEventLogMessageHandler::TEventLogMessageHandler() = default;

TEventLogMessageHandler::~TEventLogMessageHandler() = default;

QString TEventLogMessageHandler::GetLogName() const
{
    return fLogName;
}

void TEventLogMessageHandler::SetLogName(const QString& pLogName)
{
    fLogName = pLogName;
}

void TEventLogMessageHandler::WriteMessage(const QString& pMessage, const QString& pExceptionText,
                                           TMessageLevel pMessageLevel, const QString&)
{
    QString text = pMessage;
    if (!pExceptionText.isEmpty())
        text += u' ' + pExceptionText;
    std::lock_guard<std::recursive_mutex> guard(fCriticalSection);
    if (!fEventLog)
        fEventLog = std::make_unique<TQUOREventLog>(
            fLogName.isEmpty() ? QStringLiteral("Application") : fLogName, QString());
    // The values 4, 1 and 2 are IEventLogService's information, error and warning types.
    quint16 eventType = 4;
    if (pMessageLevel == mlError)
        eventType = 1;
    else if (pMessageLevel == mlWarning)
        eventType = 2;
    // The identifier is the text's length modulo 65536; for example, 70000 characters give 4464.
    fEventLog->WriteEntry(text, eventType, QString(), 0, quint16(text.size() % 65536));
}
