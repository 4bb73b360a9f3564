// Online banking from the command line against the offline test bank: the send road in the
// program's session with scripted answers, and "justsend" and the balance of the real program.
#include "app/commands/TCommandExecutor.h"
#include "app/commands/TSendCommand.h"
#include "app/startup/TProgramSession.h"
#include "core/cmdline/TExitCode.h"
#include "core/cmdline/TProcessParameters.h"
#include "core/utils/TDialog.h"
#include "core/utils/TScriptedDialogService.h"
#include "files/banking/TBankingOnline.h"
#include "payments/records/TCurrentAccount.h"
#include "payments/records/TGlobalOptions.h"
#include "platform/bac/TBACContact.h"
#include "platform/bac/TBACContactStore.h"
#include "platform/bac/TBACSimulatedBank.h"
#include "tests/app/commands/ProgramTestSupport.h"
#include "tests/files/banking/BankingSendTestSupport.h"
#include "tests/platform/bac/online/TestBankSupport.h"
#include "tests/support/TestEnvironment.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace
{
// Builds the answer the test bank gives to refuse something: an object whose "codes" array holds
// one pair of code and text, so Refusal(9010, "Abgelehnt.") gives {"codes": [[9010,
// "Abgelehnt."]]}, placed under a segment number or a transaction name in the scenario changes.
QJsonObject Refusal(int pCode, const QString& pText)
{
    return {{QStringLiteral("codes"), QJsonArray{QJsonArray{pCode, pText}}}};
}

// The seeded database with "Verein" set up for PIN/TAN online banking at the offline test bank.
class OnlineBankingTest : public ::testing::Test
{
protected:
    // Each test gets its own folder below the test home, named after the test; parameterised gtest
    // names hold a '/', which is turned into '_' so the name stays one folder.
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        fFolder = TTestEnvironment::Home() + QStringLiteral("/online/") +
                  QString::fromLatin1(info->name()).replace(u'/', u'_');
        // Leftovers of an earlier run are removed first, or their bookings and journal lines would
        // change the counts the tests expect.
        TTestEnvironment::RemoveTree(fFolder);
        fDatabase = std::make_unique<TSeededDatabase>(fFolder);
        fDatabase->AddStandardBookings();
        // The user id 'kunde7' set here is the one TestBankContact is given below; HBCITyp = 1 is
        // what the tests treat as online banking being on.
        fDatabase->Execute(QStringLiteral(
            "UPDATE Kontos SET HBCITyp = 1, Benutzerkennung = 'kunde7' WHERE Konto = 'Verein'"));
        fDatabase->WriteOptions();
        fJournal = fFolder + QStringLiteral("/journal.txt");
        // The contact store lies at one path shared by all tests, so it is removed before and
        // after each test and a contact never leaks into the next one.
        QFile::remove(TBACContactStore::FilePath());
    }
    void TearDown() override
    {
        QFile::remove(TBACContactStore::FilePath());
        TTestEnvironment::RemoveTree(fFolder);
    }

    // The contact of "Verein", not yet synchronised, at a bank that cannot be reached.
    void UnreachableBank()
    {
        // The "sync" answer fails with the text that UnreachableBankIsNamedAndNothingIsSent
        // expects after "Grund:" in the dialog.
        TestBankContact(
            QStringLiteral("kunde7"),
            WriteTestBankScenario(
                fFolder + QStringLiteral("/scenario.json"), fJournal,
                TestBankAccount(QStringLiteral("DE89370400440532013000"),
                                QStringLiteral("532013000"),
                                QStringLiteral("Verein Lindenhof e.V.")),
                {{QStringLiteral("sync"),
                  QJsonObject{{QStringLiteral("fail"), true},
                              {QStringLiteral("text"),
                               QStringLiteral("Der Bankserver ist nicht erreichbar.")}}}}),
            false);
    }

    // The contact of "Verein" at a bank that answers as pChanges say.
    void Bank(const QJsonObject& pChanges = {})
    {
        // The journal path goes into the scenario so the bank writes one line per business
        // transaction it accepts, which Journal() reads back.
        const QString scenario = WriteTestBankScenario(
            fFolder + QStringLiteral("/scenario.json"), fJournal,
            TestBankAccount(QStringLiteral("DE89370400440532013000"), QStringLiteral("532013000"),
                            QStringLiteral("Verein Lindenhof e.V.")),
            pChanges);
        // A fatal assertion in a helper only leaves the helper, so the test goes on and fails
        // later; the check makes sure the contact needs no synchronisation before any send.
        ASSERT_EQ(TestBankContact(QStringLiteral("kunde7"), scenario)
                      ->GetProperty(QStringLiteral("NeedSynchronisation")),
                  QStringLiteral("0"));
    }

    // Returns the first word of each journal line; a missing journal gives an empty list, which
    // the tests read as "nothing reached the bank".
    QStringList Journal() const
    {
        QFile file(fJournal);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        // SkipEmptyParts drops the empty entry after the last newline, so one transaction gives
        // exactly one line.
        QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
        for (QString& line : lines)
            line = line.section(u' ', 0, 0); // the business transaction
        return lines;
    }

    QString fFolder;
    // Path of the journal the test bank writes, inside the test folder so TearDown removes it.
    QString fJournal;
    std::unique_ptr<TSeededDatabase> fDatabase;
};

// The send road of the command "send" in the program's own session; the questions are answered
// by a script, as the user would.
class SendOnline : public OnlineBankingTest
{
protected:
    // The base SetUp runs first so the database exists before the session starts; the exit code is
    // reset because it is process-wide and an earlier test may have left it at 1 or 802.
    void SetUp() override
    {
        OnlineBankingTest::SetUp();
        TProcessParameters::Set({QStringLiteral("remitra")});
        TDialog::SetService(fDialogs);
        // As the program does at start.
        SetBankingBridge(GetBankingOnline());
        TExitCode::Set(0);
    }
    // Undoes SetUp in reverse order, with the folder removed last, after the dialog service and
    // banking bridge are released.
    void TearDown() override
    {
        TDialog::SetService(nullptr);
        SetBankingBridge(nullptr);
        TExitCode::Set(0);
        TProcessParameters::Reset();
        OnlineBankingTest::TearDown();
    }

    // Runs one send command through a full session, then disconnects the database and destroys the
    // account and options singletons before the session goes out of scope.
    void Send(TBookingType pType, TCommandFileCategory pCategory = fcSEPA)
    {
        TProgramSession session;
        // If the session cannot start, only Send ends; the caller's expectations still run and
        // report the failure.
        ASSERT_TRUE(session.Start());
        auto command = std::make_shared<TSendCommand>();
        command->SetBookingType(pType);
        command->SetFileCategory(pCategory);
        session.Executor().Send(command);
        session.DisconnectDatabase();
        TCurrentAccount::DestroyInstance();
        TGlobalOptions::DestroyInstance();
    }

    // One entry per dialog shown, as "Title|Text", used both for contains checks and as failure
    // messages.
    QStringList Texts() const
    {
        QStringList texts;
        for (const auto& call : fDialogs->Calls())
            texts << call.Title + u'|' + call.Text;
        return texts;
    }

    // Shared with TDialog in SetUp; its Calls() record every dialog the session showed.
    std::shared_ptr<TScriptedDialogService> fDialogs = std::make_shared<TScriptedDialogService>();
};

// The account's execution-date offset puts the transfers on a later day: a scheduled batch.
TEST_F(SendOnline, TransfersAcceptedAreMarkedAsSent)
{
    Bank();
    Send(btTransfer);
    EXPECT_EQ(TExitCode::Get(), 0) << Texts().join(u'\n').toStdString();
    EXPECT_EQ(Journal(), QStringList{QStringLiteral("HKCME")});
    // Verein has 5 open bookings (see RefusedSendMarksNothing); the 3 transfers are sent and
    // marked, so 5 - 3 = 2 debits stay open.
    EXPECT_EQ(fDatabase->OpenCount(QStringLiteral("Verein")), 2); // the debits
    EXPECT_EQ(fDatabase->Value(QStringLiteral("SELECT COUNT(*) FROM Buchungen WHERE "
                                              "Ausfuehrungsart = 'HBCI-Übertragung'")),
              QStringLiteral("3"));
}

TEST_F(SendOnline, RefusedFirstDebitFileStaysOpenAlone)
{
    // The one-off file is segment 0, the first-debit file segment 1, the balance segment 2.
    Bank({{QStringLiteral("segments"),
           QJsonObject{{QStringLiteral("1"), Refusal(9010, QStringLiteral("Abgelehnt."))}}}});
    // Segment 1 is refused while segment 0 goes through, so only part of the send succeeds.
    Send(btDebit);
    // A partly refused send still ends with exit code 1.
    EXPECT_EQ(TExitCode::Get(), 1);
    // Only the accepted one-off debit file appears in the journal; the refused first-debit file
    // leaves no line.
    EXPECT_EQ(Journal(), QStringList{QStringLiteral("HKDSE")});
    // 5 open before, minus the one-off debit that was sent, leaves 4: the 3 transfers and
    // Schmidt's first debit.
    EXPECT_EQ(fDatabase->OpenCount(QStringLiteral("Verein")), 4);
    EXPECT_EQ(fDatabase->Value(QStringLiteral("SELECT EmpfaengerName FROM Buchungen WHERE "
                                              "Lastschrift = 1 AND Offen = 1")),
              QStringLiteral("Schmidt"));
    EXPECT_TRUE(Texts().join(u'\n').contains(QStringLiteral("Abgelehnt."))) << Texts().join(u'\n').toStdString();
}

// The whole transfer file is refused, so the journal stays empty and all 5 bookings stay open.
TEST_F(SendOnline, RefusedSendMarksNothing)
{
    Bank({{QStringLiteral("transactions"),
           QJsonObject{{QStringLiteral("HKCME"),
                        Refusal(9210, QStringLiteral("SEPA-Descriptor ungültig."))}}}});
    Send(btTransfer);
    EXPECT_EQ(TExitCode::Get(), 1);
    EXPECT_TRUE(Journal().isEmpty());
    EXPECT_EQ(fDatabase->OpenCount(QStringLiteral("Verein")), 5);
    // The refusal code 9210 is expected to lead to this hint rather than to the bank's own text
    // alone.
    EXPECT_TRUE(Texts().join(u'\n').contains(
        QStringLiteral("Bitte wählen Sie eine ältere SEPA-Version in der Einstellungen aus.")));
}

TEST_F(SendOnline, WithoutOnlineBankingNothingIsSent)
{
    // HBCITyp = 0 switches online banking off for Verein while the contact itself stays in place.
    fDatabase->Execute(QStringLiteral("UPDATE Kontos SET HBCITyp = 0 WHERE Konto = 'Verein'"));
    Bank();
    Send(btTransfer);
    EXPECT_EQ(TExitCode::Get(), 802);
    EXPECT_TRUE(Journal().isEmpty());
    EXPECT_EQ(fDatabase->OpenCount(QStringLiteral("Verein")), 5);
    EXPECT_TRUE(Texts().join(u'\n').contains(
        QStringLiteral("Ihr Konto ist derzeit nicht für die Nutzung von Online-Banking "
                       "eingerichtet.\r\n\r\nEs wurde nichts an die Bank gesendet und keine "
                       "Buchung als ausgeführt markiert.")))
        << Texts().join(u'\n').toStdString();
}

// The user answers "Ja" to the synchronisation and the bank does not answer: the reason is
// named, nothing is sent or marked.
TEST_F(SendOnline, UnreachableBankIsNamedAndNothingIsSent)
{
    UnreachableBank();
    Send(btTransfer);
    EXPECT_EQ(TExitCode::Get(), 802);
    EXPECT_TRUE(Journal().isEmpty());
    EXPECT_EQ(fDatabase->OpenCount(QStringLiteral("Verein")), 5);
    const QString texts = Texts().join(u'\n');
    EXPECT_TRUE(texts.contains(QStringLiteral("Die Synchronisierung mit Ihrer Bank ist "
                                              "fehlgeschlagen.\r\n\r\nGrund: Der Bankserver ist "
                                              "nicht erreichbar.")))
        << texts.toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("Es wurde nichts an die Bank gesendet und keine "
                                              "Buchung als ausgeführt markiert.")))
        << texts.toStdString();
}

// An account that works with account numbers sends its transfers as a DTAUS file.
TEST_F(SendOnline, NationalTransfersGoAsADTAFile)
{
    // National gets the same user id as Verein so it reaches the same test bank contact.
    fDatabase->Execute(QStringLiteral("UPDATE Kontos SET HBCITyp = 1, Benutzerkennung = 'kunde7' "
                                      "WHERE Konto = 'National'"));
    fDatabase->AddNationalBooking(QStringLiteral("National"), false, 4200,
                                  QStringLiteral("1234567890"), QStringLiteral("12030000"),
                                  QStringLiteral("Lieferant"));
    fDatabase->WriteOptions(QStringLiteral("National"));
    Bank();
    // fcDTA selects the DTAUS road for an account that works with account numbers.
    Send(btTransfer, fcDTA);
    EXPECT_EQ(TExitCode::Get(), 0) << Texts().join(u'\n').toStdString();
    ASSERT_EQ(Journal().size(), 1);
    // Either transaction name is accepted; the test only checks that exactly one file was sent.
    EXPECT_TRUE(Journal().at(0) == QLatin1String("HKSUB") || Journal().at(0) == QLatin1String("HKTSE"));
    // Every open booking of National is marked as sent, so none stays open.
    EXPECT_EQ(fDatabase->OpenCount(QStringLiteral("National")), 0);
}

// One run of the real program: scenario changes for Bank(), its arguments with "%FILE%" for the
// written SEPA file, the exit code before ToProcessStatus, and the journal lines expected.
struct TProgramCase
{
    const char* name;
    QJsonObject scenario;
    QStringList arguments;
    int exitCode;
    const char* output; // a text standard output or standard error must hold
    QStringList journal;
};

class OnlineBankingProgram : public OnlineBankingTest,
                             public ::testing::WithParamInterface<TProgramCase>
{
};

// Writes one SEPA transfer dated today to the test folder, then starts the real program with that
// file in place of "%FILE%".
TEST_P(OnlineBankingProgram, RealProgramTalksToTheTestBank)
{
    const TProgramCase& tc = GetParam();
    Bank(tc.scenario);
    const QString file = fFolder + QStringLiteral("/ueberweisung.xml");
    QFile sepa(file);
    ASSERT_TRUE(sepa.open(QIODevice::WriteOnly));
    sepa.write(SEPATransferXml(QStringLiteral("J1"), 1, QDate::currentDate()));
    sepa.close();
    QStringList arguments;
    // The argument is taken by copy, so replace() never changes the shared test parameter.
    for (QString argument : tc.arguments)
        arguments << argument.replace(QStringLiteral("%FILE%"), file);

    const TProgramRun run = RunProgram(arguments);
    // The program's exit code passes through ToProcessStatus before it is compared with the status
    // the process reported.
    EXPECT_EQ(run.exitCode, TExitCode::ToProcessStatus(tc.exitCode))
        << run.standardError.toStdString();
    // Output and error are searched together; an empty expected text, as in "JustSend", is
    // contained in any output.
    EXPECT_TRUE((run.standardOutput + run.standardError).contains(QString::fromUtf8(tc.output)))
        << run.standardOutput.toStdString() << run.standardError.toStdString();
    EXPECT_EQ(Journal(), tc.journal);
    // Sending a file unchanged or asking for the balance never touches the bookings.
    EXPECT_EQ(fDatabase->OpenCount(QStringLiteral("Verein")), 5);
}

// Upper-case switches in the balance cases show that switches are matched without regard to case;
// "send" with /nogui must end with exit code 103 and the incompatibility message.
INSTANTIATE_TEST_SUITE_P(
    Cases, OnlineBankingProgram,
    ::testing::Values(
        TProgramCase{"JustSend",
                     {},
                     {"/nogui", "/command", "justsend", "/sepa", "%FILE%"},
                     0,
                     "",
                     {QStringLiteral("HKCCS")}},
        TProgramCase{"JustSendRefused",
                     {{QStringLiteral("transactions"),
                       QJsonObject{{QStringLiteral("HKCCS"),
                                    Refusal(9010, QStringLiteral("Auftrag abgelehnt."))}}}},
                     {"/nogui", "/command", "justsend", "/sepa", "%FILE%"},
                     1,
                     "Unknown error while just-sending.",
                     {}},
        TProgramCase{"Balance", {}, {"/NOGUI", "/KONTOSTAND"}, 0, "1.234,50 €", {}},
        TProgramCase{"BalanceRefused",
                     {{QStringLiteral("transactions"),
                       QJsonObject{{QStringLiteral("HKSAL"),
                                    Refusal(9999, QStringLiteral("Saldo nicht verfügbar."))}}}},
                     {"/NOGUI", "/KONTOSTAND"},
                     801,
                     "Fehler beim Abrufen des Saldos für Konto 532013000:",
                     {}},
        TProgramCase{"SendNeedsAUser",
                     {},
                     {"/nogui", "/command", "send"},
                     103,
                     "Parameter NoGUI not compatible with specified command(s).",
                     {}}),
    [](const auto& pInfo) { return std::string(pInfo.param.name); });
} // namespace
