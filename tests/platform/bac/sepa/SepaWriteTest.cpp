/*
 * Writes SEPA documents for a table of transfer and direct debit pain versions, schemes and
 * sequence types, then checks each against its XSD and reads it back. WriteCases builds the
 * parameter table, and BuildMessage fills a message from one case and calls Complete(). The test
 * saves the message and validates the bytes with TSepaSchema. It then requires printable ASCII and
 * round-trips the file through LoadFromFile and SaveToFile, expecting identical output.
 */
#include "platform/bac/CoBACAccount.h"
#include "platform/bac/CoBACSepaMessage.h"
#include "platform/bac/IBACSepaOrder.h"
#include "platform/bac/IBACSepaOrders.h"
#include "platform/bac/TBACSegment.h"
#include "tests/platform/bac/sepa/SepaSchema.h"
#include "tests/support/TestEnvironment.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>


#include <gtest/gtest.h>

namespace
{
// One document to write: a pain version, a kind and the debit scheme and sequence type.
struct TWriteCase
{
    std::string fName;
    QString fDescriptor;
    bool fDebit;
    QString fInstrument; // debits: CORE, COR1, B2B
    QString fSequence;   // debits: OOFF, FRST, RCUR, FNAL
    int fOrders;
    bool fWithoutBic; // counter-parties without BIC (where the version allows)
};

void PrintTo(const TWriteCase& pCase, std::ostream* pStream)
{
    *pStream << pCase.fName;
}

// Builds 48 cases. There are ten transfers: a single order and a three-order batch per version,
// plus a two-order case without BIC where fBicOptional is set. There are 38 debits, all with two
// orders: pain.008.002.02 gets CORE and B2B in all four sequences. The two versions with fCOR1
// also get COR1 and one RCUR case without BIC per scheme, 15 cases each.
std::vector<TWriteCase> WriteCases()
{
    std::vector<TWriteCase> cases;
    const struct
    {
        const char* fDescriptor;
        const char* fName;
        bool fBicOptional;
    } transfers[] = {{"pain.001.001.02", "p00100102", false},
                     {"pain.001.002.03", "p00100203", false},
                     {"pain.001.003.03", "p00100303", true},
                     {"pain.001.001.03", "p00100103", true}};
    for (const auto& version : transfers)
    {
        // Yields names such as p00100303_transfer_batch, or p00800302_COR1_FRST for debits.
        const std::string base = std::string(version.fName) + "_transfer";
        cases.push_back({base + "_single", version.fDescriptor, false, {}, {}, 1, false});
        cases.push_back({base + "_batch", version.fDescriptor, false, {}, {}, 3, false});
        if (version.fBicOptional)
            cases.push_back({base + "_nobic", version.fDescriptor, false, {}, {}, 2, true});
    }
    const struct
    {
        const char* fDescriptor;
        const char* fName;
        bool fCOR1;
    } debits[] = {{"pain.008.002.02", "p00800202", false},
                  {"pain.008.003.02", "p00800302", true},
                  {"pain.008.001.02", "p00800102", true}};
    for (const auto& version : debits)
        for (const char* instrument : {"CORE", "COR1", "B2B"})
        {
            if (QLatin1String(instrument) == QLatin1String("COR1") && !version.fCOR1)
                continue;
            for (const char* sequence : {"OOFF", "FRST", "RCUR", "FNAL"})
                cases.push_back({std::string(version.fName) + "_" + instrument + "_" + sequence,
                                 version.fDescriptor, true, instrument, sequence, 2, false});
            // fCOR1 also decides the cases without BIC, so pain.008.002.02 has none.
            if (version.fCOR1)
                cases.push_back({std::string(version.fName) + "_" + instrument + "_nobic",
                                 version.fDescriptor, true, instrument, "RCUR", 2, true});
        }
    return cases;
}

// One order gives the single variant of a segment, more orders the batch one. A debit that is
// neither B2B nor COR1 falls through to HKDSE or HKDME. Every debit case here has two orders, so
// debits always get the batch variant.
QString SegmentFor(const TWriteCase& pCase)
{
    const bool single = pCase.fOrders == 1;
    if (!pCase.fDebit)
        return single ? "HKCCS" : "HKCCM";
    if (pCase.fInstrument == u"B2B")
        return single ? "HKBSE" : "HKBME";
    if (pCase.fInstrument == u"COR1")
        return single ? "HKDSC" : "HKDMC";
    return single ? "HKDSE" : "HKDME";
}

// Builds the message the way the program's SEPA writer drives the banking component.
std::shared_ptr<IBACSepaMessage1> BuildMessage(const TWriteCase& pCase)
{
    std::shared_ptr<IBACSepaMessage1> message = CoBACSepaMessage::Create();
    message->SetDescriptor(pCase.fDescriptor);
    message->SetSegment(TBACSegment::Create(SegmentFor(pCase)));
    std::shared_ptr<IBACAccount1> own = CoBACAccount::Create();
    own->SetIBAN("DE89370400440532013000");
    own->SetBIC("COBADEFFXXX");
    own->SetName1(u"Müller & Söhne GmbH"_qs);
    message->SetInitiatorAccount(own);
    const QString root = pCase.fDebit ? "/CstmrDrctDbtInitn" : "/CstmrCdtTrfInitn";
    // Scheme and sequence type are set only for debits, below the debit root.
    if (pCase.fDebit)
    {
        message->SetValue(root + "/PmtInf/PmtTpInf/LclInstrm/Cd", pCase.fInstrument);
        message->SetValue(root + "/PmtInf/PmtTpInf/SeqTp", pCase.fSequence);
    }
    message->SetValue("/*/GrpHdr/MsgId", "MSG-2030-0001");
    message->SetValue("/*/GrpHdr/CreDtTm", "2030-01-10T08:15:00");
    for (int i = 0; i < pCase.fOrders; ++i)
    {
        std::shared_ptr<IBACSepaOrder> order = message->Orders()->Add();
        std::shared_ptr<IBACAccount1> other = CoBACAccount::Create();
        // Even orders get an IBAN written with blanks and odd orders a compact one, so a batch
        // feeds both forms to the writer.
        other->SetIBAN(i % 2 ? "DE02120300000000202051" : "DE02 1001 0010 0006 8201 01");
        other->SetBIC(pCase.fWithoutBic ? QString() : "BYLADEM1001");
        // The names and the purpose contain umlauts, a dash, angle brackets, quotes, &, a line
        // break and €. The byte check in the test requires the writer to replace all of these.
        other->SetName1(u"Zoë Ålström-Weiß"_qs);
        other->SetName2(QString("Nr. %1").arg(i + 1));
        order->SetOtherAccount(other);
        // With three orders the amounts are 123.45, 124.45 and 125.45; the read-back check uses
        // the last one.
        order->SetAmount(Currency::FromCents(12345 + 100 * i));
        order->SetCurrencyCode("EUR");
        order->SetPurpose(u"Rechnung 4711 – Grüße <an> \"alle\" & jeden\n€ 5"_qs);
        order->SetValue("/PmtId/EndToEndId", QString("E2E-%1").arg(i + 1));
        // Only the first transfer order gets a purpose code, so batches mix orders with and
        // without one.
        if (!pCase.fDebit && i == 0)
            order->SetValue("/Purp/Cd", "SALA");
        if (pCase.fDebit)
        {
            order->SetValue("/DrctDbtTx/MndtRltdInf/MndtId", QString("MANDATE-%1").arg(i + 1));
            order->SetValue("/DrctDbtTx/MndtRltdInf/DtOfSgntr", "2029-12-01");
            order->SetValue("/DrctDbtTx/CdtrSchmeId/Id/PrvtId/Othr/Id", "DE98ZZZ09999999999");
            order->SetValue("/DrctDbtTx/CdtrSchmeId/Id/PrvtId/Othr/SchmeNm/Prtry", "SEPA");
            order->SetValue("/DrctDbtTx/MndtRltdInf/AmdmntInd", "false");
        }
    }
    message->SetExecutionDate(QDate(2030, 1, 15));
    message->SetValue(root + "/PmtInf/PmtInfId", "PMT-2030-0001");
    // Batch booking is set only when there are several orders.
    if (pCase.fOrders > 1)
        message->SetValue(root + "/PmtInf/BtchBookg", "true");
    // The own bank's BIC goes to the creditor agent for debits and to the debtor agent for
    // transfers.
    message->SetValue("/*/PmtInf/" + QString(pCase.fDebit ? "Cdtr" : "Dbtr") + "Agt/FinInstnId/BIC",
                      "COBADEFFXXX");
    message->Complete();
    return message;
}

QByteArray ReadAll(const QString& pPath)
{
    QFile file(pPath);
    // An unreadable file gives an empty array, which then fails the prolog check in the test.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class SepaWriteTest : public ::testing::TestWithParam<TWriteCase>
{
protected:
    // gtest creates a new fixture for each case, so every case writes into its own temporary
    // directory.
    QTemporaryDir fDir;
};

TEST_P(SepaWriteTest, WritesSchemaValidDocumentThatReadsBackTheSame)
{
    REMITRA_REQUIRE_TESTDATA(TSepaSchema::RelativeDir());
    const TWriteCase& param = GetParam();
    const std::shared_ptr<IBACSepaMessage1> message = BuildMessage(param);
    const QString path = fDir.filePath("out.xml");
    message->SaveToFile(path);
    const QByteArray written = ReadAll(path);

    EXPECT_TRUE(written.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"))
        << written.left(60).toStdString();
    EXPECT_TRUE(written.endsWith("</Document>"));
    EXPECT_EQ("", TSepaSchema::Validate(written, param.fDescriptor).toStdString());
    // Only the SEPA character set (and the line breaks of the layout) reaches the file.
    for (char c : written)
        ASSERT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7f))
            << "byte " << int(static_cast<unsigned char>(c)) << " written";
    // The saved file must hold exactly the message's in-memory XML.
    EXPECT_EQ(written, message->XML().toUtf8());

    // Read back: the orders, then written again byte for byte.
    std::shared_ptr<IBACSepaMessage1> reread = CoBACSepaMessage::Create();
    reread->LoadFromFile(path);
    EXPECT_EQ(param.fDescriptor, reread->Descriptor());
    ASSERT_EQ(param.fOrders, reread->Orders()->Count());
    EXPECT_EQ(QDate(2030, 1, 15), reread->ExecutionDate());
    // With three orders this expects 12545 cents for the last order read back.
    EXPECT_EQ(Currency::FromCents(12345 + 100 * (param.fOrders - 1)),
              reread->Orders()->Item(param.fOrders - 1)->Amount());
    // The group header's transaction count must equal the number of orders.
    EXPECT_EQ(QString::number(param.fOrders), reread->GetValue("/*/GrpHdr/NbOfTxs"));
    const QString secondPath = fDir.filePath("again.xml");
    reread->SaveToFile(secondPath);
    // Saving the reread message must reproduce the first file byte for byte, which relies on text
    // cleaning being stable.
    EXPECT_EQ(written.toStdString(), ReadAll(secondPath).toStdString());
}

// Each case's fName becomes its gtest name.
INSTANTIATE_TEST_SUITE_P(Versions, SepaWriteTest, ::testing::ValuesIn(WriteCases()),
                         [](const ::testing::TestParamInfo<TWriteCase>& pInfo) {
                             return pInfo.param.fName;
                         });
} // namespace
