/*
 * Builds and tears down the rules test world. SetUp runs the storage setup first, then replaces
 * the process parameters, banking bridge, clock and the current-account and mandate-manager
 * singletons. TearDown undoes these in roughly reverse order before the storage teardown. The
 * helpers set the clock, switch the own account's PAIN version, and write or count mandate rows
 * directly in the database.
 */
#include "tests/payments/rules/RulesTestSupport.h"

#include "core/cmdline/TProcessParameters.h"
#include "payments/storage/TDatamod.h"
#include "payments/storage/TQuorSqlQuery.h"
#include "payments/storage/TStorageDB.h"
#include "payments/storage/TStorageOptions.h"

void TRulesTest::SetUp()
{
    // The database must exist first, because the account row inserted at the end of SetUp and the
    // mandate helpers write into it.
    TStorageTest::SetUp();
    TProcessParameters::Set({QStringLiteral("remitra"), QStringLiteral("/ForgetSettings")});
    // Destroying the singletons drops state left by a previous test, so the
    // TCurrentAccount::GetInstance call below runs against this test's store and options.
    TCurrentAccount::DestroyInstance();
    TMandateManager::DestroyInstance();
    SetBankingBridge(std::make_shared<TDirectoryBankingBridge>());
    // With the header's default hour and minute the clock reads 14 December 2026 at 10:15.
    SetNow(2026, 12, 14);

    fOwnAccount = std::make_shared<TDullSettingsaccountData>();
    fOwnAccount->SetAccountName(QStringLiteral("Müller & Söhne"));
    fOwnAccount->SetName(QStringLiteral("Mueller und Soehne"));
    fOwnAccount->SetIBAN(QStringLiteral("DE89370400440532013000"));
    fOwnAccount->SetBIC(QStringLiteral("COBADEFFXXX"));
    fOwnAccount->SetCreditorID(Creditor());
    fOwnAccount->SetDebitType(2);
    fOwnAccount->SetConvertToIBAN(true);
    fOwnAccount->SetPAINVersion(ss00100303);
    auto store = std::make_shared<TMemoryAccountStore>();
    store->Add(fOwnAccount);
    SetAccountStore(store);
    // The global option names the current account before TCurrentAccount::GetInstance is called,
    // and the store holding that account is already set.
    TGlobalOptions::GetInstance()->SetKontoAktuell(fOwnAccount->GetAccountName());
    TCurrentAccount::GetInstance();

    auto options = std::dynamic_pointer_cast<TStorageOptions>(TStorageOptions::Get());
    // The storage options get the same account name and creditor id, and the account then gets its
    // row in the database.
    options->SetKontoAktuell(fOwnAccount->GetAccountName());
    options->SetCurrentCreditorID(Creditor());
    InsertAccountRow(options->GetKontoAktuell(), 2);
}

void TRulesTest::TearDown()
{
    TMandateManager::DestroyInstance();
    TCurrentAccount::DestroyInstance();
    SetAccountStore(nullptr);
    TGlobalOptions::DestroyInstance();
    TProcessParameters::Reset();
    // An empty function releases the fixed clock.
    TRecordClock::SetNow({});
    SetBankingBridge(nullptr);
    TStorageTest::TearDown();
}

void TRulesTest::UseSEPA3(bool pSEPA3)
{
    fOwnAccount->SetPAINVersion(pSEPA3 ? ss00100103 : ss00100303);
}

void TRulesTest::SetNow(int pYear, int pMonth, int pDay, int pHour, int pMinute)
{
    const TDateTime now = EncodeDateTime(pYear, pMonth, pDay, pHour, pMinute, 0, 0);
    // The lambda captures the computed value, so every read of the clock returns the same moment,
    // with seconds and milliseconds at zero.
    TRecordClock::SetNow([now] { return now; });
}

void TRulesTest::StoreMandate(const QString& pReference, const QString& pIBAN, bool pMulti,
                              TDateTime pGrant, TDateTime pFirst, TDateTime pExpiry,
                              const QString& pCreditor)
{
    // NoDateTime is stored as NULL; any other value is stored as its calendar date only.
    const auto date = [](TDateTime pValue) {
        return pValue == NoDateTime ? QVariant() : QVariant(DateTimeToQDate(pValue));
    };
    TQuorSqlQuery::Execute(
        TDatamod::GetInstance().Connection(),
        QStringLiteral("INSERT INTO Mandates(creditor_id, iban, mandate_ref, multi, grant_date, "
                       "frst_date, expiry_date) VALUES (:creditor_id, :iban, :mandate_ref, "
                       ":multi, :grant_date, :frst_date, :expiry_date)"),
        {{QStringLiteral(":creditor_id"), pCreditor},
         {QStringLiteral(":iban"), pIBAN},
         {QStringLiteral(":mandate_ref"), pReference},
         {QStringLiteral(":multi"), pMulti},
         {QStringLiteral(":grant_date"), date(pGrant)},
         {QStringLiteral(":frst_date"), date(pFirst)},
         {QStringLiteral(":expiry_date"), date(pExpiry)}});
    // The cache is dropped after the direct insert so the manager's next lookup reads the table
    // and sees the new row.
    TMandateManager::GetInstance({})->DeleteCache();
}

int TRulesTest::MandateRows()
{
    return TQuorSqlQuery::SelectValue(TDatamod::GetInstance().Connection(),
                                      QStringLiteral("SELECT COUNT(*) FROM Mandates"))
        .toInt();
}
