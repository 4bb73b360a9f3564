// The frames of the wizard's pages on their own: separators and their warnings, the preview, the
// column form, the DTA purpose lines and the DTA debit test.
#include "files/dta/TQuorDTA.h"
#include "files/import/TImportSettings.h"
#include "files/importwizard/TColumnSelectionFrame.h"
#include "files/importwizard/TMandateFrames.h"
#include "files/importwizard/TSourceFrames.h"
#include "files/importwizard/TTableFrames.h"
#include "files/importwizard/TTablePreviewReader.h"
#include "files/importwizard/TWizardControl.h"
#include "payments/records/TGlobalOptions.h"
#include "tests/files/importwizard/ImportWizardTestSupport.h"
#include "tests/support/CapsLockNoticeCheck.h"
#include "tests/support/TestEnvironment.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <gtest/gtest.h>

namespace
{
// Fixture for the frame tests: on top of TImportWizardTest it only adds CsvSettings, so most tests
// here build a single frame with a null parent instead of opening the whole wizard.
class ImportWizardFramesTest : public TImportWizardTest
{
protected:
    // Returns fresh settings of type ftFile that point at pPath and store no column separator.
    // Tests that need a separator set it themselves, and the detection test relies on none being
    // stored.
    std::shared_ptr<TImportSettings> CsvSettings(const QString& pPath)
    {
        auto settings = std::make_shared<TImportSettings>();
        settings->SetFileType(ftFile);
        settings->SetFilePath(pPath);
        return settings;
    }
};

// The system's decimal separator and the user's choices: which warnings show.
struct TSeparatorCase
{
    const char* Name;
    char16_t System;
    int DecimalEntry; // 0 ",", 1 "."
    int ColumnEntry;  // 0 ";", 2 ","
    // Expected: the label text contains the "nicht dem Systemstandard" warning.
    bool NotSystemWarning;
    // Expected: the label text contains the warning that the comma is used for both separators.
    bool CommaWarning;
};

class ImportWizardSeparators : public ImportWizardFramesTest,
                               public ::testing::WithParamInterface<TSeparatorCase>
{
};

// The test checks only the error label: its two texts and its visibility. The label must show
// exactly when at least one warning is expected and stay hidden otherwise.
TEST_P(ImportWizardSeparators, WarnWithoutBlocking)
{
    const TSeparatorCase& row = GetParam();
    // Only a copy of the current format settings is changed. It takes effect through the guard, so
    // the frame sees row.System as the system's decimal separator.
    TFormatSettings formats = *FormatSettings();
    formats.DecimalSeparator = row.System;
    const TFormatSettingsGuard guard(formats);
    auto settings = CsvSettings(Fixture(QStringLiteral("mitglieder.csv")));
    TSeparatorsFrame frame(nullptr, {}, {}, settings);
    // The frame reads the settings before the combo boxes are set, so the indices below act as the
    // user's choices. The label is read right after setCurrentIndex, so the frame must refresh it
    // on an index change.
    frame.ReadSettingsAndUpdateFrame();
    frame.DecimalSeparator_ComboBox->setCurrentIndex(row.DecimalEntry);
    frame.ColumnSeparator_ComboBox->setCurrentIndex(row.ColumnEntry);
    const QString text = frame.Error_Label->text();
    EXPECT_EQ(row.NotSystemWarning, text.contains(QStringLiteral("nicht dem Systemstandard")));
    EXPECT_EQ(row.CommaWarning, text.contains(QStringLiteral("Das Komma (,) wurde sowohl")));
    EXPECT_EQ(row.NotSystemWarning || row.CommaWarning, !frame.Error_Label->isHidden());
}

// Worked case "CommaTwiceOnPointSystem": the system uses '.', the decimal entry 0 is ',' and the
// column entry 2 is also ','. Both warnings are expected. In "Usual", ',' matches the system and
// ';' differs from it, so the label stays hidden.
INSTANTIATE_TEST_SUITE_P(
    Choices, ImportWizardSeparators,
    ::testing::Values(TSeparatorCase{"CommaTwiceOnPointSystem", u'.', 0, 2, true, true},
                      TSeparatorCase{"CommaTwiceOnCommaSystem", u',', 0, 2, false, true},
                      TSeparatorCase{"PointOnCommaSystem", u',', 1, 0, true, false},
                      TSeparatorCase{"Usual", u',', 0, 0, false, false}),
    [](const auto& pInfo) { return std::string(pInfo.param.Name); });

// A tab-separated file with nothing stored: after ReadSettingsAndUpdateFrame, combo entry 3 is
// selected and the settings hold '\t'. So reading the frame also writes the detected separator
// back into the settings.
TEST_F(ImportWizardFramesTest, ColumnSeparatorIsDetectedWhenNoneIsStored)
{
    const QString path =
        WriteFile(QStringLiteral("tab.txt"),
                  QByteArray("Name\tIBAN\tBetrag\r\nA\tDE80120300000007654321\t1\r\n"));
    auto settings = CsvSettings(path);
    // Precondition: without this, the test could pass on a stored separator instead of a detected
    // one.
    ASSERT_TRUE(settings->GetActualColumnSeparator().isNull());
    TSeparatorsFrame frame(nullptr, {}, {}, settings);
    frame.ReadSettingsAndUpdateFrame();
    EXPECT_EQ(3, frame.ColumnSeparator_ComboBox->currentIndex());
    EXPECT_EQ(u'\t', settings->GetActualColumnSeparator());
}

TEST_F(ImportWizardFramesTest, TheDatabasePasswordShowsTheCapsLockNotice)
{
    // The connection string carries a password, so the dialog has both edits filled before the
    // notice is checked.
    TDataLinkDialog dialog(QStringLiteral("Provider=QPSQL;User ID=kasse;Password=geheim"));
    dialog.show();
    EXPECT_TRUE(ShowsCapsLockNotice(*dialog.Password_Edit));
    EXPECT_FALSE(ShowsCapsLockNotice(*dialog.User_Edit));
}

// The file exists while the wizard walks to "Trennzeichen" and is removed only afterwards. The
// button's click then meets a missing file.
TEST_F(ImportWizardFramesTest, ShowFileReportsAMissingFile)
{
    const QString path = WriteFile(QStringLiteral("weg.csv"), QByteArray("Name;IBAN\r\n"));
    auto wizard = Open(ftFile);
    ChooseFiles(*wizard, ftFile, {path});
    WalkTo(*wizard, QStringLiteral("Trennzeichen"));
    ASSERT_EQ("Trennzeichen", Caption(*wizard));
    ASSERT_TRUE(QFile::remove(path));
    // Counts relative to before, so dialogs shown while walking don't affect the check that the
    // click adds exactly one.
    const int before = fDialogs->CallCount();
    wizard->SeparatorsFrame()->LookAtFile_Button->click();
    ASSERT_EQ(before + 1, fDialogs->CallCount());
    EXPECT_EQ("Die angegebene Datei wurde nicht gefunden.", fDialogs->Calls().last().Text);
}

// The preview's rows for a start row and a first-line flag.
struct TPreviewCase
{
    const char* Name;
    int Lines; // data lines after the title line
    int Skip;  // NumberOfLinesToIngoreFromBeginning
    // false: the file's first line is the title row. true: rows start at the file's first line.
    bool FromFirstLine;
    int Rows; // grid rows, the title row included; 0: hidden
    // Expected first cell of the first grid row. It is only checked when Rows > 0.
    const char* FirstTitle;
};

class ImportWizardPreview : public ImportWizardFramesTest,
                            public ::testing::WithParamInterface<TPreviewCase>
{
};

// The file is a title line plus row.Lines lines of the form 'Zeile n';n-1,50. Expected grids from
// the cases: 20 lines with Skip 1 give 10 rows, the title row plus nine. The same file read from
// the first line gives 11 rows headed "A". With Skip 0, 3 data lines give 5 rows headed "A". With
// Skip 5, 2 data lines give none.
TEST_P(ImportWizardPreview, ShowsUpToTenRows)
{
    const TPreviewCase& row = GetParam();
    QByteArray text = "Name;Betrag\r\n";
    for (int i = 0; i < row.Lines; ++i)
        text += QByteArray("'Zeile ") + QByteArray::number(i + 1) + "';" + QByteArray::number(i) +
                ",50\r\n";
    auto settings = CsvSettings(WriteFile(QStringLiteral("vorschau.csv"), text));
    settings->SetColumnSeparator(u';');
    settings->SetNumberOfLinesToIngoreFromBeginning(row.Skip);
    TTablePreviewReader reader;
    const TTablePreviewReader::TResult result = reader.Read(settings, row.FromFirstLine);
    ASSERT_FALSE(result.ReadError);
    ASSERT_EQ(row.Rows, result.Rows.size());
    if (row.Rows > 0)
    {
        EXPECT_EQ(QString::fromUtf8(row.FirstTitle), result.Rows.first().first());
    }
    // Only with Skip 1 and a title row is row 1 the first data line, 'Zeile 1';0,50.
    if (row.Rows > 1 && row.Skip == 1 && !row.FromFirstLine)
    {
        EXPECT_EQ("Zeile 1", result.Rows.at(1).first()) << "single quotes are removed";
    }
    // A second Read with unchanged settings must report Unchanged, so the reader keeps what it
    // read last.
    EXPECT_TRUE(reader.Read(settings, row.FromFirstLine).Unchanged);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ImportWizardPreview,
    ::testing::Values(TPreviewCase{"TitleRowAndNineRows", 20, 1, false, 10, "Name"},
                      TPreviewCase{"FromTheFirstLineUnderLetters", 20, 1, true, 11, "A"},
                      TPreviewCase{"NoTitleRow", 3, 0, false, 5, "A"},
                      TPreviewCase{"ShorterThanTheStartRow", 2, 5, false, 0, ""}),
    [](const auto& pInfo) { return std::string(pInfo.param.Name); });

// With AnzVwz at 3, only purposes 1 to 3 are offered, as fields 10, 11 and 12. Field 13 and the
// fields from 174's comment are not offered. WriteSettings then resets both mappings to 0.
TEST_F(ImportWizardFramesTest, ColumnFormOffersOnlyTheConfiguredPurposesAndNoMandatesForTransfers)
{
    const int purposes = TGlobalOptions::GetInstance()->AnzVwz();
    TGlobalOptions::GetInstance()->SetAnzVwz(3);
    // A shared_ptr holding null with a custom deleter works as a scope guard. Its deleter runs
    // when restore is destroyed and puts the earlier purpose count back for later tests.
    const std::shared_ptr<void> restore(
        nullptr, [purposes](void*) { TGlobalOptions::GetInstance()->SetAnzVwz(purposes); });
    auto settings = CsvSettings(Fixture(QStringLiteral("mitglieder.csv")));
    settings->SetColumnSeparator(u';');
    // One entry per field, 24 in all. 0 is what the test expects for a field left unmapped after
    // WriteSettings.
    QList<int> indices(24, 0);
    indices[6] = 3;  // a mandate reference stored for a transfer
    indices[13] = 4; // purpose 4
    settings->SetColumnIndices(indices);
    QStringList titles(24);
    titles[6] = QStringLiteral("IBAN");
    titles[13] = QStringLiteral("Betrag");
    settings->SetColumnTitles(titles);
    TColumnSelectionFrame frame(nullptr, {}, settings);
    frame.ReadSettingsAndUpdateFrame();
    for (int field : {10, 11, 12})
        EXPECT_TRUE(frame.IsFieldOffered(field)) << field;
    for (int field : {6, 7, 8, 13, 23})
        EXPECT_FALSE(frame.IsFieldOffered(field)) << field;
    frame.WriteSettings();
    EXPECT_EQ(0, settings->GetColumnIndices().at(6));
    EXPECT_EQ(0, settings->GetColumnIndices().at(13));
}

// The frame is built while To is 3, but To is 4 at ReadSettingsAndUpdateFrame. So the frame reads
// the settings when asked, not on construction, and must leave To at 4.
TEST_F(ImportWizardFramesTest, PurposeLinesFromRaisesTheLowestToAndReadingWritesNothing)
{
    auto settings = std::make_shared<TImportSettings>();
    settings->SetFileType(ftDTA);
    settings->SetImportDTAPurposeLinesFrom(2);
    settings->SetImportDTAPurposeLinesTo(3);
    TDTAPurposeLinesFrame frame(nullptr, settings);
    settings->SetImportDTAPurposeLinesTo(4);
    frame.ReadSettingsAndUpdateFrame();
    EXPECT_TRUE(frame.NotAllPurposeLines_RadioButton->isChecked());
    EXPECT_EQ(4, settings->GetImportDTAPurposeLinesTo());
    // Raising From to 5 above To lifts To's minimum to 5 and is written to the settings at once,
    // without a WriteSettings call.
    frame.PurposeLinesFrom_SpinEdit->setValue(5);
    EXPECT_EQ(5, frame.PurposeLinesTo_SpinEdit->minimum());
    EXPECT_EQ(5, settings->GetImportDTAPurposeLinesFrom());

    // Choosing all lines is written at once and disables the From spin box.
    frame.AllPurposeLines_RadioButton->click();
    EXPECT_TRUE(settings->GetImportAllDTAPurposeLines());
    EXPECT_FALSE(frame.PurposeLinesFrom_SpinEdit->isEnabled());
}

// Writes a DTA file with a single credit of 2500 cents, calling Start, Buchung and Finish in that
// order. It then opens it in the wizard. Without debits, none of the four mandate or account pages
// may appear, while "Verwendung" still does.
TEST_F(ImportWizardFramesTest, DTACreditFileBringsNoMandatePages)
{
    TQuorDTA writer;
    writer.SetPath(TTestEnvironment::Home());
    writer.SetDTAFilename(QStringLiteral("gutschriften.txt"));
    writer.SetAuftraggeberName(QStringLiteral("Verein"));
    writer.SetAuftraggeberBLZ(37040044);
    writer.SetAuftraggeberKontoNr(532013000);
    writer.Start();
    writer.Buchung(QStringLiteral("Mitglied Eins"), QStringList{QStringLiteral("Auslagen")},
                   Currency::FromCents(2500), 12030000, 202051);
    writer.Finish();

    auto wizard = Open(ftDTA);
    ChooseFiles(*wizard, ftDTA, {TTestEnvironment::Home() + QStringLiteral("/gutschriften.txt")});
    // Read from the chosen files before any page is walked: a credit file reports no debits.
    EXPECT_FALSE(wizard->DTAorSEPAFilesContainDebits());
    const QStringList pages = WalkToImport(*wizard);
    for (const char* page :
         {"Mandatsart", "Mandatsoptionen", "Mandatsreferenz", "Konto einrichten"})
        EXPECT_FALSE(pages.contains(QLatin1String(page))) << page;
    EXPECT_TRUE(pages.contains(QStringLiteral("Verwendung")));
}
} // namespace
