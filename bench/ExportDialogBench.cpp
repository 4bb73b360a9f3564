// The export dialog with 100,000 open bookings of the current account: from creating the dialog
// (the open bookings read, the filter, count, sum and execution date in place) to the grid's
// first paint; then a click on a column title, the bookings in that column's order and the grid
// painted again, by name, amount and date in turn. "dialog_MB" is how much the resident set grew
// while the dialog opened, "peak_MB" the process's peak so far (run this benchmark alone to see
// the dialog's own).

#include "app/dialogs/TOffeneBuchungenForm.h"
#include "app/grid/TXDBGrid.h"
#include "payments/storage/TRecordSet.h"

#include "bench/BenchWindowDatabase.h"

#include <QApplication>
#include <QHeaderView>

#include <benchmark/benchmark.h>

namespace
{
// The dialog as the main window opens it for a SEPA file, shown and painted.
struct TOpenDialog
{
    explicit TOpenDialog(const QSqlDatabase& pDatabase)
        : Dialog(std::make_unique<TOffeneBuchungenForm>(pDatabase, nullptr))
    {
        Dialog->SetUseSEPA(true);
        Dialog->show();
        TPaintWatch watch(*Dialog->Grid().viewport());
        while (!watch.Painted())
            QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    ~TOpenDialog()
    {
        Dialog.reset();
        QApplication::processEvents();
    }

    std::unique_ptr<TOffeneBuchungenForm> Dialog;
};

void BM_ExportDialogOpen(benchmark::State& pState)
{
    TWindowDatabase database;
    double grown = 0;
    for (auto _ : pState)
    {
        const double before = ResidentMegabytes();
        auto dialog = std::make_unique<TOpenDialog>(database.Connection());
        grown = std::max(grown, ResidentMegabytes() - before);
        if (dialog->Dialog->DataSet().RecordCount() != cBookings)
            pState.SkipWithError("the dialog does not list every open booking");
        pState.PauseTiming();
        dialog.reset();
        pState.ResumeTiming();
    }
    pState.counters["dialog_MB"] = grown;
    pState.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(BM_ExportDialogOpen)->Unit(benchmark::kMillisecond)->Iterations(3);

// A click on the title of the name, the amount and the date column in turn; each time the first
// row shown is the one the column puts first.
void BM_ExportDialogSortByColumn(benchmark::State& pState)
{
    TWindowDatabase database;
    TOpenDialog open(database.Connection());
    TOffeneBuchungenForm& dialog = *open.Dialog;
    TRecordSet& bookings = dialog.DataSet();
    const QStringList fields{QStringLiteral("RcptName"), QStringLiteral("Betrag"),
                             QStringLiteral("Datum")};
    // The smallest of each column, as FillBookings writes them.
    const QVariantList firsts{QStringLiteral("Lieferant 000000"), qint64(100) * 100, QVariant()};
    int turn = 0;
    for (auto _ : pState)
    {
        const int column = turn % int(fields.size());
        dialog.Grid().horizontalHeader()->sectionClicked(bookings.FieldIndex(fields[column]));
        dialog.Grid().viewport()->repaint();
        const int field = bookings.FieldIndex(fields[column]);
        if (bookings.RecordCount() != cBookings ||
            (!firsts[column].isNull() && bookings.RowValue(0, field) != firsts[column]))
            pState.SkipWithError("the bookings are not in the column's order");
        ++turn;
    }
}
BENCHMARK(BM_ExportDialogSortByColumn)->Unit(benchmark::kMillisecond)->Iterations(6);
} // namespace
