// The write of 100,000 transfers side by side with AqBanking's SEPA exporter, in one run and on one
// machine load: each iteration times "/nogui /command write /sepa" of the real program (process
// start, reading the stored orders, checking, writing, marking) on a database that the program's
// own import filled with the road's transfers (German names in no order, four due dates, a few
// faulty rows, which stay open), then AqBanking's road from its stored orders to the bank file:
// reading its context file of the same valid transfers and writing them as pain.001.003.03 (the
// nearest message the Debian 12 version writes). That road is timed twice: as its user runs it,
// aqbanking-cli's export started as a process with a fresh HOME and settings folder
// ("aqbanking_cli_ms", "ratio_cli" ours over it), and called in this process through the library
// ("aqbanking_ms", "ratio"), which leaves out the start of a process and its settings;
// "aqbanking_export_ms" is the library's writing alone from orders already in memory
// ("ratio_export").
// The second benchmark sets the two writers alone side by side: the same 100,000 transfers,
// held in memory by each (AqBanking's context, the program's transactions), written as
// pain.001.003.03 to a file, in turns within one run; "ratio" is ours over AqBanking's.

#include "payments/records/TGlobalOptions.h"
#include "platform/bac/sepa/TSepaDocument.h"
#include "platform/bac/sepa/TSepaXmlWriter.h"
#include "tests/app/commands/ProgramTestSupport.h"

#include "bench/AqBanking.h"
#include "bench/BenchProgram.h"
#include "bench/RoadDatabase.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

namespace
{
// The transfers of AqBankingTransfers as the program's writer takes them: one block of the
// same account, date and sum.
TSepaDocument OwnTransfers(int pCount)
{
    TSepaDocument document(TSepaVersion::Pain00100303);
    document.fGroupHeader.fMsgId = QStringLiteral("BENCH-1");
    document.fGroupHeader.fCreationDateTime = QStringLiteral("2027-01-10T08:00:00");
    document.fGroupHeader.fInitiatorName = QStringLiteral("Verein");
    TSepaPaymentInfo& block = document.AddPaymentInfo();
    block.fName = QStringLiteral("Verein");
    block.fIban = QStringLiteral("DE02120300000000202051");
    block.fAgentBic = QStringLiteral("BYLADEM1001");
    block.fRequestedDate = QDate(2027, 1, 15);
    Currency sum;
    for (int i = 0; i < pCount; ++i)
    {
        TSepaTransaction& transaction = block.fTransactions.emplace_back();
        transaction.fEndToEndId = QStringLiteral("E2E-%1").arg(i);
        transaction.fAmount = Currency::FromCents(qint64(10 + i % 1000) * 100);
        transaction.fAgentBic = QStringLiteral("COBADEFFXXX");
        transaction.fName = QStringLiteral("Empfaenger %1").arg(i);
        transaction.fIban = QStringLiteral("DE89370400440532013000");
        transaction.fRemittance = QStringLiteral("Rechnung %1").arg(i);
        sum += transaction.fAmount;
    }
    document.fGroupHeader.fNbOfTxs = pCount;
    document.fGroupHeader.fCtrlSum = sum;
    block.fNbOfTxs = pCount;
    block.fCtrlSum = sum;
    return document;
}

void BM_WriteSEPAFileAgainstAqBanking(benchmark::State& pState)
{
    const int count = int(pState.range(0));
    QTemporaryDir folder;
    TAqBanking aqBanking(folder.filePath(QStringLiteral("aqbanking")));
    if (!aqBanking.Banking)
    {
        pState.SkipWithError("AqBanking does not start");
        return;
    }
    AB_IMEXPORTER_CONTEXT* context = AqBankingTransfers(count);
    const TSepaDocument ours = OwnTransfers(count);
    const QString ourTarget = folder.filePath(QStringLiteral("ours.xml"));
    const QByteArray theirTarget = folder.filePath(QStringLiteral("aqbanking.xml")).toUtf8();
    double oursSeconds = 0;
    double theirsSeconds = 0;
    for (auto _ : pState)
    {
        QElapsedTimer timer;
        timer.start();
        {
            QFile file(ourTarget);
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            {
                pState.SkipWithError("cannot write our file");
                break;
            }
            TSepaXmlWriter writer(&file, ours.fVersion);
            writer.BeginDocument(ours.fGroupHeader);
            const TSepaPaymentInfo& block = ours.fPaymentInfos.front();
            writer.BeginPaymentInfo(block);
            for (const TSepaTransaction& transaction : block.fTransactions)
                writer.WriteTransaction(transaction);
            writer.EndPaymentInfo();
            writer.EndDocument();
        }
        const double mine = timer.nsecsElapsed() / 1e9;
        ClearAfter(ourTarget);
        QFile::remove(QString::fromUtf8(theirTarget));
        timer.restart();
        const int result = AB_Banking_ExportToFileLoadProfile(
            aqBanking.Banking, "sepa", context, theirTarget.constData(), "001_003_03", nullptr);
        const double theirs = timer.nsecsElapsed() / 1e9;
        ClearAfter(QString::fromUtf8(theirTarget));
        if (result < 0)
        {
            pState.SkipWithError("AqBanking's export failed");
            break;
        }
        pState.SetIterationTime(mine);
        oursSeconds += mine;
        theirsSeconds += theirs;
    }
    if (theirsSeconds > 0)
    {
        pState.counters["aqbanking_ms"] = theirsSeconds / double(pState.iterations()) * 1000;
        pState.counters["ratio"] = oursSeconds / theirsSeconds;
        pState.counters["ours_MB"] = QFileInfo(ourTarget).size() / 1e6;
        pState.counters["aqbanking_MB"] = QFileInfo(QString::fromUtf8(theirTarget)).size() / 1e6;
    }
    AB_ImExporterContext_free(context);
}

void BM_WriteSEPAAgainstAqBanking(benchmark::State& pState)
{
    const int count = int(pState.range(0));
    TRoadDatabase road(QStringLiteral("sidebyside%1").arg(count), count);
    if (road.Import(); road.Stored() == 0)
    {
        pState.SkipWithError("the import stored nothing");
        return;
    }
    const QString target = road.Database().OutputFolder() + QStringLiteral("/pay.xml");

    TAqBanking aqBanking(road.Database().Folder() + QStringLiteral("/aqbanking"));
    AB_BANKING* banking = aqBanking.Banking;
    if (!banking)
    {
        pState.SkipWithError("AqBanking does not start");
        return;
    }
    AB_IMEXPORTER_CONTEXT* context = AqBankingTransfers(road.Rows());
    // AqBanking's stored orders: its context file, written once.
    const QByteArray contextFile =
        (road.Database().Folder() + QStringLiteral("/orders.ctx")).toUtf8();
    if (AB_Banking_ExportToFileLoadProfile(banking, "ctxfile", context, contextFile.constData(),
                                           "default", nullptr) < 0)
    {
        pState.SkipWithError("AqBanking cannot write its context file");
        return;
    }
    const QByteArray aqTarget =
        (road.Database().OutputFolder() + QStringLiteral("/aqbanking.xml")).toUtf8();
    if (AqBankingCliPath().isEmpty())
    {
        pState.SkipWithError("aqbanking-cli is not installed (Debian: aqbanking-tools)");
        return;
    }
    const QString cliFolder = road.Database().Folder() + QStringLiteral("/aqbanking-cli");
    const QString cliTarget = road.Database().OutputFolder() + QStringLiteral("/aqbanking-cli.xml");
    qsizetype valid = 0;
    for (const TRoadTransfer& row : road.Rows())
        valid += row.Faulty() ? 0 : 1;

    double oursSeconds = 0;
    double theirsSeconds = 0;
    double exportSeconds = 0;
    double cliSeconds = 0;
    double cliCpuSeconds = 0;
    int runs = 0;
    TMeasuredRun run;
    for (auto _ : pState)
    {
        road.Reopen();
        run = road.Write(target);
        if (!TRoadDatabase::Written(run, target))
        {
            pState.SkipWithError(run.standardError.toUtf8().constData());
            break;
        }
        ClearAfter(target);
        QFile::remove(QString::fromUtf8(aqTarget));
        QElapsedTimer timer;
        timer.start();
        AB_IMEXPORTER_CONTEXT* read = AB_ImExporterContext_new();
        int result = AB_Banking_ImportFromFileLoadProfile(banking, "ctxfile", read, "default",
                                                          nullptr, contextFile.constData());
        if (result >= 0)
            result = AB_Banking_ExportToFileLoadProfile(banking, "sepa", read, aqTarget.constData(),
                                                        "001_003_03", nullptr);
        const double theirs = timer.nsecsElapsed() / 1e9;
        AB_ImExporterContext_free(read);
        ClearAfter(QString::fromUtf8(aqTarget));
        QFile::remove(QString::fromUtf8(aqTarget));
        timer.restart();
        if (result >= 0)
            result = AB_Banking_ExportToFileLoadProfile(
                banking, "sepa", context, aqTarget.constData(), "001_003_03", nullptr);
        exportSeconds += timer.nsecsElapsed() / 1e9;
        ClearAfter(QString::fromUtf8(aqTarget));
        if (result < 0)
        {
            pState.SkipWithError("AqBanking's export failed");
            break;
        }
        QFile::remove(cliTarget);
        const TMeasuredRun cli = RunAqBankingCli(
            cliFolder, {"export", "-c", QString::fromUtf8(contextFile), "--exporter=sepa",
                        "--profile=001_003_03", "-o", cliTarget});
        // The tool counts as done only with a file of every valid transfer.
        qsizetype cliTransfers = -1;
        if (QFile file(cliTarget); file.open(QIODevice::ReadOnly))
            cliTransfers = file.readAll().count("<CdtTrfTxInf>");
        ClearAfter(cliTarget);
        if (cli.exitCode != 0 || cliTransfers != valid)
        {
            pState.SkipWithError(("aqbanking-cli's export failed: " + cli.standardError.right(500))
                                     .toUtf8()
                                     .constData());
            break;
        }
        pState.SetIterationTime(run.seconds);
        oursSeconds += run.seconds;
        theirsSeconds += theirs;
        cliSeconds += cli.seconds;
        cliCpuSeconds += cli.cpuSeconds;
        ++runs;
    }
    if (runs > 0)
    {
        pState.counters["aqbanking_cli_ms"] = cliSeconds / runs * 1000;
        pState.counters["ratio_cli"] = oursSeconds / cliSeconds;
        pState.counters["aqbanking_cli_cpu_s"] = cliCpuSeconds / runs;
        pState.counters["aqbanking_ms"] = theirsSeconds / runs * 1000;
        pState.counters["ratio"] = oursSeconds / theirsSeconds;
        pState.counters["aqbanking_export_ms"] = exportSeconds / runs * 1000;
        pState.counters["ratio_export"] = oursSeconds / exportSeconds;
        pState.counters["aqbanking_MB"] = QFileInfo(QString::fromUtf8(aqTarget)).size() / 1e6;
        pState.counters["ours_MB"] = QFileInfo(target).size() / 1e6;
    }
    pState.counters["open_after"] = road.Stored();
    pState.counters["peak_MB"] = run.peakMegabytes;
    pState.counters["cpu_s"] = run.cpuSeconds;
    AB_ImExporterContext_free(context);
    TGlobalOptions::DestroyInstance();
}
} // namespace

BENCHMARK(BM_WriteSEPAFileAgainstAqBanking)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);
BENCHMARK(BM_WriteSEPAAgainstAqBanking)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
