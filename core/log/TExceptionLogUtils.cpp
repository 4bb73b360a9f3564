/*
 * Keeps the crash-report configuration and the per-process texts in one locked state, and supplies
 * the handler that every reported exception passes through. Initialize fills the texts, configures
 * the crash handler and installs this file's handler and signal-report preparer. ExceptionHandler
 * logs each exception, adds header and mail fields to the report and, through pHandled, settles
 * these cases itself: a missing installation file, a disabled log, an old build and running out of
 * memory. A fatal signal's report gets its fields in advance from PrepareSignalReport and reaches
 * the system log on the next run through TakePendingCrashReport.
 */
#include "core/log/TExceptionLogUtils.h"

#include "core/cmdline/TProcessParameters.h"
#include "core/crash/TCrashHandler.h"
#include "core/errors/EDotNetException.h"
#include "core/errors/Exceptions.h"
#include "core/eventlog/TWindowsEventLog.h"
#include "core/log/TApplicationHelper.h"
#include "core/log/TCommonMessageManager.h"
#include "core/log/TDotNetException.h"
#include "core/paths/TPath.h"
#include "core/registry/TRegUtils.h"
#include "core/utils/TSystem.h"
#include "core/utils/TVersion.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QProcess>
#include <QTextStream>

#include <unistd.h>

#include <atomic>
#include <new>

namespace
{
// The report age limit in days: reports of older builds only apologise.
constexpr int kReportAgeLimit = 365;

// Shared by all threads: the strings and the message box callback are used only under the lock,
// and the off switch is atomic so the handler can test it without the lock.
struct TExceptionLogState
{
    QMutex lock;
    QString outOfMemoryText;
    QString productName;
    QString bugReportFileName;
    QString server = QStringLiteral("bugreport.quor.invalid");
    std::atomic<bool> exceptionLogOff{false};
    TExceptionLogUtils::TMessageBox messageBox;
};

TExceptionLogState& State()
{
    static TExceptionLogState state;
    return state;
}

QString SupportMailDomain()
{
    return QStringLiteral("quor.invalid");
}

QString Tr(const char* pText)
{
    return QCoreApplication::translate("TExceptionLogUtils", pText);
}

TExceptionLogUtils::TMessageBoxAnswer ShowMessageBox(const QString& pText,
                                                     TExceptionLogUtils::TMessageBoxKind pKind)
{
    // The callback is copied under the lock and called outside it, because GetProductName takes
    // the same non-recursive lock and the callback may block while the user reads.
    TExceptionLogUtils::TMessageBox messageBox;
    {
        QMutexLocker locker(&State().lock);
        messageBox = State().messageBox;
    }
    const QString caption = TExceptionLogUtils::GetProductName();
    if (messageBox)
        return messageBox(caption, pText, pKind);
    QTextStream(stderr) << caption << ": " << pText << Qt::endl;
    // Without a callback the out-of-memory box answers maRetry, which ExceptionHandler treats as
    // doing nothing.
    return pKind == TExceptionLogUtils::mbAbortRetryIgnore ? TExceptionLogUtils::maRetry
                                                           : TExceptionLogUtils::maOk;
}

// The program as started when its file is gone (replaced while it runs): the restart then finds
// the new one under the name it was started by.
QString ExecutablePath()
{
    const QString path = TSystem::GetExecutingFile();
    return path.isEmpty() ? TProcessParameters::ParamStr(0) : path;
}

QString SummaryOf(const QString& pClassName, const QString& pMessage, const QString& pStack,
                  int pCount)
{
    QString text = QStringLiteral("Exception Class : ") + pClassName +
                   QStringLiteral("\r\nException Message : ") + pMessage;
    const QString stack = pCount < 0 ? pStack : ExtractLines(pStack, 0, pCount);
    if (!stack.isEmpty())
        text += QStringLiteral("\r\n") + stack;
    return text;
}
} // namespace

void TExceptionLogUtils::Initialize()
{
    {
        QMutexLocker locker(&State().lock);
        State().outOfMemoryText = Tr("The application ran out of memory. Please restart %1.")
                                      .arg(TApplicationHelper::Title());
        // An environment variable overrides the default bug-report server, given as host or
        // host:port.
        const QByteArray server = qgetenv("REMITRA_BUGREPORT_SERVER");
        if (!server.isEmpty())
            State().server = QString::fromLocal8Bit(server);
    }
    // Caches the product name now if the main window already exists.
    GetProductName();
    ConfigureCrashReport();
    // Both callbacks are set before Install, so the first crash after installing already reaches
    // them.
    TCrashHandler::SetExceptionHandler(&TExceptionLogUtils::ExceptionHandler);
    TCrashHandler::SetReportPreparer(&TExceptionLogUtils::PrepareSignalReport);
    TCrashHandler::Install();
}

void TExceptionLogUtils::ConfigureCrashReport()
{
    // Configuring again switches a disabled exception log back on, so SetBugReportServer also
    // undoes DisableExceptionLog.
    State().exceptionLogOff = false;
    TCrashReportSettings& settings = TCrashHandler::Settings();
    settings.Texts = {
        {QStringLiteral("TitleBar"), QStringLiteral("%appname%")},
        {QStringLiteral("ExceptMsg"),
         Tr("An error occurred in the application.\r\n\r\nTo copy the bug report into "
            "clipboard,\r\nclick on \"show bug report\" and press CTRL+C.")},
        {QStringLiteral("FrozenMsg"), Tr("The application seems to be frozen")},
        {QStringLiteral("BitFaultMsg"), Tr("The file \"%modname%\" seems to be corrupt!")},
        {QStringLiteral("SendBtnCaption"), Tr("send bug report")},
        {QStringLiteral("SaveBtnCaption"), Tr("save bug report")},
        {QStringLiteral("PrintBtnCaption"), Tr("print bug report")},
        {QStringLiteral("ShowBtnCaption"), Tr("show bug report")},
        {QStringLiteral("ContinueBtnCaption"), Tr("continue application")},
        {QStringLiteral("RestartBtnCaption"), Tr("restart application")},
        {QStringLiteral("CloseBtnCaption"), Tr("close application")},
        {QStringLiteral("OkBtnCaption"), Tr("&OK")},
        {QStringLiteral("DetailsBtnCaption"), Tr("&Details")},
        {QStringLiteral("PleaseWaitTitle"), Tr("Information")},
        {QStringLiteral("PleaseWaitText"), Tr("Please wait a moment...")},
        {QStringLiteral("BugTrackerTitle"), QStringLiteral("%appname%, %exceptMsg%")},
        {QStringLiteral("BugTrackerDescr"), Tr("error details: \r\n%errorDetails%")},
        {QStringLiteral("MailSubject"), Tr("bug report")},
        {QStringLiteral("MailBody"), QStringLiteral("%errordetails%")},
        {QStringLiteral("SendBoxTitle"), Tr("Sending bug report...")},
        {QStringLiteral("PrepareAttachMsg"), Tr("Preparing attachments...")},
        {QStringLiteral("MxLookupMsg"), Tr("Searching for mail server...")},
        {QStringLiteral("ConnectMsg"), Tr("Connecting to server...")},
        {QStringLiteral("SendMailMsg"), Tr("Sending mail...")},
        {QStringLiteral("FieldsMsg"), Tr("Setting fields...")},
        {QStringLiteral("SendAttachMsg"), Tr("Sending attachments...")},
        {QStringLiteral("SendFinalizeMsg"), Tr("Finalizing...")},
        {QStringLiteral("SendFailureMsg"), Tr("Sorry, sending the bug report didn't work.")},
    };
    settings.AutoSave = true;
    settings.AutoSend = false;
    settings.AutoContinue = true;
    settings.SendInBackground = true;
    settings.AppendBugReports = true;
    settings.NoDuplicateExceptions = true;
    settings.ListThreads = true;
    settings.AttachBugReport = true;
    settings.AttachBugReportFile = true;
    settings.DeleteBugReportFileAfterSending = false;
    settings.StripMailFields = false;
    settings.BugReportFile = QStringLiteral("bugreport.jer");
    // Filled only when empty, so an address set earlier survives reconfiguring. A title such as
    // "Alpha-Pro Suite" gives "Alpha" before the at sign: the first word, cut at its first hyphen.
    if (settings.MailAddr.isEmpty())
        settings.MailAddr = TApplicationHelper::Title().section(u' ', 0, 0).section(u'-', 0, 0) +
                            u'@' + SupportMailDomain();
    settings.UploadViaHttp = true;
    settings.MailViaMailProgram = true;
    settings.HttpSsl = false;
    settings.HttpScript = QStringLiteral("/bugrepmailer.php");
    // The settings above are written without the lock; only the server text is read under it.
    QMutexLocker locker(&State().lock);
    settings.HttpServer = State().server.section(u':', 0, 0);
    // "host:8080" gives server "host" and port 8080, and "host" alone gives port 80. A port that
    // does not parse as a number becomes 0.
    settings.HttpPort =
        quint16(State().server.contains(u':') ? State().server.section(u':', 1, 1).toUInt() : 80);
}

void TExceptionLogUtils::SetBugReportServer(const QString& pServer)
{
    {
        QMutexLocker locker(&State().lock);
        State().server = pServer;
    }
    ConfigureCrashReport();
}

// Sets only the flag: the handler still runs and marks each exception handled without a report.
void TExceptionLogUtils::DisableExceptionLog()
{
    State().exceptionLogOff = true;
}

void TExceptionLogUtils::SetMessageBox(const TMessageBox& pMessageBox)
{
    QMutexLocker locker(&State().lock);
    State().messageBox = pMessageBox;
}

QString TExceptionLogUtils::GetProductName()
{
    QMutexLocker locker(&State().lock);
    if (!State().productName.isEmpty())
        return State().productName;
    // Once the main window exists its title is final and names the product for the whole run.
    if (TApplicationHelper::MainFormExists())
    {
        State().productName = TApplicationHelper::GetTitleWithVersion(0);
        return State().productName;
    }
    // Before that the title may still change, so the answer is not kept.
    const QString product =
        TVersion::GetFileInfo(fiProductName, QString(), true).section(u'/', 0, 0).trimmed();
    // The product name is cut at its first slash and trimmed, so "Alpha / Pro" gives "Alpha". An
    // empty result falls through to the file name.
    if (!product.isEmpty())
        return product;
    // Last fallback: the executable's file name, with "tool.exe" becoming "tool".
    QString name = QFileInfo(ExecutablePath()).fileName();
    if (name.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        name.chop(4);
    return name;
}

QString TExceptionLogUtils::GetBugReportFileName()
{
    {
        QMutexLocker locker(&State().lock);
        if (!State().bugReportFileName.isEmpty())
            return State().bugReportFileName;
    }
    // Computed outside the lock, which the product name takes as well.
    const QString fileName =
        TPath::Combine(TPath::GetProductPathForSpecialFolder(SF_APPDATA, GetProductName()),
                       QStringLiteral("bugreport.jer"));
    QMutexLocker locker(&State().lock);
    // Another thread may have stored a name in the meantime; the first stored name is kept and
    // returned to both callers.
    if (State().bugReportFileName.isEmpty())
        State().bugReportFileName = fileName;
    return State().bugReportFileName;
}

QString TExceptionLogUtils::GetDotNetVersionText()
{
    const QString version = TRegUtils::GetKeyString(
        QStringLiteral("Software\\Microsoft\\NET Framework Setup\\NDP\\v4\\Full"),
        QStringLiteral("Version"), QString(), HKEY_LOCAL_MACHINE);
    // An empty registry value gives a readable text for the report instead of an empty field.
    return version.isEmpty() ? QStringLiteral(".NET 4.x not found!") : version;
}

QString TExceptionLogUtils::GetExceptionSummary(const std::exception* pException, int pCount)
{
    // Without an exception, class and message stay empty and only the stack is summarised.
    if (!pException)
        return SummaryOf(QString(), QString(), GetCallStackText(1, -1), pCount);
    return SummaryOf(TMessageManager::ExceptionClassName(*pException),
                     TMessageManager::ExceptionMessage(*pException), GetCallStackText(1, -1),
                     pCount);
}

void TExceptionLogUtils::ExceptionHandler(const std::exception* pException, TBugReport& pReport,
                                          bool& pHandled)
{
    const QString prefix = QStringLiteral("TExceptionLogUtils.ExceptionHandler: ");
    TCommonMessageManager::WriteDebug(prefix + pReport.ExceptionMessage);

    // A missing installation file is marked handled, shown as an incomplete installation together
    // with its message, and the application is told to terminate.
    if (const auto* missing = dynamic_cast<const EQUORRequiredFileNotFoundException*>(pException))
    {
        pHandled = true;
        ShowMessageBox(Tr("The installation is incomplete.\r\nPlease run the setup again.") +
                           QStringLiteral("\r\n") + missing->Message(),
                       mbError);
        TApplicationHelper::Terminate();
    }
    // The debug log has already received the message above even when the exception log is off.
    if (State().exceptionLogOff)
    {
        TCommonMessageManager::WriteDebug(prefix +
                                          QStringLiteral("Exceptionlog has been turned off."));
        pHandled = true;
        return;
    }

    TCommonMessageManager::WriteDebug(prefix + QStringLiteral("calling \"GetBugReport(true)\""));
    // The thread id as at least four uppercase hex digits: id 10 gives "000A" and id 74565 gives
    // "12345". AddHeaderFields adds the dollar sign in front.
    AddHeaderFields(
        pReport,
        QStringLiteral("%1").arg(qulonglong(::gettid()), 4, 16, QLatin1Char('0')).toUpper());

    const QDateTime built = QFileInfo(ExecutablePath()).lastModified();
    // The build date is taken from the executable's modification time. A build more than 365 days
    // old gets an apology and is marked handled, yet the steps below still run. An invalid time
    // skips the check.
    if (built.isValid() && QDate::currentDate() > built.date().addDays(kReportAgeLimit))
    {
        pHandled = true;
        ShowMessageBox(Tr("Please accept our apologies, an error appeared.\r\nPlease check if a "
                          "newer version of the software is available."),
                       mbError);
    }

    // Every exception that gets this far goes to the system log, including old-build and
    // out-of-memory ones already marked handled.
    TWindowsEventLog::LogError(
        SummaryOf(pReport.ExceptionClass, pReport.ExceptionMessage, pReport.CallStack, -1), 1, 0,
        GetProductName(), false);

    if (dynamic_cast<const std::bad_alloc*>(pException))
    {
        QString text;
        {
            QMutexLocker locker(&State().lock);
            text = State().outOfMemoryText;
        }
        if (!text.isEmpty())
        {
            // Abort restarts the process and does not return. Ignore clears the text, so later
            // out-of-memory errors are handled without a box. Retry and OK do nothing, so the next
            // such error shows the box again.
            switch (ShowMessageBox(text, mbAbortRetryIgnore))
            {
            case maAbort:
                RestartApplication();
                break;
            case maIgnore: {
                QMutexLocker locker(&State().lock);
                State().outOfMemoryText.clear();
                break;
            }
            case maOk:
            case maRetry:
                break;
            }
        }
        pHandled = true;
        return;
    }

    // A thrown EDotNetException already carries the .NET details. A plain component error instead
    // looks up the record its thread stored and removes it, so the record is reported only once.
    if (const auto* dotNet = dynamic_cast<const EDotNetException*>(pException))
    {
        pReport.SetHeaderField(QStringLiteral(".Net Error Message"), dotNet->FMessage);
        pReport.SetHeaderField(QStringLiteral(".Net Exception Type"), dotNet->FType);
        pReport.SetHeaderField(QStringLiteral(".Net Callstack"), dotNet->FCallStack);
    }
    else if (dynamic_cast<const EOleException*>(pException))
    {
        TDotNetException record{QString(), QString(), QString()};
        if (TDotNetException::GetLastException(record, true))
        {
            pReport.SetHeaderField(QStringLiteral(".Net Error Message"), record.FMessage);
            pReport.SetHeaderField(QStringLiteral(".Net Exception Type"), record.FType);
            pReport.SetHeaderField(QStringLiteral(".Net Callstack"), record.FCallStack);
        }
    }
    // Only exceptions that reach this point get mail fields; the earlier returns skip them.
    AddMailFields(pReport);
}

void TExceptionLogUtils::AddHeaderFields(TBugReport& pReport, const QString& pThread)
{
    // An empty or relative report file is replaced by the absolute one in the application-data
    // folder; an absolute path set elsewhere stays.
    if (pReport.BugReportFile.isEmpty() || QDir::isRelativePath(pReport.BugReportFile))
        pReport.BugReportFile = GetBugReportFileName();
    pReport.SetHeaderField(QStringLiteral("Bitness"), TApplicationHelper::GetEditionText());
    pReport.SetHeaderField(QStringLiteral("CrashedThreadID"), u'$' + pThread);
    pReport.SetHeaderField(QStringLiteral(".NET Version (4.x)"), GetDotNetVersionText());
}

void TExceptionLogUtils::AddMailFields(TBugReport& pReport)
{
    pReport.MailSubject = QStringLiteral("%1 Error Log V%2")
                              .arg(GetProductName(), TApplicationHelper::GetFileVersionText());
    // Emptied so that the report does not carry these names.
    pReport.SetHeaderField(QStringLiteral("computer name"), QString());
    pReport.SetHeaderField(QStringLiteral("user name"), QString());
    pReport.SetHeaderField(QStringLiteral("registered owner"), QString());
    TCrashReportSettings& settings = TCrashHandler::Settings();
    // The customer address falls back to the support address when no sender is set. The list is
    // replaced on each call, so it always matches the latest report's subject.
    settings.AdditionalFields = {{QStringLiteral("quor_subject"), pReport.MailSubject},
                                 {QStringLiteral("quor_customer_email"), settings.MailFrom.isEmpty()
                                                                             ? settings.MailAddr
                                                                             : settings.MailFrom},
                                 {QStringLiteral("quor_support_email"), settings.MailAddr}};
}

void TExceptionLogUtils::PrepareSignalReport(TBugReport& pReport, const QString& pThread)
{
    AddHeaderFields(pReport, pThread);
    AddMailFields(pReport);
}

bool TExceptionLogUtils::TakePendingCrashReport(TBugReport& pReport)
{
    if (!TCrashHandler::TakePendingReport(pReport))
        return false;
    const QString prefix = QStringLiteral("TExceptionLogUtils.TakePendingCrashReport: ");
    // Written before the off test, so the debug log records an earlier crash even when reports are
    // off.
    TCommonMessageManager::WriteDebug(prefix + QStringLiteral("an earlier run ended with ") +
                                      pReport.ExceptionMessage);
    if (State().exceptionLogOff)
        return false;
    TWindowsEventLog::LogError(
        SummaryOf(pReport.ExceptionClass, pReport.ExceptionMessage, pReport.CallStack, -1), 1, 0,
        GetProductName(), false);
    AddMailFields(pReport);
    return true;
}

void TExceptionLogUtils::RestartApplication()
{
    QStringList arguments = TProcessParameters::Get();
    if (!arguments.isEmpty())
    {
        // Drops the first argument, the program as it was started, because ExecutablePath supplies
        // the program. An empty list starts nothing, and the process only exits.
        arguments.removeFirst();
        // Detached so that the new process outlives this one. _exit then ends this process at once
        // with code 2 and runs no destructors or exit handlers.
        QProcess::startDetached(ExecutablePath(), arguments);
    }
    ::_exit(2);
}

// The bug-report server and the message box callback are kept.
void TExceptionLogUtils::Finalize()
{
    QMutexLocker locker(&State().lock);
    State().outOfMemoryText.clear();
    State().productName.clear();
    State().bugReportFileName.clear();
    State().exceptionLogOff = false;
}
