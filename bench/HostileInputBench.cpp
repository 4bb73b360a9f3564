// Inputs built to exhaust the importer, each imported by the real program on the command line:
// a CSV with one field of 50 MB, a CSV with one line of 50 MB, a workbook whose sheet is formatted
// down to its last row (1,048,576 rows, three with payments) and a SEPA file with a purpose of
// 100 MB. Each must be refused with a message or read, quickly and in bounded memory; "peak_MB" is
// the run's own peak resident set and "exit" its exit code.

#include "payments/records/TGlobalOptions.h"
#include "platform/spreadsheet/TCellFormat.h"
#include "platform/spreadsheet/TWorkbook.h"
#include "platform/spreadsheet/TWorksheet.h"
#include "tests/app/commands/ProgramTestSupport.h"

#include "bench/BenchProgram.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr qsizetype cMegabyte = 1024 * 1024;

const QByteArray cTitles = "Name;IBAN;Betrag;Verwendungszweck\r\n";
const QByteArray cPayment = "Weber;DE02120300000000202051;12,50;Miete\r\n";

void WriteBytes(const QString& pPath, const QByteArray& pBytes)
{
    QFile file(pPath);
    if (file.open(QIODevice::WriteOnly))
        file.write(pBytes);
}

// A payment whose purpose is one word of 50 MB.
QString LongFieldCSV(const QString& pFolder)
{
    const QString path = pFolder + QStringLiteral("/feld.csv");
    WriteBytes(path, cTitles + cPayment + "Schmidt;DE02500105170137075030;4,00;" +
                         QByteArray(50 * cMegabyte, 'x') + "\r\n" + cPayment);
    return path;
}

// A line of 50 MB made of millions of short fields.
QString LongLineCSV(const QString& pFolder)
{
    const QString path = pFolder + QStringLiteral("/zeile.csv");
    QByteArray line = "Schmidt;DE02500105170137075030;4,00;";
    line.reserve(50 * cMegabyte + 64);
    while (line.size() < 50 * cMegabyte)
        line += "ab;";
    WriteBytes(path, cTitles + cPayment + line + "\r\n" + cPayment);
    return path;
}

// Three payments under their titles, and one column formatted down to the sheet's last row, as a
// spreadsheet program stores a column formatted as a whole.
QString FormattedWorkbook(const QString& pFolder)
{
    const QString path = pFolder + QStringLiteral("/formatiert.xlsx");
    TWorkbook book;
    book.SetFileName(path);
    book.SetFileVersion(xvExcel2007);
    TWorksheet& sheet = book.Insert(0, QStringLiteral("Zahlungen"));
    const QStringList titles{QStringLiteral("Name"), QStringLiteral("IBAN"),
                             QStringLiteral("Betrag"), QStringLiteral("Verwendungszweck")};
    for (int i = 0; i < titles.size(); ++i)
        sheet.SetText(i, 0, titles.at(i));
    for (int row = 1; row <= 3; ++row)
    {
        sheet.SetText(0, row, QStringLiteral("Weber %1").arg(row));
        sheet.SetText(1, row, QStringLiteral("DE02120300000000202051"));
        sheet.SetNumber(2, row, 12.5 * row);
        sheet.SetText(3, row, QStringLiteral("Miete"));
    }
    const TCellFormat amount{QStringLiteral("0.00")};
    for (int row = 4; row < book.MaxRowCount(); ++row)
        sheet.SetCellFormat(2, row, amount);
    book.Write();
    return path;
}

// A transfer order whose unstructured purpose is 100 MB of text.
QString LongPurposeSEPA(const QString& pFolder)
{
    const QString path = pFolder + QStringLiteral("/zweck.xml");
    QByteArray purpose(100 * cMegabyte, 'x');
    for (qsizetype i = 9; i < purpose.size(); i += 10)
        purpose[i] = ' ';
    WriteBytes(
        path,
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:pain.001.001.03\">"
        "<CstmrCdtTrfInitn><GrpHdr><MsgId>M-1</MsgId>"
        "<CreDtTm>2027-01-04T10:00:00</CreDtTm><NbOfTxs>1</NbOfTxs><CtrlSum>12.50</CtrlSum>"
        "<InitgPty><Nm>Verein</Nm></InitgPty></GrpHdr>"
        "<PmtInf><PmtInfId>P-1</PmtInfId><PmtMtd>TRF</PmtMtd><NbOfTxs>1</NbOfTxs>"
        "<CtrlSum>12.50</CtrlSum><PmtTpInf><SvcLvl><Cd>SEPA</Cd></SvcLvl></PmtTpInf>"
        "<ReqdExctnDt>2027-01-05</ReqdExctnDt><Dbtr><Nm>Verein</Nm></Dbtr>"
        "<DbtrAcct><Id><IBAN>DE89370400440532013000</IBAN></Id></DbtrAcct>"
        "<DbtrAgt><FinInstnId><BIC>COBADEFFXXX</BIC></FinInstnId></DbtrAgt>"
        "<ChrgBr>SLEV</ChrgBr><CdtTrfTxInf><PmtId><EndToEndId>NOTPROVIDED</EndToEndId>"
        "</PmtId><Amt><InstdAmt Ccy=\"EUR\">12.50</InstdAmt></Amt>"
        "<CdtrAgt><FinInstnId><BIC>BYLADEM1001</BIC></FinInstnId></CdtrAgt>"
        "<Cdtr><Nm>Mueller</Nm></Cdtr>"
        "<CdtrAcct><Id><IBAN>DE02120300000000202051</IBAN></Id></CdtrAcct><RmtInf><Ustrd>" +
            purpose + "</Ustrd></RmtInf></CdtTrfTxInf></PmtInf></CstmrCdtTrfInitn></Document>");
    return path;
}

struct THostileInput
{
    const char* Switch;
    QString (*Write)(const QString& pFolder);
};

const THostileInput cInputs[] = {{"/file", LongFieldCSV},
                                 {"/file", LongLineCSV},
                                 {"/file", FormattedWorkbook},
                                 {"/sepa", LongPurposeSEPA}};

void BM_ImportHostileInput(benchmark::State& pState)
{
    const THostileInput& input = cInputs[pState.range(0)];
    TSeededDatabase database(BenchProgramHome() + QStringLiteral("/hostile%1").arg(pState.range(0)));
    database.WriteOptions();
    const QString source = input.Write(database.Folder());
    const QString errors = database.Folder() + QStringLiteral("/stderr.txt");
    TMeasuredRun run;
    for (auto _ : pState)
    {
        database.Execute(QStringLiteral("DELETE FROM Buchungen"));
        run = RunMeasured({"/nogui", "/command", "import", input.Switch, source}, errors);
        pState.SetIterationTime(run.seconds);
        // A refusal is an answer; a crash is not.
        if (run.exitCode < 0)
        {
            pState.SkipWithError("the program did not end by itself");
            break;
        }
    }
    pState.SetLabel(QFileInfo(source).fileName().toStdString());
    pState.counters["exit"] = run.exitCode;
    pState.counters["stored"] = database.OpenCount(QStringLiteral("Verein"));
    pState.counters["peak_MB"] = run.peakMegabytes;
    TGlobalOptions::DestroyInstance();
}
} // namespace

BENCHMARK(BM_ImportHostileInput)
    ->DenseRange(0, int(std::size(cInputs)) - 1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);
