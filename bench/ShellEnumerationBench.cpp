// Cost of listing a large folder as the file views do: every object with its name, size and type
// text. A folder of 100,000 files must be listed within a second.
#include "BenchApplication.h"
#include "BenchFolder.h"
#include "system/shell/TNodewalk.h"

#include <QLocale>

#include <benchmark/benchmark.h>

namespace
{
QString LargeFolder()
{
    return BenchFolder(100000, QStringLiteral("Datei"), 5000, 6);
}

void BM_ListFolderWithNamesSizesAndTypes(benchmark::State& pState)
{
    EnsureApplication();
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString folder = LargeFolder();
    for (auto _ : pState)
    {
        TNodewalk cursor;
        cursor.SetFolder(folder);
        qsizetype count = 0;
        while (cursor.Next())
        {
            benchmark::DoNotOptimize(cursor.GetColumnText(0, false));
            benchmark::DoNotOptimize(cursor.GetColumnText(TShellColumns::Size(), false));
            benchmark::DoNotOptimize(cursor.GetColumnText(TShellColumns::ElementType(), false));
            ++count;
        }
        if (count != 100000)
            pState.SkipWithError("not every file was listed");
    }
}
BENCHMARK(BM_ListFolderWithNamesSizesAndTypes)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace
