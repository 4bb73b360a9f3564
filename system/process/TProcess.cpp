/*
 * Starts, watches and ends processes on Linux while giving Windows-style results: handles are
 * pidfds, and errno values become Windows error numbers through ErrnoToWinError. Start chooses
 * ShellStart, which maps the verb to the program itself, xdg-open, lp or pkexec, or DirectStart,
 * which spawns the program with optional pipes. Unless they waited, both keep the pid and a pidfd
 * in fHandle, which GetExitCode, WaitForTermination, Terminate and CloseHandle then use. Children
 * that are no longer waited for are collected by detached threads, and lookups by name or id read
 * /proc.
 */
#include "system/process/TProcess.h"

#include "core/errors/ErrnoToWinError.h"
#include "core/errors/Exceptions.h"
#include "core/errors/SysUtilsExceptions.h"
#include "core/files/Directory.h"
#include "core/files/Files.h"
#include "core/log/TMessageManager.h"
#include "core/security/TPrivilege.h"
#include "core/security/TUser.h"
#include "core/utils/TSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QUrl>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Handed to posix_spawnp so that spawned children inherit this process's environment.
extern char** environ;

namespace
{
// Returned by GetUserAndDomain when no process of that name could be opened.
constexpr quint32 cModNotFound = 126;

void Debug(const QString& pMessage)
{
    TMessageManager::Write(pMessage, mlDebug);
}

// Reads errno at the moment of the call, so it must come before any other call that could change
// errno.
quint32 LastError()
{
    return ErrnoToWinError(errno);
}

// Returns a descriptor that becomes readable once the process ends, or -1 when the process is gone
// or the kernel lacks pidfd_open.
int PidFdOpen(pid_t pPid)
{
    return int(::syscall(SYS_pidfd_open, pPid, 0));
}

// The process id behind a pidfd, from the kernel's description of the descriptor.
pid_t PidOf(TProcessHandle pHandle)
{
    // Handles of 0 or below name no descriptor.
    if (pHandle <= 0)
        return -1;
    QFile info(QStringLiteral("/proc/self/fdinfo/%1").arg(pHandle));
    if (!info.open(QIODevice::ReadOnly))
        return -1;
    // The fdinfo of a pidfd holds a "Pid:" line followed by the process id.
    for (const QByteArray& line : info.readAll().split('\n'))
        if (line.startsWith("Pid:"))
            return pid_t(line.mid(4).trimmed().toInt());
    return -1;
}

QString Unquoted(const QString& pName)
{
    // Removes at most one quote at each end, so "\"a b\"" becomes a b; a name without quotes is
    // returned unchanged.
    QString name = pName;
    if (name.startsWith(u'"'))
        name.remove(0, 1);
    if (name.endsWith(u'"'))
        name.chop(1);
    return name;
}

QString Quoted(const QString& pName)
{
    QString name = pName;
    if (!name.startsWith(u'"'))
        name.prepend(u'"');
    // Only missing quotes are added, so a b becomes "a b"; a lone quote has size 1 and gets a
    // second one.
    if (!name.endsWith(u'"') || name.size() == 1)
        name.append(u'"');
    return name;
}

// The program of that name along PATH, or the name itself when it names a file; empty when
// neither exists.
QString FindProgram(const QString& pName)
{
    // A name that contains a slash, such as ./tool or /usr/bin/tool, is checked as given and is
    // never searched along PATH.
    if (pName.contains(u'/'))
        return FileExists(pName) ? pName : QString();
    // A bare name that exists relative to the current directory wins over every PATH entry.
    if (FileExists(pName))
        return pName;
    const QStringList folders =
        QProcessEnvironment::systemEnvironment().value(QStringLiteral("PATH")).split(u':');
    for (const QString& folder : folders)
    {
        const QString trimmed = folder.trimmed();
        // Empty entries are skipped, and so is the single empty entry that an unset PATH yields.
        if (trimmed.isEmpty() || !DirectoryExists(trimmed))
            continue;
        const QString candidate = QDir(trimmed).filePath(pName);
        if (FileExists(candidate))
            return candidate;
    }
    return {};
}

std::vector<QByteArray> Encoded(const QStringList& pArguments)
{
    std::vector<QByteArray> encoded;
    for (const QString& argument : pArguments)
        encoded.push_back(argument.toLocal8Bit());
    return encoded;
}

// The pointers point into the buffers of pEncoded, which must outlive argv unchanged; the trailing
// nullptr ends the vector as exec requires.
std::vector<char*> ArgumentVector(std::vector<QByteArray>& pEncoded)
{
    std::vector<char*> argv;
    for (QByteArray& argument : pEncoded)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    return argv;
}

// A child that is no longer waited for is reaped by a thread of its own, so that it never stays
// behind as a zombie.
void ReapLater(pid_t pPid)
{
    // The detached thread blocks in waitpid until the child ends; until then the unreaped child
    // keeps its pid from being reused.
    std::thread([pPid] { ::waitpid(pPid, nullptr, 0); }).detach();
}

// Reads both pipes together until both end, so a child that fills one of them while the other is
// read never blocks.
void ReadPipes(int pOutput, int pError, QByteArray& pOutputData, QByteArray& pErrorData)
{
    // A descriptor of -1 is ignored by poll, so a stream that has no pipe is skipped from the
    // start and counts as ended.
    pollfd fds[2] = {{pOutput, POLLIN, 0}, {pError, POLLIN, 0}};
    QByteArray* targets[2] = {&pOutputData, &pErrorData};
    char buffer[65536];
    while (fds[0].fd >= 0 || fds[1].fd >= 0)
    {
        if (::poll(fds, 2, -1) < 0)
        {
            if (errno == EINTR)
                continue;
            break;
        }
        for (int i = 0; i < 2; ++i)
        {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            // A read of 0 is the end of the stream; an error other than EINTR also closes that
            // pipe, while EINTR retries on the next pass.
            const ssize_t read = ::read(fds[i].fd, buffer, sizeof buffer);
            if (read > 0)
                targets[i]->append(buffer, read);
            else if (read == 0 || errno != EINTR)
            {
                ::close(fds[i].fd);
                fds[i].fd = -1;
            }
        }
    }
}

QStringList CapturedLines(const QByteArray& pData)
{
    QString text = QString::fromLocal8Bit(pData);
    // Trailing whitespace is removed first, so "a\r\nb\r\n" gives the lines a and b, and output
    // that is only whitespace gives no lines.
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    if (text.isEmpty())
        return {};
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return text.split(u'\n');
}

// Exit code of a child that has ended; with pReap the child is collected. Signals count as 128 +
// the signal number, as shells report them. False while the child runs or when it is no child of
// this process.
bool ChildExitCode(TProcessHandle pHandle, bool pReap, quint32& pCode)
{
    siginfo_t info = {};
    // WNOHANG returns at once with si_pid 0 while the child runs; WNOWAIT leaves an ended child
    // collectable, so later calls still see its code.
    const int options = WEXITED | WNOHANG | (pReap ? 0 : WNOWAIT);
    if (::waitid(idtype_t(P_PIDFD), id_t(pHandle), &info, options) != 0 || info.si_pid == 0)
        return false;
    // For example, a child killed by SIGKILL (9) gives 137.
    pCode = info.si_code == CLD_EXITED ? quint32(info.si_status) : 128 + quint32(info.si_status);
    return true;
}

bool HasEnded(TProcessHandle pHandle, int pTimeout)
{
    pollfd fd = {int(pHandle), POLLIN, 0};
    // A pidfd becomes readable when its process ends; a timeout of 0 only checks and does not
    // wait.
    return ::poll(&fd, 1, pTimeout) > 0;
}

QString ProcFile(pid_t pPid, const char* pName)
{
    return QStringLiteral("/proc/%1/%2").arg(pPid).arg(QLatin1String(pName));
}

// The program path of a process: its executable, or argv[0] when that cannot be read (other
// users' processes).
QString ProgramPath(pid_t pPid)
{
    // The exe link cannot be read for other users' processes, so argv[0] from cmdline and then the
    // comm name serve as fallbacks.
    const QString executable = QFile::symLinkTarget(ProcFile(pPid, "exe"));
    if (!executable.isEmpty())
        return executable;
    QFile commandLine(ProcFile(pPid, "cmdline"));
    if (commandLine.open(QIODevice::ReadOnly))
    {
        // cmdline is separated by NUL bytes, and its first entry is argv[0]; it is empty for
        // kernel threads, which then fall through to comm.
        const QByteArray first = commandLine.readAll().split('\0').value(0);
        if (!first.isEmpty())
            return QString::fromLocal8Bit(first);
    }
    QFile comm(ProcFile(pPid, "comm"));
    if (comm.open(QIODevice::ReadOnly))
        return QString::fromLocal8Bit(comm.readAll().trimmed());
    return {};
}

QList<pid_t> ProcessIds()
{
    QList<pid_t> ids;
    // Every numeric folder in /proc is taken as a process id.
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& entry : entries)
    {
        bool numeric = false;
        const int id = entry.toInt(&numeric);
        if (numeric)
            ids.append(pid_t(id));
    }
    return ids;
}

// A numeric field of /proc/<pid>/status ("Uid:", "VmRSS:"); the first value, -1 when absent.
qint64 StatusField(pid_t pPid, const QByteArray& pField)
{
    QFile status(ProcFile(pPid, "status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(pField))
            return line.mid(pField.size()).simplified().split(' ').value(0).toLongLong();
    return -1;
}

// Effective user id of a process: the second value of the "Uid:" line.
qint64 EffectiveUid(pid_t pPid)
{
    QFile status(ProcFile(pPid, "status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("Uid:"))
            return line.mid(4).simplified().split(' ').value(1).toLongLong();
    return -1;
}

struct TSpawnResult
{
    pid_t Pid = -1;
    // The error number from posix_spawnp, which reports failure through its return value rather
    // than errno.
    int Error = 0;
};

// Starts the program with the given streams (-1: inherited) and working folder.
TSpawnResult Spawn(const QString& pProgram, const QStringList& pArguments,
                   const QString& pWorkingDirectory, const int pStreams[3])
{
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    for (int target = 0; target < 3; ++target)
        if (pStreams[target] >= 0)
            ::posix_spawn_file_actions_adddup2(&actions, pStreams[target], target);
    const QByteArray folder = pWorkingDirectory.toLocal8Bit();
    // An empty folder keeps the current directory.
    if (!folder.isEmpty())
        ::posix_spawn_file_actions_addchdir_np(&actions, folder.constData());
    std::vector<QByteArray> encoded = Encoded(QStringList{pProgram} + pArguments);
    std::vector<char*> argv = ArgumentVector(encoded);
    TSpawnResult result;
    // posix_spawnp searches PATH for argv[0] when it has no slash.
    result.Error = ::posix_spawnp(&result.Pid, argv[0], &actions, nullptr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    if (result.Error != 0)
        result.Pid = -1;
    return result;
}
} // namespace

TProcess::TProcess(const QString& pFileName, const QString& pArguments)
{
    SetFileName(pFileName);
    fArguments = pArguments;
    // The folder that SetFileName derived is discarded here, so an empty working directory later
    // makes DirectStart derive one from the file's path.
    fWorkingDirectory.clear();
    fVerb.clear();
}

TProcess::~TProcess()
{
    // fKeepHandle leaves the pidfd open, so the caller that took it keeps it valid.
    if (fHandle != cNoHandle && !fKeepHandle)
        CloseHandle(fHandle);
}

void TProcess::SetFileName(const QString& pFileName)
{
    if (pFileName.isEmpty())
        throw EArgumentNilException(QStringLiteral("pFileName"));
    // A name that is an existing folder gets a trailing slash (/tmp becomes /tmp/), and names with
    // spaces are quoted; the working folder is everything up to the last slash, so /usr/bin/ls
    // gives /usr/bin/.
    const QString asFolder = pFileName.endsWith(u'/') ? pFileName : pFileName + u'/';
    fFileName = DirectoryExists(asFolder) ? asFolder : pFileName;
    if (fFileName.contains(u' '))
        fFileName = Quoted(fFileName);
    if (fWorkingDirectory.isEmpty())
    {
        const QString name = Unquoted(pFileName);
        const int slash = name.lastIndexOf(u'/');
        fWorkingDirectory = slash >= 0 ? name.left(slash + 1) : QString();
    }
}

bool TProcess::Start()
{
    return fUseShellExecute ? ShellStart() : DirectStart();
}

TWaitResult TProcess::StartAndWaitFor(quint32 pTimeout)
{
    if (!Start())
        return wrError;
    // Both start paths leave cNoHandle when they have already waited or could not open a pidfd.
    if (fHandle == cNoHandle)
        return wrSignaled; // waited already, or nothing to wait for
    const TWaitResult result = WaitForTermination(fHandle, pTimeout, 5000);
    if (result == wrSignaled)
        fExitCode = GetExitCode(fHandle);
    return result;
}

quint32 TProcess::Terminate()
{
    // Terminate kills the process, waits for it and closes the handle; resetting fHandle keeps the
    // destructor from closing the handle a second time.
    const quint32 result = Terminate(fHandle, true);
    fHandle = cNoHandle;
    return result;
}

quint32 TProcess::ExitCode() const
{
    // After a wait, fExitCode is all that is known; otherwise the code comes from the live handle,
    // which gives cStillActive while the process runs.
    if (fExitCode != cUnknownExitCode || fWait)
        return fExitCode;
    try
    {
        return GetExitCode(fHandle);
    }
    catch (const EOSError&)
    {
        throw EInvalidOperation(
            QStringLiteral("TProcess Can only provide ExitCode with \"Wait=True\"."));
    }
}

QStringList TProcess::ShellCommand(const QString& pFile) const
{
    const QString verb = fVerb.trimmed().toLower();
    const QStringList arguments = QProcess::splitCommand(fArguments);
    const QFileInfo info(pFile);
    // A scheme of two or more characters marks pFile as a URL, which is never looked up as a
    // program.
    const bool isUrl = QUrl(pFile).scheme().size() > 1;
    const QString program = isUrl || info.isDir() ? QString() : FindProgram(pFile);
    const bool executable = !program.isEmpty() && QFileInfo(program).isExecutable();
    if (verb.isEmpty() || verb == u"open")
    {
        // Programs run with their arguments; documents, folders and links go to their handler.
        if (executable)
            return QStringList{program} + arguments;
    }
    // A document that does not exist goes to no handler: that is a failed start, not a dialog.
    if (!isUrl && program.isEmpty() && !info.exists())
        return {};
    if (verb.isEmpty() || verb == u"open" || verb == u"explore" || verb == u"edit")
        return {QStringLiteral("xdg-open"), pFile};
    if (verb == u"print")
        return {QStringLiteral("lp"), pFile};
    // pkexec gets the program found along PATH when it is executable, or otherwise the file as
    // given, followed by the arguments.
    if (verb == u"runas")
        return QStringList{QStringLiteral("pkexec"), executable ? program : pFile} + arguments;
    // Any other verb yields no command, which ShellStart treats as a failed start.
    return {};
}

bool TProcess::ShellStart()
{
    QString file = Unquoted(fFileName);
    if (file.endsWith(QLatin1String("ps1")))
    {
        // The script is quoted and passed to pwsh with -File, and the caller's arguments follow
        // it.
        fArguments =
            QStringLiteral("-ExecutionPolicy Bypass -NonInteractive -NoProfile -File %1 %2")
                .arg(Quoted(file), fArguments);
        // PowerShell's program on this platform.
        fFileName = QStringLiteral("pwsh");
        file = fFileName;
        Debug(QStringLiteral("Filename was identified as PowerShell script. Calling %1 with "
                             "arguments \"%2\"")
                  .arg(fFileName, fArguments));
    }
    const QStringList command = ShellCommand(file);
    if (command.isEmpty())
    {
        // errno 0 marks a failed start that has no system error, which ShellExecuteIfGUI reports
        // as 31.
        errno = 0;
        return false;
    }
    // All three streams are inherited from this process.
    const int streams[3] = {-1, -1, -1};
    const TSpawnResult spawned = Spawn(command.first(), command.mid(1), fWorkingDirectory, streams);
    if (spawned.Pid < 0)
    {
        // errno carries the spawn error, so callers such as ShellExecuteIfGUI can convert it.
        errno = spawned.Error;
        return false;
    }
    fHandle = PidFdOpen(spawned.Pid);
    fProcessID = quint32(spawned.Pid);
    // Without a pidfd the start still counts as a success, but the child cannot be waited for and
    // is collected in the background.
    if (fHandle < 0)
    {
        fHandle = cNoHandle;
        ReapLater(spawned.Pid);
        return true;
    }
    if (fWait)
    {
        // Each round waits up to 50 ms (the 5000 ms slice is cut to the 50 ms total) and then runs
        // Delay, which processes all messages, so the user interface keeps working.
        while (WaitForTermination(fHandle, 50, 5000) != wrSignaled)
            TSystem::Delay(100, TSystem::pmAllMessages);
        quint32 code = 0;
        // ChildExitCode does not collect the child here; CloseHandle collects it next, since it
        // has ended.
        fExitCode = ChildExitCode(fHandle, false, code) ? code : cUnknownExitCode;
        if (fExitCode != 0)
            Debug(QStringLiteral("ShellExecuteEx() call was succesfull, but exit code was: %1")
                      .arg(fExitCode));
        CloseHandle(fHandle);
        fHandle = cNoHandle;
    }
    return true;
}

bool TProcess::DirectStart()
{
    const QString file = Unquoted(fFileName);
    const QString program = FindProgram(file);
    if (program.isEmpty())
        throw EFileNotFoundException(fFileName);
    const QStringList arguments = QProcess::splitCommand(fArguments);
    QString folder = fWorkingDirectory;
    // A bare name such as tool gives an empty folder, so the current directory is inherited;
    // ./tool gives ".", and /usr/bin/tool gives /usr/bin.
    if (folder.isEmpty())
        folder = QFileInfo(file).path() == u"." && !file.startsWith(QLatin1String("./"))
                     ? QString()
                     : QFileInfo(file).path();

    // Without any redirection all three streams are inherited; with at least one, the streams that
    // are not redirected go to /dev/null.
    const bool redirect =
        fRedirectStandardInput || fRedirectStandardOutput || fRedirectStandardError;
    // Parent's ends first, child's ends second; -1 where a stream has no pipe.
    int pipes[3][2] = {{-1, -1}, {-1, -1}, {-1, -1}};
    const bool wanted[3] = {fRedirectStandardInput, fRedirectStandardOutput,
                            fRedirectStandardError};
    int nullDevice = -1;
    int streams[3] = {-1, -1, -1};
    auto closeAll = [&]() {
        for (auto& pair : pipes)
            for (int& fd : pair)
                if (fd >= 0)
                {
                    ::close(fd);
                    fd = -1;
                }
        if (nullDevice >= 0)
            ::close(nullDevice);
        nullDevice = -1;
    };
    if (redirect)
    {
        // Streams that are not redirected get no console of their own: the null device.
        nullDevice = ::open("/dev/null", O_RDWR | O_CLOEXEC);
        for (int i = 0; i < 3; ++i)
        {
            if (!wanted[i])
            {
                streams[i] = nullDevice;
                continue;
            }
            int fds[2];
            if (::pipe2(fds, O_CLOEXEC) != 0)
            {
                TMessageManager::Write(EOSError::CreateWithCode(LastError()));
                closeAll();
                return false;
            }
            // Input: the child reads fds[0]; output: the child writes fds[1].
            pipes[i][0] = i == 0 ? fds[1] : fds[0];
            pipes[i][1] = i == 0 ? fds[0] : fds[1];
            streams[i] = pipes[i][1];
        }
    }
    Debug(QStringLiteral("CreateProcess API call: ") + fFileName + u' ' + fArguments);
    const TSpawnResult spawned = Spawn(program, arguments, folder, streams);
    // The child holds its own copies; closing ours lets the reader see the end of each stream and
    // gives the child the end of its input.
    for (int i = 0; i < 3; ++i)
        if (pipes[i][1] >= 0)
        {
            ::close(pipes[i][1]);
            pipes[i][1] = -1;
        }
    // Nothing is ever written to the child's input, so the parent's end is closed at once.
    if (pipes[0][0] >= 0)
    {
        ::close(pipes[0][0]);
        pipes[0][0] = -1;
    }
    QByteArray output;
    QByteArray errors;
    if (spawned.Pid >= 0)
    {
        // This blocks until the child closes both outputs, usually when it exits, so a redirected
        // start returns only then, even when fWait is false.
        ReadPipes(pipes[1][0], pipes[2][0], output, errors);
        // ReadPipes has already closed both descriptors, so they are cleared to keep closeAll from
        // closing them again.
        pipes[1][0] = pipes[2][0] = -1;
    }
    closeAll();
    if (fRedirectStandardOutput)
        fStandardOutput = CapturedLines(output);
    if (fRedirectStandardError)
        fStandardError = CapturedLines(errors);
    if (spawned.Pid < 0)
    {
        Debug(QStringLiteral("CreateProcess failed with: %1").arg(ErrnoToWinError(spawned.Error)));
        return false;
    }
    if (fWait)
    {
        int status = 0;
        // The wait is retried after signal interruptions; fHandle stays cNoHandle, so
        // StartAndWaitFor then returns wrSignaled without waiting again.
        while (::waitpid(spawned.Pid, &status, 0) < 0 && errno == EINTR)
        {}
        fExitCode =
            WIFEXITED(status) ? quint32(WEXITSTATUS(status)) : 128 + quint32(WTERMSIG(status));
        Debug(QStringLiteral("CreateProcess ExitCode is: %1").arg(fExitCode));
        return true;
    }
    fProcessID = quint32(spawned.Pid);
    // The pidfd is kept for later waits, exit codes and termination.
    fHandle = PidFdOpen(spawned.Pid);
    if (fHandle < 0)
    {
        fHandle = cNoHandle;
        ReapLater(spawned.Pid);
    }
    return true;
}

bool TProcess::Start(const QString& pFileName, const QString& pParameters, bool pWait,
                     const QString& pExecutingPath, bool pHideWindow, const QString& pOperation)
{
    return Start(pFileName, pParameters, pWait, pExecutingPath, pHideWindow ? pwsHidden : pwsNormal,
                 pOperation);
}

bool TProcess::Start(const QString& pFileName, const QString& pParameters, bool pWait,
                     const QString& pExecutingPath, TProcessWindowStyle pWindowState,
                     const QString& pOperation)
{
    // The process object is local: its destructor closes the pidfd, so the caller receives only
    // whether the start succeeded.
    TProcess process(pFileName);
    process.SetArguments(pParameters);
    process.SetWait(pWait);
    process.SetWorkingDirectory(pExecutingPath);
    process.SetWindowStyle(pWindowState);
    process.SetVerb(pOperation);
    return process.Start();
}

QString TProcess::StartAndReturnOutput(const QString& pFilePath, const QString& pCommandLine)
{
    // The program is run without the shell and waited for, and its captured standard output is
    // returned as lines joined by CRLF; a start that throws is only logged and yields empty
    // output.
    TProcess process(pFilePath, pCommandLine);
    process.SetWindowStyle(pwsHidden);
    process.SetWait(true);
    process.SetUseShellExecute(false);
    process.SetRedirectStandardOutput(true);
    Debug(QStringLiteral("Executing ") + pFilePath + QStringLiteral("tool now..."));
    try
    {
        process.Start();
    }
    catch (const std::exception& e)
    {
        Debug(TMessageManager::ExceptionMessage(e));
    }
    if (process.ExitCode() != 0)
        Debug(QStringLiteral("A problem occurred while trying to retrieve the shadow copies using "
                             "vssadmin tool: \r\nThe exit code was: [%1]. Aborting further "
                             "processing.")
                  .arg(qint32(process.ExitCode())));
    return process.StandardOutput().join(QLatin1String("\r\n"));
}

void TProcess::StartNonElevated(const QString& pFileName, const QString& pParameters,
                                const QString& pWorkingDirectory)
{
    const QStringList arguments = QProcess::splitCommand(pParameters);
    // A process that is not root starts the program directly as the current user.
    if (::geteuid() != 0)
    {
        TProcess process(pFileName, pParameters);
        process.SetUseShellExecute(false);
        process.SetWorkingDirectory(pWorkingDirectory);
        try
        {
            process.Start();
        }
        catch (const std::exception& e)
        {
            TMessageManager::Write(e);
        }
        return;
    }
    // The invoking user comes from SUDO_UID or PKEXEC_UID; without one the program is not started
    // at all.
    const TUserToken token = InvokingUser();
    const passwd* account = token.IsValid() ? ::getpwuid(token.Uid) : nullptr;
    if (!account)
    {
        TMessageManager::Write(QStringLiteral("StartNonElevated: no invoking user is known, \"%1\" "
                                              "is not started with the rights of the superuser.")
                                   .arg(pFileName),
                               mlWarning);
        return;
    }
    const QString program = FindProgram(Unquoted(pFileName));
    if (program.isEmpty())
    {
        TMessageManager::Write(EFileNotFoundException(pFileName));
        return;
    }
    Debug(QStringLiteral("Starting process non-elevated as user %1.")
              .arg(QString::fromLocal8Bit(account->pw_name)));
    // Everything the child needs is prepared here: between fork and exec only system calls.
    const uid_t uid = token.Uid;
    const gid_t gid = token.Gid;
    // The groups are copied into a vector because setgroups needs a plain array.
    const std::vector<gid_t> groups(token.Groups.begin(), token.Groups.end());
    // The child is no elevated process: nothing of the elevation is handed on to it.
    QProcessEnvironment childEnvironment;
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // SUDO_* variables and PKEXEC_UID are dropped, and HOME, USER and LOGNAME are set to the
    // invoking user's values.
    for (const QString& name : environment.keys())
        if (!name.startsWith(QLatin1String("SUDO_")) && name != u"PKEXEC_UID")
            childEnvironment.insert(name, environment.value(name));
    childEnvironment.insert(QStringLiteral("HOME"), QString::fromLocal8Bit(account->pw_dir));
    childEnvironment.insert(QStringLiteral("USER"), QString::fromLocal8Bit(account->pw_name));
    childEnvironment.insert(QStringLiteral("LOGNAME"), QString::fromLocal8Bit(account->pw_name));
    // For example, uid 1000 gives /run/user/1000, which is set only when that folder exists.
    const QString runtime = QStringLiteral("/run/user/%1").arg(uid);
    if (DirectoryExists(runtime))
        childEnvironment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    std::vector<QByteArray> encodedEnvironment = Encoded(childEnvironment.toStringList());
    std::vector<char*> envp = ArgumentVector(encodedEnvironment);
    std::vector<QByteArray> encoded = Encoded(QStringList{program} + arguments);
    std::vector<char*> argv = ArgumentVector(encoded);
    const QByteArray folder = pWorkingDirectory.toLocal8Bit();
    const QByteArray home = QByteArray(account->pw_dir);

    // fork is used because the rights must change inside the child: it exits with 126 when the
    // rights cannot be dropped and with 127 when execve fails, while the parent does not wait and
    // collects the child in the background.
    const pid_t pid = ::fork();
    if (pid == 0)
    {
        // Rights are dropped for good, groups first, or nothing is started: a child that could
        // become the superuser again never runs the program.
        if (::setgroups(groups.size(), groups.data()) != 0 || ::setgid(gid) != 0 ||
            ::setuid(uid) != 0 || ::getuid() != uid || ::setuid(0) == 0)
            ::_exit(126);
        // The child moves to the given folder, or to the user's home when none is given, and to /
        // when that change fails.
        if (!folder.isEmpty() ? ::chdir(folder.constData()) != 0 : ::chdir(home.constData()) != 0)
            ::chdir("/");
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    if (pid < 0)
        TMessageManager::Write(EOSError::CreateWithCode(LastError()));
    else
        ReapLater(pid);
}

TUserToken TProcess::InvokingUser()
{
    for (const char* variable : {"SUDO_UID", "PKEXEC_UID"})
    {
        bool numeric = false;
        const uint uid = qEnvironmentVariable(variable).toUInt(&numeric);
        // The first variable with a nonzero number is used, so a root invoker yields an empty
        // token.
        if (!numeric || uid == 0)
            continue;
        return TUser::TokenOf(uid_t(uid));
    }
    return {};
}

QString TProcess::JoinArguments(const QStringList& pArguments)
{
    QStringList quoted;
    for (QString argument : pArguments)
        quoted << u'"' + argument.replace(u'"', QLatin1String("\"\"\"")) + u'"';
    return quoted.join(u' ');
}

QString TProcess::GetFileName(quint32 pProcessID)
{
    // Empty when the process is gone or none of its /proc entries can be read.
    return QFileInfo(ProgramPath(pid_t(pProcessID))).fileName();
}

quint32 TProcess::GetPID(const QString& pProcessName)
{
    const bool fullPaths = pProcessName.contains(u'/');
    for (const pid_t pid : ProcessIds())
    {
        const QString path = ProgramPath(pid);
        // A name with a slash is compared with the full path, and any other name with the file
        // name, case-sensitively; cUnknownExitCode means no match, and GetHandle then returns 0
        // for it.
        if ((fullPaths ? path : QFileInfo(path).fileName()) == pProcessName)
            return quint32(pid);
    }
    return cUnknownExitCode;
}

bool TProcess::GetNameAndPIDList(QList<QPair<QString, quint32>>& pResultList,
                                 const QString& pProcessNameFilter)
{
    pResultList.clear();
    // Without /proc/self the list stays empty and the result is false.
    if (!QFileInfo(QStringLiteral("/proc/self")).exists())
        return false;
    for (const pid_t pid : ProcessIds())
    {
        const QString name = QFileInfo(ProgramPath(pid)).fileName();
        if (name.isEmpty())
            continue;
        // "*" accepts every process; any other filter must equal the file name, ignoring case.
        if (pProcessNameFilter != u"*" &&
            name.compare(pProcessNameFilter, Qt::CaseInsensitive) != 0)
            continue;
        pResultList.append({name, quint32(pid)});
    }
    return true;
}

TProcessHandle TProcess::GetHandle(quint32 pProcessID, quint32 pAccessRights)
{
    Q_UNUSED(pAccessRights)
    if (pProcessID == 0 || pProcessID == cUnknownExitCode)
        return 0;
    const int fd = PidFdOpen(pid_t(pProcessID));
    return fd < 0 ? 0 : fd;
}

TProcessHandle TProcess::GetHandle(const QString& pProcessName)
{
    return GetHandle(GetPID(pProcessName), cAllAccess);
}

void TProcess::CloseHandle(TProcessHandle pHandle)
{
    if (pHandle <= 0)
        return;
    // A child of ours that still runs is collected later by the reaper; one that ended now.
    quint32 code = 0;
    // A running process is checked with waitid: success means it is a child of this process, which
    // the reaper then collects; for any other process waitid fails and nothing is done.
    if (!HasEnded(pHandle, 0))
    {
        const pid_t pid = PidOf(pHandle);
        siginfo_t info = {};
        if (pid > 0 && ::waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0)
            ReapLater(pid);
    }
    else
        ChildExitCode(pHandle, true, code);
    ::close(int(pHandle));
}

bool TProcess::IsRunning(TProcessHandle pProcessHandle)
{
    // Still running only when a 5 ms wait times out; an ended process or a wait error counts as
    // not running.
    return pProcessHandle != cNoHandle && pProcessHandle != 0 &&
           WaitForTermination(pProcessHandle, 5, 5) == wrTimeout;
}

bool TProcess::IsRunning(quint32 pProcessID)
{
    const TProcessHandle handle = GetHandle(pProcessID, cAllAccess);
    const bool running = IsRunning(handle);
    // GetHandle returns 0 on failure, which both IsRunning and CloseHandle accept.
    CloseHandle(handle);
    return running;
}

bool TProcess::IsRunning(const QString& pProcessName)
{
    return IsRunning(GetPID(pProcessName));
}

quint32 TProcess::GetExitCode(TProcessHandle pHandle)
{
    if (pHandle <= 0)
        throw EOSError::CreateWithCode(6); // invalid handle
    if (!HasEnded(pHandle, 0))
        return cStillActive;
    quint32 code = 0;
    // Only a child of this process yields its code; for any other process, or one already
    // collected, the converted errno is thrown.
    if (ChildExitCode(pHandle, false, code))
        return code;
    throw EOSError::CreateWithCode(LastError());
}

quint32 TProcess::GetUserAndDomain(TProcessHandle pHandle, QString& pUserName, QString& pDomain)
{
    pUserName.clear();
    pDomain.clear();
    // cNoHandle stands for the current process.
    const pid_t pid = pHandle == cNoHandle ? ::getpid() : PidOf(pHandle);
    if (pid <= 0)
        return 0;
    const qint64 uid = EffectiveUid(pid);
    if (uid < 0)
        return 0;
    const passwd* account = ::getpwuid(uid_t(uid));
    if (!account)
        return 1332; // no mapping between the id and an account name
    pUserName = QString::fromLocal8Bit(account->pw_name);
    pDomain = TSystem::GetUserDomainName();
    return 0;
}

quint32 TProcess::GetUserAndDomain(const QString& pProcessName, QString& pUserName,
                                   QString& pDomain)
{
    pUserName.clear();
    pDomain.clear();
    TPrivilege::GetDebugPrivilege();
    for (const pid_t pid : ProcessIds())
    {
        if (QFileInfo(ProgramPath(pid)).fileName().compare(pProcessName, Qt::CaseInsensitive) != 0)
            continue;
        // The first process whose name matches (ignoring case) and whose pidfd opens decides the
        // result.
        const TProcessHandle handle = GetHandle(quint32(pid), cAllAccess);
        if (handle == 0)
            continue;
        const quint32 result = GetUserAndDomain(handle, pUserName, pDomain);
        CloseHandle(handle);
        return result;
    }
    return cModNotFound;
}

quint32 TProcess::Terminate(TProcessHandle pHandle, bool pCloseHandle)
{
    quint32 result = 0;
    // SIGKILL is sent through the pidfd and then followed by an endless wait in 5000 ms slices;
    // with pCloseHandle the handle is closed even when either step fails.
    if (pHandle <= 0)
        result = 6; // invalid handle
    else if (::syscall(SYS_pidfd_send_signal, int(pHandle), SIGKILL, nullptr, 0) != 0)
        result = LastError();
    else if (WaitForTermination(pHandle, cInfinite, 5000) != wrSignaled)
        result = LastError();
    if (pCloseHandle)
        CloseHandle(pHandle);
    return result;
}

quint32 TProcess::Terminate(quint32 pProcessID)
{
    // A process id that cannot be opened gives handle 0 and therefore result 6.
    return Terminate(GetHandle(pProcessID, cAllAccess), true);
}

quint32 TProcess::Terminate(qint32 pProcessID)
{
    return Terminate(quint32(pProcessID));
}

quint32 TProcess::Terminate(const QString& pProcessName)
{
    return Terminate(GetPID(pProcessName));
}

TElevationType TProcess::GetElevationType(TProcessHandle pProcessHandle, bool pCloseHandle)
{
    const pid_t pid = pProcessHandle == cNoHandle ? ::getpid() : PidOf(pProcessHandle);
    const qint64 uid = pid > 0 ? EffectiveUid(pid) : -1;
    // The handle is closed before the group lookup, since only the uid is needed from it.
    if (pCloseHandle)
        CloseHandle(pProcessHandle);
    // Unknown when the status cannot be read; effective uid 0 means full; a member of sudo, wheel
    // or admin means limited; and any other account means default.
    if (uid < 0)
        return elUnknown;
    if (uid == 0)
        return elFull;
    // An administrator's account (a member of the groups that may become the superuser) that
    // runs without it.
    if (const passwd* account = ::getpwuid(uid_t(uid)))
        if (TUser::IsInGroup(QString::fromLocal8Bit(account->pw_name),
                             QStringList{QStringLiteral("sudo"), QStringLiteral("wheel"),
                                         QStringLiteral("admin")}))
            return elLimited;
    return elDefault;
}

bool TProcess::IsElevated(TProcessHandle pProcessHandle, bool pCloseHandle)
{
    return GetElevationType(pProcessHandle, pCloseHandle) == elFull;
}

qint32 TProcess::GetMemoryUsage(TProcessHandle pHandle)
{
    const pid_t pid = PidOf(pHandle);
    const qint64 kilobytes = pid > 0 ? StatusField(pid, "VmRSS:") : -1;
    if (kilobytes < 0)
        return 0;
    // VmRSS is in kilobytes; for example, 3000000 kB is 3072000000 bytes and is clamped to
    // 2147483647. 0 means unknown.
    return qint32(std::min<qint64>(kilobytes * 1024, std::numeric_limits<qint32>::max()));
}

qint32 TProcess::GetMemoryUsage(const QString& pProcessName)
{
    // An unknown name gives handle 0, for which PidOf returns -1, so the result is 0.
    const TProcessHandle handle = GetHandle(pProcessName);
    const qint32 result = GetMemoryUsage(handle);
    CloseHandle(handle);
    return result;
}

qint32 TProcess::GetMemoryUsage()
{
    const qint64 bytes = TSystem::GetWorkingSetSize();
    return bytes < 0 ? 0 : qint32(std::min<qint64>(bytes, std::numeric_limits<qint32>::max()));
}

TWaitResult TProcess::WaitForTermination(TProcessHandle pHandle, quint32 pTotal, quint32 pSlice)
{
    const quint64 start = TSystem::TickCount();
    // The slice never exceeds the total; for example, a total of 50 with a slice of 5000 polls for
    // 50 ms.
    if (pSlice >= pTotal)
        pSlice = pTotal;
    if (pHandle <= 0)
        return wrError;
    while (true)
    {
        Debug(QStringLiteral("WaitForTermination: Calling WaitForSingleObject with a timeout of %1 "
                             "milliseconds.")
                  .arg(qint32(pSlice)));
        pollfd fd = {int(pHandle), POLLIN, 0};
        // A slice of cInfinite blocks without a limit; any other slice is capped at INT_MAX
        // milliseconds.
        const int timeout = pSlice == cInfinite ? -1 : int(std::min<quint32>(pSlice, INT_MAX));
        const int ready = ::poll(&fd, 1, timeout);
        if (ready > 0)
            return (fd.revents & POLLIN) ? wrSignaled : wrError;
        if (ready < 0 && errno != EINTR)
            return wrError;
        // The total is checked only after a whole slice or an interrupted poll has returned.
        if (pTotal != cInfinite && TSystem::TickCount() - start >= pTotal)
            return wrTimeout;
    }
}
