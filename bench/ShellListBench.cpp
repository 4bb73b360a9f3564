// Cost of showing a large folder in the shell file list: filling the list must take at most half a
// second for 25,000 files, and a screenful of rows, drawn as the views ask for them (text of every
// column and the icon), must cost far less than a frame, so that scrolling never stalls.
#include "BenchApplication.h"
#include "BenchFolder.h"
#include "shell/list/TQuorShellList.h"

#include <QLocale>

#include <benchmark/benchmark.h>

namespace
{
constexpr int FileCount = 25000;

QString ListFolder()
{
    return BenchFolder(FileCount, QStringLiteral("Beleg"), 3000);
}

void BM_ShellListFillsLargeFolder(benchmark::State& pState)
{
    EnsureApplication();
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString folder = ListFolder();
    for (auto _ : pState)
    {
        pState.PauseTiming();
        auto list = std::make_unique<TQuorShellList>();
        list->SetAutomaticRefresh(false);
        list->resize(800, 600);
        pState.ResumeTiming();
        list->SetPath(folder);
        if (list->Count() != FileCount)
            pState.SkipWithError("not every file was listed");
        pState.PauseTiming();
        list.reset();
        pState.ResumeTiming();
    }
}
BENCHMARK(BM_ShellListFillsLargeFolder)->Unit(benchmark::kMillisecond)->Iterations(5);

// One page of 40 rows further down at every step, as a user scrolling through the folder sees it
// for the first time.
void BM_ShellListScrollsPageByPage(benchmark::State& pState)
{
    EnsureApplication();
    const QString folder = ListFolder();
    TQuorShellList list;
    list.SetAutomaticRefresh(false);
    list.SetPath(folder);
    TQuorShellListModel* model = list.Model();
    const int columns = model->columnCount();
    int first = 0;
    for (auto _ : pState)
    {
        for (int row = first; row < first + 40; ++row)
        {
            for (int column = 0; column < columns; ++column)
                benchmark::DoNotOptimize(model->index(row, column).data(Qt::DisplayRole));
            benchmark::DoNotOptimize(model->index(row, 0).data(Qt::DecorationRole));
        }
        first = (first + 40) % (FileCount - 40);
    }
}
BENCHMARK(BM_ShellListScrollsPageByPage)->Unit(benchmark::kMicrosecond);
} // namespace
