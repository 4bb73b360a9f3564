/*
 * Checks that a value written by a slash path lands in the right element of a SEPA message or of
 * its first order, and that the same path, or a second one, reads it back. Each TPathCase gives a
 * pain version, the path to write, the value and the text expected back. An empty expectation
 * means the version has no such element; for message paths the written XML must then stay
 * unchanged. Two plain tests cover values that must raise EOleException, and order setters that
 * must fill the same elements their paths name.
 */
#include "core/errors/Exceptions.h"
#include "platform/bac/IBACSepaOrder.h"
#include "platform/bac/IBACSepaOrders.h"
#include "tests/platform/bac/sepa/SepaTestMessages.h"


#include <gtest/gtest.h>

namespace
{
// A value set by path on a message (or on its first order) and read back by the same path or
// by pReadPath; pExpected empty: the version has no such element and nothing changes.
struct TPathCase
{
    // Becomes the gtest case name through the instantiation's name generator, so it may hold only
    // letters, digits and underscores.
    std::string fName;
    QString fDescriptor;
    bool fOnOrder;
    QString fPath;
    QString fValue;
    QString fExpected;
    QString fReadPath; // empty: fPath
};

// gtest prints a failing parameter through this overload, so the report shows the case name rather
// than the struct's raw bytes.
void PrintTo(const TPathCase& pCase, std::ostream* pStream)
{
    *pStream << pCase.fName;
}

class SepaPathTest : public ::testing::TestWithParam<TPathCase>
{
};

TEST_P(SepaPathTest, SetsAndReadsBackByPath)
{
    const TPathCase& param = GetParam();
    std::shared_ptr<IBACSepaMessage1> message = MakeSepaMessage(param.fDescriptor, 1);
    const QString readPath = param.fReadPath.isEmpty() ? param.fPath : param.fReadPath;
    if (param.fOnOrder)
    {
        std::shared_ptr<IBACSepaOrder> order = message->Orders()->Item(0);
        order->SetValue(param.fPath, param.fValue);
        EXPECT_EQ(param.fExpected, order->GetValue(readPath));
    }
    else
    {
        // Taken before the write, so that an ignored path can be shown to leave the document
        // unchanged character for character.
        const QString before = message->XML();
        message->SetValue(param.fPath, param.fValue);
        EXPECT_EQ(param.fExpected, message->GetValue(readPath));
        // Only message cases check the whole document; order cases with an empty expectation
        // (PurposeCodeNotIn1002, UnknownPath) compare only the value read back.
        if (param.fExpected.isEmpty())
        {
            EXPECT_EQ(before, message->XML());
        }
    }
}

// Read-back text is normalised: 1234.5 comes back as 1234.50 and 17.5 as 17.50, and
// 2029-01-31+01:00 loses its zone. DebtorAgentMustBeBicIn00200202 writes Othr/Id but reads BIC,
// which still holds BYLADEM1001, because that version keeps the agent as a BIC.
INSTANTIATE_TEST_SUITE_P(
    Paths, SepaPathTest,
    ::testing::Values(
        TPathCase{
            "RootByStar", "pain.001.003.03", false, "/*/GrpHdr/InitgPty/Nm", "Neu", "Neu", {}},
        TPathCase{"RootByName", "pain.001.003.03", false, "/CstmrCdtTrfInitn/PmtInf/PmtInfId",
                  "PI-1", "PI-1", "/*/PmtInf/PmtInfId"},
        TPathCase{"OldRootByName", "pain.001.001.02", false, "/pain.001.001.02/PmtInf/PmtInfId",
                  "PI-2", "PI-2", "/*/PmtInf/PmtInfId"},
        TPathCase{"OtherRootIgnored",
                  "pain.001.001.02",
                  false,
                  "/CstmrCdtTrfInitn/PmtInf/PmtInfId",
                  "PI-3",
                  "",
                  {}},
        TPathCase{"DebitRootOnTransferIgnored",
                  "pain.001.001.03",
                  false,
                  "/CstmrDrctDbtInitn/PmtInf/PmtInfId",
                  "PI-4",
                  "",
                  {}},
        TPathCase{"BatchBookingNotIn1002",
                  "pain.001.001.02",
                  false,
                  "/pain.001.001.02/PmtInf/BtchBookg",
                  "true",
                  "",
                  {}},
        TPathCase{"BatchBooking",
                  "pain.008.003.02",
                  false,
                  "/CstmrDrctDbtInitn/PmtInf/BtchBookg",
                  "false",
                  "false",
                  {}},
        TPathCase{"ControlSum",
                  "pain.001.001.03",
                  false,
                  "/CstmrCdtTrfInitn/PmtInf/CtrlSum",
                  "1234.5",
                  "1234.50",
                  {}},
        TPathCase{"LocalInstrument",
                  "pain.008.001.02",
                  false,
                  "/CstmrDrctDbtInitn/PmtInf/PmtTpInf/LclInstrm/Cd",
                  "COR1",
                  "COR1",
                  {}},
        TPathCase{"OwnAgentNotProvided",
                  "pain.001.001.03",
                  false,
                  "/*/PmtInf/DbtrAgt/FinInstnId/Othr/Id",
                  "NOTPROVIDED",
                  "NOTPROVIDED",
                  {}},
        TPathCase{"AgentBic",
                  "pain.008.003.02",
                  false,
                  "/*/PmtInf/CdtrAgt/FinInstnId/BIC",
                  "BYLADEM1001",
                  "BYLADEM1001",
                  {}},
        TPathCase{"FirstTransactionThroughDocument", "pain.001.001.03", false,
                  "/*/PmtInf/CdtTrfTxInf/PmtId/EndToEndId", "E-1", "E-1",
                  "/CstmrCdtTrfInitn/PmtInf/CdtTrfTxInf/PmtId/EndToEndId"},
        TPathCase{"PurposeCode", "pain.001.001.03", true, "/Purp/Cd", "SALA", "SALA", {}},
        TPathCase{"PurposeCodeNotIn1002", "pain.001.001.02", true, "/Purp/Cd", "SALA", "", {}},
        TPathCase{"Amount", "pain.008.002.02", true, "/InstdAmt", "17.5", "17.50", {}},
        TPathCase{"SignatureDate",
                  "pain.008.002.02",
                  true,
                  "/DrctDbtTx/MndtRltdInf/DtOfSgntr",
                  "2029-01-31",
                  "2029-01-31",
                  {}},
        TPathCase{"SignatureDateWithZone",
                  "pain.008.002.02",
                  true,
                  "/DrctDbtTx/MndtRltdInf/DtOfSgntr",
                  "2029-01-31+01:00",
                  "2029-01-31",
                  {}},
        TPathCase{"SignatureDateLeapDay",
                  "pain.008.001.02",
                  true,
                  "/DrctDbtTx/MndtRltdInf/DtOfSgntr",
                  "2028-02-29",
                  "2028-02-29",
                  {}},
        TPathCase{"SchemeNameFollowsCreditorId",
                  "pain.008.003.02",
                  true,
                  "/DrctDbtTx/CdtrSchmeId/Id/PrvtId/Othr/SchmeNm/Prtry",
                  "SEPA",
                  "SEPA",
                  {}},
        TPathCase{"DebtorAgentNotProvided",
                  "pain.008.001.02",
                  true,
                  "/DbtrAgt/FinInstnId/Othr/Id",
                  "NOTPROVIDED",
                  "NOTPROVIDED",
                  {}},
        TPathCase{"DebtorAgentMustBeBicIn00200202", "pain.008.002.02", true,
                  "/DbtrAgt/FinInstnId/Othr/Id", "NOTPROVIDED", "BYLADEM1001",
                  "/DbtrAgt/FinInstnId/BIC"},
        TPathCase{"UnknownPath", "pain.001.001.03", true, "/Foo/Bar", "x", "", {}}),
    [](const ::testing::TestParamInfo<TPathCase>& pInfo) { return pInfo.param.fName; });

// A value that cannot stand in its element raises instead of writing an invalid file.
TEST(SepaPathTest, BadValuesRaise)
{
    std::shared_ptr<IBACSepaMessage1> message = MakeSepaMessage("pain.008.003.02", 1);
    std::shared_ptr<IBACSepaOrder> order = message->Orders()->Item(0);
    // Each line must raise: a dotted date, 2029-02-29 (2029 is no leap year), month 13, a comma
    // amount, a non-boolean, a negative count and an empty collection date.
    EXPECT_THROW(order->SetValue("/DrctDbtTx/MndtRltdInf/DtOfSgntr", "31.01.2029"), EOleException);
    EXPECT_THROW(order->SetValue("/DrctDbtTx/MndtRltdInf/DtOfSgntr", "2029-02-29"), EOleException);
    EXPECT_THROW(order->SetValue("/DrctDbtTx/MndtRltdInf/DtOfSgntr", "2029-13-01"), EOleException);
    EXPECT_THROW(order->SetValue("/InstdAmt", "1,50"), EOleException);
    EXPECT_THROW(message->SetValue("/*/PmtInf/BtchBookg", "ja"), EOleException);
    EXPECT_THROW(message->SetValue("/*/GrpHdr/NbOfTxs", "-1"), EOleException);
    EXPECT_THROW(message->SetValue("/*/PmtInf/ReqdColltnDt", ""), EOleException);
    // None of the refused writes touched the element, so the signature date still holds the value
    // MakeSepaMessage gave it.
    EXPECT_EQ("2029-06-30", order->GetValue("/DrctDbtTx/MndtRltdInf/DtOfSgntr"));
}
// What a file sets for every order without a path lands where the path would put it; a transfer
// has no mandate, and a date the schema cannot hold raises like its text would.
TEST(SepaPathTest, OrderSettersMatchTheirPaths)
{
    std::shared_ptr<IBACSepaMessage1> debits = MakeSepaMessage("pain.008.003.02", 1);
    std::shared_ptr<IBACSepaOrder> debit = debits->Orders()->Item(0);
    // The setters are checked against their paths, so that a file which sets every order this way
    // fills the same elements as one that sets them by path.
    debit->SetEndToEndId("E-77");
    debit->SetMandate("M-77", QDate(2024, 2, 29));
    EXPECT_EQ("E-77", debit->GetValue("/PmtId/EndToEndId"));
    EXPECT_EQ("M-77", debit->GetValue("/DrctDbtTx/MndtRltdInf/MndtId"));
    EXPECT_EQ("2024-02-29", debit->GetValue("/DrctDbtTx/MndtRltdInf/DtOfSgntr"));
    // An invalid QDate raises, and the date written by the previous call survives.
    EXPECT_THROW(debit->SetMandate("M-78", QDate()), EOleException);
    EXPECT_EQ("2024-02-29", debit->GetValue("/DrctDbtTx/MndtRltdInf/DtOfSgntr"));

    std::shared_ptr<IBACSepaMessage1> transfers = MakeSepaMessage("pain.001.001.03", 1);
    std::shared_ptr<IBACSepaOrder> transfer = transfers->Orders()->Item(0);
    // A transfer has no mandate element, so SetMandate must leave the whole XML as it was rather
    // than raise.
    const QString before = transfers->XML();
    transfer->SetMandate("M-79", QDate(2024, 3, 1));
    EXPECT_EQ(before, transfers->XML());
}
} // namespace
