// The command-line mode as a script meets it, timed around the whole process: a silent start that
// only refuses its command, and "/nogui /command write /sepa" of 10,000 and 100,000 open bookings
// into one pain.001 file, with the bookings marked. The database is seeded once, outside the
// timing; before each write the bookings are opened again, outside the timing. "peak_MB" is the
// peak resident set of the last write.

#include "payments/records/TGlobalOptions.h"
#include "tests/app/commands/ProgramTestSupport.h"

#include "bench/BenchProgram.h"

#include <benchmark/benchmark.h>

namespace
{
// The floor of every run: loading the program and its libraries, answering "--version" before
// anything starts.
void BM_ProgramVersion(benchmark::State& pState)
{
    const QString errors = BenchProgramHome() + QStringLiteral("/version-stderr.txt");
    for (auto _ : pState)
        pState.SetIterationTime(RunMeasured({"--version"}, errors).seconds);
}

// An unknown command, which the executable refuses from its arguments alone; the seeded database
// and options are there so that loading the program proper would have all its work to do.
void BM_SilentStartRefusingItsCommand(benchmark::State& pState)
{
    TSeededDatabase database(BenchProgramHome() + QStringLiteral("/refuse"));
    database.WriteOptions();
    const QString errors = database.Folder() + QStringLiteral("/stderr.txt");
    TMeasuredRun run;
    for (auto _ : pState)
    {
        run = RunMeasured({"/nogui", "/command", "dance"}, errors);
        pState.SetIterationTime(run.seconds);
        if (run.exitCode != 106)
        {
            pState.SkipWithError(run.standardError.toUtf8().constData());
            break;
        }
    }
    pState.counters["peak_MB"] = run.peakMegabytes;
    TGlobalOptions::DestroyInstance();
}

void BM_WriteSEPA(benchmark::State& pState)
{
    TSeededDatabase database(BenchProgramHome() +
                             QStringLiteral("/write%1").arg(pState.range(0)));
    database.AddTransfers(int(pState.range(0)));
    database.WriteOptions();
    const QString target = database.OutputFolder() + QStringLiteral("/pay.xml");
    const QString errors = database.Folder() + QStringLiteral("/stderr.txt");
    TMeasuredRun run;
    for (auto _ : pState)
    {
        database.Execute(QStringLiteral("UPDATE Buchungen SET Offen = 1, Ausfuehrungsart = NULL"));
        QFile::remove(target);
        run = RunMeasured({"/nogui", "/command", "write", "/sepa", target}, errors);
        pState.SetIterationTime(run.seconds);
        if (run.exitCode != 0 || !QFile::exists(target))
        {
            pState.SkipWithError(run.standardError.toUtf8().constData());
            break;
        }
    }
    pState.counters["open_after"] = database.OpenCount(QStringLiteral("Verein"));
    pState.counters["peak_MB"] = run.peakMegabytes;
    TGlobalOptions::DestroyInstance();
}
} // namespace

BENCHMARK(BM_ProgramVersion)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_SilentStartRefusingItsCommand)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_WriteSEPA)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
