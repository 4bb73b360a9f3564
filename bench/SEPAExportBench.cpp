// Speed and peak memory of the SEPA export of 100,000 open bookings: one pain.001.001.03
// transfer file, and pain.008 debits split into the three sequence files, each with the marking
// of the written bookings (here a no-op that receives the ids). The bookings are built once,
// outside the timing. "peak_MB" is the process's peak resident set after the run (VmHWM), which
// includes the bookings themselves; "bookings_MB" is the peak before the first export.

#include "files/export/TExportSEPAManager.h"
#include "tests/files/sepa/SEPATestRecords.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace
{
constexpr int Bookings = 100000;

double PeakMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

TExportSEPAManager::TBookingList MakeBookings(bool pDebit)
{
    TExportSEPAManager::TBookingList list;
    auto used = std::make_shared<TTestMandate>(QStringLiteral("M-USED"), mtRecurrent);
    used->SetFirstDateForTest(EncodeDate(2029, 1, 2));
    for (int i = 0; i < Bookings; ++i)
    {
        std::shared_ptr<IMandateData> mandate;
        if (pDebit)
        {
            // A third each: one-off, first and recurrent debits.
            if (i % 3 == 0)
                mandate = std::make_shared<TTestMandate>(QStringLiteral("M-%1").arg(i), mtOneOff);
            else if (i % 3 == 1)
                mandate =
                    std::make_shared<TTestMandate>(QStringLiteral("M-%1").arg(i), mtRecurrent);
            else
                mandate = used;
        }
        list.append(std::make_shared<TTestBooking>(i + 1, 100 + i % 5000,
                                                   QStringLiteral("BYLADEM1001"), mandate,
                                                   QStringLiteral("E2E-%1").arg(i + 1)));
    }
    return list;
}

void Export(benchmark::State& pState, bool pDebit)
{
    const TExportSEPAManager::TBookingList bookings = MakeBookings(pDebit);
    const double bookingsPeak = PeakMegabytes();
    QTemporaryDir folder;
    qint64 marked = 0;
    for (auto _ : pState)
    {
        TExportSEPAManager manager(
            std::make_shared<TTestOwnAccount>(ss00100303, QStringLiteral("COBADEFFXXX")));
        manager.SetAsDebit(pDebit);
        manager.SetUseTempFileNames(false);
        manager.SetExecutionDate(QDate::currentDate().addDays(10));
        manager.SetPath(folder.filePath(QStringLiteral("Export.xml")));
        manager.SetMarkAsProcessedHandler(
            [&marked](const QList<int>& pIds) { marked += pIds.size(); });
        if (pDebit)
            manager.SaveFiles(bookings);
        else
            manager.SaveFile(bookings);
        benchmark::DoNotOptimize(manager.ControlSum());
    }
    pState.counters["marked"] = double(marked) / double(pState.iterations());
    pState.counters["bookings_MB"] = bookingsPeak;
    pState.counters["peak_MB"] = PeakMegabytes();
}

void BM_ExportTransfers100k(benchmark::State& pState)
{
    Export(pState, false);
}

void BM_ExportDebitsSplit100k(benchmark::State& pState)
{
    Export(pState, true);
}
} // namespace

BENCHMARK(BM_ExportTransfers100k)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ExportDebitsSplit100k)->Unit(benchmark::kMillisecond)->Iterations(3);
