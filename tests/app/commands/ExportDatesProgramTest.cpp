// Every payment leaves on its own date, whatever locale the program runs under: the real program
// writes SEPA files with one payment block per execution date, dated only by the bookings written
// into them; it holds bookings beyond the bank's window of days ahead back for a later export
// and says so; it imports each booking of a foreign file with its block's date; it writes a
// DTAUS0.TXT in the DTAUS character set, holding only the bookings due by the file's one date.
// Each named row runs under every locale.
#include "core/cmdline/TExitCode.h"
#include "core/rtl/DateTime.h"
#include "platform/spreadsheet/TWorkbook.h"
#include "platform/spreadsheet/TWorksheet.h"
#include "platform/spreadsheet/TXlsxReader.h"
#include "tests/app/commands/ProgramTestSupport.h"
#include "tests/payments/rules/WorkingDaysAhead.h"
#include "tests/platform/bac/sepa/SepaSchema.h"
#include "tests/support/TestEnvironment.h"

#include <QDate>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>

namespace
{
// The payee's IBAN for every dated booking and for every transaction of a foreign file, unless a
// case passes another IBAN.
const char* const cPayeeIBAN = "DE02120300000000202051";

// The ISO form is the same under every locale, so expected and actual dates compare as plain
// strings across the locale loop.
QString Iso(const QDate& pDate)
{
    return pDate.toString(Qt::ISODate);
}

// The German form in which the program writes dates into its messages, whatever locale it runs
// under.
QString German(const QDate& pDate)
{
    return pDate.toString(QStringLiteral("dd.MM.yyyy"));
}

// One run's world: a seeded database in a folder of its own.
struct TRunFolder
{
    // The folder holds the database, and the output folder comes from the database.
    QString Folder;
    TSeededDatabase Database;
    QString Out() const { return Database.OutputFolder(); }
};

// One row of the table. The same row is run once per locale.
struct TDateCase
{
    const char* Name;
    // Fills the database, writes the options and gives the program's arguments.
    std::function<QStringList(TRunFolder&)> Prepare;
    // The program's own exit code. It is turned into a process status with
    // TExitCode::ToProcessStatus before it is compared, so 401 and 402 are written here as the
    // program names them.
    int ExitCode;
    // Texts standard error must hold.
    std::function<QStringList()> Reported;
    // Check runs after the program has ended, on the same run folder, so it sees the written files
    // and the updated database.
    std::function<void(TRunFolder&)> Check;
};

// An open booking of "Verein" to pName due on pDate.
void AddDated(TSeededDatabase& pDatabase, const QString& pName, const QDate& pDate,
              bool pDebit = false, const QString& pMandate = {},
              const QString& pIBAN = QString::fromLatin1(cPayeeIBAN))
{
    // The amount 1000 is passed for every booking. The transaction log is expected to show these
    // bookings with an amount of 10.
    pDatabase.AddBooking(QStringLiteral("Verein"), pDebit, 1000, pIBAN, pName, pMandate);
    // The date is set afterwards by payee name. The update hits every booking of that name, so the
    // names within a row must differ.
    pDatabase.Execute(QStringLiteral("UPDATE Buchungen SET Datum = '%1' WHERE EmpfaengerName = '%2'")
                          .arg(Iso(pDate), pName));
}

// A national booking of "National" to pName due on pDate, at the bank code pBankCode.
void AddNationalDated(TSeededDatabase& pDatabase, const QString& pName, const QDate& pDate,
                      bool pDebit = false, const QString& pBankCode = QStringLiteral("12030000"))
{
    // A booking of the national account, with account number and bank code instead of an IBAN. A
    // wrong bank code is how the faulty DTAUS case is made.
    pDatabase.AddNationalBooking(QStringLiteral("National"), pDebit, 1000, QStringLiteral("202051"),
                                 pBankCode, pName);
    pDatabase.Execute(QStringLiteral("UPDATE Buchungen SET Datum = '%1' WHERE EmpfaengerName = '%2'")
                          .arg(Iso(pDate), pName));
}

// The options are written for "National", so the program writes the national account's bookings.
// "/type debit" is added only for debits; without it the run writes transfers.
QStringList WriteDTAUS(TRunFolder& pRun, bool pDebit = false)
{
    pRun.Database.WriteOptions(QStringLiteral("National"));
    QStringList arguments{"/nogui", "/command", "write", "/dta",
                          pRun.Out() + QStringLiteral("/DTAUS0.TXT")};
    if (pDebit)
        arguments << "/type" << "debit";
    return arguments;
}

// The options are written for the default account, "Verein". The file asked for is pay.xml, and
// the first-version case expects files named after it.
QStringList WriteSEPA(TRunFolder& pRun, bool pDebit = false)
{
    pRun.Database.WriteOptions();
    QStringList arguments{"/nogui", "/command", "write", "/sepa",
                          pRun.Out() + QStringLiteral("/pay.xml")};
    if (pDebit)
        arguments << "/type" << "debit";
    return arguments;
}

// A file that cannot be opened yields empty content. Blocks and DTAUS then return their "<no …>"
// markers, and the comparisons fail visibly instead of the helper failing.
QByteArray Content(const QString& pPath)
{
    QFile file(pPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The payment blocks of a written SEPA file in their order, each as "date|count|names"; a block
// whose own count says otherwise shows it after a "!".
QStringList Blocks(const QString& pPath)
{
    QDomDocument document;
    // Unparsable content becomes a single marker entry, so the comparison shows it in place of the
    // block list.
    if (!document.setContent(Content(pPath)))
        return {QStringLiteral("<no document>")};
    QStringList blocks;
    const QDomNodeList infos = document.elementsByTagName(QStringLiteral("PmtInf"));
    for (int i = 0; i < infos.size(); ++i)
    {
        const QDomElement block = infos.at(i).toElement();
        // Transfer blocks carry ReqdExctnDt and debit blocks ReqdColltnDt, so taking whichever is
        // present gives one date column for both kinds.
        QString date = block.firstChildElement(QStringLiteral("ReqdExctnDt")).text();
        if (date.isEmpty())
            date = block.firstChildElement(QStringLiteral("ReqdColltnDt")).text();
        QStringList names;
        for (const char* party : {"Cdtr", "Dbtr"})
        {
            const QDomNodeList found = block.elementsByTagName(QLatin1String(party));
            for (int n = 0; n < found.size(); ++n)
                // The block's own party is its direct child; the payees sit in transactions.
                if (found.at(n).parentNode() != block)
                    names << found.at(n).firstChildElement(QStringLiteral("Nm")).text();
        }
        // The names are sorted, so the order of transactions inside a block does not matter. The
        // order of the blocks themselves is still compared.
        names.sort();
        // A block holds only one kind of transaction, so the sum is the count of whichever kind it
        // has.
        const QString count = QString::number(
            block.elementsByTagName(QStringLiteral("CdtTrfTxInf")).size() +
            block.elementsByTagName(QStringLiteral("DrctDbtTxInf")).size());
        const QString own = block.firstChildElement(QStringLiteral("NbOfTxs")).text();
        // A block of two transfers whose NbOfTxs says 3 shows as "date|2!3|ANTON,CARL". A missing
        // NbOfTxs is not marked.
        blocks << date + u'|' + count + (own.isEmpty() || own == count ? QString() : u'!' + own) +
                      u'|' + names.join(u',');
    }
    return blocks;
}

// Validated against its schema where the reference data is present; the rest of a row runs
// without it.
void ExpectValid(const QString& pPath)
{
    // Without the schema reference data the file is not validated. This fails the test only when
    // RequireTestData asks for the data, so the rest of a row still runs.
    if (TTestEnvironment::TestDataDir().isEmpty() ||
        !QFileInfo::exists(TTestEnvironment::TestDataDir() + u'/' + TSepaSchema::RelativeDir()))
    {
        if (TTestEnvironment::RequireTestData())
            ADD_FAILURE() << "reference data missing: " << TSepaSchema::RelativeDir().toStdString();
        return;
    }
    const QByteArray xml = Content(pPath);
    // The schema version is taken from the namespace, for example "…xsd:pain.001.001.03" gives
    // "pain.001.001.03". It covers both transfer (001) and debit (008) messages. The expression is
    // static, so it is built once.
    static const QRegularExpression version(QStringLiteral("xsd:(pain\\.00[18]\\.\\d{3}\\.\\d{2})"));
    const QRegularExpressionMatch match = version.match(QString::fromUtf8(xml));
    ASSERT_TRUE(match.hasMatch()) << xml.toStdString();
    // Validate returns an empty string when the file matches the schema.
    EXPECT_EQ(QString(), TSepaSchema::Validate(xml, match.captured(1)));
}

// The rows of a log workbook as "name|own IBAN|own BIC|amount|date", by name; an amount written
// as text shows as "text".
QStringList LogRows(const QString& pPath)
{
    TWorkbook log;
    log.SetFileName(pPath);
    TXlsxReader::Read(log);
    // The log must have exactly one sheet; anything else shows as a single marker.
    if (log.Count() != 1)
        return {QStringLiteral("<no log>")};
    const TWorksheet& sheet = log.Sheet(0);
    // A missing cell reads as empty text instead of failing.
    const auto text = [&sheet](int pColumn, int pRow) {
        const TWorksheetCell* cell = sheet.Cell(pColumn, pRow);
        return cell ? cell->Text : QString();
    };
    QStringList rows;
    // Row 0 holds the titles. The name, own IBAN, own BIC, amount and date are read from columns
    // 5, 2, 3, 8 and 9.
    for (int row = 1; row < sheet.RowCount(); ++row)
    {
        const TWorksheetCell* amount = sheet.Cell(8, row);
        const TWorksheetCell* date = sheet.Cell(9, row);
        // An amount must be stored as a number to show its value. A date cell's number is a
        // spreadsheet date and is turned into a QDate.
        rows << QStringList{text(5, row), text(2, row), text(3, row),
                            amount && amount->Type == TWorksheetCell::ctNumber
                                ? QString::number(amount->Number)
                                : QStringLiteral("text"),
                            date ? Iso(DateTimeToQDate(date->Number)) : QString()}
                    .join(u'|');
    }
    rows.sort();
    return rows;
}

// The stored bookings of "Verein" as "name|date", by name.
QStringList Stored(const TSeededDatabase& pDatabase)
{
    // The names come back joined by commas and are split again, so no name in these rows may
    // contain a comma.
    return pDatabase
        .Value(QStringLiteral("SELECT group_concat(line, ',') FROM (SELECT EmpfaengerName || '|' "
                              "|| date(Datum) AS line FROM Buchungen WHERE KontoID = 'Verein' "
                              "ORDER BY EmpfaengerName)"))
        .split(u',');
}

// A written DTAUS file as "date|names": the execution date of its A record ("now" when blank)
// and the payees of its C records, by name.
QString DTAUS(const QString& pPath)
{
    const QByteArray content = Content(pPath);
    // At least two 128-byte segments are needed, beginning with the A record, or there is no file
    // to read.
    if (content.size() < 256 || !content.startsWith("0128A"))
        return QStringLiteral("<no file>");
    // The execution date is the eight bytes from offset 95, read as ddMMyyyy. When they are blank
    // the result shows "now".
    const QByteArray date = content.mid(95, 8);
    QStringList names;
    // A C record is two to six segments of 128 bytes; its payee's name at byte 94.
    for (qsizetype at = 128; at + 128 <= content.size() && content.at(at + 4) == 'C';)
    {
        names << QString::fromLatin1(content.mid(at + 93, 27)).trimmed();
        // The two digits at offset 185 of the record are read as its number of extension parts.
        const int extensions = content.mid(at + 185, 2).toInt();
        // Zero to two extensions make 256 bytes, three to six make 384, seven to ten make 512, and
        // more make 640. For example, four extensions move the reading position on by 384.
        at += 128 * (extensions <= 2 ? 2 : extensions <= 6 ? 3 : extensions <= 10 ? 4 : 5);
    }
    names.sort();
    return (date.trimmed().isEmpty()
                ? QStringLiteral("now")
                : Iso(QDate::fromString(QString::fromLatin1(date), QStringLiteral("ddMMyyyy")))) +
           u'|' + names.join(u',');
}

// The names of the bookings still open, by name.
QString OpenNames(const TSeededDatabase& pDatabase)
{
    return pDatabase.Value(
        QStringLiteral("SELECT group_concat(EmpfaengerName) FROM (SELECT EmpfaengerName FROM "
                       "Buchungen WHERE Offen = 1 ORDER BY EmpfaengerName)"));
}

// A foreign credit transfer of "Verein" with one block per date, each block with its payees.
QByteArray ForeignFile(const QList<std::pair<QDate, QStringList>>& pBlocks)
{
    // count numbers each block's PmtInfId and adds up all transactions. Blocks of 1, 2 and 1
    // payees get P-0, P-1 and P-3, and the header's NbOfTxs becomes 4. The header carries no
    // CtrlSum.
    QByteArray blocks;
    int count = 0;
    for (const auto& [date, names] : pBlocks)
    {
        blocks += "<PmtInf><PmtInfId>P-" + QByteArray::number(count) +
                  "</PmtInfId><PmtMtd>TRF</PmtMtd><NbOfTxs>" + QByteArray::number(names.size()) +
                  "</NbOfTxs><PmtTpInf><SvcLvl><Cd>SEPA</Cd></SvcLvl></PmtTpInf><ReqdExctnDt>" +
                  Iso(date).toLatin1() +
                  "</ReqdExctnDt><Dbtr><Nm>Verein Lindenhof e.V.</Nm></Dbtr>"
                  "<DbtrAcct><Id><IBAN>DE89370400440532013000</IBAN></Id></DbtrAcct>"
                  "<DbtrAgt><FinInstnId><BIC>COBADEFFXXX</BIC></FinInstnId></DbtrAgt>"
                  "<ChrgBr>SLEV</ChrgBr>";
        // Every transfer is 10.00 EUR to the same IBAN. Only the creditor's name tells the
        // transactions apart once they are stored.
        for (const QString& name : names)
            blocks += "<CdtTrfTxInf><PmtId><EndToEndId>NOTPROVIDED</EndToEndId></PmtId><Amt>"
                      "<InstdAmt Ccy=\"EUR\">10.00</InstdAmt></Amt><Cdtr><Nm>" +
                      name.toLatin1() + "</Nm></Cdtr><CdtrAcct><Id><IBAN>" + cPayeeIBAN +
                      "</IBAN></Id></CdtrAcct><RmtInf><Ustrd>Rechnung</Ustrd></RmtInf>"
                      "</CdtTrfTxInf>";
        blocks += "</PmtInf>";
        count += int(names.size());
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
           "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:pain.001.001.03\">"
           "<CstmrCdtTrfInitn><GrpHdr><MsgId>M-1</MsgId><CreDtTm>2027-01-04T10:00:00</CreDtTm>"
           "<NbOfTxs>" +
           QByteArray::number(count) +
           "</NbOfTxs><InitgPty><Nm>Verein Lindenhof e.V.</Nm></InitgPty></GrpHdr>" + blocks +
           "</CstmrCdtTrfInitn></Document>";
}

// The last day the bank takes in the window row: a working day a few days ahead, the account's
// window ending there.
QDate WindowEnd()
{
    // WindowBeyond uses this day both to size the account's window and to place the bookings on
    // its edge.
    return WorkingDaysAhead(3);
}

const TDateCase cCases[] = {
    // The first version's message takes one payment block: a file per date, each named to the
    // user, and none under the name asked for.
    {"FirstVersionWritesAFilePerDate",
     [](TRunFolder& pRun) {
         // With the first PAIN version the run ends with 1. It writes one file per date, named
         // after pay.xml.
         pRun.Database.Execute(QStringLiteral(
             "UPDATE Kontos SET PAINVersionTransaction = 2 WHERE Konto = 'Verein'"));
         AddDated(pRun.Database, "Anton", WorkingDaysAhead(2));
         AddDated(pRun.Database, "Berta", WorkingDaysAhead(4));
         AddDated(pRun.Database, "Carl", WorkingDaysAhead(2));
         // A booking due today goes into the "(sofort)" file instead of a dated one.
         AddDated(pRun.Database, "Emil", QDate::currentDate());
         return WriteSEPA(pRun);
     },
     1,
     [] {
         // Each file is reported with its number of bookings, singular for one and plural for two.
         return QStringList{QStringLiteral("pay (sofort).xml\": 1 Buchung"),
                            QStringLiteral("pay (%1).xml\": 2 Buchungen").arg(Iso(WorkingDaysAhead(2))),
                            QStringLiteral("pay (%1).xml\": 1 Buchung").arg(Iso(WorkingDaysAhead(4)))};
     },
     [](TRunFolder& pRun) {
         const QString base = pRun.Out() + QStringLiteral("/pay");
         const QString now = base + QStringLiteral(" (sofort).xml");
         const QString second = base + QStringLiteral(" (%1).xml").arg(Iso(WorkingDaysAhead(2)));
         const QString fourth = base + QStringLiteral(" (%1).xml").arg(Iso(WorkingDaysAhead(4)));
         EXPECT_EQ(QStringList{QStringLiteral("1999-01-01|1|EMIL")}, Blocks(now));
         EXPECT_EQ(QStringList{Iso(WorkingDaysAhead(2)) + QStringLiteral("|2|ANTON,CARL")},
                   Blocks(second));
         EXPECT_EQ(QStringList{Iso(WorkingDaysAhead(4)) + QStringLiteral("|1|BERTA")},
                   Blocks(fourth));
         for (const QString& file : {now, second, fourth})
             ExpectValid(file);
         // No file may appear under the name asked for; only the files per date exist.
         EXPECT_FALSE(QFileInfo::exists(base + QStringLiteral(".xml")));
         EXPECT_EQ(0, pRun.Database.OpenCount(QStringLiteral("Verein")));
     }},
    {"TransfersOnTheirOwnDates",
     [](TRunFolder& pRun) {
         AddDated(pRun.Database, "Anton", WorkingDaysAhead(2));
         AddDated(pRun.Database, "Berta", WorkingDaysAhead(4));
         AddDated(pRun.Database, "Carl", WorkingDaysAhead(2));
         AddDated(pRun.Database, "Dora", WorkingDaysAhead(6));
         AddDated(pRun.Database, "Emil", QDate::currentDate());
         // "/transactionlog" adds pay_LOG.xlsx next to pay.xml, which LogRows reads.
         return WriteSEPA(pRun) << "/transactionlog";
     },
     0, [] { return QStringList(); },
     [](TRunFolder& pRun) {
         const QString file = pRun.Out() + QStringLiteral("/pay.xml");
         // A transfer due today goes "at once"; the others each in a block of their own, in order.
         EXPECT_EQ(QStringList({QStringLiteral("1999-01-01|1|EMIL"),
                                Iso(WorkingDaysAhead(2)) + QStringLiteral("|2|ANTON,CARL"),
                                Iso(WorkingDaysAhead(4)) + QStringLiteral("|1|BERTA"),
                                Iso(WorkingDaysAhead(6)) + QStringLiteral("|1|DORA")}),
                   Blocks(file));
         ExpectValid(file);
         EXPECT_EQ(0, pRun.Database.OpenCount(QStringLiteral("Verein")));
         // The log: the own account's IBAN and BIC, amounts as numbers, the dates the bank gets.
         const QString today = Iso(QDate::currentDate());
         // In the log Emil's date is today, while his block in the file carries the at-once date
         // 1999-01-01.
         EXPECT_EQ(QStringList({"Anton|DE89370400440532013000|COBADEFFXXX|10|" +
                                    Iso(WorkingDaysAhead(2)),
                                "Berta|DE89370400440532013000|COBADEFFXXX|10|" +
                                    Iso(WorkingDaysAhead(4)),
                                "Carl|DE89370400440532013000|COBADEFFXXX|10|" +
                                    Iso(WorkingDaysAhead(2)),
                                "Dora|DE89370400440532013000|COBADEFFXXX|10|" +
                                    Iso(WorkingDaysAhead(6)),
                                "Emil|DE89370400440532013000|COBADEFFXXX|10|" + today}),
                   LogRows(pRun.Out() + QStringLiteral("/pay_LOG.xlsx")));
     }},
    {"FaultyBookingDueTodayDecidesNoDate",
     [](TRunFolder& pRun) {
         AddDated(pRun.Database, "Anton", WorkingDaysAhead(3));
         AddDated(pRun.Database, "Berta", WorkingDaysAhead(5));
         // A short IBAN makes this booking faulty. The run ends with 402, the two valid bookings
         // are still written on their own dates, and the faulty one stays open.
         AddDated(pRun.Database, "Falsch", QDate::currentDate(), false, {},
                  QStringLiteral("DE00123"));
         return WriteSEPA(pRun);
     },
     402, [] { return QStringList(); },
     [](TRunFolder& pRun) {
         const QString file = pRun.Out() + QStringLiteral("/pay.xml");
         EXPECT_EQ(QStringList({Iso(WorkingDaysAhead(3)) + QStringLiteral("|1|ANTON"),
                                Iso(WorkingDaysAhead(5)) + QStringLiteral("|1|BERTA")}),
                   Blocks(file));
         ExpectValid(file);
         EXPECT_EQ(1, pRun.Database.OpenCount(QStringLiteral("Verein")));
     }},
    {"BookingsBeyondTheWindowWait",
     [](TRunFolder& pRun) {
         // The window is set to the number of days from today to WindowEnd, so Anton falls on its
         // last day. Berta, one day later, and Carl, thirty days later, must wait.
         pRun.Database.Execute(
             QStringLiteral("UPDATE Kontos SET MaximumExecutionDateMeasuredInDays = %1 WHERE "
                            "Konto = 'Verein'")
                 .arg(QDate::currentDate().daysTo(WindowEnd())));
         AddDated(pRun.Database, "Anton", WindowEnd());
         AddDated(pRun.Database, "Berta", WindowEnd().addDays(1));
         AddDated(pRun.Database, "Carl", WindowEnd().addDays(30));
         return WriteSEPA(pRun);
     },
     0,
     [] {
         // The first text names the window's last day, and the second names tomorrow as the first
         // day the waiting bookings can go.
         return QStringList{QStringLiteral("2 Buchungen sind erst nach dem %1 fällig")
                                .arg(German(WindowEnd())),
                            QStringLiteral("können ab dem %1 exportiert werden")
                                .arg(German(QDate::currentDate().addDays(1)))};
     },
     [](TRunFolder& pRun) {
         const QString file = pRun.Out() + QStringLiteral("/pay.xml");
         // The last day of the window is written with its own date, nothing moves earlier.
         EXPECT_EQ(QStringList{Iso(WindowEnd()) + QStringLiteral("|1|ANTON")}, Blocks(file));
         ExpectValid(file);
         EXPECT_EQ(QStringLiteral("Berta,Carl"),
                   pRun.Database.Value(QStringLiteral(
                       "SELECT group_concat(EmpfaengerName) FROM (SELECT EmpfaengerName FROM "
                       "Buchungen WHERE Offen = 1 ORDER BY EmpfaengerName)")));
     }},
    {"EveryBookingBeyondTheWindow",
     [](TRunFolder& pRun) {
         // With the account's window as seeded, the expected message names today plus 15 days.
         // Nothing falls inside it, so the run ends with 401 and writes no file.
         AddDated(pRun.Database, "Anton", QDate::currentDate().addDays(40));
         return WriteSEPA(pRun);
     },
     401,
     [] {
         return QStringList{QStringLiteral("1 Buchung ist erst nach dem %1 fällig")
                                .arg(German(QDate::currentDate().addDays(15)))};
     },
     [](TRunFolder& pRun) {
         EXPECT_FALSE(QFile::exists(pRun.Out() + QStringLiteral("/pay.xml")));
         EXPECT_EQ(1, pRun.Database.OpenCount(QStringLiteral("Verein")));
     }},
    {"DebitsOnTheirOwnDates",
     [](TRunFolder& pRun) {
         // Each debit refers to a mandate that exists before the booking is added.
         pRun.Database.AddMandate(QStringLiteral("M-A"), QString::fromLatin1(cPayeeIBAN), false);
         pRun.Database.AddMandate(QStringLiteral("M-B"), QString::fromLatin1(cPayeeIBAN), false);
         AddDated(pRun.Database, "Anton", WorkingDaysAhead(6), true, QStringLiteral("M-A"));
         AddDated(pRun.Database, "Berta", WorkingDaysAhead(5), true, QStringLiteral("M-B"));
         return WriteSEPA(pRun, true);
     },
     0, [] { return QStringList(); },
     [](TRunFolder& pRun) {
         const QString file = pRun.Out() + QStringLiteral("/pay.xml");
         // The blocks follow the date, so Berta's earlier date comes first although she was added
         // second.
         EXPECT_EQ(QStringList({Iso(WorkingDaysAhead(5)) + QStringLiteral("|1|BERTA"),
                                Iso(WorkingDaysAhead(6)) + QStringLiteral("|1|ANTON")}),
                   Blocks(file));
         ExpectValid(file);
         EXPECT_EQ(0, pRun.Database.OpenCount(QStringLiteral("Verein")));
     }},
    {"ForeignFileKeepsEachBlocksDate",
     [](TRunFolder& pRun) {
         // The foreign file lies in the run folder, outside the output folder, so nothing written
         // by the program is mixed with it.
         const QString path = pRun.Folder + QStringLiteral("/fremd.xml");
         QFile file(path);
         EXPECT_TRUE(file.open(QIODevice::WriteOnly));
         file.write(ForeignFile({{WorkingDaysAhead(3), {"Anton"}},
                                 {WorkingDaysAhead(4), {"Berta", "Carl"}},
                                 {WorkingDaysAhead(5), {"Dora"}}}));
         file.close();
         pRun.Database.WriteOptions();
         return QStringList{"/nogui", "/command", "import", "/sepa", path};
     },
     0, [] { return QStringList(); },
     [](TRunFolder& pRun) {
         // Stored lists "Verein"'s bookings by name. Berta and Carl share the date of their common
         // block.
         EXPECT_EQ(QStringList({QStringLiteral("Anton|") + Iso(WorkingDaysAhead(3)),
                                QStringLiteral("Berta|") + Iso(WorkingDaysAhead(4)),
                                QStringLiteral("Carl|") + Iso(WorkingDaysAhead(4)),
                                QStringLiteral("Dora|") + Iso(WorkingDaysAhead(5))}),
                   Stored(pRun.Database));
     }},
    {"DTAUS0KeepsItsCharacterSet",
     [](TRunFolder& pRun) {
         pRun.Database.AddNationalBooking(QStringLiteral("National"), false, 1250,
                                          QStringLiteral("202051"), QStringLiteral("12030000"),
                                          QStringLiteral("Müller Größe"));
         pRun.Database.WriteOptions(QStringLiteral("National"));
         return QStringList{"/nogui", "/command", "write", "/dta",
                            pRun.Out() + QStringLiteral("/DTAUS0.TXT")};
     },
     0, [] { return QStringList(); },
     [](TRunFolder& pRun) {
         const QByteArray written = Content(pRun.Out() + QStringLiteral("/DTAUS0.TXT"));
         ASSERT_FALSE(written.isEmpty());
         // Umlauts and ß as the DTAUS character set has them, no byte beyond ASCII.
         EXPECT_TRUE(written.contains("M]LLER GR\\")) << written.toStdString();
         // Every byte must be below 0x80, so no UTF-8 or Latin-1 umlaut may be left in the file.
         EXPECT_TRUE(std::all_of(written.cbegin(), written.cend(),
                                 [](char pByte) { return uchar(pByte) < 0x80; }));
     }},
};

// DTAUS carries one date a file: the bookings due by it, the others wait for a later export.
const TDateCase cDTAUSCases[] = {
    {"DTAUSTransfersOnTheirEarliestDate",
     [](TRunFolder& pRun) {
         // The file takes the earliest due date. Anton and Carl, due then, go into it; Berta and
         // Dora stay open and are reported.
         AddNationalDated(pRun.Database, "Anton", WorkingDaysAhead(2));
         AddNationalDated(pRun.Database, "Berta", WorkingDaysAhead(4));
         AddNationalDated(pRun.Database, "Carl", WorkingDaysAhead(2));
         AddNationalDated(pRun.Database, "Dora", WorkingDaysAhead(6));
         return WriteDTAUS(pRun);
     },
     0,
     [] {
         return QStringList{QStringLiteral("2 Buchungen sind erst ab dem %1 fällig")
                                .arg(German(WorkingDaysAhead(4))),
                            QStringLiteral("diese Datei am %1 ausgeführt")
                                .arg(German(WorkingDaysAhead(2)))};
     },
     [](TRunFolder& pRun) {
         EXPECT_EQ(Iso(WorkingDaysAhead(2)) + QStringLiteral("|ANTON,CARL"),
                   DTAUS(pRun.Out() + QStringLiteral("/DTAUS0.TXT")));
         EXPECT_EQ(QStringLiteral("Berta,Dora"), OpenNames(pRun.Database));
     }},
    {"DTAUSAtOnceTakesEverythingDue",
     [](TRunFolder& pRun) {
         // A booking overdue and one due today both go at once. The file's date field is then
         // blank, which DTAUS shows as "now".
         AddNationalDated(pRun.Database, "Anton", QDate::currentDate().addDays(-3));
         AddNationalDated(pRun.Database, "Berta", QDate::currentDate());
         AddNationalDated(pRun.Database, "Carl", WorkingDaysAhead(3));
         return WriteDTAUS(pRun);
     },
     0,
     [] {
         return QStringList{QStringLiteral("1 Buchung ist erst am %1 fällig")
                                .arg(German(WorkingDaysAhead(3))),
                            QStringLiteral("diese Datei sofort ausgeführt")};
     },
     [](TRunFolder& pRun) {
         EXPECT_EQ(QStringLiteral("now|ANTON,BERTA"),
                   DTAUS(pRun.Out() + QStringLiteral("/DTAUS0.TXT")));
         EXPECT_EQ(QStringLiteral("Carl"), OpenNames(pRun.Database));
     }},
    {"DTAUSFaultyBookingDueTodayDecidesNoDate",
     [](TRunFolder& pRun) {
         AddNationalDated(pRun.Database, "Anton", WorkingDaysAhead(3));
         // The bank code "123" makes this booking faulty. The run ends with 402, Anton is still
         // written on his own date, and the faulty booking stays open.
         AddNationalDated(pRun.Database, "Falsch", QDate::currentDate(), false,
                          QStringLiteral("123"));
         return WriteDTAUS(pRun);
     },
     402, [] { return QStringList(); },
     [](TRunFolder& pRun) {
         EXPECT_EQ(Iso(WorkingDaysAhead(3)) + QStringLiteral("|ANTON"),
                   DTAUS(pRun.Out() + QStringLiteral("/DTAUS0.TXT")));
         EXPECT_EQ(QStringLiteral("Falsch"), OpenNames(pRun.Database));
     }},
    {"DTAUSDebitsBeyondTheWindowWait",
     [](TRunFolder& pRun) {
         // The account's debit type is changed before the debits are added, so that the national
         // account writes these debits.
         pRun.Database.Execute(
             QStringLiteral("UPDATE Kontos SET DebitType = 0 WHERE Konto = 'National'"));
         AddNationalDated(pRun.Database, "Anton", WorkingDaysAhead(3), true);
         AddNationalDated(pRun.Database, "Berta", WorkingDaysAhead(5), true);
         // Forty days ahead lies beyond the window, so Carl waits and is the only one reported.
         AddNationalDated(pRun.Database, "Carl", QDate::currentDate().addDays(40), true);
         return WriteDTAUS(pRun, true);
     },
     0,
     [] {
         return QStringList{QStringLiteral("1 Buchung ist erst nach dem %1 fällig")
                                .arg(German(QDate::currentDate().addDays(15)))};
     },
     [](TRunFolder& pRun) {
         // Collected on the last date asked, none before its own.
         EXPECT_EQ(Iso(WorkingDaysAhead(5)) + QStringLiteral("|ANTON,BERTA"),
                   DTAUS(pRun.Out() + QStringLiteral("/DTAUS0.TXT")));
         EXPECT_EQ(QStringLiteral("Carl"), OpenNames(pRun.Database));
     }},
    {"DTAUSEveryBookingBeyondTheWindow",
     [](TRunFolder& pRun) {
         // No booking falls inside the window, so the run ends with 401 and no DTAUS0.TXT is
         // written.
         AddNationalDated(pRun.Database, "Anton", QDate::currentDate().addDays(40));
         return WriteDTAUS(pRun);
     },
     401,
     [] {
         return QStringList{QStringLiteral("1 Buchung ist erst nach dem %1 fällig")
                                .arg(German(QDate::currentDate().addDays(15)))};
     },
     [](TRunFolder& pRun) {
         EXPECT_FALSE(QFile::exists(pRun.Out() + QStringLiteral("/DTAUS0.TXT")));
         EXPECT_EQ(QStringLiteral("Anton"), OpenNames(pRun.Database));
     }},
};

// The fixture holds nothing. Each run builds its own folder inside the test, because one test runs
// a row under several locales.
class ExportDates : public ::testing::TestWithParam<TDateCase>
{};

TEST_P(ExportDates, AreTheSameUnderEveryLocale)
{
    const TDateCase& c = GetParam();
    // Each locale gets its own numbered folder, so the runs of one row share no database and no
    // files.
    for (qsizetype i = 0; i < ProgramLocales().size(); ++i)
    {
        const QString& locale = ProgramLocales().at(i);
        SCOPED_TRACE("LANG=" + locale.toStdString());
        const QString folder = TTestEnvironment::Home() + QStringLiteral("/dates/") +
                               QString::fromLatin1(c.Name) + u'/' + QString::number(i);
        // The folder is cleared before the database is seeded there, so nothing of an earlier run
        // remains.
        TTestEnvironment::RemoveTree(folder);
        TRunFolder run{folder, TSeededDatabase(folder)};
        // Prepare fills the database and writes the options before the program starts, because its
        // result is the program's argument list.
        const TProgramRun result = RunProgram(c.Prepare(run), locale);
        EXPECT_EQ(TExitCode::ToProcessStatus(c.ExitCode), result.exitCode)
            << result.standardError.toStdString();
        for (const QString& text : c.Reported())
            EXPECT_TRUE(result.standardError.contains(text))
                << "missing \"" << text.toStdString() << "\" in:\n"
                << result.standardError.toStdString();
        // An ASSERT inside Check leaves only Check. The folder is still removed and the loop goes
        // on with the next locale.
        c.Check(run);
        TTestEnvironment::RemoveTree(folder);
    }
}

// Both tables run the same test. Row names must be unique within each instantiation, because they
// become the test names.
INSTANTIATE_TEST_SUITE_P(Runs, ExportDates, ::testing::ValuesIn(cCases),
                         [](const auto& pInfo) { return std::string(pInfo.param.Name); });
INSTANTIATE_TEST_SUITE_P(DTAUS, ExportDates, ::testing::ValuesIn(cDTAUSCases),
                         [](const auto& pInfo) { return std::string(pInfo.param.Name); });
} // namespace
