// The real program on an X server of the test's own, handled as a user handles it: ending it from
// the keyboard, answering the question that a faulty booking raises, finding the window where it
// was left at the next start, and sending the payment files by mail from a folder on a share.
#include "payments/records/TDullSettingsaccountData.h"
#include "payments/records/TGlobalOptions.h"
#include "payments/storage/TDatabaseConnection.h"
#include "payments/storage/TQuorSqlQuery.h"
#include "tests/app/commands/ProgramTestSupport.h"
#include "tests/app/startup/TVirtualDisplay.h"
#include "tests/support/MailProgramStandIn.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestShare.h"
#include "tests/support/WaitUntil.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <tuple>

#include <sys/stat.h>
#include <zip.h>

namespace
{
constexpr int cStartMs = cHangLimitMs;
constexpr int cEndMs = cHangLimitMs;

class ProgramWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fDisplay = std::make_unique<TVirtualDisplay>();
        if (!fDisplay->Error().isEmpty())
        {
            if (qEnvironmentVariableIsSet("CI"))
                FAIL() << fDisplay->Error().toStdString();
            GTEST_SKIP() << fDisplay->Error().toStdString();
        }
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        fFolder = TTestEnvironment::Home() + QStringLiteral("/window/") +
                  QString::fromLatin1(info->name()).replace(u'/', u'_');
        TTestEnvironment::RemoveTree(fFolder);
        fDatabase = std::make_unique<TSeededDatabase>(fFolder);
        fDatabase->AddStandardBookings();
        fOptionsFile = TGlobalOptions::GetInstance()->XMLFileName();
        TGlobalOptions::DestroyInstance();
        // Every test starts from options without a stored window.
        QFile::remove(fOptionsFile);
        fDatabase->WriteOptions();
    }

    void TearDown() override
    {
        StopProgram();
        fDatabase.reset();
        fDisplay.reset();
        if (!fFolder.isEmpty())
            TTestEnvironment::RemoveTree(fFolder);
        if (!fOptionsFile.isEmpty())
            QFile::remove(fOptionsFile);
    }

    // Starts the program and waits until its main window is up and the splash screen gone;
    // the main window's X id, 0 when it never came.
    // pEnvironment is the program's environment before the display is added; the process's own
    // when it is empty.
    quint32 StartProgram(const QStringList& pArguments = {},
                         const QProcessEnvironment& pEnvironment = {})
    {
        QProcessEnvironment environment =
            pEnvironment.isEmpty() ? QProcessEnvironment::systemEnvironment() : pEnvironment;
        environment.insert(QStringLiteral("DISPLAY"), fDisplay->Name());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        // The user ends these runs, not the scripted end of the other program tests.
        environment.remove(QStringLiteral("REMITRA_CLOSE_AFTER_START"));
        environment.insert(QStringLiteral("REMITRA_BUGREPORT_SERVER"),
                           QStringLiteral("127.0.0.1:9"));
        fProgram.setProcessEnvironment(environment);
        StartTiedToTest(fProgram, QStringLiteral(REMITRA_BINARY_DIR "/bin/remitra"), pArguments);
        if (!fProgram.waitForStarted(-1))
            return 0;
        if (!pArguments.isEmpty())
            return WaitForWindowTitled(QStringLiteral("Remitra"));
        // The splash screen bears the program's title as well: the main window is the ordinary
        // window that stays when it has gone.
        const QDeadlineTimer deadline(cStartMs);
        while (!deadline.hasExpired() && fProgram.state() == QProcess::Running)
        {
            const QList<quint32> windows = fDisplay->Windows(fProgram.processId());
            if (windows.size() == 1 && fDisplay->Title(windows.first()) == u"Remitra" &&
                fDisplay->IsNormal(windows.first()))
                return windows.first();
            QThread::msleep(50);
        }
        return 0;
    }

    // The first viewable window of the program with the title; 0 when none came in time.
    quint32 WaitForWindowTitled(const QString& pTitle)
    {
        const QDeadlineTimer deadline(cStartMs);
        while (!deadline.hasExpired() && fProgram.state() == QProcess::Running)
        {
            for (const quint32 window : fDisplay->Windows(fProgram.processId()))
                if (fDisplay->Title(window) == pTitle)
                    return window;
            QThread::msleep(50);
        }
        return 0;
    }

    // Presses the key in the window until pDone holds or the program ends: a window that has just
    // come up takes keys only once it has finished showing.
    bool PressUntil(quint32 pWindow, quint32 pKey, quint16 pModifiers,
                    const std::function<bool()>& pDone)
    {
        const QDeadlineTimer deadline(cStartMs);
        while (!deadline.hasExpired() && fProgram.state() == QProcess::Running)
        {
            fDisplay->PressKey(pWindow, pKey, pModifiers);
            for (int i = 0; i < 10; ++i)
            {
                if (pDone())
                    return true;
                QThread::msleep(50);
            }
        }
        return pDone();
    }

    // Presses the key in the window until the program shows a new window; that window, 0 when
    // none came.
    quint32 PressForNewWindow(quint32 pWindow, quint32 pKey, quint16 pModifiers)
    {
        const QList<quint32> shown = fDisplay->Windows(fProgram.processId());
        quint32 shownNow = 0;
        PressUntil(pWindow, pKey, pModifiers, [&] {
            shownNow = fDisplay->WaitForNewWindow(fProgram.processId(), shown, 0);
            return shownNow != 0;
        });
        return shownNow;
    }

    // Kills the program by its process id when it still runs.
    void StopProgram()
    {
        if (fProgram.state() == QProcess::NotRunning)
            return;
        fProgram.kill();
        fProgram.waitForFinished(5000);
    }

    // Ends the program from the keyboard and waits for it to end.
    bool QuitProgram(quint32 pWindow)
    {
        return PressUntil(pWindow, 'q', TVirtualDisplay::cControl, [this] {
            return fProgram.state() == QProcess::NotRunning || fProgram.waitForFinished(0);
        });
    }

    static mode_t Mode(const QString& pPath)
    {
        struct stat info = {};
        return ::stat(QFile::encodeName(pPath).constData(), &info) == 0 ? info.st_mode & 0777
                                                                        : 01000;
    }

    // What the program wrote and which windows it shows, for a failure's message.
    std::string Output()
    {
        QStringList titles;
        if (fProgram.state() == QProcess::Running)
            for (const quint32 window : fDisplay->Windows(fProgram.processId()))
                titles << fDisplay->Title(window);
        return (QStringLiteral("windows: \"") + titles.join(QStringLiteral("\", \"")) +
                QStringLiteral("\"\n") + QString::fromLocal8Bit(fProgram.readAllStandardError()))
            .toStdString();
    }

    std::unique_ptr<TVirtualDisplay> fDisplay;
    QString fFolder;
    QString fOptionsFile;
    std::unique_ptr<TSeededDatabase> fDatabase;
    QProcess fProgram;
};

// Ctrl+Q triggers the action behind "Datei → Beenden": both are one road out.
TEST_F(ProgramWindowTest, ControlQEndsTheProgram)
{
    const quint32 window = StartProgram();
    ASSERT_NE(window, 0u) << Output();
    ASSERT_TRUE(QuitProgram(window)) << Output();
    EXPECT_EQ(fProgram.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(fProgram.exitCode(), 0) << Output();
}

// "Einstellungen" has its key on every desktop, where the platforms' own key for preferences is
// empty on Linux.
TEST_F(ProgramWindowTest, ControlYOpensTheSettings)
{
    const quint32 window = StartProgram();
    ASSERT_NE(window, 0u) << Output();
    const quint32 settings = PressForNewWindow(window, 'y', TVirtualDisplay::cControl);
    ASSERT_NE(settings, 0u) << Output();
    EXPECT_EQ(fDisplay->Title(settings), QStringLiteral("Remitra - Einstellungen"));
}

// The answer to "Die aktuelle Buchung enthält Fehler. Möchten Sie Remitra wirklich beenden?",
// given by the mnemonic of its button.
struct TCloseAnswer
{
    const char* name;
    quint32 key;
    bool ends;
};

class ProgramCloseQuestionTest : public ProgramWindowTest,
                                 public ::testing::WithParamInterface<TCloseAnswer>
{
};

TEST_P(ProgramCloseQuestionTest, AFaultyBookingAsksBeforeTheProgramEnds)
{
    // The booking the editor shows has an IBAN that cannot be.
    fDatabase->Execute(
        QStringLiteral("UPDATE Buchungen SET EmpfaengerKtoNr = 'DE00123' WHERE Offen = 1"));
    const quint32 window = StartProgram();
    ASSERT_NE(window, 0u) << Output();
    const quint32 question = PressForNewWindow(window, 'q', TVirtualDisplay::cControl);
    ASSERT_NE(question, 0u) << "no question came";
    EXPECT_EQ(fProgram.state(), QProcess::Running);

    ASSERT_TRUE(fDisplay->PressKey(question, GetParam().key, TVirtualDisplay::cAlt));
    if (GetParam().ends)
    {
        ASSERT_TRUE(fProgram.waitForFinished(cEndMs)) << "the program stayed";
        EXPECT_EQ(fProgram.exitCode(), 0) << Output();
        return;
    }
    EXPECT_FALSE(fProgram.waitForFinished(1500)) << Output();
    EXPECT_FALSE(fDisplay->Windows(fProgram.processId()).contains(question));
    EXPECT_TRUE(fDisplay->Windows(fProgram.processId()).contains(window));
}

INSTANTIATE_TEST_SUITE_P(Answers, ProgramCloseQuestionTest,
                         ::testing::Values(TCloseAnswer{"Nein", 'n', false},
                                           TCloseAnswer{"Ja", 'j', true}),
                         [](const auto& pInfo) { return std::string(pInfo.param.name); });

// Where the user leaves the window: moved and resized, or maximised as well.
struct TPlacementCase
{
    const char* name;
    bool maximized;
};

class ProgramPlacementTest : public ProgramWindowTest,
                             public ::testing::WithParamInterface<TPlacementCase>
{
};

TEST_P(ProgramPlacementTest, TheWindowComesBackWhereItWasLeft)
{
    const QRect left(37, 52, 910, 610);
    quint32 window = StartProgram();
    ASSERT_NE(window, 0u) << Output();
    ASSERT_NE(fDisplay->Geometry(window), left);
    ASSERT_TRUE(fDisplay->SetGeometry(window, left));
    if (GetParam().maximized)
    {
        ASSERT_TRUE(fDisplay->Maximize(window));
    }
    ASSERT_TRUE(QuitProgram(window)) << Output();
    // The options hold the user's window, as they hold account names: for the owner only.
    EXPECT_EQ(Mode(fOptionsFile), 0600u);
    // The place the user left is kept, also beneath a maximised window, which returns there.
    QFile options(fOptionsFile);
    ASSERT_TRUE(options.open(QIODevice::ReadOnly));
    const QByteArray text = options.readAll();
    EXPECT_TRUE(text.contains("<Left>37</Left>") && text.contains("<Top>52</Top>"))
        << text.toStdString();

    window = StartProgram();
    ASSERT_NE(window, 0u) << Output();
    EXPECT_EQ(fDisplay->IsMaximized(window), GetParam().maximized);
    if (!GetParam().maximized)
    {
        EXPECT_EQ(fDisplay->Geometry(window), left);
    }
}

INSTANTIATE_TEST_SUITE_P(States, ProgramPlacementTest,
                         ::testing::Values(TPlacementCase{"Normal", false},
                                           TPlacementCase{"Maximized", true}),
                         [](const auto& pInfo) { return std::string(pInfo.param.name); });
// The switch dialect's import, started with the window: the user goes through the import
// wizard, which shows the faulty rows in its error list, and the writes follow only an import
// that ran to the end.
class ProgramLegacyImportTest : public ProgramWindowTest
{
protected:
    void SetUp() override
    {
        ProgramWindowTest::SetUp();
        if (IsSkipped())
            return;
        fCsv = fFolder + QStringLiteral("/import.csv");
        QFile csv(fCsv);
        ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
        // The second row's IBAN cannot be: it is kept as a faulty booking.
        csv.write("Name;IBAN;Betrag;Verwendungszweck\n"
                  "Neumann;DE02120300000000202051;12,50;Beitrag 2027\n"
                  "Fehlerhaft;DE00123;7,00;Beitrag 2027\n");
        csv.close();
        fTarget = fDatabase->OutputFolder() + QStringLiteral("/pay.xml");
    }

    int Imported() const
    {
        try
        {
            return fDatabase
                ->Value(QStringLiteral("SELECT COUNT(*) FROM Buchungen WHERE "
                                       "EmpfaengerName IN ('Neumann', 'Fehlerhaft')"))
                .toInt();
        }
        catch (const std::exception&)
        {
            // The program holds the database while it imports.
            return -1;
        }
    }

    quint32 StartImport()
    {
        const quint32 window =
            StartProgram({QStringLiteral("/TYPE"), QStringLiteral("0"), QStringLiteral("/IMPORT"),
                          fCsv, QStringLiteral("/WRITESEPA"), fTarget});
        if (window == 0)
            return 0;
        return WaitForWindowTitled(QStringLiteral("Remitra Import-Assistent"));
    }

    // Whether the program has ended; QProcess learns of it only when asked to wait.
    bool Ended() { return fProgram.state() == QProcess::NotRunning || fProgram.waitForFinished(0); }

    static constexpr quint32 cReturn = 0xff0d;
    QString fCsv;
    QString fTarget;
};

TEST_F(ProgramLegacyImportTest, TheWizardImportsAndTheWriteFollows)
{
    const quint32 wizard = StartImport();
    ASSERT_NE(wizard, 0u) << Output();
    // Nothing is imported before the user starts it in the wizard.
    EXPECT_EQ(Imported(), 0);
    EXPECT_FALSE(QFile::exists(fTarget));
    // The file has no date column: at its end the import tells that the bookings are due at once.
    const quint32 notice = PressForNewWindow(wizard, 'i', TVirtualDisplay::cAlt);
    ASSERT_NE(notice, 0u) << Output();
    ASSERT_TRUE(PressUntil(notice, cReturn, 0, [this] { return Imported() == 2; })) << Output();
    // The wizard ends, the write follows and says that it leaves the faulty booking open.
    const quint32 refusal = PressForNewWindow(wizard, 'f', TVirtualDisplay::cAlt);
    ASSERT_NE(refusal, 0u) << Output();
    ASSERT_TRUE(PressUntil(refusal, cReturn, 0, [this] { return Ended(); })) << Output();
    // The faulty row stays an open booking of its own; the write leaves it open and says so.
    EXPECT_EQ(fDatabase->Value(QStringLiteral("SELECT Offen FROM Buchungen WHERE EmpfaengerName "
                                              "= 'Fehlerhaft'")),
              QStringLiteral("1"));
    EXPECT_TRUE(QFile::exists(fTarget)) << Output();
    EXPECT_EQ(fProgram.exitCode(), 402 % 256) << Output();
}

TEST_F(ProgramLegacyImportTest, ACancelledWizardWritesNothingAndFails)
{
    const quint32 wizard = StartImport();
    ASSERT_NE(wizard, 0u) << Output();
    ASSERT_TRUE(PressUntil(wizard, TVirtualDisplay::cEscape, 0, [this] { return Ended(); }))
        << Output();
    EXPECT_EQ(fProgram.exitCode(), 1) << Output();
    EXPECT_EQ(Imported(), 0);
    EXPECT_FALSE(QFile::exists(fTarget));
}

// The window's mail export into a folder on a network share "//server/share": the archive is
// read back before it goes to the mail program (a recording stand-in), the SEPA files written
// for it go once it holds them, whatever else lies in the folder stays, and the bookings move to
// the history once.
//
// The share is one of the test's own (TTestShare), whose mount table the program is given in
// REMITRA_MOUNT_TABLE. A path used without the mapping leads into the test folder itself, where
// the export folder does not exist: what is checked or written there fails or shows.
struct TMailRoad
{
    const char* name;
    bool debits;
    // The SEPA files in the archive, each with its number of payments.
    QList<std::pair<QString, int>> files;
};

struct TMailLocale
{
    const char* name;
    const char* locale;
};

void PrintTo(const TMailRoad& pRoad, std::ostream* pStream)
{
    *pStream << pRoad.name;
}

void PrintTo(const TMailLocale& pLocale, std::ostream* pStream)
{
    *pStream << "LANG=" << pLocale.locale;
}

class ProgramMailExportTest
    : public ProgramWindowTest,
      public ::testing::WithParamInterface<std::tuple<TMailRoad, TMailLocale>>
{
protected:
    void SetUp() override
    {
        ProgramWindowTest::SetUp();
        if (IsSkipped())
            return;
        const TTestShare share(fFolder);
        ASSERT_TRUE(share.Error().isEmpty()) << qPrintable(share.Error());
        fMountTable = share.TableFile();
        fLocal = share.Local(QStringLiteral("Ablage"));
        fNetworkFolder = share.Network(QStringLiteral("Ablage/"));
        ASSERT_TRUE(QDir().mkpath(fLocal));
        // A file of the user's own beside the export.
        QFile foreign(fLocal + QStringLiteral("/Notizen.txt"));
        ASSERT_TRUE(foreign.open(QIODevice::WriteOnly));
        foreign.write("Kassenprüfung am Freitag");

        // "Verein" sends its files by mail, packed with a password, to the share; only the
        // bookings of the road stay open, so the editor's booking type chooses that road.
        TDullSettingsaccountData scrambler;
        scrambler.SetEMailPassword(QStringLiteral("geheim"));
        TDatabaseConnection connection(fDatabase->DatabaseFile());
        TQuorSqlQuery::Execute(
            connection.Database(),
            QStringLiteral("UPDATE Kontos SET ExportPath = :path, EMailSend = 1, "
                           "EMailPassword = :password WHERE Konto = 'Verein'"),
            {{QStringLiteral(":path"), fNetworkFolder},
             {QStringLiteral(":password"),
              QString::fromLatin1(scrambler.GetEMailPasswordEncrypted())}});
        TQuorSqlQuery::Execute(connection.Database(),
                               QStringLiteral("DELETE FROM Buchungen WHERE KontoID = 'Verein' AND "
                                              "Lastschrift = :other"),
                               {{QStringLiteral(":other"), Road().debits ? 0 : 1}});
        // All open bookings, not only those due today, are sent; debits go one file per
        // sequence: the one-off and the recurrent debit, two files.
        TGlobalOptions::GetInstance()->SetShowAllBuchungen(true);
        TGlobalOptions::GetInstance()->SetSplitDebitFiles(true);
        fDatabase->WriteOptions();
    }

    static const TMailRoad& Road() { return std::get<0>(GetParam()); }

    // The names in the mounted folder, hidden ones included.
    QStringList LocalEntries() const
    {
        QStringList names = QDir(fLocal).entryList(QDir::Files | QDir::Hidden | QDir::System);
        names.sort();
        return names;
    }

    // The entries of the archive in the mounted folder as name and content, opened with the
    // account's password; a missing or unreadable archive gives a text that says so.
    QList<std::pair<QString, QByteArray>> ArchiveEntries() const
    {
        int error = 0;
        zip_t* zip = zip_open(QFile::encodeName(fLocal + QStringLiteral("/Export.zip")).constData(),
                              ZIP_RDONLY, &error);
        if (!zip)
            return {{QStringLiteral("<no archive>"), QByteArray::number(error)}};
        QList<std::pair<QString, QByteArray>> entries;
        for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i)
        {
            const QString name = QString::fromUtf8(zip_get_name(zip, i, 0));
            QByteArray content("<unreadable>");
            if (zip_file_t* entry = zip_fopen_index_encrypted(zip, i, 0, "geheim"))
            {
                content.clear();
                char buffer[4096];
                for (zip_int64_t read; (read = zip_fread(entry, buffer, sizeof buffer)) > 0;)
                    content.append(buffer, qsizetype(read));
                zip_fclose(entry);
            }
            entries.append({name, content});
        }
        zip_discard(zip);
        return entries;
    }

    QString fMountTable;
    QString fLocal;
    QString fNetworkFolder;
};

TEST_P(ProgramMailExportTest, TheCheckedArchiveGoesByMailAndTheBookingsLeaveOnce)
{
    const TMailProgramStandIn mail(fFolder + QStringLiteral("/bin"));
    // The stand-in's folder is the program's whole PATH: no real mail program can be reached.
    QProcessEnvironment environment =
        LocaleEnvironment(QString::fromLatin1(std::get<1>(GetParam()).locale));
    environment.insert(QStringLiteral("PATH"), fFolder + QStringLiteral("/bin"));
    environment.insert(QStringLiteral("REMITRA_MOUNT_TABLE"), fMountTable);
    environment.insert(QStringLiteral("REMITRA_PRINT_FOLDER"), fFolder + QStringLiteral("/print"));
    // The user starts the program as who they are: nobody elevated it.
    environment.remove(QStringLiteral("SUDO_UID"));
    environment.remove(QStringLiteral("PKEXEC_UID"));
    const quint32 window = StartProgram({}, environment);
    ASSERT_NE(window, 0u) << Output();

    const QList<quint32> shown = fDisplay->Windows(fProgram.processId());
    const quint32 dialog = PressForNewWindow(window, 'w', TVirtualDisplay::cControl);
    ASSERT_NE(dialog, 0u) << Output();
    ASSERT_EQ(fDisplay->Title(dialog), QStringLiteral("SEPA-Datei erstellen (Konto: Verein)"))
        << Output();
    // The default button "OK".
    ASSERT_TRUE(PressUntil(dialog, 0xff0d, 0, [&] {
        return !fDisplay->Windows(fProgram.processId()).contains(dialog);
    })) << Output();
    // Nothing asks or complains on the way to the mail program; only the progress may show.
    QString other;
    const QDeadlineTimer deadline(cHangLimitMs);
    while (!mail.WasRun() && other.isEmpty() && !deadline.hasExpired() &&
           fProgram.state() == QProcess::Running)
    {
        for (const quint32 shownNow : fDisplay->Windows(fProgram.processId()))
            if (!shown.contains(shownNow) &&
                fDisplay->Title(shownNow) != QStringLiteral("SEPA-Datei erstellen..."))
                other = fDisplay->Title(shownNow);
        QThread::msleep(20);
    }
    ASSERT_TRUE(mail.WasRun()) << "shown: \"" << other.toStdString() << "\"\n" << Output();
    ASSERT_TRUE(QuitProgram(window)) << Output();
    EXPECT_EQ(fProgram.exitCode(), 0) << Output();

    // The mail program gets the archive where it can open it: in the mounted folder.
    const QStringList arguments = mail.Arguments();
    const qsizetype attach = arguments.indexOf(QStringLiteral("--attach"));
    ASSERT_GE(attach, 0) << arguments.join(u' ').toStdString();
    EXPECT_EQ(arguments.value(attach + 1), fLocal + QStringLiteral("/Export.zip"));

    QStringList names;
    for (const auto& [name, content] : ArchiveEntries())
    {
        names << name;
        const auto expected = std::find_if(Road().files.begin(), Road().files.end(),
                                           [&](const auto& pFile) { return pFile.first == name; });
        if (expected != Road().files.end())
        {
            EXPECT_TRUE(content.startsWith("<?xml")) << name.toStdString();
            EXPECT_TRUE(content.contains(
                QStringLiteral("<NbOfTxs>%1</NbOfTxs>").arg(expected->second).toUtf8()))
                << content.toStdString();
        }
    }
    QStringList expectedNames;
    for (const auto& file : Road().files)
        expectedNames << file.first;
    names.sort();
    EXPECT_EQ(names, expectedNames);
    // The SEPA files are in the archive only; the user's file is as it was.
    EXPECT_EQ(LocalEntries(),
              QStringList({QStringLiteral("Export.zip"), QStringLiteral("Notizen.txt")}));
    QFile foreign(fLocal + QStringLiteral("/Notizen.txt"));
    ASSERT_TRUE(foreign.open(QIODevice::ReadOnly));
    EXPECT_EQ(foreign.readAll(), QByteArray("Kassenprüfung am Freitag"));
    // Nothing went to the local folder that the network path reads as without the mapping.
    EXPECT_FALSE(QDir(fFolder + QStringLiteral("/Ablage")).exists());
    // The account keeps the folder as the user chose it.
    EXPECT_EQ(fDatabase->Value(QStringLiteral("SELECT ExportPath FROM Kontos WHERE Konto = "
                                              "'Verein'")),
              fNetworkFolder);

    int written = 0;
    for (const auto& file : Road().files)
        written += file.second;
    EXPECT_EQ(fDatabase->OpenCount(QStringLiteral("Verein")), 0);
    EXPECT_EQ(fDatabase->Value(QStringLiteral("SELECT COUNT(*) FROM Buchungen WHERE KontoID = "
                                              "'Verein' AND Offen = 0 AND Ausfuehrungsart = "
                                              "'SEPA-Datei'")),
              QString::number(written));
    EXPECT_EQ(fDatabase->OpenCount(QStringLiteral("Kasse/2")), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Roads, ProgramMailExportTest,
    ::testing::Combine(
        ::testing::Values(TMailRoad{"Transfers", false, {{QStringLiteral("Export.xml"), 3}}},
                          TMailRoad{"SplitDebits",
                                    true,
                                    {{QStringLiteral("Export (Einzel).xml"), 1},
                                     {QStringLiteral("Export (Folge).xml"), 1}}}),
        ::testing::Values(TMailLocale{"NoLang", ""}, TMailLocale{"C", "C"},
                          TMailLocale{"EnUS", "en_US.UTF-8"}, TMailLocale{"DeDE", "de_DE.UTF-8"})),
    [](const auto& pInfo) {
        return std::string(std::get<0>(pInfo.param).name) + '_' + std::get<1>(pInfo.param).name;
    });
} // namespace
