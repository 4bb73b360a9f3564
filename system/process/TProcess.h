#pragma once

#include "core/security/TUser.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <sys/types.h>

// The library's one way to start other programs and to look at running processes. An instance
// describes one program to start and, after the start, holds its handle, id and exit code; the
// class operations cover the common cases in one call.
//
// A process handle here is a pidfd: it can be polled for the end of any process and, for the
// children of this process, yields the exit code. -1 means no handle, 0 a failed open.

// Kept for callers that pass a show command; a program on this desktop places its own windows.
enum TProcessWindowStyle : quint8
{
    pwsHidden,
    pwsNormal,
    pwsMinimized,
    pwsMaximized,
    pwsShowNoActivate,
    pwsShow,
    pwsMinimize,
    vShowNoActive,
    pwsShowNa,
    pwsRestore,
    pwsShowDefault
};

// elFull: runs as the superuser; elLimited: an administrator's account running without it;
// elDefault: any other account.
enum TElevationType : quint8
{
    elDefault,
    elFull,
    elLimited,
    elUnknown
};

enum TWaitResult : quint8
{
    wrSignaled,
    wrTimeout,
    wrAbandoned,
    wrError
};

using TProcessHandle = qintptr;

class TProcess
{
public:
    static constexpr TProcessHandle cNoHandle = -1;
    static constexpr quint32 cUnknownExitCode = 0xFFFFFFFF;
    static constexpr quint32 cStillActive = 259;
    static constexpr quint32 cInfinite = 0xFFFFFFFF;
    static constexpr quint32 cAllAccess = 0x1FFFFF;
    // Shell starts for a verb that no program handles fail with this code.
    static constexpr quint32 cNoAssociation = 1155;

    // An empty file name raises EArgumentNilException.
    TProcess(const QString& pFileName, const QString& pArguments = {});
    ~TProcess();
    TProcess(const TProcess&) = delete;
    TProcess& operator=(const TProcess&) = delete;

    // Through the shell's verb map with UseShellExecute, else the program itself. A direct start
    // of a program that neither exists nor lies on the search path raises EFileNotFoundException.
    bool Start();
    TWaitResult StartAndWaitFor(quint32 pTimeout);
    quint32 Terminate();

    const QString& FileName() const { return fFileName; }
    // A folder gets a trailing "/"; a name with a blank is enclosed in double quotes; an empty
    // working folder becomes the folder part of the name.
    void SetFileName(const QString& pFileName);
    const QString& WorkingDirectory() const { return fWorkingDirectory; }
    void SetWorkingDirectory(const QString& pValue) { fWorkingDirectory = pValue; }
    TProcessWindowStyle WindowStyle() const { return fWindowStyle; }
    void SetWindowStyle(TProcessWindowStyle pValue) { fWindowStyle = pValue; }
    // "", "open", "explore", "edit", "print" and "runas" (started through pkexec).
    const QString& Verb() const { return fVerb; }
    void SetVerb(const QString& pValue) { fVerb = pValue; }
    const QString& Arguments() const { return fArguments; }
    void SetArguments(const QString& pValue) { fArguments = pValue; }
    bool Wait() const { return fWait; }
    void SetWait(bool pValue) { fWait = pValue; }
    bool KeepHandle() const { return fKeepHandle; }
    void SetKeepHandle(bool pValue) { fKeepHandle = pValue; }
    bool UseShellExecute() const { return fUseShellExecute; }
    void SetUseShellExecute(bool pValue) { fUseShellExecute = pValue; }
    bool RedirectStandardInput() const { return fRedirectStandardInput; }
    void SetRedirectStandardInput(bool pValue) { fRedirectStandardInput = pValue; }
    bool RedirectStandardOutput() const { return fRedirectStandardOutput; }
    void SetRedirectStandardOutput(bool pValue) { fRedirectStandardOutput = pValue; }
    bool RedirectStandardError() const { return fRedirectStandardError; }
    void SetRedirectStandardError(bool pValue) { fRedirectStandardError = pValue; }

    TProcessHandle Handle() const { return fHandle; }
    TProcessHandle ParentWindowHandle() const { return fParentWindowHandle; }
    quint32 ProcessID() const { return fProcessID; }
    const QStringList& StandardOutput() const { return fStandardOutput; }
    const QStringList& StandardError() const { return fStandardError; }
    // 259 while the process runs; raises EInvalidOperation when it cannot be read without Wait.
    quint32 ExitCode() const;

    static bool Start(const QString& pFileName, const QString& pParameters, bool pWait,
                      const QString& pExecutingPath, bool pHideWindow,
                      const QString& pOperation = {});
    static bool Start(const QString& pFileName, const QString& pParameters, bool pWait,
                      const QString& pExecutingPath, TProcessWindowStyle pWindowState,
                      const QString& pOperation = {});
    // The standard output of the program, lines joined with CR LF; returned also after a failure.
    static QString StartAndReturnOutput(const QString& pFilePath, const QString& pCommandLine);
    // Starts a program with the rights of the user who started this program through sudo or
    // pkexec (SUDO_UID, PKEXEC_UID); without elevation simply starts it. Does not wait. An
    // elevated process with no invoking user starts nothing rather than run it as the superuser.
    static void StartNonElevated(const QString& pFileName, const QString& pParameters,
                                 const QString& pWorkingDirectory);
    // The account that StartNonElevated drops to: the user named by SUDO_UID, else by PKEXEC_UID
    // (the superuser's id and unknown ids do not count); an invalid token when there is none.
    static TUserToken InvokingUser();
    // The arguments as one text that a direct start splits back into the same list: each in
    // double quotes, a double quote inside one written three times. Empty arguments are lost.
    static QString JoinArguments(const QStringList& pArguments);

    static QString GetFileName(quint32 pProcessID);
    static quint32 GetPID(const QString& pProcessName);
    // The file names of all running processes, the id as the item's number; with a filter other
    // than "*" only the names equal to it, ignoring case.
    static bool GetNameAndPIDList(QList<QPair<QString, quint32>>& pResultList,
                                  const QString& pProcessNameFilter);
    static TProcessHandle GetHandle(quint32 pProcessID, quint32 pAccessRights);
    static TProcessHandle GetHandle(const QString& pProcessName);
    static void CloseHandle(TProcessHandle pHandle);
    static bool IsRunning(TProcessHandle pProcessHandle);
    static bool IsRunning(quint32 pProcessID);
    static bool IsRunning(const QString& pProcessName);
    // Raises EOSError when the code cannot be read.
    static quint32 GetExitCode(TProcessHandle pHandle);
    // The account and the domain (the computer) of the process; 0 or an error code.
    static quint32 GetUserAndDomain(TProcessHandle pHandle, QString& pUserName, QString& pDomain);
    // 126 when no process of that name runs.
    static quint32 GetUserAndDomain(const QString& pProcessName, QString& pUserName,
                                    QString& pDomain);
    // Ends the process and waits for its end; 0 or an error code.
    static quint32 Terminate(TProcessHandle pHandle, bool pCloseHandle);
    static quint32 Terminate(quint32 pProcessID);
    static quint32 Terminate(qint32 pProcessID);
    static quint32 Terminate(const QString& pProcessName);
    static TElevationType GetElevationType(TProcessHandle pProcessHandle, bool pCloseHandle);
    // A handle of -1 stands for this process.
    static bool IsElevated(TProcessHandle pProcessHandle = cNoHandle, bool pCloseHandle = false);
    // Resident bytes; 0 when unknown.
    static qint32 GetMemoryUsage(TProcessHandle pHandle);
    static qint32 GetMemoryUsage(const QString& pProcessName);
    static qint32 GetMemoryUsage();

    // Total and slice in milliseconds; a total of cInfinite waits without limit.
    static TWaitResult WaitForTermination(TProcessHandle pHandle, quint32 pTotal, quint32 pSlice);

private:
    bool ShellStart();
    bool DirectStart();
    // The program and arguments that carry out the verb for the file; empty for an unknown verb.
    QStringList ShellCommand(const QString& pFile) const;

    QString fFileName;
    QString fWorkingDirectory;
    QString fVerb;
    QString fArguments;
    TProcessWindowStyle fWindowStyle = pwsNormal;
    bool fWait = false;
    TProcessHandle fHandle = cNoHandle;
    bool fKeepHandle = false;
    TProcessHandle fParentWindowHandle = cNoHandle;
    quint32 fProcessID = 0;
    quint32 fExitCode = cUnknownExitCode;
    bool fUseShellExecute = true;
    bool fRedirectStandardInput = false;
    bool fRedirectStandardOutput = false;
    bool fRedirectStandardError = false;
    QStringList fStandardOutput;
    QStringList fStandardError;
};
