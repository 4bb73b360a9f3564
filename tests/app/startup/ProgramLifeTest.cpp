// The program's life around its window: the question before closing, the choice offered for
// mandates that share a reference, the restore of a chosen copy while the database is connected at
// start, and the schema updater's services of the program.
#include "app/startup/IMainWindow.h"
#include "app/startup/TProgramApplication.h"
#include "app/startup/TProgramSession.h"
#include "app/startup/TProgramUpdateDBServices.h"
#include "app/startup/TStartupDatamodHost.h"
#include "core/log/TApplicationHelper.h"
#include "core/utils/IQuorDialogService.h"
#include "core/utils/TDialog.h"
#include "core/utils/TTaskDialogProperties.h"
#include "payments/records/TCurrentAccount.h"
#include "payments/records/TGlobalOptions.h"
#include "payments/storage/EDatabaseError.h"
#include "payments/storage/TDatabaseConnection.h"
#include "payments/storage/TDatamod.h"
#include "payments/storage/TQuorSqlQuery.h"
#include "payments/storage/TUpdateDB.h"
#include "payments/storage/TUpdateDBOptions.h"
#include "tests/app/commands/ProgramTestSupport.h"
#include "tests/support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSqlField>
#include <QSqlRecord>

#include <gtest/gtest.h>

namespace
{
// Answers every question as told and keeps what was asked.
class TScriptedDialogs : public IQuorDialogService
{
public:
    // Records only the lower text and returns Answer for every question, whatever buttons or
    // default it offers.
    TQuorDialogResult Show(const QString&, const QString& pLowerText, TQuorDialogType,
                           TQuorDialogButtons, TQuorDialogResult) override
    {
        Asked << pLowerText;
        return Answer;
    }
    // Error messages are kept apart from questions and always get the default button back, so they
    // never steer the code under test.
    TQuorDialogResult ShowError(const QString& pMessage, TQuorDialogType, TQuorDialogButtons,
                                TQuorDialogResult pDefaultButton) override
    {
        Errors << pMessage;
        return pDefaultButton;
    }
    // Task dialogs land in Asked as well, so one list counts both kinds of question. TaskAnswer
    // decides the outcome.
    TModalResult ShowTaskDialog(TTaskDialogProperties& pProperties) override
    {
        Asked << pProperties.MessageText;
        return TaskAnswer;
    }
    QString PromptForFileNames(const TFileFilters&, TFileFilter, const QString&,
                               const TOpenOptions&, bool) override
    {
        // Any file dialog gets ChosenFile, which stays empty unless the test sets it.
        return ChosenFile;
    }

    // Until a test says otherwise, plain questions are refused and task dialogs count as closed.
    TQuorDialogResult Answer = drNo;
    TModalResult TaskAnswer = mrClose;
    QString ChosenFile;
    QStringList Asked;
    QStringList Errors;
};

// A window that never shows. It only counts the two calls that a choice about duplicate mandates
// can lead to.
class TCountingWindow : public IMainWindow
{
public:
    void Show() override {}
    bool IsVisible() const override { return false; }
    void JustSendSEPAFile() override {}
    void OpenMandateManager() override { ++ManagerOpened; }
    void StartMandateCleaner() override { ++CleanerStarted; }

    int ManagerOpened = 0;
    int CleanerStarted = 0;
};

class ProgramLifeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The scripted service is installed before anything can ask, so no real dialog opens
        // during a test.
        fDialogs = std::make_shared<TScriptedDialogs>();
        TDialog::SetService(fDialogs);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Parameterised test names contain '/', as in "AsksOnlyForAFaultyBooking/EmptyEditor".
        // Replacing it keeps each test in a single folder below "life".
        fFolder = TTestEnvironment::Home() + QStringLiteral("/life/") +
                  QString::fromLatin1(info->name()).replace(u'/', u'_');
        TTestEnvironment::RemoveTree(fFolder);
        fDatabase = std::make_unique<TSeededDatabase>(fFolder);
        fDatabase->WriteOptions();
    }
    void TearDown() override
    {
        // The session goes first, then the singleton instances are destroyed so that no account or
        // options carry over to the next test. Only then are the service and the database
        // released.
        fSession.reset();
        TCurrentAccount::DestroyInstance();
        TGlobalOptions::DestroyInstance();
        TDialog::SetService(nullptr);
        fDatabase.reset();
        TTestEnvironment::RemoveTree(fFolder);
    }

    TProgramSession& StartSession()
    {
        fSession = std::make_unique<TProgramSession>();
        // A failed start is reported without ending the test, and the session is returned either
        // way.
        EXPECT_TRUE(fSession->Start());
        return *fSession;
    }

    QString fFolder;
    std::unique_ptr<TSeededDatabase> fDatabase;
    std::shared_ptr<TScriptedDialogs> fDialogs;
    std::unique_ptr<TProgramSession> fSession;
};

// --- closing ---

struct TCloseCase
{
    const char* name;
    // Whether the editor holds no booking.
    bool empty;
    // Whether the booking in the editor is faulty.
    bool faults;
    // The scripted answer to the question, if one is asked.
    TQuorDialogResult answer;
    bool mayClose;
    bool asked;
};

class ConfirmCloseTest : public ProgramLifeTest, public ::testing::WithParamInterface<TCloseCase>
{
};

// By the rows, only a faulty booking leads to a question. Then drYes lets the window close and
// drNo keeps it open; an empty or valid editor closes without asking.
TEST_P(ConfirmCloseTest, AsksOnlyForAFaultyBooking)
{
    fDialogs->Answer = GetParam().answer;
    EXPECT_EQ(TProgramSession::ConfirmClose(GetParam().empty, GetParam().faults),
              GetParam().mayClose);
    EXPECT_EQ(!fDialogs->Asked.isEmpty(), GetParam().asked);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ConfirmCloseTest,
    ::testing::Values(TCloseCase{"EmptyEditor", true, false, drNo, true, false},
                      TCloseCase{"ValidBooking", false, false, drNo, true, false},
                      TCloseCase{"FaultyBookingYes", false, true, drYes, true, true},
                      TCloseCase{"FaultyBookingNo", false, true, drNo, false, true}),
    [](const auto& pInfo) { return std::string(pInfo.param.name); });

// --- mandates that share a reference ---

struct TDuplicateCase
{
    const char* name;
    // The task dialog's result. By the rows, 100 expects the manager opened once, 101 the cleaner
    // started once, and 102 or mrClose neither.
    TModalResult answer;
    int managerOpened;
    int cleanerStarted;
};

class DuplicateMandatesTest : public ProgramLifeTest,
                              public ::testing::WithParamInterface<TDuplicateCase>
{
};

TEST_P(DuplicateMandatesTest, TheChoiceOpensTheManagerOrStartsTheCleaner)
{
    // Two mandates with the same reference but different IBANs are stored before the session
    // starts, giving the warning a duplicate to find.
    fDatabase->AddMandate(QStringLiteral("M-DOPPELT"), QStringLiteral("DE02120300000000202051"),
                          false);
    fDatabase->AddMandate(QStringLiteral("M-DOPPELT"), QStringLiteral("DE02500105170137075030"),
                          true);
    StartSession();
    fDialogs->TaskAnswer = GetParam().answer;
    TCountingWindow window;

    TProgramSession::WarnOnMandateRefDuplicates(&window);
    // Exactly one question must come, whatever the answer turns out to be.
    ASSERT_EQ(fDialogs->Asked.size(), 1);
    EXPECT_TRUE(fDialogs->Asked.first().startsWith(QStringLiteral("Sie haben mehrere Mandate")));
    EXPECT_EQ(window.ManagerOpened, GetParam().managerOpened);
    EXPECT_EQ(window.CleanerStarted, GetParam().cleanerStarted);
}

INSTANTIATE_TEST_SUITE_P(Rows, DuplicateMandatesTest,
                         ::testing::Values(TDuplicateCase{"OpenManager", 100, 1, 0},
                                           TDuplicateCase{"StartCleaner", 101, 0, 1},
                                           TDuplicateCase{"Cancel", 102, 0, 0},
                                           TDuplicateCase{"Closed", mrClose, 0, 0}),
                         [](const auto& pInfo) { return std::string(pInfo.param.name); });

// With only the seeded data nothing is asked, and the window goes unused.
TEST_F(ProgramLifeTest, WithoutDuplicatesNothingIsAsked)
{
    StartSession();
    TCountingWindow window;
    TProgramSession::WarnOnMandateRefDuplicates(&window);
    EXPECT_TRUE(fDialogs->Asked.isEmpty());
}

// --- restoring a chosen copy at start ---

TEST_F(ProgramLifeTest, RestoreAtStartPutsTheChosenCopyInPlace)
{
    fDatabase->AddStandardBookings();
    StartSession();
    const QString copy = fFolder + QStringLiteral("/kopie.db");
    // The copy is taken while the session holds the database, so it still contains the standard
    // bookings.
    ASSERT_TRUE(TDatamod::GetInstance().BackUpDatabase(copy));
    fDatabase->Execute(QStringLiteral("DELETE FROM Buchungen"));
    // After the delete the count is zero. A positive count after the restore can therefore only
    // come from the copy.
    ASSERT_EQ(fDatabase->OpenCount(QStringLiteral("Verein")), 0);
    fDialogs->ChosenFile = copy;

    // The scripted file dialog hands the restore the copy through ChosenFile.
    TStartupDatamodHost().RestoreAccessDB();
    EXPECT_TRUE(fDialogs->Errors.isEmpty());
    EXPECT_TRUE(TDatamod::GetInstance().IsConnected());
    EXPECT_GT(fDatabase->OpenCount(QStringLiteral("Verein")), 0);
}

TEST_F(ProgramLifeTest, RestoreOfAnUnusableCopySaysSoAndKeepsTheDatabase)
{
    fDatabase->AddStandardBookings();
    StartSession();
    const QString copy = fFolder + QStringLiteral("/kaputt.db");
    QFile file(copy);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // 4096 bytes of 'x' make a file that is no database.
    file.write(QByteArray(4096, 'x'));
    file.close();
    fDialogs->ChosenFile = copy;

    TStartupDatamodHost().RestoreAccessDB();
    ASSERT_EQ(fDialogs->Errors.size(), 1);
    EXPECT_TRUE(fDialogs->Errors.first().startsWith(
        QStringLiteral("Die Anwendungsdatenbank konnte nicht")));
    // The bookings still being there shows that the database in use was kept after the failed
    // restore.
    EXPECT_GT(fDatabase->OpenCount(QStringLiteral("Verein")), 0);
}

// --- errors that escape an event handler ---

// The database went away under the running program: the user is told once and the program ends;
// what fails after that is the same cause and not reported again.
TEST_F(ProgramLifeTest, FirstDatabaseErrorEndsTheProgramWithItsMessage)
{
    // The static error state is reset even when an ASSERT ends the test early, so later tests do
    // not start out terminated.
    const auto cleanUp = qScopeGuard([] {
        TProgramApplication::ResetDatabaseError();
        TApplicationHelper::ResetState();
    });
    EXPECT_TRUE(TProgramApplication::HandleEscapedException(
        EDatabaseError(QStringLiteral("test"), QStringLiteral("/nirgends/legaro.db"),
                       QStringLiteral("disk I/O error"))));
    // Pending events are processed before checking, so a message sent through the event loop has
    // been shown by then.
    QCoreApplication::processEvents();
    ASSERT_EQ(fDialogs->Errors.size(), 1);
    EXPECT_TRUE(fDialogs->Errors.first().startsWith(
        QStringLiteral("Es ist ein Fehler beim Zugriff auf die Datenbank aufgetreten.")));
    EXPECT_TRUE(fDialogs->Errors.first().endsWith(QStringLiteral("Remitra wird beendet.")));
    EXPECT_TRUE(TApplicationHelper::Terminated());

    // A second, unrelated exception is still taken as handled but adds no message; the count stays
    // at one.
    EXPECT_TRUE(TProgramApplication::HandleEscapedException(std::runtime_error("danach")));
    QCoreApplication::processEvents();
    EXPECT_EQ(fDialogs->Errors.size(), 1);
}

// --- the schema updater's services ---

TEST(ProgramUpdateDBServicesTest, AccountNumberAndBankCodeGiveIBANAndBIC)
{
    TProgramUpdateDBServices services;
    QString iban;
    QString bic;
    // Account 202051 at bank code 12030000 gives DE02120300000000202051 and BYLADEM1001.
    ASSERT_TRUE(services.DeriveIBANAndBIC(QStringLiteral("202051"), QStringLiteral("12030000"),
                                          iban, bic));
    EXPECT_EQ(iban, QStringLiteral("DE02120300000000202051"));
    EXPECT_EQ(bic, QStringLiteral("BYLADEM1001"));
}

struct TLayoutCase
{
    const char* name;
    // The file the layout names, below the test's folder; a text starting with "Provider=" is a
    // connection string.
    const char* path;
    // Written to the file when path is a file name; unused for a connection string.
    QByteArray content;
    // Whether ConvertImportLayout reports success and the Imports table holds settings afterwards.
    bool stored;
    // A text the stored settings hold.
    const char* holds;
};

class ImportLayoutTest : public ::testing::TestWithParam<TLayoutCase>
{
protected:
    void SetUp() override
    {
        fFolder = TTestEnvironment::Home() + QStringLiteral("/layouts");
        TTestEnvironment::RemoveTree(fFolder);
        QDir().mkpath(fFolder);
        fConnection = std::make_unique<TDatabaseConnection>(fFolder + QStringLiteral("/x.db"));
        // Brings the fresh database to the current schema, so the Imports table exists before any
        // conversion.
        TUpdateDB().Execute(fConnection->Database());
    }
    void TearDown() override
    {
        // The connection is closed before its folder is removed.
        fConnection.reset();
        TGlobalOptions::DestroyInstance();
        TTestEnvironment::RemoveTree(fFolder);
    }

    QString fFolder;
    std::unique_ptr<TDatabaseConnection> fConnection;
};

TEST_P(ImportLayoutTest, FormerLayoutBecomesStoredSettingsOfItsKind)
{
    QString path = QString::fromUtf8(GetParam().path);
    // File names are made absolute below the folder and the file is written, while connection
    // strings go in unchanged.
    if (!path.startsWith(QStringLiteral("Provider=")))
    {
        path = fFolder + u'/' + path;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(GetParam().content);
    }
    QSqlRecord layout;
    // A record shaped like a former layout row, with four text columns. "tabelle" stays unset.
    for (const char* column : {"dateipfad", "tabelle", "Spalte1", "Ersatztext2"})
        layout.append(QSqlField(QLatin1String(column), QMetaType(QMetaType::QString)));
    layout.setValue(QStringLiteral("dateipfad"), path);
    layout.setValue(QStringLiteral("Spalte1"), QStringLiteral("Name"));
    layout.setValue(QStringLiteral("Ersatztext2"), QStringLiteral("Fester Text"));
    TUpdateDBOptions options;
    options.MultiMandate = true;

    TProgramUpdateDBServices services;
    EXPECT_EQ(services.ConvertImportLayout(fConnection->Database(), layout, options),
              GetParam().stored);
    // group_concat over no rows gives NULL, which reads as an empty string, so emptiness tells
    // whether anything was stored.
    const QString stored =
        TQuorSqlQuery::SelectValue(fConnection->Database(),
                                   QStringLiteral("SELECT group_concat(Settings) FROM Imports"))
            .toString();
    EXPECT_EQ(!stored.isEmpty(), GetParam().stored);
    if (GetParam().stored)
    {
        // On failure the whole stored text is printed.
        EXPECT_TRUE(stored.contains(QString::fromUtf8(GetParam().holds))) << stored.toStdString();
    }
}

// The CSV, DTA and SEPA files and the connection string are kept. A PDF file is of no supported
// kind, and nothing is stored for it.
INSTANTIATE_TEST_SUITE_P(
    Rows, ImportLayoutTest,
    ::testing::Values(
        TLayoutCase{"CsvTableWithColumns", "liste.csv", "Name;Betrag\n", true, "Fester Text"},
        TLayoutCase{"DtaFile", "dtaus0.txt", "0128ALK12030000", true, "dtaus0.txt"},
        TLayoutCase{"SepaFile", "auftrag.xml", "<Document/>", true, "auftrag.xml"},
        TLayoutCase{"Connection", "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=x.mdb", "", true,
                    "Provider=Microsoft.Jet.OLEDB.4.0"},
        TLayoutCase{"OtherKindIsDropped", "bild.pdf", "%PDF-1.4\n", false, ""}),
    [](const auto& pInfo) { return std::string(pInfo.param.name); });
} // namespace
