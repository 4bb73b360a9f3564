// Renders the main window and the export dialog to PNG files for a look by eye; scripts/screenshots
// runs it under a virtual display at several scales. Skipped unless REMITRA_SCREENSHOT_DIR names
// the folder.
#include "app/dialogs/TOffeneBuchungenForm.h"
#include "app/mainform/TMainForm.h"
#include "app/printing/TListeDruckAuswahlDlg.h"
#include "app/printing/TTemplateEditor.h"
#include "app/printing/TTemplateSettings.h"
#include "payments/dialogs/TAssetsUI.h"
#include "payments/storage/TDatamodBookings.h"
#include "payments/storage/TQuorSqlQuery.h"
#include "tests/app/mainform/AppTestSupport.h"
#include "tests/support/ScreenshotTest.h"
#include "ui/dialogs/TWidgetDialogService.h"



namespace
{
class Screenshots : public TScreenshotTest<TAppDatabaseTest>
{
protected:
    void SetUp() override
    {
        TScreenshotTest::SetUp();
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
            booking.Cents = 1999 + i * 12345;
            booking.DaysAhead = QList<int>{5, 6, 7, 8, 12, 13, 14, 15}[i];
            booking.Purpose = QStringLiteral("Rechnung 2026-%1").arg(100 + i);
            if (i == 3)
                booking.IBAN = QStringLiteral("DE48100205002345678902");
            InsertBooking(booking);
        }
        const QStringList debits{QStringLiteral("Turnverein Jahn"), QStringLiteral("Sabine Krüger"),
                                 QStringLiteral("Hans-Peter Schäfer"),
                                 QStringLiteral("Förderkreis Schule")};
        for (int i = 0; i < debits.size(); ++i)
        {
            const QString reference = QStringLiteral("MANDAT-%1").arg(i + 1, 3, 10, QChar(u'0'));
            InsertMandate(reference, QStringLiteral("DE35100205003456789012"));
            TBooking booking;
            booking.Name = debits[i];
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

TEST_F(Screenshots, ListSelectionDialog)
{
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
    TTemplateSettings::ResetPaths();
    TTemplateSettings::EnsureThatUserTemplatesExist();
    TTemplateEditor editor(TTemplateSettings::GetUserTemplatesPath() + QStringLiteral("Liste.fr3"));
    editor.show();
    Save(&editor, QStringLiteral("templateeditor"));
    editor.reject();
    TTemplateSettings::ResetPaths();
}
} // namespace
