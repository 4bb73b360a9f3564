/*
 * Builds a fresh application database for each TAppDatabaseTest test in a folder of its own, and
 * takes it all down again afterwards. SetUp pins the bank directory, banking bridge and record
 * clock. It creates the schema with TUpdateDB, connects the TDatamod singleton, and replaces the
 * sample account with "Hauptkonto" and "Vereinskonto". Only then does it install the account store
 * and scripted dialogs and build fDatamod and fAssets on that connection. TearDown releases the
 * objects first and the singletons after them, and removes the folder last. Every insert and query
 * helper goes through Connection(), so they work only between SetUp and TearDown.
 */
#include "tests/app/mainform/AppTestSupport.h"

#include "app/startup/TProgramApplication.h"
#include "core/cmdline/TProcessParameters.h"
#include "core/log/TApplicationHelper.h"
#include "core/utils/TDialog.h"
#include "core/utils/TScriptedDialogService.h"
#include "payments/dialogs/TAssetsUI.h"
#include "payments/records/IAccountStore.h"
#include "payments/records/TCurrentAccount.h"
#include "payments/records/TGlobalOptions.h"
#include "payments/records/TRecordClock.h"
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
#include "payments/storage/TUpdateDB.h"
#include "platform/bac/bankinfo/CoBlzInfo.h"
#include "platform/bac/bankinfo/TBankDirectory.h"
#include "tests/payments/records/RecordsTestSupport.h"
#include "tests/support/TestEnvironment.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QWidget>

namespace
{
// KontoNr and BLZ are cut from the German IBAN: for "DE89370400440532013000", mid(4, 8) gives BLZ
// "37040044" and right(10) gives "0532013000". Both accounts get the same owner, bank and creditor
// id, which is also the one Creditor() returns.
void InsertAccount(const QSqlDatabase& pDb, int pNr, const QString& pName, const QString& pIBAN,
                   const QString& pBIC, int pDebitType, const QString& pExportPath)
{
    TQuorSqlQuery::Execute(
        pDb,
        QStringLiteral(
            "INSERT INTO Kontos (Nr, Konto, IBAN, BIC, KontoNr, BLZ, Kreditinstitut, "
            "Auftraggeber, SEPACreditorID, DebitType, DefaultType, ConvertToIBAN, ZentralBank, "
            "ExportPath, ExportFileName, ExportFileNameDTA, PAINVersionTransaction, "
            "ExecutionDateOffset) VALUES (:nr, :konto, :iban, :bic, :kto, :blz, :bank, :owner, "
            ":creditor, :debit, 0, 1, 0, :path, 'sepa.xml', 'DTAUS0.txt', 3, 0)"),
        {{QStringLiteral("nr"), pNr},
         {QStringLiteral("konto"), pName},
         {QStringLiteral("iban"), pIBAN},
         {QStringLiteral("bic"), pBIC},
         {QStringLiteral("kto"), pIBAN.right(10)},
         {QStringLiteral("blz"), pIBAN.mid(4, 8)},
         {QStringLiteral("bank"), QStringLiteral("Testbank")},
         {QStringLiteral("owner"), QStringLiteral("Müller & Söhne GmbH")},
         {QStringLiteral("creditor"), QStringLiteral("DE98ZZZ09999999999")},
         {QStringLiteral("debit"), pDebitType},
         {QStringLiteral("path"), pExportPath}});
}
} // namespace

TAppDatabaseTest::TAppDatabaseTest() = default;
TAppDatabaseTest::~TAppDatabaseTest() = default;

void TAppDatabaseTest::SetUp()
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Parameterized names contain '/', so it is replaced. For example, suite
    // "Batches/MainFormReSaveTest" with test "ChosenBatchIsWrittenAgainAsItWas/Transfers" becomes
    // ".../appui/Batches_MainFormReSaveTest-ChosenBatchIsWrittenAgainAsItWas_Transfers".
    fFolder = TTestEnvironment::Home() + QStringLiteral("/appui/") +
              QString::fromLatin1(info->test_suite_name()).replace(u'/', u'_') + u'-' +
              QString::fromLatin1(info->name()).replace(u'/', u'_');
    // A folder left over from an earlier run that stopped is removed before the test uses its name
    // again.
    TTestEnvironment::RemoveTree(fFolder);
    QDir().mkpath(fFolder);
    QDir().mkpath(ExportFolder());
    TProcessParameters::Set({QStringLiteral("remitra"), QStringLiteral("/ForgetSettings")});
    // The bank directory of the test data, so IBAN and BIC checks give the same answers anywhere.
    TBankData::Shutdown();
    // Shutdown comes first, so bank data built from an earlier factory is not kept. The lambda
    // then hands out the same directory object on every call.
    const auto bankInfo = CoBlzInfo::Create(TBankDirectory::LoadFromFile(
        QStringLiteral(REMITRA_SOURCE_DIR "/tests/data/bankinfo/directory.tsv")));
    TBankData::SetBankInfoFactory([bankInfo] { return bankInfo; });
    SetBankingBridge(std::make_shared<TDirectoryBankingBridge>());
    // Today() at 08:00, so every record timestamp falls on 2030-01-09 whatever the real date.
    TRecordClock::SetNow(
        [] { return QDateTimeToDateTime(Today().startOfDay().addSecs(8 * 3600)); });
    TStorageOptions::Reset();
    TDatamodHost::Reset();
    TGlobalOptions* options = TGlobalOptions::GetInstance();
    options->SetDBPath(fFolder);
    options->SetKontoAktuell(QStringLiteral("Hauptkonto"));
    {
        // The schema is written through a connection of its own, which closes at the end of this
        // block before the data module opens the file.
        TDatabaseConnection connection(fFolder + u'/' + TDatamod::DatabaseFileName());
        TUpdateDB().Execute(connection.Database());
    }
    // A fatal assertion here ends SetUp. The rest of the set-up is skipped, and the test body does
    // not run.
    ASSERT_TRUE(TDatamod::GetInstance().ConnectToDatabase());
    // A new database comes with the sample account; these tests bring their own.
    TQuorSqlQuery::Execute(Connection(), QStringLiteral("DELETE FROM Kontos"));
    // Account numbers 1 and 2 are the ids the tests' bookings are stored under; the debit types
    // differ between the two accounts.
    InsertAccount(Connection(), 1, QStringLiteral("Hauptkonto"),
                  QStringLiteral("DE89370400440532013000"), QStringLiteral("COBADEFFXXX"), 2,
                  ExportFolder());
    InsertAccount(Connection(), 2, QStringLiteral("Vereinskonto"),
                  QStringLiteral("DE14100205001234567890"), QStringLiteral("BFSWDE33BER"), -1,
                  ExportFolder());
    // Connecting opened the data module's datasets on the sample account, the only one then.
    options->SetKontoAktuell(QStringLiteral("Hauptkonto"));
    // This has to come after SetKontoAktuell above, so the datasets are opened again on the
    // account now named current.
    TDatamod::GetInstance().Bookings().ReopenForCurrentAccount();
    SetAccountStore(std::make_shared<TStorageAccountStore>());
    // Any current-account instance built while the sample account existed is dropped.
    TCurrentAccount::DestroyInstance();
    fDialogs = std::make_shared<TScriptedDialogService>();
    TDialog::SetService(fDialogs);
    // These are built last, because they use the connection, account store and dialog service
    // installed above.
    fDatamod = std::make_unique<TDatamodBookings>(Connection());
    fAssets = std::make_unique<TAssetsUI>();
}

// Release runs roughly in reverse: first the objects built on the connection, then the singletons,
// the process-wide hooks, and finally the folder that holds the database file.
void TAppDatabaseTest::TearDown()
{
    // A test skipped before its set-up has nothing to tear down.
    if (fFolder.isEmpty())
        return;
    // fAssets and fDatamod go before TDatamod::DestroyInstance, since fDatamod was built on its
    // connection.
    fAssets.reset();
    fDatamod.reset();
    TDialog::SetService(nullptr);
    TCurrentAccount::DestroyInstance();
    SetAccountStore(nullptr);
    TMandateManager::DestroyInstance();
    TStorageDB::DestroyInstance();
    TDatamod::DestroyInstance();
    TDatamodHost::Reset();
    TGlobalOptions::DestroyInstance();
    TProcessParameters::Reset();
    // Empty functions clear the clock and bank-info factory that SetUp installed.
    TRecordClock::SetNow({});
    SetBankingBridge(nullptr);
    TBankData::Shutdown();
    TBankData::SetBankInfoFactory({});
    // A database error met by a test ends the program there, not in the tests after it.
    TProgramApplication::ResetDatabaseError();
    // Text a test copied would be offered as a booking when a later test's window becomes active.
    QGuiApplication::clipboard()->clear();
    TApplicationHelper::ResetState();
    // This comes after every connection and singleton is gone, so the database file is no longer
    // in use when the tree is deleted.
    TTestEnvironment::RemoveTree(fFolder);
}

// Each call asks the TDatamod singleton, so it follows whatever database that singleton is
// connected to.
QSqlDatabase TAppDatabaseTest::Connection() const
{
    return TDatamod::GetInstance().Connection();
}

qint64 TAppDatabaseTest::InsertBooking(const TBooking& pBooking)
{
    TQuorSqlQuery query(Connection());
    // Betrag is stored as Cents * 100: 12345 becomes 1234500, which the DTAUS test reads back as
    // Currency::FromRaw(1234500). The default DaysAhead of 12 dates the booking 2030-01-21. A
    // debit always gets key "05000", whatever Key holds. An open booking gets execution kind
    // "Unbekannt", a closed one "SEPA-Datei".
    query.Exec(
        QStringLiteral(
            "INSERT INTO Buchungen (KontoID, EmpfaengerName, Betrag, Datum, Offen, "
            "Ausfuehrungsart, SEPAMandateReference, SEPAMandateDate, Vorlage, EmpfaengerKtoNr, "
            "EmpfaengerBLZ, Lastschrift, Zahlungsschluessel, Vwz1, Erstelldatum) VALUES (:konto, "
            ":name, :betrag, :datum, :offen, :kind, :ref, :mandatedate, 0, :kto, :blz, :debit, "
            ":key, :vwz1, :created)"),
        {{QStringLiteral("konto"), pBooking.Account},
         {QStringLiteral("name"), pBooking.Name},
         {QStringLiteral("betrag"), pBooking.Cents * 100},
         {QStringLiteral("datum"), Today().addDays(pBooking.DaysAhead)},
         {QStringLiteral("offen"), pBooking.Open},
         {QStringLiteral("kind"),
          pBooking.Open ? QStringLiteral("Unbekannt") : QStringLiteral("SEPA-Datei")},
         {QStringLiteral("ref"), pBooking.MandateReference},
         {QStringLiteral("mandatedate"), Today().addMonths(-1)},
         {QStringLiteral("kto"), pBooking.IBAN},
         {QStringLiteral("blz"), pBooking.BIC},
         {QStringLiteral("debit"), pBooking.Debit ? 1 : 0},
         {QStringLiteral("key"), pBooking.Debit ? QStringLiteral("05000") : pBooking.Key},
         {QStringLiteral("vwz1"), pBooking.Purpose},
         {QStringLiteral("created"), Today()}});
    // The id comes from the driver's last-insert id for this query.
    return query.LastInsertId().toLongLong();
}

void TAppDatabaseTest::InsertOpenBookings()
{
    // Both transfers keep the default payee IBAN and BIC and the "Hauptkonto" account.
    InsertBooking(TBooking(QStringLiteral("Anna Abel"), 12345));
    InsertBooking(TBooking(QStringLiteral("Bernd Bauer"), 100000));
    // The mandate is inserted before Carl's debit, and its IBAN equals TBooking's default payee
    // IBAN, which the debit keeps.
    InsertMandate(QStringLiteral("M-CARL-1"), QStringLiteral("DE48100205002345678901"));
    TBooking debit{QStringLiteral("Carl Clemens"), 5000};
    debit.Debit = true;
    debit.MandateReference = QStringLiteral("M-CARL-1");
    InsertBooking(debit);
    TBooking club{QStringLiteral("Dora Dietz"), 700};
    club.Account = QStringLiteral("Vereinskonto");
    InsertBooking(club);
}

void TAppDatabaseTest::InsertMandate(const QString& pReference, const QString& pIBAN)
{
    // The creditor id matches the SEPACreditorID that InsertAccount gives both accounts.
    TQuorSqlQuery::Execute(
        Connection(),
        QStringLiteral("INSERT INTO Mandates (mandate_ref, creditor_id, iban, multi, "
                       "grant_date) VALUES (:ref, :creditor, :iban, 1, :granted)"),
        {{QStringLiteral("ref"), pReference},
         {QStringLiteral("creditor"), Creditor()},
         {QStringLiteral("iban"), pIBAN},
         {QStringLiteral("granted"), Today().addMonths(-1)}});
}

int TAppDatabaseTest::Count(const QString& pStatement, const QString& pAccount)
{
    // pStatement must use the name ":konto", the only value bound. A null result gives 0 through
    // toInt.
    return TQuorSqlQuery::SelectValue(Connection(), pStatement,
                                      {{QStringLiteral("konto"), pAccount}})
        .toInt();
}

QList<qint64> TAppDatabaseTest::Ids(const QString& pStatement, const QString& pAccount)
{
    // The ids come back in the order the statement returns its rows; no rows gives an empty list.
    TQuorSqlQuery query(Connection());
    query.Prepare(pStatement);
    query.Bind(QStringLiteral("konto"), pAccount);
    query.Exec();
    QList<qint64> ids;
    while (query.Next())
        ids << query.Value(0).toLongLong();
    return ids;
}

void TAppDatabaseTest::SetAccountValue(const QString& pAccount, const QString& pColumn,
                                       const QVariant& pValue)
{
    // Column names come from the tests themselves, never from data.
    TQuorSqlQuery::Execute(
        Connection(),
        QStringLiteral("UPDATE Kontos SET %1 = :value WHERE Konto = :konto").arg(pColumn),
        {{QStringLiteral("value"), pValue}, {QStringLiteral("konto"), pAccount}});
    // The current-account instance is dropped, so none built before the update is left holding the
    // old value.
    TCurrentAccount::DestroyInstance();
}

