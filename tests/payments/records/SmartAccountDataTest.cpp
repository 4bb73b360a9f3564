/*
 * Table-driven tests of how TSmartAccountData::FillRawData turns an account text, a bank text and
 * a holder into IBAN, account number, bank code, BIC, bank name, holder name, format flags and a
 * set of faults. The first table runs without a current own account. The second table first sets
 * that account's BIC policy through RecordsTest, so the BIC faults it checks depend on that
 * policy. In the expected values, text that cannot be used is kept cut to its field's width, with
 * the last character replaced by "!". For example, the bank code "12345678" becomes "1234567!",
 * and the account number "123456789012" becomes "123456789!".
 */
#include "payments/records/TSmartAccountData.h"
#include "payments/records/TSmartCreditorAccountData.h"

#include "tests/payments/records/RecordsTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// The fields follow FillRawData's argument order. The defaults ask for the SEPA form of the name
// and no card lookup, so a case only lists what differs.
struct TAccountInput
{
    QString AccountNumber;
    QString BankIdentifier;
    QString Name;
    bool UseSepaName = true;
    bool CheckForPAN = false;
};

// One field per getter that Fill checks. Errors is compared as a whole, so any extra or missing
// fault fails the case.
struct TAccountResult
{
    QString IBAN;
    QString KTO;
    QString BLZ;
    QString BIC;
    QString BankName;
    QString Name;
    bool WasSEPA = false;
    bool WasDTA = false;
    bool ValidSEPA = false;
    bool ValidDTA = false;
    TErrors Errors;
};

struct TAccountCase
{
    const char* Name;
    TAccountInput Input;
    TAccountResult Expected;
};

// Prints just the case name, so gtest failure output names the row instead of dumping the struct.
std::ostream& operator<<(std::ostream& pStream, const TAccountCase& pCase)
{
    return pStream << pCase.Name;
}

const QString cCommerzbank = QStringLiteral("Commerzbank");
// Its BIC is its alone; Commerzbank's head-office BIC is shared by many of its bank codes.
const QString cDKB = QStringLiteral("Deutsche Kreditbank Berlin");
// The bank name reported when no bank is found for the input.
const QString cUnknownBank = QStringLiteral("Unbekanntes Kreditinstitut");
const QString cAustrianBank = QStringLiteral("Internationales Kreditinstitut (Österreich)");

// Without a current own account: the faults that depend on its BIC policy stay out.
// clang-format off
const TAccountCase cAccountCases[] = {
    // name, {account text, bank text, holder, SEPA name, card lookup},
    // {IBAN, account number, bank code, BIC, bank name, holder, was SEPA, was DTA, valid SEPA, valid DTA, faults}
    {"SpacedLowerCaseIBAN", {"de02 1203 0000 0000 2020 51", "", "Max Mustermann"},
     {"DE02120300000000202051", "202051", "12030000", "BYLADEM1001", cDKB, "Max Mustermann",
      true, false, true, true, {}}},
    {"GermanAccountNumberAndBankCode", {"532013000", "37040044", "Max Mustermann", false},
     {"DE89370400440532013000", "532013000", "37040044", "COBADEFFXXX", cCommerzbank, "MAX MUSTERMANN",
      false, true, true, true, {}}},
    {"AccountNumberInGroupsAndBIC", {"20 20 51", "BYLADEM1001", "Max Mustermann"},
     {"DE02120300000000202051", "202051", "12030000", "BYLADEM1001", cDKB, "Max Mustermann",
      true, true, true, true, {}}},
    {"ForeignIBAN", {"AT611904300234573201", "", "Hans Huber"},
     {"AT611904300234573201", "", "", "", cAustrianBank, "Hans Huber",
      true, false, true, false, {}}},
    {"ForeignIBANWithBIC", {"AT611904300234573201", "BKAUATWW", "Hans Huber"},
     {"AT611904300234573201", "", "", "BKAUATWW", cAustrianBank, "Hans Huber",
      true, false, true, false, {}}},
    // The bank code is not in the directory: IBAN and bank code are dropped, and they come back
    // marked from the texts the user gave, with their faults.
    {"UnknownGermanBank", {"DE94123456780000001234", "", "Max Mustermann"},
     {"DE94123456780000001234", "1234", "", "", cUnknownBank, "Max Mustermann",
      true, false, false, false, TErrors{deBLZ, deIBAN}}},
    {"UnknownGermanBankCode", {"1234", "12345678", "Max Mustermann", false},
     {"1234", "1234", "1234567!", "", cUnknownBank, "MAX MUSTERMANN",
      false, true, false, false, TErrors{deBLZ, deIBAN}}},
    {"CardNumber", {"532013000", "24370", "Max Mustermann", false, true},
     {"DE89370400440532013000", "532013000", "37040044", "COBADEFFXXX", cCommerzbank, "MAX MUSTERMANN",
      false, true, true, true, {}}},
    {"FiveDigitsWithoutCardLookup", {"532013000", "24370", "Max Mustermann", false, false},
     {"532013000", "532013000", "24370", "", cUnknownBank, "MAX MUSTERMANN",
      false, true, false, false, TErrors{deBLZ, deIBAN}}},
    {"AllEmpty", {"", "", ""},
     {"", "", "", "", cUnknownBank, "",
      false, false, false, false, TErrors{deName, deKTO, deBLZ, deIBAN, deEmpty}}},
    {"TwelveDigitAccountNumber", {"123456789012", "37040044", "Max Mustermann", false},
     {"123456789012", "123456789!", "37040044", "COBADEFFXXX", cCommerzbank, "MAX MUSTERMANN",
      false, true, false, false, TErrors{deKTO, deIBAN}}},
    {"WrongIBANCheckDigits", {"DE88370400440532013000", "", "Max Mustermann"},
     {"DE88370400440532013000", "DE8837040!", "", "", cUnknownBank, "Max Mustermann",
      false, false, false, false, TErrors{deKTO, deBLZ, deIBAN}}},
    {"UmlautsInSEPANameAreSpelledOut", {"DE02120300000000202051", "", "Jürgen Müller"},
     {"DE02120300000000202051", "202051", "12030000", "BYLADEM1001", cDKB, "Juergen Mueller",
      true, false, true, true, {}}},
    {"DTANameLongerThanALine", {"532013000", "37040044", "Maximilian Mustermann-Schulze", false},
     {"DE89370400440532013000", "532013000", "37040044", "COBADEFFXXX", cCommerzbank, "MAXIMILIAN MUSTERMANN-SCHUL",
      false, true, true, true, TErrors{deNameAltered}}},
    {"SEPANameWithSignsOutsideTheSet", {"DE02120300000000202051", "", "Max <Mustermann>"},
     {"DE02120300000000202051", "202051", "12030000", "BYLADEM1001", cDKB, "Max (Mustermann)",
      true, false, true, true, {}}},
    {"SEPANameWithCharactersOutsideTheSet", {"DE02120300000000202051", "", "Max♥ Mustermann"},
     {"DE02120300000000202051", "202051", "12030000", "BYLADEM1001", cDKB, "Max Mustermann",
      true, false, true, true, TErrors{deNameAltered}}},
    {"SEPANameForeignLettersToTheirBase", {"DE02120300000000202051", "", "Özlem Yılmaz & Elif Şahin"},
     {"DE02120300000000202051", "202051", "12030000", "BYLADEM1001", cDKB, "Oezlem Yilmaz + Elif Sahin",
      true, false, true, true, {}}},
    {"DTANameForeignLettersToTheirBase", {"532013000", "37040044", "Zoë Łukasz Ørsted", false},
     {"DE89370400440532013000", "532013000", "37040044", "COBADEFFXXX", cCommerzbank, "ZOE LUKASZ ORSTED",
      false, true, true, true, {}}},
    // Nothing of the name can be carried: a booking without a name, not one with a blank name.
    {"SEPANameWithoutLatinLetters", {"DE02120300000000202051", "", "李小龙"},
     {"DE02120300000000202051", "202051", "12030000", "BYLADEM1001", cDKB, "",
      true, false, true, true, TErrors{deName}}},
    {"DTANameWithoutLatinLetters", {"532013000", "37040044", "Ωψ", false},
     {"DE89370400440532013000", "532013000", "37040044", "COBADEFFXXX", cCommerzbank, "",
      false, true, true, true, TErrors{deName}}},
};
// clang-format on

class SmartAccountData : public RecordsTest, public ::testing::WithParamInterface<TAccountCase>
{
};

// Each case gets a fresh object and a single fill, and then every getter is compared with its row.
TEST_P(SmartAccountData, Fill)
{
    const TAccountInput& in = GetParam().Input;
    const TAccountResult& expected = GetParam().Expected;
    TSmartAccountData account;
    // In AccountNumberInGroupsAndBIC, "20 20 51" is read as account 202051, and the BIC supplies
    // bank code 12030000, from which the IBAN is built. Both WasDTA and WasSEPA are therefore
    // true.
    account.FillRawData(in.AccountNumber, in.BankIdentifier, in.Name, in.UseSepaName,
                        in.CheckForPAN);
    EXPECT_EQ(account.GetIBAN(), expected.IBAN);
    EXPECT_EQ(account.GetKTO(), expected.KTO);
    EXPECT_EQ(account.GetBLZ(), expected.BLZ);
    EXPECT_EQ(account.GetBIC(), expected.BIC);
    EXPECT_EQ(account.GetBankName(), expected.BankName);
    // With the DTA form of the name, the holder is upper-cased and cut to 27 characters. A
    // 29-character holder loses its last two characters and gets deNameAltered.
    EXPECT_EQ(account.GetName(), expected.Name);
    EXPECT_EQ(account.GetRawDataWasSEPA(), expected.WasSEPA);
    EXPECT_EQ(account.GetRawDataWasDTA(), expected.WasDTA);
    EXPECT_EQ(account.GetIsValidSEPA(), expected.ValidSEPA);
    EXPECT_EQ(account.GetIsValidDTA(), expected.ValidDTA);
    EXPECT_EQ(account.GetErrors(), expected.Errors);
}

// Test names come from each case's Name, so names must be unique and made only of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, SmartAccountData, ::testing::ValuesIn(cAccountCases),
                         [](const auto& pInfo) { return std::string(pInfo.param.Name); });

// With a current own account, whose BIC policy decides the BIC faults.
struct TPolicyCase
{
    const char* Name;
    // Whether the current own account lets the BIC be omitted.
    bool BICCanBeOmitted;
    // Whether a BIC is derived from the bank code when the policy does not require one. The policy
    // cases show that a required BIC is derived even when this is off.
    bool ResolveBICFromBLZ;
    TAccountInput Input;
    QString ExpectedBIC;
    QString ExpectedBankName;
    TErrors Errors;
};

std::ostream& operator<<(std::ostream& pStream, const TPolicyCase& pCase)
{
    return pStream << pCase.Name;
}

// clang-format off
const TPolicyCase cPolicyCases[] = {
    {"AllEmptyNeedsABIC", false, true, {"", "", ""}, "", cUnknownBank,
     TErrors{deName, deKTO, deBLZ, deIBAN, deEmpty, deBankUnknown, deBIC}},
    {"AllEmptyWithoutBIC", true, true, {"", "", ""}, "", cUnknownBank,
     TErrors{deName, deKTO, deBLZ, deIBAN, deEmpty}},
    {"IBANWithItsBIC", false, true, {"DE02120300000000202051", "BYLADEM1001", "Max"}, "BYLADEM1001",
     cDKB, {}},
    {"IBANWithTheBICOfAnotherKnownBank", true, true, {"DE02120300000000202051", "COBADEFFXXX", "Max"},
     "COBADEFFXXX", "Commerzbank, CC SP", TErrors{deIBANBICMismatch}},
    {"IBANWithAForeignUnknownBIC", false, true, {"DE02120300000000202051", "BKAUATWW", "Max"},
     "BKAUATWW", cUnknownBank, TErrors{deBIC, deBankUnknown}},
    {"UnknownGermanBankNeedsABIC", false, true, {"DE94123456780000001234", "", "Max"}, "",
     cUnknownBank, TErrors{deBLZ, deIBAN, deBankUnknown, deBIC}},
    {"ForeignIBANNeedsItsBIC", false, true, {"AT611904300234573201", "", "Hans"}, "",
     cAustrianBank, TErrors{deBIC}},
    {"ForeignIBANWithoutBIC", true, true, {"AT611904300234573201", "", "Hans"}, "",
     cAustrianBank, {}},
    {"BICNotDerivedWhenSwitchedOff", true, false, {"DE02120300000000202051", "", "Max"}, "",
     cDKB, {}},
    {"BICDerivedWhenNeededThoughSwitchedOff", false, false, {"DE02120300000000202051", "", "Max"},
     "BYLADEM1001", cDKB, {}},
    {"UnusableBICGivesWayToTheIBANsOwn", false, true, {"DE02120300000000202051", "BYLADEM1001 X", "Max"},
     "BYLADEM1001", cDKB, {}},
    {"UnusableBICOfAForeignIBANIsKeptMarked", false, true, {"AT611904300234573201", "BKAU ATWW X", "Hans"},
     "BKAU ATWW !", cAustrianBank, TErrors{deBIC}},
};
// clang-format on

class SmartAccountPolicy : public RecordsTest, public ::testing::WithParamInterface<TPolicyCase>
{
};

TEST_P(SmartAccountPolicy, Fill)
{
    const TPolicyCase& c = GetParam();
    // Both settings are made before the object is created and filled, so the fill sees them.
    UseCurrentAccount(c.BICCanBeOmitted);
    SetResolveBICFromBLZ(c.ResolveBICFromBLZ);
    TSmartAccountData account;
    account.FillRawData(c.Input.AccountNumber, c.Input.BankIdentifier, c.Input.Name,
                        c.Input.UseSepaName, c.Input.CheckForPAN);
    // Only BIC, bank name and faults are checked here; the other fields are covered by the first
    // table.
    EXPECT_EQ(account.GetBIC(), c.ExpectedBIC);
    EXPECT_EQ(account.GetBankName(), c.ExpectedBankName);
    EXPECT_EQ(account.GetErrors(), c.Errors);
}

INSTANTIATE_TEST_SUITE_P(Cases, SmartAccountPolicy, ::testing::ValuesIn(cPolicyCases),
                         [](const auto& pInfo) { return std::string(pInfo.param.Name); });

// A second fill must drop everything from the first. Otherwise the foreign IBAN's SEPA flag, its
// bank name, or the missing-BIC faults would carry over.
TEST_F(RecordsTest, RefillStartsAfresh)
{
    TSmartAccountData account;
    account.FillRawData("AT611904300234573201", "", "Hans Huber", true, false);
    account.FillRawData("532013000", "37040044", "Max", false, false);
    EXPECT_FALSE(account.GetRawDataWasSEPA());
    EXPECT_EQ(account.GetBankName(), cCommerzbank);
    EXPECT_TRUE(account.GetErrors().IsEmpty());
}

TEST_F(RecordsTest, CreditorAccountWithOnlyACreditorIdentifierIsNotEmpty)
{
    TSmartCreditorAccountData account;
    // Only a creditor identifier and debit type 2 are given. The faults still mark name, account
    // number, bank code and IBAN, but not deEmpty, so the identifier counts as content.
    account.FillRawData("", "", 2, "DE98ZZZ09999999999", "", true);
    EXPECT_EQ(account.GetCreditorID(), "DE98ZZZ09999999999");
    EXPECT_EQ(account.GetDebitType(), 2);
    EXPECT_EQ(account.GetErrors(), (TErrors{deName, deKTO, deBLZ, deIBAN}));
}

TEST_F(RecordsTest, CreditorAccountKeepsAnUnusableIdentifierMarked)
{
    TSmartCreditorAccountData account;
    // The 38-character identifier is kept cut to 35 characters with its last replaced by "!", and
    // only deCreditorID is raised. The IBAN is still filled and its BIC derived.
    account.FillRawData("DE89370400440532013000", "", 2, "DE99ZZZ09999999999 und mehr Text dazu",
                        "Verein", true);
    EXPECT_EQ(account.GetCreditorID(), "DE99ZZZ09999999999 und mehr Text d!");
    EXPECT_EQ(account.GetErrors(), TErrors{deCreditorID});
    EXPECT_EQ(account.GetIBAN(), "DE89370400440532013000");
    EXPECT_EQ(account.GetBIC(), "COBADEFFXXX");
}
} // namespace
