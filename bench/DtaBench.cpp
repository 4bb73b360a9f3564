// Speed of DTAUS files with 100,000 payments of three purpose lines each: written to a file,
// and read back from the file with every payment handed to the import event.

#include "files/dta/TQuorDTA.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace
{
// The number of payments each file holds; both benchmarks multiply it by the iterations to report
// the items processed.
constexpr int Payments = 100000;

// Sets the folder and the originator, then calls Start, one Buchung per payment and Finish in that
// order. Every payment carries the same three purpose lines; payment index gets FromCents(100 +
// index) and account 1000000 + index, so index 0 gives 100 cents and index 99,999 gives 100,099
// cents.
void FillWriter(TQuorDTA& pWriter, const QString& pFolder)
{
    pWriter.SetPath(pFolder);
    pWriter.SetAuftraggeberName(QStringLiteral("Muster GmbH"));
    pWriter.SetAuftraggeberBLZ(37040044);
    pWriter.SetAuftraggeberKontoNr(532013000);
    pWriter.Start();
    const QStringList lines{QStringLiteral("Rechnung 2026-0001"), QStringLiteral("Kunde Müller"),
                            QStringLiteral("Danke")};
    for (int index = 0; index < Payments; ++index)
        pWriter.Buchung(QStringLiteral("Empfänger %1").arg(index), lines,
                        Currency::FromCents(100 + index), 50010517, 1000000 + index);
    pWriter.Finish();
}

void BM_DtaWrite(benchmark::State& pState)
{
    QTemporaryDir folder;
    for (auto _ : pState)
    {
        TQuorDTA writer;
        FillWriter(writer, folder.path());
        // Passing the booking count to DoNotOptimize keeps the written file's work from being
        // treated as unused.
        benchmark::DoNotOptimize(writer.AnzahlBuchungen());
    }
    pState.SetItemsProcessed(pState.iterations() * Payments);
}
BENCHMARK(BM_DtaWrite)->Unit(benchmark::kMillisecond);

void BM_DtaRead(benchmark::State& pState)
{
    QTemporaryDir folder;
    // The file is written once, before the timing, so each round only reads it.
    TQuorDTA writer;
    FillWriter(writer, folder.path());
    const QString file = writer.Path() + writer.DTAFilename();
    for (auto _ : pState)
    {
        TQuorDTA reader;
        qint64 sum = 0;
        // Every payment handed to the import event adds its raw amount and its number of purpose
        // lines to sum, so each one passes through the handler.
        reader.SetOnExtendedDTAImport(
            [&sum](const QString&, const QStringList& pLines, const QString&, const QString&,
                   Currency pBetrag, qint64, qint64) { sum += pBetrag.Raw() + pLines.size(); });
        reader.ImportDTA(file);
        benchmark::DoNotOptimize(sum);
    }
    pState.SetItemsProcessed(pState.iterations() * Payments);
}
BENCHMARK(BM_DtaRead)->Unit(benchmark::kMillisecond);
} // namespace
