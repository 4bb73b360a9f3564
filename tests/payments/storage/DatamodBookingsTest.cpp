/*
 * Tests TDatamodBookings against a bookings database prepared by TBookingsDatabaseTest. The areas
 * are marking bookings as exported (batches, mandate updates, the open-bookings index, a bounded
 * cache, refusals), clearing, opening datasets with their sum and bank-code correction, templates,
 * transaction dates, bank search, defaults of new bookings, and failed state changes.
 * DatamodBookingsTest's SetUp sets up process parameters, the current account "Testkonto" with
 * creditor id and debit type in an in-memory account store, and a dialog service that records
 * messages instead of showing them. TearDown undoes each of these in reverse before the base
 * fixture closes the database.
 */
#include "payments/storage/TDatamodBookings.h"

#include "core/cmdline/TProcessParameters.h"
#include "core/utils/TDialog.h"
#include "payments/records/TCurrentAccount.h"
#include "payments/records/TGlobalOptions.h"
#include "payments/records/TMemoryAccountStore.h"
#include "payments/storage/EDatabaseError.h"
#include "payments/storage/EMultiUserDatabaseException.h"
#include "payments/storage/IDatamodHost.h"
#include "payments/storage/TQuorSqlQuery.h"
#include "tests/payments/records/SettingsAccountTestSupport.h"
#include "tests/payments/storage/BookingsTestSupport.h"
#include "tests/support/PrintQString.h"

#include <QSet>
#include <QSqlQuery>

#include <sqlite3.h>

namespace
{
// The using-declarations make the creditor id and debit type public here, so the fixture can set
// them directly.
class TMarkingAccount : public TTestSettingsAccount
{
public:
    using TCreditorAccountData::fCreditorID;
    using TCreditorAccountData::fDebitType;
};

class TRecordingDialogs : public IQuorDialogService
{
public:
    // Records upper and lower text joined, then answers with the default button, so the code under
    // test goes on as if the user had accepted it.
    TQuorDialogResult Show(const QString& pUpperText, const QString& pLowerText, TQuorDialogType,
                           TQuorDialogButtons, TQuorDialogResult pDefaultButton) override
    {
        Messages << pUpperText + pLowerText;
        return pDefaultButton;
    }
    TQuorDialogResult ShowError(const QString& pMessage, TQuorDialogType, TQuorDialogButtons,
                                TQuorDialogResult pDefaultButton) override
    {
        Messages << pMessage;
        return pDefaultButton;
    }
    QStringList Messages;
};

// The main window as the data module sees it: on screen or not.
class TWindowHost : public IDatamodHost
{
public:
    // Only the visibility varies. StateChangeTest installs it to check that messages appear only
    // while the main form is visible.
    explicit TWindowHost(bool pVisible) : fVisible(pVisible) {}
    void HideSplash() override {}
    bool PromptForDBOnStartup() override { return false; }
    void RestoreAccessDB() override {}
    bool IsTerminating() const override { return false; }
    void Terminate() override {}
    bool IsMainFormVisible() const override { return fVisible; }

private:
    bool fVisible;
};

// Serves as the test account's creditor id and as the creditor of most mandates inserted below.
const QString cCreditor = QStringLiteral("DE98ZZZ09999999999");

class DatamodBookingsTest : public TBookingsDatabaseTest
{
protected:
    void SetUp() override
    {
        TBookingsDatabaseTest::SetUp();
        TProcessParameters::Set({QStringLiteral("remitra"), QStringLiteral("/ForgetSettings")});
        // Must match fAccountName below and the account row "Testkonto" that the bookings refer
        // to.
        TGlobalOptions::GetInstance()->SetKontoAktuell(QStringLiteral("Testkonto"));
        fAccount = std::make_shared<TMarkingAccount>();
        fAccount->fAccountName = QStringLiteral("Testkonto");
        fAccount->fCreditorID = cCreditor;
        fAccount->fDebitType = 2;
        fStore = std::make_shared<TMemoryAccountStore>();
        fStore->Add(fAccount);
        SetAccountStore(fStore);
        // Any current-account instance from an earlier test is dropped, so none built from a
        // previous store survives into this one.
        TCurrentAccount::DestroyInstance();
        fDialogs = std::make_shared<TRecordingDialogs>();
        TDialog::SetService(fDialogs);
    }
    void TearDown() override
    {
        // Teardown runs in the reverse order of SetUp, and the base fixture's TearDown comes last,
        // after the module's globals are gone.
        TDialog::SetService(nullptr);
        TDatamodHost::Reset();
        TCurrentAccount::DestroyInstance();
        SetAccountStore(nullptr);
        TGlobalOptions::DestroyInstance();
        TProcessParameters::Reset();
        TBookingsDatabaseTest::TearDown();
    }

    // The reference is spliced into the statement inside quotes; the references used in these
    // tests contain none.
    QVariant MandateFirstDate(const QString& pReference) const
    {
        return Value(fDb, QStringLiteral("SELECT frst_date FROM Mandates WHERE mandate_ref = '%1'")
                              .arg(pReference));
    }

    QString StoredName(qint64 pId) const
    {
        return Value(fDb,
                     QStringLiteral("SELECT EmpfaengerName FROM Buchungen WHERE ID = %1").arg(pId))
            .toString();
    }

    std::shared_ptr<TMarkingAccount> fAccount;
    std::shared_ptr<TMemoryAccountStore> fStore;
    std::shared_ptr<TRecordingDialogs> fDialogs;
};

// One marking scenario; Name becomes the test name.
struct TMarkCase
{
    const char* Name;
    int Bookings;
    QList<int> InvalidRows;   // row numbers (from 1) whose ids the caller leaves out
    QList<int> BatchLastRows; // the last row of each batch, in order
};

class MarkAsProcessedTest : public DatamodBookingsTest,
                            public ::testing::WithParamInterface<TMarkCase>
{
};

// Each booking has its own mandate and date, so the first-use date every mandate receives shows
// which batch marked it: the date of that batch's last row.
TEST_P(MarkAsProcessedTest, MarksInBatchesOfAHundredIds)
{
    const TMarkCase& marking = GetParam();
    QList<qint64> ids;
    for (int row = 1; row <= marking.Bookings; ++row)
    {
        // Zero-padded to three digits, e.g. "REF-007", so every reference is distinct and sorts in
        // row order.
        const QString reference = QStringLiteral("REF-%1").arg(row, 3, 10, QChar(u'0'));
        // Row n is dated 2026-01-01 plus n days, so the date a mandate receives identifies the row
        // that set it.
        ids << InsertBooking({QStringLiteral("Name %1").arg(row, 3, 10, QChar(u'0')), 100,
                              QDate(2026, 1, 1).addDays(row), true, QStringLiteral("Unbekannt"),
                              reference});
        InsertMandate(reference, cCreditor);
    }
    TDatasetIDList invalid;
    for (int row : marking.InvalidRows)
        invalid << ids[row - 1];

    TDatamodBookings datamod(fDb);
    TRecordSet& bookings = datamod.BetterADODataSetBuchungen();
    bool mandateCacheCleared = false;
    datamod.OnDeleteMandateCache = [&] { mandateCacheCleared = true; };
    datamod.MarkAsProcessed(bookings, teSEPAFile, invalid, false);

    EXPECT_TRUE(fDialogs->Messages.isEmpty()) << fDialogs->Messages.join(u'\n').toStdString();
    EXPECT_TRUE(mandateCacheCleared);
    // The bookings dataset is closed after the marking.
    EXPECT_FALSE(bookings.Active());
    // Only the left-out rows stay open; all others are closed as 'SEPA-Datei'.
    EXPECT_EQ(marking.InvalidRows.size(),
              Count(QStringLiteral("SELECT COUNT(*) FROM Buchungen WHERE Offen = 1")));
    EXPECT_EQ(marking.Bookings - marking.InvalidRows.size(),
              Count(QStringLiteral("SELECT COUNT(*) FROM Buchungen WHERE Offen = 0 AND "
                                   "Ausfuehrungsart = 'SEPA-Datei'")));

    int batch = 0;
    for (int row = 1; row <= marking.Bookings; ++row)
    {
        const QString reference = QStringLiteral("REF-%1").arg(row, 3, 10, QChar(u'0'));
        if (marking.InvalidRows.contains(row))
        {
            EXPECT_TRUE(MandateFirstDate(reference).isNull()) << reference.toStdString();
            continue;
        }
        // BatchLastRows rise, so moving forward while the row lies beyond the current batch's end
        // finds its batch. With rows 3 and 50 left out, the first batch of 100 ids ends at row
        // 102. Row 101 therefore gets 2026-01-01 plus 102 days, i.e. 2026-04-13.
        while (row > marking.BatchLastRows[batch])
            ++batch;
        const QDate expected = QDate(2026, 1, 1).addDays(marking.BatchLastRows[batch]);
        // Only the first ten characters are compared, since the stored first-use date may carry a
        // time.
        EXPECT_EQ(expected.toString(Qt::ISODate), MandateFirstDate(reference).toString().left(10))
            << reference.toStdString();
    }
    // Every marked booking's mandate gets an expiry date 36 months from today; left-out mandates
    // keep theirs.
    EXPECT_EQ(marking.Bookings - marking.InvalidRows.size(),
              Count(QStringLiteral("SELECT COUNT(*) FROM Mandates WHERE expiry_date = '%1'")
                        .arg(QDate::currentDate().addMonths(36).toString(Qt::ISODate))));
}

// FewerThanABatch: of 7 rows, row 7 is left out, so one batch ends at row 6. In the second case,
// rows 103 to 203 without row 120 make up exactly the second hundred ids.
INSTANTIATE_TEST_SUITE_P(
    Cases, MarkAsProcessedTest,
    ::testing::Values(TMarkCase{"TwoHundredFifty", 250, {}, {100, 200, 250}},
                      // Left-out ids do not count towards a batch, so the first one reaches
                      // further.
                      TMarkCase{"LeftOutIdsAreNotCounted", 250, {3, 50, 120}, {102, 203, 250}},
                      TMarkCase{"FewerThanABatch", 7, {7}, {6}}),
    [](const auto& pInfo) { return std::string(pInfo.param.Name); });

// The marking updates every mandate the bookings name under the creditor: a reference stored
// twice, one written in another case, one named by two bookings; not another creditor's
// mandate or one no booking names.
TEST_F(DatamodBookingsTest, MarkingUpdatesTheCreditorsMandatesTheBookingsName)
{
    const QString otherCreditor = QStringLiteral("DE11ZZZ00000000001");
    InsertMandate(QStringLiteral("TWICE"), cCreditor);
    // A second TWICE row that already has a first-use date. The expected rows show it keeps
    // 2025-05-05, while the row without one gets the booking date.
    InsertMandate(QStringLiteral("TWICE"), cCreditor, QStringLiteral("2025-05-05"));
    InsertMandate(QStringLiteral("CASE-REF"), cCreditor);
    InsertMandate(QStringLiteral("OTHER"), otherCreditor);
    InsertMandate(QStringLiteral("UNUSED"), cCreditor);
    // The bookings name TWICE twice, CASE-REF in small letters, another creditor's OTHER, and one
    // empty reference that names no mandate. Nobody names UNUSED.
    for (const char* reference : {"TWICE", "case-ref", "OTHER", "TWICE", ""})
        InsertBooking({QString::fromLatin1(reference), 100, QDate(2026, 2, 1), true,
                       QStringLiteral("Unbekannt"), QString::fromLatin1(reference)});
    TDatamodBookings datamod(fDb);
    datamod.MarkAsProcessed(datamod.BetterADODataSetBuchungen(), teSEPAFile, {}, false);

    EXPECT_TRUE(fDialogs->Messages.isEmpty()) << fDialogs->Messages.join(u'\n').toStdString();
    const QString expiry = QDate::currentDate().addMonths(36).toString(Qt::ISODate);
    QSqlQuery mandates(fDb);
    ASSERT_TRUE(mandates.exec(QStringLiteral(
        "SELECT mandate_ref, creditor_id, expiry_date, frst_date FROM Mandates ORDER BY id")));
    QStringList rows;
    while (mandates.next())
        rows << QStringLiteral("%1 %2 %3 %4")
                    .arg(mandates.value(0).toString(),
                         mandates.value(1).toString() == cCreditor ? QStringLiteral("own")
                                                                   : QStringLiteral("other"),
                         mandates.value(2).toString() == expiry ? QStringLiteral("extended")
                                                                : QStringLiteral("-"),
                         mandates.value(3).toString().left(10));
    // Both TWICE rows and CASE-REF are extended. OTHER (another creditor) and UNUSED (named by no
    // booking) keep no new expiry and no first-use date.
    EXPECT_EQ((QStringList{"TWICE own extended 2026-02-01", "TWICE own extended 2025-05-05",
                           "CASE-REF own extended 2026-02-01", "OTHER other - ", "UNUSED own - "}),
              rows);
}

// Whether the creditor has any mandate at all is asked before the batches, by the creditor
// column's own comparison: a creditor id stored in small letters still counts as the
// creditor's, and where only another creditor's mandate exists the bookings are closed all the
// same and that mandate stays as it was.
struct TCreditorCase
{
    const char* Name;
    const char* StoredCreditor;
    bool Extended;
};

class MarkingMandatesOfTheCreditorTest : public DatamodBookingsTest,
                                         public ::testing::WithParamInterface<TCreditorCase>
{
};

TEST_P(MarkingMandatesOfTheCreditorTest, ExtendsOnlyTheCreditorsMandate)
{
    // The single mandate is stored under the parameter's creditor text.
    InsertMandate(QStringLiteral("REF"), QString::fromLatin1(GetParam().StoredCreditor));
    InsertBooking({QStringLiteral("A"), 100, QDate(2026, 2, 1), true, QStringLiteral("Unbekannt"),
                   QStringLiteral("REF")});
    // Booking B has no reference, so it can only be closed, never matched to a mandate.
    InsertBooking({QStringLiteral("B"), 100, QDate(2026, 2, 1), true, QStringLiteral("Unbekannt"),
                   QString()});
    TDatamodBookings datamod(fDb);
    datamod.MarkAsProcessed(datamod.BetterADODataSetBuchungen(), teSEPAFile, {}, false);

    EXPECT_TRUE(fDialogs->Messages.isEmpty()) << fDialogs->Messages.join(u'\n').toStdString();
    // Both bookings are closed whichever creditor the mandate belongs to.
    EXPECT_EQ(2, Count(QStringLiteral("SELECT COUNT(*) FROM Buchungen WHERE Offen = 0")));
    const QString expiry = QDate::currentDate().addMonths(36).toString(Qt::ISODate);
    EXPECT_EQ(GetParam().Extended,
              Value(fDb, QStringLiteral("SELECT expiry_date FROM Mandates")).toString() == expiry);
    // The first-use date is set only when the mandate counts as the creditor's; otherwise it stays
    // null, which reads as an empty text.
    EXPECT_EQ(GetParam().Extended ? QStringLiteral("2026-02-01") : QString(),
              MandateFirstDate(QStringLiteral("REF")).toString().left(10));
}

// The name lambda returns the const char*, which the test framework turns into a std::string.
INSTANTIATE_TEST_SUITE_P(
    Cases, MarkingMandatesOfTheCreditorTest,
    ::testing::Values(TCreditorCase{"OnlyAnotherCreditor", "DE11ZZZ00000000001", false},
                      TCreditorCase{"CreditorInSmallLetters", "de98zzz09999999999", true}),
    [](const ::testing::TestParamInfo<TCreditorCase>& pInfo) { return pInfo.param.Name; });

TEST_F(DatamodBookingsTest, DtaMarkingKeepsFirstUseDatesAndRecordsTheKind)
{
    InsertBooking({QStringLiteral("A"), 100, QDate(2026, 2, 1), true, QStringLiteral("Unbekannt"),
                   QStringLiteral("M1")});
    InsertMandate(QStringLiteral("M1"), cCreditor);
    // This overload takes a QDate first-use date, which the DTA marking must leave untouched.
    InsertMandate(QStringLiteral("M2"), cCreditor, QDate(2025, 5, 5));
    InsertBooking({QStringLiteral("B"), 100, QDate(2026, 2, 1), true, QStringLiteral("Unbekannt"),
                   QStringLiteral("M2")});
    TDatamodBookings datamod(fDb);
    // Marking for a DTA file sets no first-use dates: M1 stays null and M2 keeps its own.
    datamod.MarkAsProcessed(datamod.BetterADODataSetBuchungen(), teDTAFile, {}, false);
    EXPECT_TRUE(MandateFirstDate(QStringLiteral("M1")).isNull());
    EXPECT_EQ(QStringLiteral("2025-05-05"), MandateFirstDate(QStringLiteral("M2")).toString());
    // Both bookings are still closed, recorded with the kind 'DTA-Datei' and given an
    // Erstelldatum.
    EXPECT_EQ(2,
              Count(QStringLiteral("SELECT COUNT(*) FROM Buchungen WHERE Offen = 0 AND "
                                   "Ausfuehrungsart = 'DTA-Datei' AND Erstelldatum IS NOT NULL")));
}

// Marking more bookings than the connection's memory may hold: the changed pages go to the file
// within the transaction instead of staying in memory, every booking is marked once the
// transaction ends, and the connection's cache is as it was.
TEST_F(DatamodBookingsTest, MarkingManyBookingsHoldsABoundedCache)
{
    // 12,000 bookings of 3 KB each: some 37 MB of pages that the marking changes.
    TQuorSqlQuery::Execute(
        fDb, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE "
                            "i < 12000) INSERT INTO Buchungen (KontoID, EmpfaengerName, Betrag, "
                            "Datum, Offen, Ausfuehrungsart, Vorlage, Vwz14) SELECT 'Testkonto', "
                            "'Name ' || i, 100, '2026-01-15', 1, 'Unbekannt', 0, "
                            "hex(randomblob(1500)) FROM n"));
    // All 12,000 ids in ID order; these are the rows MarkExported is asked to close.
    const QList<qint64> ids = [&] {
        QList<qint64> result;
        TQuorSqlQuery query(fDb);
        query.Exec(QStringLiteral("SELECT ID FROM Buchungen ORDER BY ID"));
        while (query.Next())
            result << query.Value(0).toLongLong();
        return result;
    }();
    // The file's size in bytes. For example, 10,000 pages of 4,096 bytes give 40,960,000, so the
    // cache reading must stay below 30,720,000.
    const qint64 fileBytes = Value(fDb, QStringLiteral("PRAGMA page_count")).toLongLong() *
                             Value(fDb, QStringLiteral("PRAGMA page_size")).toLongLong();
    // Kept to check that MarkExported restores the connection's cache setting afterwards.
    const QVariant cacheBefore = Value(fDb, QStringLiteral("PRAGMA cache_size"));
    sqlite3* handle = SqliteHandle(fDb);
    int cacheBytes = -1;
    TDatamodBookings datamod(fDb);
    // The callback reads SQLITE_DBSTATUS_CACHE_USED, the bytes the connection's page cache
    // currently uses, at the point where MarkExported calls it.
    datamod.MarkExported(ids, teSEPAFile, true, [&] {
        int highest = 0;
        sqlite3_db_status(handle, SQLITE_DBSTATUS_CACHE_USED, &cacheBytes, &highest, 0);
    });

    EXPECT_GT(cacheBytes, 0);
    EXPECT_LT(cacheBytes, fileBytes * 3 / 4) << "of " << fileBytes;
    EXPECT_EQ(12000, Count(QStringLiteral("SELECT COUNT(*) FROM Buchungen WHERE Offen = 0 AND "
                                          "Ausfuehrungsart = 'SEPA-Datei'")));
    EXPECT_EQ(cacheBefore, Value(fDb, QStringLiteral("PRAGMA cache_size")));
    EXPECT_EQ(QStringLiteral("ok"), Value(fDb, QStringLiteral("PRAGMA integrity_check")));
}

struct TOpenIndexCase
{
    // Names the instantiated test.
    const char* Name;
    // Of 1,200 open bookings, the first by id.
    int Marked;
    // The last of them was marked by another run: the marking is undone.
    bool AlreadyMarked;
    // A statement of the connection stands on a row while the marking runs.
    bool Reading;
    // The bookings come from a forward-only set that a walk left on its first row.
    bool Walked;
    // The index was dropped and made again.
    bool Remade;
};

class MarkingOpenIndexTest : public DatamodBookingsTest,
                             public ::testing::WithParamInterface<TOpenIndexCase>
{
};

// Marked bookings leave the index of open bookings by name; where they are most of the open
// ones, the index is dropped and made again inside the marking's transaction. Either way it holds
// exactly the bookings left open and keeps its statement. An undone marking leaves it as it was,
// a statement reading on the connection keeps it from being dropped, and a walked set is let go
// of and reads the bookings left open from its start.
TEST_P(MarkingOpenIndexTest, HoldsExactlyTheBookingsLeftOpen)
{
    const TOpenIndexCase& param = GetParam();
    // Name i is (i * 7919) % 1200: i = 1 gives "Name 719", i = 2 gives "Name 238". Each of the
    // 1,200 names occurs once, and name order differs from ID order, so the index by name is not
    // in ID order.
    TQuorSqlQuery::Execute(
        fDb, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE "
                            "i < 1200) INSERT INTO Buchungen (KontoID, EmpfaengerName, Betrag, "
                            "Datum, Offen, Ausfuehrungsart, Vorlage) SELECT 'Testkonto', 'Name ' "
                            "|| ((i * 7919) % 1200), 100, '2026-01-15', 1, 'Unbekannt', 0 FROM n"));
    QList<qint64> ids;
    {
        TQuorSqlQuery query(fDb);
        // The first Marked ids in ID order are the ones to mark.
        query.Exec(QStringLiteral("SELECT ID FROM Buchungen ORDER BY ID LIMIT %1").arg(param.Marked));
        while (query.Next())
            ids << query.Value(0).toLongLong();
    }
    // The last id to mark is already closed, and the test expects MarkExported to throw and undo
    // everything. The bookings left open are then all except that one.
    if (param.AlreadyMarked)
        TQuorSqlQuery::Execute(
            fDb, QStringLiteral("UPDATE Buchungen SET Offen = 0 WHERE ID = %1").arg(ids.last()));
    const QString indexStatement = QStringLiteral(
        "SELECT sql FROM sqlite_master WHERE name = 'Buchungen_OpenByName'");
    // The index's stored statement and the schema version are read before the marking. The schema
    // version changes when the index is dropped and made again.
    const QVariant statementBefore = Value(fDb, indexStatement);
    const QVariant versionBefore = Value(fDb, QStringLiteral("PRAGMA schema_version"));
    TQuorSqlQuery reading(fDb);
    // A statement left standing on its first row across the marking; afterwards it must still
    // step.
    if (param.Reading)
    {
        reading.Exec(QStringLiteral("SELECT ID FROM Buchungen ORDER BY ID"));
        ASSERT_TRUE(reading.Next());
    }
    TRecordSet walked(fDb);
    // A forward-only set over the open bookings, already on its first row, is handed to the
    // marking.
    if (param.Walked)
    {
        walked.SetForwardOnly(true);
        walked.SetCommandText(
            QStringLiteral("SELECT ID FROM Buchungen WHERE Offen = 1 ORDER BY ID"));
        walked.Open();
        ASSERT_TRUE(walked.ReadsAsWalked());
    }

    TDatamodBookings datamod(fDb);
    // The walked set is passed only in its own case; cMarkLockWait is the module's own wait
    // setting.
    const auto mark = [&] {
        datamod.MarkExported(ids, teSEPAFile, true, {}, {}, TDatamodBookings::cMarkLockWait,
                             param.Walked ? &walked : nullptr);
    };
    if (param.AlreadyMarked)
        EXPECT_THROW(mark(), EDatabaseError);
    else
        mark();

    if (param.Reading)
    {
        EXPECT_TRUE(reading.Next());
        reading.Finish();
    }
    // The undone case leaves 1,199 open (one was closed beforehand); otherwise 1200 - Marked, e.g.
    // 50 for MostMarked.
    const int leftOpen = param.AlreadyMarked ? 1199 : 1200 - param.Marked;
    // INDEXED BY makes SQLite read through Buchungen_OpenByName and fail if it does not exist. The
    // count therefore proves the index exists and holds exactly the open rows.
    EXPECT_EQ(leftOpen, Count(QStringLiteral("SELECT COUNT(*) FROM Buchungen INDEXED BY "
                                             "Buchungen_OpenByName WHERE KontoID = 'Testkonto' "
                                             "AND Offen = 1")));
    EXPECT_EQ(QStringLiteral("ok"), Value(fDb, QStringLiteral("PRAGMA integrity_check")));
    EXPECT_EQ(statementBefore, Value(fDb, indexStatement));
    // The schema version moves exactly in the cases where the index was dropped and made again.
    EXPECT_EQ(param.Remade, Value(fDb, QStringLiteral("PRAGMA schema_version")) != versionBefore);
    if (param.Walked)
    {
        // The walked set has been let go of and stands at its end; First then reads it from the
        // start, finding only the bookings still open.
        EXPECT_TRUE(walked.Eof());
        int rows = 0;
        for (walked.First(); !walked.Eof(); walked.Next())
            ++rows;
        EXPECT_EQ(leftOpen, rows);
    }
}

// Of the 1,150-mark cases, only MostMarked and FromAWalkedSet remake the index. Undoing leaves it
// as it was, and an open reading statement keeps it from being dropped. FewMarked (600) never
// drops it.
INSTANTIATE_TEST_SUITE_P(
    Markings, MarkingOpenIndexTest,
    ::testing::Values(TOpenIndexCase{"MostMarked", 1150, false, false, false, true},
                      TOpenIndexCase{"FewMarked", 600, false, false, false, false},
                      TOpenIndexCase{"Undone", 1150, true, false, false, false},
                      TOpenIndexCase{"WhileAStatementReads", 1150, false, true, false, false},
                      TOpenIndexCase{"FromAWalkedSet", 1150, false, false, true, true}),
    [](const auto& pInfo) { return std::string(pInfo.param.Name); });

TEST_F(DatamodBookingsTest, RefusedMarkingShowsTheErrorAndMarksNothing)
{
    // 150 open bookings named N0 to N149, each with the helper's defaults.
    for (int row = 0; row < 150; ++row)
        InsertBooking({QStringLiteral("N%1").arg(row)});
    // The second batch fails: the first one must not stay marked on its own.
    TQuorSqlQuery::Execute(fDb, QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON Buchungen "
                                               "WHEN NEW.EmpfaengerName = 'N99' BEGIN SELECT "
                                               "RAISE(ABORT, 'kaputt'); END"));
    TDatamodBookings datamod(fDb);
    datamod.MarkAsProcessed(datamod.BetterADODataSetBuchungen(), teSEPAFile, {}, false);
    // The refusal reaches the user as exactly one recorded message with the module's marking error
    // text.
    ASSERT_EQ(1, fDialogs->Messages.size());
    EXPECT_TRUE(fDialogs->Messages[0].startsWith(QStringLiteral(
        "Es ist ein Fehler beim Markieren der Buchungen als getätigt aufgetreten.")));
    // All 150 bookings are still open, so the batches that ran before the refused one did not stay
    // committed.
    EXPECT_EQ(150, Count(QStringLiteral("SELECT COUNT(*) FROM Buchungen WHERE Offen = 1")));
}

TEST_F(DatamodBookingsTest, ClearingKeepsTemplatesAndOtherAccounts)
{
    // The second account must exist before bookings can name it as KontoID.
    TQuorSqlQuery::Execute(fDb,
                           QStringLiteral("INSERT INTO Kontos (Nr, Konto) VALUES (3, 'Anderes')"));
    InsertBooking({QStringLiteral("offen")});
    InsertBooking(
        {QStringLiteral("erledigt"), 100, QDate(2026, 1, 1), false, QStringLiteral("SEPA-Datei")});
    InsertBooking(
        {QStringLiteral("Vorlage"), 100, QDate(2026, 1, 1), false, QStringLiteral("Vorlage")});
    InsertBooking({QStringLiteral("fremd erledigt"),
                   100,
                   QDate(2026, 1, 1),
                   false,
                   QStringLiteral("SEPA-Datei"),
                   {},
                   QStringLiteral("Anderes")});
    InsertBooking({QStringLiteral("fremd offen"),
                   100,
                   QDate(2026, 1, 1),
                   true,
                   QStringLiteral("Unbekannt"),
                   {},
                   QStringLiteral("Anderes")});
    TDatamodBookings datamod(fDb);
    datamod.OpenDatasets();

    // Removes the current account's done bookings only: 'erledigt' goes, while the template, the
    // other account's rows and the open one stay.
    datamod.ClearHistory();
    const auto names = [&] {
        QStringList result;
        TQuorSqlQuery query(fDb);
        query.Exec(QStringLiteral("SELECT EmpfaengerName FROM Buchungen ORDER BY ID"));
        while (query.Next())
            result << query.Value(0).toString();
        return result;
    };
    EXPECT_EQ((QStringList{"offen", "Vorlage", "fremd erledigt", "fremd offen"}), names());
    // Both datasets stay open after the clearing.
    EXPECT_TRUE(datamod.BetterADODataSetBuchungen().Active());
    EXPECT_TRUE(datamod.BetterADODataSetVorlagen().Active());

    // Now the current account's open booking goes too; the template and the other account's rows
    // remain.
    datamod.ClearOpen();
    EXPECT_EQ((QStringList{"Vorlage", "fremd erledigt", "fremd offen"}), names());
    EXPECT_TRUE(datamod.BetterADODataSetBuchungen().IsEmpty());
    EXPECT_EQ(1, datamod.BetterADODataSetVorlagen().RecordCount());
    EXPECT_TRUE(fDialogs->Messages.isEmpty());
}

// A run without windows reads the open bookings only where a command needs them; clearing does
// not open them behind its back.
TEST_F(DatamodBookingsTest, OpenBookingsCanStayClosedWithTheOtherDatasets)
{
    InsertBooking({QStringLiteral("offen")});
    TDatamodBookings datamod(fDb);
    // With this off, OpenDatasets leaves the bookings dataset closed.
    datamod.SetOpenBookingsWithDatasets(false);
    datamod.OpenDatasets();
    EXPECT_TRUE(datamod.BetterADODataSetEinst().Active());
    EXPECT_TRUE(datamod.BetterADODataSetVorlagen().Active());
    EXPECT_FALSE(datamod.BetterADODataSetBuchungen().Active());
    // ClearOpen still deletes the open bookings in the table (the count drops to 0) without
    // opening the dataset.
    datamod.ClearOpen();
    EXPECT_FALSE(datamod.BetterADODataSetBuchungen().Active());
    EXPECT_TRUE(datamod.BetterADODataSetVorlagen().Active());
    EXPECT_EQ(0, Value(fDb, QStringLiteral("SELECT COUNT(*) FROM Buchungen")).toInt());

    // Switched back on, the next OpenDatasets opens the bookings as well.
    datamod.SetOpenBookingsWithDatasets(true);
    datamod.OpenDatasets();
    EXPECT_TRUE(datamod.BetterADODataSetBuchungen().Active());
}

// The window lists the open bookings by name; equal names (the case aside) stay in the order they
// were made, read through the name index as well as sorted in a database that lacks it.
TEST_F(DatamodBookingsTest, EqualNamesKeepTheOrderTheyWereMade)
{
    QList<qint64> ids;
    for (const char* name : {"Müller", "Adler", "Müller", "adler"})
        ids << InsertBooking({QString::fromUtf8(name)});
    // Without case, "Adler" and "adler" come before both "Müller" rows. Within each pair, the
    // earlier id comes first.
    const QList<qint64> expected{ids[1], ids[3], ids[0], ids[2]};
    for (const bool withIndex : {true, false})
    {
        // The second pass drops the index so that the order comes from sorting alone.
        if (!withIndex)
            Value(fDb, QStringLiteral("DROP INDEX Buchungen_OpenByName"));
        // A new module each pass, so the second listing is read without the index.
        TDatamodBookings datamod(fDb);
        datamod.OpenDatasets();
        TRecordSet& open = datamod.BetterADODataSetBuchungen();
        QList<qint64> listed;
        for (open.First(); !open.Eof(); open.Next())
            listed << open.AsInteger(QStringLiteral("ID"));
        EXPECT_EQ(listed, expected) << (withIndex ? "with the index" : "without the index");
    }
}

// The templates are the windows' too: a run without them does not group every booking of the
// account to list them.
TEST_F(DatamodBookingsTest, TemplatesCanStayClosedWithTheOtherDatasets)
{
    InsertBooking(
        {QStringLiteral("Vorlage"), 100, QDate(2026, 1, 1), false, QStringLiteral("Vorlage")});
    TDatamodBookings datamod(fDb);
    // With this off, OpenDatasets leaves the templates closed, and ClearOpen does not open them
    // either.
    datamod.SetOpenTemplatesWithDatasets(false);
    datamod.OpenDatasets();
    EXPECT_TRUE(datamod.BetterADODataSetEinst().Active());
    EXPECT_TRUE(datamod.BetterADODataSetBuchungen().Active());
    EXPECT_FALSE(datamod.BetterADODataSetVorlagen().Active());
    datamod.ClearOpen();
    EXPECT_FALSE(datamod.BetterADODataSetVorlagen().Active());

    datamod.SetOpenTemplatesWithDatasets(true);
    datamod.OpenDatasets();
    EXPECT_EQ(1, datamod.BetterADODataSetVorlagen().RecordCount());
}

class OpenBookingsWithMandatesTest : public DatamodBookingsTest
{
protected:
    void SetUp() override
    {
        DatamodBookingsTest::SetUp();
        // Every account row gets the test creditor, so its mandates are the creditor's.
        TQuorSqlQuery::Execute(fDb, QStringLiteral("UPDATE Kontos SET SEPACreditorID = :creditor"),
                               {{QStringLiteral("creditor"), cCreditor}});
    }

    // The IBAN is derived from the reference, e.g. "FOLGE-IBAN". Two rows inserted with the same
    // arguments therefore agree in every fact.
    void InsertMandate(const QString& pReference, const QString& pCreditor, int pMulti,
                       const QVariant& pFirst)
    {
        TQuorSqlQuery::Execute(
            fDb,
            QStringLiteral("INSERT INTO Mandates (creditor_id, mandate_ref, multi, grant_date, "
                           "frst_date, iban) VALUES (:creditor, :ref, :multi, '2025-01-02', "
                           ":first, :iban)"),
            {{QStringLiteral("creditor"), pCreditor},
             {QStringLiteral("ref"), pReference},
             {QStringLiteral("multi"), pMulti},
             {QStringLiteral("first"), pFirst},
             {QStringLiteral("iban"), pReference + QStringLiteral("-IBAN")}});
    }

    // Each booking's name equals its reference, so a row shows which reference it came from; an
    // empty reference names no mandate.
    void InsertBookings(std::initializer_list<const char*> pReferences)
    {
        for (const char* reference : pReferences)
            InsertBooking({QString::fromLatin1(reference), 100, QDate(2026, 1, 15), true,
                           QStringLiteral("Unbekannt"), QString::fromLatin1(reference)});
    }

    // Each row as "name multi first-use"; pShared gets the list's "Mandates_Shared", -1 when
    // the rows do not agree on it.
    QStringList Rows(qint64* pShared)
    {
        TRecordSet set(fDb);
        // Both account parameters are the test account. Ordering by booking ID and then Multi puts
        // two mandates under one booking in a fixed order.
        set.SetCommandText(TDatamodBookings::OpenBookingsWithMandatesStatement(
                               QStringLiteral("Buchungen"), QStringLiteral("Buchungen")) +
                               QStringLiteral(" ORDER BY Buchungen.ID, Multi"),
                           {{QStringLiteral("konto1"), QStringLiteral("Testkonto")},
                            {QStringLiteral("konto2"), QStringLiteral("Testkonto")}});
        set.Open();
        QStringList rows;
        QSet<qint64> shared;
        for (set.First(); !set.Eof(); set.Next())
        {
            // Trimmed, so a booking without mandate data reads as just its name, and the booking
            // with the empty name reads as an empty string.
            rows << QStringLiteral("%1 %2 %3")
                        .arg(set.AsString(QStringLiteral("EmpfaengerName")),
                             set.AsString(QStringLiteral("Multi")),
                             set.AsString(QStringLiteral("Frst_Date")))
                        .trimmed();
            // Gathers Mandates_Shared from every row; an empty result gives -1 since the set then
            // has no single value.
            shared.insert(set.AsInteger(QStringLiteral("Mandates_Shared")));
        }
        *pShared = shared.size() == 1 ? *shared.cbegin() : -1;
        return rows;
    }
};

// An export reads each open booking once with its stored mandate: only the account's creditor's
// mandates count, and stored rows that agree in every fact count once, while two different
// mandates under one reference both show.
TEST_F(OpenBookingsWithMandatesTest, JoinTheCreditorsMandates)
{
    InsertMandate(QStringLiteral("EINZEL"), cCreditor, 0, QVariant());
    InsertMandate(QStringLiteral("FOLGE"), cCreditor, 1, QStringLiteral("2025-03-01"));
    InsertMandate(QStringLiteral("FOLGE"), cCreditor, 1, QStringLiteral("2025-03-01"));
    InsertMandate(QStringLiteral("DOPPELT"), cCreditor, 0, QVariant());
    InsertMandate(QStringLiteral("DOPPELT"), cCreditor, 1, QVariant());
    InsertMandate(QStringLiteral("FREMD"), QStringLiteral("DE11ZZZ00000000001"), 1, QVariant());
    // Bookings named after each reference, plus one with no reference at all.
    InsertBookings({"EINZEL", "FOLGE", "DOPPELT", "FREMD", ""});
    InsertBooking({QStringLiteral("erledigt"), 100, QDate(2026, 1, 15), false,
                   QStringLiteral("SEPA-Datei"), QStringLiteral("EINZEL")});
    qint64 shared = -1;
    // FOLGE's two equal rows show once and DOPPELT's two different mandates twice. The other
    // creditor's FREMD joins nothing, and the done booking is not listed.
    EXPECT_EQ(
        (QStringList{"EINZEL 0", "FOLGE 1 2025-03-01", "DOPPELT 0", "DOPPELT 1", "FREMD", ""}),
        Rows(&shared));
    // A reference stored for two mandates is told on every row.
    EXPECT_EQ(1, shared);
}

// A reference counts as stored twice when the database's comparison takes the two for one, as
// the join does; another creditor's mandate under the same reference does not count.
TEST_F(OpenBookingsWithMandatesTest, ReferencesStoredOnceOrTwiceInAnyCase)
{
    InsertMandate(QStringLiteral("EINZEL"), cCreditor, 0, QVariant());
    InsertMandate(QStringLiteral("EINZEL"), QStringLiteral("DE11ZZZ00000000001"), 1, QVariant());
    InsertMandate(QStringLiteral("FOLGE"), cCreditor, 1, QStringLiteral("2025-03-01"));
    InsertBookings({"EINZEL", "FOLGE", "folge"});
    qint64 shared = -1;
    // The small-letter booking 'folge' finds the mandate FOLGE. EINZEL's second row belongs to
    // another creditor and does not make it shared.
    EXPECT_EQ((QStringList{"EINZEL 0", "FOLGE 1 2025-03-01", "folge 1 2025-03-01"}), Rows(&shared));
    EXPECT_EQ(0, shared);

    // Stored under the creditor id in small letters. The rows stay as they were, but the reference
    // now counts as stored twice, so shared becomes 1.
    InsertMandate(QStringLiteral("folge"), cCreditor.toLower(), 1, QStringLiteral("2025-03-01"));
    EXPECT_EQ((QStringList{"EINZEL 0", "FOLGE 1 2025-03-01", "folge 1 2025-03-01"}), Rows(&shared));
    EXPECT_EQ(1, shared);
}

TEST_F(DatamodBookingsTest, OpenBookingsKeepTheSumAndTheirRules)
{
    // Amounts are in hundredths: 1000 sums to 10.0.
    InsertBooking({QStringLiteral("Adler"), 1000});
    // A done booking; its 5000 stays out of the open sum.
    InsertBooking({QStringLiteral("Erledigt"), 5000, QDate(2026, 1, 1), false});
    TQuorSqlQuery::Execute(fDb,
                           QStringLiteral("UPDATE Buchungen SET EmpfaengerBLZ = 'BYLA DEM1 001'"));
    TDatamodBookings datamod(fDb);
    QList<double> sums;
    datamod.OnTransactionsSumChanged = [&](double pSum) { sums << pSum; };
    datamod.OpenDatasets();
    TRecordSet& bookings = datamod.BetterADODataSetBuchungen();
    // Opening reports the sum exactly once.
    EXPECT_EQ(QList<double>{10.0}, sums);
    // Blanks in the bank code are removed when the bookings are opened.
    EXPECT_EQ(QStringLiteral("BYLADEM1001"), bookings.AsString(QStringLiteral("EmpfaengerBLZ")));

    bookings.Append();
    // A new row starts with the current account and today's date.
    EXPECT_EQ(QStringLiteral("Testkonto"), bookings.AsString(QStringLiteral("KontoID")));
    EXPECT_EQ(QDate::currentDate(), bookings.AsDateTime(QStringLiteral("Datum")).date());
    bookings.SetValue(QStringLiteral("EmpfaengerName"), QStringLiteral("Neu"));
    bookings.SetValue(QStringLiteral("SEPAMandateReference"), QStringLiteral("  REF 1  "));
    bookings.SetCurrency(QStringLiteral("Betrag"), Currency::FromCents(250));
    bookings.Post();
    // The mandate reference loses its outer blanks on posting; the inner blank stays.
    EXPECT_EQ(QStringLiteral("REF 1"),
              Value(fDb, QStringLiteral("SELECT SEPAMandateReference FROM Buchungen WHERE "
                                        "EmpfaengerName = 'Neu'"))
                  .toString());
    // 10.0 plus the new 250 hundredths gives 12.5.
    EXPECT_DOUBLE_EQ(12.5, datamod.TransactionsSum());

    // An edit that leaves the amount alone does not sum again.
    const int sumsBefore = int(sums.size());
    bookings.Edit();
    bookings.SetValue(QStringLiteral("EmpfaengerName"), QStringLiteral("Neuer"));
    bookings.Post();
    EXPECT_EQ(sumsBefore, sums.size());
    bookings.Delete();
    // Deleting the new row brings the sum back to 10.0.
    EXPECT_DOUBLE_EQ(10.0, datamod.TransactionsSum());
}

// Opening reads the sum and the bank codes to correct in one pass over the open bookings: every
// open booking's blanks go, a done one keeps its stored code, and the sum is the open ones'.
TEST_F(DatamodBookingsTest, OpeningCorrectsTheBankCodesOfOpenBookingsOnly)
{
    InsertBooking({QStringLiteral("Adler"), 1000});
    InsertBooking({QStringLiteral("Erledigt"), 5000, QDate(2026, 1, 1), false});
    InsertBooking({QStringLiteral("Bussard"), 250});
    InsertBooking({QStringLiteral("Dohle"), 5});
    TQuorSqlQuery::Execute(fDb, QStringLiteral("UPDATE Buchungen SET EmpfaengerBLZ = 'BYLA DEM1 "
                                               "001' WHERE EmpfaengerName <> 'Dohle'"));
    TDatamodBookings datamod(fDb);
    datamod.OpenDatasets();
    // Open amounts 1000 + 250 + 5 hundredths give 12.55; the done booking's 5000 is left out.
    EXPECT_DOUBLE_EQ(12.55, datamod.TransactionsSum());
    TQuorSqlQuery rows(fDb, QStringLiteral("SELECT EmpfaengerName, EmpfaengerBLZ FROM Buchungen "
                                           "ORDER BY ID"));
    rows.Exec();
    QStringList stored;
    while (rows.Next())
        stored << rows.Value(0).toString() + u' ' + rows.Value(1).toString();
    // Open bookings are stored without blanks, while the done booking keeps its stored code with
    // blanks.
    EXPECT_EQ((QStringList{"Adler BYLADEM1001", "Erledigt BYLA DEM1 001", "Bussard BYLADEM1001",
                           "Dohle BYLADEM1001"}),
              stored);
}

TEST_F(DatamodBookingsTest, UnknownCurrentAccountGivesWayToTheFirst)
{
    // Names an account that has no row, so opening must switch to another account.
    TGlobalOptions::GetInstance()->SetKontoAktuell(QStringLiteral("Gelöscht"));
    InsertBooking({QStringLiteral("Adler")});
    // The new database's sample account comes first.
    InsertBooking({QStringLiteral("Beispiel"),
                   100,
                   QDate(2026, 1, 15),
                   true,
                   QStringLiteral("Unbekannt"),
                   {},
                   QStringLiteral("Remitra")});
    TDatamodBookings datamod(fDb);
    datamod.OpenDatasets();
    // The switch is written back to the global options.
    EXPECT_EQ(QStringLiteral("Remitra"), TGlobalOptions::GetInstance()->KontoAktuell());
    // Only the bookings of the account switched to are listed, not Adler's under Testkonto.
    ASSERT_EQ(1, datamod.BetterADODataSetBuchungen().RecordCount());
    EXPECT_EQ(QStringLiteral("Beispiel"),
              datamod.BetterADODataSetBuchungen().AsString(QStringLiteral("EmpfaengerName")));
}

TEST_F(DatamodBookingsTest, TemplatesAreTheNewestRowPerRecipient)
{
    InsertBooking(
        {QStringLiteral("alt"), 100, QDate(2026, 1, 1), false, QStringLiteral("Vorlage")});
    InsertBooking(
        {QStringLiteral("neu"), 100, QDate(2026, 1, 1), false, QStringLiteral("Vorlage")});
    // Open, but marked as a template by the last argument; it is inserted after both 'Vorlage'
    // rows.
    InsertBooking({QStringLiteral("markiert"),
                   100,
                   QDate(2026, 1, 1),
                   true,
                   QStringLiteral("Unbekannt"),
                   {},
                   QStringLiteral("Testkonto"),
                   true});
    // Inserted last, but as a done booking it is not a template. If it counted, it would be the
    // newest row.
    InsertBooking(
        {QStringLiteral("keine"), 100, QDate(2026, 1, 1), false, QStringLiteral("SEPA-Datei")});
    TDatamodBookings datamod(fDb);
    datamod.OpenDatasets();
    // All rows share one recipient account: only the newest template row remains.
    TRecordSet& templates = datamod.BetterADODataSetVorlagen();
    ASSERT_EQ(1, templates.RecordCount());
    // The newest of the three template rows is the one that remains.
    EXPECT_EQ(QStringLiteral("markiert"), templates.AsString(QStringLiteral("EmpfaengerName")));
}

TEST_F(DatamodBookingsTest, FittingTransactionDate)
{
    const QDate today = QDate::currentDate();
    struct TCase
    {
        bool Debit;
        QList<int> Days;
        QDate Expected; // null: now
    };
    // Credit takes the earliest date and debit the latest, unless that date has already passed, in
    // which case the result is now. For example, {2, 7} for credit gives today + 2, and {-1, 7}
    // for credit gives now because yesterday has passed.
    const QList<TCase> cases{{false, {-1, 7}, {}},
                             {true, {1, 7}, today.addDays(7)},
                             {false, {2, 7}, today.addDays(2)},
                             {true, {-3, -1}, {}}};
    for (const TCase& fitting : cases)
    {
        TRecordSet set;
        set.AddFieldDef(QStringLiteral("Datum"), QMetaType::QString);
        set.Open();
        for (int days : fitting.Days)
        {
            set.Append();
            set.SetValue(QStringLiteral("Datum"), today.addDays(days));
            set.Post();
        }
        const QDateTime result = TDatamodBookings::GetFittingTransactionDate(set, fitting.Debit);
        EXPECT_EQ(fitting.Expected.isNull() ? today : fitting.Expected, result.date());
        // A chosen date comes back at midnight; the time of "now" marks the fallback.
        EXPECT_EQ(fitting.Expected.isNull(), result.time() != QTime(0, 0));
        // The lists rise, so a positive last day means some date lies ahead.
        EXPECT_EQ(fitting.Days.last() > 0, TDatamodBookings::HasTransactionDateInFuture(set));
        // Every case holds two different days.
        EXPECT_TRUE(TDatamodBookings::HasDifferentDates(set, QStringLiteral("Datum")));
    }
    TRecordSet empty;
    empty.AddFieldDef(QStringLiteral("Datum"), QMetaType::QString);
    // An empty, unopened set gives today and is not opened by the call.
    EXPECT_EQ(today, TDatamodBookings::GetFittingTransactionDate(empty, true).date());
    EXPECT_FALSE(empty.Active());
}

TEST_F(DatamodBookingsTest, FindBankFallsBackToManualBankCodes)
{
    // Bank code with a letter, entered by hand.
    TQuorSqlQuery::Execute(fDb, QStringLiteral("INSERT INTO BLZ (BLZ, BTX, Manual) VALUES "
                                               "('1234567A', 'Hausbank', 1)"));
    TDatamodBookings datamod(fDb);
    QString name = QStringLiteral("alt");
    // Before the datasets are open, the bank is not found, and the output name is cleared rather
    // than left as it was.
    EXPECT_FALSE(datamod.FindBank(QStringLiteral("1234567a"), name));
    EXPECT_EQ(QString(), name);
    datamod.OpenDatasets();
    // Once open, the small-letter code finds the hand-entered bank.
    EXPECT_TRUE(datamod.FindBank(QStringLiteral("1234567a"), name));
    EXPECT_EQ(QStringLiteral("Hausbank"), name);
    EXPECT_FALSE(datamod.FindBank(QStringLiteral("00000000"), name));
}

TEST_F(DatamodBookingsTest, PrintFieldsAlwaysHaveFourteenPurposeColumns)
{
    TGlobalOptions::GetInstance()->SetAnzVwz(2);
    // With two purpose columns, each appears under its own name and as PrnVerw1 or PrnVerw2.
    // Columns 3 to 14 are filled with empty text, so the list always has 14 PrnVerw columns.
    QString expected = QStringLiteral("*,Vwz1, Vwz1 as PrnVerw1,Vwz2, Vwz2 as PrnVerw2");
    for (int j = 3; j <= 14; ++j)
        expected += QStringLiteral(",'' as PrnVerw%1").arg(j);
    EXPECT_EQ(expected, TDatamodBookings::GetBuchungsFields());

    TGlobalOptions::GetInstance()->SetAnzVwz(14);
    const QString all = TDatamodBookings::GetBuchungsFields();
    // With all 14 columns in use, no empty placeholder remains.
    EXPECT_FALSE(all.contains(QStringLiteral("''")));
    EXPECT_TRUE(all.endsWith(QStringLiteral(",Vwz14, Vwz14 as PrnVerw14")));
    // The list is valid SQL over the bookings table.
    TQuorSqlQuery query(fDb);
    EXPECT_NO_THROW(query.Exec(QStringLiteral("SELECT %1 FROM Buchungen").arg(all)));
}
} // namespace

namespace
{
struct TNewBookingCase
{
    const char* Name;
    // Names the case in the test name.
    int DefaultType; // the account row's default kind of payment
    TDebitType DebitType;
    bool TemplateRestore;
    int Lastschrift;
    QString Key;
};

class NewBookingTest : public DatamodBookingsTest,
                       public ::testing::WithParamInterface<TNewBookingCase>
{
};

TEST_P(NewBookingTest, StartsAsTheAccountsDefaultKindOfPayment)
{
    const TNewBookingCase& booking = GetParam();
    // Sets the default kind on every account row.
    TQuorSqlQuery::Execute(fDb, QStringLiteral("UPDATE Kontos SET DefaultType = :type"),
                           {{QStringLiteral("type"), booking.DefaultType}});
    fAccount->fDebitType = booking.DebitType;
    // Decides whether a new booking is stored as a template, read back from Vorlage.
    TGlobalOptions::GetInstance()->SetVorlageRestore(booking.TemplateRestore);
    TDatamodBookings datamod(fDb);
    datamod.OpenDatasets();
    TRecordSet& bookings = datamod.BetterADODataSetBuchungen();

    bookings.Append();
    bookings.SetValue(QStringLiteral("EmpfaengerName"), QStringLiteral("Neu"));
    bookings.Post();
    TQuorSqlQuery stored(fDb);
    stored.Exec(QStringLiteral("SELECT Lastschrift, Zahlungsschluessel, Vorlage FROM Buchungen "
                               "WHERE EmpfaengerName = 'Neu'"));
    ASSERT_TRUE(stored.Next());
    // The stored debit flag and payment key show which kind the new booking started as.
    EXPECT_EQ(booking.Lastschrift, stored.Value(0).toInt());
    EXPECT_EQ(booking.Key, stored.Value(1).toString());
    EXPECT_EQ(booking.TemplateRestore, stored.Value(2).toBool());
}

QString CapitalFormingKey()
{
    // "5400" followed by the last digit of the current year; a year ending in 7 gives "54007".
    return QStringLiteral("5400%1").arg(QDate::currentDate().year() % 10);
}

// The default type picks transfer (0), debit (1), 2 or 3. For a debit, the account's debit type
// picks the key: 2 gives "05000", while 3 and 1 give "04000". Only CoreDebit turns the template
// restore on.
INSTANTIATE_TEST_SUITE_P(
    Cases, NewBookingTest,
    ::testing::Values(TNewBookingCase{"Transfer", 0, 2, false, 0, QStringLiteral("51000")},
                      TNewBookingCase{"CoreDebit", 1, 2, true, 1, QStringLiteral("05000")},
                      TNewBookingCase{"B2BDebit", 1, 3, false, 1, QStringLiteral("04000")},
                      TNewBookingCase{"DtaDebitOrder", 1, 1, false, 1, QStringLiteral("04000")},
                      TNewBookingCase{"Salary", 2, 2, false, 0, QStringLiteral("53000")},
                      TNewBookingCase{"CapitalForming", 3, 2, false, 0, CapitalFormingKey()}),
    [](const auto& pInfo) { return std::string(pInfo.param.Name); });

// Kinds of failure StateChangeTest sets up before the state change.
enum TFault : quint8
{
    fkDeletedMeanwhile, // another user deleted the row
    fkRefused,          // the database refuses the change
    fkNoRow             // the dataset has no row to work on
};

// One state change and what must come of it. WindowVisible decides whether the host's main form
// counts as shown.
struct TStateChangeCase
{
    const char* Name;
    TDBOperation Operation;
    TFault Fault;
    bool WindowVisible;
    qint32 Code;
    QString Shown; // the start of the message the user sees; empty: none
};

class StateChangeTest : public DatamodBookingsTest,
                        public ::testing::WithParamInterface<TStateChangeCase>
{
};

// Whatever goes wrong, the caller gets the multi-user error and the open bookings show what the
// database holds, no longer the refused change.
TEST_P(StateChangeTest, FailureReadsTheBookingsAgainAndRaises)
{
    const TStateChangeCase& change = GetParam();
    const qint64 adler = InsertBooking({QStringLiteral("Adler")});
    InsertBooking({QStringLiteral("Berg")});
    // The host decides whether the module may show the message.
    TDatamodHost::Install(std::make_shared<TWindowHost>(change.WindowVisible));
    TDatamodBookings datamod(fDb);
    datamod.OpenDatasets();
    TRecordSet& bookings = datamod.BetterADODataSetBuchungen();
    int expectedRows = 2;

    switch (change.Fault)
    {
    case fkDeletedMeanwhile:
        // The booking disappears from the database while the dataset still lists it; after the
        // re-read only Berg remains.
        TQuorSqlQuery::Execute(fDb, QStringLiteral("DELETE FROM Buchungen WHERE ID = :id"),
                               {{QStringLiteral("id"), adler}});
        expectedRows = 1;
        break;
    case fkRefused:
        // Every update of a booking is refused, so only the post case reaches it.
        TQuorSqlQuery::Execute(fDb, QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON "
                                                   "Buchungen BEGIN SELECT RAISE(ABORT, "
                                                   "'gesperrt'); END"));
        break;
    case fkNoRow:
        // The table is emptied and the dataset read again, so the edit finds no row to work on.
        TQuorSqlQuery::Execute(fDb, QStringLiteral("DELETE FROM Buchungen"));
        datamod.DoBuchungsRequery();
        expectedRows = 0;
        break;
    }
    // A post needs the dataset in edit state with a change to write.
    if (change.Operation == dboPost)
    {
        datamod.DoEdit();
        bookings.SetValue(QStringLiteral("EmpfaengerName"), QStringLiteral("Adler neu"));
    }

    try
    {
        datamod.DoDBStateChange(change.Operation);
        FAIL() << "no error raised";
    }
    catch (const EMultiUserDatabaseException& error)
    {
        // Every fault ends in EMultiUserDatabaseException, with the case's code and
        // DoDBStateChange as its source.
        EXPECT_EQ(change.Code, error.ErrorCode());
        EXPECT_EQ(QStringLiteral("TDatamod.DoDBStateChange"), error.Source());
    }
    // The message is recorded only in the cases that expect it, and it always ends with the line
    // saying the open bookings are refreshed.
    if (change.Shown.isEmpty())
        EXPECT_TRUE(fDialogs->Messages.isEmpty()) << fDialogs->Messages.join(u'\n').toStdString();
    else
    {
        ASSERT_EQ(1, fDialogs->Messages.size());
        EXPECT_TRUE(fDialogs->Messages[0].startsWith(change.Shown))
            << fDialogs->Messages[0].toStdString();
        EXPECT_TRUE(fDialogs->Messages[0].endsWith(
            QStringLiteral("\r\nDie offenen Buchungen werden nun automatisch aktualisiert.")));
    }
    // After the failure the dataset is back in browse state and lists what the database holds.
    EXPECT_EQ(TRecordSet::dsBrowse, bookings.State());
    EXPECT_EQ(expectedRows, bookings.RecordCount());
    if (change.Fault == fkRefused)
    {
        // The refused change reached neither the database nor the dataset.
        EXPECT_EQ(QStringLiteral("Adler"), StoredName(adler));
        EXPECT_EQ(QStringLiteral("Adler"), bookings.AsString(QStringLiteral("EmpfaengerName")));
    }
}

// The code the deleted-row cases expect from ErrorCode.
const qint32 cDeletedRow = qint32(0x80040E23);

// A hidden window shows nothing for the same fault. The refused post shows a message starting with
// the query's source, and the edit without a row gives code 0 and no message.
INSTANTIATE_TEST_SUITE_P(
    Cases, StateChangeTest,
    ::testing::Values(
        TStateChangeCase{"PostOfADeletedRow", dboPost, fkDeletedMeanwhile, true, cDeletedRow,
                         QStringLiteral("Dieser Datensatz wurde bereits durch einen anderen "
                                        "Benutzer gelöscht.\r\n")},
        TStateChangeCase{"DeleteOfADeletedRow", dboDelete, fkDeletedMeanwhile, true, cDeletedRow,
                         QStringLiteral("Dieser Datensatz wurde bereits")},
        TStateChangeCase{
            "WithoutWindowNothingIsShown", dboDelete, fkDeletedMeanwhile, false, cDeletedRow, {}},
        TStateChangeCase{"RefusedPostShowsTheDatabasesMessage", dboPost, fkRefused, true, 0,
                         QStringLiteral("TQuorSqlQuery.Exec")},
        TStateChangeCase{"EditWithoutRowIsNoDatabaseMessage", dboEdit, fkNoRow, true, 0, {}}),
    [](const auto& pInfo) { return std::string(pInfo.param.Name); });

TEST_F(DatamodBookingsTest, WithOtherUsersEveryPostReadsTheBookingsAgain)
{
    const qint64 berg = InsertBooking({QStringLiteral("Berg")});
    TDatamodBookings datamod(fDb);
    int users = 1;
    // The module asks this callback how many connections share the database.
    datamod.ConnectionCount = [&] { return users; };
    datamod.OpenDatasets();
    TRecordSet& bookings = datamod.BetterADODataSetBuchungen();
    // Another program instance adds a booking that sorts before the current one.
    InsertBooking({QStringLiteral("Adler")});

    datamod.DoEdit();
    bookings.SetValue(QStringLiteral("EmpfaengerName"), QStringLiteral("Berg neu"));
    datamod.DoPost();
    // With one user, posting does not read again, so the booking added behind the module's back is
    // not listed.
    EXPECT_EQ(1, bookings.RecordCount());

    users = 2;
    datamod.DoEdit();
    bookings.SetValue(QStringLiteral("EmpfaengerName"), QStringLiteral("Berg neuer"));
    datamod.DoPost();
    // With two users, the post reads again: both bookings are listed, and the position stays on
    // Berg even though Adler sorts before it.
    EXPECT_EQ(2, bookings.RecordCount());
    EXPECT_EQ(berg, bookings.AsInteger(QStringLiteral("ID")));
    EXPECT_EQ(QStringLiteral("Berg neuer"), StoredName(berg));
}

TEST_F(DatamodBookingsTest, AccountSwitchShowsTheNewAccountsBookingsAndTemplates)
{
    // The second account must exist for bookings that name it.
    TQuorSqlQuery::Execute(fDb,
                           QStringLiteral("INSERT INTO Kontos (Nr, Konto) VALUES (3, 'Anderes')"));
    auto other = std::make_shared<TMarkingAccount>();
    other->fAccountName = QStringLiteral("Anderes");
    fStore->Add(other);
    InsertBooking({QStringLiteral("hier")});
    InsertBooking({QStringLiteral("dort"),
                   100,
                   QDate(2026, 1, 15),
                   true,
                   QStringLiteral("Unbekannt"),
                   {},
                   QStringLiteral("Anderes")});
    InsertBooking({QStringLiteral("Vorlage dort"),
                   100,
                   QDate(2026, 1, 15),
                   false,
                   QStringLiteral("Vorlage"),
                   {},
                   QStringLiteral("Anderes")});
    TDatamodBookings datamod(fDb);
    datamod.OpenDatasets();
    // The only template belongs to the other account, so the current account lists none.
    EXPECT_TRUE(datamod.BetterADODataSetVorlagen().IsEmpty());

    TGlobalOptions::GetInstance()->SetKontoAktuell(QStringLiteral("Anderes"));
    datamod.ReopenForCurrentAccount();
    TRecordSet& bookings = datamod.BetterADODataSetBuchungen();
    ASSERT_EQ(1, bookings.RecordCount());
    EXPECT_EQ(QStringLiteral("dort"), bookings.AsString(QStringLiteral("EmpfaengerName")));
    ASSERT_EQ(1, datamod.BetterADODataSetVorlagen().RecordCount());
    // A new booking belongs to the new account.
    bookings.Append();
    // Append on the switched datasets starts a row for the new account; Cancel discards it.
    EXPECT_EQ(QStringLiteral("Anderes"), bookings.AsString(QStringLiteral("KontoID")));
    bookings.Cancel();
}

// The main window saves its editor and shows the position on every change of row; opening the
// bookings with bank codes to correct must not set that off once per row.
TEST_F(DatamodBookingsTest, BankCodesAreCorrectedWithoutScrollingTheWindow)
{
    for (const char* name : {"A", "B", "C"})
        InsertBooking({QString::fromLatin1(name)});
    TQuorSqlQuery::Execute(fDb,
                           QStringLiteral("UPDATE Buchungen SET EmpfaengerBLZ = 'BYLA DEM1 001'"));
    TDatamodBookings datamod(fDb);
    TRecordSet& bookings = datamod.BetterADODataSetBuchungen();
    int beforeScroll = 0;
    // Set before opening, so any row change during the bank-code correction would be counted.
    bookings.BeforeScroll = [&](TRecordSet&) { ++beforeScroll; };
    datamod.OpenDatasets();
    EXPECT_EQ(0, beforeScroll);
    // Opening corrects all three rows yet reports no scrolling and leaves the position on the
    // first row.
    EXPECT_EQ(0, bookings.RecNo());
    EXPECT_EQ(3, Count(QStringLiteral("SELECT COUNT(*) FROM Buchungen WHERE EmpfaengerBLZ = "
                                      "'BYLADEM1001'")));
    bookings.Next();
    // A real move fires the hook once, so the zero above was not a hook left unset.
    EXPECT_EQ(1, beforeScroll);
}

TEST_F(DatamodBookingsTest, AccountSettingIsWrittenThroughTheAccountsDataset)
{
    TDatamodBookings datamod(fDb);
    datamod.OpenDatasets();
    // Creates the current-account instance, so the write below can be seen to drop it.
    TCurrentAccount::GetInstance();
    datamod.UpdateBetterADODataSetEinst(QStringLiteral("DefaultType"), 1);
    EXPECT_EQ(1, Count(QStringLiteral("SELECT DefaultType FROM Kontos WHERE Konto = "
                                      "'Testkonto'")));
    // Writing the setting drops the cached current account, so the next use reads the new value.
    EXPECT_FALSE(TCurrentAccount::HasInstance());
}

struct TBankSearchCase
{
    const char* Name;
    bool ByName;
    QString Text;
    QStringList Banks;
};

class BankSearchTest : public DatamodBookingsTest,
                       public ::testing::WithParamInterface<TBankSearchCase>
{
};

TEST_P(BankSearchTest, FiltersBankNamesOnlyForATextSearchByName)
{
    const TBankSearchCase& search = GetParam();
    // Three hand-entered banks in code order; two start with "Sparkasse" in different case.
    TQuorSqlQuery::Execute(fDb, QStringLiteral("INSERT INTO BLZ (BLZ, BTX, Manual) VALUES "
                                               "('10000000', 'Sparkasse Nord', 1), "
                                               "('20000000', 'Volksbank Süd', 1), "
                                               "('30000000', 'sparkasse klein', 1)"));
    TDatamodBookings datamod(fDb);
    datamod.OpenDatasets();
    datamod.SetBankSearch(search.ByName, search.Text);
    TRecordSet& banks = datamod.BetterADODataSetBLZ();
    QStringList shown;
    for (banks.First(); !banks.Eof(); banks.Next())
        shown << banks.AsString(QStringLiteral("BTX"));
    // Lists the names in the dataset's order and compares them to the expected list.
    EXPECT_EQ(search.Banks, shown);
}

// All three banks in code order, as an unfiltered search shows them.
QStringList AllBanks()
{
    return {QStringLiteral("Sparkasse Nord"), QStringLiteral("Volksbank Süd"),
            QStringLiteral("sparkasse klein")};
}

// A name search matches case exactly: "Sparkasse" finds only "Sparkasse Nord". A digit text with
// ByName, or any search by code, leaves every bank shown.
INSTANTIATE_TEST_SUITE_P(
    Cases, BankSearchTest,
    ::testing::Values(
        TBankSearchCase{"NameIsCaseSensitive",
                        true,
                        QStringLiteral("Sparkasse"),
                        {QStringLiteral("Sparkasse Nord")}},
        TBankSearchCase{"Umlaut", true, QStringLiteral("Süd"), {QStringLiteral("Volksbank Süd")}},
        TBankSearchCase{"NumberShowsAll", true, QStringLiteral("2000"), AllBanks()},
        TBankSearchCase{"SearchByCodeShowsAll", false, QStringLiteral("Sparkasse"), AllBanks()}),
    [](const auto& pInfo) { return std::string(pInfo.param.Name); });
} // namespace
