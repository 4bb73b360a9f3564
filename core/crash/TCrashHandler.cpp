/*
 * Reports the process's unhandled exceptions, std::terminate and fatal signals. An exception
 * becomes a TBugReport through CreateReport, then passes the registered handler, saving, sending
 * (HTTP upload, else a mail hand-over) and the dialog in ProcessReport. For fatal signals,
 * PrepareSignalReport renders a report in advance as text pieces split at markers for values known
 * only at the crash. The signal handler fills these in with system calls, writes the report file
 * and a pending copy, and lets the signal end the process; TakePendingReport reads that copy back.
 * Callbacks and reported faults share one mutex-guarded state.
 */
#include "core/crash/TCrashHandler.h"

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

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <cxxabi.h>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <typeinfo>
#include <unistd.h>

#include <atomic>
#include <string>
#include <vector>

namespace
{
// The callbacks are copied out under the lock and called outside it, so a callback may register
// others without blocking on the mutex.
struct TCrashState
{
    QMutex lock;
    TCrashReportSettings settings;
    TCrashHandler::TExceptionHandler handler;
    TCrashHandler::TReportDialog dialog;
    TCrashHandler::TReportPreparer preparer;
    TCrashHandler::TMailHandOver mailHandOver;
    // The class and message of each report already processed while NoDuplicateExceptions is on.
    QSet<QString> reported;
};

TCrashState& State()
{
    static TCrashState state;
    return state;
}

QString ClassNameOf(const std::exception& pException)
{
    // The program's own exceptions give their class name directly. Others fall back to the
    // demangled type name, or to the raw name when demangling fails; demangled is then null and
    // free does nothing.
    if (const auto* ours = dynamic_cast<const Exception*>(&pException))
        return ours->ClassName();
    int status = 0;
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

// The signals Install hooks; all other signals keep their default action.
const int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

// The seconds a fatal signal's report may take before the watchdog ends the process.
constexpr unsigned kReportSeconds = 5;

// What the report of a fatal signal holds that is only known when it comes.
enum TSignalValue : quint8
{
    // The enumerator's number is what Marker writes into the text and what SplitAtMarkers reads
    // back.
    svTime,
    svMessage,
    svThread,
    svStack,
    svNone
};

// The report of a fatal signal, made while the process is well: the text between the values
// known only at the crash, and the files it goes to, as plain bytes the handler writes as they
// are.
struct TSignalReport
{
    struct TPiece
    {
        // Written as it stands and then followed by the value Then names; svNone adds nothing.
        std::string Text;
        TSignalValue Then = svNone;
    };
    std::vector<TPiece> Pieces;
    std::string ReportFile;
    std::string PendingFile;
    // Whether the report file is added to or truncated; the pending file is always truncated.
    bool Append = true;
};

// Set once; a new preparation replaces the pointer and leaves the old report alive, since a
// handler may be reading it.
std::atomic<const TSignalReport*> gSignalReport{nullptr};
// The thread writing the report of a fatal signal or of std::terminate; 0 while there is none.
std::atomic<pid_t> gReportingThread{0};

// A marker in the prepared text for a value of the crash; no report text holds control
// characters.
QString Marker(TSignalValue pValue)
{
    // Example: Marker(svThread) gives the number 2 between two \x01 characters.
    return QStringLiteral("\x01%1\x01").arg(int(pValue));
}

std::vector<TSignalReport::TPiece> SplitAtMarkers(const QString& pText)
{
    std::vector<TSignalReport::TPiece> pieces;
    qsizetype from = 0;
    for (;;)
    {
        // Example: "a" + Marker(svMessage) + "b" gives the pieces ("a", svMessage) and ("b",
        // svNone). The last piece always ends with svNone, and a \x01 without a partner stays in
        // its text.
        const qsizetype start = pText.indexOf(u'\x01', from);
        const qsizetype end = start < 0 ? -1 : pText.indexOf(u'\x01', start + 1);
        if (end < 0)
        {
            // toStdString gives UTF-8, which TakePendingReport decodes again.
            pieces.push_back({pText.mid(from).toStdString(), svNone});
            return pieces;
        }
        pieces.push_back({pText.mid(from, start - from).toStdString(),
                          TSignalValue(pText.mid(start + 1, end - start - 1).toInt())});
        from = end + 1;
    }
}

// --- Everything below until OnFatalSignal runs inside a signal handler: system calls and our
// own formatting into buffers on the stack only.

void WriteAll(int pFile, const char* pData, size_t pSize)
{
    // A negative file is one that did not open, and writing to it is passed over. An interrupted
    // write is retried, while any other failure or a write of nothing ends the output.
    while (pSize > 0 && pFile >= 0)
    {
        const ssize_t written = ::write(pFile, pData, pSize);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        // After a short write, the loop goes on with the rest.
        pData += written;
        pSize -= size_t(written);
    }
}

// Counts up to the terminating NUL, as strlen does, without any library call.
size_t Length(const char* pText)
{
    size_t length = 0;
    while (pText[length])
        ++length;
    return length;
}

// pValue in base pBase with at least pDigits digits, upper case, into pOut; returns the length.
size_t FormatNumber(char* pOut, unsigned long long pValue, unsigned pBase, int pDigits)
{
    char reversed[32];
    int count = 0;
    do
    {
        // Digits come out last first and are reversed below. Example: 0x1A2 in base 16 with 4
        // digits gives "01A2" and returns 4. The output is not NUL-terminated.
        reversed[count++] = "0123456789ABCDEF"[pValue % pBase];
        pValue /= pBase;
    } while (pValue > 0 && count < 32);
    // Both loops stop at the buffer's 32 places.
    while (count < pDigits && count < 32)
        reversed[count++] = '0';
    for (int i = 0; i < count; ++i)
        pOut[i] = reversed[count - 1 - i];
    return size_t(count);
}

// The time as ISO 8601 in UTC ("2030-01-09T10:15:00Z"); the civil date from the day count by
// integer arithmetic, since the C library's conversions may lock.
size_t FormatTime(char* pOut)
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const long long seconds = now.tv_sec;
    // Example: 86399 seconds give day 0 and inDay 86399, which prints as 23:59:59.
    long long days = seconds / 86400;
    const long long inDay = seconds % 86400;
    days += 719468;
    // An era spans 400 years of 146097 days. The years inside it start in March, so February, with
    // its leap day, ends a year.
    const long long era = days / 146097;
    const long long dayOfEra = days - era * 146097;
    const long long yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const long long shifted = (5 * dayOfYear + 2) / 153;
    const long long day = dayOfYear - (153 * shifted + 2) / 5 + 1;
    const long long month = shifted < 10 ? shifted + 3 : shifted - 9;
    // January and February are counted in the year that began the March before, so they add one to
    // the year.
    const long long year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    size_t size = 0;
    const auto number = [&](long long pValue, int pDigits, char pAfter) {
        size += FormatNumber(pOut + size, (unsigned long long)pValue, 10, pDigits);
        if (pAfter)
            pOut[size++] = pAfter;
    };
    // Four digits for the year and two for each other part give 20 characters, well within the
    // caller's 64.
    number(year, 4, '-');
    number(month, 2, '-');
    number(day, 2, 'T');
    number(inDay / 3600, 2, ':');
    number(inDay / 60 % 60, 2, ':');
    number(inDay % 60, 2, 'Z');
    return size;
}

// String literals only, so the handler neither allocates nor formats here.
const char* SignalName(int pSignal)
{
    switch (pSignal)
    {
    case SIGSEGV:
        return "Access violation (SIGSEGV)";
    case SIGBUS:
        return "Bus error (SIGBUS)";
    case SIGILL:
        return "Illegal instruction (SIGILL)";
    case SIGFPE:
        return "Arithmetic error (SIGFPE)";
    case SIGABRT:
        return "Abnormal termination (SIGABRT)";
    default:
        return "Fatal signal";
    }
}

int OpenForReport(const std::string& pPath, bool pAppend)
{
    // An empty path gives -1, which WriteAll and the closing loop pass over.
    if (pPath.empty())
        return -1;
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (pAppend ? O_APPEND : O_TRUNC);
    int file = -1;
    // The mode 0600 applies only when the file is created; fchmod below narrows an existing file
    // too.
    do
        file = ::open(pPath.c_str(), flags, 0600);
    while (file < 0 && errno == EINTR);
    // The report carries the last log lines, which may name payees and IBANs.
    if (file >= 0)
        ::fchmod(file, 0600);
    return file;
}

void WriteSignalReport(const TSignalReport& pReport, int pSignal)
{
    const int files[] = {OpenForReport(pReport.ReportFile, pReport.Append),
                         OpenForReport(pReport.PendingFile, false)};
    const auto write = [&files](const char* pData, size_t pSize) {
        for (const int file : files)
            WriteAll(file, pData, pSize);
    };
    struct stat status{};
    // The separator goes to the report file only, and only when appending to a file that already
    // holds bytes; the pending file holds this report alone.
    if (pReport.Append && files[0] >= 0 && ::fstat(files[0], &status) == 0 && status.st_size > 0)
    {
        char line[81];
        for (int i = 0; i < 80; ++i)
            line[i] = '-';
        line[80] = '\n';
        WriteAll(files[0], line, sizeof line);
    }
    char value[64];
    // Each piece writes its text to both files and then its value; value serves as the scratch
    // buffer for the time and the thread number.
    for (const TSignalReport::TPiece& piece : pReport.Pieces)
    {
        write(piece.Text.data(), piece.Text.size());
        switch (piece.Then)
        {
        case svTime:
            write(value, FormatTime(value));
            break;
        case svMessage:
            write(SignalName(pSignal), Length(SignalName(pSignal)));
            break;
        case svThread:
            // The thread id in hexadecimal, with at least 4 digits.
            write(value, FormatNumber(value, (unsigned long long)::gettid(), 16, 4));
            break;
        case svStack: {
            // The text so far is on the disk before the walk, which is the one step that could
            // stop: the watchdog then still leaves a report.
            void* frames[64];
            // At most 64 frames; backtrace_symbols_fd writes the symbols straight to each file
            // descriptor.
            const int count = ::backtrace(frames, 64);
            for (const int file : files)
                if (file >= 0)
                    ::backtrace_symbols_fd(frames, count, file);
            break;
        }
        case svNone:
            break;
        }
    }
    for (const int file : files)
        if (file >= 0)
            ::close(file);
}

void EndWithSignal(int pSignal)
{
    struct sigaction action{};
    // With SIG_DFL and an empty mask, the signal raised next takes its default action.
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(pSignal, &action, nullptr);
    ::raise(pSignal);
}

// Writes the prepared report of a fatal signal, then lets the signal end the process as it would
// have without us. A second thread that crashes meanwhile waits for the first one's end; a crash
// inside the report ends the process at once.
void OnFatalSignal(int pSignal)
{
    const pid_t self = ::gettid();
    pid_t reporting = 0;
    // Only the first thread to crash swaps its id in; on failure, reporting holds the id of the
    // thread already writing.
    if (!gReportingThread.compare_exchange_strong(reporting, self))
    {
        // The thread writing the report crashed again inside it.
        if (reporting == self)
            EndWithSignal(pSignal);
        // pause waits for a signal; this thread waits until the reporting thread's signal ends the
        // process.
        for (;;)
            ::pause();
    }
    ::alarm(kReportSeconds);
    // The alarm above is the watchdog: SIGALRM is not hooked, so its default action ends the
    // process after kReportSeconds if the report stalls. Until PrepareSignalReport has run, the
    // pointer is null, and the process ends by the signal without a report.
    if (const TSignalReport* report = gSignalReport.load())
        WriteSignalReport(*report, pSignal);
    EndWithSignal(pSignal);
}

// --- End of the signal handler's part.

void OnTerminate()
{
    // A fatal signal of another thread meanwhile waits for this report; abort() below must not
    // be reported a second time as SIGABRT.
    pid_t none = 0;
    // A failed swap leaves the other thread's id in place; this report is made all the same.
    gReportingThread.compare_exchange_strong(none, ::gettid());
    std::signal(SIGABRT, SIG_DFL);
    // std::current_exception is null when terminate was called with no exception in flight.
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
            // Exceptions not derived from std::exception are reported as an Exception with a fixed
            // message.
            const Exception unknown(QStringLiteral("Unknown exception"));
            TCrashHandler::HandleException(&unknown, QStringLiteral("terminate"));
        }
    }
    else
    {
        const Exception terminated(QStringLiteral("std::terminate called"));
        TCrashHandler::HandleException(&terminated, QStringLiteral("terminate"));
    }
    // SIGABRT is at its default action by now, so abort ends the process without a signal report.
    std::abort();
}
} // namespace

TCrashReportSettings& TCrashHandler::Settings()
{
    // Returned by reference with no lock; the settings are read and changed without State's mutex.
    return State().settings;
}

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

void TCrashHandler::SetReportPreparer(const TReportPreparer& pPreparer)
{
    QMutexLocker locker(&State().lock);
    State().preparer = pPreparer;
}

void TCrashHandler::SetMailHandOver(const TMailHandOver& pHandOver)
{
    QMutexLocker locker(&State().lock);
    State().mailHandOver = pHandOver;
}

void TCrashHandler::PrepareSignalReport()
{
    // The preparer is copied under the lock and called outside it.
    TReportPreparer preparer;
    {
        QMutexLocker locker(&State().lock);
        preparer = State().preparer;
    }
    // A report with no exception holds the usual fields. The calls below replace date/time and the
    // exception fields in place, so they keep the positions CreateReport gave them.
    TBugReport report = CreateReport(nullptr, QStringLiteral("signal"));
    report.ExceptionClass = QStringLiteral("Signal");
    // At the crash, the message marker becomes the signal's name, such as "Access violation
    // (SIGSEGV)".
    report.ExceptionMessage = Marker(svMessage);
    report.SetHeaderField(QStringLiteral("date/time"), Marker(svTime));
    report.SetHeaderField(QStringLiteral("exception class"), report.ExceptionClass);
    report.SetHeaderField(QStringLiteral("exception message"), report.ExceptionMessage);
    // The preparer may add or change fields; it gets the thread marker, which is replaced by the
    // crashing thread's id wherever the preparer puts it.
    if (preparer)
        preparer(report, Marker(svThread));
    report.CallStack = Marker(svStack);

    auto* prepared = new TSignalReport;
    // ToText runs now, while the process is well, and its text is cut into the pieces the handler
    // writes.
    prepared->Pieces = SplitAtMarkers(report.ToText());
    // A file the preparer set wins over the settings' file. With neither, the handler writes
    // nothing but still ends the process by the signal.
    const QString file =
        report.BugReportFile.isEmpty() ? Settings().BugReportFile : report.BugReportFile;
    if (!file.isEmpty())
    {
        // The handler cannot make folders.
        QDir().mkpath(QFileInfo(file).absolutePath());
        prepared->ReportFile = QFile::encodeName(file).toStdString();
        // The pending copy's name is the report file's name with ".pending" added: "bugs.txt"
        // gives "bugs.txt.pending".
        prepared->PendingFile = QFile::encodeName(file + QStringLiteral(".pending")).toStdString();
    }
    // Read now, so a later change of AppendBugReports counts only from the next preparation.
    prepared->Append = Settings().AppendBugReports;
    // The first call of backtrace loads the unwinder, which allocates: done here, not at the
    // crash.
    void* frames[4];
    ::backtrace(frames, 4);
    // The pointer is published last, so the handler sees either no report or a complete one.
    gSignalReport.store(prepared);
}

QString TCrashHandler::PendingReportFile()
{
    const TSignalReport* report = gSignalReport.load();
    // Empty before any preparation and when no report file was set.
    return report ? QFile::decodeName(QByteArray::fromStdString(report->PendingFile)) : QString();
}

bool TCrashHandler::TakePendingReport(TBugReport& pReport)
{
    const QString path = PendingReportFile();
    if (path.isEmpty())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The file was written from UTF-8 pieces and ASCII values, so it decodes as UTF-8.
    const QString text = QString::fromUtf8(file.readAll());
    file.close();
    // The file is removed once read, even when it is blank, so a report is taken at most once.
    file.remove();
    if (text.trimmed().isEmpty())
        return false;
    pReport = TBugReport::FromText(text);
    // gSignalReport is not null here, since PendingReportFile found a path in it.
    pReport.BugReportFile =
        QFile::decodeName(QByteArray::fromStdString(gSignalReport.load()->ReportFile));
    return true;
}

void TCrashHandler::Install()
{
    // Prepared before the handlers are installed, so a signal finds a report ready.
    PrepareSignalReport();
    std::set_terminate(OnTerminate);
    // 64 KiB kept for the whole process, so the handler still has a stack when the thread's own
    // stack is used up; sigaltstack sets it for the calling thread only.
    static char alternateStack[64 * 1024];
    stack_t stack{};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    ::sigaltstack(&stack, nullptr);
    struct sigaction action
    {
    };
    action.sa_handler = OnFatalSignal;
    // Without SA_RESETHAND the handler stays installed. The mask is empty, so only the signal
    // being handled is blocked while the handler runs.
    action.sa_flags = SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int signalNumber : kFatalSignals)
        ::sigaction(signalNumber, &action, nullptr);
}

TBugReport TCrashHandler::CreateReport(const std::exception* pException, const QString& pContext)
{
    TBugReport report;
    report.ExceptionClass = pException ? ClassNameOf(*pException) : QString();
    report.ExceptionMessage = pException ? MessageOf(*pException) : QString();
    report.BugReportFile = Settings().BugReportFile;
    // The fields are set in this order, and ToText prints them in the same order.
    report.SetHeaderField(QStringLiteral("date/time"),
                          QDateTime::currentDateTime().toString(Qt::ISODate));
    report.SetHeaderField(QStringLiteral("computer name"), TSystem::GetComputerName());
    report.SetHeaderField(QStringLiteral("user name"), QString::fromLocal8Bit(qgetenv("USER")));
    report.SetHeaderField(QStringLiteral("registered owner"),
                          QString::fromLocal8Bit(qgetenv("USER")));
    report.SetHeaderField(QStringLiteral("operating system"), QSysInfo::prettyProductName());
    report.SetHeaderField(QStringLiteral("executable"),
                          QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget());
    report.SetHeaderField(QStringLiteral("process id"), QString::number(::getpid()));
    report.SetHeaderField(QStringLiteral("context"), pContext);
    report.SetHeaderField(QStringLiteral("exception class"), report.ExceptionClass);
    report.SetHeaderField(QStringLiteral("exception message"), report.ExceptionMessage);
    report.CallStack = GetCallStackText(1, -1);
    return report;
}

bool TCrashHandler::ProcessReport(const std::exception* pException, TBugReport& pReport)
{
    TExceptionHandler handler;
    {
        QMutexLocker locker(&State().lock);
        handler = State().handler;
        // The key is the class and the message joined by a newline. A repeat returns AutoContinue
        // at once, without the handler, saving, sending or the dialog.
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
    // A handler that sets handled takes over the whole report: nothing is saved, sent or shown.
    if (handled)
        return true;
    // Saving comes first, so the report file exists when sending attaches it.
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
    // A report without an exception never reaches the dialog; when the dialog is shown, its answer
    // is returned instead of AutoContinue.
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
        // Only std::exception is caught. HandleException's result is not used, so the call returns
        // normally after the report.
        pEntry();
    }
    catch (const std::exception& e)
    {
        HandleException(&e, pContext);
    }
}

bool TCrashHandler::SaveBugReport(const TBugReport& pReport)
{
    const QString path =
        pReport.BugReportFile.isEmpty() ? Settings().BugReportFile : pReport.BugReportFile;
    if (path.isEmpty())
        return false;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // When appending, the file's size after opening tells whether a separator line is needed;
    // truncating leaves the size at 0.
    const QIODevice::OpenMode mode = Settings().AppendBugReports
                                         ? QIODevice::WriteOnly | QIODevice::Append
                                         : QIODevice::WriteOnly | QIODevice::Truncate;
    if (!file.open(mode))
        return false;
    // The report carries the last log lines, which may name payees and IBANs.
    MakeFilePrivate(file.handle());
    QByteArray text = pReport.ToText().toUtf8();
    if (file.size() > 0)
        text.prepend(QByteArray(80, '-') + "\n");
    // True only when every byte was written.
    const bool written = file.write(text) == text.size();
    file.close();
    return written;
}

QList<QPair<QString, QString>> TCrashHandler::UploadFields(const TBugReport& pReport)
{
    const TCrashReportSettings& settings = Settings();
    QList<QPair<QString, QString>> fields;
    // StripMailFields leaves out the sender and recipient. The subject and the additional fields
    // are always sent, the additional fields last.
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
    // Mail is tried only when the upload is off or fails.
    return UploadBugReport(pReport) || MailBugReport(pReport);
}

bool TCrashHandler::MailBugReport(const TBugReport& pReport)
{
    const TCrashReportSettings& settings = Settings();
    TMailHandOver handOver;
    {
        QMutexLocker locker(&State().lock);
        handOver = State().mailHandOver;
    }
    // Needs both the setting and a hand-over callback; without either, nothing is mailed.
    if (!settings.MailViaMailProgram || !handOver)
        return false;
    const QString reportFile =
        pReport.BugReportFile.isEmpty() ? settings.BugReportFile : pReport.BugReportFile;
    QStringList attachments;
    // The mail program reads the attachment after the hand-over, maybe long after: it stays.
    if (settings.AttachBugReport && QFileInfo(reportFile).isAbsolute())
    {
        // The copy sits beside the report file as bugreport.txt, so a relative report path gives
        // no copy.
        const QString text =
            QFileInfo(reportFile).absolutePath() + QStringLiteral("/bugreport.txt");
        QDir().mkpath(QFileInfo(text).absolutePath());
        QFile file(text);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        {
            // The report carries the last log lines, which may name payees and IBANs.
            MakeFilePrivate(file.handle());
            const QByteArray bytes = pReport.ToText().toUtf8();
            // Attached only when fully written and flushed.
            if (file.write(bytes) == bytes.size() && file.flush())
                attachments << text;
        }
    }
    if (settings.AttachBugReportFile && QFileInfo(reportFile).isAbsolute() &&
        QFileInfo::exists(reportFile))
        attachments << reportFile;
    const QString subject = pReport.MailSubject.isEmpty()
                                ? settings.Texts.value(QStringLiteral("MailSubject"))
                                : pReport.MailSubject;
    // The report itself is attached; the body names the fault.
    QString body = settings.Texts.value(QStringLiteral("MailBody"));
    // Example: "%ErrorDetails%" becomes "Signal: Access violation (SIGSEGV)" for a signal report
    // read back by TakePendingReport.
    body.replace(QStringLiteral("%errordetails%"),
                 pReport.ExceptionClass + QStringLiteral(": ") + pReport.ExceptionMessage,
                 Qt::CaseInsensitive);
    return handOver(settings.MailAddr, subject, body, attachments);
}

bool TCrashHandler::UploadBugReport(const TBugReport& pReport)
{
    const TCrashReportSettings& settings = Settings();
    // An application object is needed for the event loop below.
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
    // From here the multipart body belongs to the reply and is freed with it after deleteLater.
    multiPart->setParent(reply);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The loop waits until the reply finishes or 30 seconds pass, whichever comes first.
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    loop.exec();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Sent means the reply finished in time, without a network error and with a 2xx status; a
    // timeout leaves the reply unfinished.
    const bool sent = reply->isFinished() && reply->error() == QNetworkReply::NoError &&
                      status >= 200 && status < 300;
    // Stops a reply that is still running after the timeout.
    reply->abort();
    reply->deleteLater();
    // Deleting the file after sending depends on the setting; the file holds earlier reports too.
    if (sent && settings.DeleteBugReportFileAfterSending && !pReport.BugReportFile.isEmpty())
        QFile::remove(pReport.BugReportFile);
    return sent;
}
