// A booking list of 10,000 rows from the installed template into a PDF file: loading the
// template, laying out the pages and writing the file. The goal is at most 3 s.
#include "BenchApplication.h"
#include "platform/report/IReportDataSource.h"
#include "platform/report/TReport.h"
#include "platform/report/TReportValue.h"

#include <QDate>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace
{
// Builds an in-memory booking source of pCount rows with twelve named columns. Each row's values
// are given in the same order as the field names.
std::unique_ptr<TReportTable> Bookings(int pCount)
{
    QStringList fields{QStringLiteral("EmpfaengerName"), QStringLiteral("EmpfaengerKtoNr"),
                       QStringLiteral("EmpfaengerBLZ"),  QStringLiteral("Betrag"),
                       QStringLiteral("Datum"),          QStringLiteral("Lastschrift"),
                       QStringLiteral("PrintVerw1")};
    // Adds PrnVerw1 to PrnVerw5, which brings the list to twelve fields.
    for (int line = 1; line <= 5; ++line)
        fields << QStringLiteral("PrnVerw%1").arg(line);
    auto table = std::make_unique<TReportTable>(fields);
    for (int i = 0; i < pCount; ++i)
        table->AddRow({QStringLiteral("Empfänger Nummer %1 GmbH & Co. KG").arg(i),
                       QStringLiteral("DE89370400440532013000"), QStringLiteral("COBADEFFXXX"),
                       QVariant::fromValue(Currency::FromCents(1000 + i)), QDate(2030, 1, 21),
                       i % 2, 0, QStringLiteral("Rechnung %1").arg(i),
                       QStringLiteral("Kundennummer 4711"), QString(), QString(), QString()});
    return table;
}
} // namespace

// Both tables are built once, before the loop. Each iteration loads the template, binds the
// sources, lays out the pages and writes the PDF, so all of these steps are timed.
static void BM_BookingListToPdf(benchmark::State& pState)
{
    EnsureApplication();
    const auto bookings = Bookings(int(pState.range(0)));
    TReportTable accounts({QStringLiteral("Konto"), QStringLiteral("Auftraggeber"),
                           QStringLiteral("IBAN"), QStringLiteral("BIC")});
    accounts.AddRow({QStringLiteral("Hauptkonto"), QStringLiteral("Sportverein Grünwald e.V."),
                     QStringLiteral("DE02120300000000202051"), QStringLiteral("BYLADEM1001")});
    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("Liste.pdf"));
    for (auto _ : pState)
    {
        TReport report;
        // The template is read from the build directory's share folder. If it cannot be loaded,
        // the benchmark stops at the first iteration with an error.
        if (!report.LoadFromFile(
                QStringLiteral(REMITRA_BINARY_DIR "/share/remitra/templates/Liste.fr3")))
        {
            pState.SkipWithError("template missing");
            return;
        }
        // Both tables are declared before the loop, so they outlive every report that is given
        // them.
        report.SetDataSource(QStringLiteral("frxDBConnector"), bookings.get());
        report.SetDataSource(QStringLiteral("frxKontenConnector"), &accounts);
        report.Prepare();
        QString error;
        if (!report.ExportPdf(pdf, error))
        {
            pState.SkipWithError(error.toStdString().c_str());
            return;
        }
        // Overwritten on each iteration, so the counter shows the last report's page count.
        pState.counters["pages"] = double(report.Pages().size());
    }
}
// UseRealTime measures wall-clock time, so time spent writing the file counts too.
BENCHMARK(BM_BookingListToPdf)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();
