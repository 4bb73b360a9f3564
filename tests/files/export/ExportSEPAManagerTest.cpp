/*
 * Tests for the SEPA export manager and the ZIP export, all working in the test home directory.
 * Debit files written through TSEPAStreamFile are joined by WriteJoinedSEPAFile, and the join is
 * compared byte for byte with one built through QDomDocument. The join is then checked against the
 * schema, for its header totals and for its block order. Further tests cover the refusal of a
 * non-SEPA file, the naming helpers, and how packing into a ZIP treats passwords, failed entries
 * and the plain files. Several tests reuse the names a.xml and set.zip.
 */
#include "files/export/TExportSEPAManager.h"

#include "files/export/EExportException.h"
#include "files/export/TZIPExport.h"
#include "files/sepa/TSEPAStreamFile.h"
#include "files/sepa/TXMLModifier.h"
#include "tests/files/sepa/SEPATestRecords.h"
#include "tests/payments/rules/WorkingDaysAhead.h"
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
    // Reads the whole file at once; if it cannot be opened, bytes stays empty, so a comparison
    // fails instead of crashing.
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
    TDatasetIDList invalid;
    TSEPAStreamFile file(std::make_shared<TTestOwnAccount>(ss00100303, "COBADEFFXXX"), pCount);
    file.SetTransactionType(btDebit);
    file.SetAsDebit(true);
    file.SetSequenceType(pSequence);
    file.SetInvalidIDList(&invalid);
    // The due date lies ten working days ahead, so the file does not depend on the day the test
    // runs.
    file.SetDate(WorkingDaysAhead(10));
    file.SetPmtInfId(pName);
    file.SetPath(TTestEnvironment::Home() + "/" + pName + ".xml");
    // The calls go Start, one NextOrder per booking, then Finish, and the path is read only after
    // Finish.
    file.Start();
    // A one-off file gets one-off mandates. Both the first and the recurrent sequence get
    // recurrent mandates, so an mtFirst file still carries mtRecurrent mandates.
    const TMandateType mandateType = pSequence == mtOneOff ? mtOneOff : mtRecurrent;
    // Booking ids run from pFirstId, and the amounts step by 7: with i = 0, 1, 2 they are 1000,
    // 1007, 1014, which the joined test reads as 10.00, 10.07, 10.14.
    for (int i = 0; i < pCount; ++i)
        file.NextOrder(TTestBooking(
            pFirstId + i, 1000 + 7 * i, "BYLADEM1001",
            std::make_shared<TTestMandate>(QStringLiteral("M-%1").arg(pFirstId + i), mandateType)));
    file.Finish();
    return file.Path();
}

// Walks the path one first-child element name at a time from the document element. A step that is
// missing yields a null element and empty text, so a wrong path shows up as "".
QString Text(const QDomDocument& pDocument, const QString& pPath)
{
    QDomElement element = pDocument.documentElement();
    for (const QString& step : pPath.split('/'))
        element = element.firstChildElement(step);
    return element.text();
}

// The join as it was made through the document structure before it was streamed: every file
// parsed, the blocks of the later ones moved behind those of the first, the header's totals set
// and the whole written again. The streamed join must give its bytes.
QByteArray DocumentJoin(const QStringList& pFiles)
{
    // On a read or parse failure it records a non-fatal test failure naming the path and returns
    // an empty document.
    const auto load = [](const QString& pPath) {
        QFile file(pPath);
        QDomDocument document;
        if (!file.open(QIODevice::ReadOnly) || !document.setContent(file.readAll()))
            ADD_FAILURE() << pPath.toStdString();
        return document;
    };
    QDomDocument joined = load(pFiles.first());
    // The first child of Document, such as CstmrDrctDbtInitn, holds both the header and the
    // blocks.
    QDomElement root = joined.documentElement().firstChildElement();
    QDomElement header = root.firstChildElement("GrpHdr");
    // This is the insertion point; it moves forward with each insert so the blocks keep the order
    // of the files.
    QDomElement lastBlock = root.lastChildElement("PmtInf");
    qint64 count = 0;
    qint64 cents = 0;
    // The totals are summed over every file, the first one included, while blocks are copied only
    // from the later ones.
    for (qsizetype i = 0; i < pFiles.size(); ++i)
    {
        const QDomDocument document = i == 0 ? joined : load(pFiles.at(i));
        const QDomElement otherRoot = document.documentElement().firstChildElement();
        const QDomElement otherHeader = otherRoot.firstChildElement("GrpHdr");
        count += otherHeader.firstChildElement("NbOfTxs").text().toLongLong();
        // The sum is taken in whole cents and rounded, so double error cannot build up: "20.07"
        // becomes 2007.
        cents += qRound64(otherHeader.firstChildElement("CtrlSum").text().toDouble() * 100);
        if (i == 0)
            continue;
        // Each block is imported deeply into the joined document before it is inserted, because a
        // node from another document cannot be placed there directly.
        for (QDomElement block = otherRoot.firstChildElement("PmtInf"); !block.isNull();
             block = block.nextSiblingElement("PmtInf"))
            lastBlock = root.insertAfter(joined.importNode(block, true), lastBlock).toElement();
    }
    // All children are removed so the old total is replaced, not appended to.
    const auto setText = [&joined](QDomElement pElement, const QString& pValue) {
        while (!pElement.firstChild().isNull())
            pElement.removeChild(pElement.firstChild());
        pElement.appendChild(joined.createTextNode(pValue));
    };
    setText(header.firstChildElement("NbOfTxs"), QString::number(count));
    setText(header.firstChildElement("CtrlSum"),
            TSEPAXMLFile::AmountText(Currency::FromCents(cents)));
    // toString(-1) writes without indentation, and a single fixed declaration is put in front with
    // no line break.
    return ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>" +
            TXMLModifier::RemoveXMLTag(joined.toString(-1)))
        .toUtf8();
}

TEST(ExportSEPAManagerTest, JoinedDebitFileKeepsEveryBlockAndSumsTheHeader)
{
    REMITRA_REQUIRE_TESTDATA(TSepaSchema::RelativeDir());
    // There is one file per sequence type: OOFF with two bookings, FRST with three, RCUR with one.
    // The distinct first ids keep every booking and mandate apart.
    const QStringList files{WriteDebitFile("einzel", mtOneOff, 2, 1),
                            WriteDebitFile("erst", mtFirst, 3, 10),
                            WriteDebitFile("folge", mtRecurrent, 1, 20)};
    const QString path = TTestEnvironment::Home() + "/joined.xml";
    TExportSEPAManager::WriteJoinedSEPAFile(files, path);
    const QByteArray joined = TWrittenFileBytes(path).bytes;
    // The bytes of the join made through the whole documents, of which this is the stream.
    EXPECT_EQ(DocumentJoin(files).toStdString(), joined.toStdString());

    EXPECT_TRUE(joined.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Document"));
    // The root's attributes come in the writer's order, not in the run-dependent order of a
    // parsed document's hash, so the same bookings give the same bytes.
    const auto rootTag = [](const QByteArray& pXml) {
        const qsizetype start = pXml.indexOf("<Document");
        // Slices from "<Document" through the first '>' after it, which is the root's opening tag.
        return pXml.mid(start, pXml.indexOf('>', start) - start + 1);
    };
    // Both a single written file and the join are checked, so the attribute order holds for the
    // writer and for the joiner.
    for (const QByteArray& xml : {TWrittenFileBytes(files.first()).bytes, joined})
    {
        const QByteArray tag = rootTag(xml);
        EXPECT_TRUE(tag.startsWith("<Document xmlns=\"")) << tag.toStdString();
        EXPECT_LT(tag.indexOf(" xmlns:xsi="), tag.indexOf(" xsi:schemaLocation="))
            << tag.toStdString();
    }
    // The test expects Validate to return an empty text for the join.
    EXPECT_EQ("", TSepaSchema::Validate(joined, "pain.008.003.02"));
    QDomDocument document;
    ASSERT_TRUE(document.setContent(joined));
    // The count is 2 + 3 + 1.
    EXPECT_EQ("6", Text(document, "CstmrDrctDbtInitn/GrpHdr/NbOfTxs"));
    // (10.00 + 10.07) + (10.00 + 10.07 + 10.14) + 10.00
    EXPECT_EQ("60.28", Text(document, "CstmrDrctDbtInitn/GrpHdr/CtrlSum"));
    const QDomNodeList blocks = document.elementsByTagName("PmtInf");
    ASSERT_EQ(3, blocks.size());
    // Both lists follow the file order, which the join must keep.
    const QStringList expected{"2", "3", "1"};
    const QStringList sequences{"OOFF", "FRST", "RCUR"};
    for (int i = 0; i < 3; ++i)
    {
        const QDomElement block = blocks.at(i).toElement();
        EXPECT_EQ(expected.at(i), block.firstChildElement("NbOfTxs").text()) << i;
        // Only the first SeqTp in each block is read.
        EXPECT_EQ(sequences.at(i), block.elementsByTagName("SeqTp").at(0).toElement().text());
        EXPECT_EQ(expected.at(i).toInt(), block.elementsByTagName("DrctDbtTxInf").size());
    }
}

TEST(ExportSEPAManagerTest, JoinRefusesAFileThatIsNoSEPADocument)
{
    const QString other = TTestEnvironment::Home() + "/other.xml";
    TExportSEPAManager::WriteFileComplete(other, "<Document><Other/></Document>");
    const QString refused = TTestEnvironment::Home() + "/refused.xml";
    // The join throws EExportException and must not leave even a partial target behind.
    EXPECT_THROW(TExportSEPAManager::WriteJoinedSEPAFile({other}, refused), EExportException);
    EXPECT_FALSE(QFileInfo::exists(refused));
}

TEST(ExportSEPAManagerTest, NamesOfTargetAndLog)
{
    // Both spellings of the placeholder are replaced, while the text around them stays.
    const QString resolved = TExportSEPAManager::ResolveRandom("/x/a%random%b%RANDOM%.xml");
    EXPECT_FALSE(resolved.contains('%'));
    EXPECT_TRUE(resolved.startsWith("/x/a") && resolved.endsWith(".xml"));
    // As the expectation shows, the name loses everything from its first dot and gains
    // "_LOG.xlsx".
    EXPECT_EQ("/x/Datei_LOG.xlsx",
              TExportSEPAManager::GetLogFileNameForExport("/x/Datei.2030 (Einzel).xml"));
}

// A password protects nothing while the plain files lie beside the archive: they go once the
// archive reads back whole.
TEST(ExportSEPAManagerTest, ZipOpensWithThePasswordAndLeavesNoPlainFiles)
{
    const QString first = TTestEnvironment::Home() + "/a.xml";
    const QString second = TTestEnvironment::Home() + "/b.xml";
    TExportSEPAManager::WriteFileComplete(first, "<a/>");
    TExportSEPAManager::WriteFileComplete(second, "<b/>");
    const QString archive = TTestEnvironment::Home() + "/set.zip";
    ASSERT_TRUE(TZIPExport::ZipMultipleSEPAFiles({first, second}, archive, "geheim"));
    EXPECT_FALSE(QFileInfo::exists(first));
    EXPECT_FALSE(QFileInfo::exists(second));

    int error = 0;
    zip_t* zip = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &error);
    ASSERT_NE(nullptr, zip);
    EXPECT_EQ(2, zip_get_num_entries(zip, 0));
    // Opening without a password must fail, which proves the entry is encrypted.
    EXPECT_EQ(nullptr, zip_fopen(zip, "a.xml", 0)) << "readable without the password";
    zip_file_t* entry = zip_fopen_encrypted(zip, "a.xml", 0, "geheim");
    ASSERT_NE(nullptr, entry);
    char buffer[16] = {};
    // The buffer is larger than the entry, so the read returns exactly its 4 bytes.
    EXPECT_EQ(4, zip_fread(entry, buffer, sizeof(buffer)));
    EXPECT_EQ(QByteArray("<a/>"), QByteArray(buffer, 4));
    zip_fclose(entry);
    zip_close(zip);
}

// A file that cannot be packed fails the archive: no half archive is left for the mail, and
// no plain file either; the bookings stay open for the next export.
TEST(ExportSEPAManagerTest, ZipThatCannotTakeEveryFileLeavesNothing)
{
    const QString first = TTestEnvironment::Home() + "/a.xml";
    TExportSEPAManager::WriteFileComplete(first, "<a/>");
    const QString archive = TTestEnvironment::Home() + "/broken.zip";
    // The second path does not exist, so packing fails.
    EXPECT_FALSE(TZIPExport::ZipMultipleSEPAFiles(
        {first, TTestEnvironment::Home() + "/missing.xml"}, archive, "geheim"));
    EXPECT_FALSE(QFileInfo::exists(archive));
    // The file that did exist is gone as well.
    EXPECT_FALSE(QFileInfo::exists(first));
}

// Without a password the archive is no secret, and the files stay for the user.
TEST(ExportSEPAManagerTest, ZipWithoutPasswordKeepsTheFiles)
{
    const QString first = TTestEnvironment::Home() + "/a.xml";
    TExportSEPAManager::WriteFileComplete(first, "<a/>");
    ASSERT_TRUE(
        TZIPExport::ZipMultipleSEPAFiles({first}, TTestEnvironment::Home() + "/set.zip", ""));
    EXPECT_TRUE(QFileInfo::exists(first));
}

TEST(ExportSEPAManagerTest, SingleFileZipReplacesTheFile)
{
    const QString first = TTestEnvironment::Home() + "/a.xml";
    TExportSEPAManager::WriteFileComplete(first, "<a/>");
    // The archive takes the file's base name with .zip, and the XML file is removed.
    ASSERT_TRUE(TZIPExport::ZipDTAOrSingleSEPAFile(first, "geheim"));
    EXPECT_TRUE(QFileInfo::exists(TTestEnvironment::Home() + "/a.zip"));
    EXPECT_FALSE(QFileInfo::exists(first));
    // A second call fails because the source file is gone.
    EXPECT_FALSE(TZIPExport::ZipDTAOrSingleSEPAFile(first, "geheim"));
}
} // namespace
