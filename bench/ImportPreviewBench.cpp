// Speed of the import wizard's preview: a CSV of 100,000 rows must show its first rows at once
// (well under 0.3 s), so the preview reads only the lines it shows, never the whole file.
#include "core/cmdline/TProcessParameters.h"
#include "files/import/TImportSettings.h"
#include "files/importwizard/TTablePreviewReader.h"

#include "bench/BenchApplication.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace
{
constexpr int cRows = 100000;

void BM_ImportWizardPreviewOf100000RowCsv(benchmark::State& state)
{
    EnsureApplication();
    // The program options are made afresh and never written: the benchmark runs in the user's
    // own HOME.
    TProcessParameters::Set({QStringLiteral("remitra"), QStringLiteral("/ForgetSettings")});
    QTemporaryDir folder;
    const QString path = folder.path() + QStringLiteral("/transfers.csv");
    {
        QByteArray text = "Name;IBAN;Betrag;Datum;Verwendungszweck\r\n";
        text.reserve(cRows * 70);
        for (int i = 0; i < cRows; ++i)
            text += QStringLiteral("M\xfcller %1;DE80120300000007654321;%2,50;03.04.2027;Rechnung "
                                   "%1\r\n")
                        .arg(i)
                        .arg(i % 1000)
                        .toUtf8();
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
        {
            state.SkipWithError("cannot write the CSV file");
            return;
        }
        file.write(text);
    }
    auto settings = std::make_shared<TImportSettings>();
    settings->SetFilePath(path);
    settings->SetColumnSeparator(u';');
    for (auto _ : state)
    {
        // A new reader each time, as when the wizard first shows the file.
        TTablePreviewReader reader;
        const TTablePreviewReader::TResult result = reader.Read(settings, false);
        if (result.Rows.size() != TTablePreviewReader::cShownRows)
            state.SkipWithError("the preview did not show ten rows");
        benchmark::DoNotOptimize(result);
    }
    TProcessParameters::Reset();
}
} // namespace

BENCHMARK(BM_ImportWizardPreviewOf100000RowCsv)->Unit(benchmark::kMillisecond);
