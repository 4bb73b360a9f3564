// Speed of the automatic correction of all open bookings: 10,000 transfers as a careless import
// leaves them (account number and bank code where the IBAN belongs, or an IBAN without its BIC,
// and execution dates in the past) are checked by the booking rules and every change is stored in
// one transaction, as the main window's "Alle automatisch korrigieren" does once the user has
// confirmed the changes. The target is 2 s for the whole run.
#include "core/cmdline/TProcessParameters.h"
#include "files/banking/TBankingOnline.h"
#include "payments/records/IAccountStore.h"
#include "payments/records/TCurrentAccount.h"
#include "payments/records/TDullSettingsaccountData.h"
#include "payments/records/TGlobalOptions.h"
#include "payments/records/TRecordClock.h"
#include "payments/rules/IBankingBridge.h"
#include "payments/rules/TBankData.h"
#include "payments/rules/TMandateManager.h"
#include "payments/storage/TBookingAutocorrection.h"
#include "payments/storage/TDatabaseConnection.h"
#include "payments/storage/TDatamod.h"
#include "payments/storage/TGlobalStorageOptions.h"
#include "payments/storage/TQuorSqlQuery.h"
#include "payments/storage/TRecordSet.h"
#include "payments/storage/TStorageAccountStore.h"
#include "payments/storage/TStorageDB.h"
#include "payments/storage/TStorageOptions.h"
#include "payments/storage/TTransactionGuard.h"
#include "payments/storage/TUpdateDB.h"
#include "platform/bac/bankinfo/CoBlzInfo.h"
#include "platform/bac/bankinfo/TBankDirectory.h"
#include "platform/bac/bankinfo/TIbanRules.h"

#include "bench/BenchApplication.h"

#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <random>

namespace
{
constexpr int cBookings = 10000;
const char* const cAccount = "Verein";

// The faulty bookings, written afresh before every run.
void InsertFaultyBookings(const QSqlDatabase& pDb,
                          const std::shared_ptr<const TBankDirectory>& pDirectory)
{
    QList<TBankRecord> banks;
    // Banks without an account-number check, so that every generated account is a real one
    // and every booking can be repaired.
    for (const TBankRecord& bank : pDirectory->Banks())
        if (!bank.BIC.isEmpty() && bank.CheckMethod == QLatin1String("09"))
            banks.append(bank);
    std::mt19937 random(4711);
    TTransactionGuard transaction(pDb, QStringLiteral("bench bookings"));
    TQuorSqlQuery::Execute(pDb, QStringLiteral("DELETE FROM Buchungen"));
    TQuorSqlQuery insert(
        pDb, QStringLiteral("INSERT INTO Buchungen (KontoID, EmpfaengerName, Betrag, Datum, Offen, "
                            "Ausfuehrungsart, Vorlage, EmpfaengerKtoNr, EmpfaengerBLZ, Lastschrift, "
                            "Zahlungsschluessel, Vwz1) VALUES (:konto, :name, :betrag, :datum, 1, "
                            "'Unbekannt', 0, :kto, :blz, 0, '51000', :vwz1)"));
    for (int i = 0; i < cBookings; ++i)
    {
        const TBankRecord& bank = banks.at(int(random() % banks.size()));
        const QString number = QString::number(1000 + random() % 9999999000ULL);
        // Half carry account number and bank code where the IBAN belongs, half an IBAN without
        // its BIC.
        const bool national = i % 2 == 1;
        const QString account = national ? number : TIbanRules::GenerateGermanIBAN(bank.BLZ, number);
        insert.Bind({{QStringLiteral("konto"), QString::fromLatin1(cAccount)},
                     {QStringLiteral("name"), QStringLiteral("Mitglied %1").arg(i)},
                     {QStringLiteral("betrag"), 150000 + i},
                     {QStringLiteral("datum"), QDate(2026, 12, 1)},
                     {QStringLiteral("kto"), account},
                     {QStringLiteral("blz"), national ? bank.BLZ : QString()},
                     {QStringLiteral("vwz1"), QStringLiteral("Rechnung %1").arg(i)}});
        insert.Exec();
    }
    transaction.Commit();
}

void BM_AutocorrectAllOpenBookings(benchmark::State& state)
{
    EnsureApplication();
    TProcessParameters::Set({QStringLiteral("remitra"), QStringLiteral("/ForgetSettings")});
    const TDateTime now = EncodeDateTime(2026, 12, 14, 10, 15, 0, 0);
    TRecordClock::SetNow([now] { return now; });
    const auto directory = TBankDirectory::LoadFromFile(QStringLiteral(REMITRA_BANKDATA_FILE));
    TBankData::Shutdown();
    TBankData::SetBankInfoFactory([directory] { return CoBlzInfo::Create(directory); });
    const std::shared_ptr<IBankData> first = TBankData::GetInstance();
    while (TBankData::GetInstance() == first)
        QThread::msleep(1);

    // The program's own bridge derives bank code and account number from an IBAN and finds the
    // BIC in the bank directory.
    SetBankingBridge(GetBankingOnline());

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
    own->SetAccountName(QString::fromLatin1(cAccount));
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

    TRecordSet bookings(datamod.Connection());
    bookings.SetCommandText(
        QStringLiteral("SELECT * FROM Buchungen WHERE KontoID = :konto AND Offen = 1"),
        {{QStringLiteral("konto"), QString::fromLatin1(cAccount)}});
    bookings.SetUpdateTable(QStringLiteral("Buchungen"));
    int changed = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        InsertFaultyBookings(datamod.Connection(), directory);
        bookings.Close();
        bookings.Open();
        state.ResumeTiming();

        TTransactionGuard transaction(datamod.Connection(), QStringLiteral("bench correction"));
        const TBookingAutocorrection correction(TCurrentAccount::GetInstance());
        const QList<TBookingCorrection> corrections = correction.CheckAll(bookings);
        changed = TBookingAutocorrection::Apply(datamod.Connection(), corrections);
        transaction.Commit();
    }
    if (changed != cBookings)
        state.SkipWithError(QStringLiteral("only %1 bookings were corrected")
                                .arg(changed)
                                .toLatin1()
                                .constData());
    state.SetItemsProcessed(state.iterations() * cBookings);

    bookings.Close();
    TMandateManager::DestroyInstance();
    TCurrentAccount::DestroyInstance();
    SetAccountStore(nullptr);
    TStorageDB::DestroyInstance();
    TDatamod::DestroyInstance();
    TGlobalOptions::DestroyInstance();
    TStorageOptions::Reset();
    SetBankingBridge(nullptr);
    TBankData::Shutdown();
    TBankData::SetBankInfoFactory({});
    TRecordClock::SetNow({});
    TProcessParameters::Reset();
}
BENCHMARK(BM_AutocorrectAllOpenBookings)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace
