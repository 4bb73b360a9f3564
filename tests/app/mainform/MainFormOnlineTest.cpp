// The main window's online-banking road against the offline test bank: only what the bank
// accepted leaves the open bookings, and the send log is written.
#include "app/mainform/TMainForm.h"

#include "app/dialogs/TOffeneBuchungenForm.h"
#include "app/printing/TMainFormPrinting.h"

#include "core/cmdline/TExitCode.h"
#include "core/utils/TScriptedDialogService.h"
#include "files/banking/TBankingOnline.h"
#include "payments/dialogs/TAssetsUI.h"
#include "payments/records/TCurrentAccount.h"
#include "payments/records/TGlobalOptions.h"
#include "payments/storage/TDatamodBookings.h"
#include "payments/storage/TQuorSqlQuery.h"
#include "platform/bac/IBACUserInterface.h"
#include "platform/bac/TBACContactStore.h"
#include "shell/controls/TQuorPathEdit.h"
#include "tests/app/mainform/AppTestSupport.h"
#include "tests/platform/bac/online/TestBankSupport.h"
#include "tests/support/SecondExport.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QJsonArray>
#include <QLineEdit>
#include <QScopeGuard>

#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace
{
// Fixture for every test here: account "Hauptkonto" with two open bookings and online-banking
// values, plus a main window that is built only on first use. SetUp resets the exit code, drops
// the TCurrentAccount instance and removes the contact store file, so no test inherits a contact
// or a result from an earlier one.
class MainFormOnlineTest : public TAppDatabaseTest
{
protected:
    void SetUp() override
    {
        // Runs before anything else, because every step below uses the base fixture's helpers and
        // database.
        TAppDatabaseTest::SetUp();
        // Reset here and again in TearDown; the failed-step tests expect 802 and the claim tests
        // expect 1, so a leftover value would break the next test.
        TExitCode::Set(0);
        // Exactly two open bookings, which is why the tests count 2 sent or 2 still open.
        InsertBooking(TBooking(QStringLiteral("Anna Abel"), 12345));
        InsertBooking(TBooking(QStringLiteral("Bernd Bauer"), 100000));
        SetBankingBridge(GetBankingOnline());
        // Fields in the account row; the user id "kunde7" must match the contact name Bank()
        // registers, or no online-banking contact is found for the account.
        SetAccountValue(QStringLiteral("Hauptkonto"), QStringLiteral("HBCITyp"), 1);
        SetAccountValue(QStringLiteral("Hauptkonto"), QStringLiteral("Benutzerkennung"),
                        QStringLiteral("kunde7"));
        // The refusal test expects this folder to stay empty, and the first test expects exactly
        // sepa_log.xls in it.
        SetAccountValue(QStringLiteral("Hauptkonto"), QStringLiteral("LogPath"),
                        Folder() + QStringLiteral("/logs"));
        // Discards the TCurrentAccount instance, so a later use has to create it anew after the
        // account values above were written.
        TCurrentAccount::DestroyInstance();
        // The tests count this file's newlines: one line after a send the bank accepted, none when
        // nothing reached the bank.
        fJournal = Folder() + QStringLiteral("/journal.txt");
        // Without a stored contact the account has no online-banking contact; the
        // NoOnlineBankingContact case depends on this removal.
        QFile::remove(TBACContactStore::FilePath());
    }
    void TearDown() override
    {
        // The window was built on *fDatamod and *fAssets, so it is destroyed before the base
        // TearDown runs.
        fWindow.reset();
        QFile::remove(TBACContactStore::FilePath());
        TExitCode::Set(0);
        TAppDatabaseTest::TearDown();
    }

    // Registers contact "kunde7" for one bank account and a scenario file whose journal is
    // fJournal. An empty pChanges gives a bank that accepts; tests pass keys such as
    // "transactions", "pinRequired" and "pin" to make it refuse or ask for a PIN.
    void Bank(const QJsonObject& pChanges = {})
    {
        TestBankContact(QStringLiteral("kunde7"),
                        WriteTestBankScenario(Folder() + QStringLiteral("/scenario.json"), fJournal,
                                              TestBankAccount(
                                                  QStringLiteral("DE89370400440532013000"),
                                                  QStringLiteral("532013000")),
                                              pChanges));
    }

    // Builds the window on first call and installs the default send-dialog answer. Options the
    // window reads when it is made must therefore be set before the first call.
    TMainForm& Window()
    {
        if (!fWindow)
        {
            fWindow = std::make_unique<TMainForm>(*fDatamod, *fAssets);
            // AcceptSendDialog calls Window() again, but fWindow is already set, so there is no
            // recursion. Tests may later replace OnShowExportDialog with their own handler.
            AcceptSendDialog();
        }
        return *fWindow;
    }

    // The send's export dialog answers as a user who keeps its proposals, after pChange.
    void AcceptSendDialog(std::function<void(TOffeneBuchungenForm&)> pChange = {})
    {
        // Takes the place of the dialog's modal run. It shows the dialog without a blocking event
        // loop, lets pChange alter the settings, accepts, and returns the value exec would return
        // for OK.
        Window().OnShowExportDialog = [this, pChange](TOffeneBuchungenForm& pDialog) {
            pDialog.show();
            // Saved for the send test, which checks that the caption starts with "SEPA Buchungen
            // übertragen".
            fSendCaption = pDialog.windowTitle();
            if (pChange)
                pChange(pDialog);
            pDialog.accept();
            return int(QDialog::Accepted);
        };
    }

    QString Journal() const
    {
        QFile file(fJournal);
        // A journal that was never written reads as empty, like an empty file, so "nothing sent"
        // checks pass in both cases.
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // Runs a single-value query with :konto bound to "Hauptkonto", to read what the send stored in
    // the account row.
    QVariant AccountValue(const QString& pStatement)
    {
        return TQuorSqlQuery::SelectValue(Connection(), pStatement,
                                          {{QStringLiteral("konto"), QStringLiteral("Hauptkonto")}});
    }

    // Null until the first Window() call.
    std::unique_ptr<TMainForm> fWindow;
    QString fJournal;
    // Empty until a send opens the export dialog through the default handler.
    QString fSendCaption;
};

TEST_F(MainFormOnlineTest, SentTransfersLeaveTheOpenBookingsWithTheirSendLog)
{
    Bank();
    // With the Excel log on, an accepted send writes sepa_log.xls into the account's LogPath.
    TGlobalOptions::GetInstance()->SetWriteExcelLog(true);
    EXPECT_TRUE(Window().FindAction(QStringLiteral("ASendSEPA"))->isEnabled());
    EXPECT_TRUE(Window().FindAction(QStringLiteral("ASaldo"))->isEnabled());
    Window().SendSEPAOnline(true, false, false);

    // The dialog titles and texts are printed only if the journal check fails, to show why the
    // send stopped.
    QStringList texts;
    for (const auto& call : fDialogs->Calls())
        texts << call.Title + u'|' + call.Text;
    // A single journal line for the send that carried both bookings.
    EXPECT_EQ(Journal().count(u'\n'), 1) << texts.join(u'\n').toStdString();
    EXPECT_EQ(2, Count(QStringLiteral("SELECT COUNT(*) FROM Buchungen WHERE KontoID = :konto AND "
                                      "Offen = 0 AND Ausfuehrungsart = 'HBCI-Übertragung'")));
    EXPECT_EQ(QStringLiteral("HBCI-Übertragung erfolgreich ausgeführt."), Window().StatusText(0));
    // Exactly one file, no other output, in the log folder.
    EXPECT_EQ(QDir(Folder() + QStringLiteral("/logs")).entryList(QDir::Files),
              QStringList{QStringLiteral("sepa_log.xls")});
    // The export state must be cleared once the send is over.
    EXPECT_FALSE(Window().Exporting());
    EXPECT_EQ(0, TExitCode::Get());
}

// The send asks like the file: which bookings, the batch and where the log goes, which the
// account keeps.
TEST_F(MainFormOnlineTest, SendSendsWhatTheExportDialogChoseAndKeepsItsLogPath)
{
    Bank();
    // Due 40 days ahead, this booking falls outside the until-date scope of today plus 20 chosen
    // below, so it must stay open while the other two are sent.
    TBooking late(QStringLiteral("Paul Später"), 777);
    late.DaysAhead = 40;
    InsertBooking(late);
    const QString log = Folder() + QStringLiteral("/protokolle/lauf.xls");
    QString groupTitle;
    AcceptSendDialog([&](TOffeneBuchungenForm& pDialog) {
        // If the path edit's parent is not a QGroupBox, qobject_cast gives null and the title
        // stays empty, so the check at the end fails instead of crashing.
        const auto* group = qobject_cast<const QGroupBox*>(
            pDialog.findChild<TQuorPathEdit*>(QStringLiteral("EdDestination"))->parentWidget());
        groupTitle = group ? group->title() : QString();
        // Writing a log file, its path and turning off batch booking are the settings the account
        // is expected to keep.
        pDialog.SetWriteLogFile(true);
        pDialog.SetPathText(log);
        pDialog.SetDisableBatchBooking(true);
        pDialog.SetScope(TOffeneBuchungenForm::scUntilDate, Today().addDays(20));
    });
    Window().SendSEPAOnline(true, false, false);

    EXPECT_TRUE(fSendCaption.startsWith(QStringLiteral("SEPA Buchungen übertragen")))
        << fSendCaption.toStdString();
    EXPECT_EQ(QStringLiteral("Pfad für Protokolldatei"), groupTitle);
    EXPECT_EQ(2, Count(QStringLiteral("SELECT COUNT(*) FROM Buchungen WHERE KontoID = :konto AND "
                                      "Offen = 0 AND Ausfuehrungsart = 'HBCI-Übertragung'")));
    EXPECT_EQ(1, Count(QStringLiteral("SELECT COUNT(*) FROM Buchungen WHERE KontoID = :konto AND "
                                      "Offen = 1 AND EmpfaengerName = 'Paul Später'")));
    EXPECT_TRUE(QFile::exists(log));
    // The chosen log path replaces the account's LogPath from SetUp.
    EXPECT_EQ(log, AccountValue(QStringLiteral("SELECT LogPath FROM Kontos WHERE Konto = :konto"))
                       .toString());
    // Disabling batch booking in the dialog is stored as 0 in the account row.
    EXPECT_EQ(0, AccountValue(QStringLiteral("SELECT BatchBooking FROM Kontos WHERE Konto = "
                                             ":konto"))
                     .toInt());
}

// The DTA send goes through the export dialog like the DTA file, and sends what it chose.
TEST_F(MainFormOnlineTest, DTASendOfTheBookingsChosenInTheExportDialog)
{
    Bank();
    // Set before the test's first Window() call, because the window is built lazily.
    TGlobalOptions::GetInstance()->SetShowHBCIDTAButton(true);
    QString caption;
    // Starts as true, so the check fails if the handler never ran; the empty caption fails in the
    // same case.
    bool pathShown = true;
    Window().OnShowExportDialog = [&](TOffeneBuchungenForm& pDialog) {
        caption = pDialog.windowTitle();
        pDialog.show();
        // The DTA send has no destination path, so the path edit must be hidden.
        pathShown = pDialog.findChild<TQuorPathEdit*>(QStringLiteral("EdDestination"))->isVisible();
        pDialog.accept();
        return int(QDialog::Accepted);
    };
    QAction* send = Window().FindAction(QStringLiteral("AHBCI"));
    ASSERT_TRUE(send->isEnabled());
    send->trigger();

    EXPECT_EQ(QStringLiteral("DTA Buchungen übertragen"), caption);
    EXPECT_FALSE(pathShown);
    EXPECT_EQ(Journal().count(u'\n'), 1);
    EXPECT_EQ(2, Count(QStringLiteral("SELECT COUNT(*) FROM Buchungen WHERE KontoID = :konto AND "
                                      "Offen = 0 AND Ausfuehrungsart = 'HBCI-Übertragung'")));
    EXPECT_EQ(QStringLiteral("Buchungen erfolgreich über HBCI übertragen"), Window().StatusText(0));
    EXPECT_FALSE(Window().Exporting());
}

struct TRefusalCase
{
    // Becomes the test-name suffix through the instantiation's name generator.
    const char* Name;
    // The scenario's rule for the order: refusal codes or a failure of the dialogue.
    const char* Rule;
    // Under "codes", a list of [code, text] pairs; under "error", the failure text as a string.
    QJsonValue Value;
    // The bank's own words, which the message keeps.
    const char* BankText;
};

// A refused send keeps every booking open, writes no send log although the log is asked for, and
// never ends with the offer for a successful export; the bank's own words reach the user in a
// German message.
class MainFormOnlineRefusalTest : public MainFormOnlineTest,
                                  public testing::WithParamInterface<TRefusalCase>
{
};

TEST_P(MainFormOnlineRefusalTest, KeepsEverythingOpenAndSaysWhy)
{
    const TRefusalCase& c = GetParam();
    // Builds {"transactions":{"HKCME":{Rule: Value}}}; for the ReturnCode case that is
    // {"HKCME":{"codes":[[9010,"Auftrag abgelehnt."]]}}.
    Bank({{QStringLiteral("transactions"),
           QJsonObject{{QStringLiteral("HKCME"), QJsonObject{{QLatin1String(c.Rule), c.Value}}}}}});
    // The log is asked for here so that the empty log folder checked below shows that the refusal
    // suppressed it.
    TGlobalOptions::GetInstance()->SetWriteExcelLog(true);
    Window().SendSEPAOnline(true, false, false);
    EXPECT_TRUE(Journal().isEmpty());
    EXPECT_EQ(2, Count(QStringLiteral("SELECT COUNT(*) FROM Buchungen WHERE KontoID = :konto AND "
                                      "Offen = 1")));
    QStringList texts;
    for (const auto& call : fDialogs->Calls())
        texts << call.Text;
    const QString shown = texts.join(u'\n');
    // The bank's answer follows this intro after a blank line written as "\r\n\r\n".
    EXPECT_TRUE(shown.contains(
        QStringLiteral("Der Vorgang war nicht erfolgreich. Rückmeldung der Bank:\r\n\r\n")))
        << shown.toStdString();
    EXPECT_TRUE(shown.contains(QString::fromUtf8(c.BankText))) << shown.toStdString();
    // Guards against the closing offer of a successful export appearing after a refusal.
    EXPECT_FALSE(shown.contains(QStringLiteral("erfolgreich abgeschlossen"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("Es wurde nichts an die Bank gesendet und keine "
                                              "Buchung als ausgeführt markiert.")))
        << shown.toStdString();
    EXPECT_TRUE(QDir(Folder() + QStringLiteral("/logs")).entryList(QDir::Files).isEmpty());
    EXPECT_NE(QStringLiteral("HBCI-Übertragung erfolgreich ausgeführt."), Window().StatusText(0));
}

// One case per way the bank can refuse; the generator's names contain only letters, as gtest names
// require.
INSTANTIATE_TEST_SUITE_P(
    Refusals, MainFormOnlineRefusalTest,
    testing::Values(TRefusalCase{"ReturnCode", "codes",
                                 QJsonArray{QJsonArray{9010, "Auftrag abgelehnt."}},
                                 "Auftrag abgelehnt."},
                    TRefusalCase{"DialogueFailure", "error", QJsonValue("Verbindung unterbrochen."),
                                 "Verbindung unterbrochen."}),
    [](const auto& pInfo) { return std::string(pInfo.param.Name); });

// A send that fails before it reaches the bank says what failed and that nothing was sent or
// marked; the user who answered "Ja" to the synchronisation is never left in silence.
enum TFailedStep : quint8
{
    // The bank fails during synchronisation.
    fsBankUnreachable,
    // The account has no online-banking contact.
    fsNoContact
};

struct TFailedStepCase
{
    const char* Name;
    TFailedStep Step;
    // Texts that must each appear among the shown dialog texts; the test adds the shared "nothing
    // was sent" sentence to every case.
    QStringList Said;
};

class MainFormOnlineFailedStepTest : public MainFormOnlineTest,
                                     public testing::WithParamInterface<TFailedStepCase>
{
};

TEST_P(MainFormOnlineFailedStepTest, SaysWhatFailedAndThatNothingWasSent)
{
    const TFailedStepCase& c = GetParam();
    switch (c.Step)
    {
    // The scenario's "sync" entry fails with a text that the case's Said list expects to reach the
    // user.
    case fsBankUnreachable:
        // A contact that still has to be synchronised, with a bank that does not answer.
        TestBankContact(
            QStringLiteral("kunde7"),
            WriteTestBankScenario(
                Folder() + QStringLiteral("/scenario.json"), fJournal,
                TestBankAccount(QStringLiteral("DE89370400440532013000"),
                                QStringLiteral("532013000")),
                {{QStringLiteral("sync"),
                  QJsonObject{{QStringLiteral("fail"), true},
                              {QStringLiteral("text"),
                               QStringLiteral("Der Bankserver ist nicht erreichbar.")}}}}),
            false);
        break;
    // Nothing to set up: SetUp removed the contact store file, so no contact exists.
    case fsNoContact:
        // Online banking is set up for the account, but no contact was ever made for it.
        break;
    }
    Window().SendSEPAOnline(true, false, false);

    QStringList texts;
    for (const auto& call : fDialogs->Calls())
        texts << call.Text;
    const QString shown = texts.join(u'\n');
    // Each expected text is checked on its own, so a failure names the missing sentence and shows
    // everything that was shown.
    for (const QString& said :
         c.Said + QStringList{QStringLiteral("Es wurde nichts an die Bank gesendet und keine "
                                             "Buchung als ausgeführt markiert.")})
        EXPECT_TRUE(shown.contains(said)) << said.toStdString() << " in:\n" << shown.toStdString();
    // Nothing reached the bank, so the journal stays empty and both bookings stay open.
    EXPECT_TRUE(Journal().isEmpty());
    EXPECT_EQ(2, Count(QStringLiteral("SELECT COUNT(*) FROM Buchungen WHERE KontoID = :konto AND "
                                      "Offen = 1")));
    // Both failing steps end with exit code 802, where SetUp left 0.
    EXPECT_EQ(802, TExitCode::Get());
    EXPECT_NE(QStringLiteral("HBCI-Übertragung erfolgreich ausgeführt."), Window().StatusText(0));
}

INSTANTIATE_TEST_SUITE_P(
    Steps, MainFormOnlineFailedStepTest,
    testing::Values(
        TFailedStepCase{"BankUnreachableAtSynchronisation",
                        fsBankUnreachable,
                        {QStringLiteral("Sie müssen Ihren HBCI Kontakt mit Ihrer Bank "
                                        "synchronisieren."),
                         QStringLiteral("Die Synchronisierung mit Ihrer Bank ist fehlgeschlagen."),
                         QStringLiteral("Der Bankserver ist nicht erreichbar.")}},
        TFailedStepCase{"NoOnlineBankingContact",
                        fsNoContact,
                        {QStringLiteral("Zu Ihrem Remitra Konto wurde kein Online-Banking Konto "
                                        "gefunden.")}}),
    [](const auto& pInfo) { return std::string(pInfo.param.Name); });

TEST_F(MainFormOnlineTest, BalanceOfTheAccount)
{
    Bank();
    // Asks the bank for the balance, which is expected to come as exactly one dialog.
    Window().ASaldoExecute();
    ASSERT_EQ(fDialogs->CallCount(), 1);
    // The account number given to the bank as 532013000 appears padded to ten digits.
    EXPECT_EQ(fDialogs->Calls().at(0).Title, QStringLiteral("Saldo für Konto 0532013000"));
    // German number format: a dot groups the thousands, a comma comes before the cents, and the
    // euro sign follows.
    EXPECT_EQ(fDialogs->Calls().at(0).Text, QStringLiteral("1.234,50 €"));
}
// The overview sheets go with a send the bank took, a warning included, and never with a
// refused one.
struct TOverviewCase
{
    // Test-name suffix.
    const char* Name;
    // Zero uses the plain accepting bank; any other value is sent as the order's return code
    // together with "Hinweis der Bank.".
    int Code;
    // The number of print calls expected from the send.
    int Sheets;
};

class MainFormOnlineOverviewTest : public MainFormOnlineTest,
                                   public testing::WithParamInterface<TOverviewCase>
{
protected:
    // The print hook captures a local of the test body by reference, so it is cleared before that
    // local is gone and before another test could call it.
    void TearDown() override
    {
        TMainFormPrinting::OnPrintReport = nullptr;
        MainFormOnlineTest::TearDown();
    }
};

TEST_P(MainFormOnlineOverviewTest, PrintsTheOverviewSheetsOnlyForAcceptedSends)
{
    const TOverviewCase& c = GetParam();
    if (c.Code == 0)
        Bank();
    else
        Bank({{QStringLiteral("transactions"),
               QJsonObject{{QStringLiteral("HKCME"),
                            QJsonObject{{QStringLiteral("codes"),
                                         QJsonArray{QJsonArray{c.Code, "Hinweis der Bank."}}}}}}}});
    // Two sheets per send: an accepted or warned send prints 2, a refused one prints 0.
    TGlobalOptions::GetInstance()->SetAnzSepaZettel(2);
    int printed = 0;
    // Counts each report and returns true, so printing counts as done and the send goes on.
    TMainFormPrinting::OnPrintReport = [&printed](const TReport&, const QString&, QString&) {
        ++printed;
        return true;
    };
    Window().SendSEPAOnline(true, false, false);
    EXPECT_EQ(c.Sheets, printed);
}

// 3000 counts as the warning case and 9010 as the refusal, matching the case names.
INSTANTIATE_TEST_SUITE_P(
    Results, MainFormOnlineOverviewTest,
    testing::Values(TOverviewCase{"Accepted", 0, 2}, TOverviewCase{"Warning", 3000, 2},
                    TOverviewCase{"Refused", 9010, 0}),
    [](const auto& pInfo) { return std::string(pInfo.param.Name); });

// Answers the bank's PIN question; the first time it is asked, runs pAtQuestion.
class TPinQuestion : public IBACUserInterface
{
public:
    // The callback is kept until the first PIN question.
    explicit TPinQuestion(std::function<void()> pAtQuestion) : fAtQuestion(std::move(pAtQuestion))
    {}
    bool AskPIN(const QString&, QString& pPIN) override
    {
        // std::exchange empties fAtQuestion before calling it, so the callback runs only once,
        // even if the bank asks again or the callback itself leads to another question.
        if (fAtQuestion)
            std::exchange(fAtQuestion, {})();
        // The same PIN the claim tests give the scenario under "pin".
        pPIN = QStringLiteral("24680");
        return true;
    }
    // Declines every TAN question.
    bool AskTAN(const TBACTanChallenge&, QString&) override { return false; }
    // No wizard: an empty pointer means no new contact.
    std::shared_ptr<IBACCustomer4> RunNewContactWizard(const QString&) override { return {}; }
    void RunContactsPanel() override {}

private:
    std::function<void()> fAtQuestion;
};

// A send marks its bookings only once the bank has answered; until then, the PIN and TAN
// questions included, it holds the database's export lock, so the same payments never go out
// twice: another export waits for it and then finds them marked, and bookings another run took
// after the user chose them are not sent.
struct TSendRoad
{
    // Test-name suffix.
    const char* Name;
    // Selects the road: true triggers the AHBCI action, false calls SendSEPAOnline.
    bool DTA;
};

class MainFormSendClaimTest : public MainFormOnlineTest,
                              public testing::WithParamInterface<TSendRoad>
{
protected:
    void SetUp() override
    {
        MainFormOnlineTest::SetUp();
        // Read when the window is made.
        TGlobalOptions::GetInstance()->SetShowHBCIDTAButton(GetParam().DTA);
    }
    void TearDown() override
    {
        // The installed TPinQuestion captures locals of the test body by reference, so it is
        // removed before those are gone.
        SetBACUserInterface(nullptr);
        MainFormOnlineTest::TearDown();
    }

    void Send()
    {
        if (GetParam().DTA)
            Window().FindAction(QStringLiteral("AHBCI"))->trigger();
        else
            Window().SendSEPAOnline(true, false, false);
    }
    // Counts the account's bookings that are still open.
    int OpenCount()
    {
        return Count(QStringLiteral("SELECT COUNT(*) FROM Buchungen WHERE KontoID = :konto AND "
                                    "Offen = 1"));
    }
    // Joins every dialog text, for containment checks and failure output.
    QString Shown() const
    {
        QStringList texts;
        for (const auto& call : fDialogs->Calls())
            texts << call.Text;
        return texts.join(u'\n');
    }
};

TEST_P(MainFormSendClaimTest, AnExportStartedWhileTheBankAsksWaitsAndFindsTheBookingsMarked)
{
    // The bank asks for a PIN, and TPinQuestion answers with the one it expects.
    Bank({{QStringLiteral("pinRequired"), true}, {QStringLiteral("pin"), QStringLiteral("24680")}});
    const QList<qint64> ids =
        Ids(QStringLiteral("SELECT ID FROM Buchungen WHERE KontoID = :konto AND Offen = 1"));
    ASSERT_EQ(2, ids.size());
    std::unique_ptr<TSecondExport> second;
    int openAtQuestion = -1;
    // At the PIN question the send is still running: the open count shows whether anything was
    // marked early, and a second export starts on the same database file with the same ids.
    SetBACUserInterface(std::make_shared<TPinQuestion>([&] {
        openAtQuestion = OpenCount();
        second = std::make_unique<TSecondExport>(Connection().databaseName(), ids);
    }));
    Send();

    // If the bank never asked for the PIN, no second export was started; the dialog texts show
    // why.
    ASSERT_TRUE(second) << Shown().toStdString();
    // Both bookings were still open while the bank was asking, so nothing was marked before its
    // answer.
    EXPECT_EQ(2, openAtQuestion);
    // The second export had to wait for the lock the send held.
    EXPECT_TRUE(second->Waited());
    // Nothing follows "open:", so none of the ids were open once the second export got the lock.
    EXPECT_EQ(QStringLiteral("open:"), second->OpenWhenLocked());
    EXPECT_EQ(1, Journal().count(u'\n'));
    EXPECT_EQ(2, Count(QStringLiteral("SELECT COUNT(*) FROM Buchungen WHERE KontoID = :konto AND "
                                      "Offen = 0 AND Ausfuehrungsart = 'HBCI-Übertragung'")));
    EXPECT_EQ(0, TExitCode::Get());
}

TEST_P(MainFormSendClaimTest, BookingsAnotherRunTookAfterTheChoiceAreNotSent)
{
    Bank();
    const QList<qint64> ids =
        Ids(QStringLiteral("SELECT ID FROM Buchungen WHERE KontoID = :konto AND Offen = 1"));
    ASSERT_EQ(2, ids.size());
    // The bookings are chosen and accepted first; only then is the first one marked closed, as
    // another run would do between the choice and the send.
    Window().OnShowExportDialog = [&](TOffeneBuchungenForm& pDialog) {
        pDialog.show();
        pDialog.accept();
        // Another run writes one of the chosen bookings into its file and marks it.
        TQuorSqlQuery::Execute(Connection(),
                               QStringLiteral("UPDATE Buchungen SET Offen = 0 WHERE ID = :id"),
                               {{QStringLiteral("id"), ids.at(0)}});
        return int(QDialog::Accepted);
    };
    Send();

    // The send stopped before reaching the bank, so the journal stays empty.
    EXPECT_TRUE(Journal().isEmpty());
    // Only the booking the other run did not take stays open.
    EXPECT_EQ(1, OpenCount());
    const QString shown = Shown();
    EXPECT_TRUE(shown.contains(QStringLiteral("Von 2 Buchungen sind nur noch 1 offen")))
        << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("Es wurde nichts an die Bank gesendet und keine "
                                              "Buchung als ausgeführt markiert.")))
        << shown.toStdString();
    // A send stopped this way ends with exit code 1, not with the 802 of a failed step.
    EXPECT_EQ(1, TExitCode::Get());
}

// A program that marks bookings without the export's claim (a booking marked by hand while the
// bank asks) makes the marking of the send fail: the bank has the orders, but the run is no
// success.
TEST_P(MainFormSendClaimTest, AMarkingThatFailsAfterTheBankTookTheOrdersIsNoSuccess)
{
    Bank({{QStringLiteral("pinRequired"), true}, {QStringLiteral("pin"), QStringLiteral("24680")}});
    const QList<qint64> ids =
        Ids(QStringLiteral("SELECT ID FROM Buchungen WHERE KontoID = :konto AND Offen = 1"));
    ASSERT_EQ(2, ids.size());
    // While the bank asks for the PIN, the first booking is marked closed directly, outside the
    // send's claim.
    SetBACUserInterface(std::make_shared<TPinQuestion>([&] {
        TQuorSqlQuery::Execute(Connection(),
                               QStringLiteral("UPDATE Buchungen SET Offen = 0 WHERE ID = :id"),
                               {{QStringLiteral("id"), ids.at(0)}});
    }));
    Send();

    // The bank still took the orders: one journal line.
    EXPECT_EQ(1, Journal().count(u'\n'));
    // The hand-marked booking is closed and the other stays open, so the send's own marking failed
    // as a whole rather than closing both.
    EXPECT_EQ(1, OpenCount());
    const QString shown = Shown();
    EXPECT_TRUE(shown.contains(QStringLiteral("Es ist ein Fehler beim Markieren der Buchungen als "
                                              "getätigt aufgetreten.")))
        << shown.toStdString();
    // The booking the bank has but that stays open is not to be sent again.
    EXPECT_TRUE(shown.contains(QStringLiteral("Übertragen Sie diese Buchungen nicht noch einmal")))
        << shown.toStdString();
    // The status bar must not report success when the marking failed.
    EXPECT_FALSE(Window().StatusText(0).contains(QStringLiteral("erfolgreich")))
        << Window().StatusText(0).toStdString();
    EXPECT_EQ(1, TExitCode::Get());
}

// Every claim test runs on both the SEPA and the DTA road.
INSTANTIATE_TEST_SUITE_P(Roads, MainFormSendClaimTest,
                         testing::Values(TSendRoad{"SEPA", false}, TSendRoad{"DTA", true}),
                         [](const auto& pInfo) { return std::string(pInfo.param.Name); });
} // namespace
