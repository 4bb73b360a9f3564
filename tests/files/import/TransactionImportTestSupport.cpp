/*
 * Builds and tears down the fixture for transaction-import tests. SetUp fixes the process
 * parameters, resets singletons and the import host, and installs a banking bridge and a frozen
 * record clock. It puts the storage options behind the global options and stores two own accounts,
 * then selects the first. TearDown undoes these steps and runs the base tear-down last. The
 * helpers read bookings and counts straight from the database connection and write fixture files
 * below the test home, and TLogCapture records log lines for as long as it lives.
 */
#include "tests/files/import/TransactionImportTestSupport.h"

#include "core/cmdline/TExitCode.h"
#include "core/cmdline/TProcessParameters.h"
#include "core/log/TMessageManager.h"
#include "core/rtl/DateTime.h"
#include "files/import/IImportHost.h"
#include "files/import/TImportSettings.h"
#include "payments/records/IAccountStore.h"
#include "payments/records/TCurrentAccount.h"
#include "payments/records/TGlobalOptions.h"
#include "payments/records/TRecordClock.h"
#include "payments/rules/IBankingBridge.h"
#include "payments/rules/TMandateManager.h"
#include "payments/storage/TDatamod.h"
#include "payments/storage/TGlobalStorageOptions.h"
#include "payments/storage/TQuorSqlQuery.h"
#include "payments/storage/TStorageAccountStore.h"
#include "payments/storage/TStorageDB.h"
#include "payments/storage/TStorageOptions.h"
#include "tests/payments/records/RecordsTestSupport.h"
#include "tests/support/TRecordingMessageHandler.h"
#include "tests/support/TestEnvironment.h"

#include <QFile>
#include <QSqlQuery>

void TTransactionImportTest::SetUp()
{
    // Options are made afresh for every test and never written.
    TProcessParameters::Set({QStringLiteral("remitra"), QStringLiteral("/ForgetSettings")});
    // The base set-up runs only after the process parameters are in place, so it already sees
    // them.
    TStorageTest::SetUp();
    // Both singletons are dropped so that they are rebuilt from this test's database and options,
    // not from the state a previous test left behind.
    TCurrentAccount::DestroyInstance();
    TMandateManager::DestroyInstance();
    TImportHost::Reset();
    TExitCode::Set(0);
    SetBankingBridge(std::make_shared<TDirectoryBankingBridge>());
    // The clock returns this one moment on every call, so any date derived from "now" is the same
    // on every run.
    const TDateTime now = EncodeDateTime(2026, 12, 14, 10, 15, 0, 0);
    TRecordClock::SetNow([now] { return now; });

    // The storage layer follows the program options, so that switching accounts moves both.
    const QString folder = TStorageOptions::Get()->GetDBPath();
    TStorageOptions::Install(std::make_shared<TGlobalStorageOptions>());
    TStorageOptions::Get()->SetDBPath(folder);

    // This is the account that debits, carrying the creditor ID from Creditor(); UseAccount
    // selects it at the end of SetUp.
    fOwnAccount = std::make_shared<TDullSettingsaccountData>();
    fOwnAccount->SetAccountName(QStringLiteral("Verein"));
    fOwnAccount->SetName(QStringLiteral("Sportverein 1890 e.V."));
    fOwnAccount->SetIBAN(QStringLiteral("DE89370400440532013000"));
    fOwnAccount->SetBIC(QStringLiteral("COBADEFFXXX"));
    fOwnAccount->SetKTO(QStringLiteral("532013000"));
    fOwnAccount->SetBLZ(QStringLiteral("37040044"));
    fOwnAccount->SetCreditorID(Creditor());
    fOwnAccount->SetDebitType(2);
    fOwnAccount->SetConvertToIBAN(true);
    fOwnAccount->SetPAINVersion(ss00100303);
    TStorageDB::GetInstance()->InsertAccount(fOwnAccount);

    // The second account has cNoDebitType and no creditor ID, for imports into an account that
    // cannot debit.
    auto withoutDebits = std::make_shared<TDullSettingsaccountData>();
    withoutDebits->SetAccountName(QStringLiteral("Ohne Lastschriften"));
    withoutDebits->SetName(QStringLiteral("Sportverein 1890 e.V."));
    withoutDebits->SetIBAN(QStringLiteral("DE02120300000000202051"));
    withoutDebits->SetBIC(QStringLiteral("BYLADEM1001"));
    withoutDebits->SetKTO(QStringLiteral("202051"));
    withoutDebits->SetBLZ(QStringLiteral("12030000"));
    withoutDebits->SetDebitType(cNoDebitType);
    withoutDebits->SetConvertToIBAN(true);
    withoutDebits->SetPAINVersion(ss00100303);
    TStorageDB::GetInstance()->InsertAccount(withoutDebits);

    // The store must be set before UseAccount so that the current account can be found through it
    // when it is rebuilt on next use.
    SetAccountStore(std::make_shared<TStorageAccountStore>());
    UseAccount(fOwnAccount->GetAccountName());
}

void TTransactionImportTest::TearDown()
{
    // The singletons go before the account store is cleared, and the base tear-down comes last so
    // the database outlives everything that may still use it.
    TImportHost::Reset();
    TMandateManager::DestroyInstance();
    TCurrentAccount::DestroyInstance();
    SetAccountStore(nullptr);
    TProcessParameters::Reset();
    TRecordClock::SetNow({});
    SetBankingBridge(nullptr);
    TExitCode::Set(0);
    TStorageTest::TearDown();
}

void TTransactionImportTest::UseAccount(const QString& pAccountName)
{
    // Only the option is set and the singletons dropped; they rebuild lazily for the new name.
    // Nothing checks that such an account exists.
    TGlobalOptions::GetInstance()->SetKontoAktuell(pAccountName);
    TCurrentAccount::DestroyInstance();
    TMandateManager::DestroyInstance();
}

std::shared_ptr<IImportSettings> TTransactionImportTest::Settings(int pFileType,
                                                                  const QString& pFilePath)
{
    auto settings = std::make_shared<TImportSettings>();
    settings->SetFileType(TFileType(pFileType));
    settings->SetFilePath(pFilePath);
    // The account is read when this is called, so call UseAccount first to target another account.
    settings->SetSelectedAccount(TCurrentAccount::GetInstance()->GetAccountName());
    return settings;
}

QList<TTransactionImportTest::TStoredBooking> TTransactionImportTest::Bookings()
{
    QSqlQuery query(TDatamod::GetInstance().Connection());
    // Only rows with Vorlage = 0 are read, in ID order; SQLite date() cuts Datum to YYYY-MM-DD.
    query.exec(QStringLiteral(
        "SELECT KontoID, Betrag, EmpfaengerName, EmpfaengerKtoNr, "
        "SEPAMandateReference, Lastschrift, EndToEndId, Vwz1, Zahlungsschluessel, date(Datum) "
        "FROM Buchungen "
        "WHERE Vorlage = 0 ORDER BY ID"));
    QList<TStoredBooking> bookings;
    // The values are in the struct's field order. Betrag is divided by 100 with integer division:
    // a stored 12345600 becomes 123456 cents. Any nonzero Lastschrift counts as a debit.
    while (query.next())
        bookings.append({query.value(0).toString(), query.value(1).toLongLong() / 100,
                         query.value(2).toString(), query.value(3).toString(),
                         query.value(4).toString(), query.value(5).toInt() != 0,
                         query.value(6).toString(), query.value(7).toString(),
                         query.value(8).toString(), query.value(9).toString()});
    return bookings;
}

int TTransactionImportTest::Count(const QString& pTable)
{
    // The table name is appended unquoted to the SQL, so it must be a plain table name.
    return TQuorSqlQuery::SelectValue(TDatamod::GetInstance().Connection(),
                                      QStringLiteral("SELECT COUNT(*) FROM ") + pTable)
        .toInt();
}

QString TTransactionImportTest::WriteFile(const QString& pName, const QByteArray& pContent)
{
    const QString path = TTestEnvironment::Home() + u'/' + pName;
    QFile file(path);
    // Truncate replaces any earlier content. If opening fails, nothing is written but the path is
    // still returned.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(pContent);
    return path;
}

TLogCapture::TLogCapture() : fHandler(std::make_shared<TRecordingMessageHandler>())
{
    // The handler is registered here and removed in the destructor; because copying is deleted,
    // each capture deregisters exactly once.
    TMessageManager::Enregister(fHandler);
}

TLogCapture::~TLogCapture()
{
    TMessageManager::Deregister(fHandler);
}

QString TLogCapture::Text() const
{
    // The recorded lines are joined with newlines, so the result is empty when nothing was logged.
    return fHandler->lines.join(u'\n');
}
