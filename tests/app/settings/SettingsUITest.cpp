/*
 * Drives the settings dialog through its named child widgets against a test database. Each test
 * types or clicks, lets the dialog react to the emitted signals, then checks the widgets and the
 * dialog state. It also checks the messages recorded by fDialogs, whose preset answers decide each
 * question, and what ended up in the Kontos and Mandates tables. SetUp gives the main account a
 * creditor address, loads all accounts, selects the first and wires OnUpdateAccount and
 * OnCountOpenDebits, so DoApply really stores through TSettingsStore. Tests that replace the
 * banking bridge or banking user interface set them back to null at the end. FileNameStateTest
 * checks file-name marking alone, SettingsStoreTest calls TSettingsStore without the dialog, and a
 * screenshot fixture saves every page as an image.
 */
#include "app/settings/TSettingsUI.h"

#include "app/printing/TTemplateSettings.h"
#include "core/utils/TScriptedDialogService.h"
#include "files/banking/TBankingOnline.h"
#include "files/ui/banking/TBankingUserInterface.h"
#include "files/ui/banking/TNewContactWizard.h"
#include "payments/records/ISettingsAccountData.h"
#include "payments/records/TDullSettingsaccountData.h"
#include "payments/records/TGlobalOptions.h"
#include "payments/storage/TDatamod.h"
#include "payments/storage/TQuorSqlQuery.h"
#include "payments/storage/TSettingsStore.h"
#include "payments/storage/TStorageDB.h"
#include "platform/bac/IBACAccount1.h"
#include "platform/bac/IBACContact3.h"
#include "platform/bac/IBACUserInterface.h"
#include "platform/bac/TBACContact.h"
#include "platform/bac/TBACContactStore.h"
#include "tests/app/mainform/AppTestSupport.h"
#include "tests/platform/bac/online/TestBankSupport.h"
#include "tests/support/CapsLockNoticeCheck.h"
#include "tests/support/ScreenshotTest.h"
#include "tests/ui/WhenModalShows.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QWizard>

namespace
{
class SettingsUITest : public TAppDatabaseTest
{
protected:
    void SetUp() override
    {
        // The base fixture is set up before any account value is written or read by the dialog.
        TAppDatabaseTest::SetUp();
        // A debit account needs the creditor's address.
        SetAccountValue(QStringLiteral("Hauptkonto"), QStringLiteral("Address"),
                        QStringLiteral("Hauptstraße 1, 12345 Musterstadt"));
        // The dialog is built after the address is stored, so SelectAccounts already returns it
        // with the address.
        fDialog = std::make_unique<TSettingsUI>();
        fDialog->SetAccounts(TStorageDB::GetInstance()->SelectAccounts());
        fDialog->SetSelectedAccount(0);
        // These callbacks connect the dialog to the real storage. Applying an account goes through
        // TSettingsStore::ApplyAccount, and the open-debit check asks TStorageDB, so tests can
        // read the results back from the database.
        fDialog->OnUpdateAccount = [](const std::shared_ptr<ISettingsAccountData>& pAccount,
                                      bool pConvert) {
            TSettingsStore::ApplyAccount(pAccount, pConvert);
        };
        fDialog->OnCountOpenDebits = [](const QString& pAccount) {
            return TStorageDB::GetInstance()->NumberOfOpenDebits(pAccount);
        };
        // The dialog is shown and pending events processed, so enabled and visible states are
        // settled before any test inspects widgets.
        fDialog->show();
        QApplication::processEvents();
    }

    void TearDown() override
    {
        // The dialog is destroyed before the base fixture tears down the database it worked on.
        fDialog.reset();
        TAppDatabaseTest::TearDown();
    }

    // Looks up a child by object name. A missing widget is reported with its name through EXPECT,
    // and null is returned.
    template <typename T> T* Find(const char* pName)
    {
        T* found = fDialog->findChild<T*>(QString::fromLatin1(pName));
        EXPECT_NE(found, nullptr) << pName;
        return found;
    }

    // Imitates a user edit. setText emits textChanged but not textEdited, so textEdited and then
    // editingFinished are emitted by hand to run handlers connected to either signal.
    void Type(const char* pName, const QString& pText)
    {
        QLineEdit* edit = Find<QLineEdit>(pName);
        edit->setText(pText);
        emit edit->textEdited(pText);
        emit edit->editingFinished();
    }

    // Reads the account name straight from the Kontos table. This shows what was really stored,
    // independent of the dialog's copy.
    QString StoredAccountName(int pNr)
    {
        return TQuorSqlQuery::SelectValue(Connection(),
                                          QStringLiteral("SELECT Konto FROM Kontos WHERE Nr = :nr"),
                                          {{QStringLiteral("nr"), pNr}})
            .toString();
    }

    // Title and text of a shown window; -1 the last one.
    QString DialogText(int pIndex)
    {
        const auto calls = fDialogs->Calls();
        // Any negative index takes the last call. Title and text are joined with a newline, so a
        // contains() check can match either part.
        const auto& call = pIndex < 0 ? calls.last() : calls.at(pIndex);
        return call.Title + u'\n' + call.Text;
    }

    // The two steps a user takes to move the data: choose the custom location, then type the
    // folder.
    void ChooseFolder(const QString& pFolder)
    {
        Find<QRadioButton>("DataCustom_RadioButton")->click();
        Type("DataFolder_Edit", pFolder);
    }

    // Closes the next modal window (the fault list) once it is shown.
    static void CloseNextModalWindow()
    {
        // A zero-delay timer only fires once an event loop runs. That happens inside the modal
        // window's own loop, so it closes that window rather than anything open now.
        QTimer::singleShot(0, [] {
            if (QWidget* window = QApplication::activeModalWidget())
                window->close();
        });
    }

    // Owned by the fixture and reset in TearDown, before the database goes away.
    std::unique_ptr<TSettingsUI> fDialog;
};

// A freshly loaded account counts as unchanged. Altering the last IBAN digit breaks its check
// digits, so the field turns invalid and the dialog reports changes.
TEST_F(SettingsUITest, LoadsTheSelectedAccount)
{
    EXPECT_EQ(Find<QLineEdit>("AccountName_Edit")->text(), QStringLiteral("Hauptkonto"));
    EXPECT_EQ(Find<QLineEdit>("IBAN_Edit")->text(), QStringLiteral("DE89370400440532013000"));
    EXPECT_TRUE(Find<QCheckBox>("DebitsEnabled_CheckBox")->isChecked());
    EXPECT_TRUE(Find<QRadioButton>("CORE_RadioButton")->isChecked());
    EXPECT_EQ(fDialog->FieldState(QStringLiteral("IBAN_Edit")), TSettingsUI::fsValid);
    EXPECT_FALSE(fDialog->ChangesPresent());
    Type("IBAN_Edit", QStringLiteral("DE89370400440532013001"));
    EXPECT_EQ(fDialog->FieldState(QStringLiteral("IBAN_Edit")), TSettingsUI::fsInvalid);
    EXPECT_TRUE(fDialog->ChangesPresent());
}

// The real own-account processor and banking bridge behind the online-banking page, against
// the offline test bank's contact of user kunde7 for this account.
TEST_F(SettingsUITest, SynchronisingTakesTheContactOfTheBank)
{
    SetBankingBridge(GetBankingOnline());
    // Removing the contact store file keeps contacts from other runs out of the sync.
    QFile::remove(TBACContactStore::FilePath());
    TestBankContact(QStringLiteral("kunde7"),
                    WriteTestBankScenario(Folder() + QStringLiteral("/scenario.json"), QString(),
                                          TestBankAccount(QStringLiteral("DE89370400440532013000"),
                                                          QStringLiteral("532013000"))),
                    false);
    // HBCITyp 1 and the user ID tie the main account to the bank contact. Accounts are then
    // reloaded into the dialog because it holds its own copies from SetUp.
    SetAccountValue(QStringLiteral("Hauptkonto"), QStringLiteral("HBCITyp"), 1);
    SetAccountValue(QStringLiteral("Hauptkonto"), QStringLiteral("Benutzerkennung"),
                    QStringLiteral("kunde7"));
    fDialog->SetAccounts(TStorageDB::GetInstance()->SelectAccounts());
    fDialog->FillSelectedAccount(0);
    fDialog->ShowPage(TSettingsUI::pgOnlineBanking);
    // Synchronising fills the enabled flag, user ID and method from the contact. It must raise
    // exactly one message, which offers the bank's account data.
    Find<QPushButton>("HBCISync_Button")->click();
    EXPECT_TRUE(Find<QCheckBox>("HBCIEnabled_CheckBox")->isChecked());
    EXPECT_EQ(Find<QLineEdit>("HBCIUserID_Edit")->text(), QStringLiteral("kunde7"));
    EXPECT_EQ(Find<QLineEdit>("HBCIMethod_Edit")->text(), QStringLiteral("PIN / TAN"));
    // The stored account number has a leading zero the bank does not send: the processor
    // offers the bank's data.
    ASSERT_EQ(fDialogs->CallCount(), 1);
    EXPECT_TRUE(fDialogs->Calls().first().Text.startsWith(
        QStringLiteral("Ihre Angaben zu den Kontodaten unterscheiden sich")));
    // The contact store file and bridge are reset, so later tests start without them.
    QFile::remove(TBACContactStore::FilePath());
    SetBankingBridge(nullptr);
}

// "FinTS bzw. HBCI benutzen" leads through the contact wizard; the offline test bank chosen there
// without a scenario file holds the account, so the account is linked to it at once.
TEST_F(SettingsUITest, TheOfflineTestBankWithoutAScenarioTakesTheAccount)
{
    SetBankingBridge(GetBankingOnline());
    // The real banking user interface is installed, so enabling online banking opens the contact
    // wizard as a modal window.
    SetBACUserInterface(std::make_shared<TBankingUserInterface>());
    QFile::remove(TBACContactStore::FilePath());
    fDialog->ShowPage(TSettingsUI::pgOnlineBanking);
    // Runs once the wizard shows. It fills in the user ID, moves to the next page, expects the
    // test bank preselected with an empty scenario, then finishes.
    WhenModalShows([](QWidget* pWindow) {
        auto* wizard = qobject_cast<TNewContactWizard*>(pWindow);
        ASSERT_TRUE(wizard);
        wizard->UserIDEdit().setText(QStringLiteral("kunde7"));
        wizard->next();
        EXPECT_TRUE(wizard->TestBankButton().isChecked());
        EXPECT_EQ(wizard->ScenarioEdit().text(), QString());
        wizard->button(QWizard::FinishButton)->click();
    });
    // Ticking the checkbox is what starts the wizard; the handler above answers it.
    Find<QCheckBox>("HBCIEnabled_CheckBox")->click();

    EXPECT_TRUE(Find<QCheckBox>("HBCIEnabled_CheckBox")->isChecked());
    EXPECT_EQ(Find<QLineEdit>("HBCIUserID_Edit")->text(), QStringLiteral("kunde7"));
    EXPECT_EQ(Find<QLineEdit>("HBCIMethod_Edit")->text(), QStringLiteral("PIN / TAN"));
    // Neither "no such account" nor a difference between the bank's and the user's data.
    EXPECT_EQ(fDialogs->CallCount(), 0) << DialogText(-1).toStdString();
    // Exactly one contact with exactly one account must be stored, carrying the account's IBAN.
    const auto stored = TBACContactStore::Load();
    ASSERT_EQ(stored.size(), 1);
    ASSERT_EQ(stored.at(0)->Accounts().size(), 1);
    EXPECT_EQ(stored.at(0)->Accounts().at(0)->IBAN(), QStringLiteral("DE89370400440532013000"));

    QFile::remove(TBACContactStore::FilePath());
    SetBACUserInterface(nullptr);
    SetBankingBridge(nullptr);
}

TEST_F(SettingsUITest, TheTemplatesPageListsAndEditsThePrintTemplates)
{
    QString edited;
    // The hook records the path instead of opening an editor, so the test can check which file the
    // edit button chose.
    TTemplateSettings::OnEditTemplate = [&edited](const QString& pPath) { edited = pPath; };
    fDialog->ShowPage(TSettingsUI::pgTemplates);
    auto* list = Find<QListWidget>("Templates_ListBox");
    ASSERT_GT(list->count(), 0);
    // The list starts with the first preferred template name.
    EXPECT_EQ(list->item(0)->text(), TTemplateSettings::GetPreferedTemplatesNames().value(0));
    list->setCurrentRow(0);
    // The edit button has no looked-up name here, so it is found by its caption.
    for (QPushButton* button : fDialog->findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("Ausgewählte Vorlage bearbeiten"))
            button->click();
    EXPECT_TRUE(edited.endsWith(TTemplateSettings::GetFileNameByTemplateName(list->item(0)->text())))
        << edited.toStdString();
    // The hook is cleared, the user templates folder removed and the template paths reset, so
    // later tests see none of this test's state.
    TTemplateSettings::OnEditTemplate = nullptr;
    QDir(TTemplateSettings::GetUserTemplatesPath()).removeRecursively();
    TTemplateSettings::ResetPaths();
}

// The banking component's own windows, counted instead of shown.
class TCountingBankingWindows : public IBACUserInterface
{
public:
    // PIN and TAN requests are refused and the wizard returns no customer. Only opening the
    // contacts panel is counted, in Panels.
    bool AskPIN(const QString&, QString&) override { return false; }
    bool AskTAN(const TBACTanChallenge&, QString&) override { return false; }
    std::shared_ptr<IBACCustomer4> RunNewContactWizard(const QString&) override { return {}; }
    void RunContactsPanel() override { ++Panels; }
    int Panels = 0;
};

// The advanced button is enabled on the online-banking page, and one click opens the contacts
// panel exactly once.
TEST_F(SettingsUITest, TheAdvancedButtonOpensTheContactsPanel)
{
    const auto windows = std::make_shared<TCountingBankingWindows>();
    SetBACUserInterface(windows);
    fDialog->ShowPage(TSettingsUI::pgOnlineBanking);
    auto* advanced = Find<QPushButton>("HBCIAdvanced_Button");
    ASSERT_TRUE(advanced->isEnabled());
    advanced->click();
    EXPECT_EQ(windows->Panels, 1);
    SetBACUserInterface(nullptr);
}

TEST_F(SettingsUITest, AppliesAChangedAccount)
{
    // A new account name and an export file name with one %DATE% variable are applied. Afterwards
    // the database holds the new name and the dialog no longer reports changes.
    Type("AccountName_Edit", QStringLiteral("Geschäftskonto"));
    Type("ExportFileName_Edit", QStringLiteral("sepa-%DATE%.xml"));
    EXPECT_TRUE(fDialog->DoApply());
    EXPECT_EQ(StoredAccountName(1), QStringLiteral("Geschäftskonto"));
    EXPECT_FALSE(fDialog->ChangesPresent());
}

TEST_F(SettingsUITest, TheNameOfAnotherAccountFailsTheCheck)
{
    // The name of the other account, typed in capitals, still clashes, so the names are compared
    // without regard to case.
    Type("AccountName_Edit", QStringLiteral("VEREINSKONTO"));
    // DoApply shows a fault list as a modal window. It is closed as soon as it appears, so DoApply
    // can return.
    CloseNextModalWindow();
    // The failed check stores nothing, and the edit stays pending.
    EXPECT_FALSE(fDialog->DoApply());
    EXPECT_EQ(StoredAccountName(1), QStringLiteral("Hauptkonto"));
    EXPECT_TRUE(fDialog->ChangesPresent());
}

TEST_F(SettingsUITest, UsingAnExistingDatabaseClosesWithoutStoring)
{
    const QString other = Folder() + QStringLiteral("/andere");
    ASSERT_TRUE(TSettingsStore::CreateEmptyDatabase(other));
    Type("AccountName_Edit", QStringLiteral("Geändert"));
    ChooseFolder(other);
    // The first custom button takes the database found in the new folder. DoApply returns false
    // because nothing is stored. Still, the dialog is accepted, the path switched and a restart
    // requested, and the changed name never reaches the old database.
    fDialogs->Answer(mrFirstCustomButton);
    EXPECT_FALSE(fDialog->DoApply());
    EXPECT_TRUE(fDialog->NeedRestart());
    EXPECT_EQ(TGlobalOptions::GetInstance()->DBPath(), other);
    EXPECT_EQ(fDialog->result(), QDialog::Accepted);
    EXPECT_EQ(StoredAccountName(1), QStringLiteral("Hauptkonto"));
    EXPECT_EQ(fDialogs->Calls().first().Title, QStringLiteral("Datenablage gefunden"));
}

TEST_F(SettingsUITest, AnEmptyDatabaseIsCreatedInTheNewFolder)
{
    const QString other = Folder() + QStringLiteral("/neu");
    ChooseFolder(other);
    // In a folder without a database, the second custom button creates an empty one there.
    fDialogs->Answer(mrFirstCustomButton + 1);
    EXPECT_FALSE(fDialog->DoApply());
    EXPECT_TRUE(QFileInfo::exists(other + u'/' + TDatamod::DatabaseFileName()));
    EXPECT_TRUE(fDialog->NeedRestart());
    EXPECT_EQ(TGlobalOptions::GetInstance()->DBPath(), other);
    EXPECT_EQ(fDialogs->Calls().first().Title, QStringLiteral("Keine Datenablage gefunden"));
}

TEST_F(SettingsUITest, CopyingTheDatabaseFollowsTheApply)
{
    const QString other = Folder() + QStringLiteral("/kopie");
    Type("AccountName_Edit", QStringLiteral("Kopiertes Konto"));
    ChooseFolder(other);
    // Here the first custom button copies the database, and the copy is made after the apply. The
    // copied file therefore already contains the renamed account.
    fDialogs->Answer(mrFirstCustomButton);
    EXPECT_TRUE(fDialog->DoApply());
    EXPECT_TRUE(fDialog->NeedRestart());
    EXPECT_EQ(TGlobalOptions::GetInstance()->DBPath(), other);

    {
        // A separately named connection opens the copy, leaving the test's own connection
        // untouched. The inner scope destroys the handle, so removeDatabase below finds no
        // connection still in use.
        QSqlDatabase copy =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("settings-copy"));
        copy.setDatabaseName(other + u'/' + TDatamod::DatabaseFileName());
        ASSERT_TRUE(copy.open());
        EXPECT_EQ(TQuorSqlQuery::SelectValue(copy, QStringLiteral("SELECT Konto FROM Kontos WHERE "
                                                                  "Nr = 1"))
                      .toString(),
                  QStringLiteral("Kopiertes Konto"));
        copy.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("settings-copy"));
}

TEST_F(SettingsUITest, DebitsCannotBeSwitchedOffWithOpenDebits)
{
    TBooking debit(QStringLiteral("Mitglied"));
    debit.Debit = true;
    // One open debit for the account blocks switching debits off: the checkbox stays ticked and
    // exactly one message explains why.
    InsertBooking(debit);
    Find<QCheckBox>("DebitsEnabled_CheckBox")->click();
    EXPECT_TRUE(Find<QCheckBox>("DebitsEnabled_CheckBox")->isChecked());
    ASSERT_EQ(fDialogs->CallCount(), 1);
    EXPECT_TRUE(
        DialogText(0).contains(QStringLiteral("Lastschriften können nicht deaktiviert werden")));
    // With debits on, choosing DTA is turned back to SEPA.
    Find<QRadioButton>("DTA_RadioButton")->click();
    EXPECT_TRUE(Find<QRadioButton>("SEPA_RadioButton")->isChecked());
}

TEST_F(SettingsUITest, COR1FollowsTheSEPAVersion)
{
    auto* versions = Find<QComboBox>("SEPAVersion_ComboBox");
    // setCurrentIndex does not emit activated, so the signal is emitted by hand to run the
    // dialog's handler as a user's choice would.
    const auto choose = [versions](int pIndex) {
        versions->setCurrentIndex(pIndex);
        emit versions->activated(pIndex);
    };
    // Index 2 allows COR1. Moving to index 3 switches COR1 back to CORE with a message naming
    // COR1. Moving from COR1 to index 0 switches debits off altogether, with a message.
    choose(2);
    Find<QRadioButton>("COR1_RadioButton")->click();
    ASSERT_TRUE(Find<QRadioButton>("COR1_RadioButton")->isChecked());
    choose(3);
    EXPECT_TRUE(Find<QRadioButton>("CORE_RadioButton")->isChecked());
    EXPECT_TRUE(DialogText(-1).contains(QStringLiteral("\"COR1\"")));
    choose(2);
    Find<QRadioButton>("COR1_RadioButton")->click();
    choose(0);
    EXPECT_FALSE(Find<QCheckBox>("DebitsEnabled_CheckBox")->isChecked());
    EXPECT_TRUE(DialogText(-1).contains(QStringLiteral("deaktiviert")));
}

TEST_F(SettingsUITest, ASEPAAccountKeepsFivePurposeLines)
{
    fDialog->ShowPage(TSettingsUI::pgCommon);
    auto* lines = Find<QSpinBox>("AnzVwz_SpinEdit");
    // SEPA allows at most 5 purpose lines and DTA 14. Switching back to SEPA with 14 set lowers
    // the value to 5 and says so.
    EXPECT_EQ(lines->maximum(), 5);
    Find<QRadioButton>("DTA_RadioButton")->click();
    EXPECT_EQ(lines->maximum(), 14);
    lines->setValue(14);
    Find<QRadioButton>("SEPA_RadioButton")->click();
    EXPECT_EQ(lines->value(), 5);
    EXPECT_TRUE(DialogText(-1).contains(QStringLiteral("auf 5 reduziert")));
}

TEST_F(SettingsUITest, LeavingTheIBANFillsAccountNumberAndBankCode)
{
    // Account number and bank code are emptied first, so leaving the IBAN fills them. The bank
    // code is the 8 digits after "DE" and the two check digits, and the account number is the 10
    // digits after that.
    Type("KTO_Edit", QString());
    Type("BLZ_Edit", QString());
    Type("IBAN_Edit", QStringLiteral("DE14100205001234567890"));
    EXPECT_EQ(Find<QLineEdit>("KTO_Edit")->text(), QStringLiteral("1234567890"));
    EXPECT_EQ(Find<QLineEdit>("BLZ_Edit")->text(), QStringLiteral("10020500"));
}

TEST_F(SettingsUITest, AMismatchOfIBANAndAccountNumberIsResolvedByChoice)
{
    // These differ from the loaded IBAN, so applying asks which side to keep. Answering the second
    // custom button keeps account number and bank code, and the stored IBAN becomes the one built
    // from them.
    Type("KTO_Edit", QStringLiteral("1234567890"));
    Type("BLZ_Edit", QStringLiteral("10020500"));
    // Take the account number and bank code.
    fDialogs->Answer(mrFirstCustomButton + 1);
    EXPECT_TRUE(fDialog->DoApply());
    EXPECT_EQ(fDialogs->Calls().first().Title,
              QStringLiteral("IBAN und BIC passen nicht zu Kontonummer und Bankleitzahl"));
    EXPECT_EQ(TQuorSqlQuery::SelectValue(Connection(),
                                         QStringLiteral("SELECT IBAN FROM Kontos WHERE Nr = 1"))
                  .toString(),
              QStringLiteral("DE14100205001234567890"));
}

TEST_F(SettingsUITest, AMissingAddressOnlyCountsForSEPADebits)
{
    // "Vereinskonto" collects no debits and has no creditor address.
    auto* accounts = Find<QComboBox>("AccountSelect_ComboBox");
    // Selecting the second account through the combo box requires emitting activated, as
    // setCurrentIndex alone does not.
    accounts->setCurrentIndex(1);
    emit accounts->activated(1);
    ASSERT_EQ(Find<QLineEdit>("AccountName_Edit")->text(), QStringLiteral("Vereinskonto"));
    Type("ExportPath_Edit", Folder());
    // The account without debits applies although it has no creditor address.
    EXPECT_TRUE(fDialog->DoApply());

    accounts->setCurrentIndex(0);
    emit accounts->activated(0);
    // Clearing the address on the main account, which collects SEPA debits, makes DoApply fail
    // with a fault list.
    Find<QPlainTextEdit>("CreditorAddress_Memo")->clear();
    CloseNextModalWindow();
    EXPECT_FALSE(fDialog->DoApply());
}

TEST_F(SettingsUITest, SEPAVersion3ConvertsTheFirstMandatesWithTheAccount)
{
    // One mandate with a NULL frst_date, which the unused counter below counts.
    InsertMandate(QStringLiteral("M-1"), QStringLiteral("DE35100205003456789012"));
    const auto choose = [this](int pIndex) {
        auto* versions = Find<QComboBox>("SEPAVersion_ComboBox");
        versions->setCurrentIndex(pIndex);
        emit versions->activated(pIndex);
    };
    const auto unused = [this] {
        return Count(QStringLiteral("SELECT COUNT(*) FROM Mandates WHERE frst_date IS NULL"));
    };
    choose(3);
    // Declining version 3 makes DoApply fail, sets the version back to index 1 and leaves the
    // mandate unconverted.
    fDialogs->Answer(mrNo);
    EXPECT_FALSE(fDialog->DoApply());
    EXPECT_EQ(Find<QComboBox>("SEPAVersion_ComboBox")->currentIndex(), 1);
    EXPECT_EQ(unused(), 1);

    choose(3);
    // Accepting converts the mandate, so no NULL frst_date remains, and stores the account with
    // PAIN version ss00100103.
    fDialogs->Answer(mrYes);
    EXPECT_TRUE(fDialog->DoApply());
    EXPECT_EQ(DialogText(-1).left(36), QStringLiteral("SEPA Standard Version 3.0 verwenden?"));
    EXPECT_EQ(unused(), 0);
    EXPECT_EQ(TStorageDB::GetInstance()
                  ->SelectAccountByName(QStringLiteral("Hauptkonto"))
                  ->GetPAINVersion(),
              ss00100103);
}

TEST_F(SettingsUITest, AnUntouchedPasswordFieldKeepsThePassword)
{
    SetAccountValue(QStringLiteral("Hauptkonto"), QStringLiteral("EMailSend"), 1);
    SetAccountValue(QStringLiteral("Hauptkonto"), QStringLiteral("EMailPassword"),
                    QStringLiteral("verschlüsselt"));
    fDialog->SetAccounts(TStorageDB::GetInstance()->SelectAccounts());
    fDialog->FillSelectedAccount(0);
    // The password field is loaded but never typed into. Applying another change must leave the
    // stored password exactly as it was.
    Type("ExportFileName_Edit", QStringLiteral("lauf.xml"));
    EXPECT_TRUE(fDialog->DoApply());
    EXPECT_EQ(TQuorSqlQuery::SelectValue(
                  Connection(), QStringLiteral("SELECT EMailPassword FROM Kontos WHERE Nr = 1"))
                  .toString(),
              QStringLiteral("verschlüsselt"));
}

TEST_F(SettingsUITest, ThePasswordFieldShowsTheCapsLockNotice)
{
    SetAccountValue(QStringLiteral("Hauptkonto"), QStringLiteral("EMailSend"), 1);
    fDialog->SetAccounts(TStorageDB::GetInstance()->SelectAccounts());
    fDialog->FillSelectedAccount(0);
    // Sending e-mail is switched on first so the password field is enabled; only then is the caps
    // lock notice checked.
    ASSERT_TRUE(Find<QLineEdit>("EMailPassword_Edit")->isEnabled());
    EXPECT_TRUE(ShowsCapsLockNotice(*Find<QLineEdit>("EMailPassword_Edit")));
}

TEST_F(SettingsUITest, DeletesAnAccountAfterTheQuestion)
{
    QList<int> deleted;
    fDialog->OnDeleteAccount = [&](int pDBID) { deleted << pDBID; };
    // Answering No deletes nothing. Answering Yes reports DB ID 1, drops the account from the
    // dialog's list and selects the remaining one. With one account left, the delete button is
    // disabled.
    fDialogs->Answer(mrNo);
    Find<QPushButton>("DeleteAccount_Button")->click();
    EXPECT_TRUE(deleted.isEmpty());
    fDialogs->Answer(mrYes);
    Find<QPushButton>("DeleteAccount_Button")->click();
    EXPECT_EQ(deleted, QList<int>{1});
    EXPECT_EQ(fDialog->Accounts().size(), 1);
    EXPECT_EQ(Find<QLineEdit>("AccountName_Edit")->text(), QStringLiteral("Vereinskonto"));
    EXPECT_FALSE(Find<QPushButton>("DeleteAccount_Button")->isEnabled());
}

TEST_F(SettingsUITest, OKWithoutChangesClosesWithoutChecking)
{
    // Pressing OK with nothing changed accepts the dialog without a single message.
    fDialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    EXPECT_EQ(fDialog->result(), QDialog::Accepted);
    EXPECT_EQ(fDialogs->CallCount(), 0);
}

// One case for the static FileNameState: a test name, the file name and the state it must yield.
struct TFileNameCase
{
    const char* Name;
    const char* FileName;
    TSettingsUI::TFieldState State;
};

class FileNameStateTest : public ::testing::TestWithParam<TFileNameCase>
{
};

TEST_P(FileNameStateTest, MarksTheName)
{
    EXPECT_EQ(TSettingsUI::FileNameState(QString::fromLatin1(GetParam().FileName)),
              GetParam().State);
}

// A name with one %NAME% pair is valid. A lone percent sign or two adjacent ones make it invalid.
// An empty name only earns a notice.
INSTANTIATE_TEST_SUITE_P(
    Names, FileNameStateTest,
    ::testing::Values(TFileNameCase{"Plain", "sepa.xml", TSettingsUI::fsValid},
                      TFileNameCase{"OneVariable", "sepa-%DATE%-lauf.xml", TSettingsUI::fsValid},
                      TFileNameCase{"SinglePercent", "sepa%.xml", TSettingsUI::fsInvalid},
                      TFileNameCase{"AdjacentPercents", "sepa%%.xml", TSettingsUI::fsInvalid},
                      TFileNameCase{"Empty", "", TSettingsUI::fsNotice}),
    [](const auto& pInfo) { return std::string(pInfo.param.Name); });

class SettingsStoreTest : public TAppDatabaseTest
{
protected:
    // Mandates whose frst_date is still NULL, that is, not yet converted.
    int UnusedMandates()
    {
        return Count(QStringLiteral("SELECT COUNT(*) FROM Mandates WHERE frst_date IS NULL"));
    }
};

TEST_F(SettingsStoreTest, AFailedApplyLeavesAccountsAndMandatesAsTheyWere)
{
    InsertMandate(QStringLiteral("M-1"), QStringLiteral("DE35100205003456789012"));
    auto account = std::make_shared<TDullSettingsaccountData>();
    account->AssignWithDBInfo(
        TStorageDB::GetInstance()->SelectAccountByName(QStringLiteral("Hauptkonto")));
    account->SetAccountName(QStringLiteral("Umbenannt"));
    // No account has this number, so storing it fails after the mandates were converted.
    account->SetDBID(99);
    // The throw must also roll back the mandate conversion, so the mandate stays unconverted.
    EXPECT_ANY_THROW(TSettingsStore::ApplyAccount(account, true));
    EXPECT_EQ(UnusedMandates(), 1);

    // With the right DB ID, the same account converts the mandate and stores its new name.
    account->SetDBID(1);
    TSettingsStore::ApplyAccount(account, true);
    EXPECT_EQ(UnusedMandates(), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM Kontos WHERE Konto = :konto"),
                    QStringLiteral("Umbenannt")),
              1);
}

TEST_F(SettingsStoreTest, StandardFoldersAndTheirDatabases)
{
    // For dlUserAppData the chosen folder ignores the passed path and ends with the vendor folder
    // and application name, and LocationOf maps it back. A subfolder of it given as the path is
    // kept as is. An unrelated path counts as custom.
    const QString folder = TSettingsStore::ChosenDatabaseFolder(TSettingsStore::dlUserAppData, {},
                                                                QStringLiteral("/somewhere"));
    EXPECT_TRUE(
        folder.endsWith(QStringLiteral("/QUOR Software/") + QCoreApplication::applicationName()));
    EXPECT_EQ(TSettingsStore::LocationOf(folder), TSettingsStore::dlUserAppData);
    EXPECT_EQ(
        TSettingsStore::ChosenDatabaseFolder(TSettingsStore::dlUserAppData, {}, folder + "/Alt"),
        folder + "/Alt");
    EXPECT_EQ(TSettingsStore::LocationOf(QStringLiteral("/srv/daten")), TSettingsStore::dlCustom);
    // DatabaseExistsIn is false for a folder without a database file and true for the test's own
    // folder.
    EXPECT_FALSE(TSettingsStore::DatabaseExistsIn(Folder() + QStringLiteral("/leer")));
    EXPECT_TRUE(TSettingsStore::DatabaseExistsIn(Folder()));
}

// Renders every page for a look by eye; skipped unless REMITRA_SCREENSHOT_DIR names the folder.
using SettingsScreenshots = TScreenshotTest<SettingsUITest>;

TEST_F(SettingsScreenshots, EveryPage)
{
    const QStringList names{QStringLiteral("kontodaten"), QStringLiteral("onlinebanking"),
                            QStringLiteral("export"),     QStringLiteral("lastschriften"),
                            QStringLiteral("erweitert"),  QStringLiteral("allgemein"),
                            QStringLiteral("drucken"),    QStringLiteral("druckvorlagen")};
    for (int page = 0; page < names.size(); ++page)
    {
        // Each page is shown by index 0 to 7 in TPage order and saved as settings-<n>-<name>.png,
        // with n counted from 1. Events are processed first so the page is laid out before it is
        // grabbed.
        fDialog->ShowPage(TSettingsUI::TPage(page));
        QApplication::processEvents();
        EXPECT_TRUE(fDialog->grab().save(
            fFolder + QStringLiteral("/settings-%1-%2.png").arg(page + 1).arg(names[page])));
    }
}
} // namespace
