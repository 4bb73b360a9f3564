/*
 * Tests the SEPA stream writer. Each test configures a TSEPAStreamFile with an own account, a
 * booking type, an invalid-id list, a date and a path, then calls Start, NextOrder for each
 * booking and Finish, and inspects the XML that was written. ReadWritten loads the output as bytes
 * and as a DOM, and ExpectCountsMatchTransactions checks NbOfTxs and CtrlSum against the
 * transactions actually present. The parameterised suites cover the pain versions listed with
 * their sequence types, purpose codes, payment-information ids and the cleaning of free text.
 * Other tests check the exit codes and the files left behind on empty, invalid or unwritable
 * output, and some call static helpers of TSEPAXMLFile and TXMLModifier directly.
 */
#include "files/sepa/TSEPAStreamFile.h"

#include "core/cmdline/TExitCode.h"
#include "core/rtl/DateTime.h"
#include "files/import/TImportErrors.h"
#include "files/sepa/ESEPAException.h"
#include "files/sepa/TXMLModifier.h"
#include "platform/bac/IBACSepaMessage1.h"
#include "tests/files/sepa/SEPATestRecords.h"
#include "tests/payments/rules/WorkingDaysAhead.h"
#include "tests/platform/bac/sepa/SepaSchema.h"
#include "tests/support/PrintQString.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace
{
// The raw bytes are used for exact text checks and schema validation; the document is used for
// structural checks.
struct TWrittenFile
{
    QByteArray bytes;
    QDomDocument document;
};

TWrittenFile ReadWritten(const QString& pPath)
{
    TWrittenFile written;
    QFile file(pPath);
    // A file that cannot be opened leaves the bytes empty, so setContent fails and the document
    // stays null; the checks that follow then fail inside the test rather than in this helper.
    if (file.open(QIODevice::ReadOnly))
        written.bytes = file.readAll();
    written.document.setContent(written.bytes);
    return written;
}

QString FirstText(const QDomElement& pParent, const QString& pName)
{
    return pParent.firstChildElement(pName).text();
}

// The group header and every payment-information block must describe the transactions that
// are in the file; a field the version lacks is skipped.
void ExpectCountsMatchTransactions(const QDomDocument& pDocument, const QString& pTransactionName)
{
    // The single child of Document is the message element that holds GrpHdr and the PmtInf blocks.
    const QDomElement root = pDocument.documentElement().firstChildElement();
    const QDomElement header = root.firstChildElement(QStringLiteral("GrpHdr"));
    int total = 0;
    Currency totalSum;
    for (QDomElement block = root.firstChildElement(QStringLiteral("PmtInf")); !block.isNull();
         block = block.nextSiblingElement(QStringLiteral("PmtInf")))
    {
        int count = 0;
        Currency sum;
        for (QDomElement tx = block.firstChildElement(pTransactionName); !tx.isNull();
             tx = tx.nextSiblingElement(pTransactionName))
        {
            ++count;
            // InstdAmt is used when present; otherwise the first Amt element is used, so amounts
            // are summed even where a version names them differently.
            const QDomElement amount =
                tx.elementsByTagName(QStringLiteral("InstdAmt")).isEmpty()
                    ? tx.elementsByTagName(QStringLiteral("Amt")).at(0).toElement()
                    : tx.elementsByTagName(QStringLiteral("InstdAmt")).at(0).toElement();
            // The amount text is read as a double and then turned into Currency, so "12.50" adds
            // 1250 cents.
            sum += Currency::FromDouble(amount.text().toDouble());
        }
        // Both per-block fields are optional in some versions; when one is absent its check is
        // skipped.
        if (!block.firstChildElement(QStringLiteral("NbOfTxs")).isNull())
        {
            EXPECT_EQ(QString::number(count), FirstText(block, QStringLiteral("NbOfTxs")));
        }
        if (!block.firstChildElement(QStringLiteral("CtrlSum")).isNull())
        {
            // The comparison is made as text through the writer's own AmountText, so the number
            // format is checked as well as the value.
            EXPECT_EQ(TSEPAXMLFile::AmountText(sum), FirstText(block, QStringLiteral("CtrlSum")));
        }
        total += count;
        totalSum += sum;
    }
    // The header's NbOfTxs is always checked; its CtrlSum is checked only when present.
    EXPECT_EQ(QString::number(total), FirstText(header, QStringLiteral("NbOfTxs")));
    if (!header.firstChildElement(QStringLiteral("CtrlSum")).isNull())
    {
        EXPECT_EQ(TSEPAXMLFile::AmountText(totalSum), FirstText(header, QStringLiteral("CtrlSum")));
    }
}

struct TVersionCase
{
    const char* name;
    TBookingType type;
    TSEPAStandard version;
    TMandateType sequence;
    const char* descriptor;
    const char* sequenceText; // expected SeqTp, empty for transfers
};

// Lets gtest print a case by its name rather than as raw struct bytes.
void PrintTo(const TVersionCase& pCase, std::ostream* pStream)
{
    *pStream << pCase.name;
}

class SEPAStreamFileVersionTest : public ::testing::TestWithParam<TVersionCase>
{
};

TEST_P(SEPAStreamFileVersionTest, WritesSchemaValidFileWithMatchingCounts)
{
    // Skips the test when the schema data is not available.
    REMITRA_REQUIRE_TESTDATA(TSepaSchema::RelativeDir());
    const TVersionCase& c = GetParam();
    const bool debit = c.type == btDebit;
    auto account = std::make_shared<TTestOwnAccount>(c.version, QStringLiteral("COBADEFFXXX"));
    TDatasetIDList invalid;
    // The row count is given up front and matches the four bookings below.
    TSEPAStreamFile file(account, 4);
    file.SetTransactionType(c.type);
    file.SetAsDebit(debit);
    file.SetSequenceType(c.sequence);
    file.SetInvalidIDList(&invalid);
    // The execution date is ten working days ahead.
    file.SetDate(WorkingDaysAhead(10));
    file.SetPath(TTestEnvironment::Home() + QStringLiteral("/out.xml"));

    // Only a recurrent sequence uses recurrent mandates; first and one-off sequences use one-off
    // mandates.
    const TMandateType mandateType = c.sequence == mtRecurrent ? mtRecurrent : mtOneOff;
    // Amounts are in cents: 1250 + 99 + 100000 + 5 = 101354, the control sum expected below. The
    // second booking has no end-to-end id, and the third gives it in lower case.
    const QList<std::shared_ptr<TTestBooking>> bookings{
        std::make_shared<TTestBooking>(11, 1250, QStringLiteral("BYLADEM1001"),
                                       std::make_shared<TTestMandate>("M-1", mandateType),
                                       QStringLiteral("E2E-11")),
        std::make_shared<TTestBooking>(12, 99, QStringLiteral("BYLADEM1001"),
                                       std::make_shared<TTestMandate>("M-2", mandateType)),
        std::make_shared<TTestBooking>(13, 100000, QStringLiteral("BYLADEM1001"),
                                       std::make_shared<TTestMandate>("M-3", mandateType),
                                       QStringLiteral("notProvided")),
        std::make_shared<TTestBooking>(14, 5, QStringLiteral("BYLADEM1001"),
                                       std::make_shared<TTestMandate>("M-4", mandateType)),
    };
    file.Start();
    for (const auto& booking : bookings)
        file.NextOrder(*booking);
    file.Finish();

    // No booking is rejected in any version.
    EXPECT_TRUE(invalid.isEmpty());
    EXPECT_EQ(4, file.TransactionsCount());
    EXPECT_EQ(Currency::FromCents(101354), file.ControlSum());
    EXPECT_EQ(c.descriptor, file.Message()->Descriptor());
    const TWrittenFile written = ReadWritten(file.Path());
    // The XML declaration must be followed directly by the Document element, with nothing between
    // them.
    EXPECT_TRUE(written.bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Document"))
        << written.bytes.left(80).toStdString();
    EXPECT_TRUE(written.bytes.trimmed().endsWith("</Document>"));
    // Validate returns an empty string when the bytes match the schema of the descriptor.
    EXPECT_EQ("", TSepaSchema::Validate(written.bytes, c.descriptor));
    const QString transactionName = debit ? "DrctDbtTxInf" : "CdtTrfTxInf";
    ExpectCountsMatchTransactions(written.document, transactionName);

    const QDomNodeList ids = written.document.elementsByTagName("EndToEndId");
    ASSERT_EQ(4, ids.size());
    EXPECT_EQ("E2E-11", ids.at(0).toElement().text());
    // The booking without an id must get NOTPROVIDED and not "E2E-11" carried over from the
    // booking before it.
    EXPECT_EQ("NOTPROVIDED", ids.at(1).toElement().text()) << "the id of the booking before";
    // The lower-case "notProvided" given for the third booking is written in upper case.
    EXPECT_EQ("NOTPROVIDED", ids.at(2).toElement().text());
    if (debit)
    {
        // Only the first SeqTp is checked; all four bookings share one sequence type.
        EXPECT_EQ(c.sequenceText,
                  written.document.elementsByTagName("SeqTp").at(0).toElement().text());
    }
}

// The standard decides the descriptor for both kinds: ss001X03, for example, writes
// pain.001.002.03 for transfers and pain.008.002.02 for debits.
INSTANTIATE_TEST_SUITE_P(
    Versions, SEPAStreamFileVersionTest,
    ::testing::Values(
        TVersionCase{"Transfer_001_001_02", btTransfer, ss001X02, mtOneOff, "pain.001.001.02", ""},
        TVersionCase{"Transfer_001_002_03", btTransfer, ss001X03, mtOneOff, "pain.001.002.03", ""},
        TVersionCase{"Transfer_001_003_03", btTransfer, ss00100303, mtOneOff, "pain.001.003.03",
                     ""},
        TVersionCase{"Transfer_001_001_03", btTransfer, ss00100103, mtOneOff, "pain.001.001.03",
                     ""},
        TVersionCase{"OneOff_008_002_02", btDebit, ss001X03, mtOneOff, "pain.008.002.02", "OOFF"},
        TVersionCase{"First_008_002_02", btDebit, ss001X03, mtFirst, "pain.008.002.02", "FRST"},
        TVersionCase{"Recurrent_008_002_02", btDebit, ss001X03, mtRecurrent, "pain.008.002.02",
                     "RCUR"},
        TVersionCase{"OneOff_008_003_02", btDebit, ss00100303, mtOneOff, "pain.008.003.02", "OOFF"},
        TVersionCase{"First_008_003_02", btDebit, ss00100303, mtFirst, "pain.008.003.02", "FRST"},
        TVersionCase{"Recurrent_008_003_02", btDebit, ss00100303, mtRecurrent, "pain.008.003.02",
                     "RCUR"},
        TVersionCase{"OneOff_008_001_02", btDebit, ss00100103, mtOneOff, "pain.008.001.02", "OOFF"},
        // Version 3.0 of the German rules has no first debits: they go out as one-off debits.
        TVersionCase{"First_008_001_02", btDebit, ss00100103, mtFirst, "pain.008.001.02", "OOFF"},
        TVersionCase{"Recurrent_008_001_02", btDebit, ss00100103, mtRecurrent, "pain.008.001.02",
                     "RCUR"}),
    [](const ::testing::TestParamInfo<TVersionCase>& pInfo) { return pInfo.param.name; });

class SEPAStreamFileTest : public ::testing::Test
{
protected:
    // With the default standard, transfers are written as pain.001.001.03 and debits as
    // pain.008.001.02. The file is named after the running test, so no two tests share an output
    // file.
    std::unique_ptr<TSEPAStreamFile> MakeFile(TBookingType pType, int pRows,
                                              TSEPAStandard pVersion = ss00100103)
    {
        auto file = std::make_unique<TSEPAStreamFile>(
            std::make_shared<TTestOwnAccount>(pVersion, QStringLiteral("COBADEFFXXX")), pRows);
        file->SetTransactionType(pType);
        file->SetAsDebit(pType == btDebit);
        file->SetInvalidIDList(&fInvalid);
        file->SetDate(WorkingDaysAhead(10));
        // One file per test: the temporary HOME lives as long as the test program.
        file->SetPath(TTestEnvironment::Home() + QStringLiteral("/") +
                      ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                      QStringLiteral(".xml"));
        return file;
    }

    // Filled by the writer with the dataset ids it rejects. It is a fixture member, so it outlives
    // the file that holds a pointer to it.
    TDatasetIDList fInvalid;
};

TEST_F(SEPAStreamFileTest, OneOffMandateUsedTwiceIsInvalidRecurringIsNot)
{
    std::unique_ptr<TSEPAStreamFile> file = MakeFile(btDebit, 4);
    TImportErrors faults;
    file->SetInvalidFaults(&faults);
    const auto oneOff = std::make_shared<TTestMandate>("M-ONCE", mtOneOff);
    const auto recurring = std::make_shared<TTestMandate>("M-RCUR", mtRecurrent);
    file->Start();
    file->NextOrder(TTestBooking(1, 100, "BYLADEM1001", oneOff));
    // The second use of the one-off mandate is rejected; both uses of the recurring mandate are
    // accepted.
    file->NextOrder(TTestBooking(2, 100, "BYLADEM1001", oneOff));
    file->NextOrder(TTestBooking(3, 100, "BYLADEM1001", recurring));
    file->NextOrder(TTestBooking(4, 100, "BYLADEM1001", recurring));
    file->Finish();
    EXPECT_EQ(TDatasetIDList{2}, fInvalid);
    ASSERT_EQ(1, faults.Count());
    // The row recorded is 2, that of the rejected second order, whose id is also 2.
    EXPECT_EQ(2, faults.At(0).Row);
    EXPECT_EQ(TErrors{deMandateUsedSingle}, faults.At(0).Errors);
    // Three of the four orders reach the file, and the counts in the file must agree with those
    // three.
    EXPECT_EQ(3, file->TransactionsCount());
    ExpectCountsMatchTransactions(ReadWritten(file->Path()).document, "DrctDbtTxInf");
}

// The written IBANs read back as every written order's IBAN in order, also past the first piece
// kept in memory.
TEST_F(SEPAStreamFileTest, WrittenIBANsReadBackInOrderAcrossPieces)
{
    // 3100 orders × 22 bytes = 68200 bytes, more than 65536.
    constexpr int cOrders = 3100; // 22 bytes each, more than a piece of 64 KiB holds
    std::unique_ptr<TSEPAStreamFile> file = MakeFile(btTransfer, cOrders);
    file->Start();
    for (int i = 1; i <= cOrders; ++i)
        file->NextOrder(TTestBooking(i, 100, "BYLADEM1001"));
    QByteArray joined;
    // ReadAll passes the pieces in order to the callback and returns false if reading fails.
    ASSERT_TRUE(file->ConcatIban().ReadAll([&](QByteArrayView pPiece) { joined += pPiece; }));
    // Each order adds the same 22-character IBAN, so the expected text is that IBAN repeated once
    // per order.
    EXPECT_EQ(QByteArray("DE02120300000000202051").repeated(cOrders), joined);
}

// Orders of two dates taken in turns lie between each other in the temporary copy, one
// transaction per run: each date's block holds its own orders in the order they were taken, also
// across the chunks in which the copy is read and written (some megabytes here).
TEST_F(SEPAStreamFileTest, OrdersOfDatesTakenInTurnsKeepTheirBlockAndOrder)
{
    constexpr int cOrders = 6000;
    const QList<QDate> days{WorkingDaysAhead(10), WorkingDaysAhead(11)};
    std::unique_ptr<TSEPAStreamFile> file = MakeFile(btTransfer, cOrders);
    file->Start();
    QMap<QString, QStringList> taken;
    for (int i = 1; i <= cOrders; ++i)
    {
        // Now and then two in a row of the same date.
        const QDate& day = days.at((i / 3 + i) % 2);
        TTestBooking booking(i, 100 + i, "BYLADEM1001");
        booking.SetExecutionDateForTest(QDateToDateTime(day));
        file->NextOrder(booking);
        // Keyed by ISO date, the same text as ReqdExctnDt, and filled with the purpose each
        // booking is expected to carry.
        taken[day.toString(Qt::ISODate)] << QStringLiteral("Beitrag %1").arg(i);
    }
    file->Finish();

    const TWrittenFile written = ReadWritten(file->Path());
    const QDomElement root = written.document.documentElement().firstChildElement();
    QMap<QString, QStringList> blocks;
    for (QDomElement block = root.firstChildElement(QStringLiteral("PmtInf")); !block.isNull();
         block = block.nextSiblingElement(QStringLiteral("PmtInf")))
    {
        // Keyed by execution date; two blocks with the same date would add to one list, which the
        // comparison would then catch.
        QStringList& purposes = blocks[FirstText(block, QStringLiteral("ReqdExctnDt"))];
        for (QDomElement tx = block.firstChildElement(QStringLiteral("CdtTrfTxInf"));
             !tx.isNull(); tx = tx.nextSiblingElement(QStringLiteral("CdtTrfTxInf")))
            purposes << tx.elementsByTagName(QStringLiteral("Ustrd")).at(0).toElement().text();
    }
    // The maps are equal only if the same dates appear and each date's purposes are in the order
    // they were taken.
    EXPECT_EQ(taken, blocks);
    ExpectCountsMatchTransactions(written.document, "CdtTrfTxInf");
}

TEST_F(SEPAStreamFileTest, DebitWithoutMandateIsInvalid)
{
    std::unique_ptr<TSEPAStreamFile> file = MakeFile(btDebit, 2);
    file->Start();
    TImportErrors faults;
    file->SetInvalidFaults(&faults);
    // The first booking has no mandate, so it is rejected with a missing-mandate-reference fault;
    // the second is written.
    file->NextOrder(TTestBooking(7, 100, "BYLADEM1001"));
    file->NextOrder(
        TTestBooking(8, 100, "BYLADEM1001", std::make_shared<TTestMandate>("M", mtOneOff)));
    file->Finish();
    EXPECT_EQ(TDatasetIDList{7}, fInvalid);
    ASSERT_EQ(1, faults.Count());
    EXPECT_EQ(TErrors{deMandateReference}, faults.At(0).Errors);
}

TEST_F(SEPAStreamFileTest, EmptyBICGivesWhatTheVersionAllows)
{
    REMITRA_REQUIRE_TESTDATA(TSepaSchema::RelativeDir());
    {
        std::unique_ptr<TSEPAStreamFile> file = MakeFile(btDebit, 1);
        file->Start();
        // A debit with an empty BIC gets NOTPROVIDED as the debtor agent, which the schema
        // accepts.
        file->NextOrder(TTestBooking(1, 100, "", std::make_shared<TTestMandate>("M", mtOneOff)));
        file->Finish();
        const TWrittenFile written = ReadWritten(file->Path());
        EXPECT_TRUE(written.bytes.contains(
            "<DbtrAgt><FinInstnId><Othr><Id>NOTPROVIDED</Id></Othr></FinInstnId></DbtrAgt>"));
        EXPECT_EQ("", TSepaSchema::Validate(written.bytes, "pain.008.001.02"));
    }
    {
        std::unique_ptr<TSEPAStreamFile> file = MakeFile(btTransfer, 1);
        file->Start();
        file->NextOrder(TTestBooking(1, 100, ""));
        file->Finish();
        const TWrittenFile written = ReadWritten(file->Path());
        // A transfer with an empty BIC leaves out the creditor agent entirely.
        EXPECT_FALSE(written.bytes.contains("<CdtrAgt>"));
        EXPECT_EQ("", TSepaSchema::Validate(written.bytes, "pain.001.001.03"));
    }
}

TEST_F(SEPAStreamFileTest, NoOpenBookingsEndsWith401)
{
    std::unique_ptr<TSEPAStreamFile> file = MakeFile(btTransfer, 0);
    // With zero rows, Start throws and sets exit code 401.
    EXPECT_THROW(file->Start(), ESEPAPredictableException);
    EXPECT_EQ(401, TExitCode::Get());
    // The exit code is process-wide, so it is reset for the tests that follow.
    TExitCode::Set(0);
}

TEST_F(SEPAStreamFileTest, AllInvalidEndsWith403AndNoFile)
{
    std::unique_ptr<TSEPAStreamFile> file = MakeFile(btDebit, 2);
    file->Start();
    file->NextOrder(TTestBooking(1, 100, "BYLADEM1001"));
    // With two rows, the second invalid order leaves no valid one: NextOrder throws at that point,
    // before Finish is reached, and sets 403.
    EXPECT_THROW(file->NextOrder(TTestBooking(2, 100, "BYLADEM1001")), ESEPAPredictableException);
    EXPECT_EQ(403, TExitCode::Get());
    TExitCode::Set(0);
    EXPECT_EQ((TDatasetIDList{1, 2}), fInvalid);
    // No output file is created when every order is invalid.
    EXPECT_FALSE(QFileInfo::exists(file->Path()));
}

TEST_F(SEPAStreamFileTest, DebitWithoutCreditorIdentifierIsRefused)
{
    auto account = std::make_shared<TTestOwnAccount>(ss00100103, QStringLiteral("COBADEFFXXX"));
    // An empty creditor id makes Start of a debit file throw.
    account->SetCreditorIDForTest(QString());
    TSEPAStreamFile file(account, 1);
    file.SetTransactionType(btDebit);
    file.SetInvalidIDList(&fInvalid);
    EXPECT_THROW(file.Start(), ESEPAPredictableException);
}

TEST_F(SEPAStreamFileTest, UnwritableTargetLeavesNoFile)
{
    // A plain file where the folder should be: refused even for a privileged user, unlike a
    // read-only folder.
    const QString blocker = TTestEnvironment::Home() + QStringLiteral("/blocker");
    {
        QFile file(blocker);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    std::unique_ptr<TSEPAStreamFile> file = MakeFile(btTransfer, 1);
    file->SetPath(blocker + QStringLiteral("/out.xml"));
    // Start and NextOrder run outside the try block, so they must succeed; the error is expected
    // from Finish.
    file->Start();
    file->NextOrder(TTestBooking(1, 100, "BYLADEM1001"));
    try
    {
        file->Finish();
        FAIL() << "no error for an unwritable target";
    }
    catch (const ESEPAPredictableException& e)
    {
        EXPECT_TRUE(e.Message().contains("Bitte überprüfen Sie ihr Zielverzeichnis"))
            << e.Message().toStdString();
    }
}

// A file-size limit stands in for a full disk: a write fails part-way with EFBIG. Whether the disk
// fills while the transactions are collected (they are written beside the thread that makes them)
// or while the file itself is written, the error names the file that could not be written, the old
// file stays and no partial one is left.
struct TFullDiskCase
{
    // Used as the parameter name of the test case.
    const char* Name;
    int Orders;
    // The bytes a file may have; the transactions of the orders fit in it, the whole file not.
    rlim_t Limit;
    // When true, the limit is set before the orders are taken; otherwise only before Finish.
    bool FullBeforeOrders;
    // Whether the message names the target path or the temporary file.
    bool TargetNamed;
};

class SEPAStreamFileFullDiskTest : public SEPAStreamFileTest,
                                   public ::testing::WithParamInterface<TFullDiskCase>
{
};

TEST_P(SEPAStreamFileFullDiskTest, KeepsTheOldFileAndLeavesNoPartialOne)
{
    const TFullDiskCase& c = GetParam();
    const QString path = TTestEnvironment::Home() + QStringLiteral("/full/out.xml");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        // The old content is checked after the failed write to show that the file was kept.
        old.write("old");
    }
    std::unique_ptr<TSEPAStreamFile> file = MakeFile(btTransfer, c.Orders);
    file->SetPath(path);
    file->Start();
    rlimit previous{};
    ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &previous));
    // With SIGXFSZ ignored, a write past the limit fails with EFBIG instead of ending the test
    // process.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered; the hard limit stays, so the old soft limit can be set back
    // afterwards.
    const auto fill = [&previous, &c] {
        rlimit small = previous;
        small.rlim_cur = c.Limit;
        return setrlimit(RLIMIT_FSIZE, &small) == 0;
    };
    QString message;
    try
    {
        if (c.FullBeforeOrders)
        {
            ASSERT_TRUE(fill());
        }
        for (int i = 0; i < c.Orders; ++i)
            file->NextOrder(TTestBooking(i + 1, 100 + i, "BYLADEM1001"));
        if (!c.FullBeforeOrders)
        {
            ASSERT_TRUE(fill());
        }
        file->Finish();
    }
    catch (const ESEPAPredictableException& e)
    {
        message = e.Message();
    }
    // Restored before any checks, so the checks and later tests can write normally.
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);
    // When the disk fills while writing, the message begins with "Pfad: " and the target path;
    // when it fills while collecting, it names the temporary file, whose name contains
    // "remitra-sepa-".
    if (c.TargetNamed)
        EXPECT_TRUE(message.startsWith("Pfad: " + path)) << message.toStdString();
    else
        EXPECT_TRUE(message.startsWith("Pfad: ") && message.contains("remitra-sepa-"))
            << message.toStdString();
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ("old", old.readAll());
    // Only out.xml is left in the folder, so neither a partial file nor the temporary file remains
    // beside it.
    EXPECT_EQ(QStringList{"out.xml"}, QDir(QFileInfo(path).path()).entryList(QDir::Files));
}

// Eight orders fit in 3000 bytes but the whole file does not; 600 orders run into a 4096-byte
// limit set before they are collected.
INSTANTIATE_TEST_SUITE_P(
    Cases, SEPAStreamFileFullDiskTest,
    ::testing::Values(TFullDiskCase{"WhileTheFileIsWritten", 8, 3000, false, true},
                      TFullDiskCase{"WhileTheTransactionsAreCollected", 600, 4096, true, false}),
    [](const auto& pInfo) { return std::string(pInfo.param.Name); });

// Salary and capital-forming payments differ from plain transfers only by their purpose code,
// which the versions from the second generation on carry; the one order the writer reuses must
// not hand a code on to the plain transfer after it.
struct TPurposeCodeCase
{
    const char* name;
    TSEPAStandard version;
    const char* descriptor;
    QStringList codes; // of a salary, a transfer and a capital-forming payment, in that order
};

class SEPAStreamFilePurposeCodeTest : public ::testing::TestWithParam<TPurposeCodeCase>
{
};

TEST_P(SEPAStreamFilePurposeCodeTest, SalaryAndCapitalFormingCarryTheirCode)
{
    REMITRA_REQUIRE_TESTDATA(TSepaSchema::RelativeDir());
    const TPurposeCodeCase& c = GetParam();
    TDatasetIDList invalid;
    TSEPAStreamFile file(
        std::make_shared<TTestOwnAccount>(c.version, QStringLiteral("COBADEFFXXX")), 3);
    file.SetInvalidIDList(&invalid);
    file.SetPath(TTestEnvironment::Home() + QStringLiteral("/purpose-") + c.name +
                 QStringLiteral(".xml"));
    file.Start();
    for (const TBookingType type : {btSalary, btTransfer, btCapitalForming})
    {
        // The id is the type's value plus one, so each of the three orders gets its own id.
        TTestBooking booking(int(type) + 1, 1000, QStringLiteral("BYLADEM1001"));
        // The booking type is set on each order; the file's own transaction type is left at its
        // default.
        booking.SetBookingTypeForTest(type);
        file.NextOrder(booking);
    }
    file.Finish();

    const TWrittenFile written = ReadWritten(file.Path());
    EXPECT_EQ("", TSepaSchema::Validate(written.bytes, c.descriptor));
    QStringList codes;
    const QDomNodeList transactions = written.document.elementsByTagName("CdtTrfTxInf");
    for (int i = 0; i < transactions.size(); ++i)
        codes << transactions.at(i).firstChildElement("Purp").firstChildElement("Cd").text();
    EXPECT_EQ(c.codes, codes);
}

INSTANTIATE_TEST_SUITE_P(
    Versions, SEPAStreamFilePurposeCodeTest,
    ::testing::Values(
        TPurposeCodeCase{"FirstGenerationHasNone", ss001X02, "pain.001.001.02", {"", "", ""}},
        TPurposeCodeCase{"German_001_002_03", ss001X03, "pain.001.002.03", {"SALA", "", "CBFF"}},
        TPurposeCodeCase{"German_001_003_03", ss00100303, "pain.001.003.03", {"SALA", "", "CBFF"}},
        TPurposeCodeCase{
            "International_001_001_03", ss00100103, "pain.001.001.03", {"SALA", "", "CBFF"}}),
    [](const ::testing::TestParamInfo<TPurposeCodeCase>& pInfo) { return pInfo.param.name; });

// The payment-information id is repaired as every SEPA identifier is, then kept to the 30
// characters the writer allows.
struct TPmtInfIdCase
{
    const char* name;
    const char* given;
    const char* kept;
};

class SEPAPmtInfIdTest : public ::testing::TestWithParam<TPmtInfIdCase>
{
};

TEST_P(SEPAPmtInfIdTest, IsNormalisedThenCut)
{
    TSEPAStreamFile file(std::make_shared<TTestOwnAccount>(ss00100103, "COBADEFFXXX"), 1);
    file.SetPmtInfId(QString::fromUtf8(GetParam().given));
    // The getter returns the stored value after SetPmtInfId has repaired and shortened it.
    EXPECT_EQ(QString::fromUtf8(GetParam().kept), file.PmtInfId());
}

// The long case has 34 characters, and only its first 30 are kept.
INSTANTIATE_TEST_SUITE_P(
    Ids, SEPAPmtInfIdTest,
    ::testing::Values(TPmtInfIdCase{"Plain", "Beitraege-2027", "Beitraege-2027"},
                      TPmtInfIdCase{"LeadingSlashRemoved", "/Beitraege", "Beitraege"},
                      TPmtInfIdCase{"DoubleSlashRepaired", "Lauf//2027", "Lauf/2027"},
                      TPmtInfIdCase{"LongCutTo30", "ABCDEFGHIJ0123456789abcdefghij-XYZ",
                                    "ABCDEFGHIJ0123456789abcdefghij"},
                      TPmtInfIdCase{"Empty", "", ""}),
    [](const ::testing::TestParamInfo<TPmtInfIdCase>& pInfo) { return pInfo.param.name; });

// An account abroad whose bank needs no BIC: the ordering agent is the one the version allows
// for it, not a BIC left over in the message.
TEST(SEPAOwnAgentTest, AccountWithoutBICGetsTheAgentTheVersionAllows)
{
    REMITRA_REQUIRE_TESTDATA(TSepaSchema::RelativeDir());
    auto account = std::make_shared<TTestOwnAccount>(ss00100103, QString());
    account->SetIBANForTest(QStringLiteral("AT611904300234573201"));
    TDatasetIDList invalid;
    TSEPAStreamFile file(account, 1);
    file.SetInvalidIDList(&invalid);
    file.SetPath(TTestEnvironment::Home() + QStringLiteral("/own-agent.xml"));
    file.Start();
    file.NextOrder(TTestBooking(1, 100, QStringLiteral("BYLADEM1001")));
    file.Finish();
    const TWrittenFile written = ReadWritten(file.Path());
    // The ordering account has no BIC, so the debtor agent must be NOTPROVIDED.
    EXPECT_TRUE(written.bytes.contains(
        "<DbtrAgt><FinInstnId><Othr><Id>NOTPROVIDED</Id></Othr></FinInstnId></DbtrAgt>"))
        << written.bytes.toStdString();
    EXPECT_EQ("", TSepaSchema::Validate(written.bytes, "pain.001.001.03"));
}

struct TCleanCase
{
    const char* name;
    const char* text;
    int maxLength;
    const char* expected;
};

class ReplaceOrRemoveInvalidCharsTest : public ::testing::TestWithParam<TCleanCase>
{
};

TEST_P(ReplaceOrRemoveInvalidCharsTest, Cleans)
{
    EXPECT_EQ(QString::fromUtf8(GetParam().expected),
              TSEPAXMLFile::ReplaceOrRemoveInvalidChars(QString::fromUtf8(GetParam().text),
                                                        GetParam().maxLength));
}

// "Müller & Söhne" spelled out is "MUELLER + SOEHNE", 16 characters. With a limit of 12, the
// shorter form is used instead, with Ü as U and the & dropped: 13 characters. As NotCut shows, the
// limit is not enforced by cutting the text.
INSTANTIATE_TEST_SUITE_P(
    Texts, ReplaceOrRemoveInvalidCharsTest,
    ::testing::Values(TCleanCase{"SpelledOut", "Müller & Söhne", 70, "MUELLER + SOEHNE"},
                      TCleanCase{"ShortenedWhenTooLong", "Müller & Söhne", 12, "MULLER  SOHNE"},
                      TCleanCase{"SharpS", "Straße", 70, "STRASSE"},
                      TCleanCase{"DropsOutsideCharacterSet", "a*b#c€", 70, "ABC"},
                      TCleanCase{"NotCut", "abcdef", 3, "ABCDEF"},
                      TCleanCase{"AsciiMixedCase", "Mitglied 17 e.V.", 70, "MITGLIED 17 E.V."},
                      TCleanCase{"AlreadyUpperCase", "VEREIN (ALT)", 70, "VEREIN (ALT)"}),
    [](const ::testing::TestParamInfo<TCleanCase>& pInfo) { return pInfo.param.name; });

// A Turkish or Azerbaijani desktop would make "i" the dotted capital, which the SEPA character
// set drops: the name must keep its letter whatever the user's language.
TEST(ReplaceOrRemoveInvalidCharsLocaleTest, LetterIKeptUnderEveryLanguage)
{
    // Holds the default locale in force before the loop, so it can be set back afterwards.
    const QLocale previous;
    for (const QLocale::Language language :
         {QLocale::German, QLocale::Turkish, QLocale::Azerbaijani})
    {
        QLocale::setDefault(QLocale(language));
        EXPECT_EQ(TSEPAXMLFile::ReplaceOrRemoveInvalidChars(QStringLiteral("istanbul"), 70),
                  QStringLiteral("ISTANBUL"))
            << QLocale::languageToString(language).toStdString();
        EXPECT_EQ(TSEPAXMLFile::ReplaceOrRemoveInvalidChars(QStringLiteral("Müller, Trier"), 70),
                  QStringLiteral("MUELLER, TRIER"))
            << QLocale::languageToString(language).toStdString();
    }
    // Reached after every language, because the EXPECT checks in the loop do not leave the test.
    QLocale::setDefault(previous);
}

TEST(SEPADescriptorTest, VersionIndexAndBankSet)
{
    TSEPAStandards none;
    // The version index 0 for a transfer gives pain.001.001.02. Index 3 gives an empty descriptor
    // for either kind with an empty bank set, while a debit at index 0 and a transfer at index 4
    // throw.
    EXPECT_EQ("pain.001.001.02", TSEPAXMLFile::GetSepaDescriptor(btTransfer, 0, none));
    EXPECT_EQ("", TSEPAXMLFile::GetSepaDescriptor(btTransfer, 3, none));
    EXPECT_EQ("", TSEPAXMLFile::GetSepaDescriptor(btDebit, 3, none));
    EXPECT_THROW(TSEPAXMLFile::GetSepaDescriptor(btDebit, 0, none), ESEPAPredictableException);
    EXPECT_THROW(TSEPAXMLFile::GetSepaDescriptor(btTransfer, 4, none), ESEPAPredictableException);
    // Descriptors are matched without regard to case; one outside pain.001 and pain.008 throws.
    EXPECT_EQ(ss00800102, TSEPAXMLFile::FormatOfDescriptor("PAIN.008.001.02"));
    EXPECT_EQ(ss001X03, TSEPAXMLFile::FormatOfDescriptor("pain.001.002.03"));
    EXPECT_THROW(TSEPAXMLFile::FormatOfDescriptor("pain.002.001.03"), ESEPAException);
}

TEST(XMLModifierTest, MissingPathLeavesDocumentUnchanged)
{
    const QString xml = "<Document><A><B>1</B></A><A><B>2</B></A></Document>";
    TXMLModifier modifier(xml);
    // A path that does not exist returns false and leaves the XML as it was.
    EXPECT_FALSE(modifier.SetValue("/Document/A/C", "x"));
    EXPECT_EQ(xml, modifier.XML().trimmed());
    // Returns the number of elements changed: both A elements get B set to 9.
    EXPECT_EQ(2, modifier.SetValueInEvery("Document/A", "B", "9"));
    EXPECT_EQ("<Document><A><B>9</B></A><A><B>9</B></A></Document>", modifier.XML().trimmed());
}
} // namespace
