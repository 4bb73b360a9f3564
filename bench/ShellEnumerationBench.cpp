// Cost of listing a large folder as the file views do: every object with its name, size and type
// text. A folder of 100,000 files must be listed within a second.
#include "BenchApplication.h"
#include "system/shell/TNodewalk.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace
{
const QString& LargeFolder()
{
    static QTemporaryDir folder;
    static bool filled = [] {
        const char* const extensions[] = {"txt", "pdf", "xml", "csv", "png", "jpg", "sta", "dat"};
        for (int i = 0; i < 100000; ++i)
        {
            QFile file(folder.path() + QStringLiteral("/Datei%1.").arg(i, 6, 10, QLatin1Char('0')) +
                       QLatin1String(extensions[i % 8]));
            file.open(QIODevice::WriteOnly);
            file.write(QByteArray(i % 5000, 'x'));
        }
        return true;
    }();
    Q_UNUSED(filled);
    static const QString path = folder.path();
    return path;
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
