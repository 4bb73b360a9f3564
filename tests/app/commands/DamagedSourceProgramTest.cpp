// Sources that cannot be imported, through the real program: each run ends with a code that is
// not 0, stores nothing of the file and names the file, where it can the line, and what is wrong,
// in German under an English locale.
#include "files/import/TCSVFileImporter.h"
#include "platform/spreadsheet/TWorkbook.h"
#include "platform/spreadsheet/TWorksheet.h"
#include "tests/app/commands/ProgramTestSupport.h"
#include "tests/platform/spreadsheet/SpreadsheetTestSupport.h"
#include "tests/support/TestEnvironment.h"

#include <QFile>

#include <gtest/gtest.h>

#include <memory>

namespace
{
// A workbook of one sheet "Zahlungen" with the well-known titles and one transfer.
void WriteWorkbook(const QString& pPath)
{
    TWorkbook book;
    book.SetFileName(pPath);
    book.SetFileVersion(xvExcel2007);
    TWorksheet& sheet = book.Insert(0, QStringLiteral("Zahlungen"));
    const QStringList titles{"Name", "IBAN", "Betrag"};
    const QStringList row{"Anna Gross", "DE02120300000000202051", "12,50"};
    for (int column = 0; column < titles.size(); ++column)
    {
        sheet.SetText(column, 0, titles.at(column));
        sheet.SetText(column, 1, row.at(column));
    }
    book.Write();
}

void WriteBytes(const QString& pPath, const QByteArray& pContent)
{
    QFile file(pPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(pContent);
}

// A CSV file whose line pLine (from 1) holds a field longer than any line the import takes.
void WriteOverlongField(const QString& pPath, int pLine)
{
    const QByteArray field(TCSVFileImporter::cMaxLineLength + 1, 'x');
    QByteArray content = pLine == 1 ? "Name;IBAN;Betrag;" + field + "\n"
                                    : QByteArray("Name;IBAN;Betrag;Verwendungszweck\n");
    content += "Anna Gross;DE02120300000000202051;12,50;";
    content += pLine == 2 ? field : QByteArray("Beitrag");
    content += "\n";
    WriteBytes(pPath, content);
}

struct TDamagedSource
{
    const char* name;
    const char* file;
    // Writes the damaged source at the path.
    void (*write)(const QString& pPath);
    // What the message says besides the file's path.
    const char* reason;
};

class DamagedSource : public ::testing::TestWithParam<TDamagedSource>
{
protected:
    void SetUp() override
    {
        fFolder = TTestEnvironment::Home() + QStringLiteral("/damaged/") +
                  QString::fromLatin1(GetParam().name);
        TTestEnvironment::RemoveTree(fFolder);
        fDatabase = std::make_unique<TSeededDatabase>(fFolder);
        fDatabase->WriteOptions();
    }
    void TearDown() override { TTestEnvironment::RemoveTree(fFolder); }

    QString fFolder;
    std::unique_ptr<TSeededDatabase> fDatabase;
};

TEST_P(DamagedSource, IsRefusedWithTheFileAndTheReasonInGerman)
{
    const TDamagedSource& tc = GetParam();
    const QString path = fFolder + u'/' + QString::fromLatin1(tc.file);
    tc.write(path);
    const QString bookings = QStringLiteral("SELECT COUNT(*) FROM Buchungen");
    const QString before = fDatabase->Value(bookings);
    const TProgramRun run =
        RunProgram({"/nogui", "/command", "import", "/file", path}, QStringLiteral("en_US.UTF-8"));
    const std::string output = run.standardError.toStdString();
    EXPECT_NE(run.exitCode, 0) << output;
    EXPECT_TRUE(run.standardError.contains(QStringLiteral("\"%1\"").arg(path))) << output;
    EXPECT_TRUE(run.standardError.contains(QString::fromUtf8(tc.reason))) << output;
    EXPECT_EQ(fDatabase->Value(bookings), before);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, DamagedSource,
    ::testing::Values(
        TDamagedSource{"TruncatedWorkbook", "zahlungen.xlsx",
                       [](const QString& pPath) {
                           WriteWorkbook(pPath);
                           QFile::resize(pPath, QFile(pPath).size() / 2);
                       },
                       "ist keine lesbare Arbeitsmappe: Sie ist kein Zip-Archiv oder ist "
                       "unvollständig (abgeschnitten)."},
        TDamagedSource{"TextNamedWorkbook", "zahlungen.xlsx",
                       [](const QString& pPath) {
                           WriteBytes(pPath, "Name;IBAN;Betrag\nAnna;DE02120300000000202051;1\n");
                       },
                       "ist keine lesbare Arbeitsmappe: Sie ist kein Zip-Archiv"},
        TDamagedSource{"SheetNotWellFormed", "zahlungen.xlsx",
                       [](const QString& pPath) {
                           WriteWorkbook(pPath);
                           RewritePackagePart(pPath, QStringLiteral("xl/worksheets/sheet1.xml"),
                                              "<worksheet><sheetData>\n<row><c r=\"A1\">"
                                              "<v>1</v></row>");
                       },
                       "Tabellenblatt \"Zahlungen\" (xl/worksheets/sheet1.xml): Das XML ist in "
                       "Zeile 2 fehlerhaft."},
        TDamagedSource{"TextNamedOldWorkbook", "zahlungen.xls",
                       [](const QString& pPath) { WriteBytes(pPath, QByteArray(600, 'x')); },
                       "ist keine lesbare Arbeitsmappe: Sie ist keine Excel-Arbeitsmappe im "
                       "Format .xls"},
        TDamagedSource{"OverlongTitleRow", "zahlungen.csv",
                       [](const QString& pPath) { WriteOverlongField(pPath, 1); },
                       "enthält in Zeile 1 ein Feld mit mehr als 32.767 Zeichen"},
        TDamagedSource{"OverlongField", "zahlungen.csv",
                       [](const QString& pPath) { WriteOverlongField(pPath, 2); },
                       "enthält in Zeile 2 ein Feld mit mehr als 32.767 Zeichen"}),
    [](const ::testing::TestParamInfo<TDamagedSource>& pInfo) {
        return std::string(pInfo.param.name);
    });

} // namespace
