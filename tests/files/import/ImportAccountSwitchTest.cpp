/*
 * Tests TImportAccountSwitch::SetImportAccount, which makes the own account named by an imported
 * file the current account, creating it when none matches. Each case first stores the other own
 * accounts it needs, then builds the file's account with MakeAccount. It then checks the current
 * account's name, debit type, IBAN conversion flag and creditor address, and whether exactly one
 * account was added. One case expects a refusal that leaves "Verein" current. The last test checks
 * that a file matching the current account and its debit type keeps the creditor's mandate store.
 */
#include "files/import/TImportAccountSwitch.h"

#include "files/import/EImportException.h"
#include "payments/records/TCurrentAccount.h"
#include "payments/records/TDullSettingsaccountData.h"
#include "payments/records/TGlobalOptions.h"
#include "payments/rules/TMandateManager.h"
#include "payments/storage/TStorageDB.h"
#include "tests/files/import/TransactionImportTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// An own account as a case needs it: by IBAN, or by account number and bank code only.
struct TAccount
{
    QString Name;
    QString IBAN;
    QString KTO;
    QString BLZ;
    // -1 is what the cases use for an account with debits off, as "Ohne Lastschriften" shows.
    int DebitType = -1;
    bool ConvertToIBAN = true;
};

// The name is set both as account name and as holder name. A creditor ID is set only for debit
// types 2 and above, so accounts with debits off or with types 0 and 1 get none.
std::shared_ptr<TDullSettingsaccountData> MakeAccount(const TAccount& pAccount,
                                                      const QString& pCreditor = {})
{
    auto account = std::make_shared<TDullSettingsaccountData>();
    account->SetAccountName(pAccount.Name);
    account->SetName(pAccount.Name);
    account->SetIBAN(pAccount.IBAN);
    account->SetKTO(pAccount.KTO);
    account->SetBLZ(pAccount.BLZ);
    account->SetDebitType(TDebitType(pAccount.DebitType));
    account->SetConvertToIBAN(pAccount.ConvertToIBAN);
    account->SetCreditorID(pAccount.DebitType >= 2 ? pCreditor : QString());
    return account;
}

struct TSwitchCase
{
    const char* Name;
    // Own accounts besides "Verein" (CORE, IBAN DE89370400440532013000) and "Ohne Lastschriften"
    // (debits off, IBAN DE02120300000000202051).
    QList<TAccount> Others;
    // The account the file names; its name is the account holder.
    TAccount File;
    QString ExpectedCurrent;
    int ExpectedDebitType;
    bool ExpectedConvertToIBAN;
    QString ExpectedAddress;
    bool ExpectRefusal = false;
};

class ImportAccountSwitchTest : public TTransactionImportTest,
                                public ::testing::WithParamInterface<TSwitchCase>
{
};

TEST_P(ImportAccountSwitchTest, TheFilesAccountBecomesCurrent)
{
    const TSwitchCase& row = GetParam();
    for (const TAccount& other : row.Others)
        TStorageDB::GetInstance()->InsertAccount(MakeAccount(other, Creditor()));
    const auto file = MakeAccount(row.File, Creditor());
    // Counted before the switch, so that a newly created account shows as exactly one more.
    const int accountsBefore = TStorageDB::GetInstance()->SelectAccounts().size();

    if (row.ExpectRefusal)
    {
        EXPECT_THROW(TImportAccountSwitch::SetImportAccount(file),
                     EImportOfDTADebitsIntoSEPAAccountWithDebitsDisabledException);
        EXPECT_EQ(QStringLiteral("Verein"), TGlobalOptions::GetInstance()->KontoAktuell());
        return;
    }
    TImportAccountSwitch::SetImportAccount(file);
    EXPECT_EQ(row.ExpectedCurrent, TGlobalOptions::GetInstance()->KontoAktuell());
    const auto current = TStorageDB::GetInstance()->SelectAccountByName(row.ExpectedCurrent);
    ASSERT_TRUE(current);
    // The debit type is compared through qint8, so -1 for debits off stays -1 as an int.
    EXPECT_EQ(row.ExpectedDebitType, int(static_cast<qint8>(current->GetDebitType())));
    EXPECT_EQ(row.ExpectedConvertToIBAN, current->GetConvertToIBAN());
    EXPECT_EQ(row.ExpectedAddress, current->GetCreditorAddress());
    // A new account is expected only when the current account takes the file's own name, as in the
    // two "Unknown" cases.
    const bool created = row.ExpectedCurrent == row.File.Name;
    EXPECT_EQ(accountsBefore + (created ? 1 : 0),
              TStorageDB::GetInstance()->SelectAccounts().size());
}

const QString cVerein = QStringLiteral("DE89370400440532013000");
const QString cUnknown = QStringLiteral("DE14100205001234567890");

INSTANTIATE_TEST_SUITE_P(
    Cases, ImportAccountSwitchTest,
    ::testing::Values(
        TSwitchCase{"SharedIBANTakesTheAccountWithTheFilesDebitType",
                    {{QStringLiteral("Verein B2B"), cVerein, {}, {}, 3}},
                    {QStringLiteral("Datei"), cVerein, {}, {}, 3},
                    QStringLiteral("Verein B2B"),
                    3,
                    true,
                    {}},
        TSwitchCase{"SharedIBANWithoutTheFilesDebitTypeTakesTheHigherOne",
                    {{QStringLiteral("Verein B2B"), cVerein, {}, {}, 3}},
                    {QStringLiteral("Datei"), cVerein, {}, {}, 4},
                    QStringLiteral("Verein B2B"),
                    3,
                    true,
                    {}},
        TSwitchCase{"TransfersIntoAnAccountWithDebitsOffLeaveItAlone",
                    {},
                    {QStringLiteral("Datei"), QStringLiteral("DE02120300000000202051"), {}, {}, -1},
                    QStringLiteral("Ohne Lastschriften"),
                    -1,
                    true,
                    {}},
        TSwitchCase{"DTADebitsIntoAnIBANAccountWithDebitsOffAreRefused",
                    {},
                    {QStringLiteral("Datei"), QStringLiteral("DE02120300000000202051"), {}, {}, 0},
                    {},
                    0,
                    false,
                    {},
                    true},
        TSwitchCase{"DTADebitsIntoAnAccountNumberAccountSwitchItsDebitsOn",
                    {{QStringLiteral("Altkonto"), {}, QStringLiteral("1234567890"),
                      QStringLiteral("10020500"), -1, false}},
                    {QStringLiteral("Datei"), {}, QStringLiteral("1234567890"),
                     QStringLiteral("10020500"), 0, false},
                    QStringLiteral("Altkonto"),
                    0,
                    false,
                    {}},
        TSwitchCase{"SEPADebitsSwitchAnAccountWithDebitsOffToTheFilesCreditor",
                    {},
                    {QStringLiteral("Datei"), QStringLiteral("DE02120300000000202051"), {}, {}, 2},
                    QStringLiteral("Ohne Lastschriften"),
                    2,
                    true,
                    QStringLiteral("BITTE ADRESSE EINTRAGEN")},
        TSwitchCase{"AnUnknownCreditorIsStoredWithAnAddressToFillIn",
                    {},
                    {QStringLiteral("Neuer Verein"), cUnknown, {}, {}, 2},
                    QStringLiteral("Neuer Verein"),
                    2,
                    true,
                    QStringLiteral("BITTE ADRESSE EINTRAGEN")},
        TSwitchCase{"AnUnknownAccountWithoutDebitsGetsNoAddress",
                    {},
                    {QStringLiteral("Neue Firma"), cUnknown, {}, {}, -1},
                    QStringLiteral("Neue Firma"),
                    -1,
                    true,
                    {}}),
    [](const auto& pInfo) { return std::string(pInfo.param.Name); });

TEST_F(TTransactionImportTest, AFileOfTheCurrentAccountAndDebitTypeChangesNothing)
{
    // The creditor's mandate store is fetched first, so the same instance can be compared
    // afterwards.
    TMandateManager* before = TMandateManager::GetInstance(Creditor());
    TImportAccountSwitch::SetImportAccount(MakeAccount({QStringLiteral("Datei"), cVerein, {}, {}, 2},
                                                       Creditor()));
    EXPECT_EQ(QStringLiteral("Verein"), TGlobalOptions::GetInstance()->KontoAktuell());
    // The mandate store of the creditor stays loaded.
    EXPECT_TRUE(TMandateManager::HasInstance());
    // An empty creditor still returns the instance from before, so the switch did not replace it.
    EXPECT_EQ(before, TMandateManager::GetInstance(QString()));
}
} // namespace
