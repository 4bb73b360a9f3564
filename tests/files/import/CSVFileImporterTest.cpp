/*
 * Tests the CSV importer end to end: each suite writes a file or takes a data file, sets up
 * TableSettings (separator, lines to skip, lines to import, column indices), then calls Prepare
 * and Import in that order and checks the stored bookings through Bookings or BookingCount and the
 * fault list through Errors. Prepare throws EImportException for files it refuses, so those cases
 * never reach Import; a changed file or clashing decimal separators are refused during Import.
 * Most suites are parameterized and name their instances from the case's Name field. SplitLine,
 * FieldOf and DecodeText are static and are tested without the import fixture.
 */
#include "files/import/TCSVFileImporter.h"

#include "core/rtl/FormatSettings.h"
#include "files/import/EImportException.h"
#include "tests/files/import/ImportTestSupport.h"
#include "tests/support/PrintQString.h"
#include "tests/support/TestEnvironment.h"

#include <QDateTime>
#include <QFile>
#include <QStringEncoder>

namespace
{
// Stored names are SEPA names (umlauts written out), purposes DTA lines (upper case).
// Stored names are SEPA names (umlauts written out), purposes DTA lines (upper case), so a
// wrong decoding shows in both.
struct TCSVFileCase
{
    const char* Name;
    const char* File;
    // Passed to SetColumnSeparator; the files use a semicolon or a tab.
    char16_t Separator;
    // Bookings expected after Import; every case also checks that the first booking's amount is
    // 1.234,56.
    int Stored;
    const char* FirstName;
    const char* FirstPurpose;
};

// TImportTest supplies TableSettings, DataFile and the booking queries, and WithParamInterface
// supplies the case row.
class CSVFileImporterFileTest : public TImportTest,
                                public ::testing::WithParamInterface<TCSVFileCase>
{
};

TEST_P(CSVFileImporterFileTest, EveryLineBecomesABooking)
{
    const TCSVFileCase& row = GetParam();
    auto settings = TableSettings(DataFile(row.File));
    settings->SetColumnSeparator(QChar(row.Separator));
    TCSVFileImporter importer(settings);
    importer.Prepare();
    importer.Import();

    const QList<QSqlRecord> stored = Bookings();
    ASSERT_EQ(row.Stored, stored.size());
    EXPECT_EQ(QString::fromUtf8(row.FirstName), stored.at(0).value("EmpfaengerName").toString());
    // Amounts are kept in ten-thousandths: 1.234,56 is read as 1234.56, and 1234.56 × 10000 gives
    // 12345600.
    EXPECT_EQ(12345600, stored.at(0).value("Betrag").toLongLong()) << "1.234,56";
    EXPECT_EQ("2027-01-15", stored.at(0).value("Datum").toString().left(10));
    EXPECT_EQ(QString::fromUtf8(row.FirstPurpose), stored.at(0).value("Vwz1").toString());
    // Each fault-list entry carries its file line, so the first booking after the title row is row
    // 2.
    EXPECT_EQ(2, importer.Errors().At(0).Row) << "the title row is row 1";
}

// The lambda turns each case's Name into the gtest instance suffix, so a failure names the file
// case.
INSTANTIATE_TEST_SUITE_P(Files, CSVFileImporterFileTest,
                         ::testing::Values(TCSVFileCase{"SemicolonUTF8", "semikolon.csv", u';', 3,
                                                        "Juergen Weiss", "BEITRAG JANUAR"},
                                           TCSVFileCase{"TabUTF8WithMark", "tabulator-bom.txt",
                                                        u'\t', 2, "Juergen Weiss",
                                                        "BEITRAG JANUAR"},
                                           TCSVFileCase{"Windows1252", "ansi.csv", u';', 1,
                                                        "Juergen Weiss", "GEBÜHR FÜR MÄRZ"}),
                         [](const auto& pInfo) { return std::string(pInfo.param.Name); });

TEST_F(TImportTest, CSVQuotedFieldsNegativeAmountsAndSeparatorLines)
{
    auto settings = TableSettings(DataFile("semikolon.csv"));
    settings->SetColumnSeparator(u';');
    TCSVFileImporter importer(settings);
    importer.Prepare();
    // RowCount is known after Prepare and counts records, not bookings: 5 here, while only 3 are
    // stored.
    EXPECT_EQ(5, importer.RowCount()) << "records after the title row, the empty line included";
    importer.Import();

    const QList<QSqlRecord> stored = Bookings();
    ASSERT_EQ(3, stored.size()) << "the empty line and the line of separators are skipped";
    EXPECT_TRUE(importer.SkippedRows().isEmpty()) << "a line of separators is no record";
    EXPECT_EQ("Mueller, Soehne", stored.at(1).value("EmpfaengerName").toString());
    // "-5" is read as minus five, which a booking refuses as its amount.
    EXPECT_EQ(0, stored.at(1).value("Betrag").toLongLong());
    // The fault list has one entry per stored booking, in order, so At(1) belongs to the booking
    // that was kept with amount 0.
    EXPECT_TRUE(importer.Errors().At(1).Errors.Contains(deAmount));
    // Quotes inside the purpose are written as the apostrophes the SEPA set has.
    EXPECT_EQ("RECHNUNG '42'", stored.at(1).value("Vwz1").toString());
    EXPECT_TRUE(stored.at(2).value("Vwz1").toString().startsWith("ZEILE EINS"))
        << stored.at(2).value("Vwz1").toString().toStdString();
    EXPECT_EQ(4, importer.Errors().At(2).Row);
    // Three entries here, one for each stored booking, the skipped lines giving none.
    EXPECT_EQ(3, importer.Errors().Count());
}

// A list that is only shown keeps the bookings with faults, not every booking stored.
TEST_F(TImportTest, CSVFaultListWithoutFaultFreeBookings)
{
    auto settings = TableSettings(DataFile("semikolon.csv"));
    settings->SetColumnSeparator(u';');
    TCSVFileImporter importer(settings);
    importer.ListFaultsOnly(true);
    importer.Prepare();
    importer.Import();

    EXPECT_EQ(3, BookingCount());
    QList<int> rows;
    for (const TImportErrors::TEntry& entry : importer.Errors())
    {
        EXPECT_FALSE(entry.Errors.IsEmpty()) << "row " << entry.Row;
        rows << entry.Row;
    }
    // Row 3 is the second record, whose amount is refused.
    EXPECT_TRUE(rows.contains(3)) << "the row with the negative amount";
    EXPECT_FALSE(rows.contains(2)) << "the first row is without fault";
}

TEST_F(TImportTest, CSVRowCountLimitsTheRowsRead)
{
    auto settings = TableSettings(DataFile("semikolon.csv"));
    settings->SetColumnSeparator(u';');
    settings->SetNumberOfLinesToImport(2);
    TCSVFileImporter importer(settings);
    int announced = -1;
    // The callback gets the number of rows to be read and the file path as its caption; with
    // SetNumberOfLinesToImport(2) that number is 2.
    importer.OnProgressPanelInitialize = [&announced](int pCount, const QString& pCaption) {
        announced = pCount;
        EXPECT_EQ(DataFile("semikolon.csv"), pCaption);
    };
    importer.Prepare();
    importer.Import();
    EXPECT_EQ(2, announced);
    EXPECT_EQ(2, BookingCount());
}

// The preview shows the line above the first data row; it reads only the head of the file, so a
// line further down that no import would take does not keep the titles from being shown.
struct TPreviewCase
{
    const char* Name;
    QByteArray Content;
    int Skip;
    QStringList Titles;
};

class CSVPreviewTest : public TImportTest, public ::testing::WithParamInterface<TPreviewCase>
{
};

TEST_P(CSVPreviewTest, ShowsTheLineAboveTheFirstDataRow)
{
    // A file written for this case only and removed at the end of the test.
    const QString path = TTestEnvironment::Home() + "/vorschau.csv";
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(GetParam().Content);
    }
    auto settings = TableSettings(path);
    settings->SetColumnSeparator(u';');
    settings->SetNumberOfLinesToIngoreFromBeginning(GetParam().Skip);
    TCSVFileImporter importer(settings);
    importer.SetDataPreview(true);
    QStringList cells;
    // The int argument of the callback is not needed here and is ignored.
    importer.OnCellOutput = [&cells](const QVariant& pValue, int) { cells << pValue.toString(); };
    importer.Prepare();
    importer.Import();
    EXPECT_EQ(GetParam().Titles, cells);
    EXPECT_EQ(0, BookingCount());
    QFile::remove(path);
}

// First case: the quotes around Betrag are removed, and the trailing separator yields an empty
// third cell. Second case: the line of 5 MB is longer than the 1,048,576 characters the oversized
// suite refuses, yet the titles still come through.
INSTANTIATE_TEST_SUITE_P(
    Heads, CSVPreviewTest,
    ::testing::Values(
        TPreviewCase{"AfterALeadLine",
                     "Export vom 01.01.2027\r\nName;\"Betrag\";\r\nMaier;5;x\r\n",
                     2,
                     {"Name", "Betrag", ""}},
        TPreviewCase{"AboveALineOfMegabytes",
                     "Name;Betrag\nWeber;12,50\n" + QByteArray(5 * 1024 * 1024, 'x') + "\n",
                     1,
                     {"Name", "Betrag"}}),
    [](const auto& pInfo) { return std::string(pInfo.param.Name); });

struct TBadFileCase
{
    const char* Name;
    const char* File;
    int Skip;
    bool NotEnoughRows;
    const char* MessagePart;
};

class CSVFileImporterBadFileTest : public TImportTest,
                                   public ::testing::WithParamInterface<TBadFileCase>
{
};

TEST_P(CSVFileImporterBadFileTest, RefusedWithAMessageNamingTheFile)
{
    const TBadFileCase& row = GetParam();
    auto settings = TableSettings(DataFile(row.File));
    settings->SetColumnSeparator(u';');
    settings->SetNumberOfLinesToIngoreFromBeginning(row.Skip);
    TCSVFileImporter importer(settings);
    importer.SetRowCount(3);
    try
    {
        // Every case expects Prepare to throw; FAIL is reached only if it returns.
        importer.Prepare();
        FAIL() << "no error";
    }
    catch (const EImportNotEnoughRowsException& e)
    {
        // A not-enough-rows refusal lands in the first handler and any other EImportException in
        // the second; NotEnoughRows checks which one was thrown, and each message must name the
        // file.
        EXPECT_TRUE(row.NotEnoughRows) << e.Message().toStdString();
        EXPECT_EQ(0, importer.RowCount());
        EXPECT_TRUE(e.Message().contains(DataFile(row.File)));
        EXPECT_TRUE(e.Message().contains(QString::fromUtf8(row.MessagePart)))
            << e.Message().toStdString();
    }
    catch (const EImportException& e)
    {
        EXPECT_FALSE(row.NotEnoughRows) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(DataFile(row.File)));
        EXPECT_TRUE(e.Message().contains(QString::fromUtf8(row.MessagePart)))
            << e.Message().toStdString();
    }
    EXPECT_EQ(0, BookingCount());
}

// ansi.csv holds two lines (one booking in the first suite), so skipping 2 leaves none;
// nur-titel.csv holds the title row alone.
INSTANTIATE_TEST_SUITE_P(
    Files, CSVFileImporterBadFileTest,
    ::testing::Values(TBadFileCase{"Binary", "binaer.csv", 1, false, "ist keine Text- bzw. CSV-Datei"},
                      TBadFileCase{"Empty", "leer.csv", 1, true, "keine Zeilen"},
                      TBadFileCase{"OnlyRowsToSkip", "ansi.csv", 2, true,
                                   "enthält nur 2 Zeilen; davon sollen 2 übersprungen werden."},
                      TBadFileCase{"TitleRowOnly", "nur-titel.csv", 1, true,
                                   "enthält nur 1 Zeile; davon soll 1 übersprungen werden."},
                      TBadFileCase{"Missing", "fehlt.csv", 1, false, "existiert nicht"}),
    [](const auto& pInfo) { return std::string(pInfo.param.Name); });

// A file of several pieces is read as a short one: records whose quoted line breaks run over a
// piece's end, a CR LF whose CR ends the first piece, in every encoding the importer knows.
struct TPiecesCase
{
    const char* Name;
    // Written to the file ahead of the encoded text; empty for the cases without one.
    QByteArray Mark;
    QStringConverter::Encoding Encoding; // Latin1 stands for Windows-1252 here
    // Bytes per code unit of the encoding, 1 or 2; it places the CR exactly and turns byte counts
    // into padding characters.
    int Unit;
};

class CSVPiecesTest : public TImportTest, public ::testing::WithParamInterface<TPiecesCase>
{
protected:
    QByteArray Encoded(const QString& pText) const
    {
        // Sizes in this test are counted in encoded bytes, because the importer's pieces are
        // measured in those bytes.
        return QStringEncoder(GetParam().Encoding).encode(pText);
    }
};

TEST_P(CSVPiecesTest, EveryRecordIsReadAsInAShortFile)
{
    const TPiecesCase& row = GetParam();
    const auto payment = [](int pIndex, const QString& pPurpose) {
        return QStringLiteral("%1 %2;DE02120300000000202051;%2,01;15.01.2027;%3")
            .arg(pIndex % 2 ? QStringLiteral("Weiß") : QStringLiteral("Weber"))
            .arg(pIndex)
            .arg(pPurpose);
    };
    const auto purpose = [](int pIndex) {
        // Every third record has a line break in its quotes, LF, CR LF and CR in turn.
        static const QString breaks[] = {QStringLiteral("\n"), QStringLiteral("\r\n"),
                                         QStringLiteral("\r")};
        // breaks[pIndex % 9 / 3] cycles through the records with a break: index 0 gets LF, 3 gets
        // CR LF, 6 gets CR, and 9 starts again with LF.
        return pIndex % 3
                   ? QStringLiteral("Miete %1 ").arg(pIndex) + QString(180, u'm')
                   : QStringLiteral("\"Teil %1%2Rest\"").arg(pIndex).arg(breaks[pIndex % 9 / 3]);
    };
    QString text = QStringLiteral("Name;IBAN;Betrag;Datum;Verwendungszweck\r\n");
    // size is kept up to date per record, so the growing text is not encoded again for every
    // record.
    qsizetype size = Encoded(text).size();
    int count = 0;
    // Appends records until the encoded size reaches pUpTo; count ends as the index the next
    // record will take.
    const auto addRecords = [&](qsizetype pUpTo) {
        for (; size < pUpTo; ++count)
        {
            const QString record = payment(count, purpose(count)) + QStringLiteral("\r\n");
            text += record;
            size += Encoded(record).size();
        }
    };
    addRecords(TCSVFileImporter::cReadPiece - 2000);
    // A record whose quoted CR LF has its CR as the last unit of the first piece.
    const QString head = payment(count, QStringLiteral("\"Teil %1 ").arg(count));
    // The padding brings the text to cReadPiece - Unit bytes, so the CR fills the last unit. For
    // example, in UTF-16 with text + head at cReadPiece - 150 bytes: (150 - 2) / 2 = 74
    // characters, 148 bytes, ending at cReadPiece - 2.
    const qsizetype padding =
        (TCSVFileImporter::cReadPiece - row.Unit - Encoded(text + head).size()) / row.Unit;
    ASSERT_GT(padding, 0);
    // The quote opened in head stays open across the CR LF, and Rest plus the closing quote follow
    // in the second piece.
    text += head + QString(padding, u'p') + QStringLiteral("\r\nRest\"\r\n");
    const int split = count++;
    // Computed again from the whole text, because the split record was not counted by addRecords.
    size = Encoded(text).size();
    // Three pieces' worth of records, so more piece ends fall inside records.
    addRecords(3 * TCSVFileImporter::cReadPiece);
    text += payment(count, QStringLiteral("Letzte")); // no line break at the end
    ++count;

    const QString path = TTestEnvironment::Home() + "/stuecke.csv";
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(row.Mark + Encoded(text));
    }
    auto settings = TableSettings(path);
    settings->SetColumnSeparator(u';');
    TCSVFileImporter importer(settings);
    importer.Prepare();
    // A quoted line break does not start a record, so RowCount equals the number of records
    // written.
    ASSERT_EQ(count, importer.RowCount());
    importer.Import();

    const QList<QSqlRecord> stored = Bookings();
    ASSERT_EQ(count, stored.size());
    for (int i = 0; i < count; ++i)
    {
        const QSqlRecord& booking = stored.at(i);
        EXPECT_EQ(QStringLiteral("%1 %2").arg(i % 2 ? "Weiss" : "Weber").arg(i),
                  booking.value("EmpfaengerName").toString());
        EXPECT_EQ(qint64(i) * 10000 + 100, booking.value("Betrag").toLongLong()) << i;
        // A purpose's line break is dropped; the word of the padding goes to the next lines.
        EXPECT_EQ(i == count - 1 ? QStringLiteral("LETZTE")
                  : i == split   ? QStringLiteral("TEIL %1").arg(i)
                  : i % 3 == 0   ? QStringLiteral("TEIL %1REST").arg(i)
                                 : QStringLiteral("MIETE %1").arg(i),
                  booking.value("Vwz1").toString());
    }
    // The rows named in the fault list are the file's lines, the quoted line breaks counted.
    EXPECT_EQ(2, importer.Errors().At(0).Row);
    // Each earlier record with an index divisible by 3 adds a line, (split + 2) / 3 of them. For
    // split = 7, these are records 0, 3 and 6, so the row is 2 + 7 + 3 = 12.
    EXPECT_EQ(2 + split + (split + 2) / 3, importer.Errors().At(split).Row);
    int lastLine = 2;
    for (int i = 0; i < count - 1; ++i)
        lastLine += i == split || i % 3 == 0 ? 2 : 1;
    EXPECT_EQ(lastLine, importer.Errors().At(count - 1).Row);
    QFile::remove(path);
}

INSTANTIATE_TEST_SUITE_P(
    Encodings, CSVPiecesTest,
    ::testing::Values(TPiecesCase{"Utf8", "", QStringConverter::Utf8, 1},
                      TPiecesCase{"Utf8WithMark", "\xEF\xBB\xBF", QStringConverter::Utf8, 1},
                      TPiecesCase{"Utf16LE", "\xFF\xFE", QStringConverter::Utf16LE, 2},
                      TPiecesCase{"Utf16BE", "\xFE\xFF", QStringConverter::Utf16BE, 2},
                      TPiecesCase{"Windows1252", "", QStringConverter::Latin1, 1}),
    [](const auto& pInfo) { return std::string(pInfo.param.Name); });

// The decimal separator is decided by the amounts of every row imported, wherever it lies: one
// that proves it far down the file, after a quoted line break that runs over a piece's end, or one
// past the rows imported, which decides nothing.
struct TAmountsCase
{
    const char* Name;
    const char* FirstAmount;
    const char* LastAmount;
    // Its quoted purpose runs over the end of the file's first piece, before its amount.
    bool LastAcrossPieces;
    int RowsImported; // 0: all
    qint64 LastStored; // -1: refused
};

class CSVAmountsTest : public TImportTest, public ::testing::WithParamInterface<TAmountsCase>
{
};

TEST_P(CSVAmountsTest, DecideTheDecimalSeparatorWhereverTheyLie)
{
    const TAmountsCase& row = GetParam();
    const auto record = [](int pIndex, const QByteArray& pPurpose, const QByteArray& pAmount) {
        return "Weber " + QByteArray::number(pIndex) + ";DE02120300000000202051;15.01.2027;" +
               pPurpose + ";" + pAmount + "\n";
    };
    QByteArray text = "Name;IBAN;Datum;Verwendungszweck;Betrag\n";
    int rows = 0;
    // Fills the file to just under the first piece's end, so the last record lies at or past it.
    while (text.size() < TCSVFileImporter::cReadPiece - 100)
        text += record(rows, "Miete", rows == 0 ? row.FirstAmount : "7"), ++rows;
    // With LastAcrossPieces, the quoted purpose holds a line break and 300 characters, which carry
    // it over the piece end before the amount is reached.
    text += record(rows, row.LastAcrossPieces ? "\"Teil\n" + QByteArray(300, 'p') + "\"" : "Rest",
                   row.LastAmount);
    const int lastLine = rows + 2;
    ++rows;
    const QString path = TTestEnvironment::Home() + "/betraege.csv";
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    auto settings = TableSettings(path);
    // The columns of this file lie in another order than TableSettings gives by default, so three
    // entries of the index list are set anew.
    QList<int>& indices = settings->GetColumnIndices();
    indices[5] = 4;
    indices[10] = 5;
    indices[4] = 6;
    // 0 reads all rows; the last case reads only 2.
    settings->SetNumberOfLinesToImport(row.RowsImported);
    TCSVFileImporter importer(settings);
    importer.Prepare();
    if (row.LastStored < 0)
    {
        try
        {
            importer.Import();
            FAIL() << "imported";
        }
        catch (const EImportException& e)
        {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("Zeile 2 (\"%1\") hat ein Dezimalkomma, "
                                                            "Zeile %2 (\"%3\") einen Dezimalpunkt")
                                                 .arg(row.FirstAmount)
                                                 .arg(lastLine)
                                                 .arg(row.LastAmount)))
                << e.Message().toStdString();
        }
        EXPECT_EQ(0, BookingCount());
    }
    else
    {
        importer.Import();
        const QList<QSqlRecord> stored = Bookings();
        // With RowsImported 2, only the two "7" records are stored as 70000, and the "2.50" past
        // them decides nothing.
        ASSERT_EQ(row.RowsImported > 0 ? row.RowsImported : rows, stored.size());
        EXPECT_EQ(row.LastStored, stored.constLast().value("Betrag").toLongLong());
    }
    QFile::remove(path);
}

INSTANTIATE_TEST_SUITE_P(
    Files, CSVAmountsTest,
    ::testing::Values(TAmountsCase{"PointFarDown", "7", "12.50", false, 0, 125000},
                      TAmountsCase{"PointAfterAPurposeAcrossPieces", "7", "12.50", true, 0, 125000},
                      TAmountsCase{"CommaAndPointFarDown", "1,50", "2.50", true, 0, -1},
                      TAmountsCase{"PointPastTheRowsImported", "7", "2.50", true, 2, 70000}),
    [](const auto& pInfo) { return std::string(pInfo.param.Name); });

// The file is read again while its rows are imported: one that changed since it was prepared is
// refused, and nothing of it is stored.
struct TChangedCase
{
    const char* Name;
    QByteArray Content; // written over the file after Prepare
};

class CSVChangedFileTest : public TImportTest, public ::testing::WithParamInterface<TChangedCase>
{
};

TEST_P(CSVChangedFileTest, IsRefusedWhenImported)
{
    const QString path = TTestEnvironment::Home() + "/geaendert.csv";
    const QByteArray original = "Name;IBAN;Betrag;Datum;Verwendungszweck\n"
                                "Weber;DE02120300000000202051;12,50;15.01.2027;Miete\n";
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(original);
    }
    // No separator is set here; the file's semicolons are read with the settings TableSettings
    // gives.
    TCSVFileImporter importer(TableSettings(path));
    importer.Prepare();
    {
        QFile file(path);
        // Truncate lets the Emptied case leave zero bytes.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(GetParam().Content);
        // A change within the clock's last tick would keep the time.
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(60),
                                     QFileDevice::FileModificationTime));
    }
    try
    {
        importer.Import();
        FAIL() << "imported";
    }
    catch (const EImportException& e)
    {
        // The message quotes the path and says the file was changed.
        EXPECT_TRUE(e.Message().contains(path + "\" wurde geändert")) << e.Message().toStdString();
    }
    EXPECT_EQ(0, BookingCount());
    QFile::remove(path);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, CSVChangedFileTest,
    ::testing::Values(TChangedCase{"SameSize",
                                   "Name;IBAN;Betrag;Datum;Verwendungszweck\n"
                                   "Meier;DE02120300000000202051;99,50;15.01.2027;Miete\n"},
                      TChangedCase{"Longer",
                                   "Name;IBAN;Betrag;Datum;Verwendungszweck\n"
                                   "Weber;DE02120300000000202051;12,50;15.01.2027;Miete\n"
                                   "Meier;DE02120300000000202051;99,50;15.01.2027;Miete\n"},
                      TChangedCase{"Emptied", ""}),
    [](const auto& pInfo) { return std::string(pInfo.param.Name); });

TEST_F(TImportTest, CSVFileOfTwoGigabytesIsRefusedWithoutReadingIt)
{
    const QString path = TTestEnvironment::Home() + "/riesig.csv";
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Sparse: the size is there, the blocks are not.
        ASSERT_TRUE(file.resize(qint64(2) * 1024 * 1024 * 1024));
    }
    TCSVFileImporter importer(TableSettings(path));
    try
    {
        // Prepare must refuse by the size alone, before any bytes are read.
        importer.Prepare();
        FAIL() << "no error for a 2 GB file";
    }
    catch (const EImportException& e)
    {
        EXPECT_TRUE(e.Message().contains(path + "\" ist mit 2048 MB zu groß"))
            << e.Message().toStdString();
    }
    QFile::remove(path);
}

// Texts no booking can hold are refused before the file is split: a field longer than a
// spreadsheet cell, or a line longer than a few such fields, quoted or not, or a binary zero past
// the bytes looked at first, named by its line and column.
struct TOversizedCase
{
    const char* Name;
    QByteArray Row;
    const char* Refusal; // empty: the file is read
};

class CSVOversizedTest : public TImportTest, public ::testing::WithParamInterface<TOversizedCase>
{
};

TEST_P(CSVOversizedTest, IsRefusedBeforeItIsSplit)
{
    const TOversizedCase& row = GetParam();
    const QString path = TTestEnvironment::Home() + "/gross.csv";
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("Name;IBAN;Betrag;Datum;Verwendungszweck\n"
                   "Weber;DE02120300000000202051;12,50;15.01.2027;Miete\n" +
                   row.Row + "\n");
    }
    TCSVFileImporter importer(TableSettings(path));
    // An empty Refusal marks a case whose file must be read, giving two bookings.
    if (!*row.Refusal)
    {
        importer.Prepare();
        importer.Import();
        EXPECT_EQ(2, BookingCount());
    }
    else
    {
        try
        {
            importer.Prepare();
            FAIL() << "read";
        }
        catch (const EImportException& e)
        {
            EXPECT_TRUE(e.Message().contains(path)) << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(row.Refusal)))
                << e.Message().toStdString();
        }
        EXPECT_EQ(0, BookingCount());
    }
    QFile::remove(path);
}

// The fields before the purpose take 47 characters: 8 + 22 + 1 + 5 + 11.
QByteArray Payment(const QByteArray& pPurpose)
{
    return "Schmidt;DE02500105170137075030;4,00;15.01.2027;" + pPurpose;
}

// The cases: 32767 characters in one field are read, and 32768 are refused. 16384 copies of "x;"
// give 32768 characters inside quotes, one field despite its separators. 400000 copies of "ab;"
// give 1,200,000 characters of two-character fields, over 1,048,576. The 5 MB field exceeds both
// limits, and its refusal names the line limit.
INSTANTIATE_TEST_SUITE_P(
    Sizes, CSVOversizedTest,
    ::testing::Values(
        TOversizedCase{"FieldOfACellsSize", Payment(QByteArray(32767, 'x')), ""},
        TOversizedCase{"LongerField", Payment(QByteArray(32768, 'x')),
                       "Zeile 3 ein Feld mit mehr als 32.767 Zeichen"},
        TOversizedCase{"LongerQuotedFieldWithSeparators",
                       Payment('"' + QByteArray(16384, ';').replace(";", "x;") + '"'),
                       "Zeile 3 ein Feld mit mehr als 32.767 Zeichen"},
        TOversizedCase{"LongLineOfShortFields",
                       Payment(QByteArray(400000, ';').replace(";", "ab;")),
                       "Zeile 3 mehr als 1.048.576 Zeichen"},
        TOversizedCase{"LineOfMegabytes", Payment(QByteArray(5 * 1024 * 1024, 'x')),
                       "Zeile 3 mehr als 1.048.576 Zeichen"},
        TOversizedCase{"BinaryZeroPastTheFirstBytes",
                       Payment(QByteArray(3000, ';').replace(";", "abcdefghijklmnopqrstuvwxyz;") +
                               QByteArray("a\0", 2) + QByteArray(20, 'b')),
                       "Zeile 3, Spalte 81049 enthält ein Binärzeichen"}),
    [](const auto& pInfo) { return std::string(pInfo.param.Name); });

struct TSplitCase
{
    const char* Name;
    QString Line;
    QStringList Fields;
};

// No import fixture: SplitLine and FieldOf are static and need neither files nor a database.
class CSVSplitLineTest : public ::testing::TestWithParam<TSplitCase>
{
};

TEST_P(CSVSplitLineTest, FieldsOfALine)
{
    EXPECT_EQ(GetParam().Fields, TCSVFileImporter::SplitLine(GetParam().Line, u';'));
}

// A single field is read as the whole split reads it, and there is none past the last.
TEST_P(CSVSplitLineTest, OneFieldOfALine)
{
    const QStringList& fields = GetParam().Fields;
    for (int i = 0; i < fields.size(); ++i)
    {
        QString scratch;
        // scratch stays alive until the returned view has been read, since the view may point into
        // it rather than into the line.
        const QStringView field = TCSVFileImporter::FieldOf(GetParam().Line, u';', i, scratch);
        EXPECT_EQ(fields.value(i), field.toString()) << "field " << i;
    }
    QString scratch;
    // An index one past the last field gives a null view, which tells it apart from an empty field
    // such as the one the Empty case yields.
    EXPECT_TRUE(TCSVFileImporter::FieldOf(GetParam().Line, u';', int(fields.size()), scratch)
                    .isNull());
}

// As the cases show, a quote only opens a field when it comes first, a quote inside an unquoted
// field is kept, text after a closing quote is joined to the field, and an empty line gives one
// empty field.
INSTANTIATE_TEST_SUITE_P(
    Lines, CSVSplitLineTest,
    ::testing::Values(TSplitCase{"Plain", "a;b;c", {"a", "b", "c"}},
                      TSplitCase{"TrailingSeparator", "a;b;", {"a", "b", ""}},
                      TSplitCase{"SeparatorsOnly", ";;", {"", "", ""}},
                      TSplitCase{"QuotedSeparator", "\"a;b\";c", {"a;b", "c"}},
                      TSplitCase{
                          "DoubledQuotes", "\"sagt \"\"Hallo\"\"\";x", {"sagt \"Hallo\"", "x"}},
                      TSplitCase{"TwoQuotesAreEmpty", "\"\";x", {"", "x"}},
                      TSplitCase{"QuoteInsideField", "5\" Zoll;x", {"5\" Zoll", "x"}},
                      TSplitCase{"QuotedTwice", "\"\"\"innen\"\"\";x", {"innen", "x"}},
                      TSplitCase{"LineBreakInQuotes", "\"a\nb\";c", {"a\nb", "c"}},
                      TSplitCase{"TextAfterClosingQuote", "\"a\"b\"c;d", {"ab\"c", "d"}},
                      TSplitCase{"QuotedLast", "x;\"a;b\"", {"x", "a;b"}},
                      TSplitCase{"Empty", "", {""}}),
    [](const auto& pInfo) { return std::string(pInfo.param.Name); });

} // namespace

namespace
{
struct TDecodeCase
{
    const char* Name;
    QByteArray Bytes;
    QString Text;
};

// cUtf8Text is built from these bytes with fromUtf8, so the test checks that DecodeText reads them
// as UTF-8.
const QByteArray cUtf8Line = QByteArrayLiteral("M\xc3\xbcller;Gr\xc3\xb6\xc3\x9f"
                                               "e \xe2\x82\xac;\xf0\x9f\x98\x80;\r\n");
const QString cUtf8Text = QString::fromUtf8(cUtf8Line);
// DecodeText must turn these bytes into cAnsiText, which the test takes as their Windows-1252
// reading.
const QByteArray cAnsiLine = QByteArrayLiteral("M\xfcller;\x80 \x84Zitat\x93;\x9f\r\n");
const QString cAnsiText = QStringLiteral("Müller;€ „Zitat“;Ÿ\r\n");

class CSVDecodeTextTest : public ::testing::TestWithParam<TDecodeCase>
{
};

// A file of many megabytes is decoded into memory of its own, asked for in large pages: its text
// is the same as that of a short file.
TEST_P(CSVDecodeTextTest, TextOfTheBytes)
{
    // DecodeText gets only the bytes and must choose the encoding itself.
    const QString text = TCSVFileImporter::DecodeText(GetParam().Bytes);
    // The size is compared first; == in EXPECT_TRUE, unlike EXPECT_EQ, does not print megabytes of
    // text when the comparison fails.
    ASSERT_EQ(GetParam().Text.size(), text.size());
    EXPECT_TRUE(text == GetParam().Text);
}

// 300000 copies of each line turn the short cases into files of many megabytes with the same
// expected text.
INSTANTIATE_TEST_SUITE_P(
    Encodings, CSVDecodeTextTest,
    ::testing::Values(TDecodeCase{"Utf8", cUtf8Line, cUtf8Text},
                      TDecodeCase{"Utf8OfMegabytes", cUtf8Line.repeated(300000),
                                  cUtf8Text.repeated(300000)},
                      TDecodeCase{"Windows1252", cAnsiLine, cAnsiText},
                      TDecodeCase{"Windows1252OfMegabytes", cAnsiLine.repeated(300000),
                                  cAnsiText.repeated(300000)}),
    [](const auto& pInfo) { return std::string(pInfo.param.Name); });
} // namespace
