#pragma once

#include <QString>

#include <exception>
#include <functional>

class TBugReport;

// The program's configuration of the crash handler: texts, settings and the bug-report file in
// the product's application-data folder, and the handler every reported exception passes first.
// It logs the exception (message log, system log), adds environment data to the report, handles a
// missing installation file and running out of memory itself, and suppresses reports of builds
// older than a year. It also supplies the product name that the system log and the product
// folders use.
class TExceptionLogUtils
{
public:
    enum TMessageBoxKind : quint8
    {
        mbError,
        mbAbortRetryIgnore
    };
    enum TMessageBoxAnswer : quint8
    {
        maOk,
        maAbort,
        maRetry,
        maIgnore
    };
    // Shows a message even when the user interface is broken. Without a user interface the text
    // goes to standard error and the answer is maOk (maRetry for the three-button box).
    using TMessageBox = std::function<TMessageBoxAnswer(const QString& pCaption,
                                                        const QString& pText, TMessageBoxKind)>;

    // Module start: the out-of-memory text, the configuration and the handler.
    static void Initialize();
    static void ConfigureCrashReport();
    static void DisableExceptionLog();
    static void ExceptionHandler(const std::exception* pException, TBugReport& pReport,
                                 bool& pHandled);
    // The handler's fields of the report of a fatal signal, made in advance: the signal's own
    // handler can ask nobody and log nothing. pThread stands for the crashed thread's id.
    static void PrepareSignalReport(TBugReport& pReport, const QString& pThread);
    // The report a fatal signal of an earlier run left: it reaches the system log now, which the
    // crash itself could not write, and is ready for the report dialog. False when there is none
    // (or the exception log is off).
    static bool TakePendingCrashReport(TBugReport& pReport);

    static QString GetProductName();
    static QString GetBugReportFileName();
    static QString GetDotNetVersionText();
    static QString GetExceptionSummary(const std::exception* pException, int pCount);

    static void SetMessageBox(const TMessageBox& pMessageBox);
    // The host of the bug-report server; "host" or "host:port".
    static void SetBugReportServer(const QString& pServer);
    // Ends the process and starts the same command line again.
    static void RestartApplication();
    // Forgets the cached texts and flags, as the end of the process does.
    static void Finalize();

private:
    // The report file, the edition, the crashed thread (pThread: its id in hexadecimal) and the
    // version of the other platform's runtime.
    static void AddHeaderFields(TBugReport& pReport, const QString& pThread);
    // The mail subject and the upload's fields; the computer's and the user's names emptied.
    static void AddMailFields(TBugReport& pReport);
};
