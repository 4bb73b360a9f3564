// Speed of the automatic correction of all open bookings: 10,000 transfers as a careless import
// leaves them (account number and bank code where the IBAN belongs, or an IBAN without its BIC,
// and execution dates in the past) are checked by the booking rules and every change is stored in
// one transaction, as the main window's "Alle automatisch korrigieren" does once the user has
// confirmed the changes. The target is 2 s for the whole run.
#include "files/banking/TBankingOnline.h"
#include "payments/records/TCurrentAccount.h"
#include "payments/rules/IBankingBridge.h"
#include "payments/storage/TBookingAutocorrection.h"
#include "payments/storage/TQuorSqlQuery.h"
#include "payments/storage/TRecordSet.h"
#include "payments/storage/TTransactionGuard.h"
#include "platform/bac/bankinfo/TBankDirectory.h"
#include "platform/bac/bankinfo/TIbanRules.h"

#include "bench/BenchDatabase.h"


#include <benchmark/benchmark.h>

#include <random>

namespace
{
constexpr int cBookings = 10000;

// The faulty bookings, written afresh before every run.
void InsertFaultyBookings(const QSqlDatabase& pDb, const QString& pAccount,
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
        insert.Bind({{QStringLiteral("konto"), pAccount},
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
    const TBenchDatabase world;
    // The program's own bridge derives bank code and account number from an IBAN and finds the
    // BIC in the bank directory.
    SetBankingBridge(GetBankingOnline());
    const QSqlDatabase connection = world.Connection();

    TRecordSet bookings(connection);
    bookings.SetCommandText(
        QStringLiteral("SELECT * FROM Buchungen WHERE KontoID = :konto AND Offen = 1"),
        {{QStringLiteral("konto"), world.OwnAccount()->GetAccountName()}});
    bookings.SetUpdateTable(QStringLiteral("Buchungen"));
    int changed = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        InsertFaultyBookings(connection, world.OwnAccount()->GetAccountName(), world.Directory());
        bookings.Close();
        bookings.Open();
        state.ResumeTiming();

        TTransactionGuard transaction(connection, QStringLiteral("bench correction"));
        const TBookingAutocorrection correction(TCurrentAccount::GetInstance());
        const QList<TBookingCorrection> corrections = correction.CheckAll(bookings);
        changed = TBookingAutocorrection::Apply(connection, corrections);
        transaction.Commit();
    }
    if (changed != cBookings)
        state.SkipWithError(QStringLiteral("only %1 bookings were corrected")
                                .arg(changed)
                                .toLatin1()
                                .constData());
    state.SetItemsProcessed(state.iterations() * cBookings);

    bookings.Close();
    SetBankingBridge(nullptr);
}
BENCHMARK(BM_AutocorrectAllOpenBookings)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace
