// Speed of a table import: a CSV of 100,000 transfers, as an accounting program exports them, is
// recognised by its column titles, every row checked, processed and stored in the application
// database, through the same starter the wizard and the command line use.
#include "files/import/TImportSettings.h"
#include "files/import/TImportStarter.h"
#include "payments/storage/TQuorSqlQuery.h"
#include "platform/bac/bankinfo/TBankDirectory.h"
#include "platform/bac/bankinfo/TIbanRules.h"

#include "bench/BenchDatabase.h"

#include <QFile>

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
    const TBenchDatabase world;
    const auto& own = world.OwnAccount();
    const QSqlDatabase connection = world.Connection();

    const QString csv = world.Folder() + QStringLiteral("/ueberweisungen.csv");
    WriteTransfers(csv, world.Directory());

    for (auto _ : state)
    {
        state.PauseTiming();
        TQuorSqlQuery::Execute(connection, QStringLiteral("DELETE FROM Buchungen"));
        TQuorSqlQuery::Execute(connection, QStringLiteral("DELETE FROM Imports"));
        auto settings = std::make_shared<TImportSettings>();
        settings->SetFileType(ftFile);
        settings->SetFilePath(csv);
        settings->SetSelectedAccount(own->GetAccountName());
        state.ResumeTiming();

        TImportStarter starter(settings);
        if (!starter.StartImport())
            state.SkipWithError("the import failed");
    }
    const int stored = TQuorSqlQuery::SelectValue(connection,
                                                  QStringLiteral("SELECT COUNT(*) FROM Buchungen"))
                           .toInt();
    if (stored != cRows)
        state.SkipWithError("not every row was stored");
    state.SetItemsProcessed(state.iterations() * cRows);
}
BENCHMARK(BM_ImportCSVTransfers)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace
