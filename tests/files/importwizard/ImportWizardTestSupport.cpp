/*
 * Fixture for the import-wizard tests. SetUp puts the process-wide options, the dialog service,
 * the number formats and the file opener into a known state, and TearDown undoes them in reverse
 * order, so each test starts from the same wizard. Open builds a wizard on fresh or given
 * settings. ChooseFiles, Next, WalkTo and RunImport drive that wizard by pressing its Next button
 * and read its progress back through the page captions. The remaining helpers create input files
 * under the test's HOME: copied fixtures, a generated workbook and a generated DTAUS debit file.
 */
#include "tests/files/importwizard/ImportWizardTestSupport.h"

#include "core/rtl/Currency.h"
#include "core/utils/TDialog.h"
#include "files/dta/TQuorDTA.h"
#include "files/import/IImportSettings.h"
#include "files/import/TImportSettings.h"
#include "files/importwizard/TSourceFrames.h"
#include "files/importwizard/TWizardControl.h"
#include "payments/records/TGlobalOptions.h"
#include "platform/spreadsheet/TWorkbook.h"
#include "platform/spreadsheet/TWorksheet.h"
#include "tests/support/TestEnvironment.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

void TImportWizardTest::SetUp()
{
    // The base set-up runs first, and TearDown mirrors this by calling the base tear-down last, so
    // the changes below always sit on top of the base fixture's state.
    TTransactionImportTest::SetUp();
    // Hidden pages live in the process-wide options; every test starts with all pages shown.
    TGlobalOptions& options = *TGlobalOptions::GetInstance();
    // Each entry is a pointer to a member setter, so one call clears every listed hide flag the
    // same way. A page whose setter is not in this list keeps whatever an earlier test set in the
    // shared options.
    for (void (TGlobalOptions::*hide)(bool) :
         {&TGlobalOptions::SetImportWizardHidePageBookingKind,
          &TGlobalOptions::SetImportWizardHidePageBookingType,
          &TGlobalOptions::SetImportWizardHidePageColumnAndDecimalSeparator,
          &TGlobalOptions::SetImportWizardHidePageDTAMandateReference,
          &TGlobalOptions::SetImportWizardHidePageDTAOptionsEndToEndID,
          &TGlobalOptions::SetImportWizardHidePageDTAPurposeLines,
          &TGlobalOptions::SetImportWizardHidePageIgnoreIncompleteLines,
          &TGlobalOptions::SetImportWizardHidePageLineSelection,
          &TGlobalOptions::SetImportWizardHidePageMultiOrSingleMandate,
          &TGlobalOptions::SetImportWizardHidePageOverwriteMandate})
        (options.*hide)(false);
    // The fixture keeps its own shared pointer so that tests can script answers on the same object
    // that TDialog uses.
    fDialogs = std::make_shared<TScriptedDialogService>();
    TDialog::SetService(fDialogs);
    // The current settings are copied and only the two separators change, so a text such as
    // "12,50" reads as twelve and a half and "1.000" as one thousand.
    TFormatSettings settings = *FormatSettings();
    settings.DecimalSeparator = u',';
    settings.ThousandSeparator = u'.';
    // The guard is held in an optional so that TearDown can end its lifetime explicitly, before
    // the dialog service and the base fixture are torn down.
    fFormats.emplace(settings);
    // The opener does nothing and reports success, so the wizard takes every file as opened while
    // no outside program is started.
    TImportWizardUI::SetFileOpener([](const QString&) { return true; });
}

void TImportWizardTest::TearDown()
{
    // An empty function removes the test opener first, mirroring the last step of SetUp.
    TImportWizardUI::SetFileOpener({});
    fFormats.reset();
    TDialog::SetService(nullptr);
    TTransactionImportTest::TearDown();
}

std::unique_ptr<TImportWizardUI> TImportWizardTest::Open(TFileType pFileType)
{
    // The settings are new on each call, and the file type is set before the wizard is built, so
    // the wizard's first page already sees it.
    auto settings = std::make_shared<TImportSettings>();
    settings->SetFileType(pFileType);
    return Open(settings);
}

std::unique_ptr<TImportWizardUI>
TImportWizardTest::Open(const std::shared_ptr<IImportSettings>& pSettings)
{
    // The wizard has no parent widget; the caller owns it through the returned pointer.
    return std::make_unique<TImportWizardUI>(nullptr, pSettings);
}

void TImportWizardTest::ChooseFiles(TImportWizardUI& pWizard, TFileType pFileType,
                                    const QStringList& pPaths)
{
    // A failing ASSERT here returns only from this helper, and the calling test carries on with a
    // wizard that was not advanced.
    ASSERT_EQ("Dateityp", Caption(pWizard));
    TFileTypeFrame* types = pWizard.FileTypeFrame();
    // Any type other than SEPA or DTA, for example ftFile, picks the spreadsheet/CSV button.
    QRadioButton* button = pFileType == ftSEPA  ? types->SEPA_RadioButton
                           : pFileType == ftDTA ? types->DTA_RadioButton
                                                : types->XLSCSV_RadioButton;
    button->click();
    ASSERT_EQ("Dateipfad", Next(pWizard));
    // "Alle Dateien", so that a file of another kind can be chosen as well.
    pWizard.FilePathFrame()->FileFilter_ComboBox->setCurrentIndex(0);
    pWizard.FilePathFrame()->SelectFiles(pPaths);
    // The caption reached is not checked, because the page after the file page depends on the file
    // type and the files chosen.
    Next(pWizard);
}

QString TImportWizardTest::Next(TImportWizardUI& pWizard)
{
    // EXPECT rather than ASSERT: the press still happens, and the failure names the page on which
    // Next was disabled.
    EXPECT_TRUE(NextEnabled(pWizard)) << "on " << Caption(pWizard).toStdString();
    pWizard.Wizard()->Next();
    return Caption(pWizard);
}

QString TImportWizardTest::Caption(const TImportWizardUI& pWizard)
{
    // Gives an empty caption when no page is active, so comparisons against expected captions fail
    // instead of dereferencing null.
    return pWizard.ActivePage() ? pWizard.ActivePage()->Caption() : QString();
}

bool TImportWizardTest::NextEnabled(const TImportWizardUI& pWizard)
{
    return pWizard.Wizard()->NextButton()->isEnabled();
}

QStringList TImportWizardTest::WalkToImport(TImportWizardUI& pWizard,
                                            const std::function<void(const QString&)>& pOnPage)
{
    return WalkTo(pWizard, QStringLiteral("Import starten"), pOnPage);
}

QStringList TImportWizardTest::WalkTo(TImportWizardUI& pWizard, const QString& pCaption,
                                      const std::function<void(const QString&)>& pOnPage)
{
    QStringList captions{Caption(pWizard)};
    // The limit of 30 presses ends a walk that never reaches pCaption. In that case the returned
    // list simply lacks pCaption and no failure is added, so callers must check the list or the
    // caption themselves.
    for (int step = 0; step < 30 && Caption(pWizard) != pCaption; ++step)
    {
        // The callback runs before the press, so it can fill in the current page; it is not called
        // on the target page.
        if (pOnPage)
            pOnPage(Caption(pWizard));
        if (!NextEnabled(pWizard))
        {
            ADD_FAILURE() << "Next is disabled on " << Caption(pWizard).toStdString();
            break;
        }
        // A press that keeps the same caption is not recorded twice. It still uses one of the 30
        // steps.
        const QString before = Caption(pWizard);
        pWizard.Wizard()->Next();
        // The column page shows its constants first and stays.
        if (Caption(pWizard) != before)
            captions.append(Caption(pWizard));
    }
    // The list holds the starting caption, then each new caption in order, and ends with pCaption
    // when the walk reached it.
    return captions;
}

bool TImportWizardTest::RunImport(TImportWizardUI& pWizard)
{
    EXPECT_EQ("Import starten", Caption(pWizard));
    // The button text confirms that the wizard is on the final page and that Next will run the
    // import.
    EXPECT_EQ("&Import ausführen", pWizard.Wizard()->NextButton()->text());
    pWizard.Wizard()->Next();
    // A run that ends well turns the button into the finish button. On failure the text stays as
    // it was, so the result is false.
    return pWizard.Wizard()->NextButton()->text() == QLatin1String("&Fertig stellen");
}

TWizardPage* TImportWizardTest::PageByCaption(const TImportWizardUI& pWizard,
                                              const QString& pCaption)
{
    // Returns the first page with that caption, or null when none has it.
    for (TWizardPage* page : pWizard.Wizard()->Pages())
        if (page->Caption() == pCaption)
            return page;
    return nullptr;
}

QString TImportWizardTest::Fixture(const QString& pName)
{
    // The file page walks its folders down to the file, and its tree shows no hidden folders: a
    // copy in the test's HOME is reached wherever the clone lies (below ~/.cache, too).
    const QString copy = TTestEnvironment::Home() + QStringLiteral("/fixtures/") + pName;
    // The copy is made only once per HOME; later calls reuse the existing copy even if the source
    // file has since changed.
    if (!QFileInfo::exists(copy))
    {
        QDir().mkpath(QFileInfo(copy).path());
        // EXPECT only, so when the copy fails the path is still returned and the wizard later
        // fails on a missing file.
        EXPECT_TRUE(
            QFile::copy(QStringLiteral(REMITRA_SOURCE_DIR "/tests/data/importwizard/") + pName, copy))
            << pName.toStdString();
    }
    return copy;
}

QString TImportWizardTest::TestData(const QString& pRelativePath)
{
    return TTestEnvironment::TestDataDir() + u'/' + pRelativePath;
}

QString TImportWizardTest::Workbook(const QString& pName, const QStringList& pSheets)
{
    const QString path = TTestEnvironment::Home() + u'/' + pName;
    TWorkbook book;
    book.SetFileName(path);
    book.SetFileVersion(xvExcel2007);
    // Row 0 holds the titles and row 1 holds one transfer; the two lists line up by index, so each
    // value sits under its title.
    const QStringList titles{"Name", "IBAN", "Betrag", "Datum", "Verwendungszweck"};
    const QStringList row{"Anna Groß", "DE80120300000007654321", "12,50", "03.04.2027", "Beitrag"};
    for (int i = 0; i < pSheets.size(); ++i)
    {
        // Sheet i is inserted at position i, so the sheet order in the workbook matches pSheets.
        TWorksheet& sheet = book.Insert(i, pSheets.at(i));
        for (int column = 0; column < titles.size(); ++column)
        {
            // SetText takes the column first and the row second.
            sheet.SetText(column, 0, titles.at(column));
            sheet.SetText(column, 1, row.at(column));
        }
    }
    // The file is written in the Excel 2007 format set above; the returned path is the same one
    // that was set on the book.
    book.Write();
    return path;
}

QString TImportWizardTest::DTADebitFile(const QString& pName, int pBankCode, qint64 pAccountNumber,
                                        const QString& pHolder)
{
    // The ordering account is built from the holder, bank code and account number passed in; the
    // debtor's details are fixed.
    TQuorDTA writer;
    writer.SetPath(TTestEnvironment::Home());
    writer.SetDTAFilename(pName);
    writer.SetAuftraggeberName(pHolder);
    writer.SetAuftraggeberBLZ(pBankCode);
    writer.SetAuftraggeberKontoNr(pAccountNumber);
    writer.SetLastschriften(true);
    // The writer needs its calls in this order: Start, then each Buchung, then Finish.
    writer.Start();
    // One debit of 25.00, given as 2500 cents, with a single purpose line.
    writer.Buchung(QStringLiteral("Mitglied Eins"), QStringList{QStringLiteral("Beitrag 2027")},
                   Currency::FromCents(2500), 37040044, 532013000);
    writer.Finish();
    // Built the same way as the writer's folder and file name, so it names the file just written.
    return TTestEnvironment::Home() + u'/' + pName;
}
