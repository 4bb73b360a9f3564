// How long 100,000 bookings take to reach a workbook, the way the bookings log writes them: every
// cell from its display text through Text2Cell, spilling onto new sheets at the row limit, then
// the file written. Limits: .xlsx 2 s, .xls 1 s.

#include "core/rtl/FormatSettings.h"
#include "payments/storage/TQuorXLSReadWrite.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace
{

// The number of rows each written file gets; it is also reported as the "bookings" counter.
constexpr int BookingCount = 100000;

void WriteBookings(const QString& pPath)
{
    auto book = TQuorXLSReadWrite::CreateForFile(pPath, QStringLiteral("Bench"));
    // The first sheet; an empty name is handed to AddSheetWithUniqueName.
    TWorksheet* sheet = &book->AddSheetWithUniqueName(QString());
    book->WriteColumnTitles(
        *sheet,
        {QStringLiteral("Art"), QStringLiteral("Kontoname"), QStringLiteral("IBAN"),
         QStringLiteral("BIC"), QStringLiteral("Empfänger Name"), QStringLiteral("Empfänger IBAN"),
         QStringLiteral("Betrag"), QStringLiteral("Ausführungsdatum"),
         QStringLiteral("Verwendungszweck"), QStringLiteral("Ende-zu-Ende-Referenz")});
    // Row 0 holds the column titles, so the bookings start at row 1, and the row advances together
    // with the booking.
    int row = 1;
    for (int booking = 0; booking < BookingCount; ++booking, ++row)
    {
        // Comes before the row's ten cells, so any change of sheet happens between rows and never
        // within one.
        book->CheckForNewSheet(sheet, row, true);
        // Every cell of every column is written with the same final argument 2.
        book->Text2Cell(QStringLiteral("Überweisung"), 0, row, *sheet, 2);
        book->Text2Cell(QStringLiteral("Hauptkonto"), 1, row, *sheet, 2);
        book->Text2Cell(QStringLiteral("DE02120300000000202051"), 2, row, *sheet, 2);
        book->Text2Cell(QStringLiteral("BYLADEM1001"), 3, row, *sheet, 2);
        book->Text2Cell(QStringLiteral("Empfänger %1 GmbH").arg(booking % 977), 4, row, *sheet, 2);
        // The last four digits of this text are booking % 10000, zero-padded; booking 12345 ends
        // in "2345".
        book->Text2Cell(
            QStringLiteral("DE0250010517000000%1").arg(booking % 10000, 4, 10, QChar(u'0')), 5, row,
            *sheet, 2);
        // Amount text with a decimal comma; booking 12345 gives 12345 % 100000 = 12345 and 12345 %
        // 100 = 45, so the text is "12345,45".
        book->Text2Cell(
            QStringLiteral("%1,%2").arg(booking % 100000).arg(booking % 100, 2, 10, QChar(u'0')), 6,
            row, *sheet, 2);
        // Day of month from 01 to 28; booking 12345 gives 12345 % 28 = 25, plus 1, which is
        // "26.04.2017".
        book->Text2Cell(QStringLiteral("%1.04.2017").arg(1 + booking % 28, 2, 10, QChar(u'0')), 7,
                        row, *sheet, 2);
        book->Text2Cell(QStringLiteral("Rechnung %1 vom Mai").arg(booking), 8, row, *sheet, 2);
        book->Text2Cell(QStringLiteral("E2E-%1").arg(booking), 9, row, *sheet, 2);
    }
    // A failed write ends the process instead of letting the benchmark report a time for it.
    if (!book->WriteSecure(false))
        std::abort();
}

void RunBookings(benchmark::State& pState, const QString& pFileName)
{
    // The German settings are applied once before the first round and hold for all rounds.
    ResetFormatSettings(QLocale(QLocale::German, QLocale::Germany));
    QTemporaryDir folder;
    const QString path = folder.filePath(pFileName);
    for (auto _ : pState)
    {
        WriteBookings(path);
        // Each round writes a new file; an existing one would be read and appended to.
        pState.PauseTiming();
        QFile::remove(path);
        pState.ResumeTiming();
    }
    // Set after the loop; it counts the bookings of one file, not the sum over all rounds.
    pState.counters["bookings"] = BookingCount;
}

void BM_WorkbookXlsx100kBookings(benchmark::State& pState)
{
    RunBookings(pState, QStringLiteral("buchungen.xlsx"));
}
// Exactly three rounds, because each one writes 100,000 rows.
BENCHMARK(BM_WorkbookXlsx100kBookings)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_WorkbookXls100kBookings(benchmark::State& pState)
{
    RunBookings(pState, QStringLiteral("buchungen.xls"));
}
BENCHMARK(BM_WorkbookXls100kBookings)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
