/*
 * Drives TImportStarter end to end against a test database and a host that records the main
 * window's calls. Each test writes a source file into the test home, builds import settings and
 * starts the import. It then checks the rows of Buchungen and Imports, the exit code, the log text
 * and the host's calls. SetUp installs the recording host and fixes the process's separators to
 * comma and dot, and ExpectWindowGivenBack checks that the end step followed a disabled grid and
 * restored those separators. Two parameterised suites reuse the fixture: one feeds bank statement
 * exports in three shapes and checks that incoming money is left out, and the other offers pipes
 * and device links and checks that they are refused before any window call.
 */
#include "files/import/TImportStarter.h"

#include "core/cmdline/TExitCode.h"
#include "core/rtl/FormatSettings.h"
#include "files/import/EImportException.h"
#include "files/import/IImportHost.h"
#include "files/import/IImportSettings.h"
#include "files/import/TImportAccountSwitch.h"
#include "files/import/TImportLib.h"
#include "payments/storage/TStorageDB.h"
#include "platform/spreadsheet/TWorkbook.h"
#include "platform/spreadsheet/TWorksheet.h"
#include "tests/files/import/TransactionImportTestSupport.h"
#include "tests/support/TestEnvironment.h"

#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
// The main window as the import sees it: every call is noted, account switches really happen.
class TRecordingImportHost : public IImportHost
{
public:
    void PostTransaction() override { fCalls << QStringLiteral("PostTransaction"); }
    // Notes the call, then forwards it to TImportAccountSwitch so the account really changes for
    // the import that follows.
    void SwitchAccount(const QString& pAccountName) override
    {
        fCalls << QStringLiteral("SwitchAccount ") + pAccountName;
        TImportAccountSwitch::SwitchAccount(pAccountName);
    }
    void EnableGrid(bool pEnable) override
    {
        fCalls << (pEnable ? QStringLiteral("EnableGrid") : QStringLiteral("DisableGrid"));
    }
    void PostAndDisableBookings() override { fCalls << QStringLiteral("DisableBookings"); }
    void EnableBookings() override { fCalls << QStringLiteral("EnableBookings"); }
    void BuchungenReopen() override { fCalls << QStringLiteral("BuchungenReopen"); }
    void UpdatemandateUI() override { fCalls << QStringLiteral("UpdatemandateUI"); }
    void UpdateRecentlyUsedMenuEntries() override { fCalls << QStringLiteral("UpdateRecent"); }
    // Like SwitchAccount, this notes the call and then really sets the account, so the import
    // reads the account it was given.
    void SetImportAccount(const std::shared_ptr<ICreditorAccountData>& pAccount) override
    {
        fCalls << QStringLiteral("SetImportAccount");
        TImportAccountSwitch::SetImportAccount(pAccount);
    }

    // Call names in order of arrival; ExpectWindowGivenBack and the refusal suite read it.
    QStringList fCalls;
};

// The import recognises these titles on their own, so the tests that use them set no column
// layout, unlike the unknown titles in FailedBeginStillGivesTheWindowBack.
const char* const cWellKnownTitles = "Name;IBAN;Betrag;Datum;Verwendungszweck\r\n";
} // namespace

class ImportStarterTest : public TTransactionImportTest
{
protected:
    void SetUp() override
    {
        TTransactionImportTest::SetUp();
        // Installed before any test body runs, so every window call the import makes lands in
        // fCalls.
        TImportHost::Install(fHost);
        // The system's separator is the German comma; imports bring their own.
        TFormatSettings settings = *FormatSettings();
        settings.DecimalSeparator = u',';
        settings.ThousandSeparator = u'.';
        // The guard sits in an optional so TearDown can end it explicitly; while it lives, the
        // process uses a comma decimal and dot thousands.
        fSystemSettings.emplace(settings);
    }
    void TearDown() override
    {
        // Ended before the base TearDown, so the settings that were in force before this test are
        // back before the base class cleans up.
        fSystemSettings.reset();
        TTransactionImportTest::TearDown();
    }

    // Every call of the end step, after the window was taken out of use.
    void ExpectWindowGivenBack() const
    {
        const QStringList& calls = fHost->fCalls;
        // Only calls from the first DisableGrid onward count, so an end-step call made before the
        // window was taken out of use does not satisfy the check.
        const qsizetype disabled = calls.indexOf(QStringLiteral("DisableGrid"));
        // ASSERT returns only from this helper; the calling test carries on.
        ASSERT_GE(disabled, 0) << calls.join(u',').toStdString();
        const QStringList after = calls.mid(disabled);
        for (const char* call :
             {"EnableBookings", "EnableGrid", "BuchungenReopen", "UpdatemandateUI", "UpdateRecent"})
            EXPECT_TRUE(after.contains(QLatin1String(call))) << call;
        // The import must leave the process's decimal separator as SetUp set it, a comma.
        EXPECT_EQ(u',', FormatSettings()->DecimalSeparator);
    }

    // Each fixture object builds its own host, so every test starts with an empty call list.
    std::shared_ptr<TRecordingImportHost> fHost = std::make_shared<TRecordingImportHost>();
    std::optional<TFormatSettingsGuard> fSystemSettings;
};

TEST_F(ImportStarterTest, StoredLayoutIsReusedForTheSameFileAndForTheNextOfItsKind)
{
    // Titles no import recognises by themselves: the layout has to come from the user once.
    const QByteArray titles = "Mitglied;Bankverbindung;Euro;Faellig;Text\r\n";
    // Worked amount: '1.234,56' with a comma decimal and dot thousands is 123456 cents, as checked
    // below.
    const QString first =
        WriteFile(QStringLiteral("mitglieder.csv"),
                  titles + QStringLiteral(
                               "Jürgen Weiß;DE02120300000000202051;1.234,56;15.01.2027;Beitrag\r\n")
                               .toUtf8());
    auto settings = Settings(ftFile, first);
    // Twenty-four title slots; only slots 0, 2, 4, 5 and 10 get one of the file's titles, and the
    // rest stay empty.
    QStringList columnTitles(24);
    columnTitles[0] = QStringLiteral("Mitglied");
    columnTitles[2] = QStringLiteral("Bankverbindung");
    columnTitles[4] = QStringLiteral("Euro");
    columnTitles[5] = QStringLiteral("Faellig");
    columnTitles[10] = QStringLiteral("Text");
    settings->SetColumnTitles(columnTitles);
    // The first run stores its settings for this path and adds one Imports row.
    ASSERT_TRUE(TImportStarter(settings).StartImport());
    ASSERT_EQ(1, Bookings().size());
    EXPECT_EQ(123456, Bookings()[0].fAmountCents);
    EXPECT_EQ(1, Count(QStringLiteral("Imports")));

    // The same file again, with the settings stored for it and nothing else.
    const QString stored =
        TStorageDB::GetInstance()->GetImportSettingsForFilePathOrDBConnection(first);
    ASSERT_FALSE(stored.isEmpty());
    ASSERT_TRUE(TImportStarter(TImportLib::GetImportSettingsForXMLString(stored)).StartImport());
    EXPECT_EQ(2, Bookings().size());
    // Running with the stored settings adds the booking a second time but no new Imports row.
    EXPECT_EQ(1, Count(QStringLiteral("Imports")));

    // Another file with the same titles and new settings takes the latest layout of its kind.
    const QString second = WriteFile(
        QStringLiteral("neu.csv"),
        titles + QByteArray("Anna Groß;DE80120300000007654321;12,50;03.04.2027;Beitrag\r\n"));
    // Only the path is given; the layout is found through the matching title line, and this run
    // adds the second Imports row.
    ASSERT_TRUE(TImportStarter(Settings(ftFile, second)).StartImport());
    const QList<TStoredBooking> bookings = Bookings();
    ASSERT_EQ(3, bookings.size());
    // '12,50' read with a comma decimal is 1250 cents.
    EXPECT_EQ(1250, bookings[2].fAmountCents);
    EXPECT_EQ("DE80120300000007654321", bookings[2].fIBAN);
    EXPECT_EQ(2, Count(QStringLiteral("Imports")));
    ExpectWindowGivenBack();
}

// The amounts prove their decimal point; the import reads in its own notation, whatever the
// process's settings, and puts those back afterwards.
TEST_F(ImportStarterTest, TableImportReadsWhatItsColumnProvesAndPutsTheSystemsBack)
{
    const QString path = WriteFile(QStringLiteral("punkt.csv"),
                                   QByteArray(cWellKnownTitles) +
                                       "Anna Gross;DE80120300000007654321;12.50;03.04.2027;A\r\n" +
                                       "Bernd Bauer;DE02120300000000202051;7.05;03.04.2027;B\r\n");
    auto settings = Settings(ftFile, path);
    // The settings claim a comma while the amounts use a point; the test expects what the amount
    // column shows to win.
    settings->SetDecimalSeparator(u',');
    settings->SetColumnSeparator(u';');
    {
        TFormatSettings system = *FormatSettings();
        // '#' marks the process's own settings, so any leak of them into the import would show.
        system.DecimalSeparator = u'#';
        const TFormatSettingsGuard guard(system);
        QList<QChar> inForce;
        // The callback notes the separator in force each time it runs; it runs twice here.
        TImportStarter starter(settings, {},
                               [&inForce] { inForce << FormatSettings()->DecimalSeparator; });
        ASSERT_TRUE(starter.StartImport());
        // During the import the settings' comma was in force, not the process's '#', and the
        // guard's '#' is back afterwards.
        EXPECT_EQ((QList<QChar>{u',', u','}), inForce);
        EXPECT_EQ(QChar(u'#'), FormatSettings()->DecimalSeparator);
    }
    // The separator actually found in the data is written back into the settings.
    EXPECT_EQ(QChar(u'.'), settings->GetActualDecimalSeparator());
    const QList<TStoredBooking> bookings = Bookings();
    ASSERT_EQ(2, bookings.size());
    // 12.50 and 7.05 read with a point give 1250 and 705 cents.
    EXPECT_EQ(1250, bookings[0].fAmountCents);
    EXPECT_EQ(705, bookings[1].fAmountCents);
    ExpectWindowGivenBack();
}

// A date the bank cannot keep is moved by the account's correction, and the user is told which
// rows go out later than their source asks; a date that cannot be read is never moved (it stays
// faulty), and a date the bank can keep stays as it is.
TEST_F(ImportStarterTest, RowsMovedToALaterDayAreNamed)
{
    const QString path = WriteFile(QStringLiteral("termine.csv"),
                                   QByteArray(cWellKnownTitles) +
                                       "Anna Gross;DE80120300000007654321;12,50;01.12.2026;A\r\n" +
                                       "Bernd Bauer;DE02120300000000202051;7,05;06.04.2027;B\r\n" +
                                       "Carla Christ;DE02120300000000202051;1,00;32.13.2026;C\r\n" +
                                       "Dora Dach;DE02120300000000202051;2,00;13.12.2026;D\r\n" +
                                       "Emil Eck;DE02120300000000202051;3,00;03.04.2027;E\r\n");
    auto settings = Settings(ftFile, path);
    settings->SetColumnSeparator(u';');
    TLogCapture log;
    ASSERT_TRUE(TImportStarter(settings).StartImport()) << log.Text().toStdString();
    EXPECT_TRUE(log.Text().contains(
        QStringLiteral("\"%1\": Bei 3 Buchung(en) lag das Ausführungsdatum vor dem frühesten Tag, "
                       "an dem die Bank sie ausführen kann, oder auf einem Tag, an dem sie nicht "
                       "ausführt; die automatische Korrektur des Kontos hat es auf den nächsten "
                       "möglichen Tag verschoben: Zeile 2, 5, 6.")
            .arg(path)))
        << log.Text().toStdString();
    // Moved dates are reported, not failed: the exit code stays 0.
    EXPECT_EQ(0, TExitCode::Get());
    QStringList dates;
    for (const TStoredBooking& booking : Bookings())
        dates << booking.fName + u' ' + booking.fDate;
    // All five rows are stored, the unreadable date's row included.
    ASSERT_EQ(5, dates.size()) << dates.join(u',').toStdString();
    // Today is Monday, 14 December 2026; 3 April 2027 is a Saturday.
    EXPECT_GT(dates.at(0), QStringLiteral("Anna Gross 2026-12-13"));
    EXPECT_EQ(QStringLiteral("Bernd Bauer 2027-04-06"), dates.at(1));
    EXPECT_GT(dates.at(3), QStringLiteral("Dora Dach 2026-12-13"));
    // A date on a day the bank does not execute moves to the next day it does, checked here
    // exactly.
    EXPECT_EQ(QStringLiteral("Emil Eck 2027-04-05"), dates.at(4));
}

TEST_F(ImportStarterTest, DebitTableIntoAnAccountWithoutDebitsEndsWith303AndGivesEverythingBack)
{
    // An account that takes no debits, so a debit import into it must be refused.
    UseAccount(QStringLiteral("Ohne Lastschriften"));
    const QString path =
        WriteFile(QStringLiteral("lastschriften.csv"),
                  QByteArray(cWellKnownTitles) +
                      "Anna Gross;DE80120300000007654321;12.50;03.04.2027;Beitrag\r\n");
    auto settings = Settings(ftFile, path);
    settings->SetBookingType(btDebit);
    settings->SetDecimalSeparator(u'.');
    TImportStarter starter(settings);
    // The refusal makes StartImport return false, sets exit code 303 and stores no booking, yet
    // the end step still runs.
    EXPECT_FALSE(starter.StartImport());
    EXPECT_EQ(303, TExitCode::Get());
    EXPECT_TRUE(
        starter.ErrorMessage().startsWith("Das ausgewählte Konto ist nicht für Lastschriften"));
    EXPECT_EQ(0, Count(QStringLiteral("Buchungen")));
    ExpectWindowGivenBack();
}

TEST_F(ImportStarterTest, FailedBeginStillGivesTheWindowBack)
{
    // Nothing to recognise and no layout stored before.
    const QString path =
        WriteFile(QStringLiteral("unbekannt.csv"), "Spalte1;Spalte2\r\nAnna;12,50\r\n");
    auto settings = Settings(ftFile, path);
    settings->SetDecimalSeparator(u'.');
    // The start fails because no column can be placed, and ExpectWindowGivenBack shows the end
    // step ran anyway.
    EXPECT_FALSE(TImportStarter(settings).StartImport());
    EXPECT_EQ(0, Count(QStringLiteral("Buchungen")));
    ExpectWindowGivenBack();
}

TEST_F(ImportStarterTest, CancelInTheSecondOfThreeFilesKeepsWhatWasReadAndStartsNoMore)
{
    REMITRA_REQUIRE_TESTDATA(QStringLiteral("sepa-samples/sepaking_pain.001.001.03.xml"));
    QFile sample(TTestEnvironment::TestDataDir() +
                 QStringLiteral("/sepa-samples/sepaking_pain.001.001.03.xml"));
    ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
    const QByteArray content = sample.readAll();
    // The middle name holds a semicolon and a space, so the joined path list must come back
    // unchanged with such a name in it.
    const QStringList files{WriteFile(QStringLiteral("eins.xml"), content),
                            WriteFile(QStringLiteral("zwei; drei.xml"), content),
                            WriteFile(QStringLiteral("vier.xml"), content)};
    auto settings = Settings(ftSEPA, QString());
    settings->SetFilePaths(files);
    // Kept to prove the import leaves the settings' path list as it found it.
    const QString joined = settings->GetFilePath();

    int steps = 0;
    int errorLists = 0;
    // The progress callback counts steps, the cancel check answers true from the fourth step on,
    // and the error callback counts the error lists it receives, each expected to be non-empty.
    TImportStarter starter(
        settings, {}, [&steps] { ++steps; }, [&steps] { return steps >= 4; },
        [&errorLists](const TImportErrors& pErrors) {
            ++errorLists;
            EXPECT_FALSE(pErrors.IsEmpty());
        });
    // A start that was cancelled still returns true, keeping what was read.
    EXPECT_TRUE(starter.StartImport());
    // Two orders of the first file, the first of the second; the cancel came before the next.
    EXPECT_EQ(3, Bookings().size());
    // Two non-empty error lists arrive before the cancel stops the run.
    EXPECT_EQ(2, errorLists);
    EXPECT_EQ(joined, settings->GetFilePath());
    // All files of one start share a single Imports row.
    EXPECT_EQ(1, Count(QStringLiteral("Imports")));
}

TEST_F(ImportStarterTest, UnknownFileKindFailsWithoutImporting)
{
    const QString path = WriteFile(QStringLiteral("bild.png"), "\x89PNG\r\n");
    // CreateImporter throws for a kind it cannot read; StartImport returns false instead of
    // throwing, and the end step still runs.
    EXPECT_THROW(TImportStarter::CreateImporter(Settings(ftFile, path)),
                 EImportPredictableException);
    EXPECT_FALSE(TImportStarter(Settings(ftFile, path)).StartImport());
    EXPECT_EQ(0, Count(QStringLiteral("Buchungen")));
    ExpectWindowGivenBack();
}

TEST_F(ImportStarterTest, MissingSheetIsNamedAndTheNextStartTakesTheFirstSheet)
{
    const QString path = TTestEnvironment::Home() + QStringLiteral("/zahlungen.xlsx");
    TWorkbook book;
    book.SetFileName(path);
    book.SetFileVersion(xvExcel2007);
    // A workbook with a single sheet named Zahlungen, a title row and one data row; the settings
    // ask for a sheet it lacks.
    TWorksheet& sheet = book.Insert(0, QStringLiteral("Zahlungen"));
    const QStringList titles{"Name", "IBAN", "Betrag", "Datum", "Verwendungszweck"};
    const QStringList row{"Anna Groß", "DE80120300000007654321", "12,50", "03.04.2027", "Beitrag"};
    for (int column = 0; column < titles.size(); ++column)
    {
        sheet.SetText(column, 0, titles.at(column));
        sheet.SetText(column, 1, row.at(column));
    }
    book.Write();

    auto settings = Settings(ftFile, path);
    settings->SetTableName(QStringLiteral("Vorjahr"));
    TImportStarter starter(settings);
    EXPECT_FALSE(starter.StartImport());
    EXPECT_TRUE(starter.ErrorMessage().startsWith("Die Tabelle \"Vorjahr\" wurde nicht gefunden."))
        << starter.ErrorMessage().toStdString();
    // The failed start clears the missing sheet's name, so the next start is not bound to it.
    EXPECT_EQ("", settings->GetTableName());
    // A missing sheet ends with exit code 204 and no stored booking.
    EXPECT_EQ(204, TExitCode::Get());
    EXPECT_EQ(0, Count(QStringLiteral("Buchungen")));

    // The same starter runs again and, with no sheet named, takes the first one and records its
    // name in the settings.
    EXPECT_TRUE(starter.StartImport());
    ASSERT_EQ(1, Bookings().size());
    EXPECT_EQ(1250, Bookings()[0].fAmountCents);
    EXPECT_EQ("Zahlungen", settings->GetTableName());
}

// A bank's export of account movements imported as transfers: the money that went out may be paid
// again, the money that came in is never paid back to whoever paid it; it is left out and counted.
// The own account's column is never the payee's.
enum TStatementSource : quint8
{
    // The file as it is, its columns recognised by their titles.
    ssCsv,
    // The file, its columns mapped by stored titles as a settings file gives them.
    ssStoredTitles,
    // The file's cells in a workbook, the amounts as typed numbers.
    ssWorkbook
};

// One row of the statement suite; Name also becomes the test's name.
struct TStatementCase
{
    const char* Name;
    // A file of tests/data/import, or the text of one.
    const char* File;
    TStatementSource Source;
    // Stored bookings: name|IBAN|amount in cents|date.
    QStringList Stored;
    // What the import's messages say of the money that came in; empty: nothing.
    const char* Incoming;
};

class ImportStarterStatementTest : public ImportStarterTest,
                                   public ::testing::WithParamInterface<TStatementCase>
{
};

TEST_P(ImportStarterStatementTest, MoneyThatCameInIsNeverPaid)
{
    const TStatementCase& tc = GetParam();
    QString path = QString::fromUtf8(tc.File);
    // A value that does not end in .csv is file text and is written to liste.csv; otherwise it
    // names a file in tests/data/import.
    if (!path.endsWith(QLatin1String(".csv")))
        path = WriteFile(QStringLiteral("liste.csv"), QByteArray(tc.File));
    else
        path = QStringLiteral(REMITRA_SOURCE_DIR "/tests/data/import/") + path;
    auto settings = Settings(ftFile, path);
    if (tc.Source == ssStoredTitles)
    {
        // Titles placed by slot as a stored settings file gives them, so columns are mapped
        // without recognition.
        QStringList titles(24);
        titles[0] = QStringLiteral("Empfänger/Zahlungspflichtiger");
        titles[2] = QStringLiteral("Kontonummer/IBAN");
        titles[3] = QStringLiteral("BIC");
        titles[4] = QStringLiteral("Umsatz");
        titles[5] = QStringLiteral("Valutadatum");
        titles[10] = QStringLiteral("Vorgang/Verwendungszweck");
        settings->SetColumnTitles(titles);
        settings->SetColumnSeparator(u';');
    }
    if (tc.Source == ssWorkbook)
    {
        // Rebuilds the CSV as a workbook sheet: every cell is text except column 8 of the data
        // rows, which becomes a typed number.
        QFile csv(path);
        ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
        const QStringList lines =
            QString::fromUtf8(csv.readAll()).split(QStringLiteral("\n"), Qt::SkipEmptyParts);
        path = TTestEnvironment::Home() + QStringLiteral("/umsaetze.xlsx");
        TWorkbook book;
        book.SetFileName(path);
        book.SetFileVersion(xvExcel2007);
        TWorksheet& sheet = book.Insert(0, QStringLiteral("Umsätze"));
        for (int row = 0; row < lines.size(); ++row)
        {
            const QStringList cells = lines.at(row).trimmed().split(u';');
            for (int column = 0; column < cells.size(); ++column)
            {
                const QString cell = cells.at(column);
                if (row > 0 && column == 8)
                    sheet.SetNumber(column, row,
                                    QString(cell).remove(u'.').replace(u',', u'.').toDouble());
                else
                    sheet.SetText(column, row, cell);
            }
        }
        book.Write();
        // Fresh settings for the workbook path replace those made for the CSV.
        settings = Settings(ftFile, path);
    }
    TLogCapture log;
    ASSERT_TRUE(TImportStarter(settings).StartImport()) << log.Text().toStdString();
    QStringList stored;
    for (const TStoredBooking& booking : Bookings())
        stored << QStringLiteral("%1|%2|%3|%4")
                      .arg(booking.fName, booking.fIBAN)
                      .arg(booking.fAmountCents)
                      .arg(booking.fDate);
    // The stored rows must match exactly and in their stored order.
    EXPECT_EQ(tc.Stored, stored);
    EXPECT_EQ(0, TExitCode::Get());
    // An empty Incoming means no message about incoming money may appear at all.
    if (*tc.Incoming)
        EXPECT_TRUE(log.Text().contains(QString::fromUtf8(tc.Incoming)))
            << log.Text().toStdString();
    else
        EXPECT_FALSE(log.Text().contains(QStringLiteral("Geldeingängen")))
            << log.Text().toStdString();
}

// Every expected booking carries this same IBAN.
#define PAYEE "DE02120300000000202051"
// The lambda names each test after its case's Name.
INSTANTIATE_TEST_SUITE_P(
    Exports, ImportStarterStatementTest,
    ::testing::Values(
        TStatementCase{"SignedAmountsOfCsvCamt",
                       "umsaetze-csv-camt.csv",
                       ssCsv,
                       {"Hausverwaltung Huber|" PAYEE "|85000|2027-01-15",
                        "Stadtwerke|" PAYEE "|102050|2027-02-01"},
                       "3 Zeile(n) mit Geldeingängen (Gutschrift, Haben) sind keine Zahlungen und "
                       "wurden nicht übernommen: Zeile 2, 4, 6."},
        TStatementCase{"DebitCreditMark",
                       "umsaetze-soll-haben.csv",
                       ssCsv,
                       {"Hausverwaltung Huber|" PAYEE "|85000|2027-01-15",
                        "Stadtwerke|" PAYEE "|102050|2027-02-01",
                        "Mueller GmbH|" PAYEE "|1250|2027-02-03"},
                       "3 Zeile(n) mit Geldeingängen (Gutschrift, Haben) sind keine Zahlungen und "
                       "wurden nicht übernommen: Zeile 2, 4, 6."},
        TStatementCase{"DebitCreditMarkWithStoredTitles",
                       "umsaetze-soll-haben.csv",
                       ssStoredTitles,
                       {"Hausverwaltung Huber|" PAYEE "|85000|2027-01-15",
                        "Stadtwerke|" PAYEE "|102050|2027-02-01",
                        "Mueller GmbH|" PAYEE "|1250|2027-02-03"},
                       "Zeile 2, 4, 6."},
        TStatementCase{"DebitCreditMarkInAWorkbook",
                       "umsaetze-soll-haben.csv",
                       ssWorkbook,
                       {"Hausverwaltung Huber|" PAYEE "|85000|2027-01-15",
                        "Stadtwerke|" PAYEE "|102050|2027-02-01",
                        "Mueller GmbH|" PAYEE "|1250|2027-02-03"},
                       "Zeile 2, 4, 6."},
        // A list of payments with one date is no statement: its amounts are what is to be paid,
        // and a negative one stays a fault of its booking.
        TStatementCase{"PaymentListWithABookingDate",
                       "Name;IBAN;Betrag;Buchungsdatum;Verwendungszweck\r\n"
                       "Weber;" PAYEE ";12,50;15.01.2027;Spende\r\n"
                       "Huber;" PAYEE ";-5,00;15.01.2027;Beitrag\r\n",
                       ssCsv,
                       {"Weber|" PAYEE "|1250|2027-01-15", "Huber|" PAYEE "|0|2027-01-15"},
                       ""}),
    [](const auto& pInfo) { return std::string(pInfo.param.Name); });
#undef PAYEE

namespace
{
// One source of the refusal suite; kind is the phrase the failure reason must contain.
struct TIrregularSourceCase
{
    const char* name;
    TFileType fileType;
    const char* fileName;
    // A pipe no one writes to, else a symbolic link to /dev/zero.
    bool pipe;
    const char* kind;
};

class IrregularSource : public ImportStarterTest,
                        public ::testing::WithParamInterface<TIrregularSourceCase>
{
};
} // namespace

// A pipe would hold the import at its opening until someone writes to it, and a device never
// ends: every kind of source refuses them before opening them.
TEST_P(IrregularSource, IsRefusedBeforeItIsOpened)
{
    const TIrregularSourceCase& tc = GetParam();
    const QString path = TTestEnvironment::Home() + u'/' + QString::fromLatin1(tc.fileName);
    // Clears anything left at the path so that mkfifo or the link can create it.
    QFile::remove(path);
    if (tc.pipe)
        ASSERT_EQ(0, ::mkfifo(QFile::encodeName(path).constData(), 0600));
    else
        ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path));
    TImportStarter starter(Settings(tc.fileType, path));
    EXPECT_FALSE(starter.StartImport());
    // A refused source ends with exit code 201 and a failure reason naming what kind of file it
    // is.
    EXPECT_EQ(201, TExitCode::Get());
    EXPECT_TRUE(starter.FailureReason().contains(QString::fromUtf8(tc.kind) +
                                                 QStringLiteral(", keine gewöhnliche Datei")))
        << starter.FailureReason().toStdString();
    EXPECT_EQ(0, Count(QStringLiteral("Buchungen")));
    // Refused before the window was taken out of use.
    EXPECT_EQ(QStringList(), fHost->fCalls);
    // Removed so the pipe or link does not linger in the test home.
    QFile::remove(path);
}

// Each import type, and for ftFile several extensions, meets a pipe or a device link, and every
// one is expected to be refused the same way.
INSTANTIATE_TEST_SUITE_P(
    EveryKind, IrregularSource,
    ::testing::Values(
        TIrregularSourceCase{"CSVPipe", ftFile, "pipe.csv", true, "eine Pipe (FIFO)"},
        TIrregularSourceCase{"CSVDevice", ftFile, "zero.csv", false, "ein Gerät"},
        TIrregularSourceCase{"WorkbookPipe", ftFile, "pipe.xlsx", true, "eine Pipe (FIFO)"},
        TIrregularSourceCase{"OldWorkbookDevice", ftFile, "zero.xls", false, "ein Gerät"},
        TIrregularSourceCase{"AccessPipe", ftFile, "pipe.mdb", true, "eine Pipe (FIFO)"},
        TIrregularSourceCase{"DTAPipe", ftDTA, "pipe.txt", true, "eine Pipe (FIFO)"},
        TIrregularSourceCase{"SEPAPipe", ftSEPA, "pipe.xml", true, "eine Pipe (FIFO)"},
        TIrregularSourceCase{"SEPADevice", ftSEPA, "zero.xml", false, "ein Gerät"}),
    [](const ::testing::TestParamInfo<TIrregularSourceCase>& pInfo) {
        return std::string(pInfo.param.name);
    });
