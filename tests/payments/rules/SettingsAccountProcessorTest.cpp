/*
 * Drives TSettingsAccountProcessor over one account's settings with a fake banking component and
 * scripted dialogs. The tests check how each online-banking ensurance mode changes the account's
 * contact, user id and HBCI type, and when a dialog is shown. They also check how PAIN version and
 * debit type are adjusted to what the bank's contact reports. TContactBridge records every contact
 * operation as a string in fCalls so tests can assert calls by their text. Each test prepares the
 * account and the bridge, then calls Run, which fills and processes the same processor and returns
 * its output; the SEPA version cases repeat this over a table.
 */
#include "payments/rules/TSettingsAccountProcessor.h"

#include "core/cmdline/TProcessParameters.h"
#include "core/errors/SysUtilsExceptions.h"
#include "core/utils/TDialog.h"
#include "core/utils/TScriptedDialogService.h"
#include "payments/records/TDullSettingsaccountData.h"
#include "payments/records/TGlobalOptions.h"
#include "payments/records/TProcessingSettings.h"
#include "tests/payments/records/SettingsAccountTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// The fake component with the contact operations the processor drives.
class TContactBridge : public TFakeBankingBridge
{
public:
    // Logs bank code, user id and the DTA security type, then returns whatever contact was
    // prepared in fCreated, which may be null.
    std::shared_ptr<IBACCustomer4> CreateContact(const QString& pBankCode, const QString& pUserID,
                                                 const QString&, const QString&,
                                                 int pDTASecurityType, bool) override
    {
        fCalls << QStringLiteral("CreateContact(%1,%2,%3)").arg(pBankCode, pUserID).arg(pDTASecurityType);
        return fCreated;
    }
    std::shared_ptr<IBACCustomer4> RunNewContactWizard(const QString& pBankCode) override
    {
        fCalls << QStringLiteral("Wizard(%1)").arg(pBankCode);
        // Storing the new contact as the found one lets later lookups return it once the wizard
        // has run.
        fContact = fCreated; // the component knows it from now on
        return fCreated;
    }
    void DeleteContact(std::shared_ptr<IBACCustomer4>& pContact) override
    {
        fCalls << QStringLiteral("DeleteContact(%1)").arg(pContact->UserID());
        // Resetting the caller's pointer leaves the processor holding no contact after a delete.
        pContact.reset();
    }
    bool SynchronizeCustomer(const std::shared_ptr<IBACCustomer4>& pContact) override
    {
        fCalls << QStringLiteral("Synchronize");
        // The outcome of a sync is written into the contact's NeedSynchronisation property: the
        // default "0" clears it, while "1" leaves it set.
        pContact->SetProperty(QStringLiteral("NeedSynchronisation"), fSyncResult);
        return true;
    }

    std::shared_ptr<IBACCustomer4> fCreated;
    QString fSyncResult = QStringLiteral("0");
};

// A contact for bank code 37040044 with its user id also set as a property and SecurityMediaType
// "4".
std::shared_ptr<TFakeContact3> PinTanContact(const QString& pUserID)
{
    auto contact = std::make_shared<TFakeContact3>(pUserID, QStringLiteral("37040044"));
    contact->SetProperty(QStringLiteral("UserID"), pUserID);
    contact->SetProperty(QStringLiteral("SecurityMediaType"), QStringLiteral("4"));
    return contact;
}
} // namespace

class SettingsAccountProcessorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TProcessParameters::Set({QStringLiteral("remitra"), QStringLiteral("/ForgetSettings")});
        // SEPA3 is on by default here; the version cases override it per row.
        TGlobalOptions::GetInstance()->SetSEPA3Enabled(true);
        fBridge = std::make_shared<TContactBridge>();
        SetBankingBridge(fBridge);
        TDialog::SetService(fDialogs);
        fAccount = std::make_shared<TDullSettingsaccountData>();
        fAccount->SetAccountName(QStringLiteral("Verein"));
        fAccount->SetName(QStringLiteral("Verein"));
        // The account number and bank code are the ones embedded in the IBAN below, so the
        // account's old-style data and its IBAN agree.
        fAccount->SetKTO(QStringLiteral("532013000"));
        fAccount->SetBLZ(QStringLiteral("37040044"));
        fAccount->SetIBAN(QStringLiteral("DE89370400440532013000"));
        fAccount->SetBIC(QStringLiteral("COBADEFFXXX"));
        fAccount->SetConvertToIBAN(true);
        fAccount->SetDebitType(cNoDebitType);
        fAccount->SetPAINVersion(ss00100303);
        fSettings = std::make_shared<TSettingsAccountSettings>();
    }
    void TearDown() override
    {
        TDialog::SetService(nullptr);
        SetBankingBridge(nullptr);
        TGlobalOptions::DestroyInstance();
        TProcessParameters::Reset();
    }

    // Every call in a test uses the same processor, so a second Run starts from the state the
    // first one left.
    std::shared_ptr<ISettingsAccountData> Run(TOnlineBankingEnsurance pEnsurance)
    {
        fSettings->SetOnlineBankingEnsurance(pEnsurance);
        fProcessor.FillRawData(fAccount, fSettings);
        fProcessor.Process();
        return fProcessor.GetOutput();
    }

    // The contact the component finds for the account, with the bank's account.
    void KnownContact(const QString& pIBAN = QStringLiteral("DE89370400440532013000"))
    {
        // The contact's user id kunde7 matches the account's, and its bank account carries pIBAN,
        // which defaults to the account's own IBAN so the data agree.
        fBridge->fContact = PinTanContact(QStringLiteral("kunde7"));
        fBridge->fContactAccount = TFakeBankingBridge::Account(QStringLiteral("Verein"), pIBAN);
        fAccount->SetHBCIType(1);
        fAccount->SetHBCIUserID(QStringLiteral("kunde7"));
    }

    std::shared_ptr<TContactBridge> fBridge;
    std::shared_ptr<TScriptedDialogService> fDialogs = std::make_shared<TScriptedDialogService>();
    std::shared_ptr<TDullSettingsaccountData> fAccount;
    std::shared_ptr<TSettingsAccountSettings> fSettings;
    TSettingsAccountProcessor fProcessor;
};

TEST_F(SettingsAccountProcessorTest, ResetDropsTheContactAndAsksNothing)
{
    KnownContact();
    // oeReset clears HBCI type and user id even though a contact is known, and it neither creates
    // a contact nor asks anything.
    const auto output = Run(oeReset);
    EXPECT_EQ(output->GetHBCIType(), 0);
    EXPECT_EQ(output->GetHBCIUserID(), QString());
    EXPECT_TRUE(fBridge->fCalls.filter(QStringLiteral("Create")).isEmpty());
    EXPECT_EQ(fDialogs->CallCount(), 0);
}

TEST_F(SettingsAccountProcessorTest, ExistingWithoutContactResetsOnlineBanking)
{
    fAccount->SetHBCIType(1);
    fAccount->SetHBCIUserID(QStringLiteral("kunde7"));
    const auto output = Run(oeExisting);
    EXPECT_EQ(output->GetHBCIType(), 0);
    EXPECT_EQ(output->GetHBCIUserID(), QString());
}

TEST_F(SettingsAccountProcessorTest, PinTanContactsOnlyForPinTanAccounts)
{
    // HBCI type 2 with oeCreatePINTAN throws EInvalidOpException naming the type.
    fAccount->SetHBCIType(2);
    fAccount->SetHBCIUserID(QStringLiteral("kunde7"));
    fSettings->SetOnlineBankingEnsurance(oeCreatePINTAN);
    fProcessor.FillRawData(fAccount, fSettings);
    try
    {
        fProcessor.Process();
        FAIL() << "no exception";
    }
    catch (const EInvalidOpException& e)
    {
        EXPECT_EQ(e.Message(), QStringLiteral("Can only create for PIN/TAN, not for 2"));
    }

    fAccount->SetHBCIType(1);
    // With type 1 but no user id nothing is created: there is no CreateContact call and the type
    // ends at 0.
    fAccount->SetHBCIUserID(QString());
    const auto output = Run(oeCreatePINTAN);
    EXPECT_TRUE(fBridge->fCalls.filter(QStringLiteral("CreateContact")).isEmpty());
    EXPECT_EQ(output->GetHBCIType(), 0);
}

TEST_F(SettingsAccountProcessorTest, WizardStartsWithTheBankCodeAndTakesTheContact)
{
    fAccount->SetHBCIType(1);
    fBridge->fCreated = PinTanContact(QStringLiteral("neu1"));
    // The new contact's bank account matches the account's IBAN, so the contact the wizard returns
    // is kept.
    fBridge->fContactAccount =
        TFakeBankingBridge::Account(QStringLiteral("Verein"), QStringLiteral("DE89370400440532013000"));
    const auto output = Run(oeWizardUI);
    EXPECT_TRUE(fBridge->fCalls.contains(QStringLiteral("Wizard(37040044)")));
    EXPECT_EQ(output->GetHBCIUserID(), QStringLiteral("neu1"));
    EXPECT_EQ(output->GetHBCIType(), 1);
    EXPECT_EQ(output->GetHBCIContact(), fBridge->fCreated);
}

TEST_F(SettingsAccountProcessorTest, NewContactWithoutTheAccountIsDeletedAgain)
{
    fAccount->SetHBCIType(1);
    fAccount->SetHBCIUserID(QStringLiteral("neu1"));
    // No contact account is set here, so the created contact holds no account with this IBAN; it
    // is deleted again, one dialog reports it, and the type falls back to 0.
    fBridge->fCreated = PinTanContact(QStringLiteral("neu1"));
    fSettings->SetSyncIfNeededUI(true);
    const auto output = Run(oeCreatePINTAN);
    EXPECT_TRUE(fBridge->fCalls.contains(QStringLiteral("CreateContact(37040044,neu1,1)")));
    EXPECT_TRUE(fBridge->fCalls.contains(QStringLiteral("DeleteContact(neu1)")));
    ASSERT_EQ(fDialogs->CallCount(), 1);
    EXPECT_TRUE(fDialogs->Calls().at(0).Text.startsWith(
        QStringLiteral("Unter den verwendeten Zugangsdaten für das Online-Banking existiert kein "
                       "Konto")));
    EXPECT_EQ(output->GetHBCIType(), 0);
}

TEST_F(SettingsAccountProcessorTest, ContactNeedingSynchronisationIsSynchronised)
{
    KnownContact();
    // NeedSynchronisation "1" with SyncIfNeededUI makes the processor synchronize; the fake then
    // reports "0" and the contact is kept.
    fBridge->fContact->SetProperty(QStringLiteral("NeedSynchronisation"), QStringLiteral("1"));
    fSettings->SetSyncIfNeededUI(true);
    const auto output = Run(oeExisting);
    EXPECT_TRUE(fBridge->fCalls.contains(QStringLiteral("Synchronize")));
    EXPECT_EQ(output->GetHBCIType(), 1);

    // Still not synchronised: the contact stays, nothing else happens.
    fBridge->fCalls.clear();
    // From here the fake leaves the contact still needing synchronisation after each sync.
    fBridge->fSyncResult = QStringLiteral("1");
    fBridge->fContact->SetProperty(QStringLiteral("NeedSynchronisation"), QStringLiteral("1"));
    EXPECT_EQ(Run(oeExisting)->GetHBCIContact(), fBridge->fContact);
    EXPECT_EQ(fDialogs->CallCount(), 0);
}

TEST_F(SettingsAccountProcessorTest, BankAccountDataOfferedWhenTheyDiffer)
{
    KnownContact();
    fSettings->SetAutoCorrectAccountDataUI(true);
    // Bank account data equal to the account's own raise no question.
    Run(oeExisting); // identical data: no question
    EXPECT_EQ(fDialogs->CallCount(), 0);

    // Only the BIC now differs; the account number and bank code are set to the account's own
    // values.
    auto bankAccount = std::dynamic_pointer_cast<IBACAccount1>(fBridge->fContactAccount);
    bankAccount->SetBIC(QStringLiteral("COBADEFF370"));
    bankAccount->SetAccountNumber(QStringLiteral("532013000"));
    bankAccount->SetBankCode(QStringLiteral("37040044"));
    // The scripted answer to the one dialog; once it is given, the output carries the bank's BIC.
    fDialogs->Answer(TModalResult(100));
    const auto output = Run(oeExisting);
    ASSERT_EQ(fDialogs->CallCount(), 1);
    EXPECT_EQ(fDialogs->Calls().at(0).CustomButtons.at(0),
              QStringLiteral("Bank-Angaben übernehmen (empfohlen)"));
    EXPECT_EQ(output->GetBIC(), QStringLiteral("COBADEFF370"));
}

// One version case: the HISPAS values of the contact, the account's PAIN version and debit type,
// the SEPA3 option, whether the debit type may be corrected, and the expected version, debit type
// and faults.
struct TVersionCase
{
    const char* name;
    std::vector<std::optional<QString>> hispas; // empty: no contact, the defaults apply
    TSEPAStandard version;
    TDebitType debitType;
    bool sepa3;
    bool autoCorrect;
    TSEPAStandard expectedVersion;
    TDebitType expectedDebitType;
    std::vector<TError> expectedFaults;
};

class SEPAVersionFallback : public SettingsAccountProcessorTest,
                            public ::testing::WithParamInterface<TVersionCase>
{
};

TEST_P(SEPAVersionFallback, BankSupportedVersionAndFittingDebitType)
{
    const TVersionCase& tc = GetParam();
    TGlobalOptions::GetInstance()->SetSEPA3Enabled(tc.sepa3);
    if (!tc.hispas.empty())
    {
        KnownContact();
        // The row's HISPAS segment is added to the fake contact's data, where the processor reads
        // the versions the bank lists.
        std::static_pointer_cast<TFakeContact>(fBridge->fContact)
            ->fData->AddSegment(QStringLiteral("HISPAS"), tc.hispas);
    }
    fAccount->SetPAINVersion(tc.version);
    fAccount->SetDebitType(tc.debitType);
    // Only SEPA debit types are given a creditor id; the other types run without one.
    if (IsSEPADebitType(tc.debitType))
        fAccount->SetCreditorID(QStringLiteral("DE98ZZZ09999999999"));
    fSettings->SetAutoCorrectDebitType(tc.autoCorrect);
    const auto output = Run(oeExisting);
    EXPECT_EQ(output->GetPAINVersion(), tc.expectedVersion);
    EXPECT_EQ(output->GetDebitType(), tc.expectedDebitType);
    // Only presence is checked, so other faults may be recorded as well.
    for (TError fault : tc.expectedFaults)
        EXPECT_TRUE(fProcessor.GetErrors().Contains(fault)) << int(fault);
}

// Trace NoVersionAtAllWithSEPA3: the contact lists only MT940, so the account moves from
// ss00100303 to ss00100103 and deOnlineBankingNotSupported is recorded; without SEPA3 the same
// listing moves ss00100103 to ss00100303. The Cor1 rows have no contact and keep ss00100103 with
// debit type 4: with correction on, the type becomes 2 and deBankUnsupportedSEPAVersionAltered is
// recorded, and without it the type stays 4 and deUnsupportedSEPAVersionForCOR1 is recorded.
INSTANTIATE_TEST_SUITE_P(
    Cases, SEPAVersionFallback,
    ::testing::Values(
        TVersionCase{"OnlyGermanDebitFormat", {QStringLiteral("pain.008.003.02")}, ss00100103,
                     cNoDebitType, true, false, ss00100303, cNoDebitType, {}},
        TVersionCase{"NoVersionAtAllWithSEPA3", {QStringLiteral("MT940")}, ss00100303,
                     cNoDebitType, true, false, ss00100103, cNoDebitType,
                     {deOnlineBankingNotSupported}},
        TVersionCase{"NoVersionAtAllWithoutSEPA3", {QStringLiteral("MT940")}, ss00100103,
                     cNoDebitType, false, false, ss00100303, cNoDebitType,
                     {deOnlineBankingNotSupported}},
        TVersionCase{"DebitFormatNumberBecomesTransfer", {}, ss00800302, cNoDebitType, true,
                     false, ss00100303, cNoDebitType, {}},
        TVersionCase{"Cor1NeedsVersionTwoCorrected", {}, ss00100103, 4, true, true, ss00100103, 2,
                     {deBankUnsupportedSEPAVersionAltered}},
        TVersionCase{"Cor1NeedsVersionTwoReported", {}, ss00100103, 4, true, false, ss00100103, 4,
                     {deUnsupportedSEPAVersionForCOR1}},
        TVersionCase{"DTADebitTypeInSEPAMode", {}, ss00100303, 1, true, false, ss00100303,
                     cNoDebitType, {deDebitTypeInvalidReset}}),
    [](const auto& pInfo) { return std::string(pInfo.param.name); });
