/*
 * Tests the SEPA message component: rules for choosing the pain descriptor, the initiator account,
 * totals written by Complete, and a table of faults that make Complete refuse. Further tests cover
 * a streamed file spliced from per-order XML and checked against the schema, refusals by the
 * order's own XML, identifiers kept as given, optional texts left out, and file errors. Messages
 * come from MakeSepaMessage, and schema checks go through TSepaSchema::Validate, skipped without
 * test data. ErrorOf turns each expected EOleException into its message text.
 */
#include "core/errors/Exceptions.h"
#include "platform/bac/CoBACAccount.h"
#include "platform/bac/CoBACSepaMessage.h"
#include "platform/bac/IBACSepaOrder.h"
#include "platform/bac/IBACSepaOrders.h"
#include "platform/bac/TBACSegment.h"
#include "tests/platform/bac/sepa/SepaSchema.h"
#include "tests/platform/bac/sepa/SepaTestMessages.h"
#include "tests/support/TestEnvironment.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace
{
// Returns the message of an EOleException thrown by pCall, or an empty string when nothing is
// thrown; other exception types propagate.
QString ErrorOf(const std::function<void()>& pCall)
{
    try
    {
        pCall();
    }
    catch (const EOleException& e)
    {
        return e.Message();
    }
    return {};
}

TEST(SepaMessageTest, DescriptorRules)
{
    std::shared_ptr<IBACSepaMessage1> message = CoBACSepaMessage::Create();
    // A fresh message has no descriptor, and setting an empty one keeps whatever is there.
    EXPECT_EQ("", message->Descriptor());
    message->SetDescriptor(""); // the component keeps what it has
    EXPECT_EQ("", message->Descriptor());
    // Values cannot be set before a pain version has been chosen.
    EXPECT_TRUE(ErrorOf([&] { message->SetValue("/*/GrpHdr/MsgId", "A"); }).contains("no pain"));
    // Unsupported versions are refused, and the error names the version.
    EXPECT_TRUE(
        ErrorOf([&] { message->SetDescriptor("pain.008.001.01"); }).contains("pain.008.001.01"));
    EXPECT_TRUE(
        ErrorOf([&] { message->SetDescriptor("pain.001.001.09"); }).contains("pain.001.001.09"));

    // The descriptor is stored in lower case whatever case it was given in.
    message->SetDescriptor("PAIN.001.003.03");
    EXPECT_EQ("pain.001.003.03", message->Descriptor());
    // The execution date starts at 1 January 1999; the collection-date case below treats that same
    // date as unset.
    EXPECT_EQ(QDate(1999, 1, 1), message->ExecutionDate());
    // An empty descriptor again keeps the current one.
    message->SetDescriptor("");
    EXPECT_EQ("pain.001.003.03", message->Descriptor());

    // Another version of the same kind keeps the orders; the other kind is refused once there
    // are orders.
    message->Orders()->Add()->SetAmount(Currency::FromUnits(5));
    // Switching between pain.001 versions keeps the order, while switching to pain.008 throws and
    // leaves the descriptor unchanged.
    message->SetDescriptor("pain.001.001.03");
    EXPECT_EQ(1, message->Orders()->Count());
    EXPECT_FALSE(ErrorOf([&] { message->SetDescriptor("pain.008.003.02"); }).isEmpty());
    EXPECT_EQ("pain.001.001.03", message->Descriptor());
}

TEST(SepaMessageTest, InitiatorAccountGivenBeforeTheVersionIsKept)
{
    std::shared_ptr<IBACSepaMessage1> message = CoBACSepaMessage::Create();
    std::shared_ptr<IBACAccount1> own = CoBACAccount::Create();
    own->SetIBAN("DE89370400440532013000");
    own->SetBIC("COBADEFFXXX");
    own->SetName1("Hans");
    own->SetName2("Meier");
    // The account is set before any descriptor exists, and choosing pain.008.001.02 afterwards
    // writes it into the creditor and initiating-party parts.
    message->SetInitiatorAccount(own);
    message->SetDescriptor("pain.008.001.02");
    EXPECT_EQ("DE89370400440532013000", message->InitiatorAccount()->IBAN());
    // The bank code comes from the IBAN: after "DE89", the next eight characters of
    // DE89370400440532013000 are 37040044.
    EXPECT_EQ("37040044", message->InitiatorAccount()->BankCode());
    // Name1 and Name2 are joined with one blank.
    EXPECT_EQ("Hans Meier", message->GetValue("/CstmrDrctDbtInitn/PmtInf/Cdtr/Nm"));
    EXPECT_EQ("Hans Meier", message->GetValue("/*/GrpHdr/InitgPty/Nm"));
    EXPECT_EQ("COBADEFFXXX", message->GetValue("/*/PmtInf/CdtrAgt/FinInstnId/BIC"));
}

TEST(SepaMessageTest, CompletionComputesTotalsFromTheWrittenAmounts)
{
    std::shared_ptr<IBACSepaMessage1> message = MakeSepaMessage("pain.001.001.03", 3);
    // 0.125 is written as 0.13; the totals add what is written.
    message->Orders()->Item(2)->SetAmount(Currency::FromRaw(1250));
    // Counts and sums stay empty until Complete fills them.
    EXPECT_EQ("", message->GetValue("/*/GrpHdr/NbOfTxs"));
    message->Complete();
    EXPECT_EQ("3", message->GetValue("/*/GrpHdr/NbOfTxs"));
    EXPECT_EQ("3", message->GetValue("/CstmrCdtTrfInitn/PmtInf/NbOfTxs"));
    // With the third order written as 0.13, the other two contribute 20.01; summing the unrounded
    // 0.125 would give 20.135 instead of 20.14.
    EXPECT_EQ("20.14", message->GetValue("/*/GrpHdr/CtrlSum"));
    EXPECT_EQ("20.14", message->GetValue("/CstmrCdtTrfInitn/PmtInf/CtrlSum"));
    EXPECT_EQ("0.13", message->Orders()->Item(2)->GetValue("/Amt/InstdAmt"));
}

// fChange breaks an otherwise valid message, and fExpected is a substring the completion error
// must contain.
struct TCompleteCase
{
    std::string fName;
    QString fDescriptor;
    std::function<void(IBACSepaMessage1&)> fChange;
    QString fExpected;
};

// Lets GoogleTest print the case name instead of the struct's bytes.
void PrintTo(const TCompleteCase& pCase, std::ostream* pStream)
{
    *pStream << pCase.fName;
}

class SepaCompleteTest : public ::testing::TestWithParam<TCompleteCase>
{
};

// What would make the bank refuse the file fails the completion, with the reason.
TEST_P(SepaCompleteTest, RefusesWhatTheBankWouldRefuse)
{
    // A first Complete must succeed on the untouched two-order message, so the later failure comes
    // from fChange alone.
    std::shared_ptr<IBACSepaMessage1> message = MakeSepaMessage(GetParam().fDescriptor, 2);
    EXPECT_FALSE(message->Complete().isEmpty());
    GetParam().fChange(*message);
    const QString error = ErrorOf([&] { message->Complete(); });
    EXPECT_TRUE(error.contains(GetParam().fExpected)) << error.toStdString();
}

// Replaces the counter-party of the second order with an account named "Jemand" and the given IBAN
// and BIC.
void SetOther(IBACSepaMessage1& pMessage, const QString& pIban, const QString& pBic)
{
    std::shared_ptr<IBACAccount1> other = CoBACAccount::Create();
    other->SetIBAN(pIban);
    other->SetBIC(pBic);
    other->SetName1("Jemand");
    pMessage.Orders()->Item(1)->SetOtherAccount(other);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, SepaCompleteTest,
    ::testing::Values(
        TCompleteCase{"NoOrders", "pain.001.003.03",
                      [](IBACSepaMessage1& pMessage) {
                          // Loading a document with an empty initiation element leaves the message
                          // without orders.
                          pMessage.LoadFromXML("<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:"
                                               "pain.001.003.03\"><CstmrCdtTrfInitn/></Document>");
                      },
                      "no orders"},
        TCompleteCase{
            "ZeroAmount", "pain.001.001.03",
            [](IBACSepaMessage1& pMessage) { pMessage.Orders()->Item(1)->SetAmount(Currency()); },
            "order 2"},
        TCompleteCase{"NoIban", "pain.008.003.02",
                      [](IBACSepaMessage1& pMessage) { SetOther(pMessage, "", "BYLADEM1001"); },
                      "IBAN"},
        TCompleteCase{
            "NoBicIn00100203", "pain.001.002.03",
            [](IBACSepaMessage1& pMessage) { SetOther(pMessage, "DE02120300000000202051", ""); },
            "BIC"},
        TCompleteCase{
            "NoBicIn00800202", "pain.008.002.02",
            [](IBACSepaMessage1& pMessage) { SetOther(pMessage, "DE02120300000000202051", ""); },
            "BIC"},
        TCompleteCase{"NameWithoutSepaCharacters", "pain.001.001.03",
                      [](IBACSepaMessage1& pMessage) {
                          // The counter-party name holds no character of the SEPA set, so no name
                          // remains to write.
                          std::shared_ptr<IBACAccount1> other = CoBACAccount::Create();
                          other->SetIBAN("DE02120300000000202051");
                          other->SetName1(u"Иван Петров"_qs);
                          pMessage.Orders()->Item(1)->SetOtherAccount(other);
                      },
                      "has no counter-party name"},
        TCompleteCase{
            "OwnNameWithoutSepaCharacters", "pain.008.003.02",
            [](IBACSepaMessage1& pMessage) { pMessage.SetValue("/*/PmtInf/Cdtr/Nm", u"李明"_qs); },
            "has no name"},
        TCompleteCase{"MandateWithoutSepaCharacters", "pain.008.003.02",
                      [](IBACSepaMessage1& pMessage) {
                          // A mandate id with no SEPA character is refused like a missing one.
                          pMessage.Orders()->Item(0)->SetValue("/DrctDbtTx/MndtRltdInf/MndtId",
                                                               u"№ ⁄"_qs);
                      },
                      "mandate"},
        TCompleteCase{"NoMandate", "pain.008.001.02",
                      [](IBACSepaMessage1& pMessage) {
                          pMessage.Orders()->Item(0)->SetValue("/DrctDbtTx/MndtRltdInf/MndtId", "");
                      },
                      "mandate"},
        TCompleteCase{"NoCreditorId", "pain.008.001.02",
                      [](IBACSepaMessage1& pMessage) {
                          pMessage.Orders()->Item(1)->SetValue(
                              "/DrctDbtTx/CdtrSchmeId/Id/PrvtId/Othr/Id", "");
                      },
                      "creditor identifier"},
        TCompleteCase{"COR1In00800202", "pain.008.002.02",
                      [](IBACSepaMessage1& pMessage) {
                          // COR1 as local instrument is refused for pain.008.002.02.
                          pMessage.SetValue("/*/PmtInf/PmtTpInf/LclInstrm/Cd", "COR1");
                      },
                      "COR1"},
        TCompleteCase{
            "DebitSegmentOnTransfer", "pain.001.001.03",
            [](IBACSepaMessage1& pMessage) { pMessage.SetSegment(TBACSegment::Create("HKDME")); },
            "HKDME"},
        TCompleteCase{
            "CurrencyNotEuro", "pain.001.001.03",
            [](IBACSepaMessage1& pMessage) { pMessage.Orders()->Item(1)->SetCurrencyCode("USD"); },
            "EUR only"},
        TCompleteCase{"DebitWithoutCollectionDate", "pain.008.003.02",
                      [](IBACSepaMessage1& pMessage) {
                          // 1999-01-01 is the default date, so the completion reports the
                          // collection date as missing.
                          pMessage.SetValue("/*/PmtInf/ReqdColltnDt", "1999-01-01");
                      },
                      "collection date"},
        TCompleteCase{"SmndaAsOriginalIban", "pain.008.003.02",
                      [](IBACSepaMessage1& pMessage) {
                          // SMNDA is refused as the original debtor IBAN.
                          pMessage.Orders()->Item(0)->SetValue(
                              "/DrctDbtTx/MndtRltdInf/AmdmntInfDtls/OrgnlDbtrAcct/Id/IBAN",
                              "SMNDA");
                      },
                      "SMNDA"},
        // Identifiers that do not fit are refused, never rewritten.
        TCompleteCase{"MandateIdWithBlankAndUmlaut", "pain.008.003.02",
                      [](IBACSepaMessage1& pMessage) {
                          // The error quotes the id unchanged, numbers orders from 1 and names the
                          // order's end-to-end id.
                          pMessage.Orders()->Item(0)->SetValue("/DrctDbtTx/MndtRltdInf/MndtId",
                                                               u"M 0001/ä"_qs);
                      },
                      u"mandate id of order 1 (end-to-end id \"NOTPROVIDED\") \"M 0001/ä\""_qs},
        TCompleteCase{"MandateIdWithUmlautWhereBlanksAreAllowed", "pain.008.001.02",
                      [](IBACSepaMessage1& pMessage) {
                          // pain.008.001.02 takes blanks in a mandate id, as the identifier test
                          // below shows, but this id is still refused.
                          pMessage.Orders()->Item(1)->SetValue("/DrctDbtTx/MndtRltdInf/MndtId",
                                                               u"M 0001/ä"_qs);
                      },
                      "mandate id"},
        TCompleteCase{"EndToEndId", "pain.001.001.03",
                      [](IBACSepaMessage1& pMessage) {
                          // The refused end-to-end id is quoted unchanged in the error.
                          pMessage.Orders()->Item(1)->SetValue("/PmtId/EndToEndId",
                                                               u"RE_2030_ä/1"_qs);
                      },
                      u"\"RE_2030_ä/1\""_qs},
        TCompleteCase{
            "MessageId", "pain.001.003.03",
            [](IBACSepaMessage1& pMessage) { pMessage.SetValue("/*/GrpHdr/MsgId", "MSG#1"); },
            "message id \"MSG#1\""},
        TCompleteCase{"PaymentInformationIdTooLong", "pain.001.003.03",
                      [](IBACSepaMessage1& pMessage) {
                          // A payment-information id of 36 characters is refused.
                          pMessage.SetValue("/*/PmtInf/PmtInfId", QString(36, u'P'));
                      },
                      "payment-information id"},
        TCompleteCase{"CreditorIdWithBlank", "pain.008.002.02",
                      [](IBACSepaMessage1& pMessage) {
                          // A blank inside the creditor id is refused for pain.008.002.02.
                          pMessage.Orders()->Item(1)->SetValue(
                              "/DrctDbtTx/CdtrSchmeId/Id/PrvtId/Othr/Id", "DE98 ZZZ09999999999");
                      },
                      "creditor id"},
        TCompleteCase{
            "B2BSegmentOnCoreDebit", "pain.008.003.02",
            [](IBACSepaMessage1& pMessage) { pMessage.SetSegment(TBACSegment::Create("HKBME")); },
            "B2B"}),
    [](const ::testing::TestParamInfo<TCompleteCase>& pInfo) { return pInfo.param.fName; });

// The streamed SEPA file keeps one order in the message, takes each booking's order XML and
// puts it between the head and the tail of the message's document, cut at the transaction.
class SepaStreamedFileTest : public ::testing::TestWithParam<const char*>
{
};

TEST_P(SepaStreamedFileTest, OrderXmlFitsBetweenHeadAndTail)
{
    // Skips the test when the schema test data is absent.
    REMITRA_REQUIRE_TESTDATA(TSepaSchema::RelativeDir());
    const QString descriptor = QLatin1String(GetParam());
    const bool debit = descriptor.startsWith(QLatin1String("pain.008"));
    const QString txName = debit ? "DrctDbtTxInf" : "CdtTrfTxInf";
    std::shared_ptr<IBACSepaMessage1> message = MakeSepaMessage(descriptor, 1);
    const std::shared_ptr<IBACSepaOrder> order = message->Orders()->Item(0);

    // The order's XML must be exactly one transaction element from start to end, attributes
    // allowed, matched across any line breaks.
    const QRegularExpression element(QStringLiteral("^<%1([^>]*?)>(.*?)</%1>$").arg(txName),
                                     QRegularExpression::CaseInsensitiveOption |
                                         QRegularExpression::DotMatchesEverythingOption);
    QByteArray transactions;
    for (int i = 0; i < 3; ++i)
    {
        std::shared_ptr<IBACAccount1> other = CoBACAccount::Create();
        other->SetIBAN("DE02120300000000202051");
        // The second transaction has no BIC, and the spliced file must still validate.
        other->SetBIC(i == 1 ? QString() : "BYLADEM1001");
        other->SetName1(QStringLiteral("Empfänger %1").arg(i));
        order->SetOtherAccount(other);
        // 5.00 + 5.01 + 5.02 = 15.03, the control sum written below.
        order->SetAmount(Currency::FromCents(500 + i));
        order->SetValue("/PmtId/EndToEndId", QStringLiteral("E2E-%1").arg(i));
        // The XML is read after each change, so each string holds that booking alone while the
        // message keeps a single order.
        const QString xml = order->XML();
        EXPECT_FALSE(xml.contains(u'\n'));
        EXPECT_TRUE(element.match(xml).hasMatch()) << xml.toStdString();
        transactions += xml.toUtf8();
    }
    // Complete counts only the one order the message holds, so the counts and sums are then
    // overwritten for the three spliced transactions.
    message->Complete();
    message->SetValue("/*/GrpHdr/NbOfTxs", "3");
    message->SetValue("/*/GrpHdr/CtrlSum", "15.03");
    message->SetValue("/*/PmtInf/NbOfTxs", "3");
    message->SetValue("/*/PmtInf/CtrlSum", "15.03");

    const QByteArray document = message->XML().toUtf8();
    // Finds the single transaction in the completed document; the head ends before its opening tag
    // and the tail starts after its closing tag.
    const qsizetype open = document.indexOf("<" + txName.toUtf8() + ">");
    const QByteArray closeTag = "</" + txName.toUtf8() + ">";
    const qsizetype close = document.indexOf(closeTag);
    ASSERT_GE(open, 0);
    ASSERT_GT(close, open);
    const QByteArray file =
        document.left(open) + transactions + document.mid(close + closeTag.size());
    EXPECT_EQ("", TSepaSchema::Validate(file, descriptor).toStdString());

    std::shared_ptr<IBACSepaMessage1> reread = CoBACSepaMessage::Create();
    reread->LoadFromXML(QString::fromUtf8(file));
    ASSERT_EQ(3, reread->Orders()->Count());
    EXPECT_EQ("E2E-2", reread->Orders()->Item(2)->GetValue("/PmtId/EndToEndId"));
    // The umlaut of "Empfänger 1" comes back as "ae" after writing and rereading.
    EXPECT_EQ("Empfaenger 1", reread->Orders()->Item(1)->OtherAccount()->Name1());
}

INSTANTIATE_TEST_SUITE_P(Versions, SepaStreamedFileTest,
                         ::testing::Values("pain.001.003.03", "pain.008.003.02"));

// The streamed file takes each order's own XML into the document and never completes the
// order, so the order refuses what could not stand in a valid document.
TEST(SepaMessageTest, OrderXmlRefusesWhatCannotBeWritten)
{
    // Each case breaks one order of a one-order message; among them, 1,000,000,000 units exceed
    // the limit the error names, and a mandate id of one blank counts as none.
    const struct
    {
        const char* fName;
        const char* fDescriptor;
        std::function<void(IBACSepaOrder&)> fChange;
        const char* fExpected;
    } cases[] = {
        {"ZeroAmount", "pain.001.003.03",
         [](IBACSepaOrder& pOrder) { pOrder.SetAmount(Currency()); }, "amount 0.00"},
        {"TooLargeAmount", "pain.008.003.02",
         [](IBACSepaOrder& pOrder) { pOrder.SetAmount(Currency::FromUnits(1000000000)); },
         "999999999.99"},
        {"NameWithoutSepaCharacters", "pain.001.001.03",
         [](IBACSepaOrder& pOrder) { pOrder.SetValue("/Cdtr/Nm", u"Иван"_qs); }, "name"},
        {"NoIban", "pain.008.001.02",
         [](IBACSepaOrder& pOrder) { pOrder.SetValue("/DbtrAcct/Id/IBAN", ""); }, "IBAN"},
        {"NoMandate", "pain.008.002.02",
         [](IBACSepaOrder& pOrder) { pOrder.SetValue("/DrctDbtTx/MndtRltdInf/MndtId", " "); },
         "mandate"},
    };
    for (const auto& item : cases)
    {
        SCOPED_TRACE(item.fName);
        std::shared_ptr<IBACSepaMessage1> message = MakeSepaMessage(item.fDescriptor, 1);
        const std::shared_ptr<IBACSepaOrder> order = message->Orders()->Item(0);
        // The untouched order must yield XML, so the later error comes from the change.
        EXPECT_FALSE(order->XML().isEmpty());
        item.fChange(*order);
        const QString error = ErrorOf([&] { order->XML(); });
        EXPECT_TRUE(error.contains(QLatin1String(item.fExpected))) << error.toStdString();
    }
}

// An identifier that fits is written as it was given, character for character; one that does not
// is refused by the order's XML as well, which the streamed file takes without completing.
TEST(SepaMessageTest, IdentifiersAreWrittenAsGivenOrRefused)
{
    std::shared_ptr<IBACSepaMessage1> message = MakeSepaMessage("pain.008.001.02", 1);
    const std::shared_ptr<IBACSepaOrder> order = message->Orders()->Item(0);
    // Blanks, slash, parentheses, plus and apostrophe fit pain.008.001.02 and must appear
    // character for character.
    order->SetValue("/DrctDbtTx/MndtRltdInf/MndtId", "M 0001/(a)+b'c");
    order->SetValue("/PmtId/EndToEndId", "RE 2030/1");
    message->Complete();
    EXPECT_TRUE(message->XML().contains("<MndtId>M 0001/(a)+b'c</MndtId>"));
    EXPECT_TRUE(order->XML().contains("<EndToEndId>RE 2030/1</EndToEndId>"));

    order->SetValue("/PmtId/EndToEndId", u"RE_2030_ä/1"_qs);
    // The refused id fails both the order's XML and the whole message's XML.
    EXPECT_TRUE(ErrorOf([&] { order->XML(); }).contains("end-to-end id"));
    EXPECT_TRUE(ErrorOf([&] { message->XML(); }).contains("end-to-end id"));
}

// Optional parts of which no character is in the SEPA set are left out rather than written as
// empty elements, so the document stays valid.
TEST(SepaMessageTest, OptionalTextsWithoutSepaCharactersAreLeftOut)
{
    REMITRA_REQUIRE_TESTDATA(TSepaSchema::RelativeDir());
    // For each version, the optional ultimate names hold no SEPA character, and the document must
    // leave them out yet still validate.
    for (const QString descriptor : {"pain.001.001.03", "pain.008.003.02", "pain.008.001.02"})
    {
        SCOPED_TRACE(descriptor.toStdString());
        std::shared_ptr<IBACSepaMessage1> message = MakeSepaMessage(descriptor, 1);
        const std::shared_ptr<IBACSepaOrder> order = message->Orders()->Item(0);
        order->SetValue("/UltmtDbtr/Nm", u"李明"_qs);
        order->SetValue("/UltmtCdtr/Nm", u"♥♥"_qs);
        // The amendment indicator is set with no details given, and the details element must not
        // appear.
        order->SetValue("/DrctDbtTx/MndtRltdInf/AmdmntInd", "true");
        message->SetValue("/*/PmtInf/UltmtDbtr/Nm", u"Ωμέγα"_qs);
        message->SetValue("/*/PmtInf/UltmtCdtr/Nm", u"Ωμέγα"_qs);
        message->Complete();
        const QString xml = message->XML();
        EXPECT_FALSE(xml.contains("Ultmt"));
        EXPECT_FALSE(xml.contains("AmdmntInfDtls"));
        EXPECT_EQ("", TSepaSchema::Validate(xml.toUtf8(), descriptor).toStdString());
    }
}

TEST(SepaMessageTest, SavingToAnUnwritablePlaceRaisesAndLeavesNoFile)
{
    QTemporaryDir dir;
    std::shared_ptr<IBACSepaMessage1> message = MakeSepaMessage("pain.001.001.03", 1);
    const QString path = dir.filePath("missing/folder/out.xml");
    // The missing folder is not created, the error names the path, and no file remains.
    EXPECT_TRUE(ErrorOf([&] { message->SaveToFile(path); }).contains(path));
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(
        ErrorOf([&] { message->LoadFromFile(dir.filePath("none.xml")); }).contains("none.xml"));
    // An empty path gives the German "keine Datei" message rather than a file error.
    EXPECT_TRUE(ErrorOf([&] { message->LoadFromFile(""); }).contains("keine Datei"));
}
} // namespace
