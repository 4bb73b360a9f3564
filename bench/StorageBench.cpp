// Speed of saving a large import: 100,000 bookings stored through the storage layer in one
// transaction, each with its own and the other party's account and four purpose lines.
#include "payments/records/TAccountData.h"
#include "payments/records/TBookingData.h"
#include "payments/records/TCreditorAccountData.h"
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
// Built once before timing and inserted in full in every timed round; the items-processed counter
// multiplies by it.
constexpr int cBookings = 100000;

// A single instance of this account is made and shared by every booking.
class TBenchOwnAccount : public TCreditorAccountData
{
public:
    TBenchOwnAccount()
    {
        fName = QStringLiteral("Musterfirma GmbH");
        fIBAN = QStringLiteral("DE89370400440532013000");
        fDebitType = 2;
    }
};

// Each booking gets its own party; the parties differ only in the number in the name.
class TBenchParty : public TAccountData
{
public:
    explicit TBenchParty(int pNumber)
    {
        fName = QStringLiteral("Kunde Nummer %1").arg(pNumber);
        fIBAN = QStringLiteral("DE02120300000000202051");
        fBIC = QStringLiteral("BYLADEM1001");
        fBankName = QStringLiteral("Deutsche Kreditbank");
        fIsValidSEPA = true;
        fIsValidDTA = true;
    }
};

class TBenchBooking : public TBookingData
{
public:
    TBenchBooking(int pNumber, std::shared_ptr<ICreditorAccountData> pOwn)
    {
        fBookingType = btTransfer;
        // Amounts cycle through 1000 to 5999 cents. For example, booking 12345 gives 12345 % 5000
        // = 2345, plus 1000, which is 3345 cents.
        fAmount = Currency::FromCents(1000 + pNumber % 5000);
        // Every booking gets the same execution date value.
        fExecutionDate = 46387.0;
        fEndToEndId = QStringLiteral("E2E-%1").arg(pNumber);
        fModality = QStringLiteral("SEPA-Datei");
        fOwnAccount = std::move(pOwn);
        fOtherAccount = std::make_shared<TBenchParty>(pNumber);
        // Four purpose lines, two of them depending on the number; booking 3 gets "Rechnung 3" and
        // "Kundennummer 21".
        fPurposeDTA = {QStringLiteral("Rechnung %1").arg(pNumber), QStringLiteral("vom 01.12.2026"),
                       QStringLiteral("Kundennummer %1").arg(pNumber * 7),
                       QStringLiteral("Vielen Dank")};
    }
};

void BM_StorageSave100000Bookings(benchmark::State& state)
{
    EnsureApplication();
    // The database lives in this folder for the whole benchmark, and the folder is removed when it
    // goes out of scope at the end.
    QTemporaryDir folder;
    {
        // The inner block ends this connection before the data module opens its own at the path
        // set in the options.
        TDatabaseConnection connection(folder.path() + QStringLiteral("/legaro.db"));
        TUpdateDB().Execute(connection.Database());
        TQuorSqlQuery::Execute(connection.Database(),
                               QStringLiteral("INSERT INTO Kontos(Konto, Nr, ZentralBank) "
                                              "VALUES ('Konto 1', 2, 0)"));
    }
    // Fresh options are installed for this run. They, the storage instance and the data module are
    // all released again after the last round.
    TStorageOptions::Install(std::make_shared<TStorageOptions>());
    TStorageOptions::Get()->SetDBPath(folder.path());
    TDatamod& datamod = TDatamod::GetInstance();
    datamod.OpenConnection();

    const auto own = std::make_shared<TBenchOwnAccount>();
    std::vector<std::shared_ptr<IBookingData>> bookings;
    bookings.reserve(cBookings);
    // All bookings are constructed before the timing loop, so building them is not measured.
    for (int i = 0; i < cBookings; ++i)
        bookings.push_back(std::make_shared<TBenchBooking>(i, own));

    for (auto _ : state)
    {
        // One transaction per round: all 100,000 inserts are committed together.
        TTransactionGuard transaction(datamod.Connection(), QStringLiteral("bench"));
        for (const auto& booking : bookings)
            TStorageDB::GetInstance()->InsertBooking(booking);
        transaction.Commit();

        // The bookings table is emptied outside the timing, so every round inserts into an empty
        // table.
        state.PauseTiming();
        TQuorSqlQuery::Execute(datamod.Connection(), QStringLiteral("DELETE FROM Buchungen"));
        state.ResumeTiming();
    }
    // This lets the report show bookings per second rather than only time per round.
    state.SetItemsProcessed(state.iterations() * cBookings);
    TStorageDB::DestroyInstance();
    TDatamod::DestroyInstance();
    TStorageOptions::Reset();
}
BENCHMARK(BM_StorageSave100000Bookings)->Unit(benchmark::kMillisecond);
} // namespace
