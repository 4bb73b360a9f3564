// The main window with 100,000 open bookings of the current account: from creating the window
// (the open bookings read, the editor filled, the sum and counters in place) to the grid's first
// paint; then moving to the last booking and back to the first, each with the grid painted; and
// reading the open bookings again in their order, as after an export or a change of many rows.
// "window_MB" is how much the resident set grew while the window opened, "peak_MB" the process's
// peak so far (run this benchmark alone to see the window's own).

#include "app/grid/TXDBGrid.h"
#include "app/mainform/TMainForm.h"
#include "core/utils/TDialog.h"
#include "core/utils/TScriptedDialogService.h"
#include "files/banking/TBankingOnline.h"
#include "payments/dialogs/TAssetsUI.h"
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
#include "payments/storage/TRecordSet.h"
#include "payments/storage/TStorageAccountStore.h"
#include "payments/storage/TStorageDB.h"
#include "payments/storage/TStorageOptions.h"
#include "payments/storage/TTransactionGuard.h"
#include "payments/storage/TUpdateDB.h"
#include "platform/bac/bankinfo/CoBlzInfo.h"
#include "platform/bac/bankinfo/TBankDirectory.h"

#include "bench/BenchApplication.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

namespace
{
constexpr int cBookings = 100000;
const char* const cAccount = "Firma";

double ResidentMegabytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / 1048576.0
                             : 0;
}

double PeakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

void FillBookings(const QSqlDatabase& pDatabase)
{
    TTransactionGuard transaction(pDatabase, QStringLiteral("bench bookings"));
    TQuorSqlQuery insert(
        pDatabase,
        QStringLiteral(
            "INSERT INTO Buchungen (KontoID, EmpfaengerName, EmpfaengerKtoNr, EmpfaengerBLZ, "
            "Betrag, Datum, Offen, Lastschrift, Zahlungsschluessel, Vwz1, Vwz2, Ausfuehrungsart, "
            "Vorlage) VALUES (:konto, :name, 'DE02120300000000202051', 'BYLADEM1001', :betrag, "
            ":datum, 1, 0, '51000', :vwz, 'Kundennummer 4711', 'Unbekannt', 0)"));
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
        TBankData::Shutdown();
        const auto directory = TBankDirectory::LoadFromFile(QStringLiteral(REMITRA_BANKDATA_FILE));
        TBankData::SetBankInfoFactory([directory] { return CoBlzInfo::Create(directory); });
        SetBankingBridge(GetBankingOnline());
        auto options = std::make_shared<TStorageOptions>();
        TStorageOptions::Install(options);
        TDatamodHost::Reset();
        options->SetDBPath(fFolder.path());
        TGlobalOptions::GetInstance()->SetDBPath(fFolder.path());
        {
            TDatabaseConnection connection(fFolder.filePath(TDatamod::DatabaseFileName()));
            TUpdateDB().Execute(connection.Database());
        }
        TDatamod::GetInstance().ConnectToDatabase();
        const QSqlDatabase db = TDatamod::GetInstance().Connection();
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
        TDatamod::GetInstance().Bookings().ReopenForCurrentAccount();
        SetAccountStore(std::make_shared<TStorageAccountStore>());
        TCurrentAccount::DestroyInstance();
        TDialog::SetService(std::make_shared<TScriptedDialogService>());
        FillBookings(db);
        // The program's own data module holds its sets closed, as after a start without them.
        TDatamod::GetInstance().Bookings().CloseDatasets();
    }

    ~TWindowDatabase()
    {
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
    explicit TPaintWatch(QWidget& pViewport) { pViewport.installEventFilter(this); }
    bool Painted() const { return fPainted; }

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override
    {
        if (pEvent->type() == QEvent::Paint)
            fPainted = true;
        return QObject::eventFilter(pWatched, pEvent);
    }

private:
    bool fPainted = false;
};

// The window with its own data module, shown and painted.
struct TOpenWindow
{
    explicit TOpenWindow(const QSqlDatabase& pDatabase)
        : Datamod(std::make_unique<TDatamodBookings>(pDatabase)),
          Window(std::make_unique<TMainForm>(*Datamod, Assets))
    {
        Window->show();
        TPaintWatch watch(*Window->Grid().viewport());
        while (!watch.Painted())
            QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    ~TOpenWindow()
    {
        Window.reset();
        Datamod.reset();
        QApplication::processEvents();
    }

    TAssetsUI Assets;
    std::unique_ptr<TDatamodBookings> Datamod;
    std::unique_ptr<TMainForm> Window;
};

void BM_MainWindowFirstPaint(benchmark::State& pState)
{
    TWindowDatabase database;
    double grown = 0;
    for (auto _ : pState)
    {
        const double before = ResidentMegabytes();
        auto window = std::make_unique<TOpenWindow>(database.Connection());
        grown = std::max(grown, ResidentMegabytes() - before);
        if (window->Window->Grid().model()->rowCount() != cBookings)
            pState.SkipWithError("the grid does not list every open booking");
        pState.PauseTiming();
        window.reset();
        pState.ResumeTiming();
    }
    pState.counters["window_MB"] = grown;
    pState.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(BM_MainWindowFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(3);

// Ctrl+End and Ctrl+Home in turn on the grid: the current booking moves, the editor shows it and
// the grid paints the rows now in view.
void BM_MainWindowScrollToEnd(benchmark::State& pState)
{
    TWindowDatabase database;
    TOpenWindow open(database.Connection());
    TXDBGrid& grid = open.Window->Grid();
    grid.setFocus();
    bool end = true;
    for (auto _ : pState)
    {
        QKeyEvent key(QEvent::KeyPress, end ? Qt::Key_End : Qt::Key_Home, Qt::ControlModifier);
        QApplication::sendEvent(&grid, &key);
        grid.viewport()->repaint();
        const int expected = end ? cBookings - 1 : 0;
        if (grid.currentIndex().row() != expected ||
            open.Datamod->BetterADODataSetBuchungen().RecNo() != expected)
            pState.SkipWithError("the grid did not move to the end");
        end = !end;
    }
}
BENCHMARK(BM_MainWindowScrollToEnd)->Unit(benchmark::kMillisecond)->Iterations(10);

// The open bookings read again in name order, the current booking kept, the grid painted.
void BM_MainWindowReadAgain(benchmark::State& pState)
{
    TWindowDatabase database;
    TOpenWindow open(database.Connection());
    TRecordSet& bookings = open.Datamod->BetterADODataSetBuchungen();
    bookings.MoveTo(cBookings / 2);
    const QVariant id = bookings.Value(QStringLiteral("ID"));
    for (auto _ : pState)
    {
        open.Datamod->DoBuchungsRequery();
        open.Window->Grid().viewport()->repaint();
        if (bookings.Value(QStringLiteral("ID")) != id)
            pState.SkipWithError("the current booking was lost");
    }
}
BENCHMARK(BM_MainWindowReadAgain)->Unit(benchmark::kMillisecond)->Iterations(5);
} // namespace
