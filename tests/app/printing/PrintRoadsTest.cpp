/*
 * Drives the program's print paths end to end against a test database: the SEPA export's overview
 * sheets, transfer forms, the booking list, the mandate form on a receipt printer, the window's
 * form print, the account overview, the list selection dialog and printing with no printer at all.
 * PrintRoadsTest's SetUp seeds two open transfers and one debit with its mandate, opens the
 * datasets and swaps TMainFormPrinting::OnPrintReport for a hook that exports each report to a
 * numbered PDF and appends its read-back facts to fPrinted. Tests then count and inspect fPrinted.
 * Dialog answers are scripted through fDialogs, whose recorded calls ErrorTexts gathers. The
 * derived fixtures reuse this setup and put in their own hook where they need the report's objects
 * or printer name instead of a PDF.
 */
#include "app/dialogs/TOffeneBuchungenForm.h"
#include "app/editor/TBookingEditor.h"
#include "app/mainform/TMainForm.h"
#include "app/printing/TListeDruckAuswahlDlg.h"
#include "app/printing/TMainFormPrinting.h"
#include "app/printing/TTemplateSettings.h"
#include "core/utils/TScriptedDialogService.h"
#include "payments/records/TCurrentAccount.h"
#include "payments/records/TGlobalOptions.h"
#include "payments/storage/TDatamodBookings.h"
#include "payments/storage/TQuorSqlQuery.h"
#include "payments/storage/TRecordSet.h"
#include "platform/report/TReport.h"
#include "platform/report/TReportObject.h"
#include "tests/app/mainform/AppTestSupport.h"
#include "tests/platform/report/ReportTestSupport.h"
#include "tests/support/TestEnvironment.h"
#include "ui/controls/TQuorComboBoxEx.h"
#include "ui/controls/TQuorDBFilterEdit.h"

#include <QCheckBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

namespace
{
// The printouts go into PDF files of the test's folder instead of a printer; every printed
// report is read back as text.
class PrintRoadsTest : public TAppDatabaseTest
{
protected:
    // Runs the base setup first so the connection, fDatamod and fDialogs exist, then resets the
    // template paths and installs the print hook before any booking is seeded.
    void SetUp() override
    {
        TAppDatabaseTest::SetUp();
        TTemplateSettings::ResetPaths();
        fPrinted.clear();
        // The hook stands in for real printing on every path that goes through OnPrintReport;
        // returning false with pError set is how a failed print reaches the code under test, so
        // fPrinterWorks set to false acts like a printer that is not ready, and nothing is written
        // or recorded.
        TMainFormPrinting::OnPrintReport = [this](const TReport& pReport, const QString&,
                                                  QString& pError) {
            if (!fPrinterWorks)
            {
                pError = QStringLiteral("Der Drucker ist nicht bereit.");
                return false;
            }
            // Files are numbered by the count printed so far, so the first report goes to
            // printed-0.pdf and the second to printed-1.pdf; a failed export returns before the
            // append, so fPrinted only holds reports that really came out.
            const QString path = Folder() + QStringLiteral("/printed-%1.pdf").arg(fPrinted.size());
            if (!pReport.ExportPdf(path, pError))
                return false;
            // The copy below is named after the test with '/' replaced, because parameterised test
            // names contain a slash that would otherwise form a path; its number is taken after
            // this append, so it is one higher than the printed-N name.
            fPrinted << ReadPdf(path);
            // For a look by eye: REMITRA_PRINT_DIR keeps what the roads printed.
            if (qEnvironmentVariableIsSet("REMITRA_PRINT_DIR"))
                QFile::copy(path,
                            qEnvironmentVariable("REMITRA_PRINT_DIR") + u'/' +
                                QString::fromLatin1(
                                    testing::UnitTest::GetInstance()->current_test_info()->name())
                                    .replace(u'/', u'_') +
                                QStringLiteral("-%1.pdf").arg(fPrinted.size()));
            return true;
        };
        // The amounts are in hundredths, as the printed sums below show: the two transfers give
        // 12345 + 100000 = 112345, printed as 1123,45. The mandate is inserted before the debit
        // that refers to it by MandateReference, and fDebitId keeps the debit's row ID so tests
        // can Locate it.
        InsertBooking(TBooking(QStringLiteral("Anna Abel"), 12345));
        InsertBooking(TBooking(QStringLiteral("Bernd Bauer"), 100000));
        InsertMandate(QStringLiteral("M-CARL-1"), QStringLiteral("DE48100205002345678901"));
        TBooking debit{QStringLiteral("Carl Clemens"), 5000};
        debit.Debit = true;
        debit.MandateReference = QStringLiteral("M-CARL-1");
        fDebitId = InsertBooking(debit);
        // The datasets are opened only after all three bookings exist, so they already hold them.
        fDatamod->OpenDatasets();
    }

    // The window and printing object go first and the static hook is cleared before the base
    // teardown, so no later test calls a lambda bound to this destroyed fixture.
    void TearDown() override
    {
        fWindow.reset();
        fPrinting.reset();
        TMainFormPrinting::OnPrintReport = nullptr;
        TTemplateSettings::ResetPaths();
        TAppDatabaseTest::TearDown();
    }

    // Creates the printing object on first use and keeps it until TearDown, so a hook set through
    // Printing() is still there when the next Printing() call prints.
    TMainFormPrinting& Printing()
    {
        if (!fPrinting)
            fPrinting = std::make_unique<TMainFormPrinting>(*fDatamod, nullptr);
        return *fPrinting;
    }

    // Closes every booking of the named recipient (Offen = 0) and stamps it with an execution kind
    // and creation time; the list dialog tests below expect these stamps back as batch entries
    // such as "time (SEPA-Datei)".
    void MarkBatch(const QString& pName, const QString& pKind, const QString& pStamp)
    {
        TQuorSqlQuery::Execute(Connection(),
                               QStringLiteral("UPDATE Buchungen SET Offen = 0, Ausfuehrungsart = "
                                              ":kind, Erstelldatum = :stamp WHERE "
                                              "EmpfaengerName = :name"),
                               {{QStringLiteral("kind"), pKind},
                                {QStringLiteral("stamp"), pStamp},
                                {QStringLiteral("name"), pName}});
    }

    // The window's SEPA export of the open transfers, the export dialog confirmed as it comes.
    void ExportFromTheWindow(int pOverviewSheets)
    {
        // The number of overview sheets is set before the window is built; with 0 the export
        // prints no sheet.
        TGlobalOptions::GetInstance()->SetAnzSepaZettel(pOverviewSheets);
        fWindow = std::make_unique<TMainForm>(*fDatamod, *fAssets);
        // Stands in for running the export dialog: it shows the dialog so its widgets are live,
        // accepts it at once with its preset choices, and returns Accepted as the dialog result.
        fWindow->OnShowExportDialog = [](TOffeneBuchungenForm& pDialog) {
            pDialog.show();
            pDialog.accept();
            return int(QDialog::Accepted);
        };
        fWindow->ActionSEPAFileExecute();
    }

    // Text of every dialog call recorded so far, in call order, used both for checks and as
    // failure output.
    QStringList ErrorTexts() const
    {
        QStringList texts;
        for (const auto& call : fDialogs->Calls())
            texts << call.Text;
        return texts;
    }

    // Read-back facts of each successful print, in print order; some hooks below fill Text with
    // the report title instead.
    QList<TPdfFacts> fPrinted;
    // Set to false to make the print hook fail with the printer-not-ready message.
    bool fPrinterWorks = true;
    // Row ID of the debit seeded in SetUp.
    qint64 fDebitId = 0;
    // Created by Printing() on demand.
    std::unique_ptr<TMainFormPrinting> fPrinting;
    // Built by the tests that go through the main window; both are released in TearDown.
    std::unique_ptr<TMainForm> fWindow;
};
} // namespace

// Two sheets are asked for and each must cover only the two transfers: count 2 and checksum 12345
// + 100000 = 112345, shown as 1123,45, with the 5000 debit left out.
TEST_F(PrintRoadsTest, ExportPrintsTheOverviewSheetsWithCountSumAndChecksum)
{
    // Tests that read PDF text back skip where the text extraction tool is missing.
    if (!PdfToolsPresent())
        GTEST_SKIP() << "pdftotext missing (poppler-utils)";
    ExportFromTheWindow(2);

    ASSERT_EQ(2, fPrinted.size()) << ErrorTexts().join(u'\n').toStdString();
    // Even with both sheets printed, no message may report an error in the template's script.
    for (const QString& message : ErrorTexts())
        EXPECT_FALSE(message.startsWith(QStringLiteral("Im Skript der Vorlage")))
            << message.toStdString();
    // The expected checksum is the hex MD5 of this literal, and it must appear as text on every
    // sheet.
    const QString md5 =
        QString::fromLatin1(QCryptographicHash::hash("DE48100205002345678901DE48100205002345678901",
                                                     QCryptographicHash::Md5)
                                .toHex());
    for (const TPdfFacts& sheet : fPrinted)
    {
        EXPECT_EQ(1, sheet.Pages);
        const QString text = Squeezed(sheet.Text);
        EXPECT_TRUE(text.contains(QStringLiteral("Anzahl der Zahlungen: 2"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Kontrollsumme (EUR): 1123,45")));
        EXPECT_TRUE(text.contains(md5)) << md5.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Gutschriften (Überweisungen)")));
        EXPECT_TRUE(text.contains(QStringLiteral("Dateiname: sepa.xml")));
        EXPECT_TRUE(text.contains(QStringLiteral("Müller & Söhne GmbH")));
    }
}

// No PDF is read here, so no tool check is needed; sepa.xml must still be written while the print
// hook is never reached.
TEST_F(PrintRoadsTest, ExportWithoutOverviewSheetsPrintsNothing)
{
    ExportFromTheWindow(0);
    EXPECT_TRUE(QFile::exists(ExportFolder() + QStringLiteral("sepa.xml")));
    EXPECT_TRUE(fPrinted.isEmpty());
}

// One row of the transfer form table: whether the export dialog is accepted, whether the printer
// works, the answer to the mark question, and how many printouts and 'Ausdruck' markings to
// expect.
struct TFormCase
{
    const char* Name;
    bool Accept;
    bool PrinterWorks;
    // The answer to the question whether the printed bookings are done.
    TModalResult Mark;
    // Expected number of reports that reached the hook, 0 or 1.
    int Printed;
    // Expected number of transfers closed as 'Ausdruck', 0 or 2.
    int MarkedAusdruck;
};

class PrintRoadsFormTest : public PrintRoadsTest, public testing::WithParamInterface<TFormCase>
{
};

// Transfers are closed as 'Ausdruck' only when the dialog is accepted, the print succeeds and the
// answer is yes; for example PrinterFailed answers yes but prints 0, so 0 are marked and both
// transfers stay open.
TEST_P(PrintRoadsFormTest, TransferFormsMarkAusdruckOnlyWhenPrintedAndAgreed)
{
    const TFormCase& row = GetParam();
    fPrinterWorks = row.PrinterWorks;
    // Queues the answer to the mark question before anything runs.
    fDialogs->Answer(row.Mark);
    // The row is captured by reference; it lives in the parameter table for the whole test.
    Printing().OnShowExportDialog = [&row](TOffeneBuchungenForm& pDialog) {
        pDialog.show();
        if (!row.Accept)
        {
            pDialog.reject();
            return int(QDialog::Rejected);
        }
        pDialog.accept();
        return int(QDialog::Accepted);
    };
    Printing().PrintOpenBookingForms();
    EXPECT_EQ(row.Printed, fPrinted.size());
    EXPECT_EQ(row.MarkedAusdruck,
              Count(QStringLiteral("SELECT COUNT(*) FROM Buchungen WHERE KontoID = :konto AND "
                                   "Offen = 0 AND Ausfuehrungsart = 'Ausdruck'")));
    // Together with the check above this adds up to 2: any transfer not marked 'Ausdruck' must
    // still be open, so no transfer is closed any other way.
    EXPECT_EQ(2 - row.MarkedAusdruck,
              Count(QStringLiteral("SELECT COUNT(*) FROM Buchungen WHERE KontoID = :konto AND "
                                   "Offen = 1 AND Lastschrift = 0")));
    // The debit is no transfer form's business.
    EXPECT_EQ(1, Count(QStringLiteral("SELECT COUNT(*) FROM Buchungen WHERE KontoID = :konto AND "
                                      "Offen = 1 AND Lastschrift = 1")));
    if (row.Printed > 0 && PdfToolsPresent())
    {
        // One printout holds both transfers' forms, hence 2 pages.
        EXPECT_EQ(2, fPrinted[0].Pages);
        const QString text = Squeezed(fPrinted[0].Text);
        EXPECT_TRUE(text.contains(QStringLiteral("Bernd Bauer")));
        EXPECT_TRUE(text.contains(QStringLiteral("Rechnung 4711")));
    }
    // The question comes before the print with the count of the slips; a form that prints has
    // nothing else to say.
    const QStringList asked = ErrorTexts();
    // A cancelled dialog asks nothing; otherwise the first call is the mark question with the
    // transfer count, 2.
    if (!row.Accept)
        EXPECT_TRUE(asked.isEmpty()) << asked.join(u'\n').toStdString();
    else
        EXPECT_EQ(QStringLiteral("2 Buchungen nach dem Druck als ausgeführt markieren?"),
                  asked.value(0));
    // When the print succeeds the question is the only dialog call; with PrinterFailed further
    // messages are allowed.
    if (row.Printed > 0)
        EXPECT_EQ(1, fDialogs->CallCount()) << asked.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, PrintRoadsFormTest,
                         testing::Values(TFormCase{"PrintedAndMarked", true, true, mrYes, 1, 2},
                                         TFormCase{"PrintedAndKeptOpen", true, true, mrNo, 1, 0},
                                         TFormCase{"PrinterFailed", true, false, mrYes, 0, 0},
                                         TFormCase{"DialogCancelled", false, true, mrYes, 0, 0}),
                         [](const testing::TestParamInfo<TFormCase>& pInfo) {
                             // Each row's Name becomes the test name's suffix, such as
                             // PrintedAndMarked.
                             return pInfo.param.Name;
                         });

// The booking list must still print all three bookings (12345 + 100000 + 5000 = 117345, shown as
// 1.173,45) when the user's copy holds an object the report engine does not know, and the last
// message must name that object rather than report an unknown name.
TEST_F(PrintRoadsTest, TemplateWithAnUnknownObjectIsReportedAndTheRestPrints)
{
    if (!PdfToolsPresent())
        GTEST_SKIP() << "pdftotext missing (poppler-utils)";
    // A user's copy of the list with an object this program does not know.
    TTemplateSettings::EnsureThatUserTemplatesExist();
    // GetUserTemplatesPath ends in a separator, so the file name is appended directly.
    const QString path = TTemplateSettings::GetUserTemplatesPath() + QStringLiteral("Liste.fr3");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(file.readAll());
    file.close();
    // replace changes every closing band tag, so each band of the template gets the extra object.
    text.replace(QStringLiteral("</band>"),
                 QStringLiteral("<barcode name=\"EAN\" x=\"0\" y=\"0\" width=\"20\" "
                                "height=\"5\"/></band>"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
    file.close();

    // Clicking OK leaves the dialog's first entry selected, which covers all three open bookings.
    Printing().OnShowListDialog = [](TListeDruckAuswahlDlg& pDialog) {
        pDialog.show();
        pDialog.OkButton().click();
        return int(QDialog::Accepted);
    };
    Printing().DruckListeExecute();
    ASSERT_EQ(1, fPrinted.size());
    const QString printed = Squeezed(fPrinted[0].Text);
    EXPECT_TRUE(printed.contains(QStringLiteral("Anna Abel")));
    EXPECT_TRUE(printed.contains(QStringLiteral("Anzahl der Buchungen: 3")));
    EXPECT_TRUE(printed.contains(QStringLiteral("Summe: 1.173,45 EUR")));
    const QStringList messages = ErrorTexts();
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages.last().startsWith(
        QStringLiteral("Im Skript der Vorlage ist ein Fehler aufgetreten.")));
    EXPECT_TRUE(messages.last().contains(QStringLiteral("Unbekanntes Objekt \"EAN\"")));
    EXPECT_FALSE(messages.last().contains(QStringLiteral("Unbekannter Name")));
}

// With the receipt printer option on but no printer named, the debit's mandate form is refused
// with one message and nothing prints; once a name is set, the form goes to that printer using the
// receipt variant of the mandate template.
TEST_F(PrintRoadsTest, MandateFormUsesTheReceiptTemplateOnTheReceiptPrinter)
{
    TGlobalOptions* options = TGlobalOptions::GetInstance();
    options->SetBonDrucker(true);
    options->SetBonDruckerName(QString());
    // Locate makes the debit the current row, which PrintBookingForm prints.
    TRecordSet& open = fDatamod->BetterADODataSetBuchungen();
    ASSERT_TRUE(open.Locate(QStringLiteral("ID"), fDebitId));
    Printing().PrintBookingForm();
    EXPECT_TRUE(fPrinted.isEmpty());
    ASSERT_EQ(1, fDialogs->CallCount());
    EXPECT_EQ(QStringLiteral("Es ist kein Bondrucker ausgewählt. Bitte überprüfen Sie die "
                             "entsprechende Einstellung."),
              fDialogs->Calls()[0].Text);

    options->SetBonDruckerName(QStringLiteral("Bon-80"));
    QString printer;
    // This hook records the printer name and keeps the report title in Text instead of exporting a
    // PDF.
    TMainFormPrinting::OnPrintReport = [this, &printer](const TReport& pReport,
                                                        const QString& pPrinter, QString&) {
        printer = pPrinter;
        fPrinted << TPdfFacts{pReport.Title(), int(pReport.Pages().size())};
        return true;
    };
    Printing().PrintBookingForm();
    ASSERT_EQ(1, fPrinted.size());
    EXPECT_EQ(QStringLiteral("Bon-80"), printer);
    EXPECT_EQ(QStringLiteral("SEPA-Lastschriftmandat - Bondrucker"), fPrinted[0].Text);
    // Still one call, so the second print added no message.
    EXPECT_EQ(1, fDialogs->CallCount()) << ErrorTexts().join(u'\n').toStdString();
    // Printing a form processes nothing.
    EXPECT_EQ(3, Count(QStringLiteral("SELECT COUNT(*) FROM Buchungen WHERE KontoID = :konto AND "
                                      "Offen = 1")));
}

// The window's form print: what the editor shows is saved before the form reads the booking,
// and a debit whose mandate is not a one-off ticks the several-mandates box.
struct TWindowFormCase
{
    // Names the case in the test name.
    const char* Name;
    // Value written to the multi column of every mandate before printing.
    int StoredMulti;
    // Expected tick of the printed MultiMandate box.
    bool MultiMandate;
};

class PrintRoadsWindowFormTest : public PrintRoadsTest,
                                 public testing::WithParamInterface<TWindowFormCase>
{
protected:
    // The printed form's text of the named object, and whether it is ticked.
    void Capture()
    {
        // Records the Checked state of every item on every page whose object is named
        // MultiMandate, plus the title and page count, without exporting anything.
        TMainFormPrinting::OnPrintReport = [this](const TReport& pReport, const QString&,
                                                  QString&) {
            for (const TPreparedPage& page : pReport.Pages())
                for (const TPreparedItem& item : page.Items)
                    if (item.Object && item.Object->Name == QLatin1String("MultiMandate"))
                        fTicked << item.Checked;
            fPrinted << TPdfFacts{pReport.Title(), int(pReport.Pages().size())};
            return true;
        };
    }
    // Builds a fresh main window, makes the debit the current row and loads it into the editor;
    // the Locate result is only an EXPECT, so the caller still gets the window if it fails.
    TMainForm& ShowDebitInWindow()
    {
        // The test's print system has no printers; a named receipt printer is enough.
        TGlobalOptions::GetInstance()->SetBonDrucker(true);
        TGlobalOptions::GetInstance()->SetBonDruckerName(QStringLiteral("Bon-80"));
        fWindow = std::make_unique<TMainForm>(*fDatamod, *fAssets);
        EXPECT_TRUE(fDatamod->BetterADODataSetBuchungen().Locate(QStringLiteral("ID"), fDebitId));
        fWindow->Editor().ReadFromRow();
        return *fWindow;
    }
    QList<bool> fTicked;
};

// The editor's name is changed without saving; the stored row must hold the new name afterwards,
// and the printed box follows StoredMulti, 0 unticked and 1 ticked.
TEST_P(PrintRoadsWindowFormTest, FormShowsTheSavedEditorAndItsMandateUse)
{
    Capture();
    TQuorSqlQuery::Execute(Connection(), QStringLiteral("UPDATE Mandates SET multi = :multi"),
                           {{QStringLiteral("multi"), GetParam().StoredMulti}});
    TMainForm& window = ShowDebitInWindow();
    window.Editor().NameEdit().setText(QStringLiteral("Carla Clemens"));
    ASSERT_TRUE(window.FindAction(QStringLiteral("APrint"))->isEnabled());
    // Triggering the action is what saves the editor before the form is printed.
    window.FindAction(QStringLiteral("APrint"))->trigger();

    ASSERT_EQ(1, fPrinted.size()) << ErrorTexts().join(u'\n').toStdString();
    // The form must hold exactly one MultiMandate object.
    ASSERT_EQ(1, fTicked.size());
    EXPECT_EQ(GetParam().MultiMandate, fTicked.first());
    EXPECT_EQ(1, Count(QStringLiteral("SELECT COUNT(*) FROM Buchungen WHERE KontoID = :konto AND "
                                      "Offen = 1 AND EmpfaengerName = 'Carla Clemens'")));
}

INSTANTIATE_TEST_SUITE_P(Cases, PrintRoadsWindowFormTest,
                         testing::Values(TWindowFormCase{"OneOff", 0, false},
                                         TWindowFormCase{"Recurring", 1, true}),
                         [](const auto& pInfo) { return pInfo.param.Name; });

// ACheckAndSave prints the debit's form only while SetPrintDebtOrderImmediately is on: the first
// save prints nothing, and after the option is set the second save prints one form.
TEST_F(PrintRoadsWindowFormTest, CheckedDebitPrintsItsFormWhenTheOptionSaysSo)
{
    Capture();
    TMainForm& window = ShowDebitInWindow();
    window.FindAction(QStringLiteral("ACheckAndSave"))->trigger();
    EXPECT_TRUE(fPrinted.isEmpty());

    TGlobalOptions::GetInstance()->SetPrintDebtOrderImmediately(true);
    // The debit is located and read into the editor again after the first save, so the second save
    // starts from that row.
    ASSERT_TRUE(fDatamod->BetterADODataSetBuchungen().Locate(QStringLiteral("ID"), fDebitId));
    window.Editor().ReadFromRow();
    window.FindAction(QStringLiteral("ACheckAndSave"))->trigger();
    EXPECT_EQ(1, fPrinted.size()) << ErrorTexts().join(u'\n').toStdString();
}

// The first transfer becomes a SEPA file batch and the second a printout batch, both stamped with
// the same second; the dialog must then list four entries, the open bookings first.
TEST_F(PrintRoadsTest, ListDialogOffersOpenBookingsAndBatches)
{
    MarkBatch(QStringLiteral("Anna Abel"), QStringLiteral("SEPA-Datei"),
              QStringLiteral("2030-01-05 10:11:12"));
    MarkBatch(QStringLiteral("Bernd Bauer"), QStringLiteral("Ausdruck"),
              QStringLiteral("2030-01-05 10:11:12"));
    fDatamod->DoBuchungsRequery();
    TListeDruckAuswahlDlg dialog(Connection(), true);
    ASSERT_TRUE(dialog.HasTransactions());
    dialog.show();
    QStringList entries;
    for (int i = 0; i < dialog.List().count(); ++i)
        entries << dialog.List().item(i)->text();
    ASSERT_EQ(4, entries.size()) << entries.join(u'|').toStdString();
    EXPECT_EQ(QStringLiteral("Alle offenen Buchungen"), entries[0]);
    EXPECT_TRUE(entries[1].startsWith(QStringLiteral("Alle offenen Buchungen vom 21.01.2030")))
        << entries[1].toStdString();
    EXPECT_TRUE(entries.contains(QStringLiteral("05.01.2030 10:11:12 (SEPA-Datei)")))
        << entries.join(u'|').toStdString();

    // TillButton switches the second entry from the bookings of one day to the bookings up to that
    // day.
    dialog.TillButton().click();
    EXPECT_TRUE(dialog.List().item(1)->text().startsWith(
        QStringLiteral("Alle offenen Buchungen bis zum 21.01.2030")));

    // One batch second holds a SEPA file and a printout: choosing the file leaves the printout.
    const int sepa = int(entries.indexOf(QStringLiteral("05.01.2030 10:11:12 (SEPA-Datei)")));
    dialog.List().setCurrentRow(sepa);
    EXPECT_TRUE(dialog.IsSEPAFile());
    dialog.OnlyFirstPurpose().setChecked(true);
    // btn_ldruckformokClick fills ListeAuswahl_ADODataSet with the chosen entry's bookings; for
    // the SEPA batch that is only the first transfer, not the printout stamped with the same
    // second, and the checked first-purpose box shows up as PrintVerw1.
    dialog.btn_ldruckformokClick();
    TRecordSet& selection = dialog.ListeAuswahl_ADODataSet();
    ASSERT_EQ(1, selection.RecordCount());
    selection.First();
    EXPECT_EQ(QStringLiteral("Anna Abel"), selection.AsString(QStringLiteral("EmpfaengerName")));
    EXPECT_TRUE(selection.AsBoolean(QStringLiteral("PrintVerw1")));

    // Entry 0, all open bookings, now yields only the debit, since MarkBatch closed both
    // transfers.
    dialog.List().setCurrentRow(0);
    dialog.btn_ldruckformokClick();
    EXPECT_EQ(1, selection.RecordCount());
    EXPECT_EQ(QStringLiteral("Carl Clemens"), selection.AsString(QStringLiteral("EmpfaengerName")));
}

// In write-again mode only DTA file batches count: a SEPA batch alone gives no transactions, and
// once a DTA batch exists the list holds just that entry, with no open booking entries and the
// first-purpose box hidden.
TEST_F(PrintRoadsTest, ListDialogInWriteAgainModeOffersOnlyDTAFiles)
{
    MarkBatch(QStringLiteral("Anna Abel"), QStringLiteral("SEPA-Datei"),
              QStringLiteral("2030-01-05 10:11:12"));
    TListeDruckAuswahlDlg dialog(Connection(), true);
    dialog.SetWriteAgainMode(true);
    // A SEPA file is nothing to write again as DTA.
    EXPECT_FALSE(dialog.HasTransactions());

    MarkBatch(QStringLiteral("Bernd Bauer"), QStringLiteral("DTA-Datei"),
              QStringLiteral("2030-01-06 09:00:00"));
    TListeDruckAuswahlDlg again(Connection(), true);
    again.SetWriteAgainMode(true);
    ASSERT_TRUE(again.HasTransactions());
    again.show();
    ASSERT_EQ(1, again.List().count());
    EXPECT_EQ(QStringLiteral("06.01.2030 09:00:00 (DTA-Datei)"), again.List().item(0)->text());
    EXPECT_FALSE(again.IsSEPAFile());
    EXPECT_TRUE(again.OnlyFirstPurpose().isHidden());
}

// With every booking deleted, the list print stops with one message and nothing reaches the hook.
TEST_F(PrintRoadsTest, BookingListWithoutBookingsSaysSo)
{
    TQuorSqlQuery::Execute(Connection(), QStringLiteral("DELETE FROM Buchungen"));
    fDatamod->DoBuchungsRequery();
    Printing().DruckListeExecute();
    EXPECT_TRUE(fPrinted.isEmpty());
    ASSERT_EQ(1, fDialogs->CallCount());
    EXPECT_EQ(QStringLiteral("Es sind noch keine Buchungen in diesem Konto vorhanden."),
              fDialogs->Calls()[0].Text);
}

// The overview of all accounts prints without any dialog call and must name the main account, its
// IBAN and a count of 2 accounts.
TEST_F(PrintRoadsTest, AccountOverviewListsEveryAccount)
{
    if (!PdfToolsPresent())
        GTEST_SKIP() << "pdftotext missing (poppler-utils)";
    Printing().PrintAccountOverview();
    ASSERT_EQ(1, fPrinted.size()) << ErrorTexts().join(u'\n').toStdString();
    const QString text = Squeezed(fPrinted[0].Text);
    EXPECT_TRUE(text.contains(QStringLiteral("Hauptkonto"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("DE14100205001234567890")));
    EXPECT_TRUE(text.contains(QStringLiteral("Anzahl der Konten: 2")));
    EXPECT_EQ(0, fDialogs->CallCount()) << ErrorTexts().join(u'\n').toStdString();
}

namespace
{
// Without any printer the roads offer a PDF file (the default answer) or the preview; the user
// names the file in the save dialog.
class PrintWithoutPrinterTest : public PrintRoadsTest
{
protected:
    // Clears the print hook so the real no-printer path runs, empties the printer name and gives
    // the main account a two-line address with CRLF; the account singleton is destroyed and the
    // settings dataset requeried so the changed address is read again.
    void SetUp() override
    {
        PrintRoadsTest::SetUp();
        TMainFormPrinting::OnPrintReport = nullptr;
        TGlobalOptions::GetInstance()->SetPrinterName(QString());
        SetAccountValue(QStringLiteral("Hauptkonto"), QStringLiteral("Address"),
                        QStringLiteral("Vereinsheim, Am Sportplatz 3\r\n12345 Musterstadt"));
        TCurrentAccount::DestroyInstance();
        if (fDatamod->BetterADODataSetEinst().Active())
            fDatamod->BetterADODataSetEinst().Requery();
    }

    QString Pdf(const QString& pName) const { return Folder() + u'/' + pName + ".pdf"; }
    static QString Text(const QString& pPath) { return Squeezed(ReadPdf(pPath).Text); }
};

// Three prints in a row with no printer: each one shows the printer choice, goes the PDF way and
// takes the next scripted file name, so the mandate, list and overview sheet land in mandat, liste
// and uebersicht, and the mandate shows both address lines joined by a space.
TEST_F(PrintWithoutPrinterTest, MandateListAndOverviewSheetGoIntoPDFFilesWithTheWholeAddress)
{
    if (!PdfToolsPresent())
        GTEST_SKIP() << "pdftotext missing (poppler-utils)";
    // A system printer would take the prints, so the test skips there; PrinterInstalled is still
    // expected to be true without one.
    if (TMainFormPrinting::SystemPrinterInstalled())
        GTEST_SKIP() << "a printer is installed here; the road then prints on it";
    EXPECT_TRUE(TMainFormPrinting::PrinterInstalled());
    // File names are answered in the order the prints ask for them: mandate, list, overview.
    fDialogs->AnswerFileName(Pdf(QStringLiteral("mandat")));
    fDialogs->AnswerFileName(Pdf(QStringLiteral("liste")));
    fDialogs->AnswerFileName(Pdf(QStringLiteral("uebersicht")));

    ASSERT_TRUE(fDatamod->BetterADODataSetBuchungen().Locate(QStringLiteral("ID"), fDebitId));
    Printing().PrintBookingForm();
    Printing().OnShowListDialog = [](TListeDruckAuswahlDlg& pDialog) {
        pDialog.show();
        pDialog.OkButton().click();
        return int(QDialog::Accepted);
    };
    Printing().DruckListeExecute();
    ExportFromTheWindow(1);

    const QString mandate = Text(Pdf(QStringLiteral("mandat")));
    EXPECT_TRUE(mandate.contains(QStringLiteral("SEPA-Lastschriftmandat")))
        << mandate.toStdString();
    EXPECT_TRUE(mandate.contains(
        QStringLiteral("Anschrift: Vereinsheim, Am Sportplatz 3 12345 Musterstadt")))
        << mandate.toStdString();
    EXPECT_TRUE(mandate.contains(QStringLiteral("DE98ZZZ09999999999"))) << mandate.toStdString();
    EXPECT_TRUE(Text(Pdf(QStringLiteral("liste"))).contains(QStringLiteral("Anna Abel")));
    EXPECT_TRUE(Text(Pdf(QStringLiteral("uebersicht"))).contains(QStringLiteral("sepa.xml")));
    // Each printout asked where to go and for its file, nothing more went wrong.
    int choices = 0;
    // Counts the calls that carry the no-printer title, one per printout.
    for (const auto& call : fDialogs->Calls())
        choices += call.Title == QStringLiteral("Es ist kein Drucker ausgewählt.") ? 1 : 0;
    EXPECT_EQ(3, choices) << ErrorTexts().join(u'\n').toStdString();
}
} // namespace
