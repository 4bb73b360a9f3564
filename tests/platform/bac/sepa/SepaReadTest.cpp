/*
 * Loads SEPA pain files into CoBACSepaMessage and checks what comes out. It covers sample files of
 * several versions with their amounts, accounts and paths; documents holding only a namespace;
 * refused versions; and a table of malformed or foreign inputs that must raise EOleException and
 * leave an earlier message untouched. Further cases read values by path from inline transfer,
 * debit and old-version files, set a sending account on a loaded message, carry addresses and
 * identifications through a load-and-write round trip, refuse to write when an element would be
 * lost, index orders across blocks and read a multi-megabyte file whole. TSepaSchema::Validate
 * checks the written output, and the tests expect an empty result from it.
 */
#include "core/errors/Exceptions.h"
#include "platform/bac/CoBACAccount.h"
#include "platform/bac/CoBACSepaMessage.h"
#include "platform/bac/IBACAccount1.h"
#include "platform/bac/IBACSepaOrder.h"
#include "platform/bac/IBACSepaOrders.h"
#include "tests/platform/bac/sepa/SepaSchema.h"
#include "tests/platform/bac/sepa/SepaTestMessages.h"
#include "tests/support/TestEnvironment.h"

#include <QFile>
#include <QRegularExpression>

#include <cstring>

#include <gtest/gtest.h>

namespace
{
const QString SamplesDir = QStringLiteral("sepa-samples");

// Builds the full path as test data directory, then SamplesDir, then the file name.
QString SamplePath(const QString& pFile)
{
    return TTestEnvironment::TestDataDir() + u'/' + SamplesDir + u'/' + pFile;
}

// The schema-valid samples, each with two payments of 6543.14 and 112.72.
struct TSampleCase
{
    std::string fName;
    QString fFile;
    QString fDescriptor;
    // The date ExecutionDate must return for the loaded sample.
    QDate fDate;
};

// Lets gtest print the case by its name in failure reports.
void PrintTo(const TSampleCase& pCase, std::ostream* pStream)
{
    *pStream << pCase.fName;
}

class SepaSampleTest : public ::testing::TestWithParam<TSampleCase>
{
};

TEST_P(SepaSampleTest, ReadsTheTransactionsAndWritesThemValidly)
{
    const TSampleCase& param = GetParam();
    // The sample must be present in the test data before it is opened.
    REMITRA_REQUIRE_TESTDATA(SamplesDir + u'/' + param.fFile);
    std::shared_ptr<IBACSepaMessage1> message = CoBACSepaMessage::Create();
    message->LoadFromFile(SamplePath(param.fFile));

    // The kind follows the descriptor prefix. In a pain.008 debit the initiator is the creditor,
    // so the block holds the creditor and the order holds the debtor; in a transfer the roles are
    // reversed.
    const bool debit = param.fDescriptor.startsWith(QLatin1String("pain.008"));
    EXPECT_EQ(param.fDescriptor, message->Descriptor());
    EXPECT_EQ(param.fDate, message->ExecutionDate());
    // 6543.14 + 112.72 = 6655.86 is the block total. The same total is not expected through the
    // header path, which must read empty.
    EXPECT_EQ("6655.86", message->GetValue("/*/PmtInf/CtrlSum"));
    EXPECT_EQ("", message->GetValue("/*/GrpHdr/CtrlSum"));
    EXPECT_EQ("DE87200500001234567890", message->InitiatorAccount()->IBAN());
    EXPECT_EQ("BANKDEFFXXX", message->InitiatorAccount()->BIC());
    EXPECT_EQ(debit ? "Creditor Name" : "Debtor Name", message->InitiatorAccount()->Name1());

    const std::shared_ptr<IBACSepaOrders> orders = message->Orders();
    ASSERT_EQ(2, orders->Count());
    const std::shared_ptr<IBACSepaOrder> first = orders->Item(0);
    // 654314 cents is 6543.14 and 11272 cents is 112.72, the two payments of every sample.
    EXPECT_EQ(Currency::FromCents(654314), first->Amount());
    EXPECT_EQ(Currency::FromCents(11272), orders->Item(1)->Amount());
    EXPECT_EQ("EUR", first->CurrencyCode());
    EXPECT_EQ("DE21500500009876543210", first->OtherAccount()->IBAN());
    EXPECT_EQ("SPUEDE2UXXX", first->OtherAccount()->BIC());
    EXPECT_EQ("Unstructured Remittance Information", first->Purpose());
    EXPECT_EQ("OriginatorID1234", first->GetValue("/PmtId/EndToEndId"));
    if (debit)
    {
        EXPECT_EQ("Debtor Name", first->GetValue("/Dbtr/Nm"));
        EXPECT_EQ("Mandate-Id", first->GetValue("/DrctDbtTx/MndtRltdInf/MndtId"));
        EXPECT_EQ("2010-11-20", first->GetValue("/DrctDbtTx/MndtRltdInf/DtOfSgntr"));
        EXPECT_EQ("true", first->GetValue("/DrctDbtTx/MndtRltdInf/AmdmntInd"));
        EXPECT_EQ("AA00ZZZOriginalCreditorID",
                  first->GetValue("/DrctDbtTx/MndtRltdInf/AmdmntInfDtls/OrgnlCdtrSchmeId/Id/"
                                  "PrvtId/Othr/Id"));
        EXPECT_EQ("DE00ZZZ00099999999",
                  message->GetValue("/CstmrDrctDbtInitn/PmtInf/CdtrSchmeId/Id/PrvtId/Othr/Id"));
        EXPECT_EQ("FRST", message->GetValue("/CstmrDrctDbtInitn/PmtInf/PmtTpInf/SeqTp"));
        EXPECT_EQ("CORE", message->GetValue("/CstmrDrctDbtInitn/PmtInf/PmtTpInf/LclInstrm/Cd"));
    }
    else
        EXPECT_EQ("Creditor Name", first->GetValue("/Cdtr/Nm"));

    // What was read writes back as a document valid under the same schema.
    REMITRA_REQUIRE_TESTDATA(TSepaSchema::RelativeDir());
    // Validation runs on the UTF-8 bytes of the written document against the schema of the version
    // that was read.
    EXPECT_EQ("", TSepaSchema::Validate(message->XML().toUtf8(), param.fDescriptor).toStdString());
}

// Each case pairs a sample file with its expected descriptor and execution date. Transfers expect
// 2010-11-25 and debits 2010-12-03.
INSTANTIATE_TEST_SUITE_P(
    Samples, SepaSampleTest,
    ::testing::Values(
        TSampleCase{"p00100103", "sepaking_pain.001.001.03.xml", "pain.001.001.03", {2010, 11, 25}},
        TSampleCase{"p00100203", "sepaking_pain.001.002.03.xml", "pain.001.002.03", {2010, 11, 25}},
        TSampleCase{"p00100303", "sepaking_pain.001.003.03.xml", "pain.001.003.03", {2010, 11, 25}},
        TSampleCase{"p00800202", "sepaking_pain.008.002.02.xml", "pain.008.002.02", {2010, 12, 3}},
        TSampleCase{"p00800302", "sepaking_pain.008.003.02.xml", "pain.008.003.02", {2010, 12, 3}}),
    [](const ::testing::TestParamInfo<TSampleCase>& pInfo) { return pInfo.param.fName; });

// Documents that only carry their namespace: the version is recognised, there are no orders.
TEST(SepaReadTest, EmptyDocumentsTellTheirVersion)
{
    // Each file holds only a namespace, so the only thing the loader can tell from it is the
    // version.
    const struct
    {
        const char* fFile;
        const char* fDescriptor;
    } cases[] = {{"hbci4java_pain-parse-00100102.xml", "pain.001.001.02"},
                 {"hbci4java_pain-parse-00100103.xml", "pain.001.001.03"},
                 {"hbci4java_pain-parse-00100203.xml", "pain.001.002.03"},
                 {"hbci4java_pain-parse-00100303.xml", "pain.001.003.03"}};
    for (const auto& item : cases)
    {
        // SCOPED_TRACE adds the file name to any failure inside this iteration, since all four
        // share one test.
        SCOPED_TRACE(item.fFile);
        REMITRA_REQUIRE_TESTDATA(SamplesDir + u'/' + QLatin1String(item.fFile));
        std::shared_ptr<IBACSepaMessage1> message = CoBACSepaMessage::Create();
        message->LoadFromFile(SamplePath(QLatin1String(item.fFile)));
        EXPECT_EQ(QLatin1String(item.fDescriptor), message->Descriptor());
        EXPECT_EQ(0, message->Orders()->Count());
        EXPECT_EQ("", message->GetValue("/*/PmtInf/CtrlSum"));
        // With no block there is no execution date, and asking for one raises rather than
        // returning a null QDate.
        EXPECT_THROW(message->ExecutionDate(), EOleException);
    }
}

TEST(SepaReadTest, UnsupportedVersionIsRefusedWithItsName)
{
    REMITRA_REQUIRE_TESTDATA(SamplesDir + "/hbci4java_pain-parse-00100202.xml");
    std::shared_ptr<IBACSepaMessage1> message = CoBACSepaMessage::Create();
    try
    {
        message->LoadFromFile(SamplePath("hbci4java_pain-parse-00100202.xml"));
        // Reaching this line means the loader accepted the version, so the test fails here.
        FAIL() << "pain.001.002.02 was accepted";
    }
    catch (const EOleException& e)
    {
        // The error must name the refused version so that the user can see which one was rejected.
        EXPECT_TRUE(e.Message().contains("pain.001.002.02")) << e.Message().toStdString();
    }
}

// The withdrawn debit version is recognised, so that the importer can name it; it is not read.
TEST(SepaReadTest, RecognisesTheRefusedDebitVersion)
{
    const QString text = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
        "<Document xmlns=\"urn:sepade:xsd:pain.008.001.01\"><pain.008.001.01><GrpHdr>"
        "<MsgId>X</MsgId></GrpHdr></pain.008.001.01></Document>");
    std::shared_ptr<IBACSepaMessage1> message = CoBACSepaMessage::Create();
    message->LoadFromXML(text);
    EXPECT_EQ("pain.008.001.01", message->Descriptor());
    EXPECT_EQ(0, message->Orders()->Count());
    // The document is not taken into the model, so XML hands back exactly the text that was
    // loaded.
    EXPECT_EQ(text, message->XML());
    // The version can be named but not completed or written, so both calls must raise.
    EXPECT_THROW(message->Complete(), EOleException);
    EXPECT_THROW(message->SetValue("/*/GrpHdr/MsgId", "Y"), EOleException);
}

struct TBadCase
{
    std::string fName;
    QString fText;
    // Matched case-insensitively against the error text, which is in German.
    QString fExpected; // part of the error message
};

void PrintTo(const TBadCase& pCase, std::ostream* pStream)
{
    *pStream << pCase.fName;
}

class SepaBadInputTest : public ::testing::TestWithParam<TBadCase>
{
};

// The smallest transfer whose only variable part is the amount, substituted for %1.
QString Transfer(const QString& pAmount)
{
    return QStringLiteral("<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:pain.001.003.03\">"
                          "<CstmrCdtTrfInitn><PmtInf><CdtTrfTxInf><Amt><InstdAmt Ccy=\"EUR\">%1"
                          "</InstdAmt></Amt></CdtTrfTxInf></PmtInf></CstmrCdtTrfInitn></Document>")
        .arg(pAmount);
}

// A valid transfer of two orders of 12.34, to be altered by one replacement per case.
const char* const TwoOrders =
    "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:pain.001.001.03\"><CstmrCdtTrfInitn>"
    "<GrpHdr><MsgId>M1</MsgId><CreDtTm>2030-01-10T08:00:00</CreDtTm><NbOfTxs>2</NbOfTxs>"
    "<CtrlSum>24.68</CtrlSum><InitgPty><Nm>Initiator</Nm></InitgPty></GrpHdr>"
    "<PmtInf><PmtInfId>P1</PmtInfId><PmtMtd>TRF</PmtMtd><NbOfTxs>2</NbOfTxs>"
    "<CtrlSum>24.68</CtrlSum><ReqdExctnDt>2030-01-15</ReqdExctnDt><Dbtr><Nm>Debtor</Nm></Dbtr>"
    "<DbtrAcct><Id><IBAN>DE89370400440532013000</IBAN></Id></DbtrAcct><DbtrAgt><FinInstnId>"
    "<BIC>COBADEFFXXX</BIC></FinInstnId></DbtrAgt>"
    "<CdtTrfTxInf><PmtId><EndToEndId>E1</EndToEndId></PmtId><Amt><InstdAmt Ccy=\"EUR\">12.34"
    "</InstdAmt></Amt><Cdtr><Nm>One</Nm></Cdtr><CdtrAcct><Id><IBAN>DE02120300000000202051"
    "</IBAN></Id></CdtrAcct></CdtTrfTxInf>"
    "<CdtTrfTxInf><PmtId><EndToEndId>E2</EndToEndId></PmtId><Amt><InstdAmt Ccy=\"EUR\">12.34"
    "</InstdAmt></Amt><Cdtr><Nm>Two</Nm></Cdtr><CdtrAcct><Id><IBAN>DE02120300000000202051"
    "</IBAN></Id></CdtrAcct></CdtTrfTxInf></PmtInf></CstmrCdtTrfInitn></Document>";

// TwoOrders with the first occurrence of pFind replaced.
QString Altered(const char* pFind, const char* pReplacement)
{
    // The template is read as Latin-1 and the replacement as UTF-8, so a replacement may carry
    // characters outside Latin-1.
    QString text = QString::fromLatin1(TwoOrders);
    // Only the first match is replaced. For example, "<NbOfTxs>2</NbOfTxs>" first occurs in
    // GrpHdr, so UnreadableCount damages the header count and leaves the block count alone.
    const qsizetype at = text.indexOf(QLatin1String(pFind));
    // A pFind that does not occur would give -1; this assertion catches it in debug builds.
    Q_ASSERT(at >= 0);
    return text.replace(at, qsizetype(std::strlen(pFind)), QString::fromUtf8(pReplacement));
}

// Shows the template loads as it stands, so each failing case below fails only because of its own
// alteration.
TEST(SepaReadTest, TheUnalteredTwoOrdersLoad)
{
    std::shared_ptr<IBACSepaMessage1> message = CoBACSepaMessage::Create();
    message->LoadFromXML(QString::fromLatin1(TwoOrders));
    EXPECT_EQ(2, message->Orders()->Count());
}

// Bad or foreign XML raises the component's error with a reason and leaves the message as it
// was.
TEST_P(SepaBadInputTest, RaisesAndKeepsTheMessage)
{
    // The message is built before the bad load so that its descriptor and single order can be
    // compared after the exception.
    std::shared_ptr<IBACSepaMessage1> message = MakeSepaMessage("pain.001.001.03", 1);
    try
    {
        message->LoadFromXML(GetParam().fText);
        // Reaching this line means the bad input loaded, so the test fails here.
        FAIL() << "accepted";
    }
    catch (const EOleException& e)
    {
        EXPECT_TRUE(e.Message().contains(GetParam().fExpected, Qt::CaseInsensitive))
            << e.Message().toStdString();
    }
    // A failed load must not change the message: it keeps its version and its single order.
    EXPECT_EQ("pain.001.001.03", message->Descriptor());
    EXPECT_EQ(1, message->Orders()->Count());
}

// Each case gives a bad text and a fragment the error must contain. HeaderCountAndSum breaks both
// the count (5) and the sum (1.00) but expects only "<NbOfTxs> 5" in the message. BlockCount
// reaches the block's count through the "<PmtMtd>TRF</PmtMtd>" prefix. NoAmount removes the whole
// Amt element of the first order. DocumentType and UndeclaredEntity use entities, which are
// refused both when declared and when merely referenced.
INSTANTIATE_TEST_SUITE_P(
    Inputs, SepaBadInputTest,
    ::testing::Values(
        TBadCase{"Empty", "", "kein XML-Element"},
        TBadCase{"PlainText", "Kontoauszug 2030", "Zeile 1"},
        TBadCase{"Truncated",
                 "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:pain.001.001.03\">"
                 "<CstmrCdtTrfInitn><GrpHdr><MsgId>A</MsgId>",
                 "Zeile 1"},
        TBadCase{"ForeignRoot", "<html><body>SEPA</body></html>", "<html>"},
        TBadCase{"NoNamespace", "<Document><CstmrCdtTrfInitn/></Document>", "keine pain-Version"},
        TBadCase{"UnknownVersion",
                 "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:pain.001.001.09\"/>",
                 "pain.001.001.09"},
        TBadCase{"WrongRoot",
                 "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:pain.001.003.03\">"
                 "<CstmrDrctDbtInitn/></Document>",
                 "CstmrCdtTrfInitn"},
        TBadCase{"CommaAmount", Transfer("12,50"), "12,50"},
        TBadCase{"TextAmount", Transfer("zwölf"), "Betrag"},
        TBadCase{"Mismatched", "<Document xmlns=\"urn:sepade:xsd:pain.001.001.02\"><a></b>",
                 "Zeile 1"},
        // What libxml2 found reaches the caller in German (and nothing reaches stderr).
        TBadCase{"MismatchedSaysWhy",
                 "<Document xmlns=\"urn:sepade:xsd:pain.001.001.02\"><pain.001.001.02></b>",
                 "passt nicht zum offenen Element"},
        // A second value is refused, not taken as the last one wins.
        TBadCase{"DuplicateAmount",
                 Altered("12.34</InstdAmt>",
                         "12.34</InstdAmt><InstdAmt Ccy=\"EUR\">99999.00</InstdAmt>"),
                 "<InstdAmt>"},
        TBadCase{"DuplicateName", Altered("<Nm>One</Nm>", "<Nm>One</Nm><Nm>Other</Nm>"), "<Nm>"},
        TBadCase{
            "DuplicateDate",
            Altered("<ReqdExctnDt>2030-01-15</ReqdExctnDt>",
                    "<ReqdExctnDt>2030-01-15</ReqdExctnDt><ReqdExctnDt>2030-01-16</ReqdExctnDt>"),
            "<ReqdExctnDt>"},
        TBadCase{"DuplicateMessageId",
                 Altered("<MsgId>M1</MsgId>", "<MsgId>M1</MsgId><MsgId>M2</MsgId>"), "<MsgId>"},
        // Totals are checked against the orders.
        TBadCase{"HeaderCountAndSum",
                 Altered("<NbOfTxs>2</NbOfTxs><CtrlSum>24.68</CtrlSum><InitgPty>",
                         "<NbOfTxs>5</NbOfTxs><CtrlSum>1.00</CtrlSum><InitgPty>"),
                 "<NbOfTxs> 5"},
        TBadCase{"HeaderSum",
                 Altered("<CtrlSum>24.68</CtrlSum><InitgPty>", "<CtrlSum>1.00</CtrlSum><InitgPty>"),
                 "<CtrlSum> 1.00"},
        TBadCase{"BlockCount",
                 Altered("<PmtMtd>TRF</PmtMtd><NbOfTxs>2", "<PmtMtd>TRF</PmtMtd><NbOfTxs>3"),
                 "<NbOfTxs> 3"},
        TBadCase{"BlockSum",
                 Altered("<CtrlSum>24.68</CtrlSum><ReqdExctnDt>",
                         "<CtrlSum>24.69</CtrlSum><ReqdExctnDt>"),
                 "<CtrlSum> 24.69"},
        TBadCase{"UnreadableCount", Altered("<NbOfTxs>2</NbOfTxs>", "<NbOfTxs>zwei</NbOfTxs>"),
                 "<NbOfTxs>"},
        // A third decimal is refused, not rounded.
        TBadCase{"ThreeDecimals", Altered("12.34</InstdAmt>", "12.345</InstdAmt>"), "12.345"},
        TBadCase{"ThreeDecimalSum",
                 Altered("<CtrlSum>24.68</CtrlSum>", "<CtrlSum>24.680</CtrlSum>"), "24.680"},
        TBadCase{"NoAmount", Altered("<Amt><InstdAmt Ccy=\"EUR\">12.34</InstdAmt></Amt>", ""),
                 "keinen Betrag"},
        // The namespace is matched exactly, and every element must be of it.
        TBadCase{"NamespaceOnlyMentionsTheVersion",
                 Altered("urn:iso:std:iso:20022:tech:xsd:pain.001.001.03",
                         "urn:other:pain.001.001.03:extended"),
                 "keine pain-Version"},
        TBadCase{"ForeignElement",
                 Altered("<Nm>One</Nm>", "<x:Nm xmlns:x=\"urn:other\">One</x:Nm>"), "urn:other"},
        // No document type: entities are where a small file expands to gigabytes.
        TBadCase{"DocumentType",
                 Altered("<Document", "<!DOCTYPE Document [<!ENTITY a \"One\">]><Document"),
                 "Dokumenttyp"},
        TBadCase{"UndeclaredEntity", Altered("<Nm>One</Nm>", "<Nm>&a;</Nm>"), "a"}),
    [](const ::testing::TestParamInfo<TBadCase>& pInfo) { return pInfo.param.fName; });

TEST(SepaReadTest, UnreadableExecutionDateIsReportedWhenAsked)
{
    std::shared_ptr<IBACSepaMessage1> message = CoBACSepaMessage::Create();
    // The month 13, day 45 date does not stop the load, and the order is still read.
    message->LoadFromXML(
        "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:pain.001.003.03\"><CstmrCdtTrfInitn>"
        "<PmtInf><ReqdExctnDt>2010-13-45</ReqdExctnDt><CdtTrfTxInf><Amt>"
        "<InstdAmt Ccy=\"EUR\">1.00</InstdAmt></Amt></CdtTrfTxInf></PmtInf></CstmrCdtTrfInitn>"
        "</Document>");
    EXPECT_EQ(1, message->Orders()->Count());
    // The unreadable date raises only when ExecutionDate is asked for it.
    EXPECT_THROW(message->ExecutionDate(), EOleException);
}

// Text read from a file keeps its characters; only writing applies the SEPA character rules.
TEST(SepaReadTest, ReadTextKeepsUmlautsUntilWritten)
{
    std::shared_ptr<IBACSepaMessage1> message = CoBACSepaMessage::Create();
    message->LoadFromXML(QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Document "
        "xmlns=\"urn:iso:std:iso:20022:tech:xsd:pain.001.001.03\"><CstmrCdtTrfInitn><PmtInf>"
        "<CdtTrfTxInf><Amt><InstdAmt Ccy=\"EUR\">1.00</InstdAmt></Amt><Cdtr><Nm>Jürgen &amp; "
        "Söhne</Nm></Cdtr></CdtTrfTxInf></PmtInf></CstmrCdtTrfInitn></Document>"));
    // The &amp; entity is decoded and the umlauts are kept as read.
    EXPECT_EQ(u"Jürgen & Söhne"_qs, message->Orders()->Item(0)->GetValue("/Cdtr/Nm"));
    // Writing applies the character rules: ü becomes ue, ö becomes oe and & becomes +.
    EXPECT_TRUE(message->XML().contains("<Nm>Juergen + Soehne</Nm>"));
}
} // namespace

namespace
{
// Files as the importer and the sending road get them: what they ask by path must come from the
// element of the file's own version, and a path of the other kind or version must read as empty
// (the importer takes the first non-empty of several candidates).
const char* const TransferFile =
    "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:pain.001.001.03\"><CstmrCdtTrfInitn>"
    "<GrpHdr><MsgId>M1</MsgId><CreDtTm>2030-01-10T08:00:00</CreDtTm><NbOfTxs>1</NbOfTxs>"
    "<CtrlSum>30.00</CtrlSum><InitgPty><Nm>Initiator</Nm></InitgPty></GrpHdr>"
    "<PmtInf><PmtInfId>P1</PmtInfId><PmtMtd>TRF</PmtMtd><NbOfTxs>1</NbOfTxs>"
    "<CtrlSum>30.00</CtrlSum><ReqdExctnDt>2030-01-15</ReqdExctnDt><Dbtr><Nm>Debtor Block</Nm>"
    "</Dbtr><DbtrAcct><Id><IBAN>DE89370400440532013000</IBAN></Id></DbtrAcct><DbtrAgt>"
    "<FinInstnId><BIC>COBADEFFXXX</BIC></FinInstnId></DbtrAgt><CdtTrfTxInf><PmtId>"
    "<EndToEndId>E1</EndToEndId></PmtId><Amt><InstdAmt Ccy=\"EUR\">30.00</InstdAmt></Amt>"
    "<Cdtr><Nm>Creditor One</Nm></Cdtr><CdtrAcct><Id><IBAN>DE02120300000000202051</IBAN></Id>"
    "</CdtrAcct><Purp><Cd>SALA</Cd></Purp><RmtInf><Ustrd>Lohn Januar</Ustrd></RmtInf>"
    "</CdtTrfTxInf></PmtInf></CstmrCdtTrfInitn></Document>";

// Two blocks with one order each. The first block carries the creditor id at block level; the
// second order carries its own inside DrctDbtTx. The header sums 2.50 + 3.00 = 5.50, and neither
// block has a CtrlSum.
const char* const DebitFile =
    "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:pain.008.003.02\"><CstmrDrctDbtInitn>"
    "<GrpHdr><MsgId>M2</MsgId><CreDtTm>2030-01-10T08:00:00</CreDtTm><NbOfTxs>2</NbOfTxs>"
    "<CtrlSum>5.50</CtrlSum><InitgPty><Nm>Initiator</Nm></InitgPty></GrpHdr>"
    "<PmtInf><PmtInfId>P1</PmtInfId><PmtMtd>DD</PmtMtd><PmtTpInf><SvcLvl><Cd>SEPA</Cd></SvcLvl>"
    "<LclInstrm><Cd>COR1</Cd></LclInstrm><SeqTp>FRST</SeqTp></PmtTpInf>"
    "<ReqdColltnDt>2030-02-01</ReqdColltnDt><Cdtr><Nm>Creditor Block</Nm></Cdtr><CdtrAcct><Id>"
    "<IBAN>DE89370400440532013000</IBAN></Id></CdtrAcct><CdtrAgt><FinInstnId>"
    "<BIC>COBADEFFXXX</BIC></FinInstnId></CdtrAgt><CdtrSchmeId><Id><PrvtId><Othr>"
    "<Id>DE98ZZZ09999999999</Id><SchmeNm><Prtry>SEPA</Prtry></SchmeNm></Othr></PrvtId></Id>"
    "</CdtrSchmeId><DrctDbtTxInf><PmtId><EndToEndId>E1</EndToEndId></PmtId>"
    "<InstdAmt Ccy=\"EUR\">2.50</InstdAmt><DrctDbtTx><MndtRltdInf><MndtId>M-1</MndtId>"
    "<DtOfSgntr>2029-06-30</DtOfSgntr></MndtRltdInf></DrctDbtTx><DbtrAgt><FinInstnId><Othr>"
    "<Id>NOTPROVIDED</Id></Othr></FinInstnId></DbtrAgt><Dbtr><Nm>Debtor One</Nm></Dbtr>"
    "<DbtrAcct><Id><IBAN>DE02120300000000202051</IBAN></Id></DbtrAcct></DrctDbtTxInf></PmtInf>"
    "<PmtInf><PmtInfId>P2</PmtInfId><PmtMtd>DD</PmtMtd><PmtTpInf><SvcLvl><Cd>SEPA</Cd></SvcLvl>"
    "<LclInstrm><Cd>COR1</Cd></LclInstrm><SeqTp>RCUR</SeqTp></PmtTpInf>"
    "<ReqdColltnDt>2030-02-01</ReqdColltnDt><Cdtr><Nm>Creditor Block</Nm></Cdtr><CdtrAcct><Id>"
    "<IBAN>DE89370400440532013000</IBAN></Id></CdtrAcct><CdtrAgt><FinInstnId>"
    "<BIC>COBADEFFXXX</BIC></FinInstnId></CdtrAgt><DrctDbtTxInf><PmtId>"
    "<EndToEndId>E2</EndToEndId></PmtId><InstdAmt Ccy=\"EUR\">3.00</InstdAmt><DrctDbtTx>"
    "<MndtRltdInf><MndtId>M-2</MndtId><DtOfSgntr>2029-07-01</DtOfSgntr></MndtRltdInf>"
    "<CdtrSchmeId><Id><PrvtId><Othr><Id>DE98ZZZ09999999999</Id><SchmeNm><Prtry>SEPA</Prtry>"
    "</SchmeNm></Othr></PrvtId></Id></CdtrSchmeId></DrctDbtTx><DbtrAgt><FinInstnId>"
    "<BIC>BYLADEM1001</BIC></FinInstnId></DbtrAgt><Dbtr><Nm>Debtor Two</Nm></Dbtr><DbtrAcct>"
    "<Id><IBAN>DE02100100100006820101</IBAN></Id></DbtrAcct></DrctDbtTxInf></PmtInf>"
    "</CstmrDrctDbtInitn></Document>";

// The old layout: the root element is named after the version, only the header has a CtrlSum, and
// the block has no PmtInfId.
const char* const OldTransferFile =
    "<Document xmlns=\"urn:sepade:xsd:pain.001.001.02\"><pain.001.001.02><GrpHdr><MsgId>M3"
    "</MsgId><CreDtTm>2030-01-10T08:00:00</CreDtTm><NbOfTxs>1</NbOfTxs><CtrlSum>12.00</CtrlSum>"
    "<Grpg>GRPD</Grpg><InitgPty><Nm>Initiator</Nm></InitgPty></GrpHdr><PmtInf><PmtMtd>TRF"
    "</PmtMtd><PmtTpInf><SvcLvl><Cd>SEPA</Cd></SvcLvl></PmtTpInf><ReqdExctnDt>2030-01-15"
    "</ReqdExctnDt><Dbtr><Nm>Debtor Block</Nm></Dbtr><DbtrAcct><Id><IBAN>"
    "DE89370400440532013000</IBAN></Id></DbtrAcct><DbtrAgt><FinInstnId><BIC>COBADEFFXXX</BIC>"
    "</FinInstnId></DbtrAgt><ChrgBr>SLEV</ChrgBr><CdtTrfTxInf><PmtId><EndToEndId>E1"
    "</EndToEndId></PmtId><Amt><InstdAmt Ccy=\"EUR\">12.00</InstdAmt></Amt><CdtrAgt><FinInstnId>"
    "<BIC>BYLADEM1001</BIC></FinInstnId></CdtrAgt><Cdtr><Nm>Creditor One</Nm></Cdtr><CdtrAcct>"
    "<Id><IBAN>DE02120300000000202051</IBAN></Id></CdtrAcct></CdtTrfTxInf></PmtInf>"
    "</pain.001.001.02></Document>";

struct TReadPathCase
{
    std::string fName;
    // Parsed as Latin-1 by the test, so the inline files contain only ASCII.
    const char* fFile;
    int fOrder; // -1: a path of the message
    QString fPath;
    QString fExpected;
};

void PrintTo(const TReadPathCase& pCase, std::ostream* pStream)
{
    *pStream << pCase.fName;
}

class SepaReadPathTest : public ::testing::TestWithParam<TReadPathCase>
{
};

TEST_P(SepaReadPathTest, DeliversTheFilesValue)
{
    const TReadPathCase& param = GetParam();
    std::shared_ptr<IBACSepaMessage1> message = CoBACSepaMessage::Create();
    message->LoadFromXML(QString::fromLatin1(param.fFile));
    // A negative index asks the message; otherwise the index counts orders across all blocks.
    const QString value = param.fOrder < 0
                              ? message->GetValue(param.fPath)
                              : message->Orders()->Item(param.fOrder)->GetValue(param.fPath);
    EXPECT_EQ(param.fExpected, value);
}

// OrderOfSecondBlock and SecondBlockOrderCreditorId use index 1, the only order of DebitFile's
// second block. DebitOrderWithoutOwnCreditorId reads empty because the first order's creditor id
// sits on its block, not on the order.
INSTANTIATE_TEST_SUITE_P(
    ImporterPaths, SepaReadPathTest,
    ::testing::Values(
        TReadPathCase{"TransferBlockSum", TransferFile, -1, "/CstmrCdtTrfInitn/PmtInf/CtrlSum",
                      "30.00"},
        TReadPathCase{"TransferHasNoDebitRoot", TransferFile, -1,
                      "/CstmrDrctDbtInitn/PmtInf/CtrlSum", ""},
        TReadPathCase{"TransferBlockHasNoCreditor", TransferFile, -1, "/*/PmtInf/Cdtr/Nm", ""},
        TReadPathCase{"TransferDebtorName", TransferFile, -1, "/CstmrCdtTrfInitn/PmtInf/Dbtr/Nm",
                      "Debtor Block"},
        TReadPathCase{"InitiatingParty", TransferFile, -1, "/*/GrpHdr/InitgPty/Nm", "Initiator"},
        TReadPathCase{"TransferPurposeCode", TransferFile, 0, "/Purp/Cd", "SALA"},
        TReadPathCase{"TransferCreditor", TransferFile, 0, "/Cdtr/Nm", "Creditor One"},
        TReadPathCase{"TransferHasNoDebtorOnOrder", TransferFile, 0, "/Dbtr/Nm", ""},
        TReadPathCase{"EndToEnd", TransferFile, 0, "/PmtId/EndToEndId", "E1"},
        TReadPathCase{"DebitBlockSumAbsent", DebitFile, -1, "/CstmrDrctDbtInitn/PmtInf/CtrlSum",
                      ""},
        TReadPathCase{"DebitHeaderSum", DebitFile, -1, "/CstmrDrctDbtInitn/GrpHdr/CtrlSum", "5.50"},
        TReadPathCase{"DebitBlockCreditorId", DebitFile, -1,
                      "/CstmrDrctDbtInitn/PmtInf/CdtrSchmeId/Id/PrvtId/Othr/Id",
                      "DE98ZZZ09999999999"},
        TReadPathCase{"DebitInstrument", DebitFile, -1,
                      "/CstmrDrctDbtInitn/PmtInf/PmtTpInf/LclInstrm/Cd", "COR1"},
        TReadPathCase{"DebitCreditorName", DebitFile, -1, "/CstmrDrctDbtInitn/PmtInf/Cdtr/Nm",
                      "Creditor Block"},
        TReadPathCase{"DebitBlockHasNoDebtor", DebitFile, -1, "/*/PmtInf/Dbtr/Nm", ""},
        TReadPathCase{"DebitMandate", DebitFile, 0, "/DrctDbtTx/MndtRltdInf/MndtId", "M-1"},
        TReadPathCase{"DebitSignatureDate", DebitFile, 0, "/DrctDbtTx/MndtRltdInf/DtOfSgntr",
                      "2029-06-30"},
        TReadPathCase{"DebitDebtor", DebitFile, 0, "/Dbtr/Nm", "Debtor One"},
        TReadPathCase{"DebitHasNoCreditorOnOrder", DebitFile, 0, "/Cdtr/Nm", ""},
        TReadPathCase{"DebitOrderWithoutOwnCreditorId", DebitFile, 0,
                      "/DrctDbtTx/CdtrSchmeId/Id/PrvtId/Othr/Id", ""},
        TReadPathCase{"OrderOfSecondBlock", DebitFile, 1, "/DrctDbtTx/MndtRltdInf/MndtId", "M-2"},
        TReadPathCase{"SecondBlockOrderCreditorId", DebitFile, 1,
                      "/DrctDbtTx/CdtrSchmeId/Id/PrvtId/Othr/Id", "DE98ZZZ09999999999"},
        TReadPathCase{"OldBlockHasNoSum", OldTransferFile, -1, "/pain.001.001.02/PmtInf/CtrlSum",
                      ""},
        TReadPathCase{"OldHeaderSum", OldTransferFile, -1, "/pain.001.001.02/GrpHdr/CtrlSum",
                      "12.00"},
        TReadPathCase{"OldHasNoModernRoot", OldTransferFile, -1, "/CstmrCdtTrfInitn/GrpHdr/CtrlSum",
                      ""},
        TReadPathCase{"OldDebtorByStar", OldTransferFile, -1, "/*/PmtInf/Dbtr/Nm", "Debtor Block"}),
    [](const ::testing::TestParamInfo<TReadPathCase>& pInfo) { return pInfo.param.fName; });

// The sending road loads a file and then sets the sending account on the message; an account
// that lacks IBAN or BIC (known by account number and bank code only) must not wipe the file's.
TEST(SepaReadTest, AccountSetOnALoadedMessageReplacesOnlyWhatItHas)
{
    // In DebitFile the initiator is the creditor, so its IBAN, BIC and name come from the block's
    // Cdtr, CdtrAcct and CdtrAgt.
    std::shared_ptr<IBACSepaMessage1> message = CoBACSepaMessage::Create();
    message->LoadFromXML(QString::fromLatin1(DebitFile));
    EXPECT_EQ(2, message->Orders()->Count());
    EXPECT_EQ(QDate(2030, 2, 1), message->ExecutionDate());
    // An account holding only a bank code must leave the loaded IBAN, BIC and name in place.
    std::shared_ptr<IBACAccount1> bare = CoBACAccount::Create();
    bare->SetBankCode("37040044");
    message->SetInitiatorAccount(bare);
    EXPECT_EQ("DE89370400440532013000", message->InitiatorAccount()->IBAN());
    EXPECT_EQ("COBADEFFXXX", message->InitiatorAccount()->BIC());
    EXPECT_EQ("Creditor Block", message->InitiatorAccount()->Name1());
    REMITRA_REQUIRE_TESTDATA(TSepaSchema::RelativeDir());
    // The message with the account applied still validates as pain.008.003.02.
    EXPECT_EQ("", TSepaSchema::Validate(message->XML().toUtf8(), "pain.008.003.02").toStdString());

    std::shared_ptr<IBACAccount1> other = CoBACAccount::Create();
    other->SetIBAN("DE02100100100006820101");
    // An account with an IBAN but no BIC replaces only the IBAN, both in the account read back and
    // in the block's CdtrAcct. The file's BIC stays.
    message->SetInitiatorAccount(other);
    EXPECT_EQ("DE02100100100006820101", message->InitiatorAccount()->IBAN());
    EXPECT_EQ("DE02100100100006820101", message->GetValue("/*/PmtInf/CdtrAcct/Id/IBAN"));
    EXPECT_EQ("COBADEFFXXX", message->InitiatorAccount()->BIC());
}
} // namespace

namespace
{
// What the German banks' schemas allow beyond the model's fields: addresses, identifications
// with their issuers, the issuer of a creditor reference.
const char* const RichTransfer =
    "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:pain.001.001.03\"><CstmrCdtTrfInitn>"
    "<GrpHdr><MsgId>M1</MsgId><CreDtTm>2030-01-10T08:00:00</CreDtTm><NbOfTxs>1</NbOfTxs>"
    "<InitgPty><Nm>Initiator</Nm><Id><OrgId><Othr><Id>HRB 4711</Id><Issr>Amtsgericht</Issr>"
    "</Othr></OrgId></Id></InitgPty></GrpHdr>"
    "<PmtInf><PmtInfId>P1</PmtInfId><PmtMtd>TRF</PmtMtd><ReqdExctnDt>2030-01-15</ReqdExctnDt>"
    "<Dbtr><Nm>Debtor</Nm><PstlAdr><Ctry>DE</Ctry><AdrLine>Hauptstrasse 1</AdrLine>"
    "<AdrLine>10115 Berlin</AdrLine></PstlAdr></Dbtr>"
    "<DbtrAcct><Id><IBAN>DE89370400440532013000</IBAN></Id></DbtrAcct><DbtrAgt><FinInstnId>"
    "<BIC>COBADEFFXXX</BIC></FinInstnId></DbtrAgt><UltmtDbtr><Nm>Konzern</Nm><Id><PrvtId><Othr>"
    "<Id>K-1</Id><Issr>Konzern</Issr></Othr></PrvtId></Id></UltmtDbtr>"
    "<CdtTrfTxInf><PmtId><EndToEndId>E1</EndToEndId></PmtId><Amt><InstdAmt Ccy=\"EUR\">12.34"
    "</InstdAmt></Amt><Cdtr><Nm>Creditor</Nm><PstlAdr><Ctry>CH</Ctry>"
    "<AdrLine>Bahnhofstrasse 1</AdrLine><AdrLine>8001 Zuerich</AdrLine></PstlAdr><Id><OrgId>"
    "<BICOrBEI>UBSWCHZH80A</BICOrBEI></OrgId></Id></Cdtr><CdtrAcct><Id>"
    "<IBAN>CH9300762011623852957</IBAN></Id></CdtrAcct><RmtInf><Strd><CdtrRefInf><Tp>"
    "<CdOrPrtry><Cd>SCOR</Cd></CdOrPrtry><Issr>ISO</Issr></Tp><Ref>RF18539007547034</Ref>"
    "</CdtrRefInf></Strd></RmtInf></CdtTrfTxInf></PmtInf></CstmrCdtTrfInitn></Document>";

// Debit counterpart of RichTransfer: the creditor has a postal address, and the debtor has an
// address and a private identification.
const char* const RichDebit =
    "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:pain.008.003.02\"><CstmrDrctDbtInitn>"
    "<GrpHdr><MsgId>M2</MsgId><CreDtTm>2030-01-10T08:00:00</CreDtTm><NbOfTxs>1</NbOfTxs>"
    "<InitgPty><Nm>Initiator</Nm></InitgPty></GrpHdr>"
    "<PmtInf><PmtInfId>P1</PmtInfId><PmtMtd>DD</PmtMtd><PmtTpInf><SvcLvl><Cd>SEPA</Cd></SvcLvl>"
    "<LclInstrm><Cd>CORE</Cd></LclInstrm><SeqTp>OOFF</SeqTp></PmtTpInf>"
    "<ReqdColltnDt>2030-02-01</ReqdColltnDt><Cdtr><Nm>Creditor</Nm><PstlAdr><Ctry>DE</Ctry>"
    "<AdrLine>Am Markt 2</AdrLine></PstlAdr></Cdtr><CdtrAcct><Id>"
    "<IBAN>DE89370400440532013000</IBAN></Id></CdtrAcct><CdtrAgt><FinInstnId>"
    "<BIC>COBADEFFXXX</BIC></FinInstnId></CdtrAgt><CdtrSchmeId><Id><PrvtId><Othr>"
    "<Id>DE98ZZZ09999999999</Id><SchmeNm><Prtry>SEPA</Prtry></SchmeNm></Othr></PrvtId></Id>"
    "</CdtrSchmeId><DrctDbtTxInf><PmtId><EndToEndId>E1</EndToEndId></PmtId>"
    "<InstdAmt Ccy=\"EUR\">2.50</InstdAmt><DrctDbtTx><MndtRltdInf><MndtId>M-1</MndtId>"
    "<DtOfSgntr>2029-06-30</DtOfSgntr></MndtRltdInf></DrctDbtTx><DbtrAgt><FinInstnId>"
    "<BIC>BYLADEM1001</BIC></FinInstnId></DbtrAgt><Dbtr><Nm>Debtor</Nm><PstlAdr><Ctry>FR</Ctry>"
    "<AdrLine>1 rue de la Paix</AdrLine></PstlAdr><Id><PrvtId><Othr><Id>C-77</Id></Othr></PrvtId>"
    "</Id></Dbtr><DbtrAcct><Id><IBAN>FR1420041010050500013M02606</IBAN></Id></DbtrAcct>"
    "</DrctDbtTxInf></PmtInf></CstmrDrctDbtInitn></Document>";

struct TCarryCase
{
    std::string fName;
    const char* fText;
    QString fDescriptor;
    // Each entry is compared after line breaks and indentation are stripped from the written text.
    std::vector<QString> fCarried; // each must be in the document written
};

// Lets gtest print the case by its name in failure reports.
void PrintTo(const TCarryCase& pCase, std::ostream* pStream)
{
    *pStream << pCase.fName;
}

class SepaCarryThroughTest : public ::testing::TestWithParam<TCarryCase>
{
};

// A file loaded and written again (the road to the bank) keeps what the schema allows.
TEST_P(SepaCarryThroughTest, WritesWhatItRead)
{
    const TCarryCase& param = GetParam();
    std::shared_ptr<IBACSepaMessage1> message = CoBACSepaMessage::Create();
    message->LoadFromXML(QString::fromLatin1(param.fText));
    const QString written = message->XML();
    // Head and blocks are indented; the comparison looks at the elements only.
    const QString elements = QString(written).remove(QRegularExpression(QStringLiteral("\n *")));
    for (const QString& carried : param.fCarried)
        EXPECT_TRUE(elements.contains(carried)) << carried.toStdString();

    // Loading the written text and writing it again must give the same text, so a round trip does
    // not drift.
    std::shared_ptr<IBACSepaMessage1> reread = CoBACSepaMessage::Create();
    reread->LoadFromXML(written);
    EXPECT_EQ(written, reread->XML());
    REMITRA_REQUIRE_TESTDATA(TSepaSchema::RelativeDir());
    // The carried elements must still be allowed by the version's schema.
    EXPECT_EQ("", TSepaSchema::Validate(written.toUtf8(), param.fDescriptor).toStdString());
}

INSTANTIATE_TEST_SUITE_P(
    Files, SepaCarryThroughTest,
    ::testing::Values(
        TCarryCase{"Transfer",
                   RichTransfer,
                   "pain.001.001.03",
                   {"<Nm>Initiator</Nm><Id><OrgId><Othr><Id>HRB 4711</Id><Issr>Amtsgericht</Issr>",
                    "<PstlAdr><Ctry>DE</Ctry><AdrLine>Hauptstrasse 1</AdrLine><AdrLine>10115 "
                    "Berlin</AdrLine></PstlAdr>",
                    "<Id><PrvtId><Othr><Id>K-1</Id><Issr>Konzern</Issr></Othr></PrvtId></Id>",
                    "<PstlAdr><Ctry>CH</Ctry><AdrLine>Bahnhofstrasse 1</AdrLine>",
                    "<BICOrBEI>UBSWCHZH80A</BICOrBEI>", "<Issr>ISO</Issr></Tp>"}},
        TCarryCase{"Debit",
                   RichDebit,
                   "pain.008.003.02",
                   {"<Cdtr><Nm>Creditor</Nm><PstlAdr><Ctry>DE</Ctry><AdrLine>Am Markt "
                    "2</AdrLine></PstlAdr></Cdtr>",
                    "<Dbtr><Nm>Debtor</Nm><PstlAdr><Ctry>FR</Ctry><AdrLine>1 rue de la "
                    "Paix</AdrLine></PstlAdr><Id><PrvtId><Othr><Id>C-77</Id>"}}),
    [](const ::testing::TestParamInfo<TCarryCase>& pInfo) { return pInfo.param.fName; });

// What the model neither holds nor carries is never dropped unseen: the loaded document is read,
// but not written again.
TEST(SepaReadTest, ElementsThatWouldBeLostPreventWritingAgain)
{
    // Tax is inserted inside the order, before RmtInf. The model neither holds nor carries it.
    QString text = QString::fromLatin1(RichTransfer);
    text.replace("<RmtInf>", "<Tax><Cdtr><TaxId>1</TaxId></Cdtr></Tax><RmtInf>");
    std::shared_ptr<IBACSepaMessage1> message = CoBACSepaMessage::Create();
    message->LoadFromXML(text);
    // Reading still works: the order's amount is available despite the unknown element.
    EXPECT_EQ(Currency::FromCents(1234), message->Orders()->Item(0)->Amount());
    try
    {
        // Writing must raise, and the error must name the path of the element that would be lost.
        message->XML();
        FAIL() << "written without <Tax>";
    }
    catch (const EOleException& e)
    {
        EXPECT_TRUE(e.Message().contains("Tax/Cdtr/TaxId")) << e.Message().toStdString();
    }
    // Saving raises in the same way, and no file is left behind.
    EXPECT_THROW(message->SaveToFile(TTestEnvironment::Home() + "/again.xml"), EOleException);
    EXPECT_FALSE(QFile::exists(TTestEnvironment::Home() + "/again.xml"));
}

// The orders of a message are found through an index of the blocks; empty blocks and orders
// added later must not shift it.
TEST(SepaReadTest, OrdersAreFoundAcrossBlocks)
{
    // Block sizes 2, 0, 1, 3 give orders E0,E1 | none | E2 | E3,E4,E5: six orders, and the second
    // block is empty.
    QString blocks;
    int order = 0;
    for (int size : {2, 0, 1, 3})
    {
        blocks += "<PmtInf><PmtInfId>P</PmtInfId>";
        for (int i = 0; i < size; ++i)
            blocks += QStringLiteral("<CdtTrfTxInf><PmtId><EndToEndId>E%1</EndToEndId></PmtId>"
                                     "<Amt><InstdAmt Ccy=\"EUR\">1.00</InstdAmt></Amt>"
                                     "</CdtTrfTxInf>")
                          .arg(order++);
        blocks += "</PmtInf>";
    }
    std::shared_ptr<IBACSepaMessage1> message = CoBACSepaMessage::Create();
    message->LoadFromXML("<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:pain.001.001.03\">"
                         "<CstmrCdtTrfInitn>" +
                         blocks + "</CstmrCdtTrfInitn></Document>");
    const std::shared_ptr<IBACSepaOrders> orders = message->Orders();
    ASSERT_EQ(6, orders->Count());
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(QStringLiteral("E%1").arg(i), orders->Item(i)->GetValue("/PmtId/EndToEndId"));
    // Indexes outside 0..Count-1 raise, both past the end and below zero.
    EXPECT_THROW(orders->Item(6), EOleException);
    EXPECT_THROW(orders->Item(-1), EOleException);

    // The added order becomes index 6, and the earlier orders keep their indexes, so E5 stays at
    // 5.
    orders->Add()->SetValue("/PmtId/EndToEndId", "NEW");
    EXPECT_EQ(7, message->Orders()->Count());
    EXPECT_EQ("NEW", message->Orders()->Item(6)->GetValue("/PmtId/EndToEndId"));
    EXPECT_EQ("E5", message->Orders()->Item(5)->GetValue("/PmtId/EndToEndId"));
}
} // namespace

namespace
{
// A file of several megabytes is parsed in pieces; values that straddle the pieces' borders must
// arrive whole, and the totals must agree with every order.
TEST(SepaReadTest, LargeFilesAreReadWhole)
{
    // Amounts run from 100 to 30099 cents. Their sum is 30000 * 100 + 29999 * 30000 / 2 =
    // 452,985,000 cents, so the header expects 4529850.00.
    constexpr int Orders = 30000;
    QByteArray orders;
    Currency sum;
    for (int i = 0; i < Orders; ++i)
    {
        const Currency amount = Currency::FromCents(100 + i);
        sum += amount;
        orders += QStringLiteral("<CdtTrfTxInf><PmtId><EndToEndId>E2E-%1</EndToEndId></PmtId>"
                                 "<Amt><InstdAmt Ccy=\"EUR\">%2</InstdAmt></Amt><Cdtr><Nm>"
                                 "Empfänger Nummer %1</Nm></Cdtr><CdtrAcct><Id><IBAN>"
                                 "DE02120300000000202051</IBAN></Id></CdtrAcct></CdtTrfTxInf>\n")
                      .arg(i)
                      .arg(amount.ToCString(2))
                      .toUtf8();
    }
    // The same count and sum go into both the header and the block, so both totals must agree with
    // the orders.
    const QByteArray totals = "<NbOfTxs>" + QByteArray::number(Orders) + "</NbOfTxs><CtrlSum>" +
                              sum.ToCString(2).toUtf8() + "</CtrlSum>";
    const QByteArray text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Document xmlns=\"urn:iso:std:iso:20022:tech:"
        "xsd:pain.001.001.03\"><CstmrCdtTrfInitn><GrpHdr><MsgId>BIG</MsgId>" +
        totals + "</GrpHdr><PmtInf>" + totals + orders + "</PmtInf></CstmrCdtTrfInitn></Document>";
    // Guards the premise that the file is large enough to be parsed in several pieces.
    ASSERT_GT(text.size(), 3 * 1024 * 1024);
    const QString path = TTestEnvironment::Home() + "/large.xml";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();

    std::shared_ptr<IBACSepaMessage1> message = CoBACSepaMessage::Create();
    message->LoadFromFile(path);
    const std::shared_ptr<IBACSepaOrders> read = message->Orders();
    ASSERT_EQ(Orders, read->Count());
    Currency readSum;
    for (int i = 0; i < Orders; ++i)
    {
        const std::shared_ptr<IBACSepaOrder> order = read->Item(i);
        readSum += order->Amount();
        // FAIL() returns from the test at the first wrong order, so one bad read does not produce
        // thousands of failures.
        if (order->GetValue("/PmtId/EndToEndId") != QStringLiteral("E2E-%1").arg(i) ||
            order->GetValue("/Cdtr/Nm") != QStringLiteral("Empfänger Nummer %1").arg(i))
            FAIL() << "order " << i << " read as "
                   << order->GetValue("/PmtId/EndToEndId").toStdString() << " / "
                   << order->GetValue("/Cdtr/Nm").toStdString();
    }
    // Summing every amount read checks that no amount was cut where a piece ended.
    EXPECT_EQ(sum, readSum);
}
} // namespace
