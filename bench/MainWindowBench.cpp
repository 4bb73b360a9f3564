// The main window with 100,000 open bookings of the current account: from creating the window
// (the open bookings read, the editor filled, the sum and counters in place) to the grid's first
// paint; then moving to the last booking and back to the first, each with the grid painted; and
// reading the open bookings again in their order, as after an export or a change of many rows.
// "window_MB" is how much the resident set grew while the window opened, "peak_MB" the process's
// peak so far (run this benchmark alone to see the window's own).

#include "app/grid/TXDBGrid.h"
#include "app/mainform/TMainForm.h"
#include "payments/dialogs/TAssetsUI.h"
#include "payments/storage/TDatamodBookings.h"
#include "payments/storage/TRecordSet.h"

#include "bench/BenchWindowDatabase.h"

#include <QApplication>
#include <QKeyEvent>

#include <benchmark/benchmark.h>

namespace
{
// The window with its own data module, shown and painted.
struct TOpenWindow
{
    explicit TOpenWindow(const QSqlDatabase& pDatabase)
        : Datamod(std::make_unique<TDatamodBookings>(pDatabase)),
          Window(std::make_unique<TMainForm>(*Datamod, Assets))
    {
        Window->show();
        TPaintWatch watch(*Window->Grid().viewport());
        while (!watch.Painted())
            QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    ~TOpenWindow()
    {
        Window.reset();
        Datamod.reset();
        QApplication::processEvents();
    }

    TAssetsUI Assets;
    std::unique_ptr<TDatamodBookings> Datamod;
    std::unique_ptr<TMainForm> Window;
};

void BM_MainWindowFirstPaint(benchmark::State& pState)
{
    TWindowDatabase database;
    double grown = 0;
    for (auto _ : pState)
    {
        const double before = ResidentMegabytes();
        auto window = std::make_unique<TOpenWindow>(database.Connection());
        grown = std::max(grown, ResidentMegabytes() - before);
        if (window->Window->Grid().model()->rowCount() != cBookings)
            pState.SkipWithError("the grid does not list every open booking");
        pState.PauseTiming();
        window.reset();
        pState.ResumeTiming();
    }
    pState.counters["window_MB"] = grown;
    pState.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(BM_MainWindowFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(3);

// Ctrl+End and Ctrl+Home in turn on the grid: the current booking moves, the editor shows it and
// the grid paints the rows now in view.
void BM_MainWindowScrollToEnd(benchmark::State& pState)
{
    TWindowDatabase database;
    TOpenWindow open(database.Connection());
    TXDBGrid& grid = open.Window->Grid();
    grid.setFocus();
    bool end = true;
    for (auto _ : pState)
    {
        QKeyEvent key(QEvent::KeyPress, end ? Qt::Key_End : Qt::Key_Home, Qt::ControlModifier);
        QApplication::sendEvent(&grid, &key);
        grid.viewport()->repaint();
        const int expected = end ? cBookings - 1 : 0;
        if (grid.currentIndex().row() != expected ||
            open.Datamod->BetterADODataSetBuchungen().RecNo() != expected)
            pState.SkipWithError("the grid did not move to the end");
        end = !end;
    }
}
BENCHMARK(BM_MainWindowScrollToEnd)->Unit(benchmark::kMillisecond)->Iterations(10);

// The open bookings read again in name order, the current booking kept, the grid painted.
void BM_MainWindowReadAgain(benchmark::State& pState)
{
    TWindowDatabase database;
    TOpenWindow open(database.Connection());
    TRecordSet& bookings = open.Datamod->BetterADODataSetBuchungen();
    bookings.MoveTo(cBookings / 2);
    const QVariant id = bookings.Value(QStringLiteral("ID"));
    for (auto _ : pState)
    {
        open.Datamod->DoBuchungsRequery();
        open.Window->Grid().viewport()->repaint();
        if (bookings.Value(QStringLiteral("ID")) != id)
            pState.SkipWithError("the current booking was lost");
    }
}
BENCHMARK(BM_MainWindowReadAgain)->Unit(benchmark::kMillisecond)->Iterations(5);
} // namespace
