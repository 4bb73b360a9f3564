#pragma once

#include "core/crash/TBugReport.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>

// How the crash handler deals with a report and where it sends one.
struct TCrashReportSettings
{
    bool AutoSave = true;
    bool AutoSend = false;
    bool AutoContinue = true;
    bool AppendBugReports = true;
    bool NoDuplicateExceptions = true;
    bool ListThreads = true;
    bool SendInBackground = true;
    bool AttachBugReport = true;
    bool AttachBugReportFile = true;
    bool DeleteBugReportFileAfterSending = false;
    bool StripMailFields = false;
    QString BugReportFile;
    QString MailAddr;
    QString MailFrom;
    // The custom upload script: plain HTTP to this host and port.
    bool UploadViaHttp = true;
    QString HttpServer;
    quint16 HttpPort = 80;
    bool HttpSsl = false;
    QString HttpScript = QStringLiteral("/bugrepmailer.php");
    // When the upload cannot be made, the report goes as a mail through the user's mail program
    // (the hand-over the program installs), to MailAddr.
    bool MailViaMailProgram = true;
    // Form fields added to every upload.
    QList<QPair<QString, QString>> AdditionalFields;
    // The texts of the dialog and the mail, by role.
    QHash<QString, QString> Texts;
};

// A crash handler of our own. It catches what would end the process unseen (a C++ exception that
// leaves main or a thread, std::terminate, fatal signals) and what the event dispatch and the
// thread entries hand to it, builds a bug report, lets the program's handler look at it first
// (and suppress the rest), then saves it to the bug-report file. A program with a user interface
// installs the report dialog, which lets the user send the report and choose whether to go on;
// without one a send happens only when the settings send automatically.
class TCrashHandler
{
public:
    // The program's hook: called for every reported exception before the report is saved; true in
    // pHandled ends the handling there. pException is null for a signal.
    using TExceptionHandler =
        std::function<void(const std::exception* pException, TBugReport& pReport, bool& pHandled)>;

    // The user's answer to a report, asked on the user-interface thread only: false when the
    // process is to end.
    using TReportDialog = std::function<bool(const TBugReport& pReport)>;

    // The program's fields of a report, filled without asking or logging anything, so that the
    // report of a fatal signal can be made while the process is still well. pThread stands for
    // the crashed thread's id (hexadecimal, upper case, at least four digits).
    using TReportPreparer = std::function<void(TBugReport& pReport, const QString& pThread)>;

    // Opens a mail in the user's mail program for the user to send: recipients, subject, body
    // and the files attached; false when the mail program could not take it.
    using TMailHandOver =
        std::function<bool(const QString& pTo, const QString& pSubject, const QString& pBody,
                           const QStringList& pAttachments)>;

    static TCrashReportSettings& Settings();
    static void SetExceptionHandler(const TExceptionHandler& pHandler);
    // An empty dialog removes it.
    static void SetReportDialog(const TReportDialog& pDialog);
    static void SetReportPreparer(const TReportPreparer& pPreparer);
    // An empty hand-over removes it; without one a report is never mailed.
    static void SetMailHandOver(const TMailHandOver& pHandOver);

    // Installs the terminate handler and the handlers of SIGSEGV, SIGBUS, SIGILL, SIGFPE and
    // SIGABRT (on an alternate stack, so a stack overflow is reported too), and prepares the
    // report of a fatal signal.
    //
    // A fatal signal may strike anywhere, also inside the allocator with its lock held, so its
    // handler allocates nothing and calls nothing that locks: it writes the prepared text with
    // the signal, the time, the thread and the call stack into the bug-report file and into a
    // copy the next start offers (PendingReportFile), then ends the process with that signal. A
    // watchdog ends the process a few seconds later should the call stack ever hang.
    static void Install();
    // Prepares the report of a fatal signal again, for settings or a program hook changed after
    // Install.
    static void PrepareSignalReport();
    // Where a fatal signal leaves its report for the next start; empty before Install.
    static QString PendingReportFile();
    // The report a fatal signal of an earlier run left, removed as it is read; false when there
    // is none.
    static bool TakePendingReport(TBugReport& pReport);

    // Reports an exception that the event dispatch or a thread entry caught; true when the
    // process may go on.
    static bool HandleException(const std::exception* pException, const QString& pContext);
    // Runs pEntry and reports what escapes it, as every thread entry of the program does.
    static void RunGuarded(const std::function<void()>& pEntry, const QString& pContext);

    // The program's hook, then saving and sending as the settings say; true when the process may
    // go on.
    static bool ProcessReport(const std::exception* pException, TBugReport& pReport);
    // A new report with the common header fields of the exception.
    static TBugReport CreateReport(const std::exception* pException, const QString& pContext);
    static bool SaveBugReport(const TBugReport& pReport);
    // Sends the report: the upload to the configured script, else the mail; true when one of
    // them took it.
    static bool SendBugReport(const TBugReport& pReport);
    // Uploads the report to the configured script; true when the server answered with 2xx.
    static bool UploadBugReport(const TBugReport& pReport);
    // Hands a mail to the support address with the report attached (and the bug-report file, as
    // the settings say) to the user's mail program; true when it took the mail. The report is
    // attached as "bugreport.txt" beside the bug-report file, readable by the user alone.
    static bool MailBugReport(const TBugReport& pReport);
    // The multipart form fields of an upload, in order.
    static QList<QPair<QString, QString>> UploadFields(const TBugReport& pReport);
};
