/*
 * Round-trips xlsx workbooks through TWorkbook and checks the XML parts, failed writes, row
 * limits, the streaming sheet reader, and the errors given for damaged files. Fill builds the
 * two-sheet workbook most tests start from. The tests write it, sometimes alter parts of the zip
 * package with RewritePackagePart, and then read it whole with TWorkbook::Read or row by row with
 * TXlsxSheetReader. ExpectStreamedAsRead ties the two readers together: every streamed row must
 * match the whole-read sheet cell by cell. XlsxDamageTest applies one damage per case and expects
 * an ESpreadsheetError naming the problem, from both readers.
 */
#include "platform/spreadsheet/ESpreadsheetError.h"
#include "platform/spreadsheet/TWorkbook.h"
#include "platform/spreadsheet/TWorksheet.h"
#include "platform/spreadsheet/TXlsxReader.h"
#include "platform/spreadsheet/TXlsxSheetReader.h"
#include "tests/platform/spreadsheet/SpreadsheetTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace
{

// Spreadsheet date serial for the date cell. The sheet XML stores it as the plain number 42828.
constexpr double April3rd2017 = 42828.0;

class XlsxTest : public ::testing::Test
{
protected:
    // Line breaks, a tab and a control character, which XML carries only escaped.
    static QString ControlText() { return QStringLiteral("Zeile 1\nZeile 2\tEnde\x01"); }

    // Files land in the fixture's temporary folder, which is removed together with the fixture.
    QString Path(const QString& pName) const { return fFolder.filePath(pName); }

    // Two sheets with every kind of cell the program writes.
    static void Fill(TWorkbook& pBook)
    {
        // As with every TWorksheet setter, the column comes first: SetText(0, 1, ...) is column 0,
        // row 1.
        TWorksheet& sheet = pBook.Insert(0, QStringLiteral("Buchungen"));
        sheet.SetText(0, 0, QStringLiteral("Empfänger"));
        TCellFormat title;
        title.Bold = true;
        title.BottomBorder = true;
        sheet.SetCellFormat(0, 0, title);
        // The ampersand and angle brackets must be escaped in the XML and come back unescaped.
        sheet.SetText(0, 1, QStringLiteral("Müller & Söhne <GmbH>"));
        sheet.SetNumber(1, 1, 1234.56);
        sheet.SetCellFormat(1, 1, TCellFormat{QStringLiteral("0.00")});
        sheet.SetNumber(2, 1, 0.15);
        sheet.SetCellFormat(2, 1, TCellFormat{QStringLiteral("0%")});
        sheet.SetDateTime(3, 1, April3rd2017);
        // The link target is a local path with a space, which the writer turns into a
        // percent-encoded file URL.
        sheet.SetText(4, 1, QStringLiteral("/home/kunde/Belege/rechnung 1.pdf"));
        sheet.AddHyperlink(4, 1, QStringLiteral("/home/kunde/Belege/rechnung 1.pdf"));
        // An integral number, which must still read back as a number.
        sheet.SetNumber(5, 3, 42);
        sheet.SetText(6, 1, ControlText());
        sheet.SetColumnWidth(0, 20);
        pBook.Insert(1, QStringLiteral("Zweite (2)")).SetText(0, 0, QStringLiteral("x"));
    }

    QTemporaryDir fFolder;
};

TEST_F(XlsxTest, WrittenWorkbookReadsBackWithTypesFormatsAndLinks)
{
    TWorkbook written;
    written.SetFileName(Path(QStringLiteral("liste.xlsx")));
    written.SetCreator(QStringLiteral("Remitra Test"));
    Fill(written);
    written.Write();

    TWorkbook read;
    read.SetFileName(written.FileName());
    // No file version is set, so the default xlsx format is read and written.
    read.Read();
    ASSERT_EQ(2, read.Count());
    EXPECT_EQ(QStringLiteral("Buchungen"), read.Sheet(0).Name());
    EXPECT_EQ(QStringLiteral("Zweite (2)"), read.Sheet(1).Name());
    EXPECT_EQ(QStringLiteral("Remitra Test"), read.Creator());

    const TWorksheet& sheet = read.Sheet(0);
    ASSERT_NE(nullptr, sheet.Cell(0, 1));
    EXPECT_EQ(TWorksheetCell::ctText, sheet.Cell(0, 1)->Type);
    EXPECT_EQ(QStringLiteral("Müller & Söhne <GmbH>"), sheet.Cell(0, 1)->Text);
    EXPECT_EQ(TWorksheetCell::ctNumber, sheet.Cell(1, 1)->Type);
    EXPECT_DOUBLE_EQ(1234.56, sheet.Cell(1, 1)->Number);
    EXPECT_EQ(QStringLiteral("0.00"), sheet.CellFormat(1, 1).NumberFormat);
    EXPECT_DOUBLE_EQ(0.15, sheet.Cell(2, 1)->Number);
    EXPECT_EQ(QStringLiteral("0%"), sheet.CellFormat(2, 1).NumberFormat);
    EXPECT_EQ(TWorksheetCell::ctDateTime, sheet.Cell(3, 1)->Type);
    EXPECT_DOUBLE_EQ(April3rd2017, sheet.Cell(3, 1)->Number);
    EXPECT_DOUBLE_EQ(42.0, sheet.Cell(5, 3)->Number);
    EXPECT_EQ(ControlText(), sheet.Cell(6, 1)->Text);
    // Column 4, row 3 was never set, so the sheet has no cell there and Cell returns nullptr.
    EXPECT_EQ(nullptr, sheet.Cell(4, 3));
    EXPECT_DOUBLE_EQ(20.0, sheet.ColumnWidth(0));
    ASSERT_NE(nullptr, sheet.HyperlinkAt(4, 1));
    // The address comes back as the URL the writer built, not as the path it was given.
    EXPECT_EQ(QStringLiteral("file:///home/kunde/Belege/rechnung%201.pdf"),
              sheet.HyperlinkAt(4, 1)->Address);
}

TEST_F(XlsxTest, XmlPartsHoldTypedCellsFormatsAndTheLinkTarget)
{
    TWorkbook book;
    book.SetFileName(Path(QStringLiteral("teile.xlsx")));
    Fill(book);
    book.Write();

    const QByteArray styles = TXlsxReader::ReadPart(book.FileName(), "xl/styles.xml");
    EXPECT_TRUE(styles.contains("formatCode=\"0%\"")) << styles.constData();
    // Fill never sets a date format; the writer adds this one for the SetDateTime cell.
    EXPECT_TRUE(styles.contains("formatCode=\"dd/mm/yyyy\"")) << styles.constData();
    const QByteArray sheet = TXlsxReader::ReadPart(book.FileName(), "xl/worksheets/sheet1.xml");
    EXPECT_TRUE(sheet.contains("<v>1234.56</v>")) << sheet.constData();
    EXPECT_TRUE(sheet.contains("<v>0.15</v>"));
    // The date cell holds only its serial number; its date look comes from the style.
    EXPECT_TRUE(sheet.contains("<v>42828</v>"));
    // Column 4, row 1 in A1 notation: column index 4 is E and row index 1 is row 2.
    EXPECT_TRUE(sheet.contains("<hyperlink ref=\"E2\""));
    const QByteArray relations =
        TXlsxReader::ReadPart(book.FileName(), "xl/worksheets/_rels/sheet1.xml.rels");
    EXPECT_TRUE(relations.contains("Target=\"file:///home/kunde/Belege/rechnung%201.pdf\""))
        << relations.constData();
    // The link points outside the package, so its relation must be marked External.
    EXPECT_TRUE(relations.contains("TargetMode=\"External\""));
}

TEST_F(XlsxTest, FailedWriteKeepsTheOldFile)
{
    TWorkbook book;
    book.SetFileName(Path(QStringLiteral("alt.xlsx")));
    book.Insert(0, QStringLiteral("Alt")).SetText(0, 0, QStringLiteral("alt"));
    book.Write();
    // Two sheets of one name are refused by the format.
    book.Insert(1, QStringLiteral("alt"));
    // Write throws without replacing the file written above.
    EXPECT_THROW(book.Write(), ESpreadsheetError);

    TWorkbook read;
    read.SetFileName(book.FileName());
    read.Read();
    ASSERT_EQ(1, read.Count());
    EXPECT_EQ(QStringLiteral("alt"), read.Sheet(0).Cell(0, 0)->Text);
    // The folder holds only the old file, so a failed write leaves no temporary file behind.
    EXPECT_EQ(QStringList{QStringLiteral("alt.xlsx")}, QDir(fFolder.path()).entryList(QDir::Files));
}

TEST_F(XlsxTest, CellsBeyondTheRowLimitAreRefused)
{
    TWorkbook book;
    // The default xlsx format allows 1048576 rows and xls allows 65536.
    EXPECT_EQ(1048576, book.MaxRowCount());
    book.SetFileVersion(xvExcel97);
    EXPECT_EQ(65536, book.MaxRowCount());
    // A limit of 3 allows rows 0 to 2.
    book.SetMaxRowCountLimit(3);
    TWorksheet& sheet = book.Insert(0, QStringLiteral("a"));
    sheet.SetNumber(0, 2, 1);
    EXPECT_THROW(sheet.SetNumber(0, 3, 1), ESpreadsheetError);
    // Columns count from 0, so MaxColumnCount is the first column beyond the limit.
    EXPECT_THROW(sheet.SetText(TWorksheet::MaxColumnCount, 0, QStringLiteral("x")),
                 ESpreadsheetError);
    // The refused calls did not grow the sheet: it still ends after row 2.
    EXPECT_EQ(3, sheet.RowCount());
}

// Every row of sheet pSheet as the streaming reader gives it, read twice: the second reading must
// give the same rows.
QList<std::pair<int, QList<TWorksheetCell>>> StreamedRows(const QString& pFileName, int pSheet)
{
    // One reader serves both passes; Start must rewind it to the first row of the sheet.
    TXlsxSheetReader reader(pFileName);
    QList<std::pair<int, QList<TWorksheetCell>>> rows;
    for (int pass = 0; pass < 2; ++pass)
    {
        QList<std::pair<int, QList<TWorksheetCell>>> read;
        int row = 0;
        QList<TWorksheetCell> cells;
        // Next fills row and cells and returns false once no row is left.
        for (reader.Start(pSheet); reader.Next(row, cells);)
            read.append({row, cells});
        // The two passes are compared by their row count, and the rows of the second pass are
        // returned.
        if (pass == 1)
        {
            EXPECT_EQ(rows.size(), read.size()) << "the second reading differs";
        }
        rows = read;
    }
    return rows;
}

// The streamed rows hold what the sheet read whole holds, cell by cell, and no row without a
// value.
void ExpectStreamedAsRead(const QString& pFileName)
{
    TWorkbook book;
    book.SetFileName(pFileName);
    book.Read();
    // The streaming reader must list as many sheets as the whole read finds.
    ASSERT_EQ(book.Count(), TXlsxSheetReader(pFileName).SheetNames().size());
    for (int index = 0; index < book.Count(); ++index)
    {
        const TWorksheet& sheet = book.Sheet(index);
        const auto rows = StreamedRows(pFileName, index);
        int withValues = 0;
        // A row counts once it has at least one non-empty cell. Rows holding only formats or empty
        // cells must not be streamed.
        for (int row = 0; row < sheet.RowCount(); ++row)
            for (const TWorksheetCell& cell : sheet.Row(row))
                if (cell.Type != TWorksheetCell::ctEmpty)
                {
                    ++withValues;
                    break;
                }
        EXPECT_EQ(withValues, rows.size()) << sheet.Name().toStdString();
        for (const auto& [row, cells] : rows)
            for (int column = 0; column < sheet.ColumnCount(); ++column)
            {
                const TWorksheetCell* read = sheet.Cell(column, row);
                const TWorksheetCell streamed =
                    column < cells.size() ? cells.at(column) : TWorksheetCell();
                const auto where =
                    QStringLiteral("%1!%2:%3").arg(sheet.Name()).arg(column).arg(row);
                // A missing cell on the whole-read side compares as empty type, empty text and 0.
                EXPECT_EQ(read ? read->Type : TWorksheetCell::ctEmpty, streamed.Type)
                    << where.toStdString();
                EXPECT_EQ(read ? read->Text : QString(), streamed.Text) << where.toStdString();
                EXPECT_EQ(read ? read->Number : 0.0, streamed.Number) << where.toStdString();
            }
    }
}

TEST_F(XlsxTest, StreamedRowsAreTheRowsOfTheSheetReadWhole)
{
    TWorkbook written;
    written.SetFileName(Path(QStringLiteral("liste.xlsx")));
    Fill(written);
    // A text many cells share and a row far below, after empty and formatted rows.
    TWorksheet& sheet = written.Sheet(0);
    // Rows 5 to 8 of column 1 get the same text.
    for (int row = 5; row < 9; ++row)
        sheet.SetText(1, row, QStringLiteral("Miete"));
    // A format-only cell at column 2, row 20 must not produce a streamed row.
    sheet.SetCellFormat(2, 20, TCellFormat{QStringLiteral("0.00")});
    // Row 40000 lies far below the rest, after rows with nothing in them.
    sheet.SetText(0, 40000, QStringLiteral("Letzte Zeile"));
    written.Write();
    ExpectStreamedAsRead(written.FileName());
}

// Written by other programs: shared texts (plain, rich and beyond ASCII), texts inline and rich,
// a row element that holds the cells of two rows, rows out of order, and cells with a reference
// but no value.
TEST_F(XlsxTest, StreamedRowsOfAForeignSheetAreTheRowsOfTheSheetReadWhole)
{
    TWorkbook written;
    written.SetFileName(Path(QStringLiteral("fremd.xlsx")));
    Fill(written);
    written.Write();
    // Our own writer keeps its texts inline; other programs share them.
    const QString relations = QStringLiteral("xl/_rels/workbook.xml.rels");
    // The relation to sharedStrings.xml is added so that the reader looks the shared indexes up
    // there.
    QByteArray links = TXlsxReader::ReadPart(written.FileName(), relations);
    links.replace("</Relationships>",
                  "<Relationship Id=\"rIdTexte\" Type=\"http://schemas.openxmlformats.org/"
                  "officeDocument/2006/relationships/sharedStrings\" Target=\"sharedStrings.xml\"/>"
                  "</Relationships>");
    RewritePackagePart(written.FileName(), relations, links);
    // Three shared texts: index 0 is plain, index 1 is rich with two runs joined to "Mehrteilig",
    // and index 2 has non-ASCII letters.
    RewritePackagePart(written.FileName(), QStringLiteral("xl/sharedStrings.xml"),
                       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                       "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                       "<si><t>Geteilt</t></si><si><r><t>Mehr</t></r><r><t>teilig</t></r></si>"
                       "<si><t>Grüße aus Köln</t></si></sst>");
    // Replaces the first sheet. Row 1 mixes a rich inline text with shared text 0. The row element
    // numbered 3 also carries A4 to C4 of row 4. Row 2 comes after it. Row 9 holds a cell with a
    // style but no value, so it yields no streamed row.
    RewritePackagePart(
        written.FileName(), QStringLiteral("xl/worksheets/sheet1.xml"),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<sheetData>"
        "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><r><t>Reich</t></r><r><t>er Text</t></r>"
        "</is></c><c r=\"C1\" t=\"s\"><v>0</v></c></row>"
        "<row r=\"3\"><c r=\"B3\"><v>12.5</v></c><c r=\"C3\" t=\"s\"><v>2</v></c>"
        "<c r=\"A4\" t=\"str\"><v>vier</v></c><c r=\"B4\" t=\"b\"><v>1</v></c>"
        "<c r=\"C4\" t=\"s\"><v>1</v></c></row>"
        "<row r=\"2\"><c r=\"A2\"/><c r=\"D2\" t=\"inlineStr\"><is><t>zwei</t></is></c></row>"
        "<row r=\"9\"><c r=\"A9\" s=\"0\"/></row>"
        "</sheetData></worksheet>");
    ExpectStreamedAsRead(written.FileName());
    const auto rows = StreamedRows(written.FileName(), 0);
    QList<int> order;
    for (const auto& [row, cells] : rows)
        order << row;
    // Row indexes count from 0, in stored order: the first element gives 0, the element numbered 3
    // gives 2, its cells of row 4 give 3, and the element numbered 2 gives 1.
    EXPECT_EQ((QList<int>{0, 2, 3, 1}), order) << "as the sheet stores them";
    ASSERT_EQ(4, rows.size());
    // Column 2 of each streamed row: C1 is shared text 0, C3 is shared text 2, and C4 is shared
    // text 1.
    EXPECT_EQ(QStringLiteral("Geteilt"), rows.at(0).second.value(2).Text);
    EXPECT_EQ(QStringLiteral("Grüße aus Köln"), rows.at(1).second.value(2).Text);
    EXPECT_EQ(QStringLiteral("Mehrteilig"), rows.at(2).second.value(2).Text);
}

// One damage to apply to a written workbook and the part of the error message it must cause.
struct TDamageCase
{
    // Becomes the suffix of the test's name through the name generator in
    // INSTANTIATE_TEST_SUITE_P.
    const char* Name;
    std::function<void(const QString&)> Damage;
    const char* ExpectedInMessage;
};

class XlsxDamageTest : public XlsxTest, public ::testing::WithParamInterface<TDamageCase>
{
};

TEST_P(XlsxDamageTest, DamagedWorkbookGivesAClearErrorAndAnEmptyBook)
{
    TWorkbook book;
    book.SetFileName(Path(QStringLiteral("kaputt.xlsx")));
    Fill(book);
    book.Write();
    // The damage runs after Write, so every case starts from a good file.
    GetParam().Damage(book.FileName());

    TWorkbook read;
    read.SetFileName(book.FileName());
    try
    {
        read.Read();
        FAIL() << "a damaged workbook was read";
    }
    catch (const ESpreadsheetError& e)
    {
        EXPECT_TRUE(e.Message().contains(QString::fromUtf8(GetParam().ExpectedInMessage)))
            << e.Message().toStdString();
        // Every message must also name the file.
        EXPECT_TRUE(e.Message().contains(QStringLiteral("kaputt.xlsx")));
    }
    // A failed read leaves the book with no sheets rather than a partly read one.
    EXPECT_EQ(0, read.Count());

    // Streamed, the same damage is found, at the latest when the rows are read.
    try
    {
        // The error may come from the constructor, from Start or from Next, so all three run
        // inside the try.
        TXlsxSheetReader rows(book.FileName());
        int row = 0;
        QList<TWorksheetCell> cells;
        for (int sheet = 0; sheet < rows.SheetNames().size(); ++sheet)
            for (rows.Start(sheet); rows.Next(row, cells);)
                ;
        FAIL() << "a damaged workbook was streamed";
    }
    catch (const ESpreadsheetError& e)
    {
        EXPECT_TRUE(e.Message().contains(QString::fromUtf8(GetParam().ExpectedInMessage)))
            << e.Message().toStdString();
    }
}

void Truncate(const QString& pFileName)
{
    QFile file(pFileName);
    // Cutting the file in half removes the zip's central directory at its end.
    ASSERT_TRUE(file.resize(file.size() / 2));
}

// Spoils the compressed data of the first sheet just after its local header, so that inflating
// it fails partway.
void SpoilSheetData(const QString& pFileName)
{
    QFile file(pFileName);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    // The first hit is the name in the part's local header, which comes before the central
    // directory.
    const qsizetype name = bytes.indexOf("xl/worksheets/sheet1.xml");
    // The name follows the 30-byte fixed part of a zip local file header, so it cannot start
    // earlier.
    ASSERT_GE(name, 30);
    const auto field = [&bytes](qsizetype pAt) {
        // Reads a little-endian 16-bit header field.
        return int(quint8(bytes[pAt])) | int(quint8(bytes[pAt + 1])) << 8;
    };
    const qsizetype header = name - 30;
    // Offset 26 holds the name length and offset 28 the extra field length; the compressed data
    // starts after both.
    const qsizetype data = header + 30 + field(header + 26) + field(header + 28);
    for (qsizetype i = data; i < data + 8 && i < bytes.size(); ++i)
        bytes[i] = char(bytes[i] ^ 0x5A);
    file.seek(0);
    file.write(bytes);
}

void ReplaceSheet(const QString& pFileName, const QByteArray& pXml)
{
    RewritePackagePart(pFileName, QStringLiteral("xl/worksheets/sheet1.xml"), pXml);
}

// Messages are matched as substrings of the thrown error's message.
INSTANTIATE_TEST_SUITE_P(
    Cases, XlsxDamageTest,
    ::testing::Values(
        TDamageCase{"TruncatedZip", Truncate, "ist unvollständig (abgeschnitten)"},
        TDamageCase{"EmptyFile", [](const QString& p) { QFile::resize(p, 0); },
                    "ist keine lesbare Arbeitsmappe"},
        TDamageCase{"MissingSheetPart",
                    [](const QString& p) {
                        // With true as its last argument, the helper leaves the sheet part out, as
                        // the case name and expected message say.
                        RewritePackagePart(p, QStringLiteral("xl/worksheets/sheet1.xml"), {}, true);
                    },
                    "Der Teil \"xl/worksheets/sheet1.xml\" fehlt."},
        TDamageCase{"MissingWorkbookPart",
                    [](const QString& p) {
                        RewritePackagePart(p, QStringLiteral("xl/workbook.xml"), {}, true);
                    },
                    "Der Teil \"xl/workbook.xml\" fehlt."},
        TDamageCase{"SheetDataSpoilt", SpoilSheetData,
                    "(xl/worksheets/sheet1.xml): Die gespeicherten Daten sind beschädigt."},
        TDamageCase{"SharedStringOutOfRange",
                    [](const QString& p) {
                        // Fill writes no shared texts, so shared index 7 is out of range against a
                        // count of 0.
                        ReplaceSheet(p, "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\">"
                                        "<v>7</v></c></row></sheetData></worksheet>");
                    },
                    "Die Zelle A1 verweist auf den Text 7, die Arbeitsmappe hat 0."},
        TDamageCase{"SheetNotWellFormed",
                    [](const QString& p) { ReplaceSheet(p, "<worksheet><sheetData><row>"); },
                    "Das XML endet in Zeile 1 vorzeitig."},
        TDamageCase{"BadCellReference",
                    [](const QString& p) {
                        // A reference must give the column letters before the row number.
                        ReplaceSheet(p, "<worksheet><sheetData><row><c r=\"1A\"><v>1</v></c>"
                                        "</row></sheetData></worksheet>");
                    },
                    "Der Zellbezug \"1A\" ist ungültig."},
        TDamageCase{"CellBeyondTheLastRow",
                    [](const QString& p) {
                        // Row 2000000 lies beyond the 1048576 rows the format allows.
                        ReplaceSheet(p, "<worksheet><sheetData><row><c r=\"A2000000\"><v>1</v>"
                                        "</c></row></sheetData></worksheet>");
                    },
                    "Die Zelle A2000000 liegt außerhalb der Grenzen"},
        TDamageCase{"NumberCellWithText",
                    [](const QString& p) {
                        // A cell without a type holds a number, so a text value in it is refused.
                        ReplaceSheet(p, "<worksheet><sheetData><row><c r=\"A1\"><v>abc</v></c>"
                                        "</row></sheetData></worksheet>");
                    },
                    "Die Zelle A1 enthält \"abc\", das ist keine Zahl."}),
    [](const ::testing::TestParamInfo<TDamageCase>& pInfo) { return pInfo.param.Name; });

} // namespace
