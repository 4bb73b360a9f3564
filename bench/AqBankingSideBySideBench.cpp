// The write of 100,000 transfers side by side with AqBanking's SEPA exporter, in one run and on one
// machine load: each iteration times "/nogui /command write /sepa" of the real program (process
// start, reading the stored orders, checking, writing, marking), then AqBanking's road from its
// stored orders to the bank file: reading its context file of the same transfers and writing them
// as pain.001.003.03 (the nearest message the Debian 12 version writes). "aqbanking_ms" is that
// road, "aqbanking_export_ms" the writing alone from orders already in memory; "ratio" and
// "ratio_export" are ours over each.
// The second benchmark sets the two writers alone side by side: the same 100,000 transfers,
// held in memory by each (AqBanking's context, the program's transactions), written as
// pain.001.003.03 to a file, in turns within one run; "ratio" is ours over AqBanking's.

#include "payments/records/TGlobalOptions.h"
#include "platform/bac/sepa/TSepaDocument.h"
#include "platform/bac/sepa/TSepaXmlWriter.h"
#include "tests/app/commands/ProgramTestSupport.h"

#include "bench/BenchProgram.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <aqbanking/banking.h>
#include <aqbanking/banking_imex.h>
#include <aqbanking/types/imexporter_context.h>
#include <aqbanking/types/transaction.h>
#include <gwenhywfar/gui.h>
#include <gwenhywfar/gwenhywfar.h>

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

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

// AqBanking's one banking object for a benchmark, started in pFolder; null when it does not start.
struct TAqBanking
{
    explicit TAqBanking(const QString& pFolder)
    {
        GWEN_Init();
        Gui = GWEN_Gui_new();
        GWEN_Gui_SetGui(Gui);
        QDir().mkpath(pFolder);
        Banking = AB_Banking_new("remitra-bench", pFolder.toUtf8().constData(), 0);
        if (AB_Banking_Init(Banking) < 0)
        {
            AB_Banking_free(Banking);
            Banking = nullptr;
        }
    }
    ~TAqBanking()
    {
        if (Banking)
        {
            AB_Banking_Fini(Banking);
            AB_Banking_free(Banking);
        }
        GWEN_Gui_SetGui(nullptr);
        GWEN_Gui_free(Gui);
    }
    TAqBanking(const TAqBanking&) = delete;
    TAqBanking& operator=(const TAqBanking&) = delete;

    GWEN_GUI* Gui = nullptr;
    AB_BANKING* Banking = nullptr;
};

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

// What one writer leaves behind is cleared before the other starts: its file data still waiting
// for the disk (the kernel would make the next writer wait for it), and its freed memory, which
// the allocator would otherwise sort through at the next writer's first larger requests.
void ClearAfter(const QString& pPath)
{
    QFile file(pPath);
    if (file.open(QIODevice::ReadOnly))
        ::fdatasync(file.handle());
    ::malloc_trim(0);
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
    TSeededDatabase database(BenchProgramHome() + QStringLiteral("/sidebyside%1").arg(count));
    database.AddTransfers(count);
    database.WriteOptions();
    const QString target = database.OutputFolder() + QStringLiteral("/pay.xml");
    const QString errors = database.Folder() + QStringLiteral("/stderr.txt");

    TAqBanking aqBanking(database.Folder() + QStringLiteral("/aqbanking"));
    AB_BANKING* banking = aqBanking.Banking;
    if (!banking)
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
    const QByteArray aqTarget =
        (database.OutputFolder() + QStringLiteral("/aqbanking.xml")).toUtf8();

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
            result = AB_Banking_ExportToFileLoadProfile(
                banking, "sepa", context, aqTarget.constData(), "001_003_03", nullptr);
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
        pState.counters["aqbanking_MB"] = QFileInfo(QString::fromUtf8(aqTarget)).size() / 1e6;
        pState.counters["ours_MB"] = QFileInfo(target).size() / 1e6;
    }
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
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
