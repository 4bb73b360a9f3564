// The command-line mode as a script meets it, timed around the whole process: a silent start that
// only refuses its command, and "/nogui /command write /sepa" of 10,000 to 400,000 open bookings
// into one pain.001 file, with the bookings marked. The database is seeded once, outside the
// timing; before each write the bookings to write are opened again, outside the timing. "peak_MB"
// is the peak resident set of the last write. The budget of the write of 100,000 bookings is
// 0.6 s, with a peak that does not grow with the bookings written: 10,000 open bookings of 100,000
// stored against all 100,000, and 100,000 against 400,000. (A smaller database alone takes less:
// the database's page caches fill only as far as the file goes.)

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
    pState.counters["cpu_s"] = run.cpuSeconds;
    TGlobalOptions::DestroyInstance();
}

// Arguments: the bookings written, the bookings stored.
void BM_WriteSEPA(benchmark::State& pState)
{
    TSeededDatabase database(BenchProgramHome() + QStringLiteral("/write%1of%2")
                                                      .arg(pState.range(0))
                                                      .arg(pState.range(1)));
    database.AddTransfers(int(pState.range(1)));
    database.WriteOptions();
    const QString target = database.OutputFolder() + QStringLiteral("/pay.xml");
    const QString errors = database.Folder() + QStringLiteral("/stderr.txt");
    TMeasuredRun run;
    for (auto _ : pState)
    {
        // The first bookings are the ones written.
        database.Execute(
            QStringLiteral("UPDATE Buchungen SET Ausfuehrungsart = NULL, Offen = (ID < (SELECT "
                           "MIN(ID) FROM Buchungen) + %1)")
                .arg(pState.range(0)));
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
    pState.counters["cpu_s"] = run.cpuSeconds;
    TGlobalOptions::DestroyInstance();
}

// "/nogui /command write /sepa /type debit" of pCount open debits, a third each one-off, first and
// recurrent, as the command line writes them: one file per sequence, joined into the one file
// the bank gets, the bookings marked and the one-off and first mandates set used. Before each
// write the bookings are opened again and those mandates unused, outside the timing. With
// REMITRA_BENCH_OUTPUT naming a folder, the file of the first run is copied there, so that two
// builds can be compared byte for byte.
void BM_WriteSEPADebits(benchmark::State& pState)
{
    const int count = int(pState.range(0));
    TSeededDatabase database(BenchProgramHome() + QStringLiteral("/writedebits%1").arg(count));
    database.AddDebits(count);
    database.WriteOptions();
    const QString target = database.OutputFolder() + QStringLiteral("/debits.xml");
    const QString errors = database.Folder() + QStringLiteral("/stderr.txt");
    TMeasuredRun run;
    for (auto _ : pState)
    {
        database.Execute(QStringLiteral("UPDATE Buchungen SET Ausfuehrungsart = NULL, Offen = 1"));
        // A write uses the one-off mandates as well as the first ones, and a used one-off mandate
        // is refused: both are made unused again.
        database.Execute(QStringLiteral(
            "UPDATE Mandates SET frst_date = NULL WHERE mandate_ref LIKE 'E-%' OR multi = 0"));
        QFile::remove(target);
        run =
            RunMeasured({"/nogui", "/command", "write", "/sepa", target, "/type", "debit"}, errors);
        pState.SetIterationTime(run.seconds);
        if (run.exitCode != 0 || !QFile::exists(target))
        {
            pState.SkipWithError(run.standardError.toUtf8().constData());
            break;
        }
        const QString keep = qEnvironmentVariable("REMITRA_BENCH_OUTPUT");
        if (!keep.isEmpty())
            QFile::copy(target, keep + QStringLiteral("/cli-debits-%1.xml").arg(count));
    }
    pState.counters["open_after"] = database.OpenCount(QStringLiteral("Verein"));
    pState.counters["peak_MB"] = run.peakMegabytes;
    pState.counters["cpu_s"] = run.cpuSeconds;
    TGlobalOptions::DestroyInstance();
}
} // namespace

BENCHMARK(BM_ProgramVersion)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_SilentStartRefusingItsCommand)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_WriteSEPA)
    ->Args({10000, 10000})
    ->Args({10000, 100000})
    ->Args({100000, 100000})
    ->Args({100000, 400000})
    ->Args({400000, 400000})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK(BM_WriteSEPADebits)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
