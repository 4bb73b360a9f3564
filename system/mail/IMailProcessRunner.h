#pragma once

#include <QString>
#include <QStringList>

#include <memory>

// What the mail hand-over needs of starting processes: whether this process is elevated, a start
// of another program as the user who elevated it, and a run of the mail helper with its exit
// code. The default runs real processes through TProcess; tests install their own.
class IMailProcessRunner
{
public:
    // What Run reports besides an exit code.
    static constexpr int cNotStarted = -1;
    static constexpr int cStillRunning = -2;

    virtual ~IMailProcessRunner() = default;

    // The process runs with the rights of the administrator (effective user root) on behalf of an
    // ordinary user who elevated it (sudo, pkexec): the mail belongs to that user's mail program.
    // A superuser who started the program itself is not elevated in this sense.
    virtual bool IsElevated() = 0;
    // Starts pExecutable with pParameters (one text; values with blanks in double quotes) in
    // pDirectory (the user's home when empty) as the user who elevated this program, and does
    // not wait. Without such a user nothing is started, as the copy would be elevated again.
    virtual void StartNonElevated(const QString& pExecutable, const QString& pParameters,
                                  const QString& pDirectory) = 0;
    // Makes the file this process wrote for the copy that StartNonElevated starts its user's, so
    // the copy can read it while nobody else can.
    virtual void GiveToNonElevatedUser(const QString& pPath) = 0;
    // Runs the program and waits at most pTimeoutMs for its end: its exit code, cNotStarted, or
    // cStillRunning when it went on beyond the wait (it is left to run). On the user-interface
    // thread, queued events are handled while waiting.
    virtual int Run(const QString& pProgram, const QStringList& pArguments, int pTimeoutMs) = 0;

    static std::shared_ptr<IMailProcessRunner> Service();
    // Null restores the default.
    static void SetService(std::shared_ptr<IMailProcessRunner> pRunner);
};
