/*
 * Turns whatever would end the program (fatal signals, std::terminate, exceptions escaping
 * RunGuarded) into a TBugReport and routes it through an installed handler, file saving, HTTP
 * upload and a report dialog, as the settings allow. All shared state sits in one lazily built
 * TCrashState: handler, dialog and the set of already reported exceptions are guarded by its
 * mutex, and an atomic flag stops a crash during fatal reporting from producing a second report.
 * Install must run first to put the terminate and signal handlers in place. CreateReport then
 * fills a report, and ProcessReport decides what happens to it.
 */
#include "platform/crash/TCrashHandler.h"

#include "core/errors/Exceptions.h"
#include "core/files/Files.h"
#include "core/utils/TSystem.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSet>
#include <QSysInfo>
#include <QThread>
#include <QTimer>

#include <csignal>
#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>
#include <unistd.h>

#include <atomic>

namespace
{
struct TCrashState
{
    QMutex lock;
    TCrashReportSettings settings;
    TCrashHandler::TExceptionHandler handler;
    TCrashHandler::TReportDialog dialog;
    QSet<QString> reported;
    // Set by the first fatal signal or by OnTerminate; from then on fatal signals only re-raise
    // without writing a report.
    std::atomic<bool> inFatalReport{false};
};

TCrashState& State()
{
    // A function-local static is built on first use, so signal and terminate handlers find it
    // whatever the order of static initialization.
    static TCrashState state;
    return state;
}

// Exception subclasses name themselves; any other type falls back to its demangled typeid name, or
// to the raw mangled name when demangling fails (status not 0).
QString ClassNameOf(const std::exception& pException)
{
    if (const auto* ours = dynamic_cast<const Exception*>(&pException))
        return ours->ClassName();
    int status = 0;
    // The result is malloc'ed and must go to std::free; on failure it is null, and freeing null
    // does nothing.
    char* demangled = abi::__cxa_demangle(typeid(pException).name(), nullptr, nullptr, &status);
    const QString name = QString::fromLatin1(status == 0 ? demangled : typeid(pException).name());
    std::free(demangled);
    return name;
}

QString MessageOf(const std::exception& pException)
{
    if (const auto* ours = dynamic_cast<const Exception*>(&pException))
        return ours->Message();
    return QString::fromLocal8Bit(pException.what());
}

QString SignalText(int pSignal)
{
    switch (pSignal)
    {
    case SIGSEGV:
        return QStringLiteral("Access violation (SIGSEGV)");
    case SIGBUS:
        return QStringLiteral("Bus error (SIGBUS)");
    case SIGILL:
        return QStringLiteral("Illegal instruction (SIGILL)");
    case SIGFPE:
        return QStringLiteral("Arithmetic error (SIGFPE)");
    case SIGABRT:
        return QStringLiteral("Abnormal termination (SIGABRT)");
    default:
        // Any other number n comes out as "Signal n".
        return QStringLiteral("Signal %1").arg(pSignal);
    }
}

// The signals Install routes to OnFatalSignal; each has its own text in SignalText.
const int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

// Reports a fatal signal, then lets it end the process as it would have without us. The report
// uses ordinary library calls: the process is lost anyway, and a report that is written in most
// crashes is worth more than one that is safe and says nothing.
void OnFatalSignal(int pSignal)
{
    // exchange returns the old value, so only the first fatal signal builds a report; a signal
    // raised while that report runs, or after OnTerminate, skips straight to the default action.
    if (!State().inFatalReport.exchange(true))
    {
        // Without an exception, class and message start empty; the lines below fill them and
        // overwrite the empty header fields in place. A null exception also keeps ProcessReport
        // from opening the dialog.
        TBugReport report = TCrashHandler::CreateReport(nullptr, QStringLiteral("signal"));
        report.ExceptionClass = QStringLiteral("Signal");
        report.ExceptionMessage = SignalText(pSignal);
        report.SetHeaderField(QStringLiteral("exception class"), report.ExceptionClass);
        report.SetHeaderField(QStringLiteral("exception message"), report.ExceptionMessage);
        TCrashHandler::ProcessReport(nullptr, report);
    }
    // With the default disposition restored, the raised signal ends the process the usual way
    // instead of entering this handler again.
    std::signal(pSignal, SIG_DFL);
    std::raise(pSignal);
}

void OnTerminate()
{
    // Set before reporting so that a fatal signal raised by the report itself is not reported on
    // top of it.
    State().inFatalReport = true;
    // abort() below must not be reported a second time as SIGABRT.
    std::signal(SIGABRT, SIG_DFL);
    // Only non-null when terminate was reached with an exception in flight; rethrowing it is the
    // only way to recover its type for the report.
    if (const std::exception_ptr current = std::current_exception())
    {
        try
        {
            std::rethrow_exception(current);
        }
        catch (const std::exception& e)
        {
            TCrashHandler::HandleException(&e, QStringLiteral("terminate"));
        }
        catch (...)
        {
            // A thrown value that is not a std::exception still gets a class and message through a
            // placeholder Exception.
            const Exception unknown(QStringLiteral("Unknown exception"));
            TCrashHandler::HandleException(&unknown, QStringLiteral("terminate"));
        }
    }
    else
    {
        const Exception terminated(QStringLiteral("std::terminate called"));
        TCrashHandler::HandleException(&terminated, QStringLiteral("terminate"));
    }
    std::abort();
}
} // namespace

TCrashReportSettings& TCrashHandler::Settings()
{
    return State().settings;
}

// ProcessReport copies the handler out under this same lock, so it can be replaced from another
// thread while a report is running.
void TCrashHandler::SetExceptionHandler(const TExceptionHandler& pHandler)
{
    QMutexLocker locker(&State().lock);
    State().handler = pHandler;
}

void TCrashHandler::SetReportDialog(const TReportDialog& pDialog)
{
    QMutexLocker locker(&State().lock);
    State().dialog = pDialog;
}

void TCrashHandler::Install()
{
    std::set_terminate(OnTerminate);
    // Static, so the memory outlives Install. A SIGSEGV from stack overflow cannot run its handler
    // on the exhausted stack; SA_ONSTACK moves it here. sigaltstack applies to the calling thread.
    static char alternateStack[64 * 1024];
    stack_t stack{};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    ::sigaltstack(&stack, nullptr);
    struct sigaction action
    {
    };
    action.sa_handler = OnFatalSignal;
    action.sa_flags = SA_ONSTACK;
    // An empty mask blocks no other signals while OnFatalSignal runs.
    sigemptyset(&action.sa_mask);
    for (int signalNumber : kFatalSignals)
        ::sigaction(signalNumber, &action, nullptr);
}

// Header fields come in a fixed order, and a null pException leaves class and message empty;
// callers may overwrite fields afterwards through SetHeaderField.
TBugReport TCrashHandler::CreateReport(const std::exception* pException, const QString& pContext)
{
    TBugReport report;
    report.ExceptionClass = pException ? ClassNameOf(*pException) : QString();
    report.ExceptionMessage = pException ? MessageOf(*pException) : QString();
    report.BugReportFile = Settings().BugReportFile;
    report.SetHeaderField(QStringLiteral("date/time"),
                          QDateTime::currentDateTime().toString(Qt::ISODate));
    report.SetHeaderField(QStringLiteral("computer name"), TSystem::GetComputerName());
    report.SetHeaderField(QStringLiteral("user name"), QString::fromLocal8Bit(qgetenv("USER")));
    report.SetHeaderField(QStringLiteral("registered owner"),
                          QString::fromLocal8Bit(qgetenv("USER")));
    report.SetHeaderField(QStringLiteral("operating system"), QSysInfo::prettyProductName());
    // On Linux the /proc/self/exe link resolves to the running executable's path.
    report.SetHeaderField(QStringLiteral("executable"),
                          QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget());
    report.SetHeaderField(QStringLiteral("process id"), QString::number(::getpid()));
    report.SetHeaderField(QStringLiteral("context"), pContext);
    report.SetHeaderField(QStringLiteral("exception class"), report.ExceptionClass);
    report.SetHeaderField(QStringLiteral("exception message"), report.ExceptionMessage);
    report.CallStack = GetCallStackText(1, -1);
    return report;
}

// Returns true when the installed handler took over; otherwise the dialog's answer or
// AutoContinue. A repeated report (class "TFoo", message "bad", key "TFoo\nbad") returns
// AutoContinue at once, before handler, saving, sending or dialog.
bool TCrashHandler::ProcessReport(const std::exception* pException, TBugReport& pReport)
{
    // Copied under the lock and called outside it: the mutex is not recursive, so a handler that
    // reported again while the lock was held would block forever.
    TExceptionHandler handler;
    {
        QMutexLocker locker(&State().lock);
        handler = State().handler;
        if (Settings().NoDuplicateExceptions)
        {
            const QString key = pReport.ExceptionClass + u'\n' + pReport.ExceptionMessage;
            if (State().reported.contains(key))
                return Settings().AutoContinue;
            State().reported.insert(key);
        }
    }
    bool handled = false;
    if (handler)
        handler(pException, pReport, handled);
    // A handler that sets handled owns the report completely: nothing is saved, sent or shown.
    if (handled)
        return true;
    if (Settings().AutoSave)
        SaveBugReport(pReport);
    if (Settings().AutoSend)
        SendBugReport(pReport);
    TReportDialog dialog;
    {
        QMutexLocker locker(&State().lock);
        dialog = State().dialog;
    }
    // A signal handler must not run an event loop; other threads have no windows.
    const QCoreApplication* application = QCoreApplication::instance();
    // Signal reports carry no exception, so they never reach the dialog.
    if (dialog && pException && application && QThread::currentThread() == application->thread())
        return dialog(pReport);
    return Settings().AutoContinue;
}

bool TCrashHandler::HandleException(const std::exception* pException, const QString& pContext)
{
    TBugReport report = CreateReport(pException, pContext);
    return ProcessReport(pException, report);
}

void TCrashHandler::RunGuarded(const std::function<void()>& pEntry, const QString& pContext)
{
    try
    {
        pEntry();
    }
    catch (const std::exception& e)
    {
        HandleException(&e, pContext);
    }
}

bool TCrashHandler::SaveBugReport(const TBugReport& pReport)
{
    // The report's own file wins; the settings' file is the fallback, and without either nothing
    // is written.
    const QString path =
        pReport.BugReportFile.isEmpty() ? Settings().BugReportFile : pReport.BugReportFile;
    if (path.isEmpty())
        return false;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    const QIODevice::OpenMode mode = Settings().AppendBugReports
                                         ? QIODevice::WriteOnly | QIODevice::Append
                                         : QIODevice::WriteOnly | QIODevice::Truncate;
    if (!file.open(mode))
        return false;
    // The report carries the last log lines, which may name payees and IBANs.
    MakeFilePrivate(file.handle());
    QByteArray text = pReport.ToText().toUtf8();
    // The 80-dash separator only appears when earlier reports are already in the file; after
    // Truncate the size is 0.
    if (file.size() > 0)
        text.prepend(QByteArray(80, '-') + "\n");
    // Counts as saved only when every byte was written.
    const bool written = file.write(text) == text.size();
    file.close();
    return written;
}

QList<QPair<QString, QString>> TCrashHandler::UploadFields(const TBugReport& pReport)
{
    const TCrashReportSettings& settings = Settings();
    QList<QPair<QString, QString>> fields;
    // StripMailFields drops sender and recipient; the subject and any additional fields are always
    // sent.
    if (!settings.StripMailFields)
    {
        fields.append({QStringLiteral("MailFrom"), settings.MailFrom});
        fields.append({QStringLiteral("MailAddr"), settings.MailAddr});
    }
    fields.append({QStringLiteral("MailSubject"), pReport.MailSubject});
    fields.append(settings.AdditionalFields);
    return fields;
}

bool TCrashHandler::SendBugReport(const TBugReport& pReport)
{
    const TCrashReportSettings& settings = Settings();
    // Needs a QCoreApplication because the upload waits in a local event loop below.
    if (!settings.UploadViaHttp || settings.HttpServer.isEmpty() || !QCoreApplication::instance())
        return false;
    QUrl url;
    url.setScheme(settings.HttpSsl ? QStringLiteral("https") : QStringLiteral("http"));
    url.setHost(settings.HttpServer);
    url.setPort(settings.HttpPort);
    url.setPath(settings.HttpScript);

    auto* multiPart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    const auto addPart = [multiPart](const QString& pName, const QByteArray& pData,
                                     const QString& pFileName) {
        QHttpPart part;
        // Name and file name are placed inside the quotes unchanged.
        QString disposition = QStringLiteral("form-data; name=\"%1\"").arg(pName);
        if (!pFileName.isEmpty())
            disposition += QStringLiteral("; filename=\"%1\"").arg(pFileName);
        part.setHeader(QNetworkRequest::ContentDispositionHeader, disposition);
        part.setBody(pData);
        multiPart->append(part);
    };
    for (const auto& field : UploadFields(pReport))
        addPart(field.first, field.second.toUtf8(), {});
    if (settings.AttachBugReport)
        addPart(QStringLiteral("BugReport"), pReport.ToText().toUtf8(),
                QStringLiteral("bugreport.txt"));
    // The file holds the earlier reports of this installation too.
    if (settings.AttachBugReportFile && !pReport.BugReportFile.isEmpty())
    {
        QFile file(pReport.BugReportFile);
        if (file.open(QIODevice::ReadOnly))
            addPart(QStringLiteral("BugReportFile"), file.readAll(),
                    QFileInfo(pReport.BugReportFile).fileName());
    }

    QNetworkAccessManager manager;
    QNetworkReply* reply = manager.post(QNetworkRequest(url), multiPart);
    // Parenting to the reply ties the multipart's lifetime to it, so both go together at
    // deleteLater.
    multiPart->setParent(reply);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The caller blocks until the reply finishes or 30 seconds pass, whichever comes first.
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    loop.exec();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A timeout leaves the reply unfinished, so it counts as not sent even if the server later
    // accepts it.
    const bool sent = reply->isFinished() && reply->error() == QNetworkReply::NoError &&
                      status >= 200 && status < 300;
    // Cancels a request still running after the timeout; deleteLater frees the reply once an event
    // loop runs again.
    reply->abort();
    reply->deleteLater();
    // The file with its earlier reports is removed only after a confirmed 2xx upload.
    if (sent && settings.DeleteBugReportFileAfterSending && !pReport.BugReportFile.isEmpty())
        QFile::remove(pReport.BugReportFile);
    return sent;
}
