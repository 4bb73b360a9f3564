/*
 * Checks Revalidate on the plain settings account. Each table case changes one field of a complete
 * debit account and expects the exact fault set that Revalidate produces. Revalidate checks the
 * stored values as they are and sets the bank name, but it leaves IBAN, KTO and BLZ untouched;
 * setters leave the faults alone. The e-mail password is held scrambled, and those bytes give the
 * password back on a new account.
 */
#include "payments/records/TDullSettingsaccountData.h"

#include "tests/payments/records/RecordsTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// A debit account at a bank whose BIC is its alone, complete and valid.
std::shared_ptr<TDullSettingsaccountData> ValidDebitAccount()
{
    auto account = std::make_shared<TDullSettingsaccountData>();
    account->SetAccountName("Beiträge");
    account->SetName("Verein e.V.");
    account->SetIBAN("DE02120300000000202051");
    account->SetBIC("BYLADEM1001");
    account->SetDebitType(2);
    account->SetCreditorID("DE98ZZZ09999999999");
    account->SetCreditorAddress("Hauptstr. 1, 10115 Berlin");
    account->SetPAINVersion(ss00100303);
    return account;
}

struct TRevalidateCase
{
    const char* Name;
    // Applies the one change the case is about to an otherwise valid account.
    void (*Change)(TDullSettingsaccountData& pAccount);
    TErrors Errors;
};

// Lets the test framework print a case by its name.
std::ostream& operator<<(std::ostream& pStream, const TRevalidateCase& pCase)
{
    return pStream << pCase.Name;
}

// An account name is valid up to 50 characters and must not be empty. Debit type 4 is faulted with
// ss00100103 but accepted with ss00800302. A stored IBAN with blanks is faulted rather than
// repaired. A name containing '<' gives deName, while one that transliteration can make valid for
// SEPA is not faulted.
const TRevalidateCase cRevalidateCases[] = {
    {"Valid", [](TDullSettingsaccountData&) {}, {}},
    {"AccountNameOf50",
     [](TDullSettingsaccountData& a) { a.SetAccountName(QString(50, u'K')); },
     {}},
    {"AccountNameOf51", [](TDullSettingsaccountData& a) { a.SetAccountName(QString(51, u'K')); },
     TErrors{deAccountNameInvalid}},
    {"NoAccountName", [](TDullSettingsaccountData& a) { a.SetAccountName(""); },
     TErrors{deAccountNameInvalid}},
    {"CreditorWithoutAddress", [](TDullSettingsaccountData& a) { a.SetCreditorAddress(""); },
     TErrors{deCreditorAddress}},
    {"COR1WithPain00100103",
     [](TDullSettingsaccountData& a) {
         a.SetDebitType(4);
         a.SetPAINVersion(ss00100103);
     },
     TErrors{deUnsupportedSEPAVersionForCOR1}},
    {"COR1WithPain00800302",
     [](TDullSettingsaccountData& a) {
         a.SetDebitType(4);
         a.SetPAINVersion(ss00800302);
     },
     {}},
    {"StoredIBANWithBlanks",
     [](TDullSettingsaccountData& a) { a.SetIBAN("DE02 1203 0000 0000 2020 51"); },
     TErrors{deIBAN}},
    {"NameNeitherSEPANorDTA", [](TDullSettingsaccountData& a) { a.SetName("Verein <Süd>"); },
     TErrors{deName}},
    {"NameSpelledOutForSEPA", [](TDullSettingsaccountData& a) { a.SetName("Müller & Söhne"); }, {}},
    {"TransfersOnlyNeedNoCreditor",
     [](TDullSettingsaccountData& a) {
         // Without a debit type, neither a creditor ID nor an address is required.
         a.SetDebitType(cNoDebitType);
         a.SetCreditorID("");
         a.SetCreditorAddress("");
     },
     {}},
};

class DullSettingsAccountRevalidate : public RecordsTest,
                                      public ::testing::WithParamInterface<TRevalidateCase>
{
};

TEST_P(DullSettingsAccountRevalidate, Faults)
{
    const auto account = ValidDebitAccount();
    GetParam().Change(*account);
    account->Revalidate();
    // The sets are compared whole, so any extra fault makes the case fail.
    EXPECT_EQ(account->GetErrors(), GetParam().Errors);
}

INSTANTIATE_TEST_SUITE_P(Cases, DullSettingsAccountRevalidate,
                         ::testing::ValuesIn(cRevalidateCases),
                         [](const auto& pInfo) { return std::string(pInfo.param.Name); });

TEST_F(RecordsTest, RevalidateChangesOnlyBankNameAndValidity)
{
    const auto account = ValidDebitAccount();
    account->SetIBAN("de02 1203 0000 0000 2020 51");
    account->SetKTO("99");
    account->SetBLZ("12345678");
    account->SetBankName("alt");
    EXPECT_TRUE(account->GetErrors().IsEmpty()) << "a new plain account has no faults";
    // The IBAN here is lower case with blanks. Revalidate faults it without rewriting it and looks
    // the bank name up again, while KTO and BLZ stay as set.
    account->Revalidate();
    EXPECT_EQ(account->GetIBAN(), "de02 1203 0000 0000 2020 51");
    EXPECT_EQ(account->GetKTO(), "99");
    EXPECT_EQ(account->GetBLZ(), "12345678");
    EXPECT_EQ(account->GetBankName(), "Deutsche Kreditbank Berlin");
    // The SEPA flag reads true even though the stored IBAN is faulted.
    EXPECT_TRUE(account->GetIsValidSEPA());
    EXPECT_EQ(account->GetErrors(), TErrors{deIBAN});
    // Setters leave the faults of the last Revalidate alone.
    account->SetIBAN("DE02120300000000202051");
    EXPECT_EQ(account->GetErrors(), TErrors{deIBAN});
}

TEST_F(RecordsTest, PlainAccountKeepsTheEMailPasswordScrambled)
{
    TDullSettingsaccountData account;
    account.SetEMailPassword("geheim");
    EXPECT_EQ(account.GetEMailPassword(), "geheim");
    // The stored bytes differ from the plain text, and the round trip below shows they still yield
    // it.
    EXPECT_NE(account.GetEMailPasswordEncrypted(), QByteArray("geheim"));

    TDullSettingsaccountData loaded;
    loaded.SetEMailPasswordEncrypted(account.GetEMailPasswordEncrypted());
    EXPECT_EQ(loaded.GetEMailPassword(), "geheim");
}
} // namespace
