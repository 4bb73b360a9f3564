// The banking windows driven offscreen the way a user would, against the offline test bank.
#include "core/cmdline/TProcessParameters.h"
#include "core/utils/TDialog.h"
#include "core/utils/TScriptedDialogService.h"
#include "files/banking/TBankingOnline.h"
#include "files/ui/banking/TBankingQuestionDialog.h"
#include "files/ui/banking/TBankingUserInterface.h"
#include "files/ui/banking/TContactsPanel.h"
#include "files/ui/banking/TJustSendUI.h"
#include "files/ui/banking/TNewContactWizard.h"
#include "files/ui/banking/TTanProcedureDialog.h"
#include "payments/records/TCurrentAccount.h"
#include "payments/records/TDullSettingsaccountData.h"
#include "payments/records/TGlobalOptions.h"
#include "payments/records/TMemoryAccountStore.h"
#include "platform/bac/IBACAccount1.h"
#include "platform/bac/IBACContact3.h"
#include "platform/bac/TBACAccount.h"
#include "platform/bac/TBACContact.h"
#include "platform/bac/TBACContactStore.h"
#include "platform/bac/TBACSimulatedBank.h"
#include "platform/bac/fints/TFinTSBankServer.h"
#include "tests/files/banking/BankingSendTestSupport.h"
#include "tests/platform/bac/online/TestBankSupport.h"
#include "tests/support/CapsLockNoticeCheck.h"
#include "tests/support/TestEnvironment.h"
#include "tests/ui/WhenModalShows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace
{
// Each test starts with no contact file, a scripted dialog service that records every message, the
// banking user interface installed, and a memory account store holding one account.
class BankingWindowsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process parameters are replaced for the duration of the test, and Reset in TearDown
        // puts them back.
        TProcessParameters::Set({QStringLiteral("remitra"), QStringLiteral("/ForgetSettings")});
        // All tests share one contact file, so it is removed first; otherwise
        // TBACContactStore::Load would also count contacts left by earlier tests.
        QFile::remove(TBACContactStore::FilePath());
        // Message boxes go to fDialogs instead of the screen. Tests read them through CallCount
        // and Calls, and queue replies with Answer.
        TDialog::SetService(fDialogs);
        SetBACUserInterface(std::make_shared<TBankingUserInterface>());
        // Reading a SEPA file to send it asks for the current account.
        auto store = std::make_shared<TMemoryAccountStore>();
        auto account = std::make_shared<TDullSettingsaccountData>();
        account->SetAccountName(QStringLiteral("Verein"));
        store->Add(account);
        SetAccountStore(store);
        // The journal lies in the temporary directory. The scenario written by Scenario names it,
        // and the send test reads the orders the test bank recorded there.
        fJournal = fDir.filePath(QStringLiteral("journal.txt"));
    }
    // Undoes SetUp and destroys the current-account and global-options singletons, so that the
    // next test's GetInstance starts from scratch; the contact file is removed again for tests
    // outside this fixture.
    void TearDown() override
    {
        SetBACUserInterface(nullptr);
        TDialog::SetService(nullptr);
        TCurrentAccount::DestroyInstance();
        SetAccountStore(nullptr);
        QFile::remove(TBACContactStore::FilePath());
        TGlobalOptions::DestroyInstance();
        TProcessParameters::Reset();
    }

    // Writes scenario.json into the temporary directory, describing one account with this IBAN and
    // account number and merged with pChanges. It returns what the wizard's scenario field and
    // StoredContact take.
    QString Scenario(const QJsonObject& pChanges = {})
    {
        return WriteTestBankScenario(fDir.filePath(QStringLiteral("scenario.json")), fJournal,
                                     TestBankAccount(QStringLiteral("DE89370400440532013000"),
                                                     QStringLiteral("532013000")),
                                     pChanges);
    }

    // Creates a contact of the offline test bank for pUserID, bound to pScenario. The tests call
    // it for the stored contact it leaves behind and ignore the returned pointer.
    static std::shared_ptr<TBACContact> StoredContact(const QString& pUserID,
                                                      const QString& pScenario)
    {
        return TestBankContact(pUserID, pScenario);
    }

    // Writes a SEPA transfer file with one transfer under the identifier W1, dated today, and
    // returns its path; W1 is what the journal shows after sending.
    QString SEPAFile()
    {
        const QString path = fDir.filePath(QStringLiteral("datei.xml"));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(SEPATransferXml(QStringLiteral("W1"), 1, QDate::currentDate()));
        return path;
    }

    // Deleted with its files when the fixture is destroyed, after TearDown has run.
    QTemporaryDir fDir;
    QString fJournal;
    // Each test gets its own service, installed in SetUp, so CallCount counts only the messages of
    // this test.
    std::shared_ptr<TScriptedDialogService> fDialogs = std::make_shared<TScriptedDialogService>();
};

// WhenModalShows registers the handler before RunNewContactWizard opens the wizard; the handler
// then runs inside the modal loop and drives both pages as a user would. The bank code passed in
// is prefilled, Next stays disabled until a user ID is typed, and the second page starts with the
// test bank chosen.
TEST_F(BankingWindowsTest, WizardStartsWithTheBankCodeAndMakesASynchronisedContact)
{
    const QString scenario = Scenario();
    std::shared_ptr<IBACCustomer4> made;
    WhenModalShows([&](QWidget* pWindow) {
        auto* wizard = qobject_cast<TNewContactWizard*>(pWindow);
        ASSERT_TRUE(wizard);
        EXPECT_EQ(wizard->windowTitle(), QStringLiteral("HBCI/FinTS-Kontakt"));
        EXPECT_EQ(wizard->BankCodeEdit().text(), QStringLiteral("37040044"));
        // Without a user ID the wizard cannot go on.
        EXPECT_FALSE(wizard->button(QWizard::NextButton)->isEnabled());
        wizard->UserIDEdit().setText(QStringLiteral("kunde7"));
        wizard->NameEdit().setText(QStringLiteral("Verein"));
        EXPECT_TRUE(wizard->button(QWizard::NextButton)->isEnabled());
        wizard->next();
        EXPECT_TRUE(wizard->TestBankButton().isChecked());
        wizard->ScenarioEdit().setText(scenario);
        wizard->button(QWizard::FinishButton)->click();
    });
    made = GetBankingOnline()->RunNewContactWizard(QStringLiteral("37040044"));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->UserID(), QStringLiteral("kunde7"));
    EXPECT_EQ(made->GetProperty(QStringLiteral("NeedSynchronisation")), QStringLiteral("0"));
    EXPECT_EQ(made->GetProperty(QStringLiteral("SecurityMediaType")), QStringLiteral("4"));
    const auto stored = TBACContactStore::Load();
    // Load reads the contact file back, so one entry here shows that the wizard saved the contact
    // together with the scenario's single account.
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.at(0)->Accounts().size(), 1);

    // Cancelled: no contact, the bridge's error text is shown.
    WhenModalShows([](QWidget* pWindow) { static_cast<QDialog*>(pWindow)->reject(); });
    EXPECT_FALSE(GetBankingOnline()->RunNewContactWizard(QString()));
    // The count is 1 only because the successful run above showed no message.
    ASSERT_EQ(fDialogs->CallCount(), 1);
    EXPECT_TRUE(fDialogs->Calls().at(0).Text.startsWith(
        QStringLiteral("Fehler beim Aufruf des Dialoges zur HBCI-Konto-Einrichtung.")));
}

// No scenario is used here. The handler switches to a bank server, which enables the URL field,
// types an address with spaces around it and clears the synchronise box before finishing. The
// stored contact keeps the server backend and the address with those spaces trimmed.
TEST_F(BankingWindowsTest, WizardKeepsTheChoiceOfTheBanksServerWithItsAddress)
{
    WhenModalShows([&](QWidget* pWindow) {
        auto* wizard = qobject_cast<TNewContactWizard*>(pWindow);
        ASSERT_TRUE(wizard);
        wizard->UserIDEdit().setText(QStringLiteral("kunde9"));
        wizard->next();
        EXPECT_FALSE(wizard->ServerUrlEdit().isEnabled());
        wizard->findChild<QRadioButton*>(QStringLiteral("Server"))->setChecked(true);
        EXPECT_TRUE(wizard->ServerUrlEdit().isEnabled());
        wizard->ServerUrlEdit().setText(QStringLiteral(" https://fints.example.de/pintan "));
        wizard->SynchronizeBox().setChecked(false);
        wizard->button(QWizard::FinishButton)->click();
    });
    ASSERT_TRUE(GetBankingOnline()->RunNewContactWizard(QStringLiteral("37040044")));
    const auto stored = TBACContactStore::Load();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.at(0)->GetProperty(QStringLiteral("Backend")), QStringLiteral("AqBanking"));
    EXPECT_EQ(stored.at(0)->GetProperty(QStringLiteral("ServerURL")),
              QStringLiteral("https://fints.example.de/pintan"));
}

// Each WhenModalShows serves the next modal window. The first answers the PIN dialog, whose entry
// is a password field showing the caps-lock notice, so AskPIN returns true with the typed text.
// The second rejects the TAN dialog, so AskTAN returns false.
TEST_F(BankingWindowsTest, PinQuestionAnswersOnlyWithAnEntry)
{
    WhenModalShows([](QWidget* pWindow) {
        auto* dialog = qobject_cast<TBankingQuestionDialog*>(pWindow);
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->Entry().echoMode(), QLineEdit::Password);
        EXPECT_TRUE(ShowsCapsLockNotice(dialog->Entry()));
        dialog->Entry().setText(QStringLiteral("12345"));
        dialog->accept();
    });
    QString pin;
    EXPECT_TRUE(TBankingUserInterface().AskPIN(QStringLiteral("Verein (kunde7)"), pin));
    EXPECT_EQ(pin, QStringLiteral("12345"));
    WhenModalShows([](QWidget* pWindow) { static_cast<QDialog*>(pWindow)->reject(); });
    QString tan;
    TBACTanChallenge challenge;
    challenge.Text = QStringLiteral("TAN bitte");
    EXPECT_FALSE(TBankingUserInterface().AskTAN(challenge, tan));
}

// With one stored contact the sender selects it by itself, and the account box shows the contact
// name, the account kind and the IBAN. The remembered path names a file that was never written, so
// the path field starts empty and Send stays disabled until a path is typed.
TEST_F(BankingWindowsTest, SEPASenderPicksTheOnlyContactAndSendsTheFile)
{
    StoredContact(QStringLiteral("kunde7"), Scenario());
    TGlobalOptions::GetInstance()->SetJustSendFilePath(fDir.filePath(QStringLiteral("weg.xml")));
    TJustSendUI window;
    window.show();
    EXPECT_EQ(window.ContactBox().currentIndex(), 0);
    EXPECT_EQ(window.AccountBox().currentText(),
              QStringLiteral("Verein, Girokonto (DE89370400440532013000)"));
    // A remembered file that no longer exists is not taken.
    EXPECT_EQ(window.FilePathEdit().text(), QString());
    EXPECT_FALSE(window.SendButton().isEnabled());
    window.FilePathEdit().setText(SEPAFile());
    EXPECT_TRUE(window.SendButton().isEnabled());
    // Queues mrOk for a message box shown during the send; it is queued before the click that
    // shows it.
    fDialogs->Answer(mrOk);
    window.SendButton().click();
    EXPECT_EQ(window.result(), QDialog::Accepted);
    // The test bank writes each order it receives to the journal, so a single HKCCS line carrying
    // W1 shows that the file was sent once.
    QFile journal(fJournal);
    ASSERT_TRUE(journal.open(QIODevice::ReadOnly));
    EXPECT_EQ(journal.readAll(), QByteArray("HKCCS W1\n"));
    // After a successful send, the chosen contact and account are remembered in the global options
    // for the next time the window opens.
    EXPECT_EQ(TGlobalOptions::GetInstance()->JustSendContactUserID(), QStringLiteral("kunde7"));
    EXPECT_EQ(TGlobalOptions::GetInstance()->JustSendAccountIBAN(),
              QStringLiteral("DE89370400440532013000"));
}

TEST_F(BankingWindowsTest, SEPASenderStaysOpenWhenTheBankRefuses)
{
    // The changes make the bank answer HKCCS with code 9210 and a refusal text.
    const QString scenario = Scenario(
        {{QStringLiteral("transactions"),
          QJsonObject{{QStringLiteral("HKCCS"),
                       QJsonObject{{QStringLiteral("codes"),
                                    QJsonArray{QJsonArray{9210, "Nicht unterstützt."}}}}}}}});
    StoredContact(QStringLiteral("kunde7"), scenario);
    StoredContact(QStringLiteral("kunde8"), scenario);
    TJustSendUI window;
    window.show();
    // Two contacts and none remembered: the user has to choose.
    EXPECT_EQ(window.ContactBox().currentIndex(), -1);
    EXPECT_FALSE(window.AccountBox().isEnabled());
    // Choosing the second contact enables the account box. Both contacts share the refusing
    // scenario, so either one would fail.
    window.ContactBox().setCurrentIndex(1);
    window.FilePathEdit().setText(SEPAFile());
    window.SendButton().click();
    // A refusal leaves the window open: the result is not Accepted, one message starting with the
    // failure text is shown, and Send is enabled again for another try.
    EXPECT_NE(window.result(), QDialog::Accepted);
    ASSERT_EQ(fDialogs->CallCount(), 1);
    EXPECT_TRUE(fDialogs->Calls().at(0).Text.startsWith(QStringLiteral("Übertragung fehlgeschlagen")))
        << fDialogs->Calls().at(0).Text.toStdString();
    EXPECT_TRUE(window.SendButton().isEnabled());
}

// The panel lists the stored contact with its user ID in column 1 and the bank's name in column 4,
// and its account with the IBAN in column 2. The selection calls below act on that contact without
// any click.
TEST_F(BankingWindowsTest, ContactPanelListsSynchronisesAndDeletes)
{
    StoredContact(QStringLiteral("kunde7"), Scenario());
    TContactsPanel panel;
    EXPECT_EQ(panel.windowTitle(), QStringLiteral("Homebanking Kontakte"));
    ASSERT_EQ(panel.ContactList().topLevelItemCount(), 1);
    EXPECT_EQ(panel.ContactList().topLevelItem(0)->text(1), QStringLiteral("kunde7"));
    EXPECT_EQ(panel.ContactList().topLevelItem(0)->text(4), QStringLiteral("Offline-Testbank"));
    ASSERT_EQ(panel.AccountList().topLevelItemCount(), 1);
    EXPECT_EQ(panel.AccountList().topLevelItem(0)->text(2),
              QStringLiteral("DE89370400440532013000"));
    // Synchronising against the scenario's bank shows no message.
    panel.SynchronizeSelected();
    EXPECT_EQ(fDialogs->CallCount(), 0);

    // OnConfirmDelete replaces the confirmation question, and false keeps the contact. The second
    // callback agrees only to the text naming the contact and its user ID, so the deletion also
    // checks the wording of the question.
    panel.OnConfirmDelete = [](const QString&) { return false; };
    panel.DeleteSelected();
    EXPECT_EQ(panel.ContactList().topLevelItemCount(), 1);
    panel.OnConfirmDelete = [](const QString& pText) {
        return pText == QStringLiteral("Verein (kunde7)");
    };
    panel.DeleteSelected();
    EXPECT_EQ(panel.ContactList().topLevelItemCount(), 0);
    // Deleting removes the contact from the file as well as from the list.
    EXPECT_TRUE(TBACContactStore::Load().isEmpty());
}

// A plain test without the fixture, so it clears the contact file itself at both ends. The
// procedure list is set directly; its first entry is marked as the bank's preferred one and is
// returned by Choice until another row is picked.
TEST(TanProcedureChoiceTest, PanelOffersTheBanksProceduresAndKeepsTheChoice)
{
    QFile::remove(TBACContactStore::FilePath());
    auto contact = TBACContact::Create();
    contact->SetProperty(QStringLiteral("Contact"), QStringLiteral("Verein"));
    contact->SetProperty(QStringLiteral("UserID"), QStringLiteral("kunde7"));
    contact->SetProperty(QStringLiteral("BankCode"), QStringLiteral("37040044"));
    contact->SetTanProcedures({{QStringLiteral("942"), QStringLiteral("chipTAN optisch")},
                               {QStringLiteral("902"), QStringLiteral("photoTAN-Verfahren")}});
    contact->Save();

    // The window shows the bank's procedures, its preferred one marked and in use.
    TTanProcedureDialog dialog(*contact);
    ASSERT_EQ(dialog.ProcedureList().count(), 2);
    EXPECT_EQ(dialog.ProcedureList().item(0)->text(),
              QStringLiteral("chipTAN optisch (Vorgabe der Bank)"));
    EXPECT_EQ(dialog.Choice(), QStringLiteral("942"));
    dialog.ProcedureList().setCurrentRow(1);
    EXPECT_EQ(dialog.Choice(), QStringLiteral("902"));

    TContactsPanel panel;
    // Finds the button by its label, mnemonic ampersand included, and yields a null pointer when
    // no label matches.
    const auto button = [&] {
        for (auto* candidate : panel.findChildren<QPushButton*>())
            if (candidate->text() == QStringLiteral("&TAN-Verfahren..."))
                return candidate;
        return static_cast<QPushButton*>(nullptr);
    }();
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->isEnabled());
    // Column 6 shows the name of the procedure in use.
    EXPECT_EQ(panel.ContactList().topLevelItem(0)->text(6), QStringLiteral("chipTAN optisch"));
    QStringList offered;
    // Replaces the choice window. It receives the contact with both procedures, and its return
    // value becomes the stored procedure and the name in column 6.
    panel.OnChooseTanProcedure = [&](const TBACContact& pContact) {
        for (const auto& procedure : pContact.TanProcedures())
            offered << procedure.Name;
        return QStringLiteral("902");
    };
    panel.ChooseTanProcedure();
    EXPECT_EQ(offered, (QStringList{QStringLiteral("chipTAN optisch"),
                                    QStringLiteral("photoTAN-Verfahren")}));
    EXPECT_EQ(panel.ContactList().topLevelItem(0)->text(6), QStringLiteral("photoTAN-Verfahren"));
    const auto stored = TBACContactStore::Load();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.first()->TanProcedure(), QStringLiteral("902"));

    // A contact whose bank allows one procedure has nothing to choose.
    stored.first()->SetTanProcedures({{QStringLiteral("942"), QStringLiteral("chipTAN optisch")}});
    stored.first()->Save();
    // Reload rereads the file, and with a single procedure the button is disabled.
    panel.Reload();
    EXPECT_FALSE(button->isEnabled());
    QFile::remove(TBACContactStore::FilePath());
}

// Answers the PIN question of a synchronisation; nothing else is asked.
class TPinAnsweringUI : public IBACUserInterface
{
public:
    bool AskPIN(const QString&, QString& pPIN) override
    {
        // The same PIN the scenario below requires.
        pPIN = QStringLiteral("24680");
        return true;
    }
    // TAN questions are refused; the synchronisation test does not expect one.
    bool AskTAN(const TBACTanChallenge&, QString&) override { return false; }
    std::shared_ptr<IBACCustomer4> RunNewContactWizard(const QString&) override { return {}; }
    void RunContactsPanel() override {}
};

// A FinTS server built from the simulated bank's scenario offers two TAN procedures and requires
// the PIN that TPinAnsweringUI gives. The stored contact is deleted and the user interface reset
// at the end, since no fixture does this.
TEST(TanProcedureChoiceTest, FirstSynchronisationWithSeveralProceduresAsksForTheChoice)
{
    QFile::remove(TBACContactStore::FilePath());
    SetBACUserInterface(std::make_shared<TPinAnsweringUI>());
    QJsonObject scenario = TBACSimulatedBank::DefaultScenario();
    scenario.insert(QStringLiteral("pin"), QStringLiteral("24680"));
    scenario.insert(QStringLiteral("tanProcedures"),
                    QJsonArray{QStringLiteral("chipTAN"), QStringLiteral("photoTAN")});
    TFinTSBankServer server(scenario, QStringLiteral("37040044"));
    auto contact = AqBankingTestContact(server.Url());

    TContactsPanel panel;
    int asked = 0;
    // Counts the calls and checks that both procedures are offered. The returned 902 is what the
    // stored contact holds afterwards.
    panel.OnChooseTanProcedure = [&](const TBACContact& pContact) {
        ++asked;
        EXPECT_EQ(pContact.TanProcedures().size(), 2);
        return QStringLiteral("902");
    };
    panel.SynchronizeSelected();
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(TBACContactStore::Load().size(), 1);
    EXPECT_EQ(TBACContactStore::Load().first()->TanProcedure(), QStringLiteral("902"));
    // Once chosen, a later synchronisation does not ask again.
    panel.SynchronizeSelected();
    EXPECT_EQ(asked, 1);

    TBACContactStore::Load().first()->Delete();
    SetBACUserInterface(nullptr);
}
} // namespace
