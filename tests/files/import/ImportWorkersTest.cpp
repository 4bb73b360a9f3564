#include "files/import/TCSVFileImporter.h"
#include "files/import/TImportWorkers.h"

#include "core/errors/Exceptions.h"
#include "core/log/TMessageManager.h"
#include "payments/records/TCurrentAccount.h"
#include "payments/rules/TMandateManager.h"
#include "payments/storage/IStorageOptions.h"
#include "payments/storage/TDatamod.h"
#include "payments/storage/TQuorSqlQuery.h"
#include "payments/storage/TStorageOptions.h"
#include "tests/files/import/ImportTestSupport.h"
#include "tests/support/PrintQString.h"
#include "tests/support/TRecordingMessageHandler.h"
#include "tests/support/TestEnvironment.h"

#include <QFile>
#include <QSqlRecord>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace
{
// Everything an import leaves behind that a user or a later run can see.
struct TOutcome
{
    QStringList Bookings;
    QStringList Mandates;
    // The id the next booking gets.
    QString NextId;
    QString AccountEditsEndToEnd;
    // Row and fault kinds of every entry of the fault list, in order.
    QStringList Faults;
    QString Counts;
    QStringList Log;
    QString Failure;
};

QStringList Rows(const QString& pStatement)
{
    TQuorSqlQuery query(TDatamod::GetInstance().Connection(), pStatement);
    query.Exec();
    QStringList rows;
    while (query.Next())
    {
        const QSqlRecord record = query.Record();
        QStringList values;
        for (int i = 0; i < record.count(); ++i)
            values << record.fieldName(i) + u'=' + record.value(i).toString();
        rows << values.join(u'|');
    }
    return rows;
}

QString Value(const QString& pStatement)
{
    return TQuorSqlQuery::SelectValue(TDatamod::GetInstance().Connection(), pStatement).toString();
}

// A source of pRows lines that has every kind of row a few times in each window of rows the
// workers take: good transfers, faulty accounts and amounts, rows without payee, account and
// amount, empty lines, dates nobody can read, quoted fields, end-to-end references (the first
// one changes the account's settings midway) and mandate references.
QByteArray VariedSource(int pRows)
{
    QByteArray text = "Name;IBAN;Betrag;Datum;Zweck;Referenz;Mandat\n";
    for (int i = 1; i <= pRows; ++i)
    {
        const QByteArray n = QByteArray::number(i);
        const QByteArray mandate = ";M-" + QByteArray::number(i % 37);
        switch (i % 13)
        {
        case 1:
            text += "Falsches Konto " + n + ";DE00123;5,00;15.01.2027;Konto" + mandate;
            break;
        case 2:
            text += "Ohne Betrag " + n + ";DE02120300000000202051;kein Betrag;15.01.2027;Betrag";
            break;
        case 3:
            text += ";;;15.01.2027;nur Zweck";
            break;
        case 4:
            break;
        case 5:
            text += "Schaltjahr " + n + ";DE02120300000000202051;7,00;31.02.2027;Datum";
            break;
        case 6:
            text += "\"Maier; Anna " + n +
                    "\";DE02120300000000202051;\"1.234,56\";15.01.2027;"
                    "\"Zweck \"\"in\"\" Anfuehrung\"" +
                    mandate;
            break;
        case 7:
            text += "Referenz " + n + ";DE02120300000000202051;3,00;15.01.2027;Rechnung;RE-" + n +
                    mandate;
            break;
        case 9:
            text += "Negativ " + n + ";DE02120300000000202051;-5,00;2027-01-15;Rueckgabe";
            break;
        case 11:
            text += "J\xc3\xbcrgen Wei\xc3\x9f " + n +
                    ";DE02120300000000202051;12,50;15.01.2027;Geb\xc3\xbchr M\xc3\xa4rz" + mandate;
            break;
        default:
            text += "Kunde " + n + ";DE02120300000000202051;" + n + ",25;15.01.2027;Beitrag " + n +
                    mandate;
            break;
        }
        text += '\n';
    }
    return text;
}

struct TWorkersCase
{
    const char* Name;
    int Rows;
    // A trigger refuses the booking of this name.
    const char* RefusedName;
    // The import is cancelled when it asks for the n-th time; 0 never.
    int CancelAt;
    bool DateColumn;
    bool IgnoreInvalid;
    TBookingType BookingType;
    // The list of faults keeps faulty bookings only, as the command line's and the wizard's do.
    bool FaultsOnly;
    // Column F is read as the end-to-end reference.
    bool EndToEndColumn;
    // The account's setting that rows are stored with changes when the import asks for the n-th
    // time whether to go on (0 never): the rows made ahead before then are made again.
    int StoringChangesAt;
};

// What the database reads of the options, with the account's conversion setting as the rows are
// stored turned round from the moment the import asks to: the bookings are made with the
// account's own setting still.
class TStoringSettingChanged : public IStorageOptions
{
public:
    explicit TStoringSettingChanged(std::shared_ptr<IStorageOptions> pOptions)
        : fOptions(std::move(pOptions))
    {}
    QString GetDBPath() const override { return fOptions->GetDBPath(); }
    void SetDBPath(const QString& pDBPath) override { fOptions->SetDBPath(pDBPath); }
    void WriteOptions() override { fOptions->WriteOptions(); }
    QString GetKontoAktuell() const override { return fOptions->GetKontoAktuell(); }
    bool GetSEPA3Enabled() const override { return fOptions->GetSEPA3Enabled(); }
    QString GetCurrentCreditorID() const override { return fOptions->GetCurrentCreditorID(); }
    bool GetCurrentConvertToIBAN() const override
    {
        return fOptions->GetCurrentConvertToIBAN() != Changed;
    }

    bool Changed = false;

private:
    std::shared_ptr<IStorageOptions> fOptions;
};

class ImportWorkersTest : public TImportTest, public ::testing::WithParamInterface<TWorkersCase>
{
protected:
    void SetUp() override
    {
        TImportTest::SetUp();
        fPath = TTestEnvironment::Home() + "/varied.csv";
        QFile file(fPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(VariedSource(GetParam().Rows));
    }

    // Imports the source afresh: no booking, mandate or changed setting of an earlier run stays.
    TOutcome Import(int pWorkers)
    {
        const TWorkersCase& row = GetParam();
        for (const char* statement :
             {"DELETE FROM Buchungen", "DELETE FROM Mandates", "DELETE FROM sqlite_sequence",
              "UPDATE Kontos SET EndToEndIdEditable = 0"})
            TQuorSqlQuery::Execute(TDatamod::GetInstance().Connection(), statement);
        if (row.RefusedName[0] != 0)
            TQuorSqlQuery::Execute(TDatamod::GetInstance().Connection(),
                                   QStringLiteral("CREATE TRIGGER IF NOT EXISTS refuse BEFORE "
                                                  "INSERT ON Buchungen WHEN NEW.EmpfaengerName = "
                                                  "'%1' BEGIN SELECT RAISE(ABORT, 'abgelehnt'); "
                                                  "END")
                                       .arg(QString::fromUtf8(row.RefusedName)));
        TCurrentAccount::DestroyInstance();
        // Its counter of made references goes on from run to run.
        TMandateManager::DestroyInstance();

        auto settings = TableSettings(fPath);
        settings->SetColumnSeparator(u';');
        settings->SetNumberOfLinesToIngoreFromBeginning(1);
        if (row.EndToEndColumn)
            settings->GetColumnIndices()[9] = 7; // end-to-end reference, column F
        settings->GetColumnIndices()[6] = 8; // mandate reference, column G
        if (!row.DateColumn)
            settings->GetColumnIndices()[5] = 0;
        settings->SetIgnoreInvalidBookings(row.IgnoreInvalid);
        settings->SetBookingType(row.BookingType);
        TCSVFileImporter importer(settings);
        importer.SetWorkerCount(pWorkers);
        importer.ListFaultsOnly(row.FaultsOnly);
        const std::shared_ptr<IStorageOptions> options = TStorageOptions::Get();
        const auto storing = std::make_shared<TStoringSettingChanged>(options);
        TStorageOptions::Install(storing);
        struct TPutBack
        {
            const std::shared_ptr<IStorageOptions>& Options;
            ~TPutBack() { TStorageOptions::Install(Options); }
        } putBack{options};
        int asked = 0;
        importer.OnImportCancel = [&asked, &row, &storing] {
            ++asked;
            if (asked == row.StoringChangesAt)
                storing->Changed = true;
            return asked == row.CancelAt;
        };

        TOutcome outcome;
        auto log = std::make_shared<TRecordingMessageHandler>();
        TMessageManager::Enregister(log);
        try
        {
            importer.Prepare();
            importer.Import();
        }
        catch (const Exception& e)
        {
            outcome.Failure = e.Message();
        }
        TMessageManager::Deregister(log);
        outcome.Log = log->lines;
        outcome.Bookings = Rows("SELECT * FROM Buchungen ORDER BY ID");
        outcome.Mandates = Rows("SELECT * FROM Mandates ORDER BY ID");
        outcome.NextId = Value("SELECT seq FROM sqlite_sequence WHERE name = 'Buchungen'");
        outcome.AccountEditsEndToEnd = Value("SELECT EndToEndIdEditable FROM Kontos WHERE Nr = 2");
        for (const TImportErrors::TEntry& entry : importer.Errors())
        {
            QString faults = QString::number(entry.Row) + u':';
            for (int kind = 0; kind < 35; ++kind)
                if (entry.Errors.Contains(TError(kind)))
                    faults += QString::number(kind) + u',';
            outcome.Faults << faults;
        }
        outcome.Counts = QStringLiteral("skipped %1, dropped %2, unreadable dates %3, undated %4, "
                                        "cancelled %5")
                             .arg(importer.SkippedRows().size())
                             .arg(importer.DroppedRows().size())
                             .arg(importer.UnreadableDateRows())
                             .arg(importer.UndatedRows())
                             .arg(importer.Cancelled());
        return outcome;
    }

    QString fPath;
};

TEST_P(ImportWorkersTest, WorkersLeaveWhatTheRowsOneAfterTheOtherLeave)
{
    const TOutcome serial = Import(0);
    // The source is no trivial one: the outcome has what the case is about.
    if (GetParam().CancelAt == 0 && GetParam().RefusedName[0] == 0)
    {
        EXPECT_FALSE(serial.Faults.isEmpty());
    }
    for (const int workers : {1, 3})
    {
        SCOPED_TRACE(workers);
        const TOutcome parallel = Import(workers);
        EXPECT_EQ(serial.Failure, parallel.Failure);
        EXPECT_EQ(serial.Counts, parallel.Counts);
        EXPECT_EQ(serial.Log, parallel.Log);
        EXPECT_EQ(serial.Faults, parallel.Faults);
        EXPECT_EQ(serial.Bookings, parallel.Bookings);
        EXPECT_EQ(serial.Mandates, parallel.Mandates);
        EXPECT_EQ(serial.NextId, parallel.NextId);
        EXPECT_EQ(serial.AccountEditsEndToEnd, parallel.AccountEditsEndToEnd);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sources, ImportWorkersTest,
    ::testing::Values(
        TWorkersCase{"VariedTransfers", 700, "", 0, true, false, btTransfer, false, true, 0},
        TWorkersCase{"FaultsListedOnly", 700, "", 0, true, false, btTransfer, true, false, 0},
        TWorkersCase{"StoringSettingChangedMidway", 700, "", 0, true, false, btTransfer, true,
                     false, 300},
        TWorkersCase{"DebitsWithMandates", 300, "", 0, true, false, btDebit, true, true, 0},
        TWorkersCase{"WithoutDateColumn", 300, "", 0, false, false, btTransfer, true, false, 0},
        TWorkersCase{"OnlyValidBookings", 300, "", 0, true, true, btTransfer, false, true, 0},
        TWorkersCase{"RowRefusedByTheDatabase", 700, "Kunde 600", 0, true, false, btTransfer, true,
                     false, 0},
        TWorkersCase{"CancelledMidway", 700, "", 400, true, false, btTransfer, true, false, 0}),
    [](const auto& pInfo) { return std::string(pInfo.param.Name); });
} // namespace

namespace
{
// However few rows may be ahead, the places come back and every row is made once, in time for
// the calling thread; fewer places than rows released at once kept both threads waiting for
// each other.
TEST(ImportWorkersPlaces, FewPlacesAheadStillReachTheLastRow)
{
    for (const int ahead : {16, 32, 63, 128})
    {
        SCOPED_TRACE(ahead);
        constexpr int cRows = 1000;
        std::vector<std::atomic<int>> made(cRows);
        std::vector<int> places(std::size_t(ahead), -1);
        std::atomic<bool> finished = false;
        std::thread caller([&] {
            TImportWorkers workers(1);
            workers.Start(cRows, ahead, [&](int pRow) {
                ++made[std::size_t(pRow)];
                places[std::size_t(pRow % ahead)] = pRow;
            });
            for (int row = 0; row < cRows; ++row)
            {
                workers.WaitFor(row);
                EXPECT_EQ(row, places[std::size_t(row % ahead)]);
                workers.Release(row);
            }
            finished = true;
        });
        for (int waited = 0; !finished && waited < 200; ++waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_TRUE(finished) << "the calling thread still waits for a row";
        caller.join();
        for (int row = 0; row < cRows; ++row)
            EXPECT_EQ(1, made[std::size_t(row)].load()) << row;
    }
}
} // namespace
