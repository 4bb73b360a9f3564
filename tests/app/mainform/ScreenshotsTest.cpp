// Renders the main window and the export dialog to PNG files for a look by eye; scripts/screenshots
// runs it under a virtual display at several scales. Skipped unless REMITRA_SCREENSHOT_DIR names
// the folder.
#include "app/commands/TOverwriteQuestion.h"
#include "app/dialogs/TExportWaitDialog.h"
#include "app/dialogs/TOffeneBuchungenForm.h"
#include "app/history/THistoryForm.h"
#include "app/mainform/TMainForm.h"
#include "app/printing/TListeDruckAuswahlDlg.h"
#include "app/printing/TMainFormPrinting.h"
#include "app/printing/TTemplateEditor.h"
#include "app/printing/TTemplateSettings.h"
#include "core/utils/TDialog.h"
#include "core/utils/TScriptedDialogService.h"
#include "files/export/TExportClaim.h"
#include "payments/dialogs/TAssetsUI.h"
#include "payments/records/TCurrentAccount.h"
#include "payments/storage/TDatabaseFailure.h"
#include "payments/storage/TDatamodBookings.h"
#include "payments/storage/TQuorSqlQuery.h"
#include "payments/storage/TRecordSet.h"
#include "tests/app/mainform/AppTestSupport.h"
#include "tests/support/ScreenshotTest.h"
#include "tests/ui/WhenModalShows.h"
#include "ui/dialogs/TWidgetDialogService.h"

#include <QDialog>
#include <QMessageBox>
#include <QTabWidget>



namespace
{
class Screenshots : public TScreenshotTest<TAppDatabaseTest>
{
protected:
    void SetUp() override
    {
        TScreenshotTest::SetUp();
        // When the base fixture skips the test, the bookings are not seeded either.
        if (IsSkipped())
            return;
        SeedBookings();
    }

    // Eight transfers and four debits; one transfer carries a mistyped IBAN.
    void SeedBookings()
    {
        const QStringList transfers{
            QStringLiteral("Bäckerei Sonnenschein"),   QStringLiteral("Stadtwerke Musterstadt"),
            QStringLiteral("Müller & Söhne Logistik"), QStringLiteral("Dr. Jürgen Weißmann"),
            QStringLiteral("Büroservice Köhler"),      QStringLiteral("Autohaus Grünwald GmbH"),
            QStringLiteral("Gärtnerei Blümchen"),      QStringLiteral("Versicherung Überall AG")};
        for (int i = 0; i < transfers.size(); ++i)
        {
            TBooking booking;
            booking.Name = transfers[i];
            // Amounts grow by 12345 cents per row: the first is 1999 cents (19,99 €) and the last
            // 1999 + 7·12345 = 88414 cents (884,14 €).
            booking.Cents = 1999 + i * 12345;
            // Due dates spread over 5 to 15 days ahead, so the grid shows several dates.
            booking.DaysAhead = QList<int>{5, 6, 7, 8, 12, 13, 14, 15}[i];
            booking.Purpose = QStringLiteral("Rechnung 2026-%1").arg(100 + i);
            // Only the fourth transfer, "Dr. Jürgen Weißmann", gets the mistyped IBAN.
            if (i == 3)
                booking.IBAN = QStringLiteral("DE48100205002345678902");
            InsertBooking(booking);
        }
        const QStringList debits{QStringLiteral("Turnverein Jahn"), QStringLiteral("Sabine Krüger"),
                                 QStringLiteral("Hans-Peter Schäfer"),
                                 QStringLiteral("Förderkreis Schule")};
        for (int i = 0; i < debits.size(); ++i)
        {
            // Zero-padded to three digits, giving "MANDAT-001" to "MANDAT-004".
            const QString reference = QStringLiteral("MANDAT-%1").arg(i + 1, 3, 10, QChar(u'0'));
            // The mandate is stored before the debit that refers to it.
            InsertMandate(reference, QStringLiteral("DE35100205003456789012"));
            TBooking booking;
            booking.Name = debits[i];
            // 2500 to 4000 cents in steps of 500, that is 25,00 € to 40,00 €.
            booking.Cents = 2500 + i * 500;
            booking.Debit = true;
            booking.MandateReference = reference;
            booking.IBAN = QStringLiteral("DE35100205003456789012");
            booking.BIC = QStringLiteral("BFSWDE33BER");
            booking.DaysAhead = 12;
            booking.Purpose = QStringLiteral("Mitgliedsbeitrag 2026");
            InsertBooking(booking);
        }
    }
};

TEST_F(Screenshots, MainWindow)
{
    TMainForm window(*fDatamod, *fAssets);
    window.show();
    Save(&window, QStringLiteral("mainwindow"));
}

TEST_F(Screenshots, ExportOptionsDialog)
{
    TMainForm window(*fDatamod, *fAssets);
    // The dialog is shown without running it modally, so its setters can arrange the fields. It is
    // saved once for transfers and once after switching to debits.
    TOffeneBuchungenForm dialog(Connection(), &window);
    dialog.SetUseSEPA(true);
    dialog.setWindowTitle(QStringLiteral("SEPA-Datei erstellen"));
    dialog.SetPathText(ExportFolder() + QStringLiteral("sepa.xml"));
    dialog.SetWriteLogFile(true);
    dialog.show();
    Save(&dialog, QStringLiteral("exportoptions"));
    dialog.SetBookingKindDebit(true);
    Save(&dialog, QStringLiteral("exportoptions-debits"));
    dialog.reject();
}

// The window an export waits in while another export of the database runs, over the main window.
TEST_F(Screenshots, ExportWaitDialog)
{
    TMainForm window(*fDatamod, *fAssets);
    window.show();
    window.activateWindow();
    TExportWaitDialog wait;
    // Begin must have created the wait window before it can be saved, which the assertion checks.
    wait.Begin(TExportClaim::WaitSeconds());
    ASSERT_TRUE(wait.Dialog());
    Save(wait.Dialog(), QStringLiteral("exportwait"));
    wait.End();
}

// What an export says after "Nein" at the overwrite question, and what an import says when the
// database cannot be written.
TEST_F(Screenshots, NothingWrittenMessages)
{
    // A real widget dialog service replaces the scripted one, so the message boxes are actually
    // drawn.
    TWidgetDialogService::InstallPlatformTranslation();
    TDialog::SetService(std::make_shared<TWidgetDialogService>([](const QString&) {}));
    const auto show = [this](const QString& pText, const QString& pName) {
        // Armed before each Show call, because Show blocks until the box is closed; the hook saves
        // the box and then closes it with Ok.
        WhenModalShows([this, pName](QWidget* pWindow) {
            Save(pWindow, pName);
            if (auto* box = qobject_cast<QMessageBox*>(pWindow))
                box->done(QMessageBox::Ok);
        });
        TDialog::Show(pText, dtInformation, TQuorDialogButtons{dbOk}, drOk);
    };
    show(TOverwriteQuestion::NothingWrittenText(), QStringLiteral("export-nothing-written"));
    show(TDatabaseFailure::UserText(TDatabaseFailure::dfDiskFull,
                                    QStringLiteral("Aus dieser Datei wurde nichts importiert.")),
         QStringLiteral("import-disk-full"));
    show(TDatabaseFailure::UserText(TDatabaseFailure::dfLocked,
                                    QStringLiteral("Aus dieser Datei wurde nichts importiert.")),
         QStringLiteral("import-database-held"));
    // The scripted service is put back for whatever else runs in this fixture.
    TDialog::SetService(fDialogs);
}

TEST_F(Screenshots, ListSelectionDialog)
{
    // The debits are closed as exported with a fixed creation time, and the data sets are
    // reopened, so the list selection has executed transactions to offer.
    TQuorSqlQuery::Execute(Connection(),
                           QStringLiteral("UPDATE Buchungen SET Offen = 0, Ausfuehrungsart = "
                                          "'SEPA-Datei', Erstelldatum = '2030-01-05 10:11:12' "
                                          "WHERE Lastschrift = 1"));
    fDatamod->OpenDatasets();
    TListeDruckAuswahlDlg dialog(Connection(), true);
    ASSERT_TRUE(dialog.HasTransactions());
    dialog.show();
    Save(&dialog, QStringLiteral("listselection"));
    dialog.reject();
}

TEST_F(Screenshots, TemplateEditor)
{
    // Paths are reset before and after, so template paths set here do not carry into other tests.
    TTemplateSettings::ResetPaths();
    TTemplateSettings::EnsureThatUserTemplatesExist();
    TTemplateEditor editor(TTemplateSettings::GetUserTemplatesPath() + QStringLiteral("Liste.fr3"));
    editor.show();
    Save(&editor, QStringLiteral("templateeditor"));
    editor.reject();
    TTemplateSettings::ResetPaths();
}
TEST_F(Screenshots, SendDialog)
{
    TMainForm window(*fDatamod, *fAssets);
    TOffeneBuchungenForm dialog(Connection(), &window);
    dialog.SetUseSEPA(true);
    dialog.SetAllowDebits(true);
    dialog.setWindowTitle(QStringLiteral("SEPA Buchungen übertragen"));
    dialog.SetSendHBCI(true);
    dialog.SetWriteLogFile(true);
    dialog.SetPathText(Folder() + QStringLiteral("/Protokolle/sepa_log.xls"));
    dialog.show();
    Save(&dialog, QStringLiteral("senddialog"));
    dialog.reject();
}

TEST_F(Screenshots, HistoryWindow)
{
    // Every booking is closed with a fixed time, so the history window has rows to show.
    TQuorSqlQuery::Execute(Connection(),
                           QStringLiteral("UPDATE Buchungen SET Offen = 0, Ausfuehrungsart = "
                                          "'SEPA-Datei', Erstelldatum = '2030-01-05 10:11:12'"));
    fDatamod->OpenDatasets();
    THistoryForm history(Connection());
    history.show();
    Save(&history, QStringLiteral("history"));
    // A second shot 400 pixels wider shows how the columns use the extra width; tab index 1 gives
    // the mandates shot.
    history.resize(history.width() + 400, history.height());
    Save(&history, QStringLiteral("history-wide"));
    history.findChild<QTabWidget*>(QStringLiteral("PageControl1"))->setCurrentIndex(1);
    Save(&history, QStringLiteral("history-mandates"));
    history.reject();
}

TEST_F(Screenshots, ReportPreview)
{
    SetAccountValue(QStringLiteral("Hauptkonto"), QStringLiteral("Address"),
                    QStringLiteral("Vereinsheim, Am Sportplatz 3\r\n12345 Musterstadt"));
    // The current account is dropped so it is read again with the address just stored.
    TCurrentAccount::DestroyInstance();
    TMainForm window(*fDatamod, *fAssets);
    TRecordSet& open = fDatamod->BetterADODataSetBuchungen();
    // The record set is put on a debit row, so the booking form is printed for a mandate.
    ASSERT_TRUE(open.Locate(QStringLiteral("Lastschrift"), 1));
    // Scripted answer for the question printing asks, choosing its second custom button.
    fDialogs->Answer(mrFirstCustomButton + 1);
    bool shown = false;
    // Stands in for showing the preview: it saves the preview and closes it, and shown confirms
    // the print reached it.
    window.Printing().OnShowPreview = [this, &shown](QDialog& pPreview) {
        shown = true;
        Save(&pPreview, QStringLiteral("reportpreview-mandate"));
        pPreview.reject();
    };
    window.Printing().PrintBookingForm();
    EXPECT_TRUE(shown);
}
} // namespace
