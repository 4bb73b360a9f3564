/*
 * Writes Excel 97 workbooks through TWorkbook and reads them back with the freexl library, which
 * checks the files apart from the writer. TFreeXL holds one freexl handle for its whole life. A
 * test first calls Select on a sheet, then reads cells with Text or Number. The tests cover texts,
 * numbers, formats, dates and links, texts that must be split over continuation records, a stream
 * too large for the header's allocation table, and a workbook with no sheets. Each test writes
 * into the fixture's own temporary folder.
 */
#include "platform/spreadsheet/TWorkbook.h"
#include "platform/spreadsheet/TWorksheet.h"
#include "platform/spreadsheet/TXlsWriter.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <freexl.h>

namespace
{

// An .xls file opened with freexl, the independent reader the written files must satisfy.
class TFreeXL
{
public:
    // The result of freexl_open is kept rather than checked, so a test can assert on IsOpen and
    // print the error code.
    explicit TFreeXL(const QString& pFileName)
    {
        fResult = freexl_open(QFile::encodeName(pFileName).constData(), &fHandle);
    }
    // Copying is deleted because each copy would close the same handle in its destructor.
    ~TFreeXL() { freexl_close(fHandle); }
    TFreeXL(const TFreeXL&) = delete;
    TFreeXL& operator=(const TFreeXL&) = delete;

    bool IsOpen() const { return fResult == FREEXL_OK; }
    int Result() const { return fResult; }

    unsigned SheetCount() const
    {
        // count starts at 0, so a call that writes nothing yields a count of 0.
        unsigned count = 0;
        freexl_get_info(fHandle, FREEXL_BIFF_SHEET_COUNT, &count);
        return count;
    }
    QString SheetName(unsigned short pIndex) const
    {
        const char* name = nullptr;
        freexl_get_worksheet_name(fHandle, pIndex, &name);
        return QString::fromUtf8(name);
    }
    void Select(unsigned short pIndex) const
    {
        // An ASSERT inside a helper ends only this helper, not the test that called it.
        ASSERT_EQ(FREEXL_OK, freexl_select_active_worksheet(fHandle, pIndex));
    }
    // Arguments are row then column, the reverse of the TWorksheet setters, which take column then
    // row. A failed cell is an EXPECT, so one bad cell does not stop the rest of the checks.
    FreeXL_CellValue Cell(unsigned pRow, unsigned short pColumn) const
    {
        FreeXL_CellValue value{};
        EXPECT_EQ(FREEXL_OK, freexl_get_cell_value(fHandle, pRow, pColumn, &value))
            << "cell " << pRow << ", " << pColumn;
        return value;
    }
    QString Text(unsigned pRow, unsigned short pColumn) const
    {
        const FreeXL_CellValue value = Cell(pRow, pColumn);
        // freexl hands date cells back as formatted text, so Text accepts date types as well as
        // plain and shared-string texts.
        EXPECT_TRUE(value.type == FREEXL_CELL_SST_TEXT || value.type == FREEXL_CELL_TEXT ||
                    value.type == FREEXL_CELL_DATE || value.type == FREEXL_CELL_DATETIME)
            << "type " << value.type;
        return QString::fromUtf8(value.value.text_value);
    }
    double Number(unsigned pRow, unsigned short pColumn) const
    {
        const FreeXL_CellValue value = Cell(pRow, pColumn);
        // freexl may report a whole number as an integer cell, so Number accepts both integer and
        // double cells.
        if (value.type == FREEXL_CELL_INT)
            return value.value.int_value;
        EXPECT_EQ(FREEXL_CELL_DOUBLE, value.type);
        return value.value.double_value;
    }

private:
    const void* fHandle = nullptr;
    int fResult = 0;
};

class XlsWriterTest : public ::testing::Test
{
protected:
    // fFolder is removed together with the fixture, and every file a test writes goes with it.
    QString Path(const QString& pName) const { return fFolder.filePath(pName); }

    QTemporaryDir fFolder;
};

TEST_F(XlsWriterTest, FreeXLReadsTheValuesBack)
{
    TWorkbook book;
    book.SetFileVersion(xvExcel97);
    book.SetFileName(Path(QStringLiteral("liste.xls")));
    // TWorksheet setters take the column first: SetText(0, 1, ...) is column 0, row 1, and comes
    // back as xls.Text(1, 0). The umlauts in the sheet name and texts check that non-ASCII text
    // reaches freexl as UTF-8.
    TWorksheet& sheet = book.Insert(0, QStringLiteral("Buchungen äöü"));
    sheet.SetText(0, 0, QStringLiteral("Empfänger"));
    TCellFormat title;
    title.Bold = true;
    title.BottomBorder = true;
    sheet.SetCellFormat(0, 0, title);
    sheet.SetText(0, 1, QStringLiteral("Müller & Söhne"));
    sheet.SetNumber(1, 1, 1234.56);
    sheet.SetCellFormat(1, 1, TCellFormat{QStringLiteral("0.00")});
    sheet.SetNumber(2, 1, 0.15);
    sheet.SetCellFormat(2, 1, TCellFormat{QStringLiteral("0%")});
    sheet.SetDateTime(3, 1, 42828.0);
    sheet.SetText(4, 1, QStringLiteral("/home/kunde/beleg.pdf"));
    sheet.AddHyperlink(4, 1, QStringLiteral("/home/kunde/beleg.pdf"));
    sheet.ChangeCellFormat(4, 1, [](TCellFormat& pFormat) {
        pFormat.Underline = true;
        pFormat.FontColor = 0x0000FF;
    });
    sheet.SetColumnWidth(0, 30);
    // The same text again, in column 0 of row 2, read back as Text(2, 0).
    sheet.SetText(0, 2, QStringLiteral("Müller & Söhne"));
    // On the second sheet SetNumber(2, 5, ...) is column 2, row 5, read back as Number(5, 2).
    book.Insert(1, QStringLiteral("Zweite (2)")).SetNumber(2, 5, -7.25);
    book.Write();

    TFreeXL xls(book.FileName());
    ASSERT_TRUE(xls.IsOpen()) << "freexl error " << xls.Result();
    ASSERT_EQ(2u, xls.SheetCount());
    EXPECT_EQ(QStringLiteral("Buchungen äöü"), xls.SheetName(0));
    EXPECT_EQ(QStringLiteral("Zweite (2)"), xls.SheetName(1));

    xls.Select(0);
    EXPECT_EQ(QStringLiteral("Empfänger"), xls.Text(0, 0));
    EXPECT_EQ(QStringLiteral("Müller & Söhne"), xls.Text(1, 0));
    EXPECT_EQ(QStringLiteral("Müller & Söhne"), xls.Text(2, 0));
    EXPECT_DOUBLE_EQ(1234.56, xls.Number(1, 1));
    EXPECT_DOUBLE_EQ(0.15, xls.Number(1, 2));
    // The date cell at column 3, row 1 is read back as ISO date text.
    EXPECT_EQ(QStringLiteral("2017-04-03"), xls.Text(1, 3));
    EXPECT_EQ(QStringLiteral("/home/kunde/beleg.pdf"), xls.Text(1, 4));
    xls.Select(1);
    EXPECT_DOUBLE_EQ(-7.25, xls.Number(5, 2));
}

TEST_F(XlsWriterTest, LongAndManyTextsSurviveTheSplitIntoContinueRecords)
{
    QString longText;
    // 1100 pieces of seven characters give a 7700-character text, long enough to need a
    // continuation record yet within two records.
    for (int i = 0; i < 1100; ++i)
        longText += QStringLiteral("Zeile%1|").arg(i % 10);
    // 9000 characters exceed what two records carry, so the writer cuts the text and the check
    // expects only its first 8221 characters.
    const QString tooLong = QString(9000, u'x');
    // The texts before the long one move it to every position in the records.
    for (const int shortTexts : {1, 150, 160, 170, 333, 3000})
    {
        // Failures report which count of short texts was in use.
        SCOPED_TRACE(shortTexts);
        TWorkbook book;
        book.SetFileVersion(xvExcel97);
        book.SetFileName(Path(QStringLiteral("texte%1.xls").arg(shortTexts)));
        TWorksheet& sheet = book.Insert(0, QStringLiteral("Texte"));
        for (int row = 0; row < shortTexts; ++row)
            sheet.SetText(0, row, QStringLiteral("Verwendungszweck %1 ß").arg(row));
        sheet.SetText(1, 0, longText);
        sheet.SetText(2, 0, tooLong);
        book.Write();

        TFreeXL xls(book.FileName());
        ASSERT_TRUE(xls.IsOpen()) << "freexl error " << xls.Result();
        ASSERT_EQ(1u, xls.SheetCount());
        xls.Select(0);
        // Checks the first, middle and last short text. With a single short text, all three are
        // row 0.
        for (int row : {0, shortTexts / 2, shortTexts - 1})
            EXPECT_EQ(QStringLiteral("Verwendungszweck %1 ß").arg(row), xls.Text(row, 0));
        EXPECT_EQ(longText, xls.Text(0, 1));
        // The format keeps a text in at most two records.
        EXPECT_EQ(tooLong.left(8221), xls.Text(0, 2));
    }
}

TEST_F(XlsWriterTest, LargeWorkbookNeedsAndGetsAnExtendedAllocationTable)
{
    TWorkbook book;
    book.SetFileVersion(xvExcel97);
    book.SetFileName(Path(QStringLiteral("gross.xls")));
    TWorksheet& sheet = book.Insert(0, QStringLiteral("Zahlen"));
    // About 12 MB of cell records: more than the 109 table sectors the header can list.
    constexpr int rows = 60000;
    // 60000 rows of 11 number cells. The value row + column / 100 lets each read-back name its own
    // cell: row 31234, column 5 gives 31234.05.
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < 11; ++column)
            sheet.SetNumber(column, row, row + column / 100.0);
    // 109 table sectors of 128 entries, each entry covering a 512-byte sector, reach 109 × 128 ×
    // 512 = 7,143,424 bytes. A larger stream forces extra allocation table sectors.
    ASSERT_GT(TXlsWriter::WorkbookStream(book).size(), 109 * 128 * 512);
    book.Write();

    TFreeXL xls(book.FileName());
    ASSERT_TRUE(xls.IsOpen()) << "freexl error " << xls.Result();
    xls.Select(0);
    EXPECT_DOUBLE_EQ(0.0, xls.Number(0, 0));
    EXPECT_DOUBLE_EQ(31234.05, xls.Number(31234, 5));
    // The last row is 59999 and column 10 adds 0.1.
    EXPECT_DOUBLE_EQ(rows - 1 + 0.1, xls.Number(rows - 1, 10));
}

TEST_F(XlsWriterTest, EmptyWorkbookStillOpens)
{
    TWorkbook book;
    book.SetFileVersion(xvExcel97);
    book.SetFileName(Path(QStringLiteral("leer.xls")));
    // No sheet is inserted, yet freexl finds one sheet, so Write produces a sheet of its own for
    // an empty book.
    book.Write();

    TFreeXL xls(book.FileName());
    ASSERT_TRUE(xls.IsOpen()) << "freexl error " << xls.Result();
    EXPECT_EQ(1u, xls.SheetCount());
}

} // namespace
