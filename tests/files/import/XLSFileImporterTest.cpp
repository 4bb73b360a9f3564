/*
 * Runs the spreadsheet importer against workbooks written in three formats. Each workbook holds a
 * "Zahlungen" sheet with a title row, a full payment row, a blank row and a row whose amount and
 * date are text. A second sheet holds one cell. The parameterized tests cover importing,
 * column-title scanning, a missing sheet and a sheet too short to import. Two fixture tests cover
 * a sheet whose formatting reaches its last row and a file that is not a workbook at all.
 */
#include "files/import/TXLSFileImporter.h"

#include "core/cmdline/TExitCode.h"
#include "core/rtl/DateTime.h"
#include "files/import/EImportException.h"
#include "files/import/TImportLib.h"
#include "platform/spreadsheet/TWorkbook.h"
#include "platform/spreadsheet/TWorksheet.h"
#include "tests/files/import/ImportTestSupport.h"
#include "tests/support/PrintQString.h"
#include "tests/support/TestEnvironment.h"

#include <QFile>

namespace
{
// Name becomes the test-name suffix through the lambda in the instantiation; the file extension
// and Version must match each other.
struct TWorkbookCase
{
    const char* Name;
    const char* FileName;
    TSpreadsheetFileVersion Version;
};

class XLSFileImporterTest : public TImportTest, public ::testing::WithParamInterface<TWorkbookCase>
{
protected:
    void SetUp() override
    {
        TImportTest::SetUp();
        fPath = TTestEnvironment::Home() + "/" + GetParam().FileName;
        TWorkbook book;
        book.SetFileName(fPath);
        book.SetFileVersion(GetParam().Version);
        TWorksheet& sheet = book.Insert(0, "Zahlungen");
        const QStringList titles{"Name", "IBAN", "Betrag", "Datum", "Verwendungszweck"};
        // Cells are addressed as (column, row), so this loop fills row 0 with the titles.
        for (int i = 0; i < titles.size(); ++i)
            sheet.SetText(i, 0, titles.at(i));
        sheet.SetText(0, 1, "Jürgen Weiß");
        sheet.SetText(1, 1, "DE02120300000000202051");
        sheet.SetNumber(2, 1, 1234.56);
        sheet.SetDateTime(3, 1, EncodeDate(2027, 1, 15));
        sheet.SetText(4, 1, "Beitrag Januar");
        // A single space in the first column makes row 2 a blank row that the import is expected
        // to skip.
        sheet.SetText(0, 2, " ");
        sheet.SetText(0, 3, "Öztürk");
        sheet.SetText(1, 3, "DE64120300000001234567");
        // The amount and date are text here in German notation, unlike the number and date cells
        // of row 1.
        sheet.SetText(2, 3, "1.007,00");
        sheet.SetText(3, 3, "15.01.2027");
        book.Insert(1, "Anderes Blatt").SetText(0, 0, "nichts");
        book.Write();
        fSettings = TableSettings(fPath);
    }
    void TearDown() override
    {
        QFile::remove(fPath);
        TImportTest::TearDown();
    }

    QString fPath;
    std::shared_ptr<TImportSettings> fSettings;
};

TEST_P(XLSFileImporterTest, RowsOfTheFirstSheetBecomeBookings)
{
    TXLSFileImporter importer(fSettings);
    // With no table name set, Prepare fills in the first sheet's name.
    importer.Prepare();
    EXPECT_EQ("Zahlungen", fSettings->GetTableName());
    importer.Import();

    const QList<QSqlRecord> stored = Bookings();
    ASSERT_EQ(2, stored.size()) << "the blank row is skipped";
    // The umlauts and ß are transliterated in the name, and the purpose is stored in upper case.
    EXPECT_EQ("Juergen Weiss", stored.at(0).value("EmpfaengerName").toString());
    // Betrag is stored in ten-thousandths: 1234.56 becomes 12345600, and the text "1.007,00"
    // becomes 10070000 below.
    EXPECT_EQ(12345600, stored.at(0).value("Betrag").toLongLong());
    EXPECT_EQ("2027-01-15", stored.at(0).value("Datum").toString().left(10));
    EXPECT_EQ("BEITRAG JANUAR", stored.at(0).value("Vwz1").toString());
    EXPECT_EQ(10070000, stored.at(1).value("Betrag").toLongLong());
    EXPECT_EQ("2027-01-15", stored.at(1).value("Datum").toString().left(10));
    // The second recorded error points at the last data row, index 3, reported as row 4, so error
    // rows count from one.
    EXPECT_EQ(4, importer.Errors().At(1).Row);
}

TEST_P(XLSFileImporterTest, TitlesOrColumnNamesForTheMapping)
{
    fSettings->SetTableName("Zahlungen");
    // With the default of one skipped leading line, the first row supplies the titles; with none
    // skipped, the names are spreadsheet column letters.
    EXPECT_EQ((QStringList{"Name", "IBAN", "Betrag", "Datum", "Verwendungszweck"}),
              TImportLib::ScanFileColumnTitles(fSettings));
    fSettings->SetNumberOfLinesToIngoreFromBeginning(0);
    EXPECT_EQ((QStringList{"A", "B", "C", "D", "E"}), TImportLib::ScanFileColumnTitles(fSettings));
    // Scanning titles never writes bookings.
    EXPECT_EQ(0, BookingCount());
}

TEST_P(XLSFileImporterTest, MissingSheetSetsExitCode204)
{
    fSettings->SetTableName("Fehlt");
    TXLSFileImporter importer(fSettings);
    try
    {
        importer.Prepare();
        FAIL() << "no error for a missing sheet";
    }
    catch (const EImportTableNotFoundException& e)
    {
        EXPECT_EQ("The Excel-Sheet with name \"Fehlt\" does not exist", e.Message());
    }
    // Besides throwing, the importer sets process exit code 204, and scanning the missing sheet
    // yields no titles.
    EXPECT_EQ(204, TExitCode::Get());
    EXPECT_TRUE(TImportLib::ScanFileColumnTitles(fSettings).isEmpty());
}

TEST_P(XLSFileImporterTest, SheetWithTooFewRows)
{
    // The lower-case name still finds "Anderes Blatt", so the sheet lookup ignores case. Its only
    // row is the skipped title row.
    fSettings->SetTableName("anderes blatt");
    TXLSFileImporter importer(fSettings);
    try
    {
        importer.Prepare();
        FAIL() << "no error for a sheet of its title row alone";
    }
    catch (const EImportNotEnoughRowsException& e)
    {
        EXPECT_TRUE(e.Message().contains(
            QStringLiteral("enthält nur 1 Zeile; davon soll 1 übersprungen werden.")))
            << e.Message().toStdString();
    }
    EXPECT_EQ(0, importer.RowCount());
}

// The test names end in the case's Name, for example
// Formats/XLSFileImporterTest.RowsOfTheFirstSheetBecomeBookings/Xlsx.
INSTANTIATE_TEST_SUITE_P(Formats, XLSFileImporterTest,
                         ::testing::Values(TWorkbookCase{"Xlsx", "zahlungen.xlsx", xvExcel2007},
                                           TWorkbookCase{"Xlsm", "zahlungen.xlsm", xvExcel2007},
                                           TWorkbookCase{"Xls", "zahlungen.xls", xvExcel97}),
                         [](const auto& pInfo) { return std::string(pInfo.param.Name); });

// A sheet formatted down to its last row holds rows only where cells have values; a row with
// nothing but a purpose is no payment.
TEST_F(TImportTest, XLSRowsWithoutValuesOrPaymentAreSkipped)
{
    const QString path = TTestEnvironment::Home() + "/formatiert.xlsx";
    {
        TWorkbook book;
        book.SetFileName(path);
        book.SetFileVersion(xvExcel2007);
        TWorksheet& sheet = book.Insert(0, "Zahlungen");
        const QStringList titles{"Name", "IBAN", "Betrag", "Verwendungszweck"};
        for (int i = 0; i < titles.size(); ++i)
            sheet.SetText(i, 0, titles.at(i));
        sheet.SetText(0, 1, "Weber");
        sheet.SetText(1, 1, "DE02120300000000202051");
        sheet.SetNumber(2, 1, 12.5);
        sheet.SetText(3, 2, "nur ein Text");
        // Formatting a cell of the sheet's last possible row stretches the used range to the end
        // of the sheet; the importer must not treat those empty rows as data.
        sheet.SetCellFormat(2, book.MaxRowCount() - 1, TCellFormat{QStringLiteral("0.00")});
        book.Write();
    }
    TXLSFileImporter importer(TableSettings(path));
    importer.Prepare();
    importer.Import();
    const QList<QSqlRecord> stored = Bookings();
    ASSERT_EQ(1, stored.size());
    // 12.5 is stored as 125000 in ten-thousandths.
    EXPECT_EQ(125000, stored.at(0).value("Betrag").toLongLong());
    // The text-only row sits at index 2 and is reported as 3, one-based like the error rows.
    EXPECT_EQ(QList<int>{3}, importer.SkippedRows()) << "the row with only a purpose";
    QFile::remove(path);
}

TEST_F(TImportTest, XLSDamagedWorkbookIsRefusedWithItsName)
{
    const QString path = TTestEnvironment::Home() + "/kaputt.xlsx";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // These bytes are not a zip archive, so reading them as xlsx must fail, and the message must
    // name the file.
    file.write("kein Zip");
    file.close();
    TXLSFileImporter importer(TableSettings(path));
    try
    {
        importer.Prepare();
        FAIL() << "no error for a damaged workbook";
    }
    catch (const EImportException& e)
    {
        EXPECT_TRUE(e.Message().contains(path)) << e.Message().toStdString();
    }
    QFile::remove(path);
}
} // namespace
