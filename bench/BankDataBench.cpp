// Speed of the bank directory: turning the component's whole bank list into the in-memory list,
// and lookups by bank code, BIC and card number through the loaded directory.
#include "payments/rules/IBankInfoOnline.h"
#include "payments/rules/TBankData.h"
#include "payments/rules/TBankDataTable.h"
#include "platform/bac/bankinfo/CoBlzInfo.h"
#include "platform/bac/bankinfo/IBACBankInfo.h"
#include "platform/bac/bankinfo/TBankDirectory.h"

#include <QThread>

#include <benchmark/benchmark.h>

namespace
{
std::shared_ptr<const TBankDirectory> Directory()
{
    static const auto directory =
        TBankDirectory::LoadFromFile(QStringLiteral(REMITRA_BANKDATA_FILE));
    return directory;
}

// Every run asks a new component object, so the whole list is built anew as on the first use.
void UseFreshComponent()
{
    TBankData::Shutdown();
    TBankData::SetBankInfoFactory([] { return CoBlzInfo::Create(Directory()); });
}

// The whole load: the component's list as XML, then the indexed in-memory list.
void BM_LoadWholeBankData(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        UseFreshComponent();
        TBankData data;
        state.ResumeTiming();
        data.LoadBankDataFromXML(data.GetXMLBankInformation());
    }
    TBankData::Shutdown();
}
BENCHMARK(BM_LoadWholeBankData)->Unit(benchmark::kMillisecond);

// Only the part the loader thread does.
void BM_BankDataTableFromXML(benchmark::State& state)
{
    UseFreshComponent();
    const QString xml = TBankData().GetXMLBankInformation();
    for (auto _ : state)
        benchmark::DoNotOptimize(TBankDataTable::FromXML(xml));
    state.counters["banks"] = double(TBankDataTable::FromXML(xml)->Rows().size());
    TBankData::Shutdown();
}
BENCHMARK(BM_BankDataTableFromXML)->Unit(benchmark::kMillisecond);

// The directory after the loader has finished.
std::shared_ptr<IBankData> LoadedDirectory()
{
    UseFreshComponent();
    const std::shared_ptr<IBankData> first = TBankData::GetInstance();
    std::shared_ptr<IBankData> current = first;
    while (current == first)
    {
        QThread::msleep(1);
        current = TBankData::GetInstance();
    }
    return current;
}

template <typename TKey>
void RunLookups(benchmark::State& state, TKey pKeyOf,
                const std::function<void(IBankData&, const QString&)>& pLookup)
{
    const std::shared_ptr<IBankData> data = LoadedDirectory();
    QStringList keys;
    for (const TBankRecord& bank : Directory()->Banks())
        if (const QString key = pKeyOf(bank); !key.isEmpty())
            keys << key;
    qsizetype i = 0;
    for (auto _ : state)
        pLookup(*data, keys[i++ % keys.size()]);
    TBankData::Shutdown();
}

void BM_BankDataByBLZ(benchmark::State& state)
{
    RunLookups(
        state, [](const TBankRecord& pBank) { return pBank.BLZ; },
        [](IBankData& pData, const QString& pKey) {
            benchmark::DoNotOptimize(pData.GetInfomationForBLZ(pKey));
        });
}
BENCHMARK(BM_BankDataByBLZ);

void BM_BankDataByBIC(benchmark::State& state)
{
    RunLookups(
        state, [](const TBankRecord& pBank) { return pBank.BIC; },
        [](IBankData& pData, const QString& pKey) {
            benchmark::DoNotOptimize(pData.GetInfomationForBIC(pKey));
        });
}
BENCHMARK(BM_BankDataByBIC);

void BM_BankDataFindBICForIBAN(benchmark::State& state)
{
    RunLookups(
        state,
        [](const TBankRecord& pBank) {
            return QStringLiteral("DE00 %1 %2 0000 0000 00")
                .arg(pBank.BLZ.left(4), pBank.BLZ.mid(4));
        },
        [](IBankData& pData, const QString& pKey) {
            benchmark::DoNotOptimize(pData.FindBIC(pKey));
        });
}
BENCHMARK(BM_BankDataFindBICForIBAN);

void BM_BankDataByPAN(benchmark::State& state)
{
    RunLookups(
        state, [](const TBankRecord& pBank) { return pBank.PAN; },
        [](IBankData& pData, const QString& pKey) {
            QString blz, bic, name;
            benchmark::DoNotOptimize(pData.GetBankDataForPAN(pKey, blz, bic, name));
        });
}
BENCHMARK(BM_BankDataByPAN);
} // namespace
