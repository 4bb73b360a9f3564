/*
 * Tests TSettingsAccountData, the own-account record: its defaults, when the BIC may be omitted,
 * which pain versions it reports, how it finds its online-banking contact and account through the
 * banking bridge, how it copies itself and how it keeps the e-mail password. Each test runs
 * against a TFakeBankingBridge that records every call in fCalls, and against a log sink
 * registered with TMessageManager. Tests can therefore check both what the record asked and what
 * it logged. Fake contacts carry parameter segments that the record parses into pain versions.
 * Version sets are compared as comma-joined ordinals through SetText, and the options are rebuilt
 * for every test.
 */
#include "payments/records/TSettingsAccountData.h"

#include "core/cmdline/TProcessParameters.h"
#include "core/errors/Exceptions.h"
#include "core/log/TMessageManager.h"
#include "core/paths/Nodewalk.h"
#include "core/rtl/DateTime.h"
#include "core/rtl/Windows1252.h"
#include "core/utils/StringUtils.h"
#include "payments/records/TGlobalOptions.h"
#include "tests/payments/records/SettingsAccountTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// Joins the ordinals in the order ForEach yields them, e.g. "1,2". An empty set gives an empty
// string.
QString SetText(const TSEPAStandards& pVersions)
{
    QStringList members;
    pVersions.ForEach([&](TSEPAStandard pVersion) { members << QString::number(pVersion); });
    return members.join(u',');
}

class SettingsAccountTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Freeing the options would write them; no test here should leave a file behind.
        TProcessParameters::Set({QStringLiteral("remitra"), QStringLiteral("/ForgetSettings")});
        // SEPA3 on is the state every test starts from; cases that need it off switch it
        // themselves.
        SetSEPA3Enabled(true);
        fBridge = std::make_shared<TFakeBankingBridge>();
        SetBankingBridge(fBridge);
        fLog = std::make_shared<TLogLines>();
        // Registered so a test can search the record's log lines. TearDown deregisters it before
        // the bridge and options go.
        TMessageManager::Enregister(fLog);
    }
    void TearDown() override
    {
        TMessageManager::Deregister(fLog);
        SetBankingBridge(nullptr);
        TGlobalOptions::DestroyInstance();
        TProcessParameters::Reset();
    }

    static void SetSEPA3Enabled(bool pValue)
    {
        TGlobalOptions::GetInstance()->SetSEPA3Enabled(pValue);
    }

    // An online-banking account whose bank the fake component knows.
    std::shared_ptr<TTestSettingsAccount> OnlineAccount()
    {
        auto account = std::make_shared<TTestSettingsAccount>();
        // The user ID and bank code match those the tests give their fake contacts, so the
        // bridge's lookups can pair the account with a contact.
        account->fHBCIType = 1;
        account->fHBCIUserID = QStringLiteral("kunde7");
        account->fAccountName = QStringLiteral("Firmenkonto");
        account->fKTO = QStringLiteral("1234567890");
        account->fBLZ = QStringLiteral("37050198");
        return account;
    }

    std::shared_ptr<TFakeBankingBridge> fBridge;
    std::shared_ptr<TLogLines> fLog;
};

struct TNewAccountCase
{
    const char* name;
    bool sepa3Enabled;
    TSEPAStandard painVersion;
};

class NewAccountTest : public SettingsAccountTest,
                       public ::testing::WithParamInterface<TNewAccountCase>
{
};

TEST_P(NewAccountTest, NewAccountHasTheDefaultsAndNothingValid)
{
    // Set before construction, because the new account's pain version depends on it: ss00100103
    // with SEPA3 on, ss00100303 with it off.
    SetSEPA3Enabled(GetParam().sepa3Enabled);
    const TSettingsAccountData account;
    EXPECT_EQ(account.GetAccountName(), QStringLiteral("Remitra"));
    EXPECT_EQ(account.GetExecutionDateDeadline(), EncodeTime(15, 30, 0, 0));
    EXPECT_EQ(account.GetExecutionDateOffset(), 1);
    EXPECT_EQ(account.GetExportFileName(), QStringLiteral("sepa.xml"));
    EXPECT_EQ(account.GetExportFileNameDTA(), QStringLiteral("DTAUS0.txt"));
    EXPECT_EQ(account.GetMaximumExecutionDateMeasuredInDays(), 15);
    EXPECT_EQ(account.GetMaximumAmountOfBookingsToExportAtOnce(), 0);
    EXPECT_EQ(account.GetDebitType(), cNoDebitType);
    EXPECT_EQ(account.GetDBID(), -1);
    EXPECT_EQ(account.GetPAINVersion(), GetParam().painVersion);
    EXPECT_TRUE(account.GetBatchBooking());
    EXPECT_TRUE(account.GetConvertToIBAN());
    EXPECT_TRUE(account.GetExecutionDateAutoCorrection());
    EXPECT_FALSE(account.GetTransferExecutionDateNOT1999());
    EXPECT_EQ(account.GetDefaultBookingType(), btTransfer);
    // Export and log paths default to the desktop folder. The assert stops the test where there is
    // none, because the two path comparisons below would then prove nothing.
    const QString desktop = GetSpecialFolderPath(SF_DESKTOP);
    ASSERT_FALSE(desktop.isEmpty());
    EXPECT_EQ(account.GetExportPath(), desktop);
    EXPECT_EQ(account.GetLogPath(), desktop + QStringLiteral("/log.xlsx"));
    EXPECT_EQ(account.GetEMailPassword(), QString());

    // The all-empty account: nothing to pay from, and it says so.
    EXPECT_TRUE(account.GetErrors() == TErrors{deEmpty});
    EXPECT_FALSE(account.GetIsValidDTA());
    EXPECT_FALSE(account.GetIsValidSEPA());
    EXPECT_FALSE(account.GetIsHBCI());
    EXPECT_TRUE(account.GetIBAN().isEmpty());
    EXPECT_TRUE(account.GetBIC().isEmpty());
    EXPECT_TRUE(account.GetKTO().isEmpty());
    EXPECT_TRUE(account.GetBLZ().isEmpty());
    EXPECT_TRUE(account.GetCreditorID().isEmpty());
    EXPECT_TRUE(fBridge->fCalls.isEmpty()) << "a new account asks the component nothing";
}

INSTANTIATE_TEST_SUITE_P(Options, NewAccountTest,
                         ::testing::Values(TNewAccountCase{"NewPainVersions", true, ss00100103},
                                           TNewAccountCase{"GermanPainVersions", false,
                                                           ss00100303}),
                         [](const auto& pInfo) { return std::string(pInfo.param.name); });

struct TOmitBICCase
{
    const char* name;
    TSEPAStandard version;
    bool convertToIBAN;
    bool canBeOmitted;
};

class OmitBICTest : public SettingsAccountTest, public ::testing::WithParamInterface<TOmitBICCase>
{
};

TEST_P(OmitBICTest, BICCanBeOmittedFromTheLaterPainVersionsOn)
{
    TTestSettingsAccount account;
    account.fPAINVersion = GetParam().version;
    account.fConvertToIBAN = GetParam().convertToIBAN;
    // From the table: ss001X02 and ss001X03 always need the BIC. ss00100303, ss00100103 and
    // ss008X01 allow leaving it out, but ss00100303 only while fConvertToIBAN is true.
    EXPECT_EQ(account.GetBICCanBeOmitted(), GetParam().canBeOmitted);
}

INSTANTIATE_TEST_SUITE_P(Versions, OmitBICTest,
                         ::testing::Values(TOmitBICCase{"OldTransfers", ss001X02, true, false},
                                           TOmitBICCase{"TransfersOfNinetyThree", ss001X03, true,
                                                        false},
                                           TOmitBICCase{"GermanTransfers", ss00100303, true, true},
                                           TOmitBICCase{"WithoutIBAN", ss00100303, false, false},
                                           TOmitBICCase{"International", ss00100103, true, true},
                                           TOmitBICCase{"Debits", ss008X01, true, true}),
                         [](const auto& pInfo) { return std::string(pInfo.param.name); });

TEST_F(SettingsAccountTest, WithoutOnlineBankingTheDefaultsComeWithoutTheComponent)
{
    TTestSettingsAccount account;
    SetSEPA3Enabled(false);
    // With SEPA3 off, a non-online account reports the defaults 0,1,2,4,5,6 without any bridge
    // call, and the log records why no contact was used.
    EXPECT_EQ(SetText(account.GetSupportedPAINVersions()), "0,1,2,4,5,6");
    EXPECT_TRUE(fBridge->fCalls.isEmpty());
    EXPECT_TRUE(fLog->Lines().contains(QStringLiteral("IsHBCI: False")));
    EXPECT_TRUE(fLog->Lines().contains(QStringLiteral("Assigned(fContact): False")));

    SetSEPA3Enabled(true);
    // Switching SEPA3 on afterwards changes nothing, because the first non-empty result is kept.
    EXPECT_EQ(SetText(account.GetSupportedPAINVersions()), "0,1,2,4,5,6")
        << "the defaults are kept like a determined set";
    // HBCIReset drops the kept set, so the next read applies SEPA3 on and adds 3 and 7.
    account.HBCIReset();
    EXPECT_EQ(SetText(account.GetSupportedPAINVersions()), "0,1,2,3,4,5,6,7");
}

// The values of one parameter segment; "!" marks a position that cannot be read.
using TSegmentValues = std::vector<const char*>;

// hispas and hidmcs hold the values of the transfer and debit segments; nullopt leaves that
// segment out of the parameter data.
struct TBankParameterCase
{
    const char* name;
    std::optional<TSegmentValues> hispas;
    std::optional<TSegmentValues> hidmcs;
    const char* expected; // ordinals of the supported versions
};

class BankParameterTest : public SettingsAccountTest,
                          public ::testing::WithParamInterface<TBankParameterCase>
{
protected:
    // Turns "!" into nullopt and any other text into a value; an empty text stays an empty value,
    // not a gap.
    static std::vector<std::optional<QString>> Values(const TSegmentValues& pValues)
    {
        std::vector<std::optional<QString>> values;
        for (const char* value : pValues)
            values.push_back(std::strcmp(value, "!") == 0
                                 ? std::nullopt
                                 : std::optional<QString>(QString::fromLatin1(value)));
        return values;
    }
};

TEST_P(BankParameterTest, PainVersionsComeFromTheBankParameterData)
{
    const TBankParameterCase& tc = GetParam();
    auto contact =
        std::make_shared<TFakeContact3>(QStringLiteral("kunde7"), QStringLiteral("37050198"));
    // Segments of other business transactions come first, as in real parameter data.
    contact->fData->AddSegment(QStringLiteral("HIKAZS"), {QStringLiteral("pain.001.001.03")});
    if (tc.hispas)
        contact->fData->AddSegment(QStringLiteral("HISPAS"), Values(*tc.hispas));
    if (tc.hidmcs)
        contact->fData->AddSegment(QStringLiteral("HIDMCS"), Values(*tc.hidmcs));
    fBridge->fContact = contact;
    // SEPA3 off, so a case without a transfer segment falls back to the defaults 0,1,2,4,5,6.
    SetSEPA3Enabled(false);

    const auto account = OnlineAccount();
    // Reading the versions reaches the contact through fBridge->fContact and parses its segments.
    EXPECT_EQ(SetText(account->GetSupportedPAINVersions()), tc.expected);
}

// As the rows trace it: in HISPAS, pain.001.003.03 yields 1,2 and pain.001.001.03 yields 1,3,
// while pain.008.003.02 yields 5,6 and pain.008.001.02 yields 5,7. One value may list several
// versions joined by ";". HIDMCS contributes only debit versions, and a transfer version there is
// ignored, but pain.008.003.02 there also brings 2. Only the first twenty values are read, so in
// BeyondTwentyValuesIsNotRead the 20th value, pain.001.003.03, counts and the 21st does not.
INSTANTIATE_TEST_SUITE_P(
    Segments, BankParameterTest,
    ::testing::Values(
        TBankParameterCase{"GermanVersionsOnly",
                           TSegmentValues{"J", "J",
                                          "urn:iso:std:iso:20022:tech:xsd:pain.001.003.03",
                                          "urn:iso:std:iso:20022:tech:xsd:pain.008.003.02"},
                           std::nullopt, "1,2,5,6"},
        TBankParameterCase{"DebitSegmentAddsGermanTransfers", TSegmentValues{"pain.001.001.03"},
                           TSegmentValues{"pain.008.003.02"}, "1,2,3,5,6"},
        TBankParameterCase{"DebitSegmentTakesNoTransfers", TSegmentValues{"pain.008.001.02"},
                           TSegmentValues{"pain.001.001.03", "pain.008.002.01"}, "4,5,7"},
        TBankParameterCase{"EveryVersion",
                           TSegmentValues{"pain.001.002.02;pain.001.003.03;pain.001.001.03",
                                          "pain.008.002.01", "pain.008.003.02", "pain.008.001.02"},
                           std::nullopt, "0,1,2,3,4,5,6,7"},
        TBankParameterCase{"CaseDoesNotMatter", TSegmentValues{"PAIN.001.001.03"}, std::nullopt,
                           "1,3"},
        TBankParameterCase{"UnreadablePositionsAreSkipped",
                           TSegmentValues{"!", "pain.001.003.03", "!", "pain.008.001.02"},
                           std::nullopt, "1,2,5,7"},
        TBankParameterCase{"BeyondTwentyValuesIsNotRead",
                           TSegmentValues{"",
                                          "",
                                          "",
                                          "",
                                          "",
                                          "",
                                          "",
                                          "",
                                          "",
                                          "",
                                          "",
                                          "",
                                          "",
                                          "",
                                          "",
                                          "",
                                          "",
                                          "",
                                          "",
                                          "pain.001.003.03",
                                          "pain.008.003.02"},
                           std::nullopt, "1,2"},
        TBankParameterCase{"NoTransferSegmentGivesTheDefaults", std::nullopt,
                           TSegmentValues{"pain.008.003.02"}, "0,1,2,4,5,6"}),
    [](const auto& pInfo) { return std::string(pInfo.param.name); });

TEST_F(SettingsAccountTest, AnEmptyResultIsReadAgainOnTheNextRequest)
{
    auto contact =
        std::make_shared<TFakeContact3>(QStringLiteral("kunde7"), QStringLiteral("37050198"));
    // A segment with no pain version yields an empty set. That result is not kept: the second
    // request searches the segments again, as the rise in fFinds shows.
    contact->fData->AddSegment(QStringLiteral("HISPAS"), {QStringLiteral("J")});
    fBridge->fContact = contact;
    const auto account = OnlineAccount();

    EXPECT_TRUE(account->GetSupportedPAINVersions().IsEmpty());
    const int finds = contact->fData->fFinds;
    EXPECT_TRUE(account->GetSupportedPAINVersions().IsEmpty());
    EXPECT_GT(contact->fData->fFinds, finds);
    EXPECT_TRUE(fLog->Lines().contains(QStringLiteral("Parsing BPD segment 1: J")));
    EXPECT_TRUE(fLog->Lines().contains(QStringLiteral("No pain version found in BPD segment 2")));
}

TEST_F(SettingsAccountTest, ContactIsLookedUpOnceWithTheAccountsData)
{
    fBridge->fContact =
        std::make_shared<TFakeContact3>(QStringLiteral("kunde7"), QStringLiteral("37050198"));
    const auto account = OnlineAccount();
    EXPECT_EQ(account->GetHBCIContact(), fBridge->fContact);
    EXPECT_EQ(account->GetHBCIContact(), fBridge->fContact);
    // getContact receives bank code, user ID, account name and account number, then 0,0. It is
    // asked only once although GetHBCIContact ran twice, so a found contact is kept.
    EXPECT_EQ(fBridge->fCalls, QStringList{QStringLiteral(
                                   "getContact(37050198,kunde7,Firmenkonto,1234567890,0,0)")});
    EXPECT_TRUE(fLog->Lines().contains(
        QStringLiteral("Return fHBCIContact with UserID=kunde7 BankCode=37050198")));

    // Forgets the kept contact, so the next read asks the bridge a second time.
    account->HBCIReset();
    account->GetHBCIContact();
    EXPECT_EQ(fBridge->fCalls.size(), 2) << "HBCIReset forgets the contact";
}

TEST_F(SettingsAccountTest, MissingContactIsAskedForAgain)
{
    const auto account = OnlineAccount();
    EXPECT_EQ(account->GetHBCIContact(), nullptr);
    EXPECT_EQ(account->GetHBCIContact(), nullptr);
    // A missing contact is not kept: each of the two reads asks the bridge again.
    EXPECT_EQ(fBridge->fCalls.size(), 2);
    EXPECT_TRUE(fLog->Lines().contains(QStringLiteral("fContact not assigned.")));
}

struct TAccountLookupCase
{
    const char* name;
    bool contactFound;
    bool newerContact;
    bool withIBAN;
    bool otherFound;      // the search over all contacts finds an account
    bool otherIsNewer;    // ... whose contact is of the newer kind
    const char* calls;    // the bridge's calls after getContact
    const char* account;  // name of the account the record keeps, empty for none
    bool contactReplaced; // the record keeps the contact of the search
};

class AccountLookupTest : public SettingsAccountTest,
                          public ::testing::WithParamInterface<TAccountLookupCase>
{
};

TEST_P(AccountLookupTest, AccountIsFoundThroughTheContactOrAllContacts)
{
    const TAccountLookupCase& tc = GetParam();
    if (tc.contactFound)
    {
        // The newer kind is TFakeContact3; whether a contact is of it decides, in the table below,
        // whether the record trusts that contact's answer alone.
        fBridge->fContact = tc.newerContact
                                ? std::make_shared<TFakeContact3>(QStringLiteral("kunde7"),
                                                                  QStringLiteral("37050198"))
                                : std::make_shared<TFakeContact>(QStringLiteral("kunde7"),
                                                                 QStringLiteral("37050198"));
        fBridge->fContactAccount =
            TFakeBankingBridge::Account(QStringLiteral("Eigenes"), QStringLiteral("DE1"));
    }
    if (tc.otherFound)
    {
        fBridge->fOtherContact = tc.otherIsNewer
                                     ? std::make_shared<TFakeContact3>(QStringLiteral("anderer"),
                                                                       QStringLiteral("37050198"))
                                     : std::make_shared<TFakeContact>(QStringLiteral("anderer"),
                                                                      QStringLiteral("37050198"));
        fBridge->fOtherAccount =
            TFakeBankingBridge::Account(QStringLiteral("Gefunden"), QStringLiteral("DE2"));
    }
    const auto account = OnlineAccount();
    if (tc.withIBAN)
    {
        account->fIBAN = QStringLiteral("DE89370400440532013000");
        account->fBIC = QStringLiteral("COBADEFFXXX");
    }

    const auto found = account->GetHBCIAccount();
    QStringList calls = fBridge->fCalls;
    // Drops the leading getContact call; the table lists only what follows it.
    calls.removeFirst();
    EXPECT_EQ(calls.join(u' ').toStdString(), tc.calls);
    EXPECT_EQ(found ? found->Name1().toStdString() : std::string(), tc.account);
    // Afterwards the record holds the search's contact when it took the search's account, and its
    // own contact otherwise.
    EXPECT_EQ(account->GetHBCIContact(),
              tc.contactReplaced ? fBridge->fOtherContact : fBridge->fContact);
}

// Rules the rows trace. With a contact, the record first asks GetContactAccount, by IBAN and BIC
// when it has them and otherwise by account number and bank code. A newer contact's answer is
// final. After an older contact's answer the record searches all contacts, and a hit under a newer
// contact replaces both account and contact, while a hit under another older one does not. Without
// a contact only the search runs, with empty IBAN and BIC when the account has none, and any hit
// is taken.
INSTANTIATE_TEST_SUITE_P(
    Cases, AccountLookupTest,
    ::testing::Values(
        TAccountLookupCase{"NewerContactByIBAN", true, true, true, true, true,
                           "GetContactAccount(DE89370400440532013000,COBADEFFXXX)", "Eigenes",
                           false},
        TAccountLookupCase{"NewerContactByAccountNumber", true, true, false, false, false,
                           "GetContactAccount(1234567890,37050198)", "Eigenes", false},
        TAccountLookupCase{"OlderContactGivesWayToANewerOne", true, false, false, true, true,
                           "GetContactAccount(1234567890,37050198) "
                           "TryGetAccountWithoutContact(,,1234567890,37050198)",
                           "Gefunden", true},
        TAccountLookupCase{"OlderContactStaysBeforeAnotherOlderOne", true, false, false, true,
                           false,
                           "GetContactAccount(1234567890,37050198) "
                           "TryGetAccountWithoutContact(,,1234567890,37050198)",
                           "Eigenes", false},
        TAccountLookupCase{"NoContactTakesAnyFound", false, false, true, true, false,
                           "TryGetAccountWithoutContact(DE89370400440532013000,COBADEFFXXX,"
                           "1234567890,37050198)",
                           "Gefunden", true},
        TAccountLookupCase{"NothingFound", false, false, false, false, false,
                           "TryGetAccountWithoutContact(,,1234567890,37050198)", "", false}),
    [](const auto& pInfo) { return std::string(pInfo.param.name); });

TEST_F(SettingsAccountTest, CopiesAreTiedToNoDatabaseRowUnlessAskedTo)
{
    auto contact =
        std::make_shared<TFakeContact3>(QStringLiteral("kunde7"), QStringLiteral("37050198"));
    contact->fData->AddSegment(QStringLiteral("HISPAS"), {QStringLiteral("pain.001.003.03")});
    fBridge->fContact = contact;
    fBridge->fContactAccount =
        TFakeBankingBridge::Account(QStringLiteral("Eigenes"), QStringLiteral("DE1"));
    const auto source = OnlineAccount();
    source->fDBID = 17;
    source->fPAINVersion = ss00100303;
    // Stored encrypted and holding characters outside ASCII, to show that the copy carries the
    // stored form unchanged and still decrypts it.
    source->fEMailPassword =
        TTestSettingsAccount::EncryptEMailPassword(QStringLiteral("Kästchen€"));

    TSettingsAccountData copy;
    copy.Assign(source);
    // Assign copies the fields but sets the database id to -1; only AssignWithDBInfo below keeps
    // 17.
    EXPECT_EQ(copy.GetDBID(), -1);
    EXPECT_EQ(copy.GetAccountName(), QStringLiteral("Firmenkonto"));
    EXPECT_EQ(copy.GetKTO(), QStringLiteral("1234567890"));
    EXPECT_EQ(copy.GetHBCIUserID(), QStringLiteral("kunde7"));
    EXPECT_EQ(copy.GetPAINVersion(), ss00100303);
    EXPECT_EQ(copy.GetEMailPasswordEncrypted(), source->GetEMailPasswordEncrypted());
    EXPECT_EQ(copy.GetEMailPassword(), QStringLiteral("Kästchen€"));
    EXPECT_EQ(copy.GetHBCIContact(), contact) << "the source's contact is taken over";
    EXPECT_EQ(copy.GetHBCIAccount(), fBridge->fContactAccount);
    // The copy reads its versions from the contact it took over: that contact's HISPAS value
    // pain.001.003.03 gives 1,2.
    EXPECT_EQ(SetText(copy.GetSupportedPAINVersions()), "1,2");
    const int asked = fBridge->fCalls.size();
    copy.GetHBCIContact();
    EXPECT_EQ(fBridge->fCalls.size(), asked) << "the copy does not look the contact up again";

    TSettingsAccountData tied;
    tied.AssignWithDBInfo(source);
    EXPECT_EQ(tied.GetDBID(), 17);
}

TEST_F(SettingsAccountTest, CopyOfAnAccountWithoutContactForgetsItsOwn)
{
    fBridge->fContact =
        std::make_shared<TFakeContact3>(QStringLiteral("kunde7"), QStringLiteral("37050198"));
    const auto target = OnlineAccount();
    ASSERT_NE(target->GetHBCIContact(), nullptr);
    // The source built next finds no contact. Assigning it makes the target drop the contact it
    // had kept, so the read below asks the bridge once and gets null.
    fBridge->fContact.reset();
    target->Assign(OnlineAccount());
    fBridge->fCalls.clear();
    EXPECT_EQ(target->GetHBCIContact(), nullptr);
    EXPECT_EQ(fBridge->fCalls.size(), 1) << "the copy looks its contact up afresh";
}

TEST_F(SettingsAccountTest, OnlyOwnAccountsCanBeCopied)
{
    TSettingsAccountData account;
    // Assign accepts only settings accounts; a plain creditor account throws
    // EInvalidArgumentValue.
    EXPECT_THROW(account.Assign(std::make_shared<TCreditorAccountData>()), EInvalidArgumentValue);

    // The creditor-account part alone can come from any creditor account.
    account.AssignCreditorAccount(std::make_shared<TCreditorAccountData>());
    // After taking the creditor-account part, the account name is still the default.
    EXPECT_EQ(account.GetAccountName(), QStringLiteral("Remitra"));
}

struct TPasswordCase
{
    const char* name;
    const char* password;
    bool windowsText; // kept as Windows-1252 text, as stored passwords always were
};

class EMailPasswordTest : public SettingsAccountTest,
                          public ::testing::WithParamInterface<TPasswordCase>
{
};

TEST_P(EMailPasswordTest, PasswordComesBackAsTyped)
{
    const QString password = QString::fromUtf8(GetParam().password);
    TTestSettingsAccount account;
    account.fEMailPassword = TTestSettingsAccount::EncryptEMailPassword(password);
    EXPECT_EQ(account.GetEMailPassword(), password);
    if (!password.isEmpty())
    {
        // Whatever the cipher, the stored bytes must not hold the password's plain UTF-8 text.
        EXPECT_FALSE(account.GetEMailPasswordEncrypted().contains(password.toUtf8()));
    }
    // Decrypting the stored bytes with DecryptString and 23417 matches the Windows-1252 encoding
    // only for passwords that code page can hold. Łódź-ő cannot be held, so its stored form
    // decrypts to something else. The empty password matches trivially.
    EXPECT_EQ(DecryptString(account.GetEMailPasswordEncrypted(), 23417) ==
                  TWindows1252::Encode(password),
              GetParam().windowsText);
}

INSTANTIATE_TEST_SUITE_P(Passwords, EMailPasswordTest,
                         ::testing::Values(TPasswordCase{"Plain", "Geheim42", true},
                                           TPasswordCase{"UmlautsAndEuro", "Kästchen€", true},
                                           TPasswordCase{"BeyondTheCodePage", "Łódź-ő", false},
                                           TPasswordCase{"Empty", "", true}),
                         [](const auto& pInfo) { return std::string(pInfo.param.name); });

TEST_F(SettingsAccountTest, ValidityOnceFoundStays)
{
    TTestSettingsAccount account;
    account.fKTO = QStringLiteral("1234567890");
    // Without a bank code the account is not valid for DTA, and that false result is not kept.
    EXPECT_FALSE(account.GetIsValidDTA());
    account.fBLZ = QStringLiteral("37050198");
    EXPECT_TRUE(account.GetIsValidDTA()) << "a false flag is computed again";
    account.fBLZ = QStringLiteral("0");
    // Once found valid the account stays valid: setting the bank code to 0 afterwards does not
    // bring the check back.
    EXPECT_TRUE(account.GetIsValidDTA()) << "a true flag is never computed again";
}
} // namespace
