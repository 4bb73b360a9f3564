// Speed of a table import: a CSV of 100,000 transfers, as an accounting program exports them, is
// recognised by its column titles, every row checked, processed and stored in the application
// database, through the same starter the wizard and the command line use.
#include "files/import/TImportSettings.h"
#include "files/import/TImportStarter.h"
#include "payments/storage/TQuorSqlQuery.h"

#include "bench/BenchDatabase.h"
#include "bench/TransferCSV.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int cRows = 100000;

void BM_ImportCSVTransfers(benchmark::State& state)
{
    const TBenchDatabase world;
    const auto& own = world.OwnAccount();
    const QSqlDatabase connection = world.Connection();

    const QString csv = world.Folder() + QStringLiteral("/ueberweisungen.csv");
    WriteTransferCSV(csv, *world.Directory(), cRows, QStringLiteral("03.04.2027"));

    for (auto _ : state)
    {
        state.PauseTiming();
        TQuorSqlQuery::Execute(connection, QStringLiteral("DELETE FROM Buchungen"));
        TQuorSqlQuery::Execute(connection, QStringLiteral("DELETE FROM Imports"));
        auto settings = std::make_shared<TImportSettings>();
        settings->SetFileType(ftFile);
        settings->SetFilePath(csv);
        settings->SetSelectedAccount(own->GetAccountName());
        state.ResumeTiming();

        TImportStarter starter(settings);
        if (!starter.StartImport())
            state.SkipWithError("the import failed");
    }
    const int stored = TQuorSqlQuery::SelectValue(connection,
                                                  QStringLiteral("SELECT COUNT(*) FROM Buchungen"))
                           .toInt();
    if (stored != cRows)
        state.SkipWithError("not every row was stored");
    state.SetItemsProcessed(state.iterations() * cRows);
}
BENCHMARK(BM_ImportCSVTransfers)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace
