/*
 * Gives SEPA export tests a real database fixture. Each test gets its own folder under the test
 * home, a freshly created and updated database with one creditor account, an in-memory account
 * store, a bank directory loaded from test data and a scripted dialog service. The helpers insert
 * open bookings and mandates, open the same open-bookings statement the command line reads, build
 * an export manager bound to that record set, and count rows. TearDown releases what SetUp
 * installed, mostly in reverse order, and then deletes the folder.
 */
#include "tests/files/export/ExportDatabaseTest.h"

#include "core/cmdline/TExitCode.h"
#include "core/cmdline/TProcessParameters.h"
#include "core/utils/TDialog.h"
#include "core/utils/TScriptedDialogService.h"
#include "files/banking/TBankingOnline.h"
#include "files/export/TExportSEPAManager.h"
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
#include "payments/storage/TStorageDB.h"
#include "payments/storage/TStorageOptions.h"
#include "payments/storage/TUpdateDB.h"
#include "platform/bac/bankinfo/CoBlzInfo.h"
#include "platform/bac/bankinfo/TBankDirectory.h"
#include "tests/payments/rules/WorkingDaysAhead.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>

TExportDatabaseTest::TExportDatabaseTest() = default;
TExportDatabaseTest::~TExportDatabaseTest() = default;

void TExportDatabaseTest::SetUp()
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Slashes in parameterised suite and test names become underscores, so "Inst/Suite" and
    // "Name/0" give the single directory Home()/export/Inst_Suite-Name_0.
    fFolder = TTestEnvironment::Home() + QStringLiteral("/export/") +
              QString::fromLatin1(info->test_suite_name()).replace(u'/', u'_') + u'-' +
              QString::fromLatin1(info->name()).replace(u'/', u'_');
    // Leftovers from an earlier aborted run of the same test are removed before the folder is
    // recreated.
    TTestEnvironment::RemoveTree(fFolder);
    ASSERT_TRUE(QDir().mkpath(Folder()));
    // TearDown resets these process parameters through TProcessParameters::Reset.
    TProcessParameters::Set({QStringLiteral("remitra"), QStringLiteral("/ForgetSettings")});
    auto options = std::make_shared<TStorageOptions>();
    TStorageOptions::Install(options);
    TDatamodHost::Reset();
    options->SetDBPath(fFolder);
    // The mandate store looks mandates up for this creditor.
    options->SetCurrentCreditorID(QString::fromLatin1(cCreditorID));
    {
        // The connection lives only in this block, so it is closed after TUpdateDB has built the
        // schema and before TDatamod opens the same file.
        TDatabaseConnection connection(fFolder + u'/' + TDatamod::DatabaseFileName());
        TUpdateDB().Execute(connection.Database());
    }
    ASSERT_TRUE(TDatamod::GetInstance().ConnectToDatabase());
    // The account row carries the same name as fAccount, because bookings and the open-bookings
    // statement refer to the account by name.
    TQuorSqlQuery::Execute(TDatamod::GetInstance().Connection(),
                           QStringLiteral("INSERT INTO Kontos (Nr, Konto, SEPACreditorID) VALUES "
                                          "(2, :name, :creditor)"),
                           {{QStringLiteral("name"), QStringLiteral("Testkonto")},
                            {QStringLiteral("creditor"), QString::fromLatin1(cCreditorID)}});

    fAccount = std::make_shared<TDullSettingsaccountData>();
    fAccount->SetAccountName(QStringLiteral("Testkonto"));
    fAccount->SetName(QStringLiteral("Sportverein Lindenhof e.V."));
    fAccount->SetIBAN(QStringLiteral("DE89370400440532013000"));
    fAccount->SetBIC(QStringLiteral("COBADEFFXXX"));
    fAccount->SetCreditorID(QString::fromLatin1(cCreditorID));
    fAccount->SetDebitType(2);
    fAccount->SetConvertToIBAN(true);
    fAccount->SetPAINVersion(ss00100303);
    fAccount->SetMaximumExecutionDateMeasuredInDays(60);
    auto store = std::make_shared<TMemoryAccountStore>();
    store->Add(fAccount);
    SetAccountStore(store);
    // The account is chosen by name, and the current-account singleton is destroyed so that the
    // next GetInstance, as in MakeManager, does not reuse an instance made before this choice.
    TGlobalOptions::GetInstance()->SetKontoAktuell(fAccount->GetAccountName());
    TCurrentAccount::DestroyInstance();

    // The counter-party accounts are checked against a small directory that knows their banks.
    TBankData::Shutdown();
    const auto directory = TBankDirectory::LoadFromFile(
        QStringLiteral(REMITRA_SOURCE_DIR "/tests/data/banking/directory.tsv"));
    // The lambda captures the loaded directory by value, so every bank info the factory creates
    // reads the same test directory.
    TBankData::SetBankInfoFactory([directory] { return CoBlzInfo::Create(directory); });
    SetBankingBridge(std::make_shared<TBankingOnline>());

    fBookings = std::make_unique<TDatamodBookings>(TDatamod::GetInstance().Connection());
    fDialogs = std::make_shared<TScriptedDialogService>();
    TDialog::SetService(fDialogs);
    // Starting from exit code 0 lets a test check what the export itself set.
    TExitCode::Set(0);
}

void TExportDatabaseTest::TearDown()
{
    TExitCode::Set(0);
    // The dialog service and the bookings module are released before the singletons they were
    // created against.
    TDialog::SetService(nullptr);
    fBookings.reset();
    TMandateManager::DestroyInstance();
    SetBankingBridge(nullptr);
    TBankData::Shutdown();
    TBankData::SetBankInfoFactory({});
    TCurrentAccount::DestroyInstance();
    SetAccountStore(nullptr);
    TStorageDB::DestroyInstance();
    TDatamod::DestroyInstance();
    TStorageOptions::Reset();
    TDatamodHost::Reset();
    TGlobalOptions::DestroyInstance();
    TProcessParameters::Reset();
    // A test that made its folder read-only gives it back before it goes.
    QFile::setPermissions(Folder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    TTestEnvironment::RemoveTree(fFolder);
}

// Inserts one open booking (Offen = 1) for the fixture account, dated ten working days ahead, with
// the purpose "Beitrag " plus the name, and returns the new row ID.
qint64 TExportDatabaseTest::InsertBooking(const TBookingRow& pRow)
{
    TQuorSqlQuery query(TDatamod::GetInstance().Connection());
    query.Exec(QStringLiteral("INSERT INTO Buchungen (KontoID, EmpfaengerName, EmpfaengerKtoNr, "
                              "EmpfaengerBLZ, Betrag, Datum, Offen, Lastschrift, "
                              "SEPAMandateReference, Vwz1, Ausfuehrungsart) VALUES (:konto, "
                              ":name, :iban, :bic, :betrag, :datum, 1, :debit, :ref, :vwz, "
                              "'Unbekannt')"),
               {{QStringLiteral("konto"), fAccount->GetAccountName()},
                {QStringLiteral("name"), pRow.Name},
                {QStringLiteral("iban"), pRow.IBAN},
                {QStringLiteral("bic"), pRow.BIC},
                {QStringLiteral("betrag"), pRow.Cents * 100},
                {QStringLiteral("datum"), WorkingDaysAhead(10)},
                {QStringLiteral("debit"), pRow.Debit ? 1 : 0},
                {QStringLiteral("ref"), pRow.MandateReference},
                {QStringLiteral("vwz"), QStringLiteral("Beitrag ") + pRow.Name}});
    return query.LastInsertId().toLongLong();
}

// An empty pIBAN falls back to cDebtorIBAN. Expiry is two years from today, so the mandate stays
// unexpired whenever the test runs. pFirstUse is bound as given to frst_date.
void TExportDatabaseTest::InsertMandate(const QString& pReference, bool pMulti,
                                        const QVariant& pFirstUse, const QString& pIBAN)
{
    TQuorSqlQuery::Execute(
        TDatamod::GetInstance().Connection(),
        QStringLiteral("INSERT INTO Mandates (creditor_id, iban, mandate_ref, multi, grant_date, "
                       "frst_date, expiry_date) VALUES (:creditor, :iban, :ref, :multi, :grant, "
                       ":first, :expiry)"),
        {{QStringLiteral("creditor"), QString::fromLatin1(cCreditorID)},
         {QStringLiteral("iban"), pIBAN.isEmpty() ? QString::fromLatin1(cDebtorIBAN) : pIBAN},
         {QStringLiteral("ref"), pReference},
         {QStringLiteral("multi"), pMulti ? 1 : 0},
         {QStringLiteral("grant"), QDate(2025, 1, 2)},
         {QStringLiteral("first"), pFirstUse},
         {QStringLiteral("expiry"), QDate::currentDate().addYears(2)}});
}

std::unique_ptr<TRecordSet> TExportDatabaseTest::OpenBookings() const
{
    // The statement the command line and the export options read.
    auto set = std::make_unique<TRecordSet>(TDatamod::GetInstance().Connection());
    // Both account parameters get the same name, and ORDER BY ID returns the rows in insertion
    // order.
    set->SetCommandText(TDatamodBookings::OpenBookingsWithMandatesStatement(
                            QStringLiteral("Buchungen"), QStringLiteral("Buchungen")) +
                            QStringLiteral(" ORDER BY Buchungen.ID"),
                        {{QStringLiteral("konto1"), fAccount->GetAccountName()},
                         {QStringLiteral("konto2"), fAccount->GetAccountName()}});
    return set;
}

std::unique_ptr<TExportSEPAManager>
TExportDatabaseTest::MakeManager(TRecordSet& pBookings, bool pDebit, const QString& pPath) const
{
    // The execution date matches the booking date from InsertBooking, ten working days ahead at
    // midnight.
    auto manager = std::make_unique<TExportSEPAManager>(TCurrentAccount::GetInstance());
    manager->SetADODataset(&pBookings);
    manager->SetDatamod(fBookings.get());
    manager->SetAsDebit(pDebit);
    manager->SetExecutionDate(QDateTime(WorkingDaysAhead(10), QTime(0, 0)));
    manager->SetPath(pPath);
    return manager;
}

int TExportDatabaseTest::Count(const QString& pStatement) const
{
    TQuorSqlQuery query(TDatamod::GetInstance().Connection());
    query.Exec(pStatement);
    // An empty result gives -1, so a failed or rowless query is distinct from a count of zero.
    return query.Next() ? query.Value(0).toInt() : -1;
}

int TExportDatabaseTest::OpenCount() const
{
    // Counts every open booking in the table, whatever its account.
    return Count(QStringLiteral("SELECT COUNT(*) FROM Buchungen WHERE Offen = 1"));
}
