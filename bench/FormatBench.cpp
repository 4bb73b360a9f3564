// How long one typical log line takes to format, and a money amount with thousands separators:
// both run for every booking of an export.
#include "core/rtl/Format.h"
#include "core/rtl/FormatSettings.h"

#include <benchmark/benchmark.h>

namespace
{
void BM_FormatLogLine(benchmark::State& pState)
{
    const TFormatSettings settings = TFormatSettings::Invariant();
    const QString format = QStringLiteral("TStorageDB.PostBooking: table %s rejected row %d: %s");
    const QString table = QStringLiteral("Buchungen");
    const QString reason = QStringLiteral("duplicate end-to-end id");
    for (auto _ : pState)
        benchmark::DoNotOptimize(Format(format, {table, 17, reason}, settings));
}
BENCHMARK(BM_FormatLogLine);

void BM_FormatMoney(benchmark::State& pState)
{
    const TFormatSettings settings = TFormatSettings::Invariant();
    const QString format = QStringLiteral("%n");
    const Currency amount = Currency::FromRaw(123456789012);
    for (auto _ : pState)
        benchmark::DoNotOptimize(Format(format, {amount}, settings));
}
BENCHMARK(BM_FormatMoney);
} // namespace
