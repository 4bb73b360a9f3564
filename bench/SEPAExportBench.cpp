// Speed and peak memory of the SEPA export of 10,000 and 100,000 open bookings stored in the
// database: one pain.001.001.03 transfer file, and pain.008 debits split into the three sequence
// files (a third each: one-off, first and recurrent) and joined into one, each read from the
// database through the export dataset (forward-only, as the command line reads it), checked,
// written and marked as processed in one transaction. The bookings are inserted once; between runs
// they are opened again outside the timing. "before_MB" is the resident set before the first
// export, "peak_MB" the peak resident set while exporting (the kernel's high-water mark is reset
// before the first run), so the two sizes show whether memory grows with the number of bookings.
// The budget of the split debits of 100,000 bookings is 1.2 s.

#include "files/banking/TBankingOnline.h"
#include "files/export/TExportSEPAManager.h"
#include "payments/records/TCurrentAccount.h"
#include "payments/records/TDullSettingsaccountData.h"
#include "payments/records/TGlobalOptions.h"
#include "payments/records/TMemoryAccountStore.h"
#include "payments/rules/IBankingBridge.h"
#include "payments/rules/TMandateManager.h"
#include "payments/storage/IDatamodHost.h"
#include "payments/storage/TDatabaseConnection.h"
#include "payments/storage/TDatamod.h"
#include "payments/storage/TDatamodBookings.h"
#include "payments/storage/TQuorSqlQuery.h"
#include "payments/storage/TStorageDB.h"
#include "payments/storage/TStorageOptions.h"
#include "payments/storage/TTransactionGuard.h"
#include "payments/storage/TUpdateDB.h"

#include "bench/BenchApplication.h"
#include "tests/payments/rules/WorkingDaysAhead.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace
{
const char* const cCreditor = "DE98ZZZ09999999999";
const char* const cAccount = "Verein";

// A value of /proc/self/status in megabytes ("VmHWM", "VmRSS").
double StatusMegabytes(const char* pKey)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray key = QByteArray(pKey) + ':';
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

// The high-water mark starts again from the present resident set.
void ResetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// A database with pCount open bookings of one own account, its data module connected and the
// account current, for the length of one benchmark.
class TExportDatabase
{
public:
    TExportDatabase(bool pDebit, int pCount)
    {
        EnsureApplication();
        auto options = std::make_shared<TStorageOptions>();
        TStorageOptions::Install(options);
        TDatamodHost::Reset();
        options->SetDBPath(fFolder.path());
        options->SetCurrentCreditorID(QString::fromLatin1(cCreditor));
        {
            TDatabaseConnection connection(fFolder.filePath(TDatamod::DatabaseFileName()));
            TUpdateDB().Execute(connection.Database());
        }
        TDatamod::GetInstance().ConnectToDatabase();
        TQuorSqlQuery::Execute(TDatamod::GetInstance().Connection(),
                               QStringLiteral("INSERT INTO Kontos (Nr, Konto, SEPACreditorID) "
                                              "VALUES (2, :name, :creditor)"),
                               {{QStringLiteral("name"), QString::fromLatin1(cAccount)},
                                {QStringLiteral("creditor"), QString::fromLatin1(cCreditor)}});

        fAccount = std::make_shared<TDullSettingsaccountData>();
        fAccount->SetAccountName(QString::fromLatin1(cAccount));
        fAccount->SetName(QStringLiteral("Sportverein 1890 e.V."));
        fAccount->SetIBAN(QStringLiteral("DE89370400440532013000"));
        fAccount->SetBIC(QStringLiteral("COBADEFFXXX"));
        fAccount->SetCreditorID(QString::fromLatin1(cCreditor));
        fAccount->SetDebitType(2);
        fAccount->SetConvertToIBAN(true);
        fAccount->SetPAINVersion(ss00100103);
        fAccount->SetMaximumExecutionDateMeasuredInDays(60);
        auto store = std::make_shared<TMemoryAccountStore>();
        store->Add(fAccount);
        SetAccountStore(store);
        TGlobalOptions::GetInstance()->SetKontoAktuell(fAccount->GetAccountName());
        TCurrentAccount::DestroyInstance();
        SetBankingBridge(GetBankingOnline());
        Insert(pDebit, pCount);
        fBookings = std::make_unique<TDatamodBookings>(TDatamod::GetInstance().Connection());
    }

    ~TExportDatabase()
    {
        fBookings.reset();
        SetBankingBridge(nullptr);
        TMandateManager::DestroyInstance();
        TCurrentAccount::DestroyInstance();
        SetAccountStore(nullptr);
        TStorageDB::DestroyInstance();
        TDatamod::DestroyInstance();
        TStorageOptions::Reset();
        TDatamodHost::Reset();
        TGlobalOptions::DestroyInstance();
    }

    // Every booking open again and only the recurrent mandates used, as before the first run.
    void Reopen()
    {
        const QSqlDatabase db = TDatamod::GetInstance().Connection();
        TTransactionGuard transaction(db, QStringLiteral("bench reopen"));
        TQuorSqlQuery::Execute(db, QStringLiteral("UPDATE Buchungen SET Offen = 1"));
        TQuorSqlQuery::Execute(
            db,
            QStringLiteral("UPDATE Mandates SET frst_date = NULL WHERE mandate_ref NOT LIKE 'R%'"));
        transaction.Commit();
        TMandateManager::GetInstance({})->DeleteCache();
    }

    std::unique_ptr<TRecordSet> OpenBookings(bool pDebit) const
    {
        auto set = std::make_unique<TRecordSet>(TDatamod::GetInstance().Connection());
        set->SetForwardOnly(true);
        // The statement the command line reads.
        TExportSEPAManager::SelectOpenBookings(*set, QString::fromLatin1(cAccount), pDebit, true);
        return set;
    }

    QString Folder() const { return fFolder.path(); }
    TDatamodBookings* Bookings() const { return fBookings.get(); }

private:
    // Debits: a third each one-off ("O"), first ("E", never used) and recurrent ("R", used).
    void Insert(bool pDebit, int pCount)
    {
        const QSqlDatabase db = TDatamod::GetInstance().Connection();
        TTransactionGuard transaction(db, QStringLiteral("bench bookings"));
        TQuorSqlQuery booking(
            db, QStringLiteral("INSERT INTO Buchungen (KontoID, EmpfaengerName, EmpfaengerKtoNr, "
                               "EmpfaengerBLZ, Betrag, Datum, Offen, Lastschrift, "
                               "SEPAMandateReference, EndToEndId, Vwz1, Ausfuehrungsart) VALUES "
                               "(:konto, :name, :iban, :bic, :betrag, :datum, 1, :debit, :ref, "
                               ":e2e, :vwz, 'Unbekannt')"));
        TQuorSqlQuery mandate(
            db, QStringLiteral("INSERT INTO Mandates (creditor_id, iban, mandate_ref, multi, "
                               "grant_date, frst_date, expiry_date) VALUES (:creditor, :iban, "
                               ":ref, :multi, :grant, :first, :expiry)"));
        const QDate date = WorkingDaysAhead(10);
        for (int i = 0; i < pCount; ++i)
        {
            QString reference;
            if (pDebit)
            {
                const char kind = "OER"[i % 3];
                reference = QStringLiteral("%1-%2").arg(QLatin1Char(kind)).arg(i);
                mandate.Bind({{QStringLiteral("creditor"), QString::fromLatin1(cCreditor)},
                              {QStringLiteral("iban"), QStringLiteral("DE02120300000000202051")},
                              {QStringLiteral("ref"), reference},
                              {QStringLiteral("multi"), kind == 'O' ? 0 : 1},
                              {QStringLiteral("grant"), QDate(2025, 1, 2)},
                              {QStringLiteral("first"),
                               kind == 'R' ? QVariant(QDate(2025, 3, 1)) : QVariant()},
                              {QStringLiteral("expiry"), QDate::currentDate().addYears(2)}});
                mandate.Exec();
            }
            booking.Bind({{QStringLiteral("konto"), QString::fromLatin1(cAccount)},
                          {QStringLiteral("name"), QStringLiteral("Mitglied %1").arg(i)},
                          {QStringLiteral("iban"), QStringLiteral("DE02120300000000202051")},
                          {QStringLiteral("bic"), QStringLiteral("BYLADEM1001")},
                          {QStringLiteral("betrag"), qint64(100 + i % 5000) * 100},
                          {QStringLiteral("datum"), date},
                          {QStringLiteral("debit"), pDebit ? 1 : 0},
                          {QStringLiteral("ref"), reference},
                          {QStringLiteral("e2e"), QStringLiteral("E2E-%1").arg(i + 1)},
                          {QStringLiteral("vwz"), QStringLiteral("Beitrag %1").arg(i)}});
            booking.Exec();
        }
        transaction.Commit();
    }

    QTemporaryDir fFolder;
    std::shared_ptr<TDullSettingsaccountData> fAccount;
    std::unique_ptr<TDatamodBookings> fBookings;
};

// With REMITRA_BENCH_OUTPUT naming a folder, the files of the first run are copied there (as
// "transfers-<count>" or "debits-<count>" plus the file's own name), so that two builds can be
// compared byte for byte.
void KeepOutput(const QString& pFolder, bool pDebit, int pCount)
{
    const QString target = qEnvironmentVariable("REMITRA_BENCH_OUTPUT");
    if (target.isEmpty())
        return;
    const QString prefix = QStringLiteral("%1-%2 ")
                               .arg(pDebit ? QStringLiteral("debits") : QStringLiteral("transfers"))
                               .arg(pCount);
    const QDir from(pFolder);
    for (const QString& name : from.entryList({QStringLiteral("*.xml")}, QDir::Files))
    {
        const QString copy = QDir(target).filePath(prefix + name);
        if (!QFile::exists(copy))
            QFile::copy(from.filePath(name), copy);
    }
}

void Export(benchmark::State& pState, bool pDebit)
{
    TExportDatabase database(pDebit, int(pState.range(0)));
    const double before = StatusMegabytes("VmRSS");
    ResetPeak();
    qint64 written = 0;
    for (auto _ : pState)
    {
        const auto bookings = database.OpenBookings(pDebit);
        TExportSEPAManager manager(TCurrentAccount::GetInstance());
        manager.SetADODataset(bookings.get());
        manager.SetDatamod(database.Bookings());
        manager.SetAsDebit(pDebit);
        // Debits: the sequence files joined into the one file the bank gets, as the command
        // line and the window write them for an account that does not keep them apart.
        manager.SetUseTempFileNames(true);
        manager.SetExecutionDate(QDateTime(WorkingDaysAhead(10), QTime(0, 0)));
        manager.SetPath(QDir(database.Folder()).filePath(QStringLiteral("Export.xml")));
        manager.SaveFiles();
        written += manager.TransactionCount();
        pState.PauseTiming();
        KeepOutput(database.Folder(), pDebit, int(pState.range(0)));
        database.Reopen();
        pState.ResumeTiming();
    }
    pState.counters["written"] = double(written) / double(pState.iterations());
    pState.counters["before_MB"] = before;
    pState.counters["peak_MB"] = StatusMegabytes("VmHWM");
}

void BM_ExportTransfers(benchmark::State& pState)
{
    Export(pState, false);
}

void BM_ExportDebitsSplit(benchmark::State& pState)
{
    Export(pState, true);
}
} // namespace

BENCHMARK(BM_ExportTransfers)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_ExportDebitsSplit)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
