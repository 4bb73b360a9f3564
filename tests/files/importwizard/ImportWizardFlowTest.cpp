// The page flow of the import wizard: which pages a source shows, hidden pages, the column page's
// Next, the pages inserted for ordering accounts of DTA files and the recent-import entry.
#include "files/import/IImportSettings.h"
#include "files/import/TImportLib.h"
#include "files/importwizard/TAccountFrames.h"
#include "files/importwizard/TColumnSelectionFrame.h"
#include "files/importwizard/TProgressFrames.h"
#include "files/importwizard/TTableFrames.h"
#include "files/importwizard/TWizardControl.h"
#include "payments/records/ISettingsAccountData.h"
#include "payments/records/TGlobalOptions.h"
#include "payments/storage/TStorageDB.h"
#include "tests/files/importwizard/ImportWizardTestSupport.h"
#include "tests/support/TestEnvironment.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <gtest/gtest.h>

namespace
{
// Shared base for the flow tests. UseTitleRow gives WalkTo and WalkToImport a per-page callback
// that acts only on the start-row page.
class ImportWizardFlowTest : public TImportWizardTest
{
protected:
    // Titles nobody recognises make the start-row page take the file as one without a title
    // row; the user says where the bookings start.
    static std::function<void(const QString&)> UseTitleRow(TImportWizardUI& pWizard)
    {
        // pWizard is captured by reference, so the wizard must outlive every call of the returned
        // callback.
        return [&pWizard](const QString& pCaption) {
            if (pCaption != QLatin1String("Startzeile"))
                return;
            TStartRowSelectionFrame* rows = pWizard.StartRowSelectionFrame();
            EXPECT_TRUE(rows->ImportAllLines_RadioButton->isChecked());
            rows->ImportFromLine_RadioButton->click();
            rows->StartAtLine_SpinEdit->setValue(2);
            EXPECT_EQ(1, pWizard.Settings()->GetNumberOfLinesToIngoreFromBeginning());
        };
    }
};

// A table source: which sheets or tables decide whether "Tabelle" is shown.
struct TTableCase
{
    const char* Name;
    QStringList Sheets; // empty: the CSV fixture
    // Whether "Tabelle" is expected among the pages walked through.
    bool TableShown;
};

class ImportWizardTablePage : public ImportWizardFlowTest,
                              public ::testing::WithParamInterface<TTableCase>
{
};

// The CSV file and the one-sheet workbook leave nothing to choose, so "Tabelle" is skipped. The
// workbook with two sheets shows it.
TEST_P(ImportWizardTablePage, IsShownOnlyWhenThereIsAChoice)
{
    const TTableCase& row = GetParam();
    const QString path = row.Sheets.isEmpty()
                             ? Fixture(QStringLiteral("mitglieder.csv"))
                             : Workbook(QStringLiteral("zahlungen.xlsx"), row.Sheets);
    auto wizard = Open(ftFile);
    ChooseFiles(*wizard, ftFile, {path});
    const QStringList pages = WalkToImport(*wizard);
    EXPECT_EQ(row.TableShown, pages.contains(QStringLiteral("Tabelle")))
        << pages.join(u',').toStdString();
    // The one sheet is still chosen for the import.
    if (!row.Sheets.isEmpty())
    {
        // Even when "Tabelle" is skipped, the first sheet's name is set. With two sheets it is
        // also the one expected as the default.
        EXPECT_EQ(row.Sheets.first(), wizard->Settings()->GetTableName());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sources, ImportWizardTablePage,
    ::testing::Values(
        TTableCase{"Csv", {}, false}, TTableCase{"OneSheet", {QStringLiteral("Zahlungen")}, false},
        TTableCase{"TwoSheets", {QStringLiteral("Zahlungen"), QStringLiteral("Archiv")}, true}),
    [](const auto& pInfo) { return std::string(pInfo.param.Name); });

TEST_F(ImportWizardFlowTest, ACsvFileWalksThroughEveryTablePageInOrder)
{
    auto wizard = Open(ftFile);
    ChooseFiles(*wizard, ftFile, {Fixture(QStringLiteral("mitglieder.csv"))});
    // The exact order of pages after "Dateipfad" for a CSV file; any change in order or any extra
    // page fails here.
    EXPECT_EQ(
        QStringList({"Buchungstyp", "Kontoauswahl", "Buchungsart", "Trennzeichen", "Startzeile",
                     "Spalten", "Anzahl Buchungen", "Fehlerbehandlung", "Import starten"}),
        WalkToImport(*wizard));
    // The last page reached, "Import starten", reports help context 71.
    EXPECT_EQ(71, wizard->ActivePage()->HelpContext());
}

TEST_F(ImportWizardFlowTest, WithOneOwnAccountATableImportSkipsTheAccountPage)
{
    // Every account except "Verein" is deleted, so exactly one own account remains.
    for (const auto& account : TStorageDB::GetInstance()->SelectAccounts())
        if (account->GetAccountName() != QLatin1String("Verein"))
            TStorageDB::GetInstance()->DeleteAccount(account->GetDBID());
    auto wizard = Open(ftFile);
    ChooseFiles(*wizard, ftFile, {Fixture(QStringLiteral("mitglieder.csv"))});
    const QStringList pages = WalkToImport(*wizard);
    EXPECT_FALSE(pages.contains(QStringLiteral("Kontoauswahl"))) << pages.join(u',').toStdString();
    EXPECT_EQ("Verein", wizard->Settings()->GetSelectedAccount());
    // With no other account left, the account page is skipped, "Verein" is chosen, and the radio
    // for a different account is hidden too.
    EXPECT_TRUE(wizard->AccountSelectionFrame()->UseDifferentAccount_RadioButton->isHidden());
}

TEST_F(ImportWizardFlowTest, DebitsIntoAnAccountWithDebitsOffBlockTheAccountPage)
{
    auto wizard = Open(ftFile);
    ChooseFiles(*wizard, ftFile, {Fixture(QStringLiteral("mitglieder.csv"))});
    ASSERT_EQ("Buchungstyp", Caption(*wizard));
    wizard->BookingTypeFrame()->Debits_RadioButton->click();
    ASSERT_EQ("Kontoauswahl", Next(*wizard));
    TAccountSelectionFrame* accounts = wizard->AccountSelectionFrame();
    // Next is enabled at first because the current account is in use.
    EXPECT_TRUE(NextEnabled(*wizard));

    EXPECT_EQ("Ohne Lastschriften", accounts->AccountSelect_ComboBox->currentText());
    // Only switching to the different account puts "Ohne Lastschriften" into the settings. This
    // brings up the warning and disables Next; going back to the current account below undoes
    // both.
    accounts->UseDifferentAccount_RadioButton->click();
    EXPECT_EQ("Ohne Lastschriften", wizard->Settings()->GetSelectedAccount());
    EXPECT_TRUE(accounts->DebitsWarningVisible());
    EXPECT_EQ(QStringLiteral("Das ausgewählte Konto ist nicht für Lastschriften eingerichtet. "
                             "Bitte aktivieren Sie Lastschriften oder wählen Sie ein anderes "
                             "Konto."),
              accounts->DebitsDisabledWarning_Label->text());
    EXPECT_FALSE(NextEnabled(*wizard));

    accounts->UseCurrentAccount_RadioButton->click();
    EXPECT_FALSE(accounts->DebitsWarningVisible());
    EXPECT_TRUE(NextEnabled(*wizard));
    // Debits into Verein, a CORE creditor: the mandate pages follow.
    EXPECT_EQ("Mandatsart", Next(*wizard));
    EXPECT_EQ("Mandatsoptionen", Next(*wizard));
}

// The column page has two states. Next is disabled until a column has a choice, and the first Next
// opens the edit view for constants. There Next stays disabled until the constant has a value.
TEST_F(ImportWizardFlowTest, NextOnTheColumnPageWaitsForAColumnAndForEveryConstant)
{
    auto wizard = Open(ftFile);
    ChooseFiles(*wizard, ftFile, {Fixture(QStringLiteral("eigene-titel.csv"))});
    WalkTo(*wizard, QStringLiteral("Spalten"), UseTitleRow(*wizard));
    ASSERT_EQ("Spalten", Caption(*wizard));
    TColumnSelectionFrame* columns = wizard->ColumnSelectionFrame();
    EXPECT_FALSE(NextEnabled(*wizard));
    // Column 0's combo must list exactly these seven entries in this order; the lambda is called
    // at once to collect them.
    EXPECT_EQ(QStringList({"Nicht importieren", "Standardwert verwenden", "Mitglied",
                           "Bankverbindung", "Euro", "Faellig", "Text"}),
              [columns] {
                  QStringList items;
                  for (int i = 0; i < columns->ComboBox(0)->count(); ++i)
                      items << columns->ComboBox(0)->itemText(i);
                  return items;
              }());

    // Index 1 is "Standardwert verwenden", a constant, which is why the edit view follows.
    columns->ComboBox(0)->setCurrentIndex(1);
    EXPECT_TRUE(NextEnabled(*wizard));
    // The first Next shows the constants and waits for the name.
    ASSERT_EQ("Spalten", Next(*wizard));
    EXPECT_TRUE(columns->IsEditViewVisible());
    EXPECT_FALSE(NextEnabled(*wizard));
    // The test relies on Editor(0) being a QLineEdit for this constant; otherwise the cast yields
    // null.
    qobject_cast<QLineEdit*>(columns->Editor(0))->setText(QStringLiteral("Verein"));
    EXPECT_TRUE(NextEnabled(*wizard));
    // Back returns to the choices on the same page.
    wizard->Wizard()->Back();
    EXPECT_EQ("Spalten", Caption(*wizard));
    // The edit view is closed again, so a further Next shows the constants once more.
    EXPECT_FALSE(columns->IsEditViewVisible());
}

TEST_F(ImportWizardFlowTest, HiddenPageIsSkippedUntilTheUserGoesBack)
{
    // The booking-kind page is hidden, and its default is set before Open so that the new wizard's
    // settings already carry bkTemplate.
    TGlobalOptions::GetInstance()->SetImportWizardHidePageBookingKind(true);
    TGlobalOptions::GetInstance()->SetImportWizardDefaultValueBookingKind(bkTemplate);
    auto wizard = Open(ftFile);
    EXPECT_EQ(bkTemplate, wizard->Settings()->GetBookingKind());
    ChooseFiles(*wizard, ftFile, {Fixture(QStringLiteral("mitglieder.csv"))});
    // After "Buchungstyp", Next goes to "Kontoauswahl" and then straight on to "Trennzeichen",
    // skipping "Buchungsart".
    EXPECT_EQ("Kontoauswahl", Next(*wizard));
    EXPECT_EQ("Trennzeichen", Next(*wizard));

    wizard->Wizard()->Back();
    // One step back from "Trennzeichen" shows the hidden page, with its "do not show again" box
    // still ticked.
    EXPECT_EQ("Buchungsart", Caption(*wizard)) << "shown again after a step back";
    EXPECT_TRUE(wizard->DoNotShowPageAgainFrame()->DoNotShowPageAgain_CheckBox->isChecked());
    wizard->DoNotShowPageAgainFrame()->DoNotShowPageAgain_CheckBox->setChecked(false);
    EXPECT_EQ("Trennzeichen", Next(*wizard));
    // Unticking the box and going on clears the global option, so later wizards show the page
    // again.
    EXPECT_FALSE(TGlobalOptions::GetInstance()->ImportWizardHidePageBookingKind());
}

TEST_F(ImportWizardFlowTest, TickedSeparatorPageStoresTheSeparatorsForTheNextWizard)
{
    {
        // The first wizard lives in its own block, so it is destroyed before the options are read
        // and the second one is opened.
        auto wizard = Open(ftFile);
        ChooseFiles(*wizard, ftFile, {Fixture(QStringLiteral("mitglieder.csv"))});
        WalkToImport(*wizard, [&wizard](const QString& pCaption) {
            if (pCaption == QLatin1String("Trennzeichen"))
            {
                // The separator read from the CSV fixture is ';'; ticking the box on this page
                // stores it as the default.
                EXPECT_EQ(u';', wizard->Settings()->GetActualColumnSeparator());
                wizard->DoNotShowPageAgainFrame()->DoNotShowPageAgain_CheckBox->setChecked(true);
            }
        });
    }
    TGlobalOptions& options = *TGlobalOptions::GetInstance();
    EXPECT_TRUE(options.ImportWizardHidePageColumnAndDecimalSeparator());
    EXPECT_EQ(u';', options.ImportWizardDefaultValueColumnSeparator());
    // The decimal separator ',' is stored too, though the test never sets it.
    EXPECT_EQ(u',', options.ImportWizardDefaultValueDecimalSeparator());

    auto wizard = Open(ftFile);
    // The new wizard takes ';' from the options at Open, before any file is chosen.
    EXPECT_EQ(u';', wizard->Settings()->GetActualColumnSeparator());
    ChooseFiles(*wizard, ftFile, {Fixture(QStringLiteral("mitglieder.csv"))});
    // With the option ticked, "Trennzeichen" is not shown at all.
    EXPECT_FALSE(WalkToImport(*wizard).contains(QStringLiteral("Trennzeichen")));
}

// Ordering accounts of DTA debit files: which pages "Kontoauswahl" is followed by.
struct TDTAAccountCase
{
    const char* Name;
    int BankCode;
    qint64 AccountNumber;
    // How many DTA debit files of the same ordering account are built.
    int Files;
    const char* Title; // of the one inserted page; empty: none
};

class ImportWizardDTAAccountPages : public ImportWizardFlowTest,
                                    public ::testing::WithParamInterface<TDTAAccountCase>
{
};

// Several files of one account give one page, not one per file. An account that already has SEPA
// debits gets none.
TEST_P(ImportWizardDTAAccountPages, OnePagePerOrderingAccountThatNeedsACreditor)
{
    const TDTAAccountCase& row = GetParam();
    QStringList files;
    for (int i = 0; i < row.Files; ++i)
        files << DTADebitFile(QStringLiteral("lastschriften%1.txt").arg(i), row.BankCode,
                              row.AccountNumber, QStringLiteral("Sportverein"));
    auto wizard = Open(ftDTA);
    ChooseFiles(*wizard, ftDTA, files);
    ASSERT_EQ("Kontoauswahl", Caption(*wizard));
    EXPECT_TRUE(wizard->DTAorSEPAFilesContainDebits());
    EXPECT_EQ(75, wizard->ActivePage()->HelpContext());
    // Taking the account from the file is what inserts the configuration pages after
    // "Kontoauswahl".
    wizard->AccountSelectionFrame()->UseAccountFromImportFile_RadioButton->click();
    Next(*wizard);

    const QString title = QString::fromUtf8(row.Title);
    // Exactly one inserted page when a title is given, and none otherwise.
    ASSERT_EQ(title.isEmpty() ? 0 : 1, wizard->AccountConfigurationPages().size());
    if (title.isEmpty())
    {
        EXPECT_NE("Konto einrichten", Caption(*wizard));
        return;
    }
    EXPECT_EQ("Konto einrichten", Caption(*wizard));
    EXPECT_EQ(title, wizard->ActivePage()->Title());

    // Next waits for a creditor identifier that a SEPA account can use.
    TAccountFromDTAFileFrame* frame = wizard->AccountFromDTAFileFrame(wizard->ActivePage());
    // An identifier the page rejects keeps Next disabled; only Creditor() enables it.
    frame->CreditorID_Edit->setText(QStringLiteral("DE98ZZZ09999999998"));
    EXPECT_FALSE(NextEnabled(*wizard));
    frame->CreditorID_Edit->setText(Creditor());
    EXPECT_TRUE(NextEnabled(*wizard));
    // The IBAN of the frame's account keys both maps. It must appear in the existing-accounts map
    // exactly when the account already exists, and the new-accounts map must map it to the
    // creditor ID.
    const QString iban = frame->Account()->GetIBAN();
    EXPECT_EQ(frame->IsExistingAccount(),
              wizard->Settings()->GetCreditorIDsForExistingAccountsFromDTAFiles().contains(iban));
    EXPECT_EQ(Creditor(),
              wizard->Settings()->GetCreditorIDsForNewAccountsFromDTAFiles().value(iban));

    // Going back to the current account removes the pages again.
    wizard->Wizard()->Back();
    ASSERT_EQ("Kontoauswahl", Caption(*wizard));
    wizard->AccountSelectionFrame()->UseCurrentAccount_RadioButton->click();
    EXPECT_TRUE(wizard->AccountConfigurationPages().isEmpty());
    // The page is gone from the wizard itself, not only from AccountConfigurationPages.
    EXPECT_EQ(nullptr, PageByCaption(*wizard, QStringLiteral("Konto einrichten")));
}

// Each row's bank code, account number and file count select one case; Name gives the test's
// suffix.
INSTANTIATE_TEST_SUITE_P(
    OrderingAccounts, ImportWizardDTAAccountPages,
    ::testing::Values(TDTAAccountCase{"TwoFilesOfOneNewAccount", 50010517, 648489890, 2,
                                      "Neues Konto aus DTA-Datei einrichten"},
                      TDTAAccountCase{"OwnSEPAAccountWithoutDebits", 12030000, 202051, 1,
                                      "SEPA-Lastschriften für bestehendes Konto aktivieren"},
                      TDTAAccountCase{"OwnAccountWithSEPADebits", 37040044, 532013000, 1, ""}),
    [](const auto& pInfo) { return std::string(pInfo.param.Name); });

TEST_F(ImportWizardFlowTest, RecentImportOpensOnTheLastPageAndLeadsBackOnlyToTheFirst)
{
    // One import stores the settings of the file.
    {
        auto wizard = Open(ftFile);
        ChooseFiles(*wizard, ftFile, {Fixture(QStringLiteral("mitglieder.csv"))});
        WalkToImport(*wizard);
        // The first run stores the file's settings under its path, which is read back below.
        ASSERT_TRUE(RunImport(*wizard));
    }
    const QString stored = TStorageDB::GetInstance()->GetImportSettingsForFilePathOrDBConnection(
        Fixture(QStringLiteral("mitglieder.csv")));
    ASSERT_FALSE(stored.isEmpty());

    // The wizard is opened with the settings parsed from the stored XML. PrepareForStoredSettings
    // is called before show, and the wizard then opens on the last page.
    auto wizard = Open(TImportLib::GetImportSettingsForXMLString(stored));
    wizard->PrepareForStoredSettings();
    wizard->show();
    EXPECT_EQ("Import starten", Caption(*wizard));
    EXPECT_EQ("&Import ausführen", wizard->Wizard()->NextButton()->text());
    EXPECT_FALSE(wizard->ProgressFrame()->SummarySettingsValues_Label->text().isEmpty());
    QStringList reachable;
    // A page counts as reachable only if it is both enabled and allows jumping to it, so only the
    // first and last remain.
    for (TWizardPage* page : wizard->Wizard()->Pages())
        if (page->PageEnabled() && page->EnableJumpToPage())
            reachable << page->Caption();
    EXPECT_EQ(QStringList({"Dateityp", "Import starten"}), reachable);

    ASSERT_TRUE(RunImport(*wizard));
    // Bookings() is counted after both imports of the same file.
    EXPECT_EQ(6, Bookings().size());
}

TEST_F(ImportWizardFlowTest, StoredLayoutOfTheFileIsOfferedAgain)
{
    const QString file = Fixture(QStringLiteral("eigene-titel.csv"));
    {
        auto wizard = Open(ftFile);
        ChooseFiles(*wizard, ftFile, {file});
        WalkToImport(*wizard, [&wizard](const QString& pCaption) {
            // UseTitleRow runs first so the start row is set before the column page; it returns
            // early on every other caption.
            UseTitleRow (*wizard)(pCaption);
            if (pCaption != QLatin1String("Spalten"))
                return;
            TColumnSelectionFrame* columns = wizard->ColumnSelectionFrame();
            columns->ComboBox(0)->setCurrentText(QStringLiteral("Mitglied"));
            columns->ComboBox(2)->setCurrentText(QStringLiteral("Bankverbindung"));
            columns->ComboBox(4)->setCurrentText(QStringLiteral("Euro"));
            // Only columns 0, 2, 4 and 10 are given a choice; the rest keep their default.
            columns->ComboBox(10)->setCurrentText(QStringLiteral("Text"));
        });
        ASSERT_TRUE(RunImport(*wizard));
    }
    ASSERT_EQ(2, Bookings().size());

    auto wizard = Open(ftFile);
    ChooseFiles(*wizard, ftFile, {file});
    // No start-row callback is passed this time, yet the columns must come back as chosen in the
    // first run.
    WalkToImport(*wizard, [&wizard](const QString& pCaption) {
        if (pCaption != QLatin1String("Spalten"))
            return;
        TColumnSelectionFrame* columns = wizard->ColumnSelectionFrame();
        EXPECT_EQ("Mitglied", columns->ComboBox(0)->currentText());
        EXPECT_EQ("Bankverbindung", columns->ComboBox(2)->currentText());
        EXPECT_EQ("Euro", columns->ComboBox(4)->currentText());
        // A column left without a choice in the first run shows "Nicht importieren".
        EXPECT_EQ("Nicht importieren", columns->ComboBox(5)->currentText());
        EXPECT_EQ("Text", columns->ComboBox(10)->currentText());
        EXPECT_TRUE(NextEnabled(*wizard));
    });
    ASSERT_TRUE(RunImport(*wizard));
    // The count after the second import of the same file.
    EXPECT_EQ(4, Bookings().size());
}

TEST_F(ImportWizardFlowTest, ChoosingAWorkbookOnTheSEPAKindSwitchesToATableImport)
{
    const QString first = Workbook(QStringLiteral("a.xlsx"), {QStringLiteral("Zahlungen")});
    const QString second = Workbook(QStringLiteral("b.xlsx"), {QStringLiteral("Zahlungen")});
    auto wizard = Open(ftSEPA);
    // Two workbooks chosen on the SEPA kind: the kind switches to ftFile, only the first file is
    // kept, and one message names it.
    ChooseFiles(*wizard, ftSEPA, {first, second});
    EXPECT_EQ(ftFile, wizard->Settings()->GetFileType());
    EXPECT_EQ(first, wizard->Settings()->GetFilePath());
    ASSERT_EQ(1, fDialogs->CallCount());
    EXPECT_EQ(QStringLiteral("Sie haben mehr als eine Datei ausgewählt. Dies ist nur bei SEPA- und "
                             "DTA-Dateien möglich.\nDer Import wird mit der Datei a.xlsx "
                             "fortgesetzt."),
              fDialogs->Calls().first().Text);
    EXPECT_EQ("Buchungstyp", Caption(*wizard));
}

TEST_F(ImportWizardFlowTest, AFileOfNoKnownKindStaysOnTheFilePage)
{
    const QString path = WriteFile(QStringLiteral("bild.png"), QByteArray("\x89PNG\r\n", 6));
    auto wizard = Open(ftFile);
    ChooseFiles(*wizard, ftFile, {path});
    // An unrecognised file keeps the wizard on the file page, with one message shown.
    EXPECT_EQ("Dateipfad", Caption(*wizard));
    ASSERT_EQ(1, fDialogs->CallCount());
    EXPECT_EQ(QStringLiteral("Der Dateityp der ausgewählten Datei wurde nicht erkannt oder wird "
                             "von Remitra nicht unterstützt."),
              fDialogs->Calls().first().Text);
}
} // namespace

// The main window's typed imports preset the kind and step once from the type page; each kind
// must land on its own source page.
TEST_F(ImportWizardFlowTest, APresetKindLeadsFromTheTypePageToItsSourcePage)
{
    // Each preset kind is opened, and one Next from the type page must reach its own source page.
    // The table, DTA and SEPA kinds share "Dateipfad".
    const std::pair<TFileType, const char*> cases[] = {{ftFile, "Dateipfad"},
                                                       {ftDTA, "Dateipfad"},
                                                       {ftSEPA, "Dateipfad"},
                                                       {ftDBConnection, "DB-Verbindung"}};
    for (const auto& [type, caption] : cases)
    {
        auto wizard = Open(type);
        wizard->Wizard()->Next();
        // The kind's number is printed so a failure shows which case went wrong.
        EXPECT_EQ(QString::fromLatin1(caption), Caption(*wizard)) << int(type);
    }
}
