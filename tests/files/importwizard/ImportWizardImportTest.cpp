// Imports through the wizard, answered as a user would: every kind of source lands its bookings,
// faults show in the error list, a cancelled run leaves the database as it was, and the settings
// can be saved as XML.
#include "files/import/IImportSettings.h"
#include "files/import/TImportErrors.h"
#include "files/import/TImportLib.h"
#include "files/importwizard/TAccountFrames.h"
#include "files/importwizard/TColumnSelectionFrame.h"
#include "files/importwizard/TProgressFrames.h"
#include "files/importwizard/TSourceFrames.h"
#include "files/importwizard/TTableFrames.h"
#include "files/importwizard/TWizardControl.h"
#include "files/ui/ErrorTexts.h"
#include "files/ui/TErrorListFrame.h"
#include "tests/files/importwizard/ImportWizardTestSupport.h"
#include "tests/support/TestEnvironment.h"
#include "ui/progress/TProgressPanel.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimer>

#include <gtest/gtest.h>

namespace
{
// Fixture for full runs: the tests open the wizard, choose files, walk to the import page with
// WalkToImport and start the run with RunImport.
class ImportWizardImportTest : public TImportWizardTest
{
protected:
    // Picks the table on "Tabelle" and maps the columns on "Spalten" (field -> source column).
    static std::function<void(const QString&)>
    Answers(TImportWizardUI& pWizard, const QString& pTable, const QMap<int, int>& pColumns)
    {
        // Called by WalkToImport with each page's caption. pWizard is captured by reference, so
        // the wizard must outlive the callback. The table name and column map are copied.
        return [&pWizard, pTable, pColumns](const QString& pCaption) {
            if (pCaption == QLatin1String("Tabelle") && !pTable.isEmpty())
            {
                QListWidget* tables = pWizard.TableSelectionFrame()->Tables_ListBox;
                // Qt::MatchFixedString matches case-insensitively, so "customers" finds the table
                // whatever its case. The Access test compares table names in lower case for the
                // same reason.
                const auto found = tables->findItems(pTable, Qt::MatchFixedString);
                // The ASSERT returns from the lambda only, so a failure here ends this callback,
                // not the walk.
                ASSERT_EQ(1, found.size()) << pTable.toStdString();
                tables->setCurrentItem(found.first());
                // Setting the current item alone does not load the table. The click handler is
                // called as a click on the list would call it.
                pWizard.TableSelectionFrame()->Tables_ListBoxClick();
            }
            if (pCaption == QLatin1String("Spalten") && !pColumns.isEmpty())
                for (auto it = pColumns.begin(); it != pColumns.end(); ++it)
                    pWizard.ColumnSelectionFrame()->ComboBox(it.key())->setCurrentIndex(it.value() +
                                                                                        2);
        };
    }
};

// The CSV fixture must land three transfers in the current account "Verein". Amounts are in cents,
// so 1250 is 12,50.
TEST_F(ImportWizardImportTest, CsvFixtureLandsItsTransfersWithProgress)
{
    auto wizard = Open(ftFile);
    ChooseFiles(*wizard, ftFile, {Fixture(QStringLiteral("mitglieder.csv"))});
    WalkToImport(*wizard);
    ASSERT_TRUE(RunImport(*wizard));

    const QList<TStoredBooking> bookings = Bookings();
    ASSERT_EQ(3, bookings.size());
    EXPECT_EQ("Verein", bookings[0].fAccount);
    EXPECT_EQ("Anna Gross", bookings[0].fName);
    EXPECT_EQ(1250, bookings[0].fAmountCents);
    EXPECT_EQ(123456, bookings[1].fAmountCents);
    EXPECT_EQ("DE12500105170648489890", bookings[2].fIBAN);
    // Done: Back and Cancel are off, Next closes the window.
    EXPECT_FALSE(wizard->Wizard()->BackButton()->isEnabled());
    EXPECT_FALSE(wizard->Wizard()->CancelButton()->isEnabled());
    // Shown first so that isVisible turning false proves the final Next closed the window.
    wizard->show();
    wizard->Wizard()->Next();
    EXPECT_FALSE(wizard->isVisible());
    EXPECT_EQ(QDialog::Accepted, wizard->result());
}

// The workbook holds two sheets. Answers picks the second, and the test checks the choice both in
// the settings and in the single booking that lands.
TEST_F(ImportWizardImportTest, WorkbookImportsTheChosenSheet)
{
    const QString path = Workbook(QStringLiteral("zahlungen.xlsx"),
                                  {QStringLiteral("Zahlungen"), QStringLiteral("Archiv")});
    auto wizard = Open(ftFile);
    ChooseFiles(*wizard, ftFile, {path});
    WalkToImport(*wizard, Answers(*wizard, QStringLiteral("Archiv"), {}));
    EXPECT_EQ("Archiv", wizard->Settings()->GetTableName());
    ASSERT_TRUE(RunImport(*wizard));
    ASSERT_EQ(1, Bookings().size());
    EXPECT_EQ(1250, Bookings()[0].fAmountCents);
}

// The reference files of the shared test data, imported into the current account.
struct TReferenceCase
{
    const char* Name;
    TFileType FileType;
    const char* File;
    // Expected number of stored bookings after the run.
    int Bookings;
    // Expected both from DTAorSEPAFilesContainDebits and as fDebit on every stored booking.
    bool Debits;
    const char* MandatePage; // a page the debits bring; empty: none
};

class ImportWizardReferenceFile : public ImportWizardImportTest,
                                  public ::testing::WithParamInterface<TReferenceCase>
{
};

TEST_P(ImportWizardReferenceFile, LandsItsBookingsInTheCurrentAccount)
{
    const TReferenceCase& row = GetParam();
    REMITRA_REQUIRE_TESTDATA(QString::fromLatin1(row.File));
    auto wizard = Open(row.FileType);
    ChooseFiles(*wizard, row.FileType, {TestData(QString::fromLatin1(row.File))});
    const QStringList pages = WalkToImport(*wizard);
    EXPECT_EQ(row.Debits, wizard->DTAorSEPAFilesContainDebits());
    // The first character is tested, so an empty MandatePage skips the page check.
    if (*row.MandatePage)
    {
        EXPECT_TRUE(pages.contains(QString::fromUtf8(row.MandatePage)))
            << pages.join(u',').toStdString();
    }
    // These sources bring their own fields, so no column mapping page may appear.
    EXPECT_FALSE(pages.contains(QStringLiteral("Spalten")));
    // On failure the progress frame's error text is printed with the assertion.
    ASSERT_TRUE(RunImport(*wizard)) << wizard->ProgressFrame()->Error_Label->text().toStdString();
    const QList<TStoredBooking> bookings = Bookings();
    ASSERT_EQ(row.Bookings, bookings.size());
    for (const TStoredBooking& booking : bookings)
    {
        EXPECT_EQ("Verein", booking.fAccount);
        EXPECT_EQ(row.Debits, booking.fDebit);
    }
}

INSTANTIATE_TEST_SUITE_P(
    SharedTestData, ImportWizardReferenceFile,
    ::testing::Values(TReferenceCase{"SEPATransfers", ftSEPA,
                                     "sepa-samples/sepaking_pain.001.001.03.xml", 2, false, ""},
                      TReferenceCase{"SEPADebits", ftSEPA,
                                     "sepa-samples/sepaking_pain.008.003.02.xml", 2, true,
                                     "Mandatsoptionen"},
                      TReferenceCase{"DTAUSDebit", ftDTA,
                                     "dtaus/jdtaus_dtaus0_valid_header_checksum_and_transaction", 1,
                                     true, "Mandatsreferenz"}),
    [](const auto& pInfo) { return std::string(pInfo.param.Name); });

// Access files: the table is chosen and two columns are mapped by hand.
struct TAccessCase
{
    const char* Name;
    const char* File;
    const char* Table;
    // Source column mapped to field 0 by Answers.
    int NameColumn;
    // Source column mapped to field 10 by Answers.
    int PurposeColumn;
    const char* FirstName;
    // The expectation for whether the "Tabelle" page appears at all. With one table, the wizard
    // skips the page and the table's name is still checked.
    bool TablePage; // the file holds more than one table
};

class ImportWizardAccessFile : public ImportWizardImportTest,
                               public ::testing::WithParamInterface<TAccessCase>
{
};

TEST_P(ImportWizardAccessFile, LandsOneBookingPerRecordOfTheChosenTable)
{
    const TAccessCase& row = GetParam();
    REMITRA_REQUIRE_TESTDATA(QStringLiteral("access/") + row.File);
    auto wizard = Open(ftFile);
    ChooseFiles(*wizard, ftFile, {TestData(QStringLiteral("access/") + row.File)});
    const QStringList pages =
        WalkToImport(*wizard, Answers(*wizard, QString::fromUtf8(row.Table),
                                      {{0, row.NameColumn}, {10, row.PurposeColumn}}));
    EXPECT_EQ(row.TablePage, pages.contains(QStringLiteral("Tabelle")));
    EXPECT_EQ(QString::fromUtf8(row.Table).toLower(), wizard->Settings()->GetTableName().toLower());
    // A database-like source has no start row page.
    EXPECT_FALSE(pages.contains(QStringLiteral("Startzeile")));
    ASSERT_TRUE(RunImport(*wizard));
    const QList<TStoredBooking> bookings = Bookings();
    ASSERT_FALSE(bookings.isEmpty());
    EXPECT_EQ(QString::fromUtf8(row.FirstName), bookings.first().fName);
    // Without account and amount every booking is faulty, and the list says so.
    EXPECT_TRUE(wizard->ErrorListFrame()->isVisibleTo(wizard.get()));
    EXPECT_GT(wizard->ErrorListFrame()->Count(), 0);
    // The file was opened under the access/ directory, but the list names only the file itself.
    EXPECT_EQ(QString::fromUtf8(row.File), wizard->ErrorListFrame()->FileName());
}

INSTANTIATE_TEST_SUITE_P(SharedTestData, ImportWizardAccessFile,
                         ::testing::Values(TAccessCase{"Northwind", "nwind.mdb", "customers", 2, 5,
                                                       "Maria Anders", true},
                                           TAccessCase{"Accdb", "ASampleDatabase.accdb",
                                                       "Asset Items", 4, 2, "Computer", false}),
                         [](const auto& pInfo) { return std::string(pInfo.param.Name); });

// Two DTA debit files of the same ordering account, which is not yet stored. The account is taken
// from the files, the "Konto einrichten" page gets a creditor ID, and the run must add exactly one
// account for both files. The test expects its name upper-cased.
TEST_F(ImportWizardImportTest, DTAFilesOfANewOrderingAccountCreateItAsSEPACreditor)
{
    const QStringList files{
        DTADebitFile(QStringLiteral("eins.txt"), 50010517, 648489890, QStringLiteral("Tennisclub")),
        DTADebitFile(QStringLiteral("zwei.txt"), 50010517, 648489890,
                     QStringLiteral("Tennisclub"))};
    const int accountsBefore = Count(QStringLiteral("Kontos"));
    auto wizard = Open(ftDTA);
    ChooseFiles(*wizard, ftDTA, files);
    wizard->AccountSelectionFrame()->UseAccountFromImportFile_RadioButton->click();
    ASSERT_EQ("Konto einrichten", Next(*wizard));
    // The account frame is looked up for the page now active, the one Next just reached.
    wizard->AccountFromDTAFileFrame(wizard->ActivePage())->CreditorID_Edit->setText(Creditor());
    const QStringList pages = WalkToImport(*wizard);
    EXPECT_TRUE(pages.contains(QStringLiteral("Mandatsreferenz")))
        << pages.join(u',').toStdString();
    ASSERT_TRUE(RunImport(*wizard)) << wizard->ProgressFrame()->Error_Label->text().toStdString();

    const QList<TStoredBooking> bookings = Bookings();
    ASSERT_EQ(2, bookings.size());
    EXPECT_EQ("TENNISCLUB", bookings[0].fAccount);
    EXPECT_EQ(bookings[0].fAccount, bookings[1].fAccount) << "one account for both files";
    EXPECT_TRUE(bookings[0].fDebit);
    EXPECT_EQ(accountsBefore + 1, Count(QStringLiteral("Kontos")));
}

// A SQLite source is written under its own connection name before the wizard opens it. The inner
// scope destroys the QSqlDatabase object before removeDatabase, because Qt warns if a connection
// is still in use when it is removed.
TEST_F(ImportWizardImportTest, DatabaseConnectionIsTestedAndItsTableImported)
{
    const QString file = TTestEnvironment::Home() + QStringLiteral("/quelle.db");
    {
        QSqlDatabase source =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("wizard-source"));
        source.setDatabaseName(file);
        ASSERT_TRUE(source.open());
        QSqlQuery query(source);
        ASSERT_TRUE(query.exec(QStringLiteral(
            "CREATE TABLE Zahlungen (Name TEXT, IBAN TEXT, Betrag TEXT, Verwendungszweck TEXT)")));
        ASSERT_TRUE(query.exec(QStringLiteral(
            "INSERT INTO Zahlungen VALUES ('Anna Groß', 'DE80120300000007654321', '12,50', "
            "'Beitrag')")));
        source.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("wizard-source"));

    auto wizard = Open(ftFile);
    wizard->FileTypeFrame()->Database_RadioButton->click();
    ASSERT_EQ("DB-Verbindung", Next(*wizard));
    TDBConnectionFrame* connection = wizard->DBConnectionFrame();
    // Next stays off until a connection has succeeded.
    EXPECT_FALSE(NextEnabled(*wizard));
    // The select button takes its connection string from EditConnection. This first string names a
    // path that does not exist, so the attempt fails and Next stays off.
    connection->EditConnection = [](const QString&, QWidget*) {
        return QStringLiteral("Provider=QSQLITE;Data Source=/nicht/da/quelle.db");
    };
    connection->DBConnectionSelect_Button->click();
    EXPECT_FALSE(NextEnabled(*wizard));
    EXPECT_EQ("Fehler beim Verbindungsaufbau zur Quelldatenbank.", connection->Error_Label->text());

    const QString good = QStringLiteral("Provider=QSQLITE;Data Source=") + file;
    connection->EditConnection = [good](const QString&, QWidget*) { return good; };
    connection->DBConnectionSelect_Button->click();
    EXPECT_TRUE(NextEnabled(*wizard));
    EXPECT_EQ(good, wizard->Settings()->GetDBConnection());
    // Leaves the connection page. With one table in the source, the walk skips "Tabelle" and the
    // settings name "Zahlungen".
    Next(*wizard);
    const QStringList pages = WalkToImport(*wizard);
    EXPECT_FALSE(pages.contains(QStringLiteral("Tabelle")));
    EXPECT_EQ("Zahlungen", wizard->Settings()->GetTableName());
    ASSERT_TRUE(RunImport(*wizard)) << wizard->ProgressFrame()->Error_Label->text().toStdString();
    ASSERT_EQ(1, Bookings().size());
    EXPECT_EQ(1250, Bookings()[0].fAmountCents);
}

TEST_F(ImportWizardImportTest, PersistSecurityInfoFalseIsRefusedBeforeConnecting)
{
    auto wizard = Open(ftDBConnection);
    // Jumps straight to the connection page without walking the earlier pages.
    wizard->SetActivePage(wizard->DBConnection_JvWizardInteriorPage);
    TDBConnectionFrame* connection = wizard->DBConnectionFrame();
    connection->EditConnection = [](const QString&, QWidget*) {
        return QStringLiteral("Provider=QSQLITE;Data Source=/tmp/x.db;Persist Security Info=False");
    };
    connection->DBConnectionSelect_Button->click();
    EXPECT_FALSE(connection->ConnectionSucceeded());
    // The string is refused before any attempt to connect. The error names the dialog option, and
    // the source label keeps its "not set up" text.
    EXPECT_TRUE(connection->Error_Label->text().startsWith(
        QStringLiteral("Bitte setzen Sie im Datenbank-Verbindungsdialog die Option 'Kennwort "
                       "speichern zulassen'")));
    EXPECT_EQ("Datenquelle: Noch nicht eingerichtet", connection->DBConnection_Label->text());
}

// One row that the run must list as faulty. Once the list shows, the progress frame is hidden, and
// the copied text must contain the row's IBAN.
TEST_F(ImportWizardImportTest, FaultyRowsAreListedAndCanBeCopied)
{
    const QString path =
        WriteFile(QStringLiteral("fehler.csv"),
                  QStringLiteral("Name;IBAN;Betrag;Datum;Verwendungszweck\r\n"
                                 "Anna Groß;DE80120300000007654322;12,50;03.04.2027;Beitrag\r\n")
                      .toUtf8());
    auto wizard = Open(ftFile);
    ChooseFiles(*wizard, ftFile, {path});
    WalkToImport(*wizard);
    ASSERT_TRUE(RunImport(*wizard));
    TErrorListFrame* errors = wizard->ErrorListFrame();
    EXPECT_TRUE(errors->isVisibleTo(wizard.get()));
    EXPECT_FALSE(wizard->ProgressFrame()->isVisibleTo(wizard.get()));
    ASSERT_GT(errors->Count(), 0);
    errors->CopyToClipboardButton()->click();
    EXPECT_TRUE(
        QApplication::clipboard()->text().contains(QStringLiteral("DE80120300000007654322")));
    EXPECT_TRUE(errors->ButtonPrint()->isVisibleTo(wizard.get()));
}

// Faulty rows past the listed number are stored, and the list counts them in a line of its own
// instead of holding every one of them.
TEST_F(ImportWizardImportTest, FaultyRowsPastTheListedNumberAreStoredAndCounted)
{
    // cListedFaults + 3 faulty rows, numbered from 0. Row rows - 4, which is cListedFaults - 1, is
    // the last one listed. Row rows - 3 is the first left out, and one extra line counts the 3
    // unlisted rows, while all rows are still stored.
    const int rows = int(TImportErrors::cListedFaults) + 3;
    QByteArray csv("Name;IBAN;Betrag;Datum;Verwendungszweck\n");
    // Wrong check digits: every booking is faulty.
    for (int i = 0; i < rows; ++i)
        csv += QStringLiteral("Mitglied %1 Lindenhof;DE00500105170137075030;12,50;03.04.2027;"
                              "Beitrag\n")
                   .arg(i)
                   .toUtf8();
    auto wizard = Open(ftFile);
    ChooseFiles(*wizard, ftFile, {WriteFile(QStringLiteral("falsch.csv"), csv)});
    WalkToImport(*wizard);
    ASSERT_TRUE(RunImport(*wizard));
    EXPECT_EQ(rows, Bookings().size());
    wizard->ErrorListFrame()->CopyToClipboardButton()->click();
    const QString listed = QApplication::clipboard()->text();
    EXPECT_TRUE(listed.contains(QStringLiteral("Mitglied %1 Lindenhof").arg(rows - 4)));
    EXPECT_FALSE(listed.contains(QStringLiteral("Mitglied %1 Lindenhof").arg(rows - 3)));
    EXPECT_TRUE(listed.contains(UnlistedFaultsText(3))) << listed.right(500).toStdString();
}

// A source without a date column is said once, not as a fault of every booking.
TEST_F(ImportWizardImportTest, AMissingDateColumnIsSaidOnce)
{
    const QString path =
        WriteFile(QStringLiteral("ohne-datum.csv"),
                  QStringLiteral("Name;IBAN;Betrag;Verwendungszweck\r\n"
                                 "Anna Gross;DE02120300000000202051;12,50;Beitrag\r\n"
                                 "Bernd Klein;DE02500105170137075030;7,00;Spende\r\n")
                      .toUtf8());
    auto wizard = Open(ftFile);
    ChooseFiles(*wizard, ftFile, {path});
    WalkToImport(*wizard);
    ASSERT_TRUE(RunImport(*wizard));
    ASSERT_EQ(2, Bookings().size());
    // The missing date column adds no entry to the error list.
    EXPECT_EQ(0, wizard->ErrorListFrame()->Count());
    // Exactly one dialog during the whole walk and run, whatever the number of rows.
    ASSERT_EQ(1, fDialogs->CallCount());
    EXPECT_TRUE(fDialogs->Calls().at(0).Text.startsWith(
        QStringLiteral("Für das Ausführungsdatum wurde keine Spalte zugeordnet.")))
        << fDialogs->Calls().at(0).Text.toStdString();
}

// The source is removed after the walk and before the run. The failed run must show its error,
// leave Next labelled and enabled for another try, keep Back on and store nothing.
TEST_F(ImportWizardImportTest, FailedRunShowsItsReasonAndCanBeRetried)
{
    auto wizard = Open(ftFile);
    const QString path =
        WriteFile(QStringLiteral("weg.csv"),
                  QByteArray("Name;IBAN;Betrag\r\nA;DE80120300000007654321;1\r\n"));
    ChooseFiles(*wizard, ftFile, {path});
    WalkToImport(*wizard);
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_FALSE(RunImport(*wizard));
    EXPECT_TRUE(wizard->ProgressFrame()->ErrorShown());
    EXPECT_EQ("&Import ausführen", wizard->Wizard()->NextButton()->text());
    EXPECT_TRUE(wizard->Wizard()->NextButton()->isEnabled());
    EXPECT_TRUE(wizard->Wizard()->BackButton()->isEnabled());
    EXPECT_EQ(0, Bookings().size());
}

// A damaged workbook is named with what is wrong with it, on the table page and, when it was
// damaged after that page, by the run.
TEST_F(ImportWizardImportTest, DamagedWorkbookIsNamedWithItsReason)
{
    const QString path = Workbook(QStringLiteral("kaputt.xlsx"), {QStringLiteral("Zahlungen")});
    const QString reason = QStringLiteral("Die Datei \"%1\" ist keine lesbare Arbeitsmappe: Sie "
                                          "ist kein Zip-Archiv oder ist unvollständig "
                                          "(abgeschnitten).")
                               .arg(path);
    auto wizard = Open(ftFile);
    ChooseFiles(*wizard, ftFile, {path});
    WalkToImport(*wizard, Answers(*wizard, QStringLiteral("Zahlungen"), {}));
    // Halving the file after the table page damages the workbook only for the run.
    ASSERT_TRUE(QFile::resize(path, QFile(path).size() / 2));
    EXPECT_FALSE(RunImport(*wizard));
    EXPECT_TRUE(wizard->ProgressFrame()->Error_Label->text().contains(reason))
        << wizard->ProgressFrame()->Error_Label->text().toStdString();
    EXPECT_EQ(0, Bookings().size());

    // A second wizard on the damaged file must show the same reason already on the table page.
    auto again = Open(ftFile);
    ChooseFiles(*again, ftFile, {path});
    WalkTo(*again, QStringLiteral("Tabelle"));
    EXPECT_TRUE(again->TableSelectionFrame()->ConnectionOrReadError_Label->text().contains(reason))
        << again->TableSelectionFrame()->ConnectionOrReadError_Label->text().toStdString();
}

// 200 rows, so the run is still going when Cancel arrives. The run must stop part-way, and neither
// bookings nor an Imports row may remain.
TEST_F(ImportWizardImportTest, CancelledImportLeavesTheDatabaseAsItWas)
{
    QByteArray rows = "Name;IBAN;Betrag;Datum;Verwendungszweck\r\n";
    for (int i = 0; i < 200; ++i)
        rows += "Anna Gross;DE80120300000007654321;12,50;03.04.2027;Beitrag\r\n";
    const QString path = WriteFile(QStringLiteral("viele.csv"), rows);
    auto wizard = Open(ftFile);
    ChooseFiles(*wizard, ftFile, {path});
    WalkToImport(*wizard);
    const int importsBefore = Count(QStringLiteral("Imports"));
    wizard->show();
    TProgressPanel* panel = wizard->ProgressFrame()->Import_ProgressPanel;
    panel->SetRefreshRate(0);
    // The user clicks Cancel while the rows are read: the panel lets the click through.
    int ticks = 0;
    // A timer with interval 0 fires on each pass of the event loop, here the passes that happen
    // while Next runs the import. On the fifth pass it clicks Cancel.
    QTimer clicker;
    clicker.setInterval(0);
    QObject::connect(&clicker, &QTimer::timeout, [&] {
        if (++ticks == 5)
            wizard->Wizard()->CancelButton()->click();
    });
    clicker.start();
    wizard->Wizard()->Next();
    // Stopped so that no further ticks arrive after the run has ended.
    clicker.stop();

    EXPECT_TRUE(wizard->ProgressFrame()->IsCancelled());
    // Position between 2 and 199 shows the cancel came while rows were being read, not before or
    // after.
    EXPECT_GT(panel->Position(), 1) << "the cancel came after rows were stored";
    EXPECT_LT(panel->Position(), 200);
    EXPECT_EQ(0, Bookings().size());
    EXPECT_EQ(importsBefore, Count(QStringLiteral("Imports")));
    EXPECT_EQ(QDialog::Rejected, wizard->result());
    EXPECT_FALSE(wizard->isVisible());
}

// The settings file name is proposed from the source's name. The AskSettingsFileName hook records
// the proposal and returns the target path. Reading the written XML back must give the same file
// path and the ';' separator.
TEST_F(ImportWizardImportTest, CtrlSSavesTheSettingsAsXML)
{
    auto wizard = Open(ftFile);
    ChooseFiles(*wizard, ftFile, {Fixture(QStringLiteral("mitglieder.csv"))});
    WalkToImport(*wizard);
    TProgressFrame* progress = wizard->ProgressFrame();
    EXPECT_EQ("Import-Einstellungen mitglieder", progress->ProposedSettingsFileName());
    const QString target = TTestEnvironment::Home() + QStringLiteral("/einstellungen.xml");
    QString proposed;
    progress->AskSettingsFileName = [&proposed, target](const QString& pProposed) {
        proposed = pProposed;
        return target;
    };
    // Sets mrCancel as the answer to the next dialog the run shows.
    fDialogs->Answer(mrCancel);
    wizard->show();
    progress->setFocus();
    progress->CopyImportSettingsToFile_ActionExecute();
    EXPECT_EQ("Import-Einstellungen mitglieder", proposed);

    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Parses the saved file through the same XML reader the import library offers.
    const auto read = TImportLib::GetImportSettingsForXMLString(QString::fromUtf8(file.readAll()));
    EXPECT_EQ(Fixture(QStringLiteral("mitglieder.csv")), read->GetFilePath());
    EXPECT_EQ(u';', read->GetActualColumnSeparator());
}
} // namespace
