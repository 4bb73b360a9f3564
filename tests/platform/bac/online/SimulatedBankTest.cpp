/*
 * Exercises the offline simulated bank through the contact, banking and dialogue interfaces. It
 * covers contacts saved to the contact store file, synchronisation that fills bank parameter data
 * and accounts, dialogues whose answers come from a JSON scenario, refusals when no PIN can be
 * asked, and which own accounts a contact opens. Each test writes its scenario into a temporary
 * directory with WriteTestBankScenario, creates a saved but unsynchronised contact for user
 * kunde7, and then drives it. All tests share one store file path, so the fixture deletes it
 * before and after each test, and counts such as one stored contact depend on that.
 */
#include "core/errors/Exceptions.h"
#include "platform/bac/IBACDialog.h"
#include "platform/bac/IBACMessage2.h"
#include "platform/bac/IBACBusinessTransaction.h"
#include "platform/bac/IBACUserInterface.h"
#include "platform/bac/TBACAccount.h"
#include "platform/bac/TBACBankParameterData.h"
#include "platform/bac/TBACBanking.h"
#include "platform/bac/TBACContact.h"
#include "platform/bac/TBACContactStore.h"
#include "platform/bac/TBACSegment.h"
#include "platform/bac/TBACSimulatedBank.h"
#include "tests/platform/bac/online/TestBankSupport.h"
#include "tests/support/TestEnvironment.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{
class SimulatedBankTest : public ::testing::Test
{
protected:
    // Both hooks delete the shared store file, so every test starts with an empty store and leaves
    // none behind; without this the stored-contact counts below would include contacts saved by
    // earlier tests.
    void SetUp() override { QFile::remove(TBACContactStore::FilePath()); }
    void TearDown() override { QFile::remove(TBACContactStore::FilePath()); }

    // Every call writes to the same scenario.json in fDir, which overwrites the file any earlier
    // contact of the same test was given. The default scenario gets pinRequired false, and then
    // each top-level key of pChanges replaces or adds its entry.
    QString Scenario(const QJsonObject& pChanges)
    {
        return WriteTestBankScenario(fDir.filePath(QStringLiteral("scenario.json")), {}, {},
                                     pChanges);
    }

    // The contact is saved at once but not synchronised, so it starts out needing synchronisation
    // and adds one entry to the store.
    static std::shared_ptr<TBACContact> Contact(const QString& pScenario)
    {
        return TestBankContact(QStringLiteral("kunde7"), pScenario, false);
    }

    // The segment carries its pain version in SEPADescriptor1; the simulated bank answers by
    // comparing that value with the versions it announced, as the refused HKCCS order shows.
    static std::shared_ptr<IBACSegment3> Order(const QString& pName, const QString& pDescriptor)
    {
        auto segment = TBACSegment::Create(pName, 1);
        segment->SetValue(QStringLiteral("SEPADescriptor1"), QStringLiteral("1"), pDescriptor);
        return segment;
    }

    // Gives the return codes of the first business transaction as "code text" pairs joined by '|'.
    static QString Codes(const IBACMessage2& pMessage) { return TestBankCodes(pMessage); }

    // Lives as long as the fixture, so the scenario file disappears after each test.
    QTemporaryDir fDir;
};

TEST_F(SimulatedBankTest, ContactsPersistOwnerOnlyAndNeverKeepAPin)
{
    auto contact = Contact(QString());
    auto account = std::make_shared<TBACAccount>();
    account->SetIBAN(QStringLiteral("DE89370400440532013000"));
    contact->AddAccount(account);
    // The contact refuses a PIN property outright with an exception instead of keeping it.
    EXPECT_THROW(contact->SetProperty(QStringLiteral("PIN"), QStringLiteral("12345")),
                 EOleException);
    contact->Save();

    const QFileInfo info(TBACContactStore::FilePath());
    // Masking with the group and other bits must leave nothing, so only the owner may read or
    // write the store.
    EXPECT_EQ(info.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                    QFileDevice::WriteGroup | QFileDevice::WriteOther),
              QFileDevice::Permissions());
    QFile file(TBACContactStore::FilePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Reads the raw file bytes, so a PIN written despite the refused SetProperty would still be
    // caught.
    EXPECT_FALSE(file.readAll().contains("12345"));

    // A second run of the program reads the same contact with its account.
    auto contacts = TBACContacts::Create();
    contacts->Load(0);
    ASSERT_EQ(contacts->Count(), 1);
    // Items come back as the interface type; the cast gives access to the contact's accounts and
    // user ID.
    const auto loaded = std::dynamic_pointer_cast<TBACContact>(contacts->Item(0));
    EXPECT_EQ(loaded->UserID(), QStringLiteral("kunde7"));
    ASSERT_EQ(loaded->Accounts().size(), 1);
    EXPECT_EQ(loaded->Accounts().at(0)->IBAN(), QStringLiteral("DE89370400440532013000"));
    // Loading links each account back to the contact it was read with.
    EXPECT_EQ(loaded->Accounts().at(0)->Contact(), loaded);

    // Changing the user ID replaces the entry instead of adding one.
    loaded->SetProperty(QStringLiteral("UserID"), QStringLiteral("kunde8"));
    loaded->Save();
    // FindContact gives the index of the match or -1; the old user ID is gone and the new one sits
    // at index 0, so the store still holds a single entry.
    EXPECT_EQ(TBACBanking::Create()->FindContact(280, QStringLiteral("37040044"),
                                                 QStringLiteral("kunde7")),
              -1);
    EXPECT_EQ(TBACBanking::Create()->FindContact(280, QStringLiteral("37040044"),
                                                 QStringLiteral("kunde8")),
              0);
    // Removing the renamed contact and reloading shows the store is empty again.
    TBACBanking::Create()->RemoveContact(280, QStringLiteral("37040044"), QStringLiteral("kunde8"));
    contacts->Load(0);
    EXPECT_EQ(contacts->Count(), 0);
}

TEST_F(SimulatedBankTest, SynchronisationFillsParameterDataAndAccounts)
{
    // The account allows only HKSAL, at version 6, which differs from the HISALS version 5 in the
    // parameter data, so the check below shows the account takes its version from this map.
    const QJsonArray accounts{QJsonObject{{QStringLiteral("iban"), "DE89370400440532013000"},
                                          {QStringLiteral("bic"), "COBADEFFXXX"},
                                          {QStringLiteral("accountNumber"), "532013000"},
                                          {QStringLiteral("bankCode"), "37040044"},
                                          {QStringLiteral("allowed"),
                                           QJsonObject{{QStringLiteral("HKSAL"), 6}}}}};
    auto contact = Contact(Scenario({{QStringLiteral("accounts"), accounts}}));
    // The contact was created without synchronising, so it still reports that it needs it.
    EXPECT_EQ(contact->GetProperty(QStringLiteral("NeedSynchronisation")), QStringLiteral("1"));
    EXPECT_TRUE(TBACBanking::Create()->SynchronizeContact(contact));

    EXPECT_EQ(contact->GetProperty(QStringLiteral("NeedSynchronisation")), QStringLiteral("0"));
    const auto bpd = contact->BankParameterData();
    // FindSegment returns a negative index when the segment is missing, hence the guard before
    // reading values from it.
    const int hispas = bpd->FindSegment(QStringLiteral("HISPAS"), 0);
    ASSERT_GE(hispas, 0);
    EXPECT_TRUE(bpd->SegmentValue(hispas, 3, 5).endsWith(QLatin1String("pain.001.003.03")));
    EXPECT_EQ(bpd->SegmentVersion(bpd->FindSegmentVersion(QStringLiteral("HISALS"), 0)), 5);
    ASSERT_EQ(contact->Accounts().size(), 1);
    EXPECT_EQ(contact->Accounts().at(0)->AllowedTransaction(QStringLiteral("HKSAL"), 0)->Version(),
              6);
    // HKCCS is not in the account's allowed map, so the lookup returns null.
    EXPECT_FALSE(contact->Accounts().at(0)->AllowedTransaction(QStringLiteral("HKCCS"), 0));
    // Saved with the synchronisation.
    EXPECT_EQ(TBACContactStore::Load().at(0)->BPD()->Segments().size(),
              contact->BPD()->Segments().size());
}

TEST_F(SimulatedBankTest, DialogueAnswersByTheScenario)
{
    // HKDME answers with warning 3000 and its text, and the "segments" entry marks scenario entry
    // "2" to abort.
    const QJsonObject transactions{
        {QStringLiteral("HKDME"),
         QJsonObject{{QStringLiteral("codes"),
                      QJsonArray{QJsonArray{3000, QStringLiteral("Auftrag unter Vorbehalt.")}}}}}};
    const QJsonObject segments{
        {QStringLiteral("2"), QJsonObject{{QStringLiteral("abort"), true}}}};
    auto contact = Contact(Scenario({{QStringLiteral("transactions"), transactions},
                                     {QStringLiteral("segments"), segments}}));
    bool failed = true;
    // failed starts true, so the assertion passes only if Synchronize actively clears it.
    contact->Synchronize(0, failed);
    ASSERT_FALSE(failed);

    const auto dialog = contact->NewDialog(QString());
    ASSERT_TRUE(dialog);
    dialog->BeginDialog(1, QStringLiteral("kunde7"), 0);
    EXPECT_EQ(dialog->State(), dsOpen);

    const auto warned =
        dialog->ExecuteSegment(Order(QStringLiteral("HKDME"), QStringLiteral("pain.008.003.02")));
    EXPECT_EQ(Codes(*warned), QStringLiteral("3000 Auftrag unter Vorbehalt."));
    // A 3000 answer still returns a message, and the dialog's result code follows that last
    // answer.
    EXPECT_EQ(dialog->ResultCode(), 3000);

    // A pain version the bank did not announce is refused as the banks do.
    const auto refused =
        dialog->ExecuteSegment(Order(QStringLiteral("HKCCS"), QStringLiteral("pain.001.009.03")));
    // 9210 is the answer to a descriptor the bank did not announce during synchronisation.
    EXPECT_EQ(Codes(*refused), QStringLiteral("9210 SEPA-Descriptor ungültig."));

    // The aborting order returns no message and leaves the dialog aborted, and ending it then
    // fails.
    EXPECT_FALSE(dialog->ExecuteSegment(TBACSegment::Create(QStringLiteral("HKSAL"), 5)));
    EXPECT_EQ(dialog->State(), dsAborted);
    EXPECT_FALSE(dialog->EndDialog());
}

TEST_F(SimulatedBankTest, BalanceAndClosedDialogue)
{
    // The value is passed through as given, comma included, and the mark appears as an element in
    // the answer segment's XML.
    auto contact = Contact(Scenario({{QStringLiteral("balance"),
                                      QJsonObject{{QStringLiteral("value"), "99,5"},
                                                  {QStringLiteral("mark"), "D"}}}}));
    const auto dialog = contact->NewDialog(QString());
    dialog->BeginDialog(1, QStringLiteral("kunde7"), 0);
    const auto answer = dialog->ExecuteSegment(TBACSegment::Create(QStringLiteral("HKSAL"), 5));
    // First business transaction, first answer segment: the balance answer to HKSAL.
    const auto balance = answer->BusinessTransactions().at(0)->AnswerSegments().at(0);
    EXPECT_EQ(balance->Value(QStringLiteral("SaldoGebucht1"), QStringLiteral("Wert1")),
              QStringLiteral("99,5"));
    EXPECT_TRUE(balance->XML().contains(
        QLatin1String("<SollHabenKennzeichen Format=\"alphanumeric\">D</SollHabenKennzeichen>")));
    EXPECT_TRUE(dialog->EndDialog());
    EXPECT_EQ(dialog->State(), dsEnded);
    // After a normal end, further orders throw, unlike in the aborted dialog, where they came back
    // null.
    EXPECT_THROW(dialog->ExecuteSegment(TBACSegment::Create(QStringLiteral("HKSAL"), 5)),
                 EOleException);

    // This Scenario call overwrites the first contact's file; with dialog.open false, NewDialog
    // returns null instead of a dialog.
    auto closed = Contact(Scenario({{QStringLiteral("dialog"),
                                     QJsonObject{{QStringLiteral("open"), false}}}}));
    EXPECT_FALSE(closed->NewDialog(QString()));
}

TEST_F(SimulatedBankTest, WithoutWindowsPinQuestionsAreRefused)
{
    // With no user interface registered, nothing can answer a PIN question.
    SetBACUserInterface(nullptr);
    auto contact = Contact(Scenario({}));
    // An empty scenario file selects the built-in scenario, whose PIN question cannot be answered
    // here, so opening a dialogue with UI throws.
    contact->SetProperty(QStringLiteral("ScenarioFile"), QString()); // built-in, asks for a PIN
    EXPECT_THROW(contact->NewDialogUI(), EOleException);

    // A contact of a real bank whose server address is unknown says so plainly.
    contact->SetProperty(QStringLiteral("Backend"), QString());
    // failed starts false, so the assertion passes only if Synchronize sets it.
    bool failed = false;
    contact->Synchronize(0, failed);
    EXPECT_TRUE(failed);
    // Even with a PIN given, a dialogue without a known server address throws.
    EXPECT_THROW(contact->NewDialog(QStringLiteral("1234")), EOleException);
}

// Bank data an own account links with, and whether the test bank (contact at 37040044) opens
// the account for it.
struct TOpenedAccountCase
{
    // Used as the test name suffix by the instantiation's name generator.
    const char* Name;
    // The scenario names an account of its own.
    bool ScenarioAccounts;
    // Empty for the account-number-only cases; IsSepa is expected to follow whether this is empty.
    const char* IBAN;
    const char* BIC;
    const char* AccountNo;
    const char* BankCode;
    // Whether OpenAccount returns an account and stores it with the contact.
    bool Opened;
};

class OpenedAccount : public SimulatedBankTest,
                      public ::testing::WithParamInterface<TOpenedAccountCase>
{
};

TEST_P(OpenedAccount, OnlyAtTheContactsBankAndOnlyWithoutScenarioAccounts)
{
    const TOpenedAccountCase& c = GetParam();
    // With ScenarioAccounts the scenario lists an account of its own with a different IBAN;
    // otherwise the empty path selects the built-in scenario.
    const QString scenario =
        c.ScenarioAccounts
            ? WriteTestBankScenario(fDir.filePath(QStringLiteral("scenario.json")), {},
                                    TestBankAccount(QStringLiteral("DE02120300000000202051"),
                                                    QStringLiteral("202051")))
            : QString();
    auto contact = Contact(scenario);
    const auto account =
        contact->OpenAccount(QString::fromLatin1(c.IBAN), QString::fromLatin1(c.BIC),
                             QString::fromLatin1(c.AccountNo), QString::fromLatin1(c.BankCode));
    ASSERT_EQ(bool(account), c.Opened);
    const auto stored = TBACContactStore::Load();
    // The store holds exactly the one contact that Contact saved, and a refused account leaves its
    // account list empty.
    ASSERT_EQ(stored.size(), 1);
    ASSERT_EQ(stored.at(0)->Accounts().size(), c.Opened ? 1 : 0);
    if (!c.Opened)
        return;
    // Kept with the contact as the own account names it, so the next look-up finds it.
    const auto kept = stored.at(0)->Accounts().at(0);
    EXPECT_EQ(kept->IBAN(), QString::fromLatin1(c.IBAN));
    EXPECT_EQ(kept->BIC(), QString::fromLatin1(c.BIC));
    EXPECT_EQ(kept->AccountNumber(), QString::fromLatin1(c.AccountNo));
    EXPECT_EQ(kept->BankCode(), QStringLiteral("37040044"));
    // *c.IBAN != 0 tests for a non-empty IBAN, so "AccountNumberAtTheBank", whose IBAN is "", must
    // not be SEPA.
    EXPECT_EQ(kept->IsSepa(), *c.IBAN != 0);
}

// Two cases at the contact's bank code open the account, by IBAN or by account number. Two at bank
// code 12030000 are refused. The last is at the contact's bank but is refused because the scenario
// names its own accounts.
INSTANTIATE_TEST_SUITE_P(
    Accounts, OpenedAccount,
    ::testing::Values(
        TOpenedAccountCase{"IBANAtTheBank", false, "DE89370400440532013000", "COBADEFFXXX",
                           "532013000", "37040044", true},
        TOpenedAccountCase{"AccountNumberAtTheBank", false, "", "", "532013000", "37040044", true},
        TOpenedAccountCase{"IBANOfAnotherBank", false, "DE02120300000000202051", "BYLADEM1001",
                           "202051", "12030000", false},
        TOpenedAccountCase{"AccountNumberOfAnotherBank", false, "", "", "202051", "12030000",
                           false},
        TOpenedAccountCase{"ScenarioWithItsOwnAccounts", true, "DE89370400440532013000",
                           "COBADEFFXXX", "532013000", "37040044", false}),
    [](const auto& pInfo) { return std::string(pInfo.param.Name); });
} // namespace
