// Opening the application database as the program does at every start: connect, set up the
// connection (collation, functions, foreign keys) and check the schema version, with the update
// finding nothing to do. The budget is 20 ms per open.
#include "payments/storage/TDatabaseConnection.h"
#include "payments/storage/TUpdateDB.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace
{
void BM_OpenAndCheckVersion(benchmark::State& state)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("legaro.db"));
    {
        TDatabaseConnection connection(path);
        TUpdateDB().Execute(connection.Database());
    }
    TUpdateDB updater;
    int version = 0;
    for (auto _ : state)
    {
        TDatabaseConnection connection(path);
        version = TUpdateDB::ReadDBVersion(connection.Database());
        updater.Execute(connection.Database());
        benchmark::DoNotOptimize(version);
    }
    if (version != 9)
        state.SkipWithError("the database was not up to date");
}
BENCHMARK(BM_OpenAndCheckVersion)->Unit(benchmark::kMillisecond);
} // namespace
