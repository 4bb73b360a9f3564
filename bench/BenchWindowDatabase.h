/*
 * Builds, in a temporary folder, an application database whose only account row is cAccount, and
 * fills it with cBookings open transfers of that account in one transaction. TWindowDatabase sets
 * up the globals a window needs in its constructor and clears them in its destructor. FillBookings
 * is called after the account is current, and the bookings' datasets are closed at the end.
 * ResidentMegabytes gives the memory in use now and PeakMegabytes the highest value so far.
 * TPaintWatch marks the first paint event on a viewport.
 */
#pragma once

// A database of 100,000 open transfers of one own account, as the window benchmarks open it: the
// program's data module connected, the account current and the scripted dialog service
// answering; and the measures of a window's memory and paint.

#include "core/utils/TDialog.h"
#include "core/utils/TScriptedDialogService.h"
#include "files/banking/TBankingOnline.h"
#include "payments/records/TCurrentAccount.h"
#include "payments/records/TGlobalOptions.h"
#include "payments/rules/IBankingBridge.h"
#include "payments/rules/TBankData.h"
#include "payments/rules/TMandateManager.h"
#include "payments/storage/IDatamodHost.h"
#include "payments/storage/TDatabaseConnection.h"
#include "payments/storage/TDatamod.h"
#include "payments/storage/TDatamodBookings.h"
#include "payments/storage/TQuorSqlQuery.h"
#include "payments/storage/TStorageAccountStore.h"
#include "payments/storage/TStorageDB.h"
#include "payments/storage/TStorageOptions.h"
#include "payments/storage/TTransactionGuard.h"
#include "payments/storage/TUpdateDB.h"
#include "platform/bac/bankinfo/CoBlzInfo.h"
#include "platform/bac/bankinfo/TBankDirectory.h"

#include "bench/BenchApplication.h"

#include <QDate>
#include <QEvent>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>

#include <sys/resource.h>
#include <unistd.h>

// Used as the row count and as the modulus of the supplier numbers in FillBookings.
inline constexpr int cBookings = 100000;
// Used as the account's name in the Kontos row, as every booking's KontoID and as the current
// account.
inline const char* const cAccount = "Firma";

// The second field of /proc/self/statm is the resident size in pages, converted with the page
// size, for example 25600 pages × 4096 bytes = 100 MiB. It returns 0 if the file cannot be opened
// or has fewer than two fields.
inline double ResidentMegabytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / 1048576.0
                             : 0;
}

// On Linux ru_maxrss is in kilobytes, so dividing by 1024 gives megabytes. It is the highest value
// of the whole process so far and never drops.
inline double PeakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

inline void FillBookings(const QSqlDatabase& pDatabase)
{
    // All rows go in under one transaction that is committed once at the end, with one prepared
    // statement run per row.
    TTransactionGuard transaction(pDatabase, QStringLiteral("bench bookings"));
    TQuorSqlQuery insert(
        pDatabase,
        QStringLiteral(
            "INSERT INTO Buchungen (KontoID, EmpfaengerName, EmpfaengerKtoNr, EmpfaengerBLZ, "
            "Betrag, Datum, Offen, Lastschrift, Zahlungsschluessel, Vwz1, Vwz2, Ausfuehrungsart, "
            "Vorlage) VALUES (:konto, :name, 'DE02120300000000202051', 'BYLADEM1001', :betrag, "
            ":datum, 1, 0, '51000', :vwz, 'Kundennummer 4711', 'Unbekannt', 0)"));
    // The current date comes from the system, not from the records' clock, so every booking is due
    // thirty days after the day of the run.
    const QDate date = QDate::currentDate().addDays(30);
    for (int i = 0; i < cBookings; ++i)
    {
        // Names in no order, so the statement's order by name has work to do.
        insert.Bind({{QStringLiteral("konto"), QString::fromLatin1(cAccount)},
                     {QStringLiteral("name"), QStringLiteral("Lieferant %1")
                                                  .arg((i * 7919) % cBookings, 6, 10, QChar(u'0'))},
                     {QStringLiteral("betrag"), qint64(100 + i % 5000) * 100},
                     {QStringLiteral("datum"), date},
                     {QStringLiteral("vwz"), QStringLiteral("Rechnung %1").arg(i)}});
        // The amount runs from 10000 to 509900 in steps of 100 and repeats every 5000 rows.
        // Because 7919 has no common factor with 100000, each i gives a different supplier number,
        // for example 1 → 007919 and 2 → 015838.
        insert.Exec();
    }
    transaction.Commit();
}

// A database of 100,000 open transfers of one own account, set up once for the run's benchmarks.
class TWindowDatabase
{
public:
    TWindowDatabase()
    {
        EnsureApplication();
        // Drops any previous instance before the factory is replaced. Unlike TBenchDatabase, this
        // constructor does not wait for the loader.
        TBankData::Shutdown();
        const auto directory = TBankDirectory::LoadFromFile(QStringLiteral(REMITRA_BANKDATA_FILE));
        TBankData::SetBankInfoFactory([directory] { return CoBlzInfo::Create(directory); });
        SetBankingBridge(GetBankingOnline());
        auto options = std::make_shared<TStorageOptions>();
        TStorageOptions::Install(options);
        TDatamodHost::Reset();
        options->SetDBPath(fFolder.path());
        // The folder is set on both the storage options and the global options before the schema
        // is built in it.
        TGlobalOptions::GetInstance()->SetDBPath(fFolder.path());
        {
            // The connection is opened on the data module's own file name and closed when the
            // block ends, before ConnectToDatabase.
            TDatabaseConnection connection(fFolder.filePath(TDatamod::DatabaseFileName()));
            TUpdateDB().Execute(connection.Database());
        }
        TDatamod::GetInstance().ConnectToDatabase();
        const QSqlDatabase db = TDatamod::GetInstance().Connection();
        // Clears the account rows the schema may bring, so the insert below leaves exactly one
        // account, number 1.
        TQuorSqlQuery::Execute(db, QStringLiteral("DELETE FROM Kontos"));
        TQuorSqlQuery::Execute(
            db,
            QStringLiteral("INSERT INTO Kontos (Nr, Konto, IBAN, BIC, KontoNr, BLZ, "
                           "Kreditinstitut, Auftraggeber, DebitType, DefaultType, ConvertToIBAN, "
                           "ZentralBank, ExportPath, ExportFileName, PAINVersionTransaction) VALUES "
                           "(1, :konto, 'DE89370400440532013000', 'COBADEFFXXX', '0532013000', "
                           "'37040044', 'Testbank', 'Muster GmbH', -1, 0, 1, 0, :path, "
                           "'sepa.xml', 3)"),
            {{QStringLiteral("konto"), QString::fromLatin1(cAccount)},
             {QStringLiteral("path"), fFolder.path() + u'/'}});
        TGlobalOptions::GetInstance()->SetKontoAktuell(QString::fromLatin1(cAccount));
        // Follows SetKontoAktuell so that the bookings are reopened for cAccount.
        TDatamod::GetInstance().Bookings().ReopenForCurrentAccount();
        SetAccountStore(std::make_shared<TStorageAccountStore>());
        // The destroyed instance is built again by the next GetInstance, from the store installed
        // above.
        TCurrentAccount::DestroyInstance();
        TDialog::SetService(std::make_shared<TScriptedDialogService>());
        // The rows are written through the data module's connection after the account is current.
        FillBookings(db);
        // The program's own data module holds its sets closed, as after a start without them.
        TDatamod::GetInstance().Bookings().CloseDatasets();
    }

    ~TWindowDatabase()
    {
        // Takes apart everything the constructor installed, roughly in reverse order, including
        // the bank data factory.
        TDialog::SetService(nullptr);
        TMandateManager::DestroyInstance();
        TCurrentAccount::DestroyInstance();
        SetAccountStore(nullptr);
        SetBankingBridge(nullptr);
        TStorageDB::DestroyInstance();
        TDatamod::DestroyInstance();
        TStorageOptions::Reset();
        TDatamodHost::Reset();
        TGlobalOptions::DestroyInstance();
        TBankData::Shutdown();
        TBankData::SetBankInfoFactory({});
    }

    QSqlDatabase Connection() const { return TDatamod::GetInstance().Connection(); }

private:
    QTemporaryDir fFolder;
};

// Waits until the grid has painted its rows once.
class TPaintWatch : public QObject
{
public:
    // Becomes an event filter on pViewport; Qt removes it again when this object is destroyed.
    explicit TPaintWatch(QWidget& pViewport) { pViewport.installEventFilter(this); }
    bool Painted() const { return fPainted; }

protected:
    // Once set, fPainted never goes back to false. The base call returns false, so the paint still
    // reaches the viewport.
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override
    {
        if (pEvent->type() == QEvent::Paint)
            fPainted = true;
        return QObject::eventFilter(pWatched, pEvent);
    }

private:
    bool fPainted = false;
};
