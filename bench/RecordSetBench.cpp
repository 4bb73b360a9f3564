// The open bookings as the main window shows them: a record set over 100,000 bookings is opened
// and walked row by row reading the fields a grid and an export read. The budget is 0.3 s for
// open and walk together.
#include "payments/storage/TDatabaseConnection.h"
#include "payments/storage/TQuorSqlQuery.h"
#include "payments/storage/TRecordSet.h"
#include "payments/storage/TTransactionGuard.h"
#include "payments/storage/TUpdateDB.h"

#include <QDate>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace
{
constexpr int cBookings = 100000;

// Adds the 'Bench' account and 100,000 bookings for it. The bookings go in through one prepared
// statement that is rebound for each row, inside one transaction committed at the end, so the fill
// is not a commit per row.
void FillBookings(const QSqlDatabase& pDatabase)
{
    TQuorSqlQuery::Execute(pDatabase,
                           QStringLiteral("INSERT INTO Kontos (Nr, Konto) VALUES (2, 'Bench')"));
    TTransactionGuard transaction(pDatabase);
    TQuorSqlQuery insert(pDatabase);
    insert.Prepare(QStringLiteral(
        "INSERT INTO Buchungen (KontoID, EmpfaengerName, EmpfaengerKtoNr, EmpfaengerBLZ, Betrag, "
        "Datum, Vwz1, Vwz2, SEPAMandateReference, Zahlungsschluessel) VALUES ('Bench', :name, "
        "'DE02120300000000202051', 'BYLADEM1001', :amount, :date, 'Rechnung', 'Kunde', :ref, "
        "'51000')"));
    for (int i = 0; i < cBookings; ++i)
    {
        // Row i gets the name 'Empfänger i', so ORDER BY EmpfaengerName has real sorting to do.
        // Its amount is i * 100, and its date cycles through 365 days from 1 Jan 2026 (row 366 → 2
        // Jan 2026).
        insert.Bind({{QStringLiteral("name"), QStringLiteral("Empfänger %1").arg(i)},
                     {QStringLiteral("amount"), qint64(i) * 100},
                     {QStringLiteral("date"), QDate(2026, 1, 1).addDays(i % 365)},
                     {QStringLiteral("ref"), QStringLiteral("REF-%1").arg(i)}});
        insert.Exec();
    }
    transaction.Commit();
}

void BM_OpenAndWalkBookings(benchmark::State& state)
{
    QTemporaryDir folder;
    TDatabaseConnection connection(folder.filePath(QStringLiteral("legaro.db")));
    // Must run before FillBookings, whose statements write into Kontos and Buchungen of this new
    // database.
    TUpdateDB().Execute(connection.Database());
    FillBookings(connection.Database());

    // Declared outside the loop, so the check after it sees the count from the last iteration.
    qint64 walked = 0;
    for (auto _ : state)
    {
        // A new record set each iteration, so Open is timed together with the walk, as the budget
        // counts them together.
        TRecordSet bookings(connection.Database());
        bookings.SetCommandText(QStringLiteral("SELECT * FROM Buchungen WHERE (KontoID = :konto) "
                                               "AND (Offen = 1) ORDER BY EmpfaengerName ASC"),
                                {{QStringLiteral("konto"), QStringLiteral("Bench")}});
        bookings.SetUpdateTable(QStringLiteral("Buchungen"));
        bookings.Open();
        Currency sum;
        walked = 0;
        // Each row reads a money value, a text and a date. The sum and DoNotOptimize keep these
        // reads from being dropped as unused.
        for (bookings.First(); !bookings.Eof(); bookings.Next())
        {
            sum += bookings.AsCurrency(QStringLiteral("Betrag"));
            benchmark::DoNotOptimize(bookings.AsString(QStringLiteral("EmpfaengerName")));
            benchmark::DoNotOptimize(bookings.AsDateTime(QStringLiteral("Datum")));
            ++walked;
        }
        benchmark::DoNotOptimize(sum);
    }
    // Only the last iteration is checked. Fewer than 100,000 rows means the KontoID and Offen
    // filter left some bookings out.
    if (walked != cBookings)
        state.SkipWithError("not every booking was walked");
}
BENCHMARK(BM_OpenAndWalkBookings)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace
