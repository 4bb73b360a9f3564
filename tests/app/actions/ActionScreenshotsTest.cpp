// Renders the main window in both menu styles with its menus open, and the windows of its actions,
// to PNG files for a look by eye; scripts/screenshots runs it under a virtual display. Skipped
// unless REMITRA_SCREENSHOT_DIR names the folder.
#include "app/actions/TMainFormActions.h"
#include "app/dialogs/TAutocorrectionPreview.h"
#include "app/dialogs/TChangePurposeDlg.h"
#include "app/dialogs/TDiscountForm.h"
#include "app/dialogs/TFindReplaceDialog.h"
#include "app/mainform/TMainForm.h"
#include "core/utils/TScriptedDialogService.h"
#include "files/ui/TErrorListForm.h"
#include "payments/dialogs/TAssetsUI.h"
#include "payments/records/TGlobalOptions.h"
#include "payments/storage/TDatamodBookings.h"
#include "payments/storage/TQuorSqlQuery.h"
#include "tests/app/mainform/AppTestSupport.h"
#include "tests/support/ScreenshotTest.h"
#include "ui/controls/TQUOREdit.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QTabWidget>


namespace
{
// Fixture that adds screenshot saving to the application database test. The base SetUp decides
// whether the run is skipped.
class ActionScreenshots : public TScreenshotTest<TAppDatabaseTest>
{
protected:
    void SetUp() override
    {
        TScreenshotTest::SetUp();
        // A skipped run returns before touching the database, so no bookings are inserted.
        if (IsSkipped())
            return;
        const QStringList names{QStringLiteral("Bäckerei Sonnenschein"),
                                QStringLiteral("Stadtwerke Musterstadt"),
                                QStringLiteral("Müller & Söhne Logistik"),
                                QStringLiteral("Büroservice Köhler")};
        // Four bookings, each 12345 above the one before. For example, i = 2 gives 1999 + 24690 =
        // 26689.
        for (int i = 0; i < names.size(); ++i)
            InsertBooking(TBooking(names[i], 1999 + i * 12345));
    }

    // Writes into the fixture's folder under the given name.
    void Save(QWidget& pWindow, const QString& pName) { SaveScreenshot(pWindow, fFolder, pName); }

    // The window with one of its menus dropped down, as one picture.
    void SaveWithMenu(TMainForm& pWindow, QMenu& pMenu, const QPoint& pAt, const QString& pName)
    {
        // The menu opens at the screen position of the given window point. processEvents lets it
        // lay out and paint before it is grabbed.
        pMenu.popup(pWindow.mapToGlobal(pAt));
        QApplication::processEvents();
        // The grab of the window does not contain the separate popup, so the menu's own grab is
        // painted onto it at the same point.
        QPixmap picture = pWindow.grab();
        QPainter painter(&picture);
        painter.drawPixmap(pAt, pMenu.grab());
        painter.end();
        // Hidden again so the next menu in the loop starts from a closed menu bar.
        pMenu.hide();
        // The file is saved as folder/name.png, and a failed write fails the test.
        EXPECT_TRUE(picture.save(fFolder + u'/' + pName + QStringLiteral(".png")));
    }

};

TEST_F(ActionScreenshots, MainWindowClassicMenu)
{
    // The option is set before the window is constructed.
    TGlobalOptions::GetInstance()->SetUseRibbonMenu(false);
    TMainForm window(*fDatamod, *fAssets);
    window.show();
    Save(window, QStringLiteral("mainwindow-classic"));
    QMenuBar* bar = window.findChild<QMenuBar*>();
    // Menu bar entries without a menu get no picture of their own.
    for (QAction* entry : bar->actions())
    {
        if (!entry->menu())
            continue;
        // Mnemonic ampersands go and the title is lower-cased, so "&Bearbeiten" becomes
        // "bearbeiten".
        QString title = entry->menu()->title().remove(u'&').toLower();
        // The umlaut is spelled out in the file name, so "Über" becomes "ueber". The menu is
        // placed at the entry's bottom-left corner.
        SaveWithMenu(window, *entry->menu(), bar->actionGeometry(entry).bottomLeft(),
                     QStringLiteral("mainwindow-menu-") + title.replace(u'ü', QStringLiteral("ue")));
    }
}

TEST_F(ActionScreenshots, MainWindowRibbon)
{
    TGlobalOptions::GetInstance()->SetUseRibbonMenu(true);
    TMainForm window(*fDatamod, *fAssets);
    window.show();
    QTabWidget* ribbon = window.Actions().Ribbon();
    // An absent ribbon stops the test here, before the loop would dereference it.
    ASSERT_TRUE(ribbon);
    for (int tab = 0; tab < ribbon->count(); ++tab)
    {
        // Each tab is made current before its shot, so every picture shows a different ribbon
        // page.
        ribbon->setCurrentIndex(tab);
        QString title = ribbon->tabText(tab).toLower();
        Save(window, QStringLiteral("mainwindow-ribbon-") + title.replace(u'ü', QStringLiteral("ue")));
    }
}

TEST_F(ActionScreenshots, ActionDialogs)
{
    TMainForm window(*fDatamod, *fAssets);
    // The dialogs are parented to the main window and filled with sample values so the pictures
    // are not empty.
    TDiscountForm discount(&window);
    discount.KdNrEd->setText(QStringLiteral("K-4711"));
    discount.RnNrEd->setText(QStringLiteral("R-2026-17"));
    // 123456 cents, that is 1234.56.
    discount.SetBetrag(Currency::FromCents(123456));
    discount.SetSkonto(2);
    discount.BuEd->setText(QStringLiteral("4400"));
    discount.show();
    Save(discount, QStringLiteral("discount"));

    // Set before the dialog is built; the purpose-line test in MainFormActionsTest shows this
    // count becoming the number of visible lines.
    TGlobalOptions::GetInstance()->SetAnzVwz(4);
    TChangePurposeDlg purpose(&window);
    purpose.VwzEdits()[0]->setText(QStringLiteral("MITGLIEDSBEITRAG 2027"));
    purpose.show();
    Save(purpose, QStringLiteral("changepurpose"));

    TFindReplaceDialog replace(true, &window);
    replace.SetFindText(QStringLiteral("Miete"));
    replace.show();
    Save(replace, QStringLiteral("replace"));

    // Two preview rows: one correctable booking with three field changes, each given as field, old
    // value and new value, and one with a fault that is left as it is.
    TBookingCorrection correction;
    correction.Name = QStringLiteral("Müller & Söhne Logistik");
    correction.Correctable = true;
    correction.Changes = {{QStringLiteral("Datum"), QDate(2026, 12, 1), QDate(2026, 12, 14)},
                          {QStringLiteral("EmpfaengerKtoNr"), QStringLiteral("532013000"),
                           QStringLiteral("DE89370400440532013000")},
                          {QStringLiteral("EmpfaengerBLZ"), QStringLiteral("37040044"),
                           QStringLiteral("COBADEFFXXX")}};
    TBookingCorrection faulty;
    faulty.Name = QStringLiteral("Büroservice Köhler");
    faulty.Faults = TErrors{deExecutionDateNotRecognized};
    TAutocorrectionPreview preview({correction, faulty}, &window);
    preview.show();
    Save(preview, QStringLiteral("autocorrection-preview"));
}

// The error list that "Alle automatisch korrigieren" leaves, on the road the user takes.
TEST_F(ActionScreenshots, ErrorListAfterAutocorrection)
{
    // Gives one booking an unreadable date and another an empty first purpose line, so two faults
    // remain after the automatic correction.
    TQuorSqlQuery::Execute(Connection(), QStringLiteral("UPDATE Buchungen SET Datum = "
                                                        "'1800-01-01' WHERE EmpfaengerName = "
                                                        "'Büroservice Köhler'"));
    TQuorSqlQuery::Execute(Connection(), QStringLiteral("UPDATE Buchungen SET Vwz1 = NULL WHERE "
                                                        "EmpfaengerName = 'Stadtwerke "
                                                        "Musterstadt'"));
    TMainForm window(*fDatamod, *fAssets);
    int shown = 0;
    // Replaces showing the list. The hook shows it for the picture, counts its entries, then hides
    // it and deletes the import errors so none of them outlive the call.
    window.Actions().OnShowErrorList = [this, &shown](TErrorListForm& pErrors) {
        pErrors.Update();
        pErrors.show();
        Save(pErrors, QStringLiteral("autocorrection-errorlist"));
        shown = pErrors.Count();
        pErrors.hide();
        pErrors.DeleteAllImportErrors();
    };
    // Scripts the answer to the question asked before the correction runs.
    fDialogs->Answer(mrYes);
    window.Actions().Action(QStringLiteral("ActionAutocorrectAllOpenBookings"))->trigger();
    // One entry is expected for each of the two faults set up above.
    EXPECT_EQ(2, shown);
}
} // namespace
