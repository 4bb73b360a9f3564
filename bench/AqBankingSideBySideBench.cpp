// The write of 100,000 transfers side by side with AqBanking's SEPA exporter, in one run and on one
// machine load: each iteration times "/nogui /command write /sepa" of the real program (process
// start, reading the stored orders, checking, writing, marking), then AqBanking's road from its
// stored orders to the bank file: reading its context file of the same transfers and writing them
// as pain.001.003.03 (the nearest message the Debian 12 version writes). "aqbanking_ms" is that
// road, "aqbanking_export_ms" the writing alone from orders already in memory; "ratio" and
// "ratio_export" are ours over each.

#include "payments/records/TGlobalOptions.h"
#include "tests/app/commands/ProgramTestSupport.h"

#include "bench/BenchProgram.h"

#include <QDir>
#include <QElapsedTimer>

#include <aqbanking/banking.h>
#include <aqbanking/banking_imex.h>
#include <aqbanking/types/imexporter_context.h>
#include <aqbanking/types/transaction.h>
#include <gwenhywfar/gui.h>
#include <gwenhywfar/gwenhywfar.h>

#include <benchmark/benchmark.h>

namespace
{
// AqBanking's context of pCount transfers from one account, as a program hands it its orders.
AB_IMEXPORTER_CONTEXT* AqBankingTransfers(int pCount)
{
    AB_IMEXPORTER_CONTEXT* context = AB_ImExporterContext_new();
    GWEN_DATE* date = GWEN_Date_fromString("20270115");
    for (int i = 0; i < pCount; ++i)
    {
        AB_TRANSACTION* t = AB_Transaction_new();
        AB_Transaction_SetType(t, AB_Transaction_TypeTransfer);
        AB_Transaction_SetCommand(t, AB_Transaction_CommandSepaTransfer);
        AB_Transaction_SetLocalIban(t, "DE02120300000000202051");
        AB_Transaction_SetLocalBic(t, "BYLADEM1001");
        AB_Transaction_SetLocalName(t, "Verein");
        AB_Transaction_SetRemoteIban(t, "DE89370400440532013000");
        AB_Transaction_SetRemoteBic(t, "COBADEFFXXX");
        AB_Transaction_SetRemoteName(t, QByteArray("Empfaenger ").append(QByteArray::number(i)));
        AB_VALUE* value = AB_Value_fromDouble(10.0 + i % 1000);
        AB_Value_SetCurrency(value, "EUR");
        AB_Transaction_SetValue(t, value);
        AB_Value_free(value);
        AB_Transaction_SetPurpose(t, QByteArray("Rechnung ").append(QByteArray::number(i)));
        AB_Transaction_SetEndToEndReference(t, QByteArray("E2E-").append(QByteArray::number(i)));
        AB_Transaction_SetDate(t, date);
        AB_ImExporterContext_AddTransaction(context, t);
    }
    GWEN_Date_free(date);
    return context;
}

void BM_WriteSEPAAgainstAqBanking(benchmark::State& pState)
{
    const int count = int(pState.range(0));
    TSeededDatabase database(BenchProgramHome() + QStringLiteral("/sidebyside%1").arg(count));
    database.AddTransfers(count);
    database.WriteOptions();
    const QString target = database.OutputFolder() + QStringLiteral("/pay.xml");
    const QString errors = database.Folder() + QStringLiteral("/stderr.txt");

    GWEN_Init();
    GWEN_GUI* gui = GWEN_Gui_new();
    GWEN_Gui_SetGui(gui);
    const QString aqFolder = database.Folder() + QStringLiteral("/aqbanking");
    QDir().mkpath(aqFolder);
    AB_BANKING* banking = AB_Banking_new("remitra-bench", aqFolder.toUtf8().constData(), 0);
    if (AB_Banking_Init(banking) < 0)
    {
        pState.SkipWithError("AqBanking does not start");
        return;
    }
    AB_IMEXPORTER_CONTEXT* context = AqBankingTransfers(count);
    // AqBanking's stored orders: its context file, written once.
    const QByteArray contextFile = (database.Folder() + QStringLiteral("/orders.ctx")).toUtf8();
    if (AB_Banking_ExportToFileLoadProfile(banking, "ctxfile", context, contextFile.constData(),
                                           "default", nullptr) < 0)
    {
        pState.SkipWithError("AqBanking cannot write its context file");
        return;
    }
    const QByteArray aqTarget = (database.OutputFolder() + QStringLiteral("/aqbanking.xml")).toUtf8();

    double oursSeconds = 0;
    double theirsSeconds = 0;
    double exportSeconds = 0;
    int runs = 0;
    TMeasuredRun run;
    for (auto _ : pState)
    {
        database.Execute(QStringLiteral("UPDATE Buchungen SET Ausfuehrungsart = NULL, Offen = 1"));
        QFile::remove(target);
        run = RunMeasured({"/nogui", "/command", "write", "/sepa", target}, errors);
        if (run.exitCode != 0 || !QFile::exists(target))
        {
            pState.SkipWithError(run.standardError.toUtf8().constData());
            break;
        }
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
        QFile::remove(QString::fromUtf8(aqTarget));
        timer.restart();
        if (result >= 0)
            result = AB_Banking_ExportToFileLoadProfile(banking, "sepa", context,
                                                        aqTarget.constData(), "001_003_03",
                                                        nullptr);
        exportSeconds += timer.nsecsElapsed() / 1e9;
        if (result < 0)
        {
            pState.SkipWithError("AqBanking's export failed");
            break;
        }
        pState.SetIterationTime(run.seconds);
        oursSeconds += run.seconds;
        theirsSeconds += theirs;
        ++runs;
    }
    if (runs > 0)
    {
        pState.counters["aqbanking_ms"] = theirsSeconds / runs * 1000;
        pState.counters["ratio"] = oursSeconds / theirsSeconds;
        pState.counters["aqbanking_export_ms"] = exportSeconds / runs * 1000;
        pState.counters["ratio_export"] = oursSeconds / exportSeconds;
        pState.counters["aqbanking_MB"] =
            QFileInfo(QString::fromUtf8(aqTarget)).size() / 1e6;
        pState.counters["ours_MB"] = QFileInfo(target).size() / 1e6;
    }
    pState.counters["peak_MB"] = run.peakMegabytes;
    pState.counters["cpu_s"] = run.cpuSeconds;
    AB_ImExporterContext_free(context);
    AB_Banking_Fini(banking);
    AB_Banking_free(banking);
    GWEN_Gui_SetGui(nullptr);
    GWEN_Gui_free(gui);
    TGlobalOptions::DestroyInstance();
}
} // namespace

BENCHMARK(BM_WriteSEPAAgainstAqBanking)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
