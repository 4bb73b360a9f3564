#pragma once

#include <QString>
#include <QStringList>

// The program's entries in the system log: an error text under the program's source, the
// registration of the source during installation, and the viewer for the program's entries.
class TWindowsEventLog
{
public:
    // Writes the trimmed text (with the call stack when asked) under the source, the product name
    // when empty. Safe from any thread.
    static bool LogError(const QString& pErrorText, quint16 pEventType = 1, qint32 pEventID = 0,
                         const QString& pEventSource = {}, bool pLogCallStack = false);
    static void InstallRegisterEventLog(const QString& pEventSourceName);
    // Shows the system log's entries of the sources (separated by ";") in a terminal.
    static bool StartEventLog(const QString& pSource);
    static bool StartEventLogForCurrentApplication();
    // The viewer's arguments for the sources.
    static QStringList EventLogViewerArguments(const QString& pSource);
    // Frees the shared event log; the next LogError creates it again.
    static void Release();
};
