#include "core/errors/Exceptions.h"
#include "platform/bac/CoBACSepaMessage.h"
#include "platform/bac/IBACAccount1.h"
#include "platform/bac/IBACSepaOrder.h"
#include "platform/bac/IBACSepaOrders.h"
#include "tests/platform/bac/sepa/SepaSchema.h"
#include "tests/platform/bac/sepa/SepaTestMessages.h"
#include "tests/support/TestEnvironment.h"

#include <QFile>


#include <gtest/gtest.h>

namespace
{
const QString SamplesDir = QStringLiteral("sepa-samples");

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
    QDate fDate;
};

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
    REMITRA_REQUIRE_TESTDATA(SamplesDir + u'/' + param.fFile);
    std::shared_ptr<IBACSepaMessage1> message = CoBACSepaMessage::Create();
    message->LoadFromFile(SamplePath(param.fFile));

    const bool debit = param.fDescriptor.startsWith(QLatin1String("pain.008"));
    EXPECT_EQ(param.fDescriptor, message->Descriptor());
    EXPECT_EQ(param.fDate, message->ExecutionDate());
    EXPECT_EQ("6655.86", message->GetValue("/*/PmtInf/CtrlSum"));
    EXPECT_EQ("", message->GetValue("/*/GrpHdr/CtrlSum"));
    EXPECT_EQ("DE87200500001234567890", message->InitiatorAccount()->IBAN());
    EXPECT_EQ("BANKDEFFXXX", message->InitiatorAccount()->BIC());
    EXPECT_EQ(debit ? "Creditor Name" : "Debtor Name", message->InitiatorAccount()->Name1());

    const std::shared_ptr<IBACSepaOrders> orders = message->Orders();
    ASSERT_EQ(2, orders->Count());
    const std::shared_ptr<IBACSepaOrder> first = orders->Item(0);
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
    EXPECT_EQ("", TSepaSchema::Validate(message->XML().toUtf8(), param.fDescriptor).toStdString());
}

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
        SCOPED_TRACE(item.fFile);
        REMITRA_REQUIRE_TESTDATA(SamplesDir + u'/' + QLatin1String(item.fFile));
        std::shared_ptr<IBACSepaMessage1> message = CoBACSepaMessage::Create();
        message->LoadFromFile(SamplePath(QLatin1String(item.fFile)));
        EXPECT_EQ(QLatin1String(item.fDescriptor), message->Descriptor());
        EXPECT_EQ(0, message->Orders()->Count());
        EXPECT_EQ("", message->GetValue("/*/PmtInf/CtrlSum"));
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
        FAIL() << "pain.001.002.02 was accepted";
    }
    catch (const EOleException& e)
    {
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
    EXPECT_EQ(text, message->XML());
    EXPECT_THROW(message->Complete(), EOleException);
    EXPECT_THROW(message->SetValue("/*/GrpHdr/MsgId", "Y"), EOleException);
}

struct TBadCase
{
    std::string fName;
    QString fText;
    QString fExpected; // part of the error message
};

void PrintTo(const TBadCase& pCase, std::ostream* pStream)
{
    *pStream << pCase.fName;
}

class SepaBadInputTest : public ::testing::TestWithParam<TBadCase>
{
};

QString Transfer(const QString& pAmount)
{
    return QStringLiteral("<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:pain.001.003.03\">"
                          "<CstmrCdtTrfInitn><PmtInf><CdtTrfTxInf><Amt><InstdAmt Ccy=\"EUR\">%1"
                          "</InstdAmt></Amt></CdtTrfTxInf></PmtInf></CstmrCdtTrfInitn></Document>")
        .arg(pAmount);
}

// Bad or foreign XML raises the component's error with a reason and leaves the message as it
// was.
TEST_P(SepaBadInputTest, RaisesAndKeepsTheMessage)
{
    std::shared_ptr<IBACSepaMessage1> message = MakeSepaMessage("pain.001.001.03", 1);
    try
    {
        message->LoadFromXML(GetParam().fText);
        FAIL() << "accepted";
    }
    catch (const EOleException& e)
    {
        EXPECT_TRUE(e.Message().contains(GetParam().fExpected, Qt::CaseInsensitive))
            << e.Message().toStdString();
    }
    EXPECT_EQ("pain.001.001.03", message->Descriptor());
    EXPECT_EQ(1, message->Orders()->Count());
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, SepaBadInputTest,
    ::testing::Values(
        TBadCase{"Empty", "", "no XML element"},
        TBadCase{"PlainText", "Kontoauszug 2030", "line 1"},
        TBadCase{"Truncated",
                 "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:pain.001.001.03\">"
                 "<CstmrCdtTrfInitn><GrpHdr><MsgId>A</MsgId>",
                 "line 1"},
        TBadCase{"ForeignRoot", "<html><body>SEPA</body></html>", "<html>"},
        TBadCase{"NoNamespace", "<Document><CstmrCdtTrfInitn/></Document>", "no pain version"},
        TBadCase{"UnknownVersion",
                 "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:pain.001.001.09\"/>",
                 "pain.001.001.09"},
        TBadCase{"WrongRoot",
                 "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:pain.001.003.03\">"
                 "<CstmrDrctDbtInitn/></Document>",
                 "CstmrCdtTrfInitn"},
        TBadCase{"CommaAmount", Transfer("12,50"), "12,50"},
        TBadCase{"TextAmount", Transfer("zwölf"), "amount"},
        TBadCase{"Mismatched", "<Document xmlns=\"urn:sepade:xsd:pain.001.001.02\"><a></b>",
                 "line 1"}),
    [](const ::testing::TestParamInfo<TBadCase>& pInfo) { return pInfo.param.fName; });

TEST(SepaReadTest, UnreadableExecutionDateIsReportedWhenAsked)
{
    std::shared_ptr<IBACSepaMessage1> message = CoBACSepaMessage::Create();
    message->LoadFromXML(
        "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:pain.001.003.03\"><CstmrCdtTrfInitn>"
        "<PmtInf><ReqdExctnDt>2010-13-45</ReqdExctnDt><CdtTrfTxInf><Amt>"
        "<InstdAmt Ccy=\"EUR\">1.00</InstdAmt></Amt></CdtTrfTxInf></PmtInf></CstmrCdtTrfInitn>"
        "</Document>");
    EXPECT_EQ(1, message->Orders()->Count());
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
    EXPECT_EQ(u"Jürgen & Söhne"_qs, message->Orders()->Item(0)->GetValue("/Cdtr/Nm"));
    EXPECT_TRUE(message->XML().contains("<Nm>Juergen + Soehne</Nm>"));
}
} // namespace
