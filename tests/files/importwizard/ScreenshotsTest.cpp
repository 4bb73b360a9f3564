// Renders every page of the import wizard to PNG files when REMITRA_SCREENSHOT_DIR names a folder
// (scripts/screenshots runs it under a virtual display at 100 % and 150 %); otherwise the tests
// are skipped.
#include "files/importwizard/TAccountFrames.h"
#include "files/importwizard/TColumnSelectionFrame.h"
#include "files/importwizard/TProgressFrames.h"
#include "files/importwizard/TSourceFrames.h"
#include "files/importwizard/TTableFrames.h"
#include "files/importwizard/TWizardControl.h"
#include "tests/files/importwizard/ImportWizardTestSupport.h"
#include "tests/support/ScreenshotTest.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>

#include <gtest/gtest.h>

namespace
{
// Every test gets a new fixture object, so fNumber restarts at zero and each test's files are
// numbered from 01.
class Screenshots : public TScreenshotTest<TImportWizardTest>
{
protected:
    // Numbered, so the files sort in the order the pages were shown.
    void SaveNumbered(QWidget* pWindow, const QString& pName)
    {
        // The number is padded to two digits, so the third shot is named "ImportWizard-03-<name>";
        // from 100 on, the field simply grows wider.
        Save(pWindow,
             QStringLiteral("ImportWizard-%1-%2").arg(++fNumber, 2, 10, QChar(u'0')).arg(pName));
    }
    void SavePage(TImportWizardUI& pWizard, const QString& pSuffix = {})
    {
        QString name = Caption(pWizard);
        // Turns a caption into part of a file name: spaces become underscores, dots are dropped
        // and hyphens become underscores, so "Konto einrichten" becomes "Konto_einrichten".
        name.replace(u' ', u'_').replace(u'.', QString()).replace(u'-', u'_');
        SaveNumbered(&pWizard, name + pSuffix);
    }

    int fNumber = 0;
};

TEST_F(Screenshots, ImportWizardTablePages)
{
    // The wizard starts on the file-type page, which the first shot shows.
    auto wizard = Open(ftFile);
    wizard->resize(900, 640);
    SavePage(*wizard);
    wizard->FileTypeFrame()->XLSCSV_RadioButton->click();
    Next(*wizard);
    // The file is selected without ChooseFiles so that the file page can be saved before it is
    // left.
    wizard->FilePathFrame()->SelectFiles({Fixture(QStringLiteral("eigene-titel.csv"))});
    SavePage(*wizard);
    Next(*wizard);
    WalkToImport(*wizard, [this, &wizard](const QString& pCaption) {
        if (pCaption == QLatin1String("Startzeile"))
        {
            wizard->StartRowSelectionFrame()->ImportFromLine_RadioButton->click();
            wizard->StartRowSelectionFrame()->StartAtLine_SpinEdit->setValue(2);
        }
        // The column page is reached twice under the same caption. Only on the first visit, with
        // the edit view hidden, are the columns assigned. The Next inside this branch moves to the
        // view of constant values, and WalkToImport then presses Next from that view.
        if (pCaption == QLatin1String("Spalten") &&
            !wizard->ColumnSelectionFrame()->IsEditViewVisible())
        {
            TColumnSelectionFrame* columns = wizard->ColumnSelectionFrame();
            columns->ComboBox(0)->setCurrentText(QStringLiteral("Mitglied"));
            columns->ComboBox(2)->setCurrentText(QStringLiteral("Bankverbindung"));
            columns->ComboBox(4)->setCurrentText(QStringLiteral("Euro"));
            // Choosing index 1 for column 10 gives that column an editor once the view switches;
            // the editor is filled with "Beitrag" below.
            columns->ComboBox(10)->setCurrentIndex(1);
            SavePage(*wizard);
            wizard->Wizard()->Next();
            qobject_cast<QLineEdit*>(columns->Editor(10))->setText(QStringLiteral("Beitrag"));
            SavePage(*wizard, QStringLiteral("_Standardwerte"));
            return;
        }
        // The column page is already saved inside its branch, so it is skipped here to avoid a
        // duplicate shot.
        if (pCaption != QLatin1String("Spalten"))
            SavePage(*wizard);
    });
    // The walk stops without calling the callback on "Import starten", so that page is saved here.
    SavePage(*wizard);
    RunImport(*wizard);
    // Taken after the run, when the page shows the list of errors.
    SavePage(*wizard, QStringLiteral("_Fehlerliste"));
}

// A workbook that cannot be read: the table page says why, and so does a run it fails.
TEST_F(Screenshots, ImportWizardDamagedWorkbook)
{
    const QString path = Workbook(QStringLiteral("zahlungen.xlsx"), {QStringLiteral("Zahlungen")});
    auto wizard = Open(ftFile);
    wizard->resize(900, 640);
    // Shown from the start: a first show enters the current page again, which clears the error.
    wizard->show();
    ChooseFiles(*wizard, ftFile, {path});
    WalkToImport(*wizard);
    // The file is cut to half its size only after the walk has passed the table page, so it is the
    // run, not the walk, that meets the damaged workbook.
    QFile::resize(path, QFile(path).size() / 2);
    EXPECT_FALSE(RunImport(*wizard));
    EXPECT_TRUE(wizard->ProgressFrame()->ErrorShown());
    SavePage(*wizard, QStringLiteral("_beschaedigt"));

    // A second wizard on the now damaged file shows the error already on the table page.
    auto again = Open(ftFile);
    again->resize(900, 640);
    ChooseFiles(*again, ftFile, {path});
    WalkTo(*again, QStringLiteral("Tabelle"));
    SavePage(*again, QStringLiteral("_beschaedigt"));
}

TEST_F(Screenshots, ImportWizardSheetAndDebitPages)
{
    const QString path = Workbook(QStringLiteral("zahlungen.xlsx"),
                                  {QStringLiteral("Zahlungen"), QStringLiteral("Archiv")});
    auto wizard = Open(ftFile);
    wizard->resize(900, 640);
    // Shown from the start: a first show enters the current page again, which clears the error.
    wizard->show();
    ChooseFiles(*wizard, ftFile, {path});
    // Debits are chosen on the page that follows the file page.
    wizard->BookingTypeFrame()->Debits_RadioButton->click();
    Next(*wizard);
    TAccountSelectionFrame* accounts = wizard->AccountSelectionFrame();
    // Choosing a different account shows the warning that is saved next; switching back to the
    // current account lets the walk go on.
    accounts->UseDifferentAccount_RadioButton->click();
    SavePage(*wizard, QStringLiteral("_Warnung"));
    accounts->UseCurrentAccount_RadioButton->click();
    WalkTo(*wizard, QStringLiteral("Tabelle"), [this, &wizard](const QString& pCaption) {
        if (pCaption == QLatin1String("Mandatsart") || pCaption == QLatin1String("Mandatsoptionen"))
            SavePage(*wizard);
    });
    SavePage(*wizard);
}

TEST_F(Screenshots, ImportWizardDTAPages)
{
    // Two files, each with its own ordering account, so the wizard may ask up to twice to set up
    // an account.
    const QStringList files{
        DTADebitFile(QStringLiteral("neu.txt"), 50010517, 648489890, QStringLiteral("Tennisclub")),
        DTADebitFile(QStringLiteral("ohne.txt"), 12030000, 202051, QStringLiteral("Sportverein"))};
    auto wizard = Open(ftDTA);
    wizard->resize(900, 640);
    ChooseFiles(*wizard, ftDTA, files);
    wizard->AccountSelectionFrame()->UseAccountFromImportFile_RadioButton->click();
    SavePage(*wizard);
    Next(*wizard);
    // At most two rounds, one per file; the loop ends early once the next page is not an account
    // set-up page.
    for (int i = 0; i < 2 && Caption(*wizard) == QLatin1String("Konto einrichten"); ++i)
    {
        // The creditor id comes from the base fixture's Creditor().
        wizard->AccountFromDTAFileFrame(wizard->ActivePage())->CreditorID_Edit->setText(Creditor());
        SavePage(*wizard, QString::number(i + 1));
        Next(*wizard);
    }
    WalkToImport(*wizard, [this, &wizard](const QString&) { SavePage(*wizard); });
    SavePage(*wizard);
}

TEST_F(Screenshots, ImportWizardDatabasePages)
{
    auto wizard = Open(ftFile);
    wizard->resize(900, 640);
    wizard->FileTypeFrame()->Database_RadioButton->click();
    Next(*wizard);
    SavePage(*wizard);
    // The dialog is only built from the connection text and saved; no connection is made. It is
    // numbered after the database page.
    TDataLinkDialog dialog(
        QStringLiteral("Provider=QPSQL;Data Source=db.example.org;Initial "
                       "Catalog=verein;User ID=kasse;Password=geheim;Port=5432"));
    SaveNumbered(&dialog, QStringLiteral("Datenverknuepfung"));
}
} // namespace
