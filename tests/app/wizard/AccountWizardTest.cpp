/*
 * Drives the account wizard through its pages as a user would, against the test database, and
 * checks which buttons are enabled, which messages the scripted dialog service records and which
 * account ends up in the store. The fixture wires the wizard's requery and insert callbacks to the
 * store; helpers type into fields and move on one page. A subclass adds the offline test bank and
 * the real online-banking bridge, a parameterised one enters holder names by keystrokes or by
 * paste, and another saves screenshots. The helpers assume the page order basic, account, online
 * banking, SEPA and must be called in that order.
 */
#include "app/wizard/TAccountWizardUI.h"

#include "core/utils/TScriptedDialogService.h"
#include "files/banking/TBankingOnline.h"
#include "payments/records/IAccountStore.h"
#include "payments/records/IDullSettingsAccountData.h"
#include "payments/storage/TStorageDB.h"
#include "platform/bac/TBACBanking.h"
#include "platform/bac/TBACContactStore.h"
#include "tests/app/mainform/AppTestSupport.h"
#include "tests/support/ScreenshotTest.h"
#include "tests/platform/bac/online/TestBankSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>

namespace
{
class AccountWizardTest : public TAppDatabaseTest
{
protected:
    // Gives every test a fresh wizard that looks names up in, and inserts into, the test
    // database's account store.
    void SetUp() override
    {
        TAppDatabaseTest::SetUp();
        fWizard = std::make_unique<TAccountWizardUI>();
        fWizard->OnRequeryAccount = [](const QString& pName) {
            return GetAccountStore()->SelectAccountByName(pName);
        };
        fWizard->OnInsertAccount = [](const std::shared_ptr<ISettingsAccountData>& pAccount) {
            TStorageDB::GetInstance()->InsertAccount(pAccount);
        };
        // Showing the wizard and running pending events puts it in its on-screen state before the
        // first check of the buttons.
        fWizard->show();
        QApplication::processEvents();
    }

    void TearDown() override
    {
        // The wizard goes first, before the base fixture tears down the database its callbacks
        // reach.
        fWizard.reset();
        TAppDatabaseTest::TearDown();
    }

    // Null when no line edit has that object name.
    QLineEdit* Edit(const char* pName)
    {
        return fWizard->findChild<QLineEdit*>(QString::fromLatin1(pName));
    }
    // Types as a user would, so the field's own handlers run.
    void Type(const char* pName, const QString& pText)
    {
        QLineEdit* edit = Edit(pName);
        edit->setFocus();
        // Selecting everything first makes the insert replace the old text rather than append to
        // it.
        edit->selectAll();
        edit->insert(pText);
        // The signals are emitted by hand so handlers of textEdited and of editingFinished run, as
        // when a user edits and then leaves the field.
        emit edit->textEdited(edit->text());
        emit edit->editingFinished();
    }
    // Reads the state of the wizard's own buttons, which the pages' completeness checks set.
    bool NextEnabled() { return fWizard->button(QWizard::NextButton)->isEnabled(); }
    bool FinishEnabled() { return fWizard->button(QWizard::FinishButton)->isEnabled(); }
    void Next() { fWizard->next(); }

    // Fills both names on the basic page and moves on; the account name defaults to one that the
    // later tests expect to be free.
    void PassBasicPage(const QString& pName = QStringLiteral("Neues Konto"))
    {
        Type("EdOwnerName", QStringLiteral("Erika Mustermann"));
        Type("EdAccountName", pName);
        Next();
    }
    // A valid German IBAN, after which the wizard moves to the online-banking page.
    void PassAccountPage()
    {
        Type("EdAccountNo", QStringLiteral("DE89370400440532013000"));
        Next();
    }

    std::unique_ptr<TAccountWizardUI> fWizard;
};

TEST_F(AccountWizardTest, BasicPageNeedsBothNamesAndAFreeName)
{
    EXPECT_FALSE(NextEnabled());
    Type("EdOwnerName", QStringLiteral("Erika Mustermann"));
    // Leaving the owner name fills the empty account name.
    EXPECT_EQ(Edit("EdAccountName")->text(), QStringLiteral("Erika Mustermann"));
    EXPECT_TRUE(NextEnabled());
    // The test expects this name to clash with an account already in the test database, so Next
    // stays on the basic page and one message is recorded.
    Type("EdAccountName", QStringLiteral("hauptkonto"));
    Next();
    EXPECT_EQ(fWizard->currentId(), TAccountWizardUI::JvWizardPageBasic);
    ASSERT_EQ(fDialogs->CallCount(), 1);
    EXPECT_TRUE(fDialogs->Calls().first().Text.contains(
        QStringLiteral("Es existiert bereits ein Konto mit dem Namen")));
    // After the clash, Next stays disabled until the account name changes.
    EXPECT_FALSE(NextEnabled());
    Type("EdAccountName", QStringLiteral("Girokonto"));
    Next();
    EXPECT_EQ(fWizard->currentId(), TAccountWizardUI::JvWizardPageAccount);
}

TEST_F(AccountWizardTest, GermanIBANFillsTheBIC)
{
    PassBasicPage();
    EXPECT_FALSE(NextEnabled());
    Type("EdAccountNo", QStringLiteral("de89370400440532013000"));
    // Lowercase input comes back in capitals, and the BIC field is filled from the IBAN.
    EXPECT_EQ(Edit("EdAccountNo")->text(), QStringLiteral("DE89370400440532013000"));
    EXPECT_EQ(Edit("EdBankCode")->text(), QStringLiteral("COBADEFFXXX"));
    EXPECT_TRUE(NextEnabled());
    Next();
    EXPECT_EQ(fWizard->currentId(), TAccountWizardUI::JvWizardPageHomebanking);
    // A German IBAN holds the bank code and a ten-digit account number: DE89 37040044 0532013000
    // gives 37040044, and 0532013000 is stored without its leading zero as 532013000.
    EXPECT_EQ(fWizard->Account()->GetBLZ(), QStringLiteral("37040044"));
    EXPECT_EQ(fWizard->Account()->GetKTO(), QStringLiteral("532013000"));
}

TEST_F(AccountWizardTest, WrongIBANKeepsNextDisabled)
{
    PassBasicPage();
    // Only the last digit differs from the valid IBAN, so the check digits no longer match.
    Type("EdAccountNo", QStringLiteral("DE89370400440532013001"));
    EXPECT_FALSE(NextEnabled());
}

TEST_F(AccountWizardTest, AustrianAccountIsRefusedOnNext)
{
    PassBasicPage();
    Type("EdAccountNo", QStringLiteral("AT611904300234573201"));
    Type("EdBankCode", QStringLiteral("BKAUATWW"));
    // The IBAN and the BIC pass the page's checks, so Next is enabled; the refusal comes only when
    // Next is pressed.
    EXPECT_TRUE(NextEnabled());
    Next();
    // The wizard stays on the account page, records one message and then disables Next.
    EXPECT_EQ(fWizard->currentId(), TAccountWizardUI::JvWizardPageAccount);
    ASSERT_EQ(fDialogs->CallCount(), 1);
    EXPECT_TRUE(fDialogs->Calls().first().Text.contains(
        QStringLiteral("Remitra unterstützt nur deutsche Auftraggeberkonten.")));
    EXPECT_FALSE(NextEnabled());
}

TEST_F(AccountWizardTest, WrongCreditorCheckDigitKeepsFinishDisabled)
{
    PassBasicPage();
    PassAccountPage();
    EXPECT_TRUE(NextEnabled());
    Next();
    ASSERT_EQ(fWizard->currentId(), TAccountWizardUI::JvWizardPageSEPA);
    // With debits still off, the SEPA page is complete without a creditor id.
    EXPECT_TRUE(FinishEnabled());
    fWizard->findChild<QRadioButton*>(QStringLiteral("rb_SepaYes"))->click();
    fWizard->findChild<QPlainTextEdit*>(QStringLiteral("MemoAddress"))
        ->setPlainText(QStringLiteral("Hauptstraße 1\n12345 Musterstadt"));
    // Choosing debits demands an address and a creditor id, and the id's check digits must match:
    // 99 fails here, while 98 passes even in lowercase.
    Type("EdCreditorID", QStringLiteral("DE99ZZZ09999999999"));
    EXPECT_FALSE(FinishEnabled());
    Type("EdCreditorID", QStringLiteral("de98zzz09999999999"));
    EXPECT_TRUE(FinishEnabled());
}

TEST_F(AccountWizardTest, FinishStoresTheAccount)
{
    PassBasicPage(QStringLiteral("Girokonto"));
    PassAccountPage();
    Next();
    fWizard->findChild<QRadioButton*>(QStringLiteral("rb_SepaYes"))->click();
    fWizard->findChild<QPlainTextEdit*>(QStringLiteral("MemoAddress"))
        ->setPlainText(QStringLiteral("Hauptstraße 1"));
    Type("EdCreditorID", QStringLiteral("DE98ZZZ09999999999"));
    // Finish runs the insert callback, so the stored account is read back through the store.
    fWizard->button(QWizard::FinishButton)->click();
    ASSERT_NE(fWizard->CreatedAccount(), nullptr);
    EXPECT_EQ(fWizard->result(), QDialog::Accepted);
    const auto stored = GetAccountStore()->SelectAccountByName(QStringLiteral("Girokonto"));
    EXPECT_EQ(stored->GetIBAN(), QStringLiteral("DE89370400440532013000"));
    EXPECT_EQ(stored->GetCreditorID(), QStringLiteral("DE98ZZZ09999999999"));
    // The test expects the debit type 2 after debits are chosen on the SEPA page.
    EXPECT_EQ(stored->GetDebitType(), 2);
    EXPECT_EQ(stored->GetName(), QStringLiteral("Erika Mustermann"));
}

TEST_F(AccountWizardTest, OnlineBankingNeedsTheBankingBridge)
{
    PassBasicPage(QStringLiteral("Onlinekonto"));
    PassAccountPage();
    auto* pinTan =
        fWizard->findChild<QRadioButton*>(QStringLiteral("OnlineBankingPINTAN_RadioButton"));
    // A caller that takes the online-banking step away leaves only "off".
    fWizard->OnOnlineBankingStep = nullptr;
    fWizard->back();
    Next();
    // Without a bridge, the online-banking page offers only the off choice.
    EXPECT_FALSE(pinTan->isEnabled());
    fWizard->back();
    // A bridge that makes a PIN/TAN contact for the user id when asked to.
    QList<TOnlineBankingEnsurance> steps;
    // Records every request the wizard makes; for any request other than creating a PIN/TAN
    // contact, it clears the online-banking type and user id.
    fWizard->OnOnlineBankingStep = [&steps](const std::shared_ptr<ISettingsAccountData>& pAccount,
                                            TOnlineBankingEnsurance pEnsurance) {
        steps << pEnsurance;
        auto account = std::dynamic_pointer_cast<IDullSettingsAccountData>(pAccount);
        if (pEnsurance != oeCreatePINTAN)
        {
            account->SetHBCIType(0);
            account->SetHBCIUserID(QString());
        }
        return pAccount;
    };
    Next();
    ASSERT_TRUE(pinTan->isEnabled());
    pinTan->click();
    // PIN/TAN needs a user id before Next is enabled.
    EXPECT_FALSE(NextEnabled());
    Type("EdUserID", QStringLiteral("KUNDE42"));
    EXPECT_TRUE(NextEnabled());
    Next();
    ASSERT_EQ(fWizard->currentId(), TAccountWizardUI::JvWizardPageSEPA);
    // The test expects two requests for the existing state before the wizard asks the bridge to
    // create the PIN/TAN contact.
    EXPECT_EQ(steps, (QList<TOnlineBankingEnsurance>{oeExisting, oeExisting, oeCreatePINTAN}));
    fWizard->button(QWizard::FinishButton)->click();
    const auto stored = GetAccountStore()->SelectAccountByName(QStringLiteral("Onlinekonto"));
    // After the PIN/TAN choice, the test expects the online-banking type 1 and the user id to be
    // stored.
    EXPECT_EQ(stored->GetHBCIType(), 1);
    EXPECT_EQ(stored->GetHBCIUserID(), QStringLiteral("KUNDE42"));
}

TEST_F(AccountWizardTest, WithoutDebitsTheAccountHasNoDebitType)
{
    PassBasicPage(QStringLiteral("Sparkonto"));
    PassAccountPage();
    Next();
    // The SEPA page is left at its default, so no debits are chosen.
    fWizard->button(QWizard::FinishButton)->click();
    EXPECT_EQ(GetAccountStore()->SelectAccountByName(QStringLiteral("Sparkonto"))->GetDebitType(),
              cNoDebitType);
}

// The real own-account processor against the offline test bank, which has the PIN/TAN contact
// "Verein" of user kunde7 for the account DE89370400440532013000.
class AccountWizardBankTest : public AccountWizardTest
{
protected:
    void SetUp() override
    {
        AccountWizardTest::SetUp();
        // Puts the real banking bridge in place of the callbacks that the other tests set by hand.
        SetBankingBridge(GetBankingOnline());
        // Removes the contact file, so the only contact is the one the scenario creates for
        // kunde7.
        QFile::remove(TBACContactStore::FilePath());
        TestBankContact(QStringLiteral("kunde7"),
                        WriteTestBankScenario(Folder() + QStringLiteral("/scenario.json"), QString(),
                                              TestBankAccount(
                                                  QStringLiteral("DE89370400440532013000"),
                                                  QStringLiteral("532013000"))));
    }
    void TearDown() override
    {
        QFile::remove(TBACContactStore::FilePath());
        // Removing the bridge again keeps it from reaching the next test, which may run without
        // the test bank.
        SetBankingBridge(nullptr);
        AccountWizardTest::TearDown();
    }
    // Runs through to the online-banking page under the account name Verein and asks for PIN/TAN
    // with the given user.
    void ChoosePINTAN(const QString& pUserID)
    {
        PassBasicPage(QStringLiteral("Verein"));
        PassAccountPage();
        fWizard->findChild<QRadioButton*>(QStringLiteral("OnlineBankingPINTAN_RadioButton"))
            ->click();
        Type("EdUserID", pUserID);
        Next();
    }
    // The user ids of all contacts the bridge knows, in the bridge's order.
    static QStringList ContactUsers()
    {
        QStringList users;
        const auto contacts = GetBankingOnline()->Contacts();
        for (int i = 0; i < contacts->Count(); ++i)
            users << contacts->Item(i)->UserID();
        return users;
    }
};

TEST_F(AccountWizardBankTest, TheExistingContactOfTheUserIsTaken)
{
    ChoosePINTAN(QStringLiteral("kunde7"));
    ASSERT_EQ(fWizard->currentId(), TAccountWizardUI::JvWizardPageSEPA);
    EXPECT_EQ(fWizard->Account()->GetHBCIType(), 1);
    EXPECT_EQ(fWizard->Account()->GetHBCIUserID(), QStringLiteral("kunde7"));
    EXPECT_EQ(ContactUsers(), QStringList{QStringLiteral("kunde7")});
}

TEST_F(AccountWizardBankTest, AClashingContactNameLeadsBackToRenaming)
{
    // The first custom button of the clash message is the one that leads back to renaming.
    fDialogs->Answer(mrFirstCustomButton);
    ChoosePINTAN(QStringLiteral("kunde8"));
    ASSERT_EQ(fDialogs->CallCount(), 1);
    EXPECT_TRUE(fDialogs->Calls().first().Text.contains(
        QStringLiteral("Der Kontoname \"Verein\" wird bereits für ein Online-Banking Konto")));
    EXPECT_EQ(fWizard->currentId(), TAccountWizardUI::JvWizardPageBasic);
    // The wizard returns to the basic page with a suggested name that has a number added to it and
    // leaves the contact of kunde7 in place.
    EXPECT_EQ(Edit("EdAccountName")->text(), QStringLiteral("Verein1"));
    EXPECT_EQ(ContactUsers(), QStringList{QStringLiteral("kunde7")});
}

TEST_F(AccountWizardBankTest, AClashingContactCanBeRemoved)
{
    // The second custom button removes the clashing contact, and the wizard moves past the basic
    // page.
    fDialogs->Answer(mrFirstCustomButton + 1);
    ChoosePINTAN(QStringLiteral("kunde8"));
    EXPECT_FALSE(ContactUsers().contains(QStringLiteral("kunde7")));
    EXPECT_NE(fWizard->currentId(), TAccountWizardUI::JvWizardPageBasic);
}

// Holders' names as users type or paste them, and as the account keeps them: the length of a
// SEPA name, umlauts spelt out, other letters as an import writes them.
struct THolderCase
{
    // The test's name suffix; Typed is the input, entered by key strokes or by paste when Pasted
    // is set, and Stored is the name the account must keep.
    const char* Name;
    const char* Typed;
    bool Pasted;
    const char* Stored;
};

class AccountWizardHolderTest : public AccountWizardTest,
                                public testing::WithParamInterface<THolderCase>
{
protected:
    // Leaves the account name empty, so the owner name also fills it when editing finishes; Finish
    // then overrides it.
    void EnterHolder(const QString& pName, bool pPasted)
    {
        QLineEdit* edit = Edit("EdOwnerName");
        edit->setFocus();
        edit->selectAll();
        if (pPasted)
        {
            QApplication::clipboard()->setText(pName);
            // Ctrl+V with the clipboard set makes the line edit run its own paste path instead of
            // one key per character.
            KeyInto(*edit, Qt::Key_V, Qt::ControlModifier, QString());
        }
        else
            for (const QChar character : pName)
                KeyInto(*edit, 0, Qt::NoModifier, QString(character));
        // Ending the edit triggers the handlers that act on leaving the field.
        emit edit->editingFinished();
    }
    // Sends the press and the release directly to the widget, without going through a window
    // system.
    static void KeyInto(QWidget& pWidget, int pKey, Qt::KeyboardModifiers pModifiers,
                        const QString& pText)
    {
        QKeyEvent press(QEvent::KeyPress, pKey, pModifiers, pText);
        QApplication::sendEvent(&pWidget, &press);
        QKeyEvent release(QEvent::KeyRelease, pKey, pModifiers, pText);
        QApplication::sendEvent(&pWidget, &release);
    }
    // Leaves the SEPA page at its default, so no debits and no creditor id are needed to finish.
    void Finish(const QString& pAccountName)
    {
        Type("EdAccountName", pAccountName);
        Next();
        PassAccountPage();
        Next();
        fWizard->button(QWizard::FinishButton)->click();
    }
};

TEST_P(AccountWizardHolderTest, TheHolderKeepsTheWholeNameInTheBanksLetters)
{
    const THolderCase& row = GetParam();
    EnterHolder(QString::fromUtf8(row.Typed), row.Pasted);
    Finish(QStringLiteral("Neues Konto"));
    ASSERT_NE(fWizard->CreatedAccount(), nullptr);
    // The expected value comes first; the name is read back from the store after Finish.
    EXPECT_EQ(QString::fromUtf8(row.Stored),
              GetAccountStore()->SelectAccountByName(QStringLiteral("Neues Konto"))->GetName());
}

// Each case name becomes the test's suffix, for example Names/AccountWizardHolderTest.Umlauts/…,
// written as the Name field.
INSTANTIATE_TEST_SUITE_P(
    Names, AccountWizardHolderTest,
    testing::Values(THolderCase{"Club", "Sportverein Musterstadt e.V.", false,
                                "Sportverein Musterstadt e.V."},
                    THolderCase{"Umlauts", "Förderverein Grünwald", false,
                                "Foerderverein Gruenwald"},
                    THolderCase{"UmlautsPasted", "Förderverein Grünwald", true,
                                "Foerderverein Gruenwald"},
                    THolderCase{"Long", "Förderverein der Freiwilligen Feuerwehr Musterstadt e.V.",
                                false, "Foerderverein der Freiwilligen Feuerwehr Musterstadt e.V."},
                    // Spelt out, the name is longer than a SEPA name may be.
                    THolderCase{"LongerThanASEPAName",
                                "Gemeinnütziger Förderverein der Freiwilligen Feuerwehr "
                                "Musterstadt e.V.",
                                false,
                                "Gemeinnuetziger Foerderverein der Freiwilligen Feuerwehr "
                                "Musterstadt e"},
                    THolderCase{"SCedilla", "Elif Şahin", false, "Elif Sahin"},
                    THolderCase{"SCedillaPasted", "Elif Şahin", true, "Elif Sahin"},
                    THolderCase{"DotlessI", "Aylin Yıldız", false, "Aylin Yildiz"},
                    THolderCase{"DotlessIPasted", "Aylin Yıldız", true, "Aylin Yildiz"},
                    THolderCase{"Diaeresis", "Zoë Martin", false, "Zoe Martin"},
                    THolderCase{"DiaeresisPasted", "Zoë Martin", true, "Zoe Martin"},
                    THolderCase{"Stroke", "Łukasz Nowak", false, "Lukasz Nowak"},
                    THolderCase{"StrokePasted", "Łukasz Nowak", true, "Lukasz Nowak"},
                    THolderCase{"Slashed", "Søren Østergaard", false, "Soren Ostergaard"},
                    THolderCase{"SlashedPasted", "Søren Østergaard", true, "Soren Ostergaard"}),
    [](const testing::TestParamInfo<THolderCase>& pInfo) { return pInfo.param.Name; });

// Renders every page for a look by eye; skipped unless REMITRA_SCREENSHOT_DIR names the folder.
class AccountWizardScreenshots : public TScreenshotTest<AccountWizardTest>
{
protected:
    // Saves the wizard as it now looks into the screenshot folder under the given name.
    void Save(const QString& pName) { SaveScreenshot(*fWizard, fFolder, pName); }
};

TEST_F(AccountWizardScreenshots, EveryPage)
{
    // A bridge that returns the account unchanged, so the PIN/TAN choice is enabled and can be
    // shown.
    fWizard->OnOnlineBankingStep = [](const std::shared_ptr<ISettingsAccountData>& pAccount,
                                      TOnlineBankingEnsurance) { return pAccount; };
    Type("EdOwnerName",
         QStringLiteral("Gemeinnütziger Förderverein der Freiwilligen Feuerwehr Musterstadt e.V."));
    Save(QStringLiteral("wizard-1-basic"));
    Next();
    Type("EdAccountNo", QStringLiteral("DE89370400440532013000"));
    Save(QStringLiteral("wizard-2-account"));
    Next();
    fWizard->findChild<QRadioButton*>(QStringLiteral("OnlineBankingPINTAN_RadioButton"))->click();
    Save(QStringLiteral("wizard-3-onlinebanking"));
    // Going back to off before Next means no user id is needed to leave the page.
    fWizard->findChild<QRadioButton*>(QStringLiteral("OnlineBankingOff_RadioButton"))->click();
    Next();
    fWizard->findChild<QRadioButton*>(QStringLiteral("rb_SepaYes"))->click();
    Type("EdCreditorID", QStringLiteral("DE98ZZZ09999999999"));
    Save(QStringLiteral("wizard-4-sepa"));
}
} // namespace
