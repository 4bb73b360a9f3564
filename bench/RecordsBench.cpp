// Speed of the records' IBAN field rule over a large import: the check as it stands and the
// repairing normaliser that imports call for every account-number text. Both go through the bank
// directory to the banking component, as in the program.
#include "payments/records/TBaseData.h"
#include "payments/rules/TBankData.h"
#include "platform/bac/bankinfo/CoBlzInfo.h"
#include "platform/bac/bankinfo/TBankDirectory.h"
#include "platform/bac/bankinfo/TIbanRules.h"

#include <QThread>

#include <benchmark/benchmark.h>

#include <random>

namespace
{
// 100,000 IBANs as an import brings them: mostly German, some foreign, one in ten corrupted by a
// changed character.
QStringList MakeImportIBANs()
{
    static const char* const foreign[] = {
        "AT611904300234573201",        "CH9300762011623852957", "FR1420041010050500013M02606",
        "GB29NWBK60161331926819",      "NL91ABNA0417164300",    "ES9121000418450200051332",
        "IT60X0542811101000000123456", "BE68539007547034",      "PL61109010140000071219812874",
        "DK5000400440116243"};
    std::mt19937 random(4712);
    QStringList ibans;
    ibans.reserve(100000);
    for (int i = 0; i < 100000; ++i)
    {
        QString iban;
        if (i % 5 == 0)
            iban = QString::fromLatin1(foreign[random() % std::size(foreign)]);
        else
            iban = TIbanRules::GenerateGermanIBAN(QString::number(10000000 + random() % 80000000),
                                                  QString::number(random() % 10000000000ULL));
        if (i % 10 == 3)
        {
            const qsizetype pos = 4 + random() % (iban.size() - 4);
            iban[pos] = QChar(iban[pos] == u'7' ? u'8' : u'7');
        }
        ibans.append(iban);
    }
    return ibans;
}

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
