// The user's road through the real program, each step side by side with a peer in the same run and
// on the same machine load, on the transfers of RoadTransfers (German names in no order, four due
// dates, a few faulty rows):
// - the import of their CSV ("/nogui /command import /file"), against AqBanking's CSV importer
//   reading the same file with the same profile, twice: called in this process through the
//   library into a context in memory ("aqbanking_ms", "ratio" ours over it), which leaves out
//   what a user of AqBanking waits for as well (the start of a process, its settings, the context
//   file written), and as its user runs it, aqbanking-cli started as a process with a fresh HOME
//   and settings folder, importing into a context file ("aqbanking_cli_ms", "ratio_cli"); beside
//   them what no import of the rows goes below: SQLite's own storing of the rows the import
//   stored, copied into an empty copy of the database ("storing_floor_ms"), and the program's
//   start and end, its run on a CSV of the title row alone ("start_ms"), each also over
//   aqbanking-cli;
// - the whole road from the CSV to the bank file (the import, then "/nogui /command write /sepa"
//   with the marking), against sepa.js reading the same CSV and writing one pain.001 file in
//   node ("sepajs_ms"); "make bench" installs sepa.js into bench/sepajs;
// - the write of a month's new transfers after a long history of written ones;
// - the refusal of an unknown switch (argument 0) and of a file to import that does not exist
//   (argument 1), against aqbanking-cli's refusal of the same ("aqbanking_cli_ms").
// Each program is started as a process and timed from outside.

#include "payments/records/TGlobalOptions.h"

#include "bench/AqBanking.h"
#include "bench/BenchProgram.h"
#include "bench/RoadDatabase.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QStandardPaths>

#include <benchmark/benchmark.h>

namespace
{
void BM_RoadImportAgainstAqBanking(benchmark::State& pState)
{
    const int count = int(pState.range(0));
    TRoadDatabase road(QStringLiteral("road-import%1").arg(count), count);
    TAqBanking aqBanking(road.Database().Folder() + QStringLiteral("/aqbanking"));
    if (!aqBanking.Banking)
    {
        pState.SkipWithError("AqBanking does not start");
        return;
    }
    if (AqBankingCliPath().isEmpty())
    {
        pState.SkipWithError("aqbanking-cli is not installed (Debian: aqbanking-tools)");
        return;
    }
    const QString profilePath = WriteAqBankingRoadProfile(road.Database().Folder());
    const QByteArray profile = profilePath.toUtf8();
    const QByteArray csv = road.CSV().toUtf8();
    const QString cliFolder = road.Database().Folder() + QStringLiteral("/aqbanking-cli");
    const QString cliContext = road.Database().Folder() + QStringLiteral("/aqbanking-cli.ctx");
    double oursSeconds = 0;
    double theirsSeconds = 0;
    double cliSeconds = 0;
    double cliCpuSeconds = 0;
    double floorSeconds = 0;
    double startSeconds = 0;
    int theirRows = 0;
    TMeasuredRun run;
    for (auto _ : pState)
    {
        road.Empty();
        run = road.Import();
        if (road.Stored() == 0)
        {
            pState.SkipWithError(run.standardError.toUtf8().constData());
            break;
        }
        const double floor = road.StoringFloorSeconds();
        if (floor < 0)
        {
            pState.SkipWithError("the stored rows could not be copied");
            break;
        }
        floorSeconds += floor;
        startSeconds += road.ImportTitleOnly().seconds;
        QElapsedTimer timer;
        timer.start();
        AB_IMEXPORTER_CONTEXT* context = AB_ImExporterContext_new();
        const int result = AB_Banking_ImportFromFileLoadProfile(
            aqBanking.Banking, "csv", context, "remitra-road", profile.constData(),
            csv.constData());
        const double theirs = timer.nsecsElapsed() / 1e9;
        theirRows = 0;
        for (AB_IMEXPORTER_ACCOUNTINFO* account = AB_ImExporterContext_GetFirstAccountInfo(context);
             account; account = AB_ImExporterAccountInfo_List_Next(account))
            theirRows += AB_ImExporterAccountInfo_GetTransactionCount(account, 0, 0);
        AB_ImExporterContext_free(context);
        ::malloc_trim(0);
        if (result < 0)
        {
            pState.SkipWithError("AqBanking's import failed");
            break;
        }
        QFile::remove(cliContext);
        const TMeasuredRun cli = RunAqBankingCli(
            cliFolder, {"import", "--importer=csv", "--profile=remitra-road",
                        "--profile-file=" + profilePath, "-f", road.CSV(), "-c", cliContext});
        // The tool counts as done only with every row the library read in its context file.
        qsizetype cliRows = -1;
        if (QFile file(cliContext); file.open(QIODevice::ReadOnly))
            cliRows = file.readAll().count("transaction {");
        ClearAfter(cliContext);
        QFile::remove(cliContext);
        if (cli.exitCode != 0 || cliRows != theirRows)
        {
            pState.SkipWithError(("aqbanking-cli's import failed: " + cli.standardError.right(500))
                                     .toUtf8()
                                     .constData());
            break;
        }
        pState.SetIterationTime(run.seconds);
        oursSeconds += run.seconds;
        theirsSeconds += theirs;
        cliSeconds += cli.seconds;
        cliCpuSeconds += cli.cpuSeconds;
    }
    if (theirsSeconds > 0 && cliSeconds > 0)
    {
        pState.counters["aqbanking_ms"] = theirsSeconds / double(pState.iterations()) * 1000;
        pState.counters["ratio"] = oursSeconds / theirsSeconds;
        pState.counters["aqbanking_rows"] = theirRows;
        pState.counters["aqbanking_cli_ms"] = cliSeconds / double(pState.iterations()) * 1000;
        pState.counters["ratio_cli"] = oursSeconds / cliSeconds;
        pState.counters["aqbanking_cli_cpu_s"] = cliCpuSeconds / double(pState.iterations());
        // What no import of these rows can go below: SQLite's own storing of them, and the
        // program's start and end; each over aqbanking-cli as "ratio_cli" is.
        pState.counters["storing_floor_ms"] = floorSeconds / double(pState.iterations()) * 1000;
        pState.counters["storing_floor_ratio_cli"] = floorSeconds / cliSeconds;
        pState.counters["start_ms"] = startSeconds / double(pState.iterations()) * 1000;
        pState.counters["start_ratio_cli"] = startSeconds / cliSeconds;
    }
    pState.counters["stored"] = road.Stored();
    pState.counters["peak_MB"] = run.peakMegabytes;
    pState.counters["cpu_s"] = run.cpuSeconds;
    TGlobalOptions::DestroyInstance();
}

void BM_RoadCSVToBankFileAgainstSepaJs(benchmark::State& pState)
{
    const QString script = QStringLiteral(REMITRA_SOURCE_DIR "/bench/sepajs/road.mjs");
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    if (node.isEmpty() ||
        !QFileInfo::exists(QStringLiteral(REMITRA_SOURCE_DIR "/bench/sepajs/node_modules/sepa")))
    {
        pState.SkipWithError("sepa.js is not installed: \"make bench\" installs it");
        return;
    }
    const int count = int(pState.range(0));
    TRoadDatabase road(QStringLiteral("road-whole%1").arg(count), count);
    const QString target = road.Database().OutputFolder() + QStringLiteral("/pay.xml");
    const QString theirTarget = road.Database().OutputFolder() + QStringLiteral("/sepajs.xml");
    double oursSeconds = 0;
    double theirsSeconds = 0;
    int runs = 0;
    TMeasuredRun imported;
    TMeasuredRun written;
    for (auto _ : pState)
    {
        road.Empty();
        imported = road.Import();
        written = road.Write(target);
        if (road.Stored() == 0 || !TRoadDatabase::Written(written, target))
        {
            pState.SkipWithError((imported.standardError + written.standardError).toUtf8());
            break;
        }
        ClearAfter(target);
        QFile::remove(theirTarget);
        const TMeasuredRun theirs = RunMeasuredProgram(
            node, {script, road.CSV(), theirTarget}, road.Errors() + QStringLiteral(".node"));
        ClearAfter(theirTarget);
        if (theirs.exitCode != 0 || !QFile::exists(theirTarget))
        {
            pState.SkipWithError(theirs.standardError.toUtf8().constData());
            break;
        }
        const double ours = imported.seconds + written.seconds;
        pState.SetIterationTime(ours);
        oursSeconds += ours;
        theirsSeconds += theirs.seconds;
        ++runs;
    }
    if (runs > 0)
    {
        pState.counters["sepajs_ms"] = theirsSeconds / runs * 1000;
        pState.counters["ratio"] = oursSeconds / theirsSeconds;
        pState.counters["import_ms"] = imported.seconds * 1000;
        pState.counters["write_ms"] = written.seconds * 1000;
        pState.counters["ours_MB"] = QFileInfo(target).size() / 1e6;
        pState.counters["sepajs_MB"] = QFileInfo(theirTarget).size() / 1e6;
    }
    pState.counters["open_after"] = road.Stored();
    TGlobalOptions::DestroyInstance();
}

// The write of the month's new transfers on a database with a long history: the transfers of
// RoadTransfers imported and written once (argument 0 of them), then the first 1,000 of them
// imported once more, and only their write timed, each time with those 1,000 open again. The
// faulty rows of the first import stay open, as a user's do. "first_write_ms": that first write
// of all of them, for scale.
void BM_RoadWriteAfterLongHistory(benchmark::State& pState)
{
    constexpr int cNew = 1000;
    const int count = int(pState.range(0));
    TRoadDatabase road(QStringLiteral("road-history%1").arg(count), count);
    const QString target = road.Database().OutputFolder() + QStringLiteral("/pay.xml");
    road.Import();
    const TMeasuredRun first = road.Write(target);
    if (road.Stored() == 0 || !TRoadDatabase::Written(first, target))
    {
        pState.SkipWithError(first.standardError.toUtf8().constData());
        return;
    }
    const QString history = road.Database().Value(QStringLiteral("SELECT MAX(ID) FROM Buchungen"));
    const QString month = road.Database().Folder() + QStringLiteral("/neu.csv");
    WriteRoadCSV(month, road.Rows().mid(0, cNew));
    const TMeasuredRun imported =
        RunMeasured({"/nogui", "/command", "import", "/file", month}, road.Errors());
    TMeasuredRun written;
    for (auto _ : pState)
    {
        road.Database().Execute(
            QStringLiteral("UPDATE Buchungen SET Ausfuehrungsart = NULL, Offen = 1 WHERE ID > %1")
                .arg(history));
        written = road.Write(target);
        if (!TRoadDatabase::Written(written, target))
        {
            pState.SkipWithError((imported.standardError + written.standardError).toUtf8());
            break;
        }
        ClearAfter(target);
        pState.SetIterationTime(written.seconds);
    }
    pState.counters["first_write_ms"] = first.seconds * 1000;
    pState.counters["cpu_s"] = written.cpuSeconds;
    pState.counters["open_after"] = road.Stored();
    TGlobalOptions::DestroyInstance();
}

// Argument 0: an unknown switch; 1: a file to import that does not exist.
void BM_RefusalAgainstAqBankingCli(benchmark::State& pState)
{
    const QString cli = QStandardPaths::findExecutable(QStringLiteral("aqbanking-cli"));
    if (cli.isEmpty())
    {
        pState.SkipWithError("aqbanking-cli is not installed (Debian: aqbanking-tools)");
        return;
    }
    const bool missingFile = pState.range(0) == 1;
    TSeededDatabase database(BenchProgramHome() +
                             QStringLiteral("/refusal%1").arg(pState.range(0)));
    database.WriteOptions();
    const QString missing = database.Folder() + QStringLiteral("/fehlt/ueberweisungen.csv");
    const QString errors = database.Folder() + QStringLiteral("/stderr.txt");
    // aqbanking-cli keeps its settings in the folder it is given, not in the user's.
    const QString settings = database.Folder() + QStringLiteral("/aqbanking-cli");
    const QStringList ours = missingFile
                                 ? QStringList{"/nogui", "/command", "import", "/file", missing}
                                 : QStringList{"/nogui", "/frobnicate"};
    const QStringList theirs =
        missingFile ? QStringList{"-D", settings, "import", "--importer=csv", "--profile=default",
                                  "-f", missing}
                    : QStringList{"-D", settings, "--frobnicate"};
    const int expected = missingFile ? 201 : 105;
    double oursSeconds = 0;
    double theirsSeconds = 0;
    TMeasuredRun run;
    for (auto _ : pState)
    {
        run = RunMeasured(ours, errors);
        const TMeasuredRun their = RunMeasuredProgram(cli, theirs, errors + QStringLiteral(".cli"));
        if (run.exitCode != expected || their.exitCode == 0)
        {
            pState.SkipWithError(run.standardError.toUtf8().constData());
            break;
        }
        pState.SetIterationTime(run.seconds);
        oursSeconds += run.seconds;
        theirsSeconds += their.seconds;
    }
    if (theirsSeconds > 0)
    {
        pState.counters["aqbanking_cli_ms"] = theirsSeconds / double(pState.iterations()) * 1000;
        pState.counters["ratio"] = oursSeconds / theirsSeconds;
    }
    pState.counters["peak_MB"] = run.peakMegabytes;
    pState.counters["cpu_s"] = run.cpuSeconds;
    TGlobalOptions::DestroyInstance();
}
} // namespace

BENCHMARK(BM_RoadImportAgainstAqBanking)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK(BM_RoadCSVToBankFileAgainstSepaJs)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

BENCHMARK(BM_RoadWriteAfterLongHistory)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);
BENCHMARK(BM_RefusalAgainstAqBankingCli)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(20);
