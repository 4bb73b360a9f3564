#pragma once

#include "bench/BenchApplication.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <chrono>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

// The bench program's own HOME, which the programs it starts inherit; the special folders are
// looked up once per process, so it is the one every benchmark of the run uses.
inline QString BenchProgramHome()
{
    static const bool named = [] {
        EnsureApplication();
        QCoreApplication::setApplicationName(QStringLiteral("Remitra"));
        QCoreApplication::setOrganizationName(QStringLiteral("QUOR Software"));
        return true;
    }();
    (void)named;
    return BenchHomePath();
}

// One run of the real program, measured on its own: wall time, its peak resident set and what it
// said on its error channel.
struct TMeasuredRun
{
    int exitCode = -1;
    double seconds = 0;
    double peakMegabytes = 0;
    // User and system time of the program: on a machine that other work loads, a steadier figure
    // than the wall time.
    double cpuSeconds = 0;
    QString standardError;
};

// The program the benchmarks run: this build's, or the one REMITRA_BENCH_PROGRAM names, so that
// two builds can be measured in turn by one bench program.
inline QString BenchProgramPath()
{
    const QString other = qEnvironmentVariable("REMITRA_BENCH_PROGRAM");
    return other.isEmpty() ? QStringLiteral(REMITRA_BINARY_DIR "/bin/remitra") : other;
}

// Starts pProgram offscreen, its error channel in pErrorFile, and waits for it; its peak resident
// set is its own, not the largest of every program run before.
inline TMeasuredRun RunMeasuredProgram(const QString& pProgram, const QStringList& pArguments,
                                       const QString& pErrorFile)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("REMITRA_BUGREPORT_SERVER", "127.0.0.1:9", 1);
    // A profiler can be put in front of the program: REMITRA_BENCH_WRAPPER="valgrind
    // --tool=callgrind" runs the program under it (the figures are then the profiler's).
    // The peak is told by /usr/bin/time, whose own small process starts the program: a process
    // started straight from this one would count this one's memory as its own, as it was this
    // one's until the program replaced it.
    const QByteArray peakFile = (pErrorFile + QStringLiteral(".peak")).toLocal8Bit();
    std::vector<QByteArray> texts{"/usr/bin/time", "-f", "%U %S %M", "-o", peakFile};
    for (const QByteArray& part : qgetenv("REMITRA_BENCH_WRAPPER").split(' '))
        if (!part.isEmpty())
            texts.push_back(part);
    texts.push_back(QFile::encodeName(pProgram));
    for (const QString& argument : pArguments)
        texts.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const QByteArray errorPath = pErrorFile.toLocal8Bit();
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errorPath.constData(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    TMeasuredRun run;
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    if (posix_spawnp(&child, argv.front(), &actions, nullptr, argv.data(), environ) == 0)
    {
        int status = 0;
        if (waitpid(child, &status, 0) == child)
            run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    posix_spawn_file_actions_destroy(&actions);
    QFile error(pErrorFile);
    if (error.open(QIODevice::ReadOnly))
        run.standardError = QString::fromUtf8(error.readAll());
    QFile peak(QString::fromLocal8Bit(peakFile));
    if (peak.open(QIODevice::ReadOnly))
    {
        const QByteArray report = peak.readAll().trimmed();
        const QList<QByteArray> figures = report.split('\n').last().split(' ');
        if (figures.size() == 3)
        {
            run.cpuSeconds = figures[0].toDouble() + figures[1].toDouble();
            run.peakMegabytes = figures[2].toDouble() / 1024.0;
        }
        // A program ended by a signal is said so before the figure.
        if (report.contains("terminated by signal"))
            run.exitCode = -1;
    }
    return run;
}

// The program of this build (or REMITRA_BENCH_PROGRAM's), run as RunMeasuredProgram runs one.
inline TMeasuredRun RunMeasured(const QStringList& pArguments, const QString& pErrorFile)
{
    return RunMeasuredProgram(BenchProgramPath(), pArguments, pErrorFile);
}
