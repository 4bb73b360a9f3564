// Speed of the bank information: the IBAN check over a large import, loading the whole bank
// directory, and lookups by bank code, BIC and card number.
#include "bench/ImportIBANs.h"
#include "platform/bac/bankinfo/CoBlzInfo.h"
#include "platform/bac/bankinfo/IBACBankInfo.h"
#include "platform/bac/bankinfo/TBankDirectory.h"
#include "platform/bac/bankinfo/TIbanRules.h"

#include <benchmark/benchmark.h>

#include <random>

namespace
{
const QString& BankDataFile()
{
    static const QString path = QStringLiteral(REMITRA_BANKDATA_FILE);
    return path;
}

void BM_ValidateIBANs(benchmark::State& state)
{
    const QStringList ibans = MakeImportIBANs();
    int valid = 0;
    for (auto _ : state)
    {
        valid = 0;
        for (const QString& iban : ibans)
            valid += TIbanRules::IsValid(iban) ? 1 : 0;
        benchmark::DoNotOptimize(valid);
    }
    state.counters["valid"] = valid;
    state.SetItemsProcessed(state.iterations() * ibans.size());
}
BENCHMARK(BM_ValidateIBANs)->Unit(benchmark::kMillisecond);

void BM_LoadBankDirectory(benchmark::State& state)
{
    for (auto _ : state)
    {
        const auto directory = TBankDirectory::LoadFromFile(BankDataFile());
        benchmark::DoNotOptimize(directory->Banks().size());
    }
}
BENCHMARK(BM_LoadBankDirectory)->Unit(benchmark::kMillisecond);

// What the directory does on its first use: the whole list as XML.
void BM_WholeListXML(benchmark::State& state)
{
    const auto directory = TBankDirectory::LoadFromFile(BankDataFile());
    for (auto _ : state)
    {
        const auto info = CoBlzInfo::Create(directory);
        benchmark::DoNotOptimize(info->QueryBanksXML(QStringLiteral("/*")).size());
    }
}
BENCHMARK(BM_WholeListXML)->Unit(benchmark::kMillisecond);

// Lookups of every bank in turn, so that the cost per lookup shows whether it is a hash lookup.
void BM_LookupByBLZ(benchmark::State& state)
{
    const auto directory = TBankDirectory::LoadFromFile(BankDataFile());
    QStringList keys;
    for (const TBankRecord& bank : directory->Banks())
        keys << bank.BLZ;
    qsizetype i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(directory->FindByBLZ(keys[i++ % keys.size()]));
}
BENCHMARK(BM_LookupByBLZ);

void BM_LookupByBIC(benchmark::State& state)
{
    const auto directory = TBankDirectory::LoadFromFile(BankDataFile());
    QStringList keys;
    for (const TBankRecord& bank : directory->Banks())
        if (!bank.BIC.isEmpty())
            keys << bank.BIC;
    qsizetype i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(directory->IndexesByBIC(keys[i++ % keys.size()]));
}
BENCHMARK(BM_LookupByBIC);

void BM_LookupByPAN(benchmark::State& state)
{
    const auto directory = TBankDirectory::LoadFromFile(BankDataFile());
    QStringList keys;
    for (const TBankRecord& bank : directory->Banks())
        if (!bank.PAN.isEmpty())
            keys << bank.PAN;
    qsizetype i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(directory->IndexesByPAN(keys[i++ % keys.size()]));
}
BENCHMARK(BM_LookupByPAN);

// The component's answer to the directory's BIC query, XML included.
void BM_QueryBanksXMLByBIC(benchmark::State& state)
{
    const auto directory = TBankDirectory::LoadFromFile(BankDataFile());
    const auto info = CoBlzInfo::Create(directory);
    QStringList queries;
    for (const TBankRecord& bank : directory->Banks())
        if (!bank.BIC.isEmpty())
            queries << QStringLiteral("//BANK[BIC=\"%1\"]").arg(bank.BIC);
    qsizetype i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(info->QueryBanksXML(queries[i++ % queries.size()]));
}
BENCHMARK(BM_QueryBanksXMLByBIC);
} // namespace
