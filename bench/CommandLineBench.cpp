// The command-line mode as a script meets it, timed around the whole process: a silent start that
// only refuses its command, and "/nogui /command write /sepa" of 10,000 and 100,000 open bookings
// into one pain.001 file, with the bookings marked. The database is seeded once, outside the
// timing; before each write the bookings are opened again. "peak_MB" is the largest peak resident
// set of the programs run so far; the smaller write runs first, so each size shows its own.

#include "bench/BenchApplication.h"
#include "payments/records/TGlobalOptions.h"
#include "tests/app/commands/ProgramTestSupport.h"

#include <QCoreApplication>
#include <QFile>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

namespace
{
// The bench program's own HOME, which the programs it starts inherit; the special folders are
// looked up once per process, so it is the one every benchmark of the run uses.
class TBenchHome
{
public:
    TBenchHome()
    {
        EnsureApplication();
        QCoreApplication::setApplicationName(QStringLiteral("Remitra"));
        QCoreApplication::setOrganizationName(QStringLiteral("QUOR Software"));
    }
    QString Path() const { return BenchHomePath(); }

    static const TBenchHome& Get()
    {
        static const TBenchHome home;
        return home;
    }
};

// The program's peak resident set of the last waited-for child, in megabytes.
double ChildPeakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// The floor of every run: loading the program and its libraries, answering "--version" before
// anything starts.
void BM_ProgramVersion(benchmark::State& pState)
{
    TBenchHome::Get();
    for (auto _ : pState)
        benchmark::DoNotOptimize(RunProgram({"--version"}).exitCode);
}

void BM_SilentStartRefusingItsCommand(benchmark::State& pState)
{
    TSeededDatabase database(TBenchHome::Get().Path() + QStringLiteral("/refuse"));
    database.WriteOptions();
    for (auto _ : pState)
    {
        const TProgramRun run = RunProgram({"/nogui", "/command", "dance"});
        if (run.exitCode != 106)
        {
            pState.SkipWithError(run.standardError.toUtf8().constData());
            break;
        }
    }
    TGlobalOptions::DestroyInstance();
}

void BM_WriteSEPA(benchmark::State& pState)
{
    TSeededDatabase database(TBenchHome::Get().Path() +
                             QStringLiteral("/write%1").arg(pState.range(0)));
    database.AddTransfers(int(pState.range(0)));
    database.WriteOptions();
    const QString target = database.OutputFolder() + QStringLiteral("/pay.xml");
    for (auto _ : pState)
    {
        pState.PauseTiming();
        database.Execute(QStringLiteral("UPDATE Buchungen SET Offen = 1, Ausfuehrungsart = NULL"));
        QFile::remove(target);
        pState.ResumeTiming();
        const TProgramRun run = RunProgram({"/nogui", "/command", "write", "/sepa", target});
        if (run.exitCode != 0 || !QFile::exists(target))
        {
            pState.SkipWithError(run.standardError.toUtf8().constData());
            break;
        }
    }
    pState.counters["open_after"] = database.OpenCount(QStringLiteral("Verein"));
    pState.counters["peak_MB"] = ChildPeakMegabytes();
    TGlobalOptions::DestroyInstance();
}
} // namespace

BENCHMARK(BM_ProgramVersion)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SilentStartRefusingItsCommand)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriteSEPA)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
