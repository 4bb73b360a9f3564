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

#include <cstring>
#include <memory>

namespace
{
// A workbook of one sheet "Zahlungen" with the well-known titles and one transfer.
void WriteWorkbook(const QString& pPath)
{
    // The other sources start from this workbook. It must be a well-formed workbook with the known
    // titles, so that any refusal comes only from the damage a case adds afterwards.
    TWorkbook book;
    book.SetFileName(pPath);
    // The 2007 format writes a zip package, and the SheetNotWellFormed case finds its part
    // xl/worksheets/sheet1.xml inside it. The TruncatedWorkbook case expects a zip-related message
    // when that package is cut.
    book.SetFileVersion(xvExcel2007);
    TWorksheet& sheet = book.Insert(0, QStringLiteral("Zahlungen"));
    const QStringList titles{"Name", "IBAN", "Betrag"};
    const QStringList row{"Anna Gross", "DE02120300000000202051", "12,50"};
    // SetText takes the column first and then the row. Row 0 gets the titles and row 1 the
    // transfer, so column 2 of row 1 holds "12,50".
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
    // The QFile closes when it goes out of scope, which flushes the bytes before the program is
    // started on the path.
    file.write(pContent);
}

// A CSV file whose line pLine (from 1) holds a field longer than any line the import takes.
void WriteOverlongField(const QString& pPath, int pLine)
{
    // One byte more than cMaxLineLength is the smallest field the import must refuse. The expected
    // messages give the limit as 32.767 characters, with German digit grouping.
    const QByteArray field(TCSVFileImporter::cMaxLineLength + 1, 'x');
    QByteArray content = pLine == 1 ? "Name;IBAN;Betrag;" + field + "\n"
                                    : QByteArray("Name;IBAN;Betrag;Verwendungszweck\n");
    content += "Anna Gross;DE02120300000000202051;12,50;";
    // A pLine other than 1 or 2 gives a file with no overlong field at all.
    content += pLine == 2 ? field : QByteArray("Beitrag");
    content += "\n";
    WriteBytes(pPath, content);
}

// A credit transfer of 12.50 to Mueller, a few elements a line; the first pFrom becomes pTo.
QByteArray TransferFile(const char* pFrom = "", const char* pTo = "")
{
    QByteArray text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:pain.001.001.03\">\n"
                      "<CstmrCdtTrfInitn>\n"
                      "<GrpHdr><MsgId>M-1</MsgId><CreDtTm>2027-01-04T10:00:00</CreDtTm>\n"
                      "<NbOfTxs>1</NbOfTxs><CtrlSum>12.50</CtrlSum>\n"
                      "<InitgPty><Nm>Verein Lindenhof e.V.</Nm></InitgPty></GrpHdr>\n"
                      "<PmtInf><PmtInfId>P-1</PmtInfId><PmtMtd>TRF</PmtMtd>\n"
                      "<PmtTpInf><SvcLvl><Cd>SEPA</Cd></SvcLvl></PmtTpInf>\n"
                      "<ReqdExctnDt>2027-01-05</ReqdExctnDt>\n"
                      "<Dbtr><Nm>Verein Lindenhof e.V.</Nm></Dbtr>\n"
                      "<DbtrAcct><Id><IBAN>DE89370400440532013000</IBAN></Id></DbtrAcct>\n"
                      "<DbtrAgt><FinInstnId><BIC>COBADEFFXXX</BIC></FinInstnId></DbtrAgt>\n"
                      "<ChrgBr>SLEV</ChrgBr>\n"
                      "<CdtTrfTxInf><PmtId><EndToEndId>NOTPROVIDED</EndToEndId></PmtId>\n"
                      "<Amt><InstdAmt Ccy=\"EUR\">12.50</InstdAmt></Amt>\n"
                      "<Cdtr><Nm>Mueller</Nm></Cdtr>\n"
                      "<CdtrAcct><Id><IBAN>DE02120300000000202051</IBAN></Id></CdtrAcct>\n"
                      "<RmtInf><Ustrd>Beitrag</Ustrd></RmtInf></CdtTrfTxInf>\n"
                      "</PmtInf></CstmrCdtTrfInitn></Document>\n";
    // With the default empty pFrom the text stays as it is. Otherwise only the first occurrence is
    // replaced. That is why the amount case searches ">12.50</InstdAmt>": a bare "12.50" would
    // first hit the CtrlSum.
    if (*pFrom)
        text.replace(text.indexOf(pFrom), qsizetype(std::strlen(pFrom)), pTo);
    return text;
}

// One damaged source. The extension of file is what the expected messages follow: CSV text under
// ".xlsx" is refused as a workbook, not as CSV.
struct TDamagedSource
{
    // The name is also used as the gtest parameter name, which gtest accepts only with letters,
    // digits and underscores. It also names the case's own folder.
    const char* name;
    const char* file;
    // Writes the damaged source at the path.
    void (*write)(const QString& pPath);
    // What the message says besides the file's path.
    const char* reason;
    // The switch that names the file to the import.
    const char* source = "/file";
};

class DamagedSource : public ::testing::TestWithParam<TDamagedSource>
{
protected:
    // The folder is cleared before the database is seeded, so leftovers of an earlier run neither
    // count nor block the seeding. The options are written before the program starts, because the
    // program reads them from there.
    void SetUp() override
    {
        fFolder = TTestEnvironment::Home() + QStringLiteral("/damaged/") +
                  QString::fromLatin1(GetParam().name);
        TTestEnvironment::RemoveTree(fFolder);
        // The unique_ptr lets the database be built only after the folder has been removed,
        // instead of when the fixture is constructed.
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
    // The count is taken after seeding, so the comparison after the run depends only on what the
    // import added.
    const QString before = fDatabase->Value(bookings);
    // "/nogui" with "/command import" runs the import without a window. The source switch is
    // "/file" or "/sepa". The locale is English, yet every expected reason is German.
    const TProgramRun run =
        RunProgram({"/nogui", "/command", "import", QString::fromLatin1(tc.source), path},
                   QStringLiteral("en_US.UTF-8"));
    const std::string output = run.standardError.toStdString();
    EXPECT_NE(run.exitCode, 0) << output;
    EXPECT_TRUE(run.standardError.contains(path)) << output;
    // The reasons contain non-ASCII letters such as "ß" and "ö", so they are read as UTF-8.
    EXPECT_TRUE(run.standardError.contains(QString::fromUtf8(tc.reason))) << output;
    // An unchanged count means not even part of the file was stored before the refusal.
    EXPECT_EQ(fDatabase->Value(bookings), before);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, DamagedSource,
    ::testing::Values(
        TDamagedSource{"TruncatedWorkbook", "zahlungen.xlsx",
                       [](const QString& pPath) {
                           // The whole workbook is written first, then half of its bytes are cut
                           // off. This removes the end of the zip archive, where its directory
                           // sits, so the message speaks of an incomplete, cut-off archive.
                           WriteWorkbook(pPath);
                           QFile::resize(pPath, QFile(pPath).size() / 2);
                       },
                       "ist keine lesbare Arbeitsmappe: Sie ist kein Zip-Archiv oder ist "
                       "unvollständig (abgeschnitten)."},
        TDamagedSource{"TextNamedWorkbook", "zahlungen.xlsx",
                       [](const QString& pPath) {
                           // Readable CSV content under an .xlsx name. The expected reason is the
                           // same start as in the cut-off case, without the part about being
                           // incomplete.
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
                       "enthält in Zeile 2 ein Feld mit mehr als 32.767 Zeichen"},
        TDamagedSource{"SepaFileCutShort", "zahlungen.xml",
                       [](const QString& pPath) {
                           // Everything up to "<Amt>" is kept. The file then ends inside the
                           // transaction, with the transaction, payment block, initiation and
                           // document still open.
                           const QByteArray text = TransferFile();
                           // "/sepa" is given for this case and the other SEPA cases, so the file
                           // is read as a SEPA message despite the generic name.
                           WriteBytes(pPath, text.left(text.indexOf("<Amt>")));
                       },
                       "Die Datei endet, bevor alle Elemente geschlossen sind.", "/sepa"},
        TDamagedSource{"SepaTagsCrossed", "zahlungen.xml",
                       [](const QString& pPath) {
                           WriteBytes(pPath, TransferFile("</Nm></Cdtr>", "</Cdtr></Nm>"));
                       },
                       "SEPA-Datei, Zeile 16, Spalte 25: Das schließende Tag passt nicht zum "
                       "offenen Element.",
                       "/sepa"},
        TDamagedSource{"SepaSumDoesNotFit", "zahlungen.xml",
                       [](const QString& pPath) {
                           // Only the header's sum changes. The single order still adds up to
                           // 12.50, so the message sets the header's 99.00 against the orders'
                           // 12.50.
                           WriteBytes(pPath, TransferFile("<CtrlSum>12.50", "<CtrlSum>99.00"));
                       },
                       "Der Gruppenkopf gibt <CtrlSum> 99.00 an, die Aufträge ergeben aber "
                       "12.50.",
                       "/sepa"},
        TDamagedSource{"SepaAmountNoNumber", "zahlungen.xml",
                       [](const QString& pPath) {
                           // The leading ">" and the closing tag pick the instructed amount of
                           // order 1 and leave CtrlSum alone. The message names the order, the
                           // element and the value that is not a number.
                           WriteBytes(pPath,
                                      TransferFile(">12.50</InstdAmt>", ">zwölf</InstdAmt>"));
                       },
                       "Auftrag 1, Element <InstdAmt>: SEPA-Nachricht: \"zwölf\" ist als Betrag "
                       "(höchstens zwei Nachkommastellen) ungültig.",
                       "/sepa"}),
    [](const ::testing::TestParamInfo<TDamagedSource>& pInfo) {
        // The parameter's name field becomes the test's name, for example
        // DamagedSource/IsRefused….
        return std::string(pInfo.param.name);
    });

} // namespace
