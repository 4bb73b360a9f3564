// "Kontrollieren und speichern" in the booking editor with 100,000 open bookings of the current
// account in the database: a purpose line of a booking is changed, or a whole new booking is
// typed; then the booking is read from the fields, checked by the booking rules, stored, and the
// open bookings are brought up to date with the saved row current. The budget is 30 ms per save.

#include "app/editor/TBookingEditor.h"
#include "files/banking/TBankingOnline.h"
#include "files/ui/TErrorListForm.h"
#include "payments/records/TCurrentAccount.h"
#include "payments/records/TDullSettingsaccountData.h"
#include "payments/records/TGlobalOptions.h"
#include "payments/records/TMemoryAccountStore.h"
#include "payments/rules/IBankingBridge.h"
#include "payments/rules/TBankData.h"
#include "payments/rules/TMandateManager.h"
#include "payments/storage/IDatamodHost.h"
#include "payments/storage/TDatabaseConnection.h"
#include "payments/storage/TDatamod.h"
#include "payments/storage/TDatamodBookings.h"
#include "payments/storage/TQuorSqlQuery.h"
#include "payments/storage/TRecordSet.h"
#include "payments/storage/TStorageDB.h"
#include "payments/storage/TStorageOptions.h"
#include "payments/storage/TTransactionGuard.h"
#include "payments/storage/TUpdateDB.h"
#include "platform/bac/bankinfo/CoBlzInfo.h"
#include "platform/bac/bankinfo/TBankDirectory.h"
#include "ui/controls/TQuorDBFilterEdit.h"

#include "bench/BenchApplication.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

namespace
{
// The bookings FillBookings stores; the checks after the loop compare the record count against it.
constexpr int cBookings = 100000;
// The account name used for the Kontos row, the account data, the current account and each
// booking's KontoID.
const char* const cAccount = "Firma";

// All rows go in under one transaction that is committed only after the last insert. Every booking
// is open, with the same IBAN and BIC and a date 30 days ahead. The amount is (100 + i % 5000) *
// 100, so i = 5123 gives 22300. The name is zero-padded to six digits, "Lieferant 000042", so the
// order by name is the order of insertion.
void FillBookings(const QSqlDatabase& pDatabase)
{
    TTransactionGuard transaction(pDatabase, QStringLiteral("bench bookings"));
    TQuorSqlQuery insert(
        pDatabase,
        QStringLiteral(
            "INSERT INTO Buchungen (KontoID, EmpfaengerName, EmpfaengerKtoNr, "
            "EmpfaengerBLZ, Betrag, Datum, Offen, Lastschrift, Zahlungsschluessel, Vwz1, "
            "Ausfuehrungsart) VALUES (:konto, :name, 'DE02120300000000202051', "
            "'BYLADEM1001', :betrag, :datum, 1, 0, '51000', :vwz, 'Unbekannt')"));
    const QDate date = QDate::currentDate().addDays(30);
    for (int i = 0; i < cBookings; ++i)
    {
        insert.Bind(
            {{QStringLiteral("konto"), QString::fromLatin1(cAccount)},
             {QStringLiteral("name"), QStringLiteral("Lieferant %1").arg(i, 6, 10, QChar(u'0'))},
             {QStringLiteral("betrag"), qint64(100 + i % 5000) * 100},
             {QStringLiteral("datum"), date},
             {QStringLiteral("vwz"), QStringLiteral("Rechnung %1").arg(i)}});
        insert.Exec();
    }
    transaction.Commit();
}

// Sends one KeyPress per character, carrying the character as its text and no key code, with no
// release, so the widget handles it as typing.
void Type(QWidget& pWidget, const QString& pText)
{
    for (const QChar character : pText)
    {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(character));
        QApplication::sendEvent(&pWidget, &press);
    }
}

// pNewBooking: each round types a whole new booking (name, IBAN, amount, purpose) instead of
// changing a purpose line of an existing one; the new row moves to its place by name.
void EditorCheckAndSave(benchmark::State& pState, bool pNewBooking)
{
    EnsureApplication();
    // The bank directory loaded, as the program has it a moment after start.
    const auto directory = TBankDirectory::LoadFromFile(QStringLiteral(REMITRA_BANKDATA_FILE));
    // Once the bank data is shut down and the factory is set, the loop polls every millisecond
    // until GetInstance returns an instance other than the first one, so the timing starts only
    // after that change.
    TBankData::Shutdown();
    TBankData::SetBankInfoFactory([directory] { return CoBlzInfo::Create(directory); });
    const std::shared_ptr<IBankData> first = TBankData::GetInstance();
    while (TBankData::GetInstance() == first)
        QThread::msleep(1);
    SetBankingBridge(GetBankingOnline());
    QTemporaryDir folder;
    auto options = std::make_shared<TStorageOptions>();
    TStorageOptions::Install(options);
    TDatamodHost::Reset();
    options->SetDBPath(folder.path());
    {
        // The schema is created and updated through a connection in its own scope, which is closed
        // before TDatamod connects to the same file.
        TDatabaseConnection connection(folder.filePath(TDatamod::DatabaseFileName()));
        TUpdateDB().Execute(connection.Database());
    }
    TDatamod::GetInstance().ConnectToDatabase();
    {
        const QSqlDatabase db = TDatamod::GetInstance().Connection();
        TQuorSqlQuery::Execute(db,
                               QStringLiteral("INSERT INTO Kontos (Nr, Konto) VALUES (2, :name)"),
                               {{QStringLiteral("name"), QString::fromLatin1(cAccount)}});
        auto account = std::make_shared<TDullSettingsaccountData>();
        account->SetAccountName(QString::fromLatin1(cAccount));
        account->SetName(QStringLiteral("Muster GmbH"));
        account->SetIBAN(QStringLiteral("DE89370400440532013000"));
        account->SetBIC(QStringLiteral("COBADEFFXXX"));
        account->SetConvertToIBAN(true);
        account->SetMaximumExecutionDateMeasuredInDays(60);
        auto store = std::make_shared<TMemoryAccountStore>();
        store->Add(account);
        SetAccountStore(store);
        TGlobalOptions::GetInstance()->SetKontoAktuell(QString::fromLatin1(cAccount));
        // Destroyed after the current account name and the account store are set, so no instance
        // made before them stays.
        TCurrentAccount::DestroyInstance();
        FillBookings(db);

        {
            // The datasets are opened after FillBookings, so they hold all 100,000 bookings.
            TDatamodBookings bookings(db);
            bookings.OpenDatasets();
            TBookingEditor editor(bookings);
            int faults = 0;
            // Adds up the entries of every error list the editor shows; any fault makes the run
            // skip.
            editor.OnShowErrorList = [&faults](TErrorListForm& pList) { faults += pList.Count(); };
            TRecordSet& set = bookings.BetterADODataSetBuchungen();
            // The middle row becomes current, and its ID is kept so that change mode can check the
            // saved row is still current.
            set.MoveTo(cBookings / 2);
            const QVariant id = set.Value(QStringLiteral("ID"));
            int round = 0;
            for (auto _ : pState)
            {
                ++round;
                if (pNewBooking)
                {
                    // Typing the new booking is paused out of the timing. The name takes round *
                    // 4999 % 100000 with the suffix "b": round 3 gives "Lieferant 014997b", which
                    // sorts right after the stored "Lieferant 014997". Its amount is "3,50".
                    pState.PauseTiming();
                    editor.NewBooking(true);
                    Type(editor.NameEdit(), QStringLiteral("Lieferant %1b")
                                                .arg(round * 4999 % cBookings, 6, 10, QChar(u'0')));
                    Type(editor.AccountEdit(), QStringLiteral("DE02120300000000202051"));
                    Type(editor.BankEdit(), QStringLiteral("BYLADEM1001"));
                    Type(editor.AmountEdit(), QStringLiteral("%1,50").arg(round));
                    pState.ResumeTiming();
                }
                TQuorDBFilterEdit& purpose = editor.PurposeEdit(2);
                // Selecting all first makes the typed text replace the purpose line instead of
                // adding to it.
                purpose.selectAll();
                Type(purpose, QStringLiteral("Lieferung %1").arg(round));
                // This is the timed check and save.
                editor.ABuchungAbschlussExecute();
            }
            // A new-booking run must end with one extra record per round. A change run must end
            // with the remembered ID still current. In both modes TransactionChanged must be
            // false.
            if (faults > 0)
                pState.SkipWithError("the typed booking is not valid");
            else if ((!pNewBooking && set.Value(QStringLiteral("ID")) != id) ||
                     editor.TransactionChanged() ||
                     set.RecordCount() != cBookings + (pNewBooking ? round : 0))
                pState.SkipWithError("the saved booking is not the current one");
        }
    }
    // Every singleton, store, bridge and factory installed above is torn down again, so the next
    // benchmark in this process finds none of them.
    TMandateManager::DestroyInstance();
    TCurrentAccount::DestroyInstance();
    SetAccountStore(nullptr);
    SetBankingBridge(nullptr);
    TBankData::Shutdown();
    TBankData::SetBankInfoFactory({});
    TStorageDB::DestroyInstance();
    TDatamod::DestroyInstance();
    TStorageOptions::Reset();
    TDatamodHost::Reset();
    TGlobalOptions::DestroyInstance();
}
void BM_EditorCheckAndSaveChange(benchmark::State& pState)
{
    EditorCheckAndSave(pState, false);
}
// The iteration count is fixed at 20, so every round saves against a dataset of known size.
BENCHMARK(BM_EditorCheckAndSaveChange)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_EditorCheckAndSaveNewBooking(benchmark::State& pState)
{
    EditorCheckAndSave(pState, true);
}
BENCHMARK(BM_EditorCheckAndSaveNewBooking)->Unit(benchmark::kMillisecond)->Iterations(20);
} // namespace
