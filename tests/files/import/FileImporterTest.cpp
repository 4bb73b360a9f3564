/*
 * Tests the shared path of TFileImporter from row values to stored bookings, using TRowsImporter,
 * a subclass that feeds rows held in memory. SetUp creates an empty quelle.csv so that Prepare
 * finds a source. The tests read stored rows through Bookings and BookingCount and per-row faults
 * through Errors. The cases cover recording and dropping faults, rollback when the database
 * refuses a row or a foreign key fails, preview, cancel, a missing source, end-to-end references
 * and the mandates of debit rows.
 */
#include "files/import/TFileImporter.h"

#include "files/import/EImportException.h"
#include "payments/records/IMandateData.h"
#include "payments/records/ISmartBookingData.h"
#include "payments/storage/TDatamod.h"
#include "payments/storage/TQuorSqlQuery.h"
#include "tests/files/import/ImportTestSupport.h"
#include "tests/support/PrintQString.h"
#include "tests/support/TestEnvironment.h"

#include <QFile>

namespace
{
// An importer over rows held in memory, so that the base's road from row to stored booking is
// tested without a file format in between.
class TRowsImporter : public TFileImporter
{
public:
    TRowsImporter(std::shared_ptr<IImportSettings> pSettings, QList<QStringList> pRows)
        : TFileImporter(std::move(pSettings)), fRows(std::move(pRows))
    {}

protected:
    // In preview mode only the first row's cells go out through OnCellOutput with their column
    // index, and nothing is stored. Otherwise each row is filled and imported under a 1-based row
    // number, so the third row is reported as row 3 and as "Zeile 3".
    void DoImport() override
    {
        if (fDataPreview)
        {
            // value(0) gives an empty list when there are no rows, so the preview then sends no
            // cell.
            for (int i = 0; i < fRows.value(0).size(); ++i)
                OnCellOutput(fRows.value(0).at(i), i);
            return;
        }
        for (int i = 0; i < fRows.size(); ++i)
        {
            // A true result from NextRow ends the import before the row is filled, so the rows
            // read before it stay stored.
            if (NextRow())
                return;
            FillValues(fRows.at(i));
            ImportRow(i + 1);
        }
    }

private:
    QList<QStringList> fRows;
};

// The valid IBAN used for every good row; the drop test's "DE00120300000000202051" differs only in
// its check digits and so counts as an IBAN fault.
const QString cIBAN = QStringLiteral("DE02120300000000202051");

class FileImporterTest : public TImportTest
{
protected:
    void SetUp() override
    {
        TImportTest::SetUp();
        fPath = TTestEnvironment::Home() + "/quelle.csv";
        QFile file(fPath);
        // An empty file is enough, because the rows come from memory and Prepare only needs the
        // path to exist; TearDown deletes it.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        fSettings = TableSettings(fPath);
    }
    void TearDown() override
    {
        QFile::remove(fPath);
        TImportTest::TearDown();
    }

    QString fPath;
    std::shared_ptr<TImportSettings> fSettings;
};

TEST_F(FileImporterTest, EveryRowIsStoredWithItsFaults)
{
    fSettings->GetColumnIndices()[1] = 7;  // first name, column F
    fSettings->GetColumnIndices()[11] = 1; // purpose 2, constant
    fSettings->GetReplacementTexts()[11] = "Beitrag 2027";
    TRowsImporter importer(fSettings, {{"Maier", cIBAN, "12,50", "15.01.2027", "Januar", "Anna"},
                                       {"Schulz", "DE00123", "1234,56", "15.01.2027", "Februar"},
                                       {"", cIBAN, "kein Betrag", "15.01.2027", "März", "Bert"}});
    // Counts progress steps; three rows must give three steps.
    int steps = 0;
    importer.OnProgressPanelStep = [&steps] { ++steps; };
    importer.Prepare();
    importer.Import();

    EXPECT_EQ(3, steps);
    const QList<QSqlRecord> stored = Bookings();
    ASSERT_EQ(3, stored.size());
    // The last name and first name are joined as "name, first name". The third row has no last
    // name, so only its first name is stored, with no comma.
    EXPECT_EQ("Maier, Anna", stored.at(0).value("EmpfaengerName").toString());
    // Betrag holds the amount times 10000: "12,50" becomes 125000 and "1234,56" becomes 12345600.
    EXPECT_EQ(125000, stored.at(0).value("Betrag").toLongLong());
    EXPECT_EQ("JANUAR", stored.at(0).value("Vwz1").toString()) << "stored as DTA line";
    EXPECT_EQ("BEITRAG 2027", stored.at(0).value("Vwz2").toString());
    // KontoID holds the name of the fixture's current account, not a value from the row.
    EXPECT_EQ("Müller & Söhne", stored.at(0).value("KontoID").toString());
    EXPECT_EQ(12345600, stored.at(1).value("Betrag").toLongLong());
    EXPECT_EQ("Bert", stored.at(2).value("EmpfaengerName").toString());

    const TImportErrors& errors = importer.Errors();
    // Errors lists every stored row, including the first one, which has no IBAN fault; each entry
    // carries its 1-based Row.
    ASSERT_EQ(3, errors.Count());
    EXPECT_EQ(1, errors.At(0).Row);
    EXPECT_FALSE(errors.At(0).Errors.Contains(deIBAN));
    EXPECT_TRUE(errors.At(1).Errors.Contains(deIBAN));
    EXPECT_EQ(3, errors.At(2).Row);
    EXPECT_TRUE(errors.At(2).Errors.Contains(deAmount));
}

struct TDropCase
{
    const char* Name;
    bool IgnoreInvalid;
    bool AmountIsFatal;
    int Stored;
};

class FileImporterDropTest : public FileImporterTest,
                             public ::testing::WithParamInterface<TDropCase>
{
};

TEST_P(FileImporterDropTest, InvalidRowsAreDroppedOnlyWhenAsked)
{
    const TDropCase& row = GetParam();
    fSettings->SetIgnoreInvalidBookings(row.IgnoreInvalid);
    fSettings->SetTreatAmountErrorAsFatalError(row.AmountIsFatal);
    TRowsImporter importer(fSettings,
                           {{"Gut", cIBAN, "10,00", "15.01.2027", "ok"},
                            {"Ohne Betrag", cIBAN, "", "15.01.2027", "Betrag fehlt"},
                            {"Falsches Konto", "DE00120300000000202051", "5", "15.01.2027", "x"}});
    importer.Prepare();
    importer.Import();
    // KeepAll stores all 3 rows. DropInvalid keeps only the good one. KeepMissingAmount keeps 2,
    // because a missing amount no longer counts as fatal and only the row with the wrong check
    // digits is dropped.
    EXPECT_EQ(row.Stored, BookingCount());
    EXPECT_EQ(row.Stored, importer.Errors().Count()) << "dropped rows leave no trace";
}

INSTANTIATE_TEST_SUITE_P(Rules, FileImporterDropTest,
                         ::testing::Values(TDropCase{"KeepAll", false, true, 3},
                                           TDropCase{"DropInvalid", true, true, 1},
                                           TDropCase{"KeepMissingAmount", true, false, 2}),
                         [](const auto& pInfo) { return std::string(pInfo.param.Name); });

TEST_F(FileImporterTest, AFailingRowLeavesTheDatabaseAsBeforeAndIsNamed)
{
    // The trigger aborts the insert of the third row, so the database refuses it while the first
    // two rows have already been inserted.
    TQuorSqlQuery::Execute(TDatamod::GetInstance().Connection(),
                           "CREATE TRIGGER refuse BEFORE INSERT ON Buchungen "
                           "WHEN NEW.EmpfaengerName = 'Kaputt' BEGIN "
                           "SELECT RAISE(ABORT, 'Zeile abgelehnt'); END");
    TRowsImporter importer(fSettings, {{"Eins", cIBAN, "1", "15.01.2027", "a"},
                                       {"Zwei", cIBAN, "2", "15.01.2027", "b"},
                                       {"Kaputt", cIBAN, "3", "15.01.2027", "c"}});
    importer.Prepare();
    try
    {
        importer.Import();
        FAIL() << "no error for a row the database refused";
    }
    catch (const EImportException& e)
    {
        // The message names the file and the 1-based row, followed by the database's own text.
        EXPECT_TRUE(e.Message().startsWith("Datei \"" + fPath + "\", Zeile 3: "))
            << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains("Zeile abgelehnt")) << e.Message().toStdString();
    }
    // The two rows inserted before the refused one are gone too, so all rows of one import are
    // kept or discarded together.
    EXPECT_EQ(0, BookingCount());

    // The connection is usable afterwards: no transaction was left open.
    TRowsImporter next(fSettings, {{"Eins", cIBAN, "1", "15.01.2027", "a"}});
    // Import without Prepare is enough here, because the first importer already ran Prepare on the
    // same settings and file.
    next.Import();
    EXPECT_EQ(1, BookingCount());
}

TEST_F(FileImporterTest, AnAccountRenamedWhileTheImportRunsFailsItAndLeavesNothing)
{
    // The import leaves the bookings' account key to the storage, which cannot take a new name
    // of the account to the bookings as SQLite's key would.
    const QSqlDatabase connection = TDatamod::GetInstance().Connection();
    const QString account =
        TQuorSqlQuery::SelectValue(connection, "SELECT Konto FROM Kontos WHERE Nr = 2").toString();
    // After "Zwei" is inserted, the trigger renames the account the bookings point to, so their
    // account key no longer matches and the store fails with the foreign key error.
    TQuorSqlQuery::Execute(connection, "CREATE TRIGGER rename AFTER INSERT ON Buchungen "
                                       "WHEN NEW.EmpfaengerName = 'Zwei' BEGIN "
                                       "UPDATE Kontos SET Konto = 'Umbenannt' "
                                       "WHERE Konto = NEW.KontoID; END");
    TRowsImporter importer(fSettings, {{"Eins", cIBAN, "1", "15.01.2027", "a"},
                                       {"Zwei", cIBAN, "2", "15.01.2027", "b"}});
    importer.Prepare();
    try
    {
        importer.Import();
        FAIL() << "no error for bookings whose account went";
    }
    catch (const EImportException& e)
    {
        EXPECT_EQ("Datei \"" + fPath +
                      "\": Die Buchungen konnten nicht in der Datenbank gespeichert werden "
                      "(FOREIGN KEY constraint failed). Aus dieser Datei wurde nichts importiert; "
                      "Einzelheiten stehen im Protokoll.",
                  e.Message());
    }
    EXPECT_EQ(0, BookingCount());
    // The trigger's rename is undone as well, so the account keeps its name from before the
    // import.
    EXPECT_EQ(
        account,
        TQuorSqlQuery::SelectValue(connection, "SELECT Konto FROM Kontos WHERE Nr = 2").toString());
}

TEST_F(FileImporterTest, PreviewStoresNothingAndCancelStopsReading)
{
    TRowsImporter preview(fSettings, {{"Name", "IBAN", "Betrag"}, {"Eins", cIBAN, "1"}});
    preview.SetDataPreview(true);
    QStringList cells;
    // Checks that the cells arrive in column order: each column index equals the number of cells
    // already collected.
    preview.OnCellOutput = [&cells](const QVariant& pValue, int pColumn) {
        EXPECT_EQ(cells.size(), pColumn);
        cells << pValue.toString();
    };
    preview.Import();
    EXPECT_EQ((QStringList{"Name", "IBAN", "Betrag"}), cells);
    EXPECT_EQ(0, BookingCount());

    TRowsImporter cancelled(fSettings, {{"Eins", cIBAN, "1", "15.01.2027", "a"},
                                        {"Zwei", cIBAN, "2", "15.01.2027", "b"}});
    int asked = 0;
    // Returns true on its second call. One booking stays stored, so the first row was imported
    // before the cancel took effect.
    cancelled.OnImportCancel = [&asked] { return ++asked == 2; };
    cancelled.Import();
    EXPECT_TRUE(cancelled.Cancelled());
    EXPECT_EQ(1, BookingCount()) << "what was read before the cancel stays";
}

TEST_F(FileImporterTest, MissingSourceIsRefusedByPrepare)
{
    fSettings->SetFilePath(TTestEnvironment::Home() + "/weg.csv");
    TRowsImporter importer(fSettings, {});
    try
    {
        importer.Prepare();
        FAIL() << "no error for a missing file";
    }
    catch (const EImportException& e)
    {
        EXPECT_EQ("Die Datei \"" + TTestEnvironment::Home() +
                      "/weg.csv\" existiert nicht. Möglicherweise wurde sie bereits gelöscht.",
                  e.Message());
    }
    // A database connection as source with an empty connection string is also refused by Prepare.
    fSettings->SetFileType(ftDBConnection);
    fSettings->SetDBConnection(QString());
    EXPECT_THROW(TRowsImporter(fSettings, {}).Prepare(), EImportException);
    TRowsImporter negative(fSettings, {});
    negative.SetRowCount(4);
    // A negative row count is ignored, so the earlier 4 remains.
    negative.SetRowCount(-1);
    EXPECT_EQ(4, negative.RowCount());
}

TEST_F(FileImporterTest, AnImportedEndToEndReferenceMakesItEditableForTheAccount)
{
    // Reads the end-to-end editable flag of the account with Nr = 2.
    const auto editable = [] {
        return TQuorSqlQuery::SelectValue(TDatamod::GetInstance().Connection(),
                                          "SELECT EndToEndIdEditable FROM Kontos WHERE Nr = 2")
            .toInt();
    };
    TRowsImporter without(fSettings, {{"Eins", cIBAN, "1", "15.01.2027", "a"}});
    without.Import();
    // A booking without an end-to-end reference leaves the flag at 0; the second import turns it
    // to 1.
    EXPECT_EQ(0, editable());

    fSettings->GetColumnIndices()[9] = 7; // end-to-end reference, column F
    TRowsImporter with(fSettings, {{"Zwei", cIBAN, "2", "15.01.2027", "b", "RECHNUNG-4711"}});
    with.Import();
    EXPECT_EQ(1, editable());
    // at(1) is the row from the second import, after the one stored without a reference.
    EXPECT_EQ("RECHNUNG-4711", Bookings().at(1).value("EndToEndId").toString());
}

struct TMandateCase
{
    const char* Name;
    bool Multi;
    // Chooses through UseSEPA3 whether the pain.001.001.03 rules apply, which change the mandate
    // type a first debit date leads to.
    bool Pain00100103;
    QString Reference;
    QString FirstDebit;
    bool ExpectMandate;
    TMandateType ExpectedType;
    // Whether the row's faults must contain deMandateNotRecurring.
    bool NotRecurringFault;
};

class FileImporterMandateTest : public FileImporterTest,
                                public ::testing::WithParamInterface<TMandateCase>
{
};

TEST_P(FileImporterMandateTest, DebitRowsGetTheirMandateFromTheSettings)
{
    const TMandateCase& row = GetParam();
    UseSEPA3(row.Pain00100103);
    fSettings->SetBookingType(btDebit);
    fSettings->SetMandateMulti(row.Multi);
    fSettings->GetColumnIndices()[6] = 7; // reference, column F
    fSettings->GetColumnIndices()[7] = 8; // signed, column G
    fSettings->GetColumnIndices()[8] = 9; // first debit, column H
    TRowsImporter importer(fSettings, {{"Maier", cIBAN, "12,50", "15.01.2027", "Beitrag",
                                        row.Reference, "02.01.2026", row.FirstDebit}});
    importer.Import();

    ASSERT_EQ(1, importer.Errors().Count());
    // Each entry of Errors carries the row's record as Data; for a debit row it is a booking that
    // holds the mandate.
    const auto booking = std::dynamic_pointer_cast<IBookingData>(importer.Errors().At(0).Data);
    ASSERT_TRUE(booking);
    EXPECT_EQ(btDebit, booking->GetBookingType());
    const auto mandate = booking->GetMandate();
    EXPECT_EQ(row.ExpectMandate, mandate != nullptr);
    if (mandate)
    {
        EXPECT_EQ(row.Reference, mandate->GetReference());
        EXPECT_EQ(row.ExpectedType, mandate->GetMandateType());
    }
    EXPECT_EQ(row.NotRecurringFault,
              importer.Errors().At(0).Errors.Contains(deMandateNotRecurring));
}

// With the pain.001.001.03 rules off, a first debit date gives mtFirst ("FirstBelowPain3"). With
// them on, a series mandate is mtRecurrent whether or not the date is given. Without Multi the
// mandate is mtOneOff.
INSTANTIATE_TEST_SUITE_P(
    Mandates, FileImporterMandateTest,
    ::testing::Values(
        // A debit without reference gets a new series mandate from the processor, which has no
        // first debit yet.
        TMandateCase{"NoReference", true, false, "", "", false, mtOneOff, true},
        TMandateCase{"OneOff", false, false, "M-1", "", true, mtOneOff, false},
        TMandateCase{"FirstBelowPain3", true, false, "M-2", "15.01.2027", true, mtFirst, false},
        TMandateCase{"RecurrentFromPain3", true, true, "M-3", "15.01.2027", true, mtRecurrent,
                     false},
        TMandateCase{"SeriesWithoutFirstDebit", true, true, "M-4", "", true, mtRecurrent, false}),
    [](const auto& pInfo) { return std::string(pInfo.param.Name); });
} // namespace
