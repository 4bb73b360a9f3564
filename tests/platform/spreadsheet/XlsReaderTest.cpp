/*
 * Tests reading Excel 97 workbooks. One test writes two sheets of typed cells, reads them into a
 * fresh TWorkbook and compares names, types and values. Damaged files must raise ESpreadsheetError
 * with the path in the message, leave the book with no sheets and leave the file byte for byte as
 * it was. A file that does not exist must give an error that names it.
 */
#include "platform/spreadsheet/ESpreadsheetError.h"
#include "platform/spreadsheet/TWorkbook.h"
#include "platform/spreadsheet/TWorksheet.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{

class XlsReaderTest : public ::testing::Test
{
protected:
    // Files live in the fixture's temporary directory and disappear with it.
    QString Path(const QString& pName) const { return fFolder.filePath(pName); }

    QTemporaryDir fFolder;
};

TEST_F(XlsReaderTest, SheetsAndValuesComeBackWithTheirTypes)
{
    // The inner block destroys the writing book before a separate book reads the file.
    const QString file = Path(QStringLiteral("liste.xls"));
    {
        TWorkbook book;
        book.SetFileVersion(xvExcel97);
        book.SetFileName(file);
        // Insert returns the new sheet, so cells can be set on it at once; the umlauts check that
        // sheet names keep their characters.
        TWorksheet& first = book.Insert(0, QStringLiteral("Buchungen äöü"));
        first.SetText(0, 0, QStringLiteral("Müller & Söhne"));
        first.SetNumber(1, 0, 1234.56);
        first.SetNumber(2, 0, 42);
        // SetDateTime takes a serial day number; 42828.75 adds a time of day, and both values come
        // back typed ctDateTime with their numbers.
        first.SetDateTime(3, 0, 42828.0);
        first.SetDateTime(4, 0, 42828.75);
        first.SetText(1, 3, QStringLiteral("unten"));
        book.Insert(1, QStringLiteral("Zweite")).SetNumber(2, 5, -7.25);
        book.Write();
    }

    TWorkbook read;
    read.SetFileVersion(xvExcel97);
    read.SetFileName(file);
    read.Read();
    ASSERT_EQ(2, read.Count());
    const TWorksheet& first = read.Sheet(0);
    EXPECT_EQ(QStringLiteral("Buchungen äöü"), first.Name());
    EXPECT_EQ(QStringLiteral("Zweite"), read.Sheet(1).Name());

    ASSERT_NE(nullptr, first.Cell(0, 0));
    EXPECT_EQ(TWorksheetCell::ctText, first.Cell(0, 0)->Type);
    EXPECT_EQ(QStringLiteral("Müller & Söhne"), first.Cell(0, 0)->Text);
    ASSERT_NE(nullptr, first.Cell(1, 0));
    EXPECT_EQ(TWorksheetCell::ctNumber, first.Cell(1, 0)->Type);
    EXPECT_DOUBLE_EQ(1234.56, first.Cell(1, 0)->Number);
    ASSERT_NE(nullptr, first.Cell(2, 0));
    EXPECT_DOUBLE_EQ(42.0, first.Cell(2, 0)->Number);
    ASSERT_NE(nullptr, first.Cell(3, 0));
    EXPECT_EQ(TWorksheetCell::ctDateTime, first.Cell(3, 0)->Type);
    EXPECT_DOUBLE_EQ(42828.0, first.Cell(3, 0)->Number);
    ASSERT_NE(nullptr, first.Cell(4, 0));
    EXPECT_EQ(TWorksheetCell::ctDateTime, first.Cell(4, 0)->Type);
    // The value with a time of day is compared within 1e-6 rather than exactly.
    EXPECT_NEAR(42828.75, first.Cell(4, 0)->Number, 1e-6);
    ASSERT_NE(nullptr, first.Cell(1, 3));
    EXPECT_EQ(QStringLiteral("unten"), first.Cell(1, 3)->Text);
    // A position that was never set gives nullptr, even though (1, 3) in the same sheet holds a
    // value.
    EXPECT_EQ(nullptr, first.Cell(0, 3));

    const TWorksheetCell* last = read.Sheet(1).Cell(2, 5);
    ASSERT_NE(nullptr, last);
    EXPECT_DOUBLE_EQ(-7.25, last->Number);
}

struct TDamagedXlsCase
{
    const char* Name;
    // Cuts a written workbook to this many bytes; 0 writes Content instead.
    int KeepBytes;
    const char* Content;
};

class XlsDamageTest : public XlsReaderTest, public ::testing::WithParamInterface<TDamagedXlsCase>
{
};

TEST_P(XlsDamageTest, DamagedFileGivesAClearErrorAndStaysAsItWas)
{
    const TDamagedXlsCase& row = GetParam();
    const QString file = Path(QStringLiteral("kaputt.xls"));
    // The cut cases carry a null Content, so they start empty and fill content from the written
    // workbook.
    QByteArray content(row.Content ? row.Content : "");
    if (row.KeepBytes > 0)
    {
        TWorkbook book;
        book.SetFileVersion(xvExcel97);
        book.SetFileName(file);
        // Thirty one-cell sheets give a real workbook to cut short at 512 or 4096 bytes.
        for (int i = 0; i < 30; ++i)
            book.Insert(i, QStringLiteral("Blatt %1").arg(i)).SetText(0, 0, QStringLiteral("x"));
        book.Write();
        QFile written(file);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        content = written.readAll().left(row.KeepBytes);
    }
    {
        // The inner scope closes the file before Read opens it.
        QFile damaged(file);
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        damaged.write(content);
    }

    TWorkbook book;
    book.SetFileVersion(xvExcel97);
    book.SetFileName(file);
    // This sheet must be gone after the failed Read, so a failure discards what the book held
    // before.
    book.Insert(0, QStringLiteral("vorher"));
    try
    {
        book.Read();
        // Reached only if Read returns without throwing.
        FAIL() << "a damaged workbook was read";
    }
    catch (const ESpreadsheetError& e)
    {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(file)) << e.what();
    }
    EXPECT_EQ(0, book.Count());
    QFile after(file);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    // Read leaves the damaged file as it found it.
    EXPECT_EQ(content, after.readAll());
}

// The damage ranges from an empty file and plain text, through bytes meant to look like a
// different file type, to a written workbook cut after 512 or 4096 bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, XlsDamageTest,
    ::testing::Values(TDamagedXlsCase{"Empty", 0, ""},
                      TDamagedXlsCase{"NoCompoundFile", 0, "Name;Betrag\nMeier;12,50\n"},
                      TDamagedXlsCase{"AnXlsxUnderTheWrongName", 0, "PK\x03\x04 kein Zip"},
                      TDamagedXlsCase{"HeaderOnly", 512, nullptr},
                      TDamagedXlsCase{"CutInTheMiddle", 4096, nullptr}),
    [](const ::testing::TestParamInfo<TDamagedXlsCase>& pInfo) { return pInfo.param.Name; });

TEST_F(XlsReaderTest, MissingFileIsAnErrorNamingIt)
{
    TWorkbook book;
    book.SetFileVersion(xvExcel97);
    // The file is never created, so Read finds nothing at this path.
    book.SetFileName(Path(QStringLiteral("fehlt.xls")));
    try
    {
        book.Read();
        FAIL() << "a missing workbook was read";
    }
    catch (const ESpreadsheetError& e)
    {
        // FileName() gives back the path set above, which the message must contain.
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(book.FileName())) << e.what();
    }
}

} // namespace
