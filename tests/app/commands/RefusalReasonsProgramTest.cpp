// Why the command line refused bookings: an import and a write of the real program report the
// error list's lines on standard error, while the exit codes stay those of the runs; and what a
// SEPA file carries beyond plain transfers (purpose codes, structured references) survives the
// road through the program.
#include "core/cmdline/TExitCode.h"
#include "tests/app/commands/ProgramTestSupport.h"
#include "tests/platform/bac/sepa/SepaSchema.h"
#include "tests/support/TestEnvironment.h"

#include <QDate>
#include <QFile>

#include <gtest/gtest.h>

namespace
{
// A credit transfer of "Verein" to Müller; pAgent is the payee's BIC, pRemittance the
// remittance element's content.
QByteArray TransferFile(const char* pAgent, const char* pRemittance)
{
    return QByteArray(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
               "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:pain.001.001.03\">"
               "<CstmrCdtTrfInitn><GrpHdr><MsgId>M-1</MsgId>"
               "<CreDtTm>2027-01-04T10:00:00</CreDtTm><NbOfTxs>1</NbOfTxs><CtrlSum>12.50</CtrlSum>"
               "<InitgPty><Nm>Verein Lindenhof e.V.</Nm></InitgPty></GrpHdr>"
               "<PmtInf><PmtInfId>P-1</PmtInfId><PmtMtd>TRF</PmtMtd><NbOfTxs>1</NbOfTxs>"
               "<CtrlSum>12.50</CtrlSum><PmtTpInf><SvcLvl><Cd>SEPA</Cd></SvcLvl></PmtTpInf>"
               "<ReqdExctnDt>1999-01-01</ReqdExctnDt><Dbtr><Nm>Verein Lindenhof e.V.</Nm></Dbtr>"
               "<DbtrAcct><Id><IBAN>DE89370400440532013000</IBAN></Id></DbtrAcct>"
               "<DbtrAgt><FinInstnId><BIC>COBADEFFXXX</BIC></FinInstnId></DbtrAgt>"
               "<ChrgBr>SLEV</ChrgBr><CdtTrfTxInf><PmtId><EndToEndId>NOTPROVIDED</EndToEndId>"
               "</PmtId><Amt><InstdAmt Ccy=\"EUR\">12.50</InstdAmt></Amt>"
               "<CdtrAgt><FinInstnId><BIC>") +
           pAgent +
           "</BIC></FinInstnId></CdtrAgt><Cdtr><Nm>Mueller</Nm></Cdtr>"
           "<CdtrAcct><Id><IBAN>DE02120300000000202051</IBAN></Id></CdtrAcct><RmtInf>" +
           pRemittance + "</RmtInf></CdtTrfTxInf></PmtInf></CstmrCdtTrfInitn></Document>";
}

class RefusalReasonsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        fFolder = TTestEnvironment::Home() + QStringLiteral("/reasons/") +
                  QString::fromLatin1(info->name()).replace(u'/', u'_');
        TTestEnvironment::RemoveTree(fFolder);
        fDatabase = std::make_unique<TSeededDatabase>(fFolder);
        fDatabase->WriteOptions();
    }
    void TearDown() override { TTestEnvironment::RemoveTree(fFolder); }

    // An open booking of "Verein" to pName, due on a Tuesday a week ahead, so that no lead time
    // counts; a debit collects by the one-off mandate "M-ONE".
    void AddBooking(const QString& pName, bool pDebit = false)
    {
        if (pDebit)
            fDatabase->AddMandate(QStringLiteral("M-ONE"), kIBAN(), false);
        fDatabase->AddBooking(QStringLiteral("Verein"), pDebit, 5000, kIBAN(), pName,
                              pDebit ? QStringLiteral("M-ONE") : QString());
        Set(pName, QStringLiteral("Datum = date('now', '+7 days', 'weekday 2')"));
    }
    // Changes the bookings to pName by an assignment of the test's own text, never of input.
    void Set(const QString& pName, const QString& pAssignment) const
    {
        fDatabase->Execute(QStringLiteral("UPDATE Buchungen SET %1 WHERE EmpfaengerName = '%2'")
                               .arg(pAssignment, pName));
    }
    static QString kIBAN() { return QStringLiteral("DE02120300000000202051"); }
    QString WriteFile(const QString& pName, const QByteArray& pContent) const
    {
        const QString path = fFolder + u'/' + pName;
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(pContent);
        return path;
    }
    QByteArray Written() const
    {
        QFile file(fDatabase->OutputFolder() + QStringLiteral("/pay.xml"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    TProgramRun Write() const
    {
        return RunProgram({"/nogui", "/command", "write", "/sepa",
                           fDatabase->OutputFolder() + QStringLiteral("/pay.xml")});
    }

    QString fFolder;
    std::unique_ptr<TSeededDatabase> fDatabase;
};

void ExpectExit(const TProgramRun& pRun, int pCode)
{
    EXPECT_EQ(TExitCode::ToProcessStatus(pCode), pRun.exitCode) << pRun.standardError.toStdString();
}

void ExpectReported(const TProgramRun& pRun, const QStringList& pTexts)
{
    for (const QString& text : pTexts)
    {
        EXPECT_TRUE(pRun.standardError.contains(text))
            << "missing \"" << text.toStdString() << "\" in:\n"
            << pRun.standardError.toStdString();
    }
}

// A booking the write leaves out, next to a valid one (402) or alone (403): standard error names
// the booking and says why.
struct TRefusalCase
{
    const char* name;
    bool debit;
    const char* assignment; // turns the booking "Abgelehnt" into one the write refuses
    bool alone;
    QStringList reasons;
};

class RefusedBooking : public RefusalReasonsTest, public ::testing::WithParamInterface<TRefusalCase>
{
};

TEST_P(RefusedBooking, IsNamedWithItsReason)
{
    const TRefusalCase& c = GetParam();
    AddBooking(QStringLiteral("Abgelehnt"), c.debit);
    Set(QStringLiteral("Abgelehnt"), QString::fromUtf8(c.assignment));
    if (!c.alone)
        AddBooking(QStringLiteral("Gueltig"));
    const TProgramRun run =
        c.debit
            ? RunProgram({"/nogui", "/command", "write", "/sepa",
                          fDatabase->OutputFolder() + QStringLiteral("/pay.xml"), "/type", "debit"})
            : Write();
    ExpectExit(run, c.alone ? 403 : 402);
    ExpectReported(run, c.reasons);
    EXPECT_TRUE(run.standardError.contains(QStringLiteral("(ABGELEHNT, ")) ||
                run.standardError.contains(QStringLiteral("(Abgelehnt, ")))
        << run.standardError.toStdString();
    EXPECT_FALSE(run.standardError.contains(QStringLiteral("Gueltig"), Qt::CaseInsensitive))
        << run.standardError.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Reasons, RefusedBooking,
    ::testing::Values(TRefusalCase{"BICOfAnotherBank",
                                   false,
                                   "EmpfaengerBLZ = 'COBADEFFXXX'",
                                   false,
                                   {"IBAN / BIC: IBAN und BIC passen nicht zueinander."}},
                      TRefusalCase{"EmptyPurpose",
                                   false,
                                   "Vwz1 = NULL, Vwz2 = NULL",
                                   true,
                                   {"Verwendungszweck: Es wurde kein Verwendungszweck angegeben."}},
                      TRefusalCase{"PastDate",
                                   false,
                                   "Datum = date('now', '-3 days')",
                                   false,
                                   {"Ausführungsdatum: Das Ausführungsdatum ist ungültig."}},
                      TRefusalCase{"Saturday",
                                   false,
                                   "Datum = date('now', '+7 days', 'weekday 6')",
                                   false,
                                   {"Ausführungsdatum: Das Ausführungsdatum ist ungültig."}},
                      TRefusalCase{"DebitInsideTheLeadTime",
                                   true,
                                   "Datum = date('now', '+1 day')",
                                   true,
                                   {"Ausführungsdatum: Das Ausführungsdatum ist ungültig."}}),
    [](const ::testing::TestParamInfo<TRefusalCase>& pInfo) { return pInfo.param.name; });

// An import of a SEPA file whose payee BIC belongs to another bank than the IBAN stores the
// booking as the file has it, and says what is wrong with it.
TEST_F(RefusalReasonsTest, ImportReportsABICOfAnotherBank)
{
    const QString path = WriteFile(QStringLiteral("fremde-bic.xml"),
                                   TransferFile("COBADEFFXXX", "<Ustrd>Beitrag 2027</Ustrd>"));
    const TProgramRun run = RunProgram({"/nogui", "/command", "import", "/sepa", path});
    ExpectExit(run, 0);
    ExpectReported(run, {"Buchung 1 (", "IBAN / BIC: IBAN und BIC passen nicht zueinander."});
    EXPECT_EQ(1, fDatabase->OpenCount(QStringLiteral("Verein")));
}

// A transfer whose remittance is a structured creditor reference is written with that reference
// as its purpose, instead of being refused for an empty one.
TEST_F(RefusalReasonsTest, StructuredReferenceIsImportedAndWrittenAsThePurpose)
{
    REMITRA_REQUIRE_TESTDATA(TSepaSchema::RelativeDir());
    const QString path = WriteFile(
        QStringLiteral("referenz.xml"),
        TransferFile("BYLADEM1001", "<Strd><CdtrRefInf><Tp><CdOrPrtry><Cd>SCOR</Cd></CdOrPrtry>"
                                    "</Tp><Ref>RF18539007547034</Ref></CdtrRefInf></Strd>"));
    ExpectExit(RunProgram({"/nogui", "/command", "import", "/sepa", path}), 0);
    const TProgramRun run = Write();
    ExpectExit(run, 0);
    const QByteArray written = Written();
    EXPECT_TRUE(written.contains("<Ustrd>RF18539007547034</Ustrd>")) << written.toStdString();
    EXPECT_EQ("", TSepaSchema::Validate(written, "pain.001.001.03"));
}

// Salary and capital-forming payments leave with their purpose code.
TEST_F(RefusalReasonsTest, SalaryAndCapitalFormingCarryTheirPurposeCode)
{
    REMITRA_REQUIRE_TESTDATA(TSepaSchema::RelativeDir());
    AddBooking(QStringLiteral("Gehalt"));
    Set(QStringLiteral("Gehalt"), QStringLiteral("Zahlungsschluessel = '53000'"));
    AddBooking(QStringLiteral("Sparen"));
    Set(QStringLiteral("Sparen"), QStringLiteral("Zahlungsschluessel = '54006'"));
    const TProgramRun run = Write();
    ExpectExit(run, 0);
    const QByteArray written = Written();
    EXPECT_TRUE(written.contains("<Purp><Cd>SALA</Cd></Purp>")) << written.toStdString();
    EXPECT_TRUE(written.contains("<Purp><Cd>CBFF</Cd></Purp>")) << written.toStdString();
    EXPECT_EQ("", TSepaSchema::Validate(written, "pain.001.001.03"));
}

// A table without a date column dates its bookings today and says so once for the column, not
// as a fault of each booking.
TEST_F(RefusalReasonsTest, ImportWithoutADateColumnSaysSoOnce)
{
    const QString path =
        WriteFile(QStringLiteral("ohne-datum.csv"), "Name;IBAN;Betrag;Verwendungszweck\n"
                                                    "Weber;DE02120300000000202051;12,50;Beitrag\n"
                                                    "Huber;DE02500105170137075030;7,00;Spende\n"
                                                    "Klein;DE12500105170648489890;3,00;Spende\n");
    const TProgramRun run = RunProgram({"/nogui", "/command", "import", "/file", path});
    ExpectExit(run, 0);
    EXPECT_EQ(run.standardError.count(
                  QStringLiteral("Für das Ausführungsdatum wurde keine Spalte zugeordnet.")),
              1)
        << run.standardError.toStdString();
    EXPECT_FALSE(run.standardError.contains(QStringLiteral("Ausführungsdatum:")))
        << run.standardError.toStdString();
    EXPECT_EQ(fDatabase->OpenCount(QStringLiteral("Verein")), 3);
    EXPECT_EQ(fDatabase->Value(QStringLiteral("SELECT COUNT(*) FROM Buchungen WHERE "
                                              "date(Datum) = date('now', 'localtime')")),
              QStringLiteral("3"));
}
} // namespace
