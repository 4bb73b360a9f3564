/*
 * Tests TQuorXLSReadWrite, the workbook writer built on TWorkbook and TWorksheet. It covers how
 * Text2Cell turns German display text into typed cells with number formats and links, how sheet
 * names are made valid and unique, and how rows spill onto new sheets at a row limit. It also
 * covers how CreateForFile picks the file format, prepares the folder and appends to an existing
 * or damaged workbook. Files go into a QTemporaryDir owned by the fixture, so each test starts
 * with an empty folder. Written files are read back through a separate TWorkbook, so the checks
 * see what reached the disk.
 */
#include "payments/storage/TQuorXLSReadWrite.h"

#include "core/files/Files.h"
#include "core/paths/EInvalidPathException.h"
#include "platform/spreadsheet/TXlsxReader.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <utility>

namespace
{

class QuorXLSReadWriteTest : public ::testing::Test
{
protected:
    // Joins a relative name onto the test's temporary folder, which is removed together with its
    // contents when the fixture goes.
    QString Path(const QString& pName) const { return fFolder.filePath(pName); }

    QTemporaryDir fFolder;
};

// Number is checked only for non-text cells and CellText only for text cells. An empty
// NumberFormat means the cell gets no format, and Link expects both a hyperlink and underlining.
struct TText2CellCase
{
    const char* Name;
    const char* Text;
    int Column;
    int Decimals;
    TWorksheetCell::TCellType Type;
    double Number;
    const char* NumberFormat;
    const char* CellText;
    bool Link;
};

class Text2CellTest : public QuorXLSReadWriteTest,
                      public ::testing::WithParamInterface<TText2CellCase>
{
};

TEST_P(Text2CellTest, DisplayTextBecomesItsValue)
{
    const TText2CellCase& row = GetParam();
    TQuorXLSReadWrite book;
    TWorksheet& sheet = book.AddSheetWithName(QStringLiteral("Werte"), 0, false);
    // Each case writes into row 0 of a fresh sheet, so no format or link from another case can
    // reach the cell.
    book.Text2Cell(QString::fromUtf8(row.Text), row.Column, 0, sheet, row.Decimals);

    const TWorksheetCell* cell = sheet.Cell(row.Column, 0);
    ASSERT_NE(nullptr, cell);
    EXPECT_EQ(row.Type, cell->Type);
    // A text cell is compared by its text and any other type by its number within 1e-9, since
    // decimals such as 1234.56 are not exact as doubles.
    if (row.Type == TWorksheetCell::ctText)
        EXPECT_EQ(QString::fromUtf8(row.CellText), cell->Text);
    else
        EXPECT_NEAR(row.Number, cell->Number, 1e-9);
    // Format and link are checked for every case, so a text cell must also carry no number format
    // and no link unless Link is set.
    EXPECT_EQ(QString::fromUtf8(row.NumberFormat), sheet.CellFormat(row.Column, 0).NumberFormat);
    EXPECT_EQ(row.Link, sheet.HyperlinkAt(row.Column, 0) != nullptr);
    EXPECT_EQ(row.Link, sheet.CellFormat(row.Column, 0).Underline);
}

// The short names keep each case in the table below on a single line.
constexpr auto Text = TWorksheetCell::ctText;
constexpr auto Number = TWorksheetCell::ctNumber;
constexpr auto Date = TWorksheetCell::ctDateTime;

// "1.234,56" reads as 1234.56 with format 0.00 from two decimals, while "1.23,4", whose group has
// two digits, stays text. "12,-" and "42" become numbers but get no format. Percent text, with or
// without a blank, becomes 0.15 with 0%, and "12,50 €" gets the euro sign as a quoted unit. A date
// becomes its day number, and 12:30 adds 12.5/24 of a day. Column 0 keeps a number as text, a path
// is linked and underlined in either column, and a noncharacter turns into a question mark.
INSTANTIATE_TEST_SUITE_P(
    GermanLocale, Text2CellTest,
    ::testing::Values(
        TText2CellCase{"GroupedDecimal", "1.234,56", 1, 2, Number, 1234.56, "0.00", "", false},
        TText2CellCase{"WrongGrouping", "1.23,4", 1, 2, Text, 0, "", "1.23,4", false},
        TText2CellCase{"DashForCents", "12,-", 1, 2, Number, 12, "", "", false},
        TText2CellCase{"WholeNumber", "42", 1, 2, Number, 42, "", "", false},
        TText2CellCase{"PercentAfterBlank", "15 %", 1, 0, Number, 0.15, "0%", "", false},
        TText2CellCase{"PercentAttached", "15%", 1, 0, Number, 0.15, "0%", "", false},
        TText2CellCase{"Euro", "12,50 €", 1, 2, Number, 12.5, "0.00\"€\"", "", false},
        TText2CellCase{"Date", "03.04.2017", 1, 2, Date, 42828, "dd/mm/yyyy", "", false},
        TText2CellCase{"DateTime", "03.04.2017 12:30:00", 1, 2, Date, 42828 + 12.5 / 24,
                       "dd/mm/yyyy hh:mm:ss", "", false},
        TText2CellCase{"TooShortForADate", "3.4", 1, 2, Text, 0, "", "3.4", false},
        TText2CellCase{"Word", "Miete Mai", 1, 2, Text, 0, "", "Miete Mai", false},
        TText2CellCase{"Path", "/home/kunde/beleg.pdf", 1, 2, Text, 0, "", "/home/kunde/beleg.pdf",
                       true},
        TText2CellCase{"FirstColumnStaysText", "1.234,56", 0, 2, Text, 0, "", "1.234,56", false},
        TText2CellCase{"FirstColumnPath", "/home/kunde", 0, 2, Text, 0, "", "/home/kunde", true},
        TText2CellCase{"Noncharacter",
                       "a\xEF\xBF\xBE"
                       "b",
                       1, 2, Text, 0, "", "a?b", false}),
    [](const ::testing::TestParamInfo<TText2CellCase>& pInfo) { return pInfo.param.Name; });

// GetNumberFormat writes one 0, then a point and one 0 per decimal, then the unit. A percent sign
// is added bare and any other unit in double quotes: 3 and kg give 0.000"kg".
TEST_F(QuorXLSReadWriteTest, NumberFormatsForDecimalsAndUnits)
{
    EXPECT_EQ(QStringLiteral("0"), TQuorXLSReadWrite::GetNumberFormat(0, QString()));
    EXPECT_EQ(QStringLiteral("0.00"), TQuorXLSReadWrite::GetNumberFormat(2, QString()));
    EXPECT_EQ(QStringLiteral("0%"), TQuorXLSReadWrite::GetNumberFormat(0, QStringLiteral("%")));
    EXPECT_EQ(QStringLiteral("0.000\"kg\""),
              TQuorXLSReadWrite::GetNumberFormat(3, QStringLiteral("kg")));
}

TEST_F(QuorXLSReadWriteTest, TooManyNumberFormatsLeaveTheTextAsText)
{
    TQuorXLSReadWrite book;
    TWorksheet& sheet = book.AddSheetWithName(QStringLiteral("Formate"), 0, false);
    // The loop runs from 0 to MaxNumberFormats inclusive, so MaxNumberFormats + 1 distinct formats
    // are all accepted before the next new one is refused.
    for (int i = 0; i <= TQuorXLSReadWrite::MaxNumberFormats; ++i)
        ASSERT_TRUE(book.SetCellFormat(sheet, 0, i, QStringLiteral("0\"u%1\"").arg(i)));
    EXPECT_FALSE(book.SetCellFormat(sheet, 1, 0, QStringLiteral("0.0")));
    // A number with a unit would need another new format, and with the limit reached the cell
    // keeps the text as typed.
    book.Text2Cell(QStringLiteral("7 Stück"), 1, 0, sheet, 0);
    ASSERT_NE(nullptr, sheet.Cell(1, 0));
    EXPECT_EQ(TWorksheetCell::ctText, sheet.Cell(1, 0)->Type);
    EXPECT_EQ(QStringLiteral("7 Stück"), sheet.Cell(1, 0)->Text);
}

TEST_F(QuorXLSReadWriteTest, SheetNamesAreValidUniqueAndCut)
{
    TQuorXLSReadWrite book;
    // The 31-character name is cut to 27 characters so that " (2)" fits, and the result is again
    // 31 characters long.
    const QString longName(31, u'x');
    EXPECT_EQ(QString(27, u'x') + QStringLiteral(" (2)"),
              book.GetAlternativeSheetName(longName, 2));

    EXPECT_EQ(QStringLiteral("Daten"),
              book.AddSheetWithName(QStringLiteral("Daten"), 0, false).Name());
    // Names are compared without regard to case. After Daten and Daten (1), the lowercase daten
    // cannot take (1) and gets (2).
    EXPECT_EQ(QStringLiteral("Daten (1)"),
              book.AddSheetWithName(QStringLiteral("Daten"), 0, false).Name());
    EXPECT_EQ(QStringLiteral("daten (2)"),
              book.AddSheetWithName(QStringLiteral("daten"), 0, false).Name());
    EXPECT_EQ(QStringLiteral("a_b_c_d_e_f_g_"),
              book.AddSheetWithName(QStringLiteral("a[b]c/d\\e*f?g:"), 0, false).Name());
    // Asked to start at 2, the alternative skips (2), which daten (2) already holds, and returns
    // (3).
    EXPECT_EQ(QStringLiteral("Daten (3)"),
              book.GetAlternativeSheetName(QStringLiteral("Daten"), 2));

    // Without a prefix, the unique name is a timestamp of the form date_time. With a prefix, the
    // timestamp follows after a blank, and a 40-character prefix is cut so the whole name stays at
    // 31 characters.
    const QRegularExpression dated(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d$"));
    EXPECT_TRUE(dated.match(book.GetUniqueSheetName(QString(), false)).hasMatch());
    const QString withPrefix = book.GetUniqueSheetName(QStringLiteral("Export"), true);
    EXPECT_TRUE(withPrefix.startsWith(QStringLiteral("Export 20"))) << withPrefix.toStdString();
    EXPECT_EQ(31, book.GetUniqueSheetName(QString(40, u'y'), true).size());
}

TEST_F(QuorXLSReadWriteTest, UniqueSheetReusesAnEmptyFirstSheet)
{
    TQuorXLSReadWrite book;
    book.AddSheetWithName(QStringLiteral("Leer"), 0, false);
    // An empty single sheet is renamed and reused instead of gaining a neighbour, so the count
    // stays 1.
    TWorksheet& added = book.AddSheetWithUniqueName(QStringLiteral("Export"));
    EXPECT_EQ(1, book.Count());
    EXPECT_EQ(QStringLiteral("Export"), added.Name());

    added.SetText(0, 0, QStringLiteral("voll"));
    // Once the sheet holds a cell, a new sheet is added in front of it, and the filled sheet moves
    // to index 1.
    book.AddSheetWithUniqueName(QString());
    EXPECT_EQ(2, book.Count());
    EXPECT_EQ(&added, &book.Sheet(1));
}

TEST_F(QuorXLSReadWriteTest, RowsSpillOntoNewSheetsAtTheRowLimit)
{
    // Both insertion directions run in one test, and SCOPED_TRACE names the pass that fails.
    for (const bool appendToRight : {false, true})
    {
        SCOPED_TRACE(appendToRight);
        TQuorXLSReadWrite book;
        // With a limit of 4, rows 0 to 2 take bookings. At row 3, CheckForNewSheet starts a new
        // sheet, sets row back to 0 and repoints sheet, which is why both are passed as variables.
        book.SetMaxRowCountLimit(4);
        TWorksheet* sheet = &book.AddSheetWithName(QStringLiteral("Buchungen"), 0, false);
        int row = 0;
        int spills = 0;
        for (int booking = 0; booking < 7; ++booking)
        {
            // Bookings 0–2 fill rows 0–2, and booking 3 meets row 3 and spills. Bookings 3–5 then
            // fill the second sheet and booking 6 spills again, which gives 2 spills and 3 sheets.
            if (book.CheckForNewSheet(sheet, row, appendToRight))
                ++spills;
            book.Text2Cell(QString::number(booking), 1, row, *sheet, 0);
            ++row;
        }
        // The last row of a sheet stays free: three bookings per sheet.
        EXPECT_EQ(2, spills);
        ASSERT_EQ(3, book.Count());
        if (appendToRight)
        {
            EXPECT_EQ(QStringLiteral("Buchungen"), book.Sheet(0).Name());
            EXPECT_EQ(QStringLiteral("Buchungen (2)"), book.Sheet(1).Name());
            EXPECT_EQ(QStringLiteral("Buchungen (3)"), book.Sheet(2).Name());
            EXPECT_DOUBLE_EQ(6.0, book.Sheet(2).Cell(1, 0)->Number);
        }
        else
        {
            // With sheets inserted in front, the newest sheet sits at index 0 and holds booking 6
            // in row 0, while the first sheet has moved to index 2 and still holds booking 0. The
            // names here differ from those of the appending pass.
            EXPECT_EQ(QStringLiteral("Buchungen (2) (2)"), book.Sheet(0).Name());
            EXPECT_DOUBLE_EQ(6.0, book.Sheet(0).Cell(1, 0)->Number);
            EXPECT_DOUBLE_EQ(0.0, book.Sheet(2).Cell(1, 0)->Number);
        }
    }
}

TEST_F(QuorXLSReadWriteTest, EachFormatSpillsAtItsOwnLastRow)
{
    // The xlsx format spills at row 1048575 and the xls format at 65535. One row before each
    // limit, no sheet is added.
    for (const auto& [useExcel2007, lastRow] : {std::pair{true, 1048575}, std::pair{false, 65535}})
    {
        SCOPED_TRACE(useExcel2007);
        TQuorXLSReadWrite book;
        book.SetUseExcel2007(useExcel2007);
        TWorksheet* sheet = &book.AddSheetWithName(QStringLiteral("Liste"), 0, false);
        int row = lastRow - 1;
        EXPECT_FALSE(book.CheckForNewSheet(sheet, row, true));
        row = lastRow;
        EXPECT_TRUE(book.CheckForNewSheet(sheet, row, true));
        EXPECT_EQ(0, row);
        EXPECT_EQ(QStringLiteral("Liste (2)"), sheet->Name());
        EXPECT_EQ(2, book.Count());
    }
}

TEST_F(QuorXLSReadWriteTest, CreateForFileChoosesTheFormatAndPreparesTheFolder)
{
    const QString xls = Path(QStringLiteral("neu/unter/liste.XLS"));
    // The upper-case .XLS extension still selects the older format, and the missing folders
    // neu/unter are created. The given author becomes both creator and last modifier.
    const auto excel97 = TQuorXLSReadWrite::CreateForFile(xls, QStringLiteral("Anna"));
    EXPECT_FALSE(excel97->UseExcel2007());
    EXPECT_TRUE(QDir(Path(QStringLiteral("neu/unter"))).exists());
    EXPECT_EQ(QStringLiteral("Anna"), excel97->Creator());
    EXPECT_EQ(QStringLiteral("Anna"), excel97->LastModifiedBy());
    EXPECT_EQ(xls, excel97->FileName());

    // Without an author argument, a .xlsx name selects the newer format.
    EXPECT_TRUE(
        TQuorXLSReadWrite::CreateForFile(Path(QStringLiteral("liste.xlsx")))->UseExcel2007());
}

TEST_F(QuorXLSReadWriteTest, CreateForFileAppendsToAnExistingWorkbook)
{
    const QString file = Path(QStringLiteral("log.xlsx"));
    {
        // The first book lives in its own scope, so it is written and destroyed before the file is
        // opened again.
        const auto first = TQuorXLSReadWrite::CreateForFile(file, QStringLiteral("Anna"));
        first->AddSheetWithName(QStringLiteral("Erster"), 0, false)
            .SetText(0, 0, QStringLiteral("alt"));
        ASSERT_TRUE(first->WriteSecure(false));
    }
    // Opening an existing file reads its sheets in, so the second book starts with the written
    // sheet and its cell.
    const auto second = TQuorXLSReadWrite::CreateForFile(file, QStringLiteral("Bernd"));
    ASSERT_EQ(1, second->Count());
    EXPECT_FALSE(second->IsEmpty(0));
    second->AddSheetWithName(QStringLiteral("Zweiter"), 0, false);
    ASSERT_TRUE(second->WriteSecure(false));

    TWorkbook read;
    read.SetFileName(file);
    read.Read();
    ASSERT_EQ(2, read.Count());
    // The added sheet goes in front of the sheets that were read, and the earlier sheet follows
    // with its text.
    EXPECT_EQ(QStringLiteral("Zweiter"), read.Sheet(0).Name());
    EXPECT_EQ(QStringLiteral("alt"), read.Sheet(1).Cell(0, 0)->Text);
}

TEST_F(QuorXLSReadWriteTest, CreateForFileAppendsToAnExistingXlsWorkbook)
{
    const QString file = Path(QStringLiteral("log.xls"));
    {
        // The older-format file is written directly through TWorkbook with a text, a number, a
        // date and a cell away from the origin, so the rewrite must carry each of them over.
        TWorkbook first;
        first.SetFileVersion(xvExcel97);
        first.SetFileName(file);
        TWorksheet& one = first.Insert(0, QStringLiteral("Januar"));
        one.SetText(0, 0, QStringLiteral("Empfänger"));
        one.SetNumber(1, 0, 12.5);
        one.SetDateTime(2, 0, 42828.0);
        first.Insert(1, QStringLiteral("Februar")).SetText(3, 2, QStringLiteral("alt"));
        first.Write();
    }

    const auto book = TQuorXLSReadWrite::CreateForFile(file, QStringLiteral("Bernd"));
    EXPECT_FALSE(book->UseExcel2007());
    ASSERT_EQ(2, book->Count());
    book->AddSheetWithName(QStringLiteral("März"), 0, false).SetText(0, 0, QStringLiteral("neu"));
    ASSERT_TRUE(book->WriteSecure(false));

    TWorkbook read;
    // The reader is set to the older format before Read, as the writer was.
    read.SetFileVersion(xvExcel97);
    read.SetFileName(file);
    read.Read();
    ASSERT_EQ(3, read.Count());
    EXPECT_EQ(QStringLiteral("März"), read.Sheet(0).Name());
    EXPECT_EQ(QStringLiteral("Januar"), read.Sheet(1).Name());
    EXPECT_EQ(QStringLiteral("Februar"), read.Sheet(2).Name());
    ASSERT_NE(nullptr, read.Sheet(0).Cell(0, 0));
    EXPECT_EQ(QStringLiteral("neu"), read.Sheet(0).Cell(0, 0)->Text);
    const TWorksheet& january = read.Sheet(1);
    ASSERT_NE(nullptr, january.Cell(0, 0));
    EXPECT_EQ(QStringLiteral("Empfänger"), january.Cell(0, 0)->Text);
    ASSERT_NE(nullptr, january.Cell(1, 0));
    EXPECT_DOUBLE_EQ(12.5, january.Cell(1, 0)->Number);
    ASSERT_NE(nullptr, january.Cell(2, 0));
    EXPECT_EQ(TWorksheetCell::ctDateTime, january.Cell(2, 0)->Type);
    EXPECT_DOUBLE_EQ(42828.0, january.Cell(2, 0)->Number);
    ASSERT_NE(nullptr, read.Sheet(2).Cell(3, 2));
    EXPECT_EQ(QStringLiteral("alt"), read.Sheet(2).Cell(3, 2)->Text);
}

class DamagedWorkbookTest : public QuorXLSReadWriteTest,
                            public ::testing::WithParamInterface<const char*>
{
};

TEST_P(DamagedWorkbookTest, CreateForFileStartsEmptyAndKeepsTheUnreadableFile)
{
    const QString file = Path(QString::fromUtf8(GetParam()));
    // Content that cannot be read as a workbook is written under each extension given by the
    // parameter.
    const QByteArray content("PK\x03\x04 kein Zip");
    {
        QFile damaged(file);
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        damaged.write(content);
    }
    // Returns empty bytes for a file that cannot be opened.
    const auto readAll = [](const QString& pPath) {
        QFile in(pPath);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    };

    // Opened from the damaged file, the book starts with no sheets but keeps the file name and
    // picks the format from the extension. The damaged file stays unchanged byte for byte, and a
    // copy is kept under BackupFileName(file, 0).
    const auto book = TQuorXLSReadWrite::CreateForFile(file, QStringLiteral("Anna"));
    EXPECT_EQ(0, book->Count());
    EXPECT_EQ(file, book->FileName());
    EXPECT_EQ(!file.endsWith(QStringLiteral(".xls")), book->UseExcel2007());
    EXPECT_EQ(content, readAll(file));
    const QString kept = BackupFileName(file, 0);
    EXPECT_EQ(content, readAll(kept));
    EXPECT_FALSE(book->IsEmpty());

    // Writing the new sheet replaces the file but not the kept copy, which still holds the damaged
    // bytes.
    book->AddSheetWithName(QStringLiteral("neu"), 0, false).SetText(0, 0, QStringLiteral("x"));
    ASSERT_TRUE(book->WriteSecure(false));
    EXPECT_EQ(content, readAll(kept));
}

INSTANTIATE_TEST_SUITE_P(Formats, DamagedWorkbookTest,
                         ::testing::Values("kaputt.xlsx", "kaputt.xls"),
                         [](const ::testing::TestParamInfo<const char*>& pInfo) {
                             // The part after the first point, xlsx or xls, names each instance.
                             return QString::fromUtf8(pInfo.param).section(u'.', 1).toStdString();
                         });

TEST_F(QuorXLSReadWriteTest, WriteSecureReportsFailureInsteadOfRaising)
{
    TQuorXLSReadWrite book;
    // Unlike CreateForFile, SetFileName does not create the missing folder fehlt. The write
    // therefore fails and returns false without throwing, and no file is left behind.
    book.SetFileName(Path(QStringLiteral("fehlt/liste.xlsx")));
    book.AddSheetWithName(QStringLiteral("a"), 0, false);
    EXPECT_FALSE(book.WriteSecure(false));
    EXPECT_FALSE(QFile::exists(book.FileName()));
}

TEST_F(QuorXLSReadWriteTest, ImagesOnlyFromImageFilesAndColumnsWidened)
{
    TQuorXLSReadWrite book;
    TWorksheet& sheet = book.AddSheetWithName(QStringLiteral("Bild"), 0, false);
    // A gif, a text file and a name without an extension are each refused with
    // EInvalidPathException, and nothing is added to the sheet.
    for (const char* path : {"/tmp/bild.gif", "/tmp/text.txt", "/tmp/ohne"})
        EXPECT_THROW(book.Image2Cell(QString::fromUtf8(path), 1, 1, sheet, 1.0),
                     EInvalidPathException)
            << path;
    EXPECT_TRUE(sheet.Images().isEmpty());

    // An upper-case .PNG ending is accepted, and the scale is stored as given.
    book.Image2Cell(QStringLiteral("/tmp/logo.PNG"), 1, 1, sheet, 0.5);
    ASSERT_EQ(1, sheet.Images().size());
    EXPECT_DOUBLE_EQ(0.5, sheet.Images().at(0).Scale);
    // 8.43 characters are 2158/256; whole 64ths of that, times 80.
    EXPECT_DOUBLE_EQ(33 * 80 / 256.0, sheet.ColumnWidth(40));
    // Only column 40 is widened while column 41 keeps the default width, and the image alone makes
    // the sheet non-empty.
    EXPECT_DOUBLE_EQ(TWorksheet::DefaultColumnWidth, sheet.ColumnWidth(41));
    EXPECT_FALSE(sheet.IsEmpty());
}

TEST_F(QuorXLSReadWriteTest, LinksFollowTheExportType)
{
    TQuorXLSReadWrite book;
    TWorksheet& sheet = book.AddSheetWithName(QStringLiteral("Links"), 0, false);
    // hetNotClickable writes the path as plain text with no link. hetClickable links and shows the
    // given text B without underline. hetClickableAndColorized links, underlines and sets the font
    // colour 0x0000FF.
    book.AddPathAsLink(sheet, 0, 0, QStringLiteral("/srv/a"), hetNotClickable);
    book.AddPathAsLink(sheet, 0, 1, QStringLiteral("/srv/b"), hetClickable, QStringLiteral("B"));
    book.AddPathAsLink(sheet, 0, 2, QStringLiteral("/srv/c"), hetClickableAndColorized);

    EXPECT_EQ(nullptr, sheet.HyperlinkAt(0, 0));
    EXPECT_EQ(QStringLiteral("/srv/a"), sheet.Cell(0, 0)->Text);
    ASSERT_NE(nullptr, sheet.HyperlinkAt(0, 1));
    EXPECT_EQ(QStringLiteral("B"), sheet.Cell(0, 1)->Text);
    EXPECT_FALSE(sheet.CellFormat(0, 1).Underline);
    EXPECT_TRUE(sheet.CellFormat(0, 2).Underline);
    EXPECT_EQ(0x0000FF, sheet.CellFormat(0, 2).FontColor);
}

TEST_F(QuorXLSReadWriteTest, FormatsKeepEachOther)
{
    TQuorXLSReadWrite book;
    TWorksheet& sheet = book.AddSheetWithName(QStringLiteral("F"), 0, false);
    // The number format from Text2Cell must survive the later bold, italic, colour and alignment
    // calls on the same cell.
    book.Text2Cell(QStringLiteral("1.234,56"), 1, 1, sheet, 2);
    book.Format2Cell(true, true, 0xFF0000, 0x000000, sheet, 1, 1);
    book.SetAlignment(sheet, 1, 1, haRight, vaCenter);
    const TCellFormat& format = sheet.CellFormat(1, 1);
    EXPECT_EQ(QStringLiteral("0.00"), format.NumberFormat);
    EXPECT_TRUE(format.Bold);
    EXPECT_TRUE(format.Italic);
    EXPECT_EQ(0xFF0000, format.FontColor);
    EXPECT_EQ(haRight, format.HorizontalAlignment);
    EXPECT_EQ(vaCenter, format.VerticalAlignment);

    // The window-text colour is the default look and adds no colour.
    book.Format2Cell(false, false, 0x123456, 0x123456, sheet, 2, 1);
    // -1 means the cell carries no font colour of its own.
    EXPECT_EQ(-1, sheet.CellFormat(2, 1).FontColor);
    // With these arguments, row 5 of column 0 becomes bold and row 6 does not.
    book.SetReportHeaderFormat(sheet, 2, 3);
    EXPECT_TRUE(sheet.CellFormat(0, 5).Bold);
    EXPECT_FALSE(sheet.CellFormat(0, 6).Bold);
}

// The bookings log: a titled header row and typed booking rows, read back from the file.
TEST_F(QuorXLSReadWriteTest, TitledColumnsAndTypedRowsReachTheFile)
{
    const QString file = Path(QStringLiteral("protokoll.xlsx"));
    // An empty author is passed, and the file does not exist yet.
    auto book = TQuorXLSReadWrite::CreateForFile(file, QString());
    TWorksheet& sheet = book->AddSheetWithUniqueName(QString());
    // The titles go into row 0 and the booking values into row 1.
    book->WriteColumnTitles(sheet, {QStringLiteral("Art"), QStringLiteral("Betrag"),
                                    QStringLiteral("Ausführungsdatum"),
                                    QStringLiteral("Verwendungszweck")});
    book->Text2Cell(QStringLiteral("Überweisung"), 0, 1, sheet, 2);
    book->Text2Cell(QStringLiteral("1.234,56"), 1, 1, sheet, 2);
    // Text2Cell types each cell: the amount becomes 1234.56 and the date a date cell, while plain
    // text stays text.
    book->Text2Cell(QStringLiteral("03.04.2017"), 2, 1, sheet, 2);
    book->Text2Cell(QStringLiteral("Rechnung 4711"), 3, 1, sheet, 2);
    ASSERT_TRUE(book->WriteSecure(false));

    TWorkbook read;
    read.SetFileName(file);
    read.Read();
    ASSERT_EQ(1, read.Count());
    const TWorksheet& written = read.Sheet(0);
    EXPECT_EQ(QStringLiteral("Ausführungsdatum"), written.Cell(2, 0)->Text);
    EXPECT_DOUBLE_EQ(1234.56, written.Cell(1, 1)->Number);
    EXPECT_EQ(TWorksheetCell::ctDateTime, written.Cell(2, 1)->Type);
    EXPECT_EQ(QStringLiteral("Rechnung 4711"), written.Cell(3, 1)->Text);
    // The styles part is read raw from the written file, and the test expects a bold font and a
    // thin bottom border in it from the title row.
    const QByteArray styles = TXlsxReader::ReadPart(file, QStringLiteral("xl/styles.xml"));
    EXPECT_TRUE(styles.contains("<b/>")) << styles.constData();
    EXPECT_TRUE(styles.contains("<bottom style=\"thin\">")) << styles.constData();
}

} // namespace
