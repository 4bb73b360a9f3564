// Speed of a table import: a CSV of 100,000 transfers, as an accounting program exports them, is
// recognised by its column titles, every row checked, processed and stored in the application
// database, through the same starter the wizard and the command line use.
#include "core/cmdline/TProcessParameters.h"
#include "files/import/TImportSettings.h"
#include "files/import/TImportStarter.h"
#include "payments/records/IAccountStore.h"
#include "payments/records/TCurrentAccount.h"
#include "payments/records/TDullSettingsaccountData.h"
#include "payments/records/TGlobalOptions.h"
#include "payments/records/TRecordClock.h"
#include "payments/rules/TBankData.h"
#include "payments/rules/TMandateManager.h"
#include "payments/storage/TDatabaseConnection.h"
#include "payments/storage/TDatamod.h"
#include "payments/storage/TGlobalStorageOptions.h"
#include "payments/storage/TQuorSqlQuery.h"
#include "payments/storage/TStorageAccountStore.h"
#include "payments/storage/TStorageDB.h"
#include "payments/storage/TStorageOptions.h"
#include "payments/storage/TUpdateDB.h"
#include "platform/bac/bankinfo/CoBlzInfo.h"
#include "platform/bac/bankinfo/TBankDirectory.h"
#include "platform/bac/bankinfo/TIbanRules.h"

#include "bench/BenchApplication.h"

#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <random>

namespace
{
constexpr int cRows = 100000;

// German semicolon-separated rows with IBANs of real banks, amounts "1.234,56" and dates
// "03.04.2027", written as Windows-1252 as such programs do.
void WriteTransfers(const QString& pPath, const std::shared_ptr<const TBankDirectory>& pDirectory)
{
    QList<TBankRecord> banks;
    for (const TBankRecord& bank : pDirectory->Banks())
        if (!bank.BIC.isEmpty())
            banks.append(bank);
    std::mt19937 random(4713);
    QByteArray text =
        "Name;Vorname;IBAN;BIC;Betrag;Datum;Verwendungszweck 1;Verwendungszweck 2\r\n";
    text.reserve(cRows * 120);
    for (int i = 0; i < cRows; ++i)
    {
        const TBankRecord& bank = banks.at(int(random() % banks.size()));
        const QString iban = TIbanRules::GenerateGermanIBAN(
            bank.BLZ, QString::number(1000 + random() % 9999999000ULL));
        const int cents = 100 + int(random() % 500000);
        text += QStringLiteral("M\xfcller %1;Anna;%2;%3;%4,%5;03.04.2027;Rechnung %1;Kunde %6\r\n")
                    .arg(i)
                    .arg(iban, bank.BIC)
                    .arg(cents / 100)
                    .arg(cents % 100, 2, 10, QChar(u'0'))
                    .arg(i % 977)
                    .toLatin1();
    }
    QFile file(pPath);
    if (file.open(QIODevice::WriteOnly))
        file.write(text);
}

void BM_ImportCSVTransfers(benchmark::State& state)
{
    EnsureApplication();
    // The program options are made afresh and never written: the benchmark runs in the user's
    // own HOME.
    TProcessParameters::Set({QStringLiteral("remitra"), QStringLiteral("/ForgetSettings")});
    const TDateTime now = EncodeDateTime(2026, 12, 14, 10, 15, 0, 0);
    TRecordClock::SetNow([now] { return now; });
    const auto directory = TBankDirectory::LoadFromFile(QStringLiteral(REMITRA_BANKDATA_FILE));
    TBankData::Shutdown();
    TBankData::SetBankInfoFactory([directory] { return CoBlzInfo::Create(directory); });
    const std::shared_ptr<IBankData> first = TBankData::GetInstance();
    while (TBankData::GetInstance() == first)
        QThread::msleep(1);

    QTemporaryDir folder;
    {
        TDatabaseConnection connection(folder.path() + QStringLiteral("/legaro.db"));
        TUpdateDB().Execute(connection.Database());
    }
    TStorageOptions::Install(std::make_shared<TGlobalStorageOptions>());
    TStorageOptions::Get()->SetDBPath(folder.path());
    TDatamod& datamod = TDatamod::GetInstance();
    datamod.OpenConnection();

    auto own = std::make_shared<TDullSettingsaccountData>();
    own->SetAccountName(QStringLiteral("Verein"));
    own->SetName(QStringLiteral("Sportverein 1890 e.V."));
    own->SetIBAN(QStringLiteral("DE89370400440532013000"));
    own->SetBIC(QStringLiteral("COBADEFFXXX"));
    own->SetDebitType(2);
    own->SetCreditorID(QStringLiteral("DE98ZZZ09999999999"));
    own->SetConvertToIBAN(true);
    own->SetPAINVersion(ss00100303);
    TStorageDB::GetInstance()->InsertAccount(own);
    SetAccountStore(std::make_shared<TStorageAccountStore>());
    TGlobalOptions::GetInstance()->SetKontoAktuell(own->GetAccountName());

    const QString csv = folder.path() + QStringLiteral("/ueberweisungen.csv");
    WriteTransfers(csv, directory);

    for (auto _ : state)
    {
        state.PauseTiming();
        TQuorSqlQuery::Execute(datamod.Connection(), QStringLiteral("DELETE FROM Buchungen"));
        TQuorSqlQuery::Execute(datamod.Connection(), QStringLiteral("DELETE FROM Imports"));
        auto settings = std::make_shared<TImportSettings>();
        settings->SetFileType(ftFile);
        settings->SetFilePath(csv);
        settings->SetSelectedAccount(own->GetAccountName());
        state.ResumeTiming();

        TImportStarter starter(settings);
        if (!starter.StartImport())
            state.SkipWithError("the import failed");
    }
    const int stored = TQuorSqlQuery::SelectValue(datamod.Connection(),
                                                  QStringLiteral("SELECT COUNT(*) FROM Buchungen"))
                           .toInt();
    if (stored != cRows)
        state.SkipWithError("not every row was stored");
    state.SetItemsProcessed(state.iterations() * cRows);

    TMandateManager::DestroyInstance();
    TCurrentAccount::DestroyInstance();
    SetAccountStore(nullptr);
    TStorageDB::DestroyInstance();
    TDatamod::DestroyInstance();
    TGlobalOptions::DestroyInstance();
    TStorageOptions::Reset();
    TBankData::Shutdown();
    TBankData::SetBankInfoFactory({});
    TRecordClock::SetNow({});
    TProcessParameters::Reset();
}
BENCHMARK(BM_ImportCSVTransfers)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace
