/*
 * Runs TExportSEPAManager against a real database through TExportDatabaseTest. Each test inserts
 * bookings and mandates, opens the open bookings, and calls SaveFiles or SaveFile. It then
 * inspects the written XML with ReadBytes, Text, CountOf and TSepaSchema::Validate. Outcomes are
 * checked through the returned file lists, sums and digests, the global TExitCode, the calls
 * recorded by the scripted dialog service, the Offen flag in Buchungen, and the Excel log.
 * Parametrised suites repeat each check over the SEPA versions, debit sequences, failure kinds and
 * the read-at-once or row-by-row datasets.
 */
#include "core/cmdline/TExitCode.h"
#include "core/rtl/DateTime.h"
#include "core/utils/TScriptedDialogService.h"
#include "files/export/EExportException.h"
#include "files/export/TExportSEPAManager.h"
#include "payments/records/TCurrentAccount.h"
#include "payments/records/TDullSettingsaccountData.h"
#include "payments/records/TRecordClock.h"
#include "payments/rules/TDatesLib.h"
#include "payments/storage/TDatamod.h"
#include "payments/storage/TDatamodBookings.h"
#include "payments/storage/TQuorSqlQuery.h"
#include "payments/storage/TTemporaryDataSetAdaptor.h"
#include "platform/spreadsheet/TWorkbook.h"
#include "platform/spreadsheet/TWorksheet.h"
#include "platform/spreadsheet/TXlsxReader.h"
#include "tests/files/export/ExportDatabaseTest.h"
#include "tests/files/export/OtherExport.h"
#include "tests/payments/rules/WorkingDaysAhead.h"
#include "tests/platform/bac/sepa/SepaSchema.h"
#include "tests/support/TestEnvironment.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

namespace
{
// An unreadable or missing file gives an empty array, which then fails the schema and count checks
// instead of throwing.
QByteArray ReadBytes(const QString& pPath)
{
    QFile file(pPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Follows pPath from the document element, taking the first child of each name in turn. A missing
// step leaves a null element, whose text is empty. Content that does not parse returns "<no XML>",
// so it never equals an expected value.
QString Text(const QByteArray& pXml, const QString& pPath)
{
    QDomDocument document;
    if (!document.setContent(pXml))
        return QStringLiteral("<no XML>");
    QDomElement element = document.documentElement();
    for (const QString& step : pPath.split(u'/'))
        element = element.firstChildElement(step);
    return element.text();
}

// Counts elements of that tag at any depth. Content that does not parse gives an empty document
// and so 0.
int CountOf(const QByteArray& pXml, const char* pTag)
{
    QDomDocument document;
    document.setContent(pXml);
    return document.elementsByTagName(QString::fromLatin1(pTag)).size();
}

// Every version an own account may write, with the schema of its transfers and debits (none:
// the version writes no debits).
struct TVersionCase
{
    const char* Name;
    TSEPAStandard Version;
    // The schema name passed to TSepaSchema::Validate for the transfer file.
    const char* Transfers;
    // The debit schema; nullptr only for the version that writes no debits.
    const char* Debits;
};

class ExportSEPAVersionTest : public TExportDatabaseTest,
                              public ::testing::WithParamInterface<TVersionCase>
{
protected:
    // Two transfers, and debits of every sequence: two one-off, two first, one recurrent.
    void InsertBookings()
    {
        // The transfers total 12.50 + 0.75 = 13.25, the ControlSum checked below.
        InsertBooking({QStringLiteral("Überweisung Eins"), 1250});
        InsertBooking({QStringLiteral("Überweisung Zwei"), 75});
        InsertMandate(QStringLiteral("EINZEL-1"), false);
        InsertMandate(QStringLiteral("EINZEL-2"), false);
        InsertMandate(QStringLiteral("ERST-1"), true);
        // Given a first-use value that the export still counts as unused. The split file counts 2,
        // 2, 1 confirm that both ERST mandates are first debits.
        InsertMandate(QStringLiteral("ERST-2"), true, QStringLiteral("1899-12-30"));
        // A first use that counts as used, so FOLGE-1 is a following debit.
        InsertMandate(QStringLiteral("FOLGE-1"), true, QDate(2025, 3, 1));
        InsertBooking({QStringLiteral("Einzel Eins"), 100, true, QStringLiteral("EINZEL-1")});
        InsertBooking({QStringLiteral("Einzel Zwei"), 200, true, QStringLiteral("EINZEL-2")});
        InsertBooking({QStringLiteral("Erst Eins"), 300, true, QStringLiteral("ERST-1")});
        InsertBooking({QStringLiteral("Erst Zwei"), 400, true, QStringLiteral("ERST-2")});
        InsertBooking({QStringLiteral("Folge Eins"), 500, true, QStringLiteral("FOLGE-1")});
    }
};

TEST_P(ExportSEPAVersionTest, TransfersAreOneValidFileAndMarked)
{
    // The test is skipped when the schema files are not present.
    REMITRA_REQUIRE_TESTDATA(TSepaSchema::RelativeDir());
    const TVersionCase& c = GetParam();
    fAccount->SetPAINVersion(c.Version);
    InsertBookings();
    const auto bookings = OpenBookings();
    const QString path = Folder() + QStringLiteral("/Ueberweisungen.xml");
    const auto manager = MakeManager(*bookings, false, path);
    manager->SaveFiles();

    const QByteArray written = ReadBytes(path);
    EXPECT_TRUE(written.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Document"));
    // Validate returns an empty string when the file passes the schema, and an error text
    // otherwise.
    EXPECT_EQ("", TSepaSchema::Validate(written, QString::fromLatin1(c.Transfers)));
    EXPECT_EQ(2, CountOf(written, "CdtTrfTxInf"));
    EXPECT_EQ(Currency::FromCents(1325), manager->ControlSum());
    // 5 debits of the 7 bookings remain open after the transfer run.
    EXPECT_EQ(5, OpenCount()) << "the debits stay open";
    EXPECT_EQ(0, TExitCode::Get());
}

class ExportSEPADebitVersionTest : public ExportSEPAVersionTest
{
};

TEST_P(ExportSEPADebitVersionTest, DebitsJoinedAndSplitAreValid)
{
    REMITRA_REQUIRE_TESTDATA(TSepaSchema::RelativeDir());
    const TVersionCase& c = GetParam();
    fAccount->SetPAINVersion(c.Version);
    InsertBookings();
    const auto bookings = OpenBookings();

    const QString joinedPath = Folder() + QStringLiteral("/Lastschriften.xml");
    auto joined = MakeManager(*bookings, true, joinedPath);
    // Marking is off, so the second manager below still sees all seven bookings open.
    joined->SetMarkAsProcessed(false);
    joined->SaveFiles();
    // With temporary file names left on, the debits go into the single path asked for.
    EXPECT_EQ(QStringList{joinedPath}, joined->ExportPathList());
    const QByteArray one = ReadBytes(joinedPath);
    EXPECT_TRUE(one.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Document"));
    EXPECT_EQ("", TSepaSchema::Validate(one, QString::fromLatin1(c.Debits)));
    // Version 3.0 knows no first debits: they join the recurrent ones.
    const bool noFirst = c.Version == ss00100103;
    EXPECT_EQ(5, CountOf(one, "DrctDbtTxInf"));
    // One payment block per sequence: one-off, first and following, or two when first debits join
    // the recurrent ones.
    EXPECT_EQ(noFirst ? 2 : 3, CountOf(one, "PmtInf"));
    EXPECT_EQ(7, OpenCount()) << "marking was off";

    auto split = MakeManager(*bookings, true, Folder() + QStringLiteral("/Split.xml"));
    // Without temporary file names, each sequence is written to a file of its own, named "<name>
    // (<sequence>).xml".
    split->SetUseTempFileNames(false);
    split->SaveFiles();
    QStringList expected{Folder() + QStringLiteral("/Split (Einzel).xml"),
                         Folder() + QStringLiteral("/Split (Erst).xml"),
                         Folder() + QStringLiteral("/Split (Folge).xml")};
    QList<int> counts{2, 2, 1};
    if (noFirst)
    {
        expected.removeAt(1);
        // Under version 3.0 the two first debits join the one following debit, making the Folge
        // file hold 3.
        counts = {2, 3};
    }
    EXPECT_EQ(expected, split->ExportPathList());
    for (int i = 0; i < expected.size(); ++i)
    {
        const QByteArray file = ReadBytes(expected.at(i));
        EXPECT_EQ("", TSepaSchema::Validate(file, QString::fromLatin1(c.Debits))) << i;
        EXPECT_EQ(counts.at(i), CountOf(file, "DrctDbtTxInf")) << i;
        EXPECT_EQ(QString::number(counts.at(i)), Text(file, "CstmrDrctDbtInitn/GrpHdr/NbOfTxs"));
    }
    EXPECT_EQ(2, OpenCount()) << "the transfers stay open";
    // Marking also records the first use on the mandate, so ERST-1 gains a frst_date.
    EXPECT_EQ(1, Count(QStringLiteral("SELECT COUNT(*) FROM Mandates WHERE mandate_ref = "
                                      "'ERST-1' AND frst_date IS NOT NULL")))
        << "a first use is recorded";
}

// The versions that write debits, shared by both suites below.
const TVersionCase cWithDebits[] = {
    {"Pain00100203", ss001X03, "pain.001.002.03", "pain.008.002.02"},
    {"Pain00100303", ss00100303, "pain.001.003.03", "pain.008.003.02"},
    {"Pain00100103", ss00100103, "pain.001.001.03", "pain.008.001.02"}};

// The first generation writes transfers only.
INSTANTIATE_TEST_SUITE_P(ExportSEPAManagerTest, ExportSEPAVersionTest,
                         ::testing::Values(TVersionCase{"Pain00100102", ss001X02, "pain.001.001.02",
                                                        nullptr},
                                           cWithDebits[0], cWithDebits[1], cWithDebits[2]),
                         [](const auto& pInfo) { return std::string(pInfo.param.Name); });
// Only the versions with a debit schema, since the debit test validates against Debits.
INSTANTIATE_TEST_SUITE_P(ExportSEPAManagerTest, ExportSEPADebitVersionTest,
                         ::testing::ValuesIn(cWithDebits),
                         [](const auto& pInfo) { return std::string(pInfo.param.Name); });

class ExportSEPADatabaseTest : public TExportDatabaseTest
{
};

TEST_F(ExportSEPADatabaseTest, VersionThreeWritesNoFirstDebitFile)
{
    // Under this version the debit for the never-used mandate NEU is expected in the Folge file
    // together with ALT, leaving no Erst file.
    fAccount->SetPAINVersion(ss00100103);
    InsertMandate(QStringLiteral("EINZEL"), false);
    InsertMandate(QStringLiteral("NEU"), true);
    InsertMandate(QStringLiteral("ALT"), true, QDate(2025, 3, 1));
    InsertBooking({QStringLiteral("Einzel"), 100, true, QStringLiteral("EINZEL")});
    InsertBooking({QStringLiteral("Neu"), 200, true, QStringLiteral("NEU")});
    InsertBooking({QStringLiteral("Alt"), 300, true, QStringLiteral("ALT")});
    const auto bookings = OpenBookings();
    const auto manager = MakeManager(*bookings, true, Folder() + QStringLiteral("/sepa.xml"));
    manager->SetUseTempFileNames(false);
    manager->SaveFiles();

    const QStringList expected{Folder() + QStringLiteral("/sepa (Einzel).xml"),
                               Folder() + QStringLiteral("/sepa (Folge).xml")};
    EXPECT_EQ(expected, manager->ExportPathList());
    EXPECT_EQ(2, CountOf(ReadBytes(expected.at(1)), "DrctDbtTxInf"));
    EXPECT_EQ(0, OpenCount());
}

// A dataset that reads its rows as the walk reaches them (as the command line hands it over):
// each booking goes to the file of its sequence in one walk, every file carries the count and sum
// of what it holds, and the log is read before the marking takes the bookings out of the list.
TEST_F(ExportSEPADatabaseTest, ForwardOnlyBookingsAreSplitInOneWalk)
{
    REMITRA_REQUIRE_TESTDATA(TSepaSchema::RelativeDir());
    InsertMandate(QStringLiteral("EINZEL-1"), false);
    InsertMandate(QStringLiteral("ERST-1"), true);
    InsertMandate(QStringLiteral("FOLGE-1"), true, QDate(2025, 3, 1));
    InsertBooking({QStringLiteral("Folge Eins"), 500, true, QStringLiteral("FOLGE-1")});
    InsertBooking({QStringLiteral("Überweisung"), 1250});
    InsertBooking({QStringLiteral("Einzel"), 100, true, QStringLiteral("EINZEL-1")});
    InsertBooking({QStringLiteral("Erst"), 300, true, QStringLiteral("ERST-1")});
    InsertBooking({QStringLiteral("Folge Zwei"), 700, true, QStringLiteral("FOLGE-1")});
    const auto bookings = OpenBookings();
    // Rows are now read as the walk reaches them, so the split must happen in a single pass.
    bookings->SetForwardOnly(true);
    const auto split = MakeManager(*bookings, true, Folder() + QStringLiteral("/Split.xml"));
    split->SetUseTempFileNames(false);
    split->SetWriteLogFile(true);
    split->SaveFiles();

    const QStringList expected{Folder() + QStringLiteral("/Split (Einzel).xml"),
                               Folder() + QStringLiteral("/Split (Erst).xml"),
                               Folder() + QStringLiteral("/Split (Folge).xml")};
    // Per file: Einzel holds the 1.00 debit, Erst the 3.00 one, Folge 5.00 + 7.00.
    const QList<int> counts{1, 1, 2};
    const QStringList sums{"1.00", "3.00", "12.00"};
    EXPECT_EQ(expected, split->ExportPathList());
    for (int i = 0; i < expected.size(); ++i)
    {
        const QByteArray file = ReadBytes(expected.at(i));
        EXPECT_EQ("", TSepaSchema::Validate(file, QStringLiteral("pain.008.003.02"))) << i;
        EXPECT_EQ(counts.at(i), CountOf(file, "DrctDbtTxInf")) << i;
        // Both the group header and the payment block carry the file's count and sum.
        for (const char* block : {"GrpHdr", "PmtInf"})
        {
            const QString path = QStringLiteral("CstmrDrctDbtInitn/%1/").arg(QLatin1String(block));
            EXPECT_EQ(QString::number(counts.at(i)), Text(file, path + QStringLiteral("NbOfTxs")));
            EXPECT_EQ(sums.at(i), Text(file, path + QStringLiteral("CtrlSum")));
        }
    }
    // The transfer is excluded, leaving four debits over the three files.
    EXPECT_EQ(4, split->TransactionCount());
    // The digest of the debtors' IBANs runs over all three files.
    EXPECT_EQ(QString::fromLatin1(QCryptographicHash::hash(QByteArray(cDebtorIBAN).repeated(4),
                                                           QCryptographicHash::Md5)
                                      .toHex()),
              split->ConcatIbanMd5());
    EXPECT_EQ(1, OpenCount()) << "the transfer stays open";
    // The export closes the dataset it walked.
    EXPECT_FALSE(bookings->Active());

    TWorkbook log;
    log.SetFileName(split->ExcelLogFilePath());
    TXlsxReader::Read(log);
    ASSERT_EQ(1, log.Count());
    // One title row plus one row per debit.
    EXPECT_EQ(5, log.Sheet(0).RowCount()) << "titles and the four debits";
}

// The export takes each booking's mandate from the list it walks, as the mandate store would
// give it: stored spelling of the reference and date of signature. Where two different mandates
// share a reference, the one the store decides on (by debtor IBAN) counts, not the list's.
class ExportMandateSourceTest : public TExportDatabaseTest,
                                public ::testing::WithParamInterface<bool>
{
};

TEST_P(ExportMandateSourceTest, MandateIsTheOneTheStoreKeeps)
{
    // FOLGE-1 has a first use, so its booking goes to the Folge file.
    InsertMandate(QStringLiteral("FOLGE-1"), true, QDate(2025, 3, 1));
    // Stored first, so the list joins it.
    if (GetParam())
        InsertMandate(QStringLiteral("GETEILT"), false, {}, QStringLiteral("NL91ABNA0417164300"));
    InsertMandate(QStringLiteral("GETEILT"), false);
    // The booking's reference differs from the stored one in case, and the file is expected to
    // carry the stored spelling.
    InsertBooking({QStringLiteral("Folge"), 500, true, QStringLiteral("folge-1")});
    InsertBooking({QStringLiteral("Geteilt"), 300, true, QStringLiteral("GETEILT")});
    const auto bookings = OpenBookings();
    bookings->SetForwardOnly(true);
    const auto manager = MakeManager(*bookings, true, Folder() + QStringLiteral("/debit.xml"));
    manager->SetUseTempFileNames(false);
    manager->SetWriteLogFile(true);
    manager->SaveFiles();

    EXPECT_TRUE(manager->InvalidIDList().isEmpty());
    const QStringList expected{Folder() + QStringLiteral("/debit (Einzel).xml"),
                               Folder() + QStringLiteral("/debit (Folge).xml")};
    ASSERT_EQ(expected, manager->ExportPathList());
    const QString mandate = QStringLiteral("CstmrDrctDbtInitn/PmtInf/DrctDbtTxInf/DrctDbtTx/"
                                           "MndtRltdInf/");
    const QByteArray single = ReadBytes(expected.at(0));
    EXPECT_EQ("GETEILT", Text(single, mandate + QStringLiteral("MndtId")));
    EXPECT_EQ(
        QString::fromLatin1(cDebtorIBAN),
        Text(single, QStringLiteral("CstmrDrctDbtInitn/PmtInf/DrctDbtTxInf/DbtrAcct/Id/IBAN")));
    const QByteArray recurrent = ReadBytes(expected.at(1));
    EXPECT_EQ("FOLGE-1", Text(recurrent, mandate + QStringLiteral("MndtId")));
    // The date of signature comes from the stored mandate.
    EXPECT_EQ("2025-01-02", Text(recurrent, mandate + QStringLiteral("DtOfSgntr")));
    EXPECT_EQ(0, OpenCount());

    // The log shows the mandates' dates of signature and validity.
    TWorkbook log;
    log.SetFileName(manager->ExcelLogFilePath());
    TXlsxReader::Read(log);
    ASSERT_EQ(1, log.Count());
    // Rows 1 and 2 are the two debits. Columns 11 and 12 are the date of signature and date of
    // validity, as in the title list checked in OneOffMandateUsedTwiceIsInvalidAndStaysOpen.
    for (int row = 1; row <= 2; ++row)
        for (int column : {11, 12})
            EXPECT_TRUE(log.Sheet(0).Cell(column, row) != nullptr) << row << ' ' << column;
}

INSTANTIATE_TEST_SUITE_P(ExportSEPAManagerTest, ExportMandateSourceTest, ::testing::Bool(),
                         [](const auto& pInfo) {
                             return std::string(pInfo.param ? "SharedReference"
                                                            : "EveryReferenceOnce");
                         });

TEST_F(ExportSEPADatabaseTest, RandomPathIsResolved)
{
    InsertBooking({QStringLiteral("Eins"), 100});
    const auto bookings = OpenBookings();
    const auto manager = MakeManager(*bookings, false, Folder() + QStringLiteral("/%RANDOM%.xml"));
    manager->SaveFiles();

    const QFileInfo written(manager->Path());
    bool number = false;
    const int value = written.completeBaseName().toInt(&number);
    EXPECT_TRUE(number) << manager->Path().toStdString();
    // The same 0 to 32766 range as the base manager's %RANDOM%.
    EXPECT_TRUE(value >= 0 && value <= 32766);
    EXPECT_TRUE(written.exists());
    // The resolved path, not the one with the placeholder, is what the run lists.
    EXPECT_EQ(manager->Path(), manager->ExportPathList().value(0));
}

TEST_F(ExportSEPADatabaseTest, BookingTwiceInTheDatasetIsWrittenOnce)
{
    const qint64 id = InsertBooking({QStringLiteral("Doppelt"), 700});
    InsertBooking({QStringLiteral("Einfach"), 300});
    const auto source = OpenBookings();
    // A copy of the open bookings that can take an extra row.
    TTemporaryDataSetAdaptor copy(*source);
    copy.Open();
    copy.First();
    QList<QVariant> values;
    for (const QString& field : copy.FieldNames())
        values << copy.Value(field);
    // Appends a second row with every value of the first, including its ID.
    copy.Append();
    for (int i = 0; i < values.size(); ++i)
        copy.SetValue(copy.FieldNames().at(i), values.at(i));
    copy.Post();
    copy.Close();

    const auto manager = MakeManager(copy, false, Folder() + QStringLiteral("/out.xml"));
    manager->SaveFiles();
    const QByteArray written = ReadBytes(manager->Path());
    EXPECT_EQ(2, CountOf(written, "CdtTrfTxInf"));
    // 7.00 + 3.00: the duplicate adds neither a transaction nor an amount.
    EXPECT_EQ("10.00", Text(written, "CstmrCdtTrfInitn/GrpHdr/CtrlSum"));
    EXPECT_EQ(2, manager->TransactionCount());
    // The duplicate is dropped without being listed as invalid.
    EXPECT_TRUE(manager->InvalidIDList().isEmpty()) << id;
    EXPECT_EQ(0, OpenCount());
}

TEST_F(ExportSEPADatabaseTest, OneOffMandateUsedTwiceIsInvalidAndStaysOpen)
{
    InsertMandate(QStringLiteral("EINMAL"), false);
    InsertBooking({QStringLiteral("Erster Einzug"), 100, true, QStringLiteral("EINMAL")});
    const qint64 second =
        InsertBooking({QStringLiteral("Zweiter Einzug"), 200, true, QStringLiteral("EINMAL")});
    const auto bookings = OpenBookings();
    const auto manager = MakeManager(*bookings, true, Folder() + QStringLiteral("/debit.xml"));
    manager->SetWriteLogFile(true);
    manager->SaveFiles();

    // Only the second use of the one-off mandate is refused; the first is written.
    EXPECT_EQ(TDatasetIDList{second}, manager->InvalidIDList());
    EXPECT_EQ(402, TExitCode::Get());
    // A single dialog reports the invalid bookings of the one-off file.
    ASSERT_EQ(1, fDialogs->CallCount());
    EXPECT_EQ("Fehler in Einzellastschriften: \r\nEine oder mehrere Buchungen sind ungültig und "
              "werden nicht verarbeitet.",
              fDialogs->Calls().at(0).Text);
    EXPECT_EQ(1, OpenCount());
    // The refused booking is exactly the one still open.
    EXPECT_EQ(1, Count(QStringLiteral("SELECT COUNT(*) FROM Buchungen WHERE Offen = 1 AND ID = "
                                      "%1")
                           .arg(second)));

    // The log lists the written booking only, under its titles.
    EXPECT_EQ(Folder() + QStringLiteral("/debit_LOG.xlsx"), manager->ExcelLogFilePath());
    TWorkbook log;
    log.SetFileName(manager->ExcelLogFilePath());
    TXlsxReader::Read(log);
    ASSERT_EQ(1, log.Count());
    const TWorksheet& sheet = log.Sheet(0);
    ASSERT_EQ(2, sheet.RowCount());
    const QStringList titles{"Art",
                             "Kontoname",
                             "IBAN",
                             "BIC",
                             "Institut",
                             "Empfänger Name",
                             "Empfänger IBAN",
                             "Empfänger BIC",
                             "Betrag",
                             "Ausführungsdatum",
                             "Mandatsreferenz",
                             "Mandats-Austellungsdatum",
                             "Mandats-Gültigkeitsdatum",
                             "Art des Mandates",
                             "Art der Lastschrift",
                             "Verwendungszweck",
                             "Ende-zu-Ende-Referenz"};
    for (int column = 0; column < titles.size(); ++column)
        EXPECT_EQ(titles.at(column), sheet.Cell(column, 0) ? sheet.Cell(column, 0)->Text : "");
    // Expected cell texts for the written booking, in the columns listed in the next line.
    const QStringList row{"Lastschrift", "Testkonto",     "Erster Einzug",
                          "EINMAL",      "Einfachmandat", "Einzellastschrift"};
    const QList<int> columns{0, 1, 5, 10, 13, 14};
    for (int i = 0; i < columns.size(); ++i)
        EXPECT_EQ(row.at(i),
                  sheet.Cell(columns.at(i), 1) ? sheet.Cell(columns.at(i), 1)->Text : QString());
    // The own account as its bank knows it, and the amount as a number a spreadsheet sums.
    ASSERT_TRUE(sheet.Cell(2, 1) && sheet.Cell(3, 1) && sheet.Cell(8, 1));
    EXPECT_EQ("DE89370400440532013000", sheet.Cell(2, 1)->Text);
    // Expected as the account's bank data, which here differs from the debtor's IBAN and BIC.
    EXPECT_EQ("COBADEFFXXX", sheet.Cell(3, 1)->Text);
    EXPECT_EQ(TWorksheetCell::ctNumber, sheet.Cell(8, 1)->Type);
    // The amount is stored as a number cell, so a spreadsheet can sum it.
    EXPECT_DOUBLE_EQ(1.0, sheet.Cell(8, 1)->Number);
}

TEST_F(ExportSEPADatabaseTest, CancelDeletesWhatWasWrittenAndMarksNothing)
{
    InsertMandate(QStringLiteral("EINZEL"), false);
    InsertMandate(QStringLiteral("FOLGE"), true, QDate(2025, 3, 1));
    InsertBooking({QStringLiteral("Einzel"), 100, true, QStringLiteral("EINZEL")});
    InsertBooking({QStringLiteral("Folge Eins"), 200, true, QStringLiteral("FOLGE")});
    InsertBooking({QStringLiteral("Folge Zwei"), 300, true, QStringLiteral("FOLGE")});
    const auto bookings = OpenBookings();
    // The one-off file is complete; the user cancels in the middle of the recurrent one.
    TCancellingProgress progress(2);
    TExportSEPAManager manager(fAccount, &progress, QStringLiteral("SEPA-Datei erstellen..."));
    manager.SetADODataset(bookings.get());
    manager.SetDatamod(fBookings.get());
    manager.SetAsDebit(true);
    manager.SetUseTempFileNames(false);
    // Ten working days ahead keeps the execution date within the account's rules.
    manager.SetExecutionDate(QDateTime(WorkingDaysAhead(10), QTime(0, 0)));
    manager.SetPath(Folder() + QStringLiteral("/sepa.xml"));
    manager.SaveFiles();

    EXPECT_TRUE(manager.Cancelled());
    // The caption given to the manager is the one the progress shows at the end.
    EXPECT_EQ(QStringLiteral("SEPA-Datei erstellen..."), progress.GetCaption());
    EXPECT_TRUE(manager.ExportPathList().isEmpty());
    // Completed files are removed too, leaving the folder empty.
    EXPECT_EQ(QStringList(), QDir(Folder()).entryList(QDir::Files));
    // Nothing is marked, so all three debits remain open.
    EXPECT_EQ(3, OpenCount());
}

struct TExitCase
{
    const char* Name;
    int Valid;
    int Invalid;
    int ExitCode;
    // Compared with the caught exception's message; null means SaveFiles must not throw.
    const char* Message; // null: no exception
};

class ExportExitCodeTest : public TExportDatabaseTest,
                           public ::testing::WithParamInterface<TExitCase>
{
};

// A transfer to an IBAN with wrong check digits is invalid.
TEST_P(ExportExitCodeTest, FollowsTheBookings)
{
    const TExitCase& c = GetParam();
    for (int i = 0; i < c.Valid; ++i)
        InsertBooking({QStringLiteral("Gut %1").arg(i), 100});
    for (int i = 0; i < c.Invalid; ++i)
    {
        TBookingRow row(QStringLiteral("Schlecht %1").arg(i));
        // The check digits are wrong, so the booking is invalid.
        row.IBAN = QStringLiteral("DE00120300000000202051");
        InsertBooking(row);
    }
    const auto bookings = OpenBookings();
    const auto manager = MakeManager(*bookings, false, Folder() + QStringLiteral("/out.xml"));
    QString message;
    try
    {
        manager->SaveFiles();
    }
    catch (const EExportPredictableException& e)
    {
        message = e.Message();
    }
    // With no exception, message stays empty and matches a null Message.
    EXPECT_EQ(c.Message ? QString::fromUtf8(c.Message) : QString(), message);
    EXPECT_EQ(c.ExitCode, TExitCode::Get());
    // Invalid bookings are never written, so they are all that remain open.
    EXPECT_EQ(c.Invalid, OpenCount()) << "only the written bookings are marked";
}

// All valid ends with code 0 and no exception. No bookings at all throws and sets 401. A mix
// writes the valid ones, sets 402 and does not throw. Only invalid bookings throws and sets 403.
INSTANTIATE_TEST_SUITE_P(
    ExportSEPAManagerTest, ExportExitCodeTest,
    ::testing::Values(
        TExitCase{"AllValid", 2, 0, 0, nullptr},
        TExitCase{"NoOpenBookings", 0, 0, 401,
                  "Keine offenen Buchungen. Bitte neue Buchungssätze eingeben oder bestehende "
                  "auswählen."},
        TExitCase{"SomeInvalid", 1, 1, 402, nullptr},
        TExitCase{"NoneValid", 0, 2, 403, "Es sind keine gültigen Buchungen vorhanden."}),
    [](const auto& pInfo) { return std::string(pInfo.param.Name); });

// Where the file cannot be written, the export ends with the writer's error, leaves no file and
// marks nothing.
struct TWriteFailureCase
{
    const char* Name;
    bool Debit;
    bool Split;
    // How the target is made unwritable, in the switch of the test.
    enum
    {
        ReadOnlyFolder,
        FolderIsAFile,
        FileSizeLimit
    } Failure;
};

class ExportWriteFailureTest : public TExportDatabaseTest,
                               public ::testing::WithParamInterface<TWriteFailureCase>
{
};

// Each case inserts a transfer, a one-off debit and a following debit, so either run kind has
// something to write.
TEST_P(ExportWriteFailureTest, EndsWithAClearErrorAndMarksNothing)
{
    const TWriteFailureCase& c = GetParam();
    InsertMandate(QStringLiteral("EINZEL"), false);
    InsertMandate(QStringLiteral("FOLGE"), true, QDate(2025, 3, 1));
    InsertBooking({QStringLiteral("Überweisung"), 100});
    InsertBooking({QStringLiteral("Einzel"), 100, true, QStringLiteral("EINZEL")});
    InsertBooking({QStringLiteral("Folge"), 100, true, QStringLiteral("FOLGE")});
    QString folder = Folder();
    // Holds the file-size limit in force, restored after SaveFiles.
    struct rlimit previous = {};
    switch (c.Failure)
    {
    case TWriteFailureCase::ReadOnlyFolder:
        // The folder is left readable and searchable, without write permission.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
        // If writing is still possible, as it is for root, the case cannot fail and is skipped.
        if (access(QFile::encodeName(folder).constData(), W_OK) == 0)
            GTEST_SKIP() << "the user may write into read-only folders (root)";
        break;
    case TWriteFailureCase::FolderIsAFile:
        // A file placed where the target's folder should be, so any path below it cannot be
        // created.
        TExportSEPAManager::WriteFileComplete(folder + QStringLiteral("/blocker"), "x");
        folder += QStringLiteral("/blocker");
        break;
    case TWriteFailureCase::FileSizeLimit:
        break;
    }
    const auto bookings = OpenBookings();
    const auto manager = MakeManager(*bookings, c.Debit, folder + QStringLiteral("/out.xml"));
    // Temporary names off means split debit files.
    manager->SetUseTempFileNames(!c.Split);
    QString message;
    if (c.Failure == TWriteFailureCase::FileSizeLimit)
    {
        // Every file write beyond 200 bytes fails as on a full disk.
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous);
        struct rlimit limit = previous;
        // Applies only to the current (soft) limit; the hard limit stays as it was.
        limit.rlim_cur = 200;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    try
    {
        manager->SaveFiles();
    }
    catch (const EExportPredictableException& e)
    {
        message = e.Message();
    }
    if (c.Failure == TWriteFailureCase::FileSizeLimit)
        setrlimit(RLIMIT_FSIZE, &previous);

    // The writer's own text: the folder to check, or the file that could not be completed.
    EXPECT_TRUE(message.contains(QLatin1String("Zielverzeichnis")) ||
                message.contains(QLatin1String("Pfad: ")))
        << message.toStdString();
    // A write failure sets exit code 1.
    EXPECT_EQ(1, TExitCode::Get());
    EXPECT_EQ(3, OpenCount());
    // Write permission is restored, so the folder can be changed again after the test.
    QFile::setPermissions(Folder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QStringList left = QDir(Folder()).entryList(QDir::Files);
    // Only the blocker file may remain: no partial export file is left behind.
    EXPECT_TRUE(left.isEmpty() || left == QStringList{QStringLiteral("blocker")})
        << left.join(u',').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    ExportSEPAManagerTest, ExportWriteFailureTest,
    ::testing::Values(
        TWriteFailureCase{"TransfersIntoReadOnlyFolder", false, false,
                          TWriteFailureCase::ReadOnlyFolder},
        TWriteFailureCase{"SplitDebitsIntoReadOnlyFolder", true, true,
                          TWriteFailureCase::ReadOnlyFolder},
        TWriteFailureCase{"JoinedDebitsIntoReadOnlyFolder", true, false,
                          TWriteFailureCase::ReadOnlyFolder},
        TWriteFailureCase{"TransfersBelowAFile", false, false, TWriteFailureCase::FolderIsAFile},
        TWriteFailureCase{"SplitDebitsBelowAFile", true, true, TWriteFailureCase::FolderIsAFile},
        TWriteFailureCase{"TransfersOnAFullDisk", false, false, TWriteFailureCase::FileSizeLimit},
        TWriteFailureCase{"JoinedDebitsOnAFullDisk", true, false,
                          TWriteFailureCase::FileSizeLimit}),
    [](const auto& pInfo) { return std::string(pInfo.param.Name); });
} // namespace

namespace
{
// The file without what differs from run to run: the message and block ids and the creation time.
QByteArray WithoutRunFacts(QByteArray pXml)
{
    // The back-reference makes the closing tag match the opening one, so each element is replaced
    // by its empty form.
    static const QRegularExpression runFacts(
        QStringLiteral("<(MsgId|PmtInfId|CreDtTm)>[^<]*</\\1>"));
    return QString::fromUtf8(pXml).replace(runFacts, QStringLiteral("<\\1/>")).toUtf8();
}

void SetDate(qint64 pId, const QDate& pDate)
{
    // Sets Datum directly in the table after InsertBooking, so a booking can be placed on any day.
    TQuorSqlQuery::Execute(TDatamod::GetInstance().Connection(),
                           QStringLiteral("UPDATE Buchungen SET Datum = :datum WHERE ID = :id"),
                           {{QStringLiteral("datum"), pDate}, {QStringLiteral("id"), pId}});
}

// The records' clock on a morning of today, before the day's deadline for orders, while it
// lives: after the deadline the first day the bank takes moves on by one, and the earliest of
// the dates a test books a week ahead would be refused as too early.
class TMorningClock
{
public:
    TMorningClock()
    {
        // Fixes the records' clock at 10:00 today, before the day's deadline for orders.
        TRecordClock::SetNow(
            [] { return QDateTimeToDateTime(QDateTime(QDate::currentDate(), QTime(10, 0))); });
    }
    // Passing an empty function restores the clock's default when the object is destroyed.
    ~TMorningClock() { TRecordClock::SetNow({}); }
    // Not copyable, so the clock is reset exactly once.
    TMorningClock(const TMorningClock&) = delete;
    TMorningClock& operator=(const TMorningClock&) = delete;
};
} // namespace

// A file carries every booking on its own date, never on another booking's: one payment block
// per date, earliest first, whatever order the bookings are walked in; the manager reports the
// dates it wrote.
class ExportDateFromBookingsTest : public TExportDatabaseTest,
                                   public ::testing::WithParamInterface<bool>
{
};

TEST_P(ExportDateFromBookingsTest, EachDateIsABlockOfItsOwn)
{
    const TMorningClock morning;
    const bool debit = GetParam();
    QList<QDate> days;
    // Four working days starting eight days ahead, in ascending order.
    for (QDate day = QDate::currentDate().addDays(8); days.size() < 4; day = day.addDays(1))
        if (!TDatesLib::IsWeekendOrHolliday(QDateToDateTime(day)))
            days << day;
    // The earliest and the latest are neither the first nor the last row.
    const QList<QDate> order{days.at(1), days.at(0), days.at(3), days.at(2)};
    for (int i = 0; i < order.size(); ++i)
    {
        const QString reference = QStringLiteral("EINZEL-%1").arg(i);
        if (debit)
            InsertMandate(reference, false);
        // The amount is 100 + i cents, and the booking's date is set right after its insert.
        SetDate(InsertBooking({QStringLiteral("Zahler %1").arg(i), 100 + i, debit,
                               debit ? reference : QString()}),
                order.at(i));
    }
    const auto bookings = OpenBookings();
    bookings->SetForwardOnly(true);
    const auto manager = MakeManager(*bookings, debit, Folder() + QStringLiteral("/Datum.xml"));
    manager->SetExecutionDateFromBookings(true);
    manager->SaveFiles();

    // The reported dates come out sorted, although the bookings were walked out of order.
    EXPECT_EQ(days, manager->ExecutionDates());
    // The manager's execution date is the earliest of the dates.
    EXPECT_EQ(days.first(), manager->ExecutionDate().date());
    static const QRegularExpression date(
        QStringLiteral("<Reqd(?:Exctn|Colltn)Dt>([^<]*)</Reqd(?:Exctn|Colltn)Dt>"));
    QStringList blocks;
    const QString xml = QString::fromUtf8(ReadBytes(Folder() + QStringLiteral("/Datum.xml")));
    for (const QRegularExpressionMatch& match : date.globalMatch(xml))
        blocks << match.captured(1);
    QStringList expected;
    for (const QDate& day : days)
        expected << day.toString(Qt::ISODate);
    // One requested date per payment block, in ascending order, matching the days.
    EXPECT_EQ(expected, blocks);
    EXPECT_EQ(4, manager->TransactionCount());
}

INSTANTIATE_TEST_SUITE_P(Export, ExportDateFromBookingsTest, ::testing::Values(false, true),
                         [](const auto& pInfo) {
                             return std::string(pInfo.param ? "Debits" : "Transfers");
                         });

namespace
{
// Every file the writers make, in every version, from bookings of several dates, sequences and
// payees, passes the German banks' schema of its version; every booking of the kind is marked and
// lies in exactly the one file the run lists it in. A version whose message takes one payment
// block gets a file per date, named after the date.
struct TSchemaCase
{
    const char* Name;
    TSEPAStandard Version;
    bool Debit;
    // Debits: the sequences joined into one file, or a file each.
    bool Joined;
    // The account's debit type: 2 CORE, 3 B2B, 4 COR1.
    int DebitType;
    const char* Schema;
    // The endings of the files' names after the name asked for ("Datei"), in the order listed.
    QStringList Endings;
};

// gtest prints the case by its name instead of dumping the struct's bytes.
void PrintTo(const TSchemaCase& pCase, std::ostream* pStream)
{
    *pStream << pCase.Name;
}

class ExportSchemaTest : public TExportDatabaseTest,
                         public ::testing::WithParamInterface<TSchemaCase>
{
};

TEST_P(ExportSchemaTest, EveryFileIsValidAndHoldsItsBookingsOnce)
{
    REMITRA_REQUIRE_TESTDATA(TSepaSchema::RelativeDir());
    const TSchemaCase& c = GetParam();
    const TMorningClock morning;
    fAccount->SetPAINVersion(c.Version);
    fAccount->SetDebitType(c.DebitType);
    QList<QDate> days;
    // Every third day from eight days ahead, keeping only working days, until three are collected.
    for (QDate day = QDate::currentDate().addDays(8); days.size() < 3; day = day.addDays(3))
        if (!TDatesLib::IsWeekendOrHolliday(QDateToDateTime(day)))
            days << day;
    // Transfers on three days, debits of every sequence on two; each kind to two payees, one of
    // them without a BIC. The other kind is there too and stays open.
    QMap<qint64, QString> names;
    // pOther makes the second payee: no BIC, and for a transfer another IBAN. Only bookings of the
    // kind being exported go into names, upper-cased, as the files are expected to carry them in
    // Nm. The size of names sets each payee's number and amount.
    const auto add = [&](bool pDebit, const QString& pMandate, const QDate& pDate, bool pOther) {
        const QString name = QStringLiteral("Zahler %1").arg(names.size() + 1);
        TBookingRow row(name, 100 + names.size(), pDebit, pMandate,
                        pOther ? QString() : QString::fromLatin1(cDebtorBIC));
        // A debit's mandate names the debtor's account.
        if (pOther && !pDebit)
            row.IBAN = QStringLiteral("DE77100100100123456789");
        const qint64 id = InsertBooking(row);
        SetDate(id, pDate);
        if (pDebit == c.Debit)
            names.insert(id, name.toUpper());
    };
    // Six transfers: two payees on each of the three days.
    for (const QDate& day : days)
        for (const bool other : {false, true})
            add(false, {}, day, other);
    InsertMandate(QStringLiteral("EINZEL-1"), false);
    InsertMandate(QStringLiteral("EINZEL-2"), false);
    InsertMandate(QStringLiteral("ERST-1"), true);
    InsertMandate(QStringLiteral("ERST-2"), true);
    InsertMandate(QStringLiteral("FOLGE-1"), true, QDate(2025, 3, 1));
    // Six debits on the first two days: for each day a one-off, a first and a following debit.
    // Each day has one payee without a BIC.
    for (int i = 0; i < 2; ++i)
    {
        add(true, QStringLiteral("EINZEL-%1").arg(i + 1), days.at(i), i == 1);
        add(true, QStringLiteral("ERST-%1").arg(i + 1), days.at(i), false);
        add(true, QStringLiteral("FOLGE-1"), days.at(i), true);
    }
    const auto bookings = OpenBookings();
    const QString path = Folder() + QStringLiteral("/Datei.xml");
    const auto manager = MakeManager(*bookings, c.Debit, path);
    // Transfers and joined debits keep temporary names; split debits get a file per sequence.
    manager->SetUseTempFileNames(!c.Debit || c.Joined);
    manager->SaveFiles();

    QStringList expected;
    // %1 to %3 in an ending become the three days in ISO form, as used in the dated file names.
    for (const QString& ending : c.Endings)
        expected << Folder() + QStringLiteral("/Datei") +
                        QString(ending)
                            .replace(QStringLiteral("%1"), days.at(0).toString(Qt::ISODate))
                            .replace(QStringLiteral("%2"), days.at(1).toString(Qt::ISODate))
                            .replace(QStringLiteral("%3"), days.at(2).toString(Qt::ISODate));
    ASSERT_EQ(expected, manager->ExportPathList());
    // ExportIDLists holds one list of booking IDs per listed file, in the same order.
    ASSERT_EQ(expected.size(), manager->ExportIDLists().size());
    QSet<qint64> listed;
    for (int i = 0; i < expected.size(); ++i)
    {
        const QByteArray file = ReadBytes(expected.at(i));
        EXPECT_EQ("", TSepaSchema::Validate(file, QString::fromLatin1(c.Schema))) << i;
        const QList<qint64>& ids = manager->ExportIDLists().at(i);
        EXPECT_EQ(ids.size(), CountOf(file, c.Debit ? "DrctDbtTxInf" : "CdtTrfTxInf")) << i;
        for (const qint64 id : ids)
        {
            EXPECT_FALSE(listed.contains(id)) << id << " in two files";
            listed.insert(id);
            // The payee's name is found in the file that lists the booking.
            EXPECT_TRUE(file.contains("<Nm>" + names.value(id).toUtf8() + "</Nm>"))
                << names.value(id).toStdString() << " not in " << expected.at(i).toStdString();
        }
    }
    // Every booking of the kind is in some file, and in only one.
    EXPECT_EQ(QSet<qint64>(names.keyBegin(), names.keyEnd()), listed);
    EXPECT_EQ(0, Count(QStringLiteral("SELECT COUNT(*) FROM Buchungen WHERE Offen = 1 AND "
                                      "Lastschrift = %1")
                           .arg(c.Debit ? 1 : 0)));
    EXPECT_EQ(6, OpenCount()) << "the other kind stays open";
    EXPECT_EQ(int(names.size()), manager->TransactionCount());
    // Files of one date each are named to the user, and the file asked for is not there.
    const bool dated = expected.size() > 1 && !c.Debit;
    EXPECT_EQ(dated ? 1 : 0, TExitCode::Get());
    const QList<TScriptedDialogService::TCall> calls = fDialogs->Calls();
    // True when some dialog quotes every expected file name.
    const bool named = std::any_of(calls.cbegin(), calls.cend(), [&](const auto& pCall) {
        return std::all_of(expected.cbegin(), expected.cend(), [&](const QString& pFile) {
            return pCall.Text.contains(u'"' + pFile + u'"');
        });
    });
    EXPECT_EQ(dated, named);
    // The path asked for exists only when it is itself one of the files written.
    EXPECT_EQ(expected.contains(path), QFileInfo::exists(path));
}

// Every version and debit type is covered. ss001X02 transfers give a file per date. Split debits
// give a file per sequence, except under ss00100103, which has no Erst file. Joined runs write a
// single file at the path asked for.
INSTANTIATE_TEST_SUITE_P(
    Export, ExportSchemaTest,
    ::testing::Values(
        TSchemaCase{"TransfersPain00100102", ss001X02, false, true, 2, "pain.001.001.02",
                    {" (%1).xml", " (%2).xml", " (%3).xml"}},
        TSchemaCase{"TransfersPain00100203", ss001X03, false, true, 2, "pain.001.002.03", {".xml"}},
        TSchemaCase{"TransfersPain00100303", ss00100303, false, true, 2, "pain.001.003.03",
                    {".xml"}},
        TSchemaCase{"TransfersPain00100103", ss00100103, false, true, 2, "pain.001.001.03",
                    {".xml"}},
        TSchemaCase{"DebitsJoinedPain00800202", ss001X03, true, true, 2, "pain.008.002.02",
                    {".xml"}},
        TSchemaCase{"DebitsSplitPain00800202", ss001X03, true, false, 2, "pain.008.002.02",
                    {" (Einzel).xml", " (Erst).xml", " (Folge).xml"}},
        TSchemaCase{"DebitsJoinedPain00800302", ss00100303, true, true, 2, "pain.008.003.02",
                    {".xml"}},
        TSchemaCase{"DebitsSplitPain00800302", ss00100303, true, false, 2, "pain.008.003.02",
                    {" (Einzel).xml", " (Erst).xml", " (Folge).xml"}},
        TSchemaCase{"DebitsCOR1Pain00800302", ss00100303, true, true, 4, "pain.008.003.02",
                    {".xml"}},
        TSchemaCase{"DebitsB2BPain00800302", ss00100303, true, false, 3, "pain.008.003.02",
                    {" (Einzel).xml", " (Erst).xml", " (Folge).xml"}},
        TSchemaCase{"DebitsJoinedPain00800102", ss00100103, true, true, 2, "pain.008.001.02",
                    {".xml"}},
        TSchemaCase{"DebitsSplitPain00800102", ss00100103, true, false, 2, "pain.008.001.02",
                    {" (Einzel).xml", " (Folge).xml"}}),
    [](const auto& pInfo) { return std::string(pInfo.param.Name); });
} // namespace

// Read with only the columns a file is written from, the bookings make the same file, byte for
// byte, as read whole.
class ExportWrittenColumnsTest : public TExportDatabaseTest,
                                 public ::testing::WithParamInterface<bool>
{
};

TEST_P(ExportWrittenColumnsTest, MakeTheSameFileAsWholeRows)
{
    const bool debit = GetParam();
    InsertMandate(QStringLiteral("EINZEL-1"), false);
    InsertMandate(QStringLiteral("FOLGE-1"), true, QDate(2025, 3, 1));
    InsertBooking({QStringLiteral("Müller & Söhne"), 1250, debit,
                   debit ? QStringLiteral("EINZEL-1") : QString()});
    InsertBooking({QStringLiteral("Ohne BIC"), 75, debit,
                   debit ? QStringLiteral("FOLGE-1") : QString(), QString()});
    // Fills the optional columns for odd IDs only, so one booking has them and the other does not.
    TQuorSqlQuery::Execute(TDatamod::GetInstance().Connection(),
                           QStringLiteral("UPDATE Buchungen SET Vwz2 = 'Zeile zwei', EndToEndId = "
                                          "'E2E-' || ID WHERE ID % 2 = 1"));
    QList<QByteArray> files;
    QList<int> counts;
    for (const bool onlyWritten : {false, true})
    {
        // A fresh dataset over the connection for each run, read row by row.
        TRecordSet bookings(TDatamod::GetInstance().Connection());
        bookings.SetForwardOnly(true);
        // onlyWritten selects just the columns the writer uses; false selects whole rows.
        TExportSEPAManager::SelectOpenBookings(bookings, fAccount->GetAccountName(), debit,
                                               onlyWritten);
        const QString path = Folder() + QStringLiteral("/Spalten%1.xml").arg(int(onlyWritten));
        const auto manager = MakeManager(bookings, debit, path);
        // Marking is off, so the second run exports the same open bookings as the first.
        manager->SetMarkAsProcessed(false);
        manager->SaveFiles();
        counts << manager->TransactionCount();
        // Message ids, block ids and creation time differ between runs, so they are removed before
        // the byte comparison.
        files << WithoutRunFacts(ReadBytes(path));
    }
    EXPECT_LT(0, counts.at(0));
    EXPECT_EQ(counts.at(0), counts.at(1));
    // Both reads produce the same number of transactions and the same file.
    EXPECT_EQ(files.at(0), files.at(1));
}

INSTANTIATE_TEST_SUITE_P(Export, ExportWrittenColumnsTest, ::testing::Values(false, true),
                         [](const auto& pInfo) {
                             return std::string(pInfo.param ? "Debits" : "Transfers");
                         });

namespace
{
// A writer may be handed its bookings unread. While it waits for another export of the database,
// that one marks some of them: read only once the lock is held, the bookings are the ones still
// open, and are written and marked; read before, they would be the ones the other export wrote,
// whose marking fails, or (read row by row) a read that keeps the other export from marking.
class ExportWaitingForAnotherTest : public TExportDatabaseTest,
                                    public ::testing::WithParamInterface<bool>
{
};

TEST_P(ExportWaitingForAnotherTest, WritesTheBookingsTheOtherLeftOpen)
{
    const bool rowByRow = GetParam();
    QList<qint64> ids;
    // Four transfers, each with the fixture's default amount and the debtor's IBAN.
    for (const char* name : {"Anna", "Bert", "Carl", "Dora"})
        ids << InsertBooking({QString::fromLatin1(name)});
    const auto bookings = OpenBookings();
    // The case parameter chooses between reading the bookings all at once and reading them row by
    // row during the walk.
    bookings->SetForwardOnly(rowByRow);
    const QString path = Folder() + QStringLiteral("/pay.xml");
    const auto manager = MakeManager(*bookings, false, path);
    bool saved = false;
    {
        // Set up with the database and the first two bookings; the test's class comment describes
        // how it runs alongside this export.
        TOtherExport other(TDatamod::GetInstance().Connection().databaseName(), ids.mid(0, 2));
        try
        {
            // SaveFile is called directly, inside the scope in which the other export exists.
            saved = manager->SaveFile();
        }
        catch (const EExportPredictableException& e)
        {
            ADD_FAILURE() << e.Message().toStdString();
        }
        // The other export must end without an error of its own.
        EXPECT_EQ(other.Failure(), QString());
    }
    EXPECT_TRUE(saved);
    static const QRegularExpression payee(QStringLiteral("<Cdtr><Nm>([^<]*)</Nm>"));
    QStringList payees;
    for (auto it = payee.globalMatch(QString::fromUtf8(ReadBytes(path))); it.hasNext();)
        payees << it.next().captured(1);
    // Only the two bookings the other export left open are written, in their original order.
    EXPECT_EQ(payees, (QStringList{QStringLiteral("CARL"), QStringLiteral("DORA")}));
    // Those two bookings were marked by this run, and the first two by the other export, so none
    // remain open.
    EXPECT_EQ(OpenCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Export, ExportWaitingForAnotherTest, ::testing::Values(false, true),
                         [](const auto& pInfo) {
                             return std::string(pInfo.param ? "RowByRow" : "ReadAtOnce");
                         });
} // namespace
