#include "files/export/TExportSEPAManager.h"

#include "core/cmdline/TExitCode.h"
#include "files/export/EExportException.h"
#include "files/export/TZIPExport.h"
#include "files/sepa/TSEPAStreamFile.h"
#include "tests/files/sepa/SEPATestRecords.h"
#include "tests/platform/bac/sepa/SepaSchema.h"
#include "tests/support/PrintQString.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <zip.h>

namespace
{
struct TWrittenFileBytes
{
    explicit TWrittenFileBytes(const QString& pPath)
    {
        QFile file(pPath);
        if (file.open(QIODevice::ReadOnly))
            bytes = file.readAll();
    }
    QByteArray bytes;
};

// Writes a debit file of pCount bookings with the given sequence and returns its path.
QString WriteDebitFile(const QString& pName, TMandateType pSequence, int pCount, int pFirstId)
{
    QList<int> invalid;
    TSEPAStreamFile file(std::make_shared<TTestOwnAccount>(ss00100303, "COBADEFFXXX"), pCount);
    file.SetTransactionType(btDebit);
    file.SetAsDebit(true);
    file.SetSequenceType(pSequence);
    file.SetInvalidIDList(&invalid);
    file.SetDate(QDate::currentDate().addDays(10));
    file.SetPmtInfId(pName);
    file.SetPath(TTestEnvironment::Home() + "/" + pName + ".xml");
    file.Start();
    const TMandateType mandateType = pSequence == mtOneOff ? mtOneOff : mtRecurrent;
    for (int i = 0; i < pCount; ++i)
        file.NextOrder(TTestBooking(
            pFirstId + i, 1000 + 7 * i, "BYLADEM1001",
            std::make_shared<TTestMandate>(QStringLiteral("M-%1").arg(pFirstId + i), mandateType)));
    file.Finish();
    return file.Path();
}

QString Text(const QDomDocument& pDocument, const QString& pPath)
{
    QDomElement element = pDocument.documentElement();
    for (const QString& step : pPath.split('/'))
        element = element.firstChildElement(step);
    return element.text();
}

TEST(ExportSEPAManagerTest, JoinedDebitFileKeepsEveryBlockAndSumsTheHeader)
{
    REMITRA_REQUIRE_TESTDATA(TSepaSchema::RelativeDir());
    const QStringList files{WriteDebitFile("einzel", mtOneOff, 2, 1),
                            WriteDebitFile("erst", mtFirst, 3, 10),
                            WriteDebitFile("folge", mtRecurrent, 1, 20)};
    const QByteArray joined = TExportSEPAManager::JoinSEPAFiles(files);

    EXPECT_TRUE(joined.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Document"));
    EXPECT_EQ("", TSepaSchema::Validate(joined, "pain.008.003.02"));
    QDomDocument document;
    ASSERT_TRUE(document.setContent(joined));
    EXPECT_EQ("6", Text(document, "CstmrDrctDbtInitn/GrpHdr/NbOfTxs"));
    // (10.00 + 10.07) + (10.00 + 10.07 + 10.14) + 10.00
    EXPECT_EQ("60.28", Text(document, "CstmrDrctDbtInitn/GrpHdr/CtrlSum"));
    const QDomNodeList blocks = document.elementsByTagName("PmtInf");
    ASSERT_EQ(3, blocks.size());
    const QStringList expected{"2", "3", "1"};
    const QStringList sequences{"OOFF", "FRST", "RCUR"};
    for (int i = 0; i < 3; ++i)
    {
        const QDomElement block = blocks.at(i).toElement();
        EXPECT_EQ(expected.at(i), block.firstChildElement("NbOfTxs").text()) << i;
        EXPECT_EQ(sequences.at(i), block.elementsByTagName("SeqTp").at(0).toElement().text());
        EXPECT_EQ(expected.at(i).toInt(), block.elementsByTagName("DrctDbtTxInf").size());
    }
}

TEST(ExportSEPAManagerTest, JoinRefusesAFileThatIsNoSEPADocument)
{
    const QString other = TTestEnvironment::Home() + "/other.xml";
    TExportSEPAManager::WriteFileComplete(other, "<Document><Other/></Document>");
    EXPECT_THROW(TExportSEPAManager::JoinSEPAFiles({other}), EExportException);
}

TEST(ExportSEPAManagerTest, NamesOfTargetAndLog)
{
    const QString resolved = TExportSEPAManager::ResolveRandom("/x/a%random%b%RANDOM%.xml");
    EXPECT_FALSE(resolved.contains('%'));
    EXPECT_TRUE(resolved.startsWith("/x/a") && resolved.endsWith(".xml"));
    EXPECT_EQ("/x/Datei_LOG.xlsx",
              TExportSEPAManager::GetLogFileNameForExport("/x/Datei.2030 (Einzel).xml"));
}

TEST(ExportSEPAManagerTest, ZipOpensWithThePasswordAndHoldsTheFiles)
{
    const QString first = TTestEnvironment::Home() + "/a.xml";
    const QString second = TTestEnvironment::Home() + "/b.xml";
    TExportSEPAManager::WriteFileComplete(first, "<a/>");
    TExportSEPAManager::WriteFileComplete(second, "<b/>");
    const QString archive = TTestEnvironment::Home() + "/set.zip";
    ASSERT_TRUE(TZIPExport::ZipMultipleSEPAFiles({first, second}, archive, "geheim"));

    int error = 0;
    zip_t* zip = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &error);
    ASSERT_NE(nullptr, zip);
    EXPECT_EQ(2, zip_get_num_entries(zip, 0));
    EXPECT_EQ(nullptr, zip_fopen(zip, "a.xml", 0)) << "readable without the password";
    zip_file_t* entry = zip_fopen_encrypted(zip, "a.xml", 0, "geheim");
    ASSERT_NE(nullptr, entry);
    char buffer[16] = {};
    EXPECT_EQ(4, zip_fread(entry, buffer, sizeof(buffer)));
    EXPECT_EQ(QByteArray("<a/>"), QByteArray(buffer, 4));
    zip_fclose(entry);
    zip_close(zip);

    ASSERT_TRUE(TZIPExport::ZipDTAOrSingleSEPAFile(first, "geheim"));
    EXPECT_TRUE(QFileInfo::exists(TTestEnvironment::Home() + "/a.zip"));
    EXPECT_FALSE(QFileInfo::exists(first));
    EXPECT_FALSE(TZIPExport::ZipDTAOrSingleSEPAFile(first, "geheim"));
}
} // namespace

namespace
{
class ExportSEPAManagerSaveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fFolder = TTestEnvironment::Home() + "/" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name();
        ASSERT_TRUE(QDir().mkpath(fFolder));
    }

    TExportSEPAManager MakeManager(bool pDebit, const QString& pPath)
    {
        TExportSEPAManager manager(std::make_shared<TTestOwnAccount>(ss00100303, "COBADEFFXXX"));
        manager.SetAsDebit(pDebit);
        manager.SetExecutionDate(QDate::currentDate().addDays(10));
        manager.SetPath(pPath);
        manager.SetMarkAsProcessedHandler([this, pPath](const QList<int>& pIds) {
            // The file must be complete in its place before anything is marked.
            fFileExistedWhenMarked = QFileInfo::exists(pPath);
            fMarked += pIds;
            ++fMarkCalls;
        });
        return manager;
    }

    // Two one-off, two first and one recurrent debit.
    static TExportSEPAManager::TBookingList Debits()
    {
        auto used = std::make_shared<TTestMandate>("M-USED", mtRecurrent);
        used->SetFirstDateForTest(EncodeDate(2029, 1, 2));
        return {std::make_shared<TTestBooking>(1, 100, "BYLADEM1001",
                                               std::make_shared<TTestMandate>("M-1", mtOneOff)),
                std::make_shared<TTestBooking>(2, 200, "BYLADEM1001",
                                               std::make_shared<TTestMandate>("M-2", mtOneOff)),
                std::make_shared<TTestBooking>(3, 300, "BYLADEM1001",
                                               std::make_shared<TTestMandate>("M-3", mtRecurrent)),
                std::make_shared<TTestBooking>(4, 400, "BYLADEM1001",
                                               std::make_shared<TTestMandate>("M-4", mtRecurrent)),
                std::make_shared<TTestBooking>(5, 500, "BYLADEM1001", used)};
    }

    QString fFolder;
    QList<int> fMarked;
    int fMarkCalls = 0;
    bool fFileExistedWhenMarked = false;
};

TEST_F(ExportSEPAManagerSaveTest, JoinedDebitsAreOneValidFileMarkedAfterWriting)
{
    REMITRA_REQUIRE_TESTDATA(TSepaSchema::RelativeDir());
    const QString path = fFolder + "/Lastschriften.xml";
    TExportSEPAManager manager = MakeManager(true, path);
    manager.SaveFiles(Debits());

    EXPECT_EQ(QStringList{path}, manager.ExportPathList());
    EXPECT_EQ(1, fMarkCalls);
    EXPECT_TRUE(fFileExistedWhenMarked);
    EXPECT_EQ((QList<int>{1, 2, 3, 4, 5}), fMarked);
    EXPECT_EQ(Currency::FromCents(1500), manager.ControlSum());
    const TWrittenFileBytes written(path);
    EXPECT_EQ("", TSepaSchema::Validate(written.bytes, "pain.008.003.02"));
    QDomDocument document;
    ASSERT_TRUE(document.setContent(written.bytes));
    EXPECT_EQ("5", Text(document, "CstmrDrctDbtInitn/GrpHdr/NbOfTxs"));
    EXPECT_EQ(3, document.elementsByTagName("PmtInf").size());
}

TEST_F(ExportSEPAManagerSaveTest, SplitDebitsAreThreeFilesNamedBySequence)
{
    REMITRA_REQUIRE_TESTDATA(TSepaSchema::RelativeDir());
    TExportSEPAManager manager = MakeManager(true, fFolder + "/Lastschriften.xml");
    manager.SetUseTempFileNames(false);
    manager.SaveFiles(Debits());

    const QStringList expected{fFolder + "/Lastschriften (Einzel).xml",
                               fFolder + "/Lastschriften (Erst).xml",
                               fFolder + "/Lastschriften (Folge).xml"};
    EXPECT_EQ(expected, manager.ExportPathList());
    const QStringList sequences{"OOFF", "FRST", "RCUR"};
    for (int i = 0; i < 3; ++i)
    {
        const TWrittenFileBytes written(expected.at(i));
        EXPECT_EQ("", TSepaSchema::Validate(written.bytes, "pain.008.003.02")) << i;
        EXPECT_TRUE(written.bytes.contains("<SeqTp>" + sequences.at(i).toUtf8() + "</SeqTp>"));
    }
    EXPECT_EQ(1, fMarkCalls);
}

TEST_F(ExportSEPAManagerSaveTest, InvalidBookingIsListedAndTheRestIsWritten)
{
    const QString path = fFolder + "/Ueberweisungen.xml";
    TExportSEPAManager manager = MakeManager(false, path);
    auto broken = std::make_shared<TTestBooking>(9, 100, "BYLADEM1001");
    std::dynamic_pointer_cast<TTestAccount>(broken->GetOtherAccount())->SetInvalidForTest();
    try
    {
        manager.SaveFiles({std::make_shared<TTestBooking>(8, 100, "BYLADEM1001"), broken});
        FAIL() << "no error for an invalid booking";
    }
    catch (const EExportPredictableException& e)
    {
        EXPECT_EQ("Eine oder mehrere Buchungen sind ungültig und werden nicht verarbeitet.",
                  e.Message());
    }
    EXPECT_EQ(402, TExitCode::Get());
    TExitCode::Set(0);
    EXPECT_EQ(QList<int>{9}, manager.InvalidIDList());
    EXPECT_EQ(QList<int>{8}, fMarked);
    EXPECT_TRUE(fFileExistedWhenMarked);
}

TEST_F(ExportSEPAManagerSaveTest, FailedWriteMarksNothingAndLeavesNoFile)
{
    const QString blocker = fFolder + "/blocker";
    TExportSEPAManager::WriteFileComplete(blocker, "x");
    TExportSEPAManager manager = MakeManager(false, blocker + "/out.xml");
    EXPECT_THROW(manager.SaveFile({std::make_shared<TTestBooking>(1, 100, "BYLADEM1001")}),
                 EExportPredictableException);
    EXPECT_EQ(0, fMarkCalls);
    EXPECT_EQ(QStringList{"blocker"}, QDir(fFolder).entryList(QDir::Files));
}

TEST_F(ExportSEPAManagerSaveTest, NoOpenBookingsEndsWith401)
{
    TExportSEPAManager manager = MakeManager(false, fFolder + "/out.xml");
    EXPECT_THROW(manager.SaveFile({}), EExportPredictableException);
    EXPECT_EQ(401, TExitCode::Get());
    TExitCode::Set(0);
}
} // namespace
