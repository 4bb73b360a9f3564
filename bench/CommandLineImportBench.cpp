// The command-line import as a script meets it, timed around the whole process: "/nogui /command
// import /file" of a CSV of 10,000 and of 100,000 valid transfers, due on a Tuesday two weeks
// ahead, into the seeded database. Between runs the imported bookings are deleted again, outside
// the timing. "peak_MB" is the peak resident set of the last run, so the two sizes show whether
// memory grows with the rows; "faults" the fault lines the run wrote. The faulty variant imports
// rows whose IBANs all fail their check: memory and standard error ("stderr_KB") must not grow
// with the faults. The faulty workbook imports an .xlsx whose rows hold only their number in the
// first column under the titles, so that the sheet the reader holds shows in the peak as well; the
// faulty text workbook fills a whole sheet with rows of texts.

#include "payments/records/TGlobalOptions.h"
#include "platform/bac/bankinfo/TBankDirectory.h"
#include "platform/spreadsheet/TWorkbook.h"
#include "platform/spreadsheet/TWorksheet.h"
#include "tests/app/commands/ProgramTestSupport.h"
#include "tests/payments/rules/WorkingDaysAhead.h"

#include "bench/BenchProgram.h"
#include "bench/TransferCSV.h"

#include <QDate>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>

namespace
{
// Writes the source of pRows rows into the folder and returns its path.
using TSourceWriter = std::function<QString(const QString& pFolder, int pRows)>;

void Import(benchmark::State& pState, const TSourceWriter& pWriteSource, bool pFaulty)
{
    const int rows = int(pState.range(0));
    TSeededDatabase database(BenchProgramHome() + QStringLiteral("/import%1").arg(rows));
    database.WriteOptions();
    const QString source = pWriteSource(database.Folder(), rows);
    const QString errors = database.Folder() + QStringLiteral("/stderr.txt");
    TMeasuredRun run;
    for (auto _ : pState)
    {
        database.Execute(QStringLiteral("DELETE FROM Buchungen"));
        run = RunMeasured({"/nogui", "/command", "import", "/file", source}, errors);
        pState.SetIterationTime(run.seconds);
        if (run.exitCode != 0 && !pFaulty)
        {
            pState.SkipWithError(run.standardError.toUtf8().constData());
            break;
        }
    }
    pState.counters["stored"] = database.OpenCount(QStringLiteral("Verein"));
    pState.counters["faults"] = double(std::max<qsizetype>(0, run.standardError.count(u'\n') - 1));
    pState.counters["peak_MB"] = run.peakMegabytes;
    pState.counters["cpu_s"] = run.cpuSeconds;
    pState.SetItemsProcessed(pState.iterations() * rows);
    pState.counters["stderr_KB"] = double(run.standardError.toUtf8().size()) / 1024;
    TGlobalOptions::DestroyInstance();
}

void ImportCSV(benchmark::State& pState, bool pFaulty)
{
    Import(
        pState,
        [pFaulty](const QString& pFolder, int pRows) {
            const QString csv = pFolder + QStringLiteral("/ueberweisungen.csv");
            const QDate due = WorkingDaysAhead(10);
            WriteTransferCSV(csv,
                             *TBankDirectory::LoadFromFile(QStringLiteral(REMITRA_BANKDATA_FILE)),
                             pRows, due.toString(QStringLiteral("dd.MM.yyyy")), pFaulty);
            return csv;
        },
        pFaulty);
}

void BM_CommandLineImportCSV(benchmark::State& pState)
{
    ImportCSV(pState, false);
}

// Every row faulty (an IBAN with wrong check digits): the rows are stored all the same, and memory
// and standard error must not grow with the faults.
void BM_CommandLineImportFaultyCSV(benchmark::State& pState)
{
    ImportCSV(pState, true);
}

// A workbook pName in pFolder: titles, then pRows rows that pFillRow fills (sheet, row from 1).
QString WriteWorkbook(const QString& pFolder, const QString& pName, int pRows,
                      const std::function<void(TWorksheet&, int)>& pFillRow)
{
    const QString path = pFolder + u'/' + pName;
    TWorkbook book;
    book.SetFileName(path);
    book.SetFileVersion(xvExcel2007);
    TWorksheet& sheet = book.Insert(0, QStringLiteral("Tabelle1"));
    sheet.SetText(0, 0, QStringLiteral("Name"));
    sheet.SetText(1, 0, QStringLiteral("IBAN"));
    sheet.SetText(2, 0, QStringLiteral("Betrag"));
    for (int row = 1; row <= pRows; ++row)
        pFillRow(sheet, row);
    book.Write();
    return path;
}

// Titles, then rows that hold only their number in the first column: every row faulty (no IBAN,
// no amount), and the workbook the reader holds is mostly rows of a single cell.
void BM_CommandLineImportFaultyWorkbook(benchmark::State& pState)
{
    Import(
        pState,
        [](const QString& pFolder, int pRows) {
            return WriteWorkbook(
                pFolder, QStringLiteral("ueberweisungen.xlsx"), pRows,
                [](TWorksheet& pSheet, int pRow) { pSheet.SetNumber(0, pRow, pRow + 1); });
        },
        true);
}

// As full as a sheet gets: titles and 1,048,575 rows of texts, a name of its own in each row and
// an IBAN whose check digits fail, so that every row is faulty and the workbook's shared strings
// hold a million names. The reader holds no row of the sheet: memory must stay far below what the
// sheet would take held.
void BM_CommandLineImportFaultyTextWorkbook(benchmark::State& pState)
{
    Import(
        pState,
        [](const QString& pFolder, int pRows) {
            return WriteWorkbook(
                pFolder, QStringLiteral("mitglieder.xlsx"), pRows,
                [](TWorksheet& pSheet, int pRow) {
                    pSheet.SetText(0, pRow, QStringLiteral("Mitglied %1").arg(pRow));
                    pSheet.SetText(1, pRow, QStringLiteral("DE00500105170137075030"));
                    pSheet.SetText(2, pRow, QStringLiteral("12,50"));
                });
        },
        true);
}

// The same for direct debits of one creditor imported as recurrent mandates ("/type debit
// /mandatetype multi"): each row names a mandate of its own; the first half were used before
// (recurrent), the second half are new and stored by the import (first use). Between runs the
// new mandates go again with the bookings. "mandates" counts the stored mandates afterwards.
void BM_CommandLineImportDebits(benchmark::State& pState)
{
    const int rows = int(pState.range(0));
    TSeededDatabase database(BenchProgramHome() + QStringLiteral("/importdebits%1").arg(rows));
    database.WriteOptions();
    const QString csv = database.Folder() + QStringLiteral("/lastschriften.csv");
    const QDate due = WorkingDaysAhead(10);
    const auto mandates =
        WriteDebitCSV(csv, *TBankDirectory::LoadFromFile(QStringLiteral(REMITRA_BANKDATA_FILE)),
                      rows, due.toString(QStringLiteral("dd.MM.yyyy")));
    // A repetition finds the database of the one before: it starts from the same mandates.
    database.Execute(QStringLiteral("DELETE FROM Mandates"));
    database.AddUsedMandates(mandates.mid(0, rows / 2));
    const QString seeded = database.Value(QStringLiteral("SELECT MAX(id) FROM Mandates"));
    const QString errors = database.Folder() + QStringLiteral("/stderr.txt");
    TMeasuredRun run;
    for (auto _ : pState)
    {
        database.Execute(QStringLiteral("DELETE FROM Buchungen"));
        database.Execute(QStringLiteral("DELETE FROM Mandates WHERE id > ") + seeded);
        run = RunMeasured({"/nogui", "/command", "import", "/file", csv, "/type", "debit",
                           "/mandatetype", "multi"},
                          errors);
        pState.SetIterationTime(run.seconds);
        if (run.exitCode != 0)
        {
            pState.SkipWithError(run.standardError.toUtf8().constData());
            break;
        }
    }
    pState.counters["stored"] = database.OpenCount(QStringLiteral("Verein"));
    pState.counters["mandates"] =
        database.Value(QStringLiteral("SELECT COUNT(*) FROM Mandates")).toDouble();
    pState.counters["faults"] = double(std::max<qsizetype>(0, run.standardError.count(u'\n') - 1));
    pState.counters["peak_MB"] = run.peakMegabytes;
    pState.counters["cpu_s"] = run.cpuSeconds;
    pState.SetItemsProcessed(pState.iterations() * rows);
    TGlobalOptions::DestroyInstance();
}
} // namespace

BENCHMARK(BM_CommandLineImportDebits)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK(BM_CommandLineImportCSV)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK(BM_CommandLineImportFaultyCSV)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);
BENCHMARK(BM_CommandLineImportFaultyWorkbook)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);
BENCHMARK(BM_CommandLineImportFaultyTextWorkbook)
    ->Arg(1048575)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);
