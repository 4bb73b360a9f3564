// Speed of the booking processor on a large direct-debit import: 100,000 debits of 10,000
// debtors, each debtor with a series mandate already stored, processed with mandates looked up
// by the debtor's IBAN (the mandate store reads the creditor's mandates once per pass).
#include "payments/records/TAccountData.h"
#include "payments/records/TCurrentAccount.h"
#include "payments/records/TDullSettingsaccountData.h"
#include "payments/records/TGlobalOptions.h"
#include "payments/records/TMemoryAccountStore.h"
#include "payments/records/TProcessingSettings.h"
#include "payments/records/TRecordClock.h"
#include "payments/records/TSmartBookingData.h"
#include "payments/rules/TBookingProcessor.h"
#include "payments/rules/TMandateManager.h"
#include "payments/storage/TDatabaseConnection.h"
#include "payments/storage/TDatamod.h"
#include "payments/storage/TQuorSqlQuery.h"
#include "payments/storage/TStorageDB.h"
#include "payments/storage/TStorageOptions.h"
#include "payments/storage/TTransactionGuard.h"
#include "payments/storage/TUpdateDB.h"

#include "bench/BenchApplication.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
// With cDebtors, each debtor gets cDebits / cDebtors = 10 debits, since debit i goes to party i %
// cDebtors.
constexpr int cDebits = 100000;
constexpr int cDebtors = 10000;
// The same creditor ID goes into the storage options, every mandate row and the own account, so
// the stored mandates belong to the account that raises the debits.
const char* const cCreditor = "DE98ZZZ09999999999";

// A German IBAN of bank code 12030000 with the check digits computed.
QString DebtorIBAN(int pNumber)
{
    // Bank code plus the ten-digit account number pNumber + 1000000, for example 0 →
    // 120300000001000000.
    const QString bban = QStringLiteral("12030000") +
                         QStringLiteral("%1").arg(pNumber + 1000000, 10, 10, QChar(u'0'));
    int remainder = 0;
    // The mod-97 check of ISO 13616 takes "DE00" as 131400 after the BBAN and folds one digit at a
    // time, so the number never overflows an int. 98 minus the remainder always gives two digits,
    // from 02 to 98.
    for (const QChar c : bban + QStringLiteral("131400"))
        remainder = (remainder * 10 + c.digitValue()) % 97;
    return QStringLiteral("DE%1").arg(98 - remainder, 2, 10, QChar(u'0')) + bban;
}

// A debtor whose IBAN is DebtorIBAN(pNumber), the same IBAN as the stored mandate of that number.
class TBenchParty : public TAccountData
{
public:
    explicit TBenchParty(int pNumber)
    {
        fName = QStringLiteral("Mitglied %1").arg(pNumber);
        fIBAN = DebtorIBAN(pNumber);
        fBIC = QStringLiteral("BYLADEM1001");
        fBLZ = QStringLiteral("12030000");
        // The unpadded account number, for example 1000000 for debtor 0, is the same value the
        // BBAN holds zero-padded.
        fKTO = QString::number(pNumber + 1000000);
        fBankName = QStringLiteral("Deutsche Kreditbank");
        fIsValidSEPA = true;
        fIsValidDTA = true;
        // Called last, after every field is set, so the party starts with no errors recorded.
        ClearErrors();
    }
};

// Everything before the timed loop is built once per run of this benchmark and is not measured.
void BM_ProcessDebitsAgainstStoredMandates(benchmark::State& state)
{
    EnsureApplication();
    const TDateTime now = EncodeDateTime(2026, 12, 14, 10, 15, 0, 0);
    TRecordClock::SetNow([now] { return now; });

    // Lives until the function returns, so the database file goes with it after teardown.
    QTemporaryDir folder;
    {
        TDatabaseConnection connection(folder.path() + QStringLiteral("/legaro.db"));
        TUpdateDB().Execute(connection.Database());
    }
    // A plain option set of its own: the default one reads the program's options file.
    auto options = std::make_shared<TStorageOptions>();
    TStorageOptions::Install(options);
    options->SetDBPath(folder.path());
    options->SetCurrentCreditorID(QString::fromLatin1(cCreditor));
    TDatamod& datamod = TDatamod::GetInstance();
    // Opened after the options are installed, so the connection uses the temporary folder.
    datamod.OpenConnection();
    {
        TTransactionGuard transaction(datamod.Connection(), QStringLiteral("bench mandates"));
        TQuorSqlQuery insert(datamod.Connection(),
                             QStringLiteral("INSERT INTO Mandates(creditor_id, iban, mandate_ref, "
                                            "multi, grant_date, frst_date, expiry_date) VALUES "
                                            "(:creditor_id, :iban, :mandate_ref, 1, :grant_date, "
                                            ":frst_date, :expiry_date)"));
        // One series mandate (multi = 1) per debtor, so each debit's IBAN matches exactly one
        // stored mandate of the creditor.
        for (int i = 0; i < cDebtors; ++i)
        {
            insert.Bind({{QStringLiteral(":creditor_id"), QString::fromLatin1(cCreditor)},
                         {QStringLiteral(":iban"), DebtorIBAN(i)},
                         {QStringLiteral(":mandate_ref"), QStringLiteral("MITGLIED-%1").arg(i)},
                         {QStringLiteral(":grant_date"), QDate(2025, 1, 2)},
                         {QStringLiteral(":frst_date"), QDate(2025, 2, 3)},
                         {QStringLiteral(":expiry_date"), QDate(2028, 2, 3)}});
            insert.Exec();
        }
        transaction.Commit();
    }

    auto own = std::make_shared<TDullSettingsaccountData>();
    own->SetAccountName(QStringLiteral("Verein"));
    own->SetName(QStringLiteral("Sportverein 1890 e.V."));
    own->SetIBAN(QStringLiteral("DE89370400440532013000"));
    own->SetBIC(QStringLiteral("COBADEFFXXX"));
    own->SetCreditorID(QString::fromLatin1(cCreditor));
    own->SetDebitType(2);
    own->SetConvertToIBAN(true);
    own->SetPAINVersion(ss00100303);
    // The account store holds only the own account and nothing is read from the database.
    auto store = std::make_shared<TMemoryAccountStore>();
    store->Add(own);
    SetAccountStore(store);
    TGlobalOptions::GetInstance()->SetKontoAktuell(own->GetAccountName());
    // Builds the current account here so the first timed debit does not pay for it.
    TCurrentAccount::GetInstance();

    std::vector<std::shared_ptr<IAccountData>> parties;
    for (int i = 0; i < cDebtors; ++i)
        parties.push_back(std::make_shared<TBenchParty>(i));
    std::vector<std::shared_ptr<IBookingData>> debits;
    debits.reserve(cDebits);
    for (int i = 0; i < cDebits; ++i)
    {
        auto debit = std::make_shared<TSmartBookingData>();
        // Amounts run from 1500 to 1599 cents. The date and text are the same for every debit, and
        // the reference BEITRAG-i is unique to each.
        debit->FillRawData(own, parties[i % cDebtors], Currency::FromCents(1500 + i % 100),
                           EncodeDate(2027, 1, 15), QStringLiteral("Beitrag Januar 2027"), btDebit,
                           nullptr, QStringLiteral("BEITRAG-%1").arg(i), false, QStringList());
        debits.push_back(debit);
    }

    auto settings = std::make_shared<TBookingSettings>();
    settings->SetAbortOnErrors(false);
    settings->SetMandateHandling(mhFindOrInsert);
    settings->SetMultiMandate(true);
    // One processor is reused. For each debit FillRawData then Process runs, and the output is
    // kept from being optimised away.
    TBookingProcessor processor;
    for (auto _ : state)
    {
        for (const auto& debit : debits)
        {
            processor.FillRawData(debit, settings);
            processor.Process();
            benchmark::DoNotOptimize(processor.GetOutput());
        }
        state.PauseTiming();
        // Empties the mandate cache outside the timing, so the next pass reads the creditor's
        // mandates again.
        TMandateManager::GetInstance({})->DeleteCache();
        state.ResumeTiming();
    }
    // Reports debits per second: iterations × 100,000.
    state.SetItemsProcessed(state.iterations() * cDebits);

    // Destroys the singletons this benchmark used and clears the clock, so later benchmarks do not
    // inherit them.
    TMandateManager::DestroyInstance();
    TCurrentAccount::DestroyInstance();
    SetAccountStore(nullptr);
    TGlobalOptions::DestroyInstance();
    TStorageDB::DestroyInstance();
    TDatamod::DestroyInstance();
    TStorageOptions::Reset();
    TRecordClock::SetNow({});
}
BENCHMARK(BM_ProcessDebitsAgainstStoredMandates)->Unit(benchmark::kMillisecond);
} // namespace
