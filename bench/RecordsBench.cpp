// Speed of the records' IBAN field rule over a large import: the check as it stands and the
// repairing normaliser that imports call for every account-number text. Both go through the bank
// directory to the banking component, as in the program.
#include "bench/ImportIBANs.h"
#include "payments/records/TBaseData.h"
#include "payments/rules/TBankData.h"
#include "platform/bac/bankinfo/CoBlzInfo.h"
#include "platform/bac/bankinfo/TBankDirectory.h"

#include <QThread>

#include <benchmark/benchmark.h>

#include <random>

namespace
{
// The bank directory over the generated bank data, once its list has loaded, as the program has
// it a moment after start. The benchmark program has no application object to find the data
// beside it, so the component is given the file the build generates. Started afresh for every
// benchmark, since others shut the directory down.
void UseLoadedBankDirectory()
{
    static const auto directory =
        TBankDirectory::LoadFromFile(QStringLiteral(REMITRA_BANKDATA_FILE));
    TBankData::Shutdown();
    TBankData::SetBankInfoFactory([] { return CoBlzInfo::Create(directory); });
    const std::shared_ptr<IBankData> first = TBankData::GetInstance();
    while (TBankData::GetInstance() == first)
        QThread::msleep(1);
}

void BM_RecordIsValidIBAN(benchmark::State& state)
{
    UseLoadedBankDirectory();
    const QStringList ibans = MakeImportIBANs();
    int valid = 0;
    for (auto _ : state)
    {
        valid = 0;
        for (const QString& iban : ibans)
            valid += TBaseData::IsValidIBAN(iban) ? 1 : 0;
        benchmark::DoNotOptimize(valid);
    }
    state.counters["valid"] = valid;
    state.SetItemsProcessed(state.iterations() * ibans.size());
}
BENCHMARK(BM_RecordIsValidIBAN)->Unit(benchmark::kMillisecond);

void BM_RecordNormalizeIBAN(benchmark::State& state)
{
    UseLoadedBankDirectory();
    const QStringList ibans = MakeImportIBANs();
    int valid = 0;
    QString result;
    for (auto _ : state)
    {
        valid = 0;
        for (const QString& iban : ibans)
            valid += TBaseData::NormalizeIBAN(iban, result) ? 1 : 0;
        benchmark::DoNotOptimize(valid);
    }
    state.counters["valid"] = valid;
    state.SetItemsProcessed(state.iterations() * ibans.size());
}
BENCHMARK(BM_RecordNormalizeIBAN)->Unit(benchmark::kMillisecond);
} // namespace
