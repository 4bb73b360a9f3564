/*
 * Tests the queries of TAccountBookings and the date changes of TOpenBookingChanges on the
 * bookings table Buchungen. The bookings belong to account Testkonto, set against a second
 * account, Anderes, that the fixture adds. Insert writes a booking through the shared support,
 * then sets its debit flag and payment key directly, so a case can also store a NULL flag; Text
 * and Names read results back as text. Cases cover converting open bookings with certain keys to
 * transfers, the open counts and the combined warning counts for a write, and batch listing and
 * filtering. They also cover reading open bookings whole or on demand, and moving or repairing
 * dates of open bookings and their mandates.
 */
#include "payments/storage/TAccountBookings.h"

#include "payments/storage/TOpenBookingChanges.h"
#include "payments/storage/TQuorSqlQuery.h"
#include "payments/storage/TRecordSet.h"
#include "tests/payments/storage/BookingsTestSupport.h"

#include <QSet>

#include <vector>

namespace
{
class AccountBookingsTest : public TBookingsDatabaseTest
{
protected:
    void SetUp() override
    {
        TBookingsDatabaseTest::SetUp();
        // The second account lets cases place bookings outside Testkonto, and it must exist before
        // any booking refers to it.
        TQuorSqlQuery::Execute(fDb, QStringLiteral("INSERT INTO Kontos (Nr, Konto) VALUES (3, "
                                                   "'Anderes')"));
    }

    qint64 Insert(const TBookingRow& pRow, const QVariant& pDebit, const QString& pKey = {})
    {
        // The row's fields are written first; the debit flag and key follow in an update, with an
        // empty key by default and a null QVariant giving a NULL flag.
        const qint64 id = InsertBooking(pRow);
        TQuorSqlQuery::Execute(fDb,
                               QStringLiteral("UPDATE Buchungen SET Lastschrift = :debit, "
                                              "Zahlungsschluessel = :key WHERE ID = :id"),
                               {{QStringLiteral("debit"), pDebit},
                                {QStringLiteral("key"), pKey},
                                {QStringLiteral("id"), id}});
        return id;
    }

    QString Text(qint64 pId, const QString& pColumn) const
    {
        // Column names come from the tests themselves.
        return TQuorSqlQuery::SelectValue(
                   fDb, QStringLiteral("SELECT %1 FROM Buchungen WHERE ID = :id").arg(pColumn),
                   {{QStringLiteral("id"), pId}})
            .toString();
    }

    // Opens the set and collects the field from each row in the set's order, so tests compare
    // order as well as content.
    static QStringList Names(TRecordSet& pSet, const QString& pField)
    {
        pSet.Open();
        QStringList names;
        for (pSet.First(); !pSet.Eof(); pSet.Next())
            names << pSet.AsString(pField);
        return names;
    }

    // Every count and selection made through this is for account Testkonto.
    TAccountBookings Bookings() const
    {
        return TAccountBookings(fDb, QStringLiteral("Testkonto"));
    }
};

// One salary case: the debit flag (a null QVariant for none), the payment key, whether the booking
// is open, its account, and whether it gets converted.
struct TSalaryCase
{
    const char* Name;
    QVariant Debit;
    const char* Key;
    bool Open;
    const char* Account;
    bool Converted;
};

class SalaryConversionTest : public AccountBookingsTest,
                             public ::testing::WithParamInterface<TSalaryCase>
{
};

TEST_P(SalaryConversionTest, OnlyOpenSalaryAndCapitalFormingTransfersOfTheAccountBecomeTransfers)
{
    const TSalaryCase& c = GetParam();
    // Open bookings carry the kind "Unbekannt", executed ones "SEPA-Datei".
    const qint64 id =
        Insert({QStringLiteral("Anna"), 100, QDate(2026, 1, 15), c.Open,
                c.Open ? QStringLiteral("Unbekannt") : QStringLiteral("SEPA-Datei"), {},
                QString::fromLatin1(c.Account)},
               c.Debit, QString::fromLatin1(c.Key));
    TAccountBookings bookings = Bookings();
    // Before conversion the open salary count equals the number the conversion then reports.
    EXPECT_EQ(c.Converted ? 1 : 0, bookings.OpenSalaryCount());
    EXPECT_EQ(c.Converted ? 1 : 0, bookings.ConvertSalaryToTransfers());
    // A converted booking gets key 51000, the key of the Transfer case, and every other booking
    // keeps its own key.
    EXPECT_EQ(c.Converted ? QStringLiteral("51000") : QString::fromLatin1(c.Key),
              Text(id, QStringLiteral("Zahlungsschluessel")));
    // Afterwards no open salary booking remains, also in the cases that never had one.
    EXPECT_EQ(0, bookings.OpenSalaryCount());
}

// Only open bookings of Testkonto with key 53000, 54006 or 54001 and a debit flag of 0 or NULL
// convert; a flag of 1, another key, an executed booking or the account Anderes leaves the booking
// alone.
INSTANTIATE_TEST_SUITE_P(
    Bookings, SalaryConversionTest,
    ::testing::Values(TSalaryCase{"Salary", 0, "53000", true, "Testkonto", true},
                      TSalaryCase{"CapitalForming", 0, "54006", true, "Testkonto", true},
                      TSalaryCase{"WithoutDebitFlag", QVariant(), "54001", true, "Testkonto", true},
                      // A debit stays a debit, whatever key it carries.
                      TSalaryCase{"SalaryCodedDebit", 1, "53000", true, "Testkonto", false},
                      TSalaryCase{"CapitalFormingCodedDebit", 1, "54006", true, "Testkonto", false},
                      TSalaryCase{"Transfer", 0, "51000", true, "Testkonto", false},
                      TSalaryCase{"Debit", 1, "05000", true, "Testkonto", false},
                      TSalaryCase{"Executed", 0, "53000", false, "Testkonto", false},
                      TSalaryCase{"OtherAccount", 0, "53000", true, "Anderes", false}),
    [](const auto& pInfo) { return std::string(pInfo.param.Name); });

TEST_F(AccountBookingsTest, CountsTellOpenKindsAndPaymentsToTheOwnAccount)
{
    // Anna, Bernd and Carl are open bookings of Testkonto; Dora is executed and Emil belongs to
    // Anderes, so neither of them counts.
    Insert({QStringLiteral("Anna")}, 0, QStringLiteral("51000"));
    Insert({QStringLiteral("Bernd")}, 0, QStringLiteral("53000"));
    Insert({QStringLiteral("Carl")}, 1, QStringLiteral("05000"));
    Insert({QStringLiteral("Dora"), 100, QDate(2026, 1, 15), false, QStringLiteral("DTA-Datei")},
           1, QStringLiteral("05000"));
    Insert({QStringLiteral("Emil"), 100, QDate(2026, 1, 15), true, QStringLiteral("Unbekannt"),
            {}, QStringLiteral("Anderes")},
           1, QStringLiteral("05000"));
    const TAccountBookings bookings = Bookings();
    // Of the three open bookings the debit Carl gives OpenCount(true) 1, and the transfers Anna
    // and Bernd give OpenCount(false) 2.
    EXPECT_EQ(3, bookings.OpenCount());
    EXPECT_EQ(1, bookings.OpenCount(true));
    EXPECT_EQ(2, bookings.OpenCount(false));
    // All three open bookings count for this IBAN and BIC; the same IBAN with another BIC counts
    // none, so the BIC is part of the match.
    EXPECT_EQ(3, bookings.OpenToOwnAccountCount(QStringLiteral("DE02120300000000202051"),
                                                QStringLiteral("BYLADEM1001")));
    EXPECT_EQ(0, bookings.OpenToOwnAccountCount(QStringLiteral("DE02120300000000202051"),
                                                QStringLiteral("INGDDEFFXXX")));
    // The reading for a write counts open bookings of both kinds, as the single count does.
    EXPECT_EQ(3, bookings
                     .WriteWarningCounts(QStringLiteral("DE02120300000000202051"),
                                         QStringLiteral("BYLADEM1001"), true, 5)
                     .ToOwnAccount);
    EXPECT_EQ(0, bookings
                     .WriteWarningCounts(QStringLiteral("DE02120300000000202051"),
                                         QStringLiteral("INGDDEFFXXX"), false, 5)
                     .ToOwnAccount);
    // An account without bookings counts zero.
    EXPECT_EQ(0, TAccountBookings(fDb, QStringLiteral("Niemand")).OpenCount());
}

// The open bookings of a large table are counted in parts of its ids where most rows are open
// bookings of the account, and through the index of the open bookings where few are (a long
// history): either way every open booking of the account counts once, also those at the ends of
// the parts, and the sums are those of the single counts.
struct TLargeTableCase
{
    const char* Name;
    // Indexes into the id list below of the rows that are open.
    QSet<int> Open;
    int ToOwnAccount;
    int DebitsBeyond;
    int TransfersBeyond;
};

class WarningCountsOfALargeTableTest : public AccountBookingsTest,
                                       public ::testing::WithParamInterface<TLargeTableCase>
{
};

TEST_P(WarningCountsOfALargeTableTest, CountEveryOpenBookingOnce)
{
    const TLargeTableCase& c = GetParam();
    const QString ownIBAN = QStringLiteral("DE02120300000000202051");
    const QString ownBIC = QStringLiteral("BYLADEM1001");
    // Ids far apart give the parts; neighbours stand on both sides of any border between them
    // and count as payments to the own account, as do the first and the last.
    const std::vector<qint64> ids{1,     19999, 20000, 20001, 20002, 40000, 40001, 40002,
                                  40003, 60002, 60003, 60004, 60005, 79999, 80000, 80001};
    const QSet<int> otherAccount{9, 14};
    const QSet<int> otherIBAN{2, 12};
    for (int row = 0; row < int(ids.size()); ++row)
    {
        // Every third row from 0 is a debit: rows 0, 3, 6, 9, 12 and 15.
        const bool debit = row % 3 == 0;
        const qint64 inserted =
            Insert({QStringLiteral("Anna %1").arg(row), 100, QDate(2026, 1, 15),
                    c.Open.contains(row), QStringLiteral("Unbekannt"), {},
                    otherAccount.contains(row) ? QStringLiteral("Anderes")
                                               : QStringLiteral("Testkonto")},
                   debit ? 1 : 0, debit ? QStringLiteral("05000") : QStringLiteral("51000"));
        TQuorSqlQuery::Execute(
            fDb,
            QStringLiteral("UPDATE Buchungen SET ID = :id, Vwz6 = :line, EmpfaengerKtoNr = :iban "
                           "WHERE ID = :inserted"),
            {{QStringLiteral("id"), ids[std::size_t(row)]},
             {QStringLiteral("line"), row % 2 == 0 ? QStringLiteral("Miete") : QString()},
             {QStringLiteral("iban"),
              otherIBAN.contains(row) ? QStringLiteral("DE89370400440532013000") : ownIBAN},
             {QStringLiteral("inserted"), inserted}});
    }
    const TAccountBookings bookings = Bookings();
    // For both kinds the combined reading must agree with the single counts.
    for (const bool debit : {false, true})
    {
        const TAccountBookings::TWriteWarningCounts counts =
            bookings.WriteWarningCounts(ownIBAN, ownBIC, debit, 5);
        EXPECT_EQ(bookings.OpenToOwnAccountCount(ownIBAN, ownBIC), counts.ToOwnAccount);
        EXPECT_EQ(bookings.OpenWithPurposeBeyondCount(debit, 5), counts.PurposeBeyond);
    }
    // The single counts themselves, by hand from the rows above.
    EXPECT_EQ(c.ToOwnAccount, bookings.OpenToOwnAccountCount(ownIBAN, ownBIC));
    EXPECT_EQ(c.DebitsBeyond, bookings.OpenWithPurposeBeyondCount(true, 5));
    EXPECT_EQ(c.TransfersBeyond, bookings.OpenWithPurposeBeyondCount(false, 5));
}

INSTANTIATE_TEST_SUITE_P(
    Bookings, WarningCountsOfALargeTableTest,
    ::testing::Values(TLargeTableCase{"MostlyOpen",
                                      {0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 14, 15},
                                      10,
                                      3,
                                      4},
                      // Another account's open bookings lie among the account's few.
                      TLargeTableCase{"LongHistory", {0, 3, 9, 10, 14, 15}, 4, 1, 1}),
    [](const auto& pInfo) { return std::string(pInfo.param.Name); });

class AccountBatchesTest : public AccountBookingsTest
{
protected:
    void SetUp() override
    {
        AccountBookingsTest::SetUp();
        // Two open bookings, dated 10 and 20 January.
        Insert({QStringLiteral("Offen früh"), 100, QDate(2026, 1, 10)}, 0);
        Insert({QStringLiteral("Offen spät"), 100, QDate(2026, 1, 20)}, 0);
        // The two DTA bookings share one creation stamp, and the SEPA and Benutzer bookings share
        // another.
        Executed(QStringLiteral("DTA alt"), QStringLiteral("DTA-Datei"), cDTAStamp);
        Executed(QStringLiteral("DTA neu"), QStringLiteral("DTA-Datei"), cDTAStamp);
        Executed(QStringLiteral("SEPA"), QStringLiteral("SEPA-Datei"), cSEPAStamp);
        Executed(QStringLiteral("Von Hand"), QStringLiteral("Benutzer"), cSEPAStamp);
    }

    // Inserts an executed booking of the given kind and sets its creation stamp, the value the
    // batch filter matches.
    void Executed(const QString& pName, const QString& pKind, const QDateTime& pStamp)
    {
        const qint64 id = Insert({pName, 100, QDate(2026, 1, 5), false, pKind}, 0);
        TQuorSqlQuery::Execute(fDb,
                               QStringLiteral("UPDATE Buchungen SET Erstelldatum = :stamp WHERE "
                                              "ID = :id"),
                               {{QStringLiteral("stamp"), pStamp}, {QStringLiteral("id"), id}});
    }

    const QDateTime cDTAStamp{QDate(2026, 1, 6), QTime(9, 30, 15)};
    const QDateTime cSEPAStamp{QDate(2026, 1, 8), QTime(14, 0, 0)};
};

TEST_F(AccountBatchesTest, BatchesAreTheExecutedRunsAndTheOpenDates)
{
    const TAccountBookings bookings = Bookings();
    // Both DTA bookings are counted.
    EXPECT_EQ(2, bookings.DTAFileCount());
    EXPECT_EQ(2, bookings.ListableCount(true));
    // Open bookings carry the kind "Unbekannt"; the one the user marked done is left out.
    EXPECT_EQ(5, bookings.ListableCount(false));

    TRecordSet batches(fDb);
    // The two DTA bookings with one stamp form a single batch.
    bookings.SelectBatches(batches, true);
    EXPECT_EQ(QStringList{QStringLiteral("DTA-Datei")},
              Names(batches, QStringLiteral("Ausfuehrungsart")));
    bookings.SelectBatches(batches, false);
    // The two open days come first, one row each, then the executed batches from the newest stamp
    // to the oldest; the Benutzer booking forms no batch.
    EXPECT_EQ((QStringList{QStringLiteral("offen"), QStringLiteral("offen"),
                           QStringLiteral("SEPA-Datei"), QStringLiteral("DTA-Datei")}),
              Names(batches, QStringLiteral("Ausfuehrungsart")));
}

struct TFilterCase
{
    const char* Name;
    TAccountBookings::TBatchFilter::TScope Scope;
    const char* Kind;
    QStringList Expected;
};

class BatchBookingsTest : public AccountBatchesTest,
                          public ::testing::WithParamInterface<TFilterCase>
{
};

TEST_P(BatchBookingsTest, AFilterSelectsItsBatchByName)
{
    TAccountBookings::TBatchFilter filter;
    filter.Scope = GetParam().Scope;
    filter.Day = QDate(2026, 1, 10);
    filter.Kind = QString::fromUtf8(GetParam().Kind);
    // Every kind except DTA-Datei is looked up with the SEPA stamp, the second the SEPA and
    // Benutzer bookings share.
    filter.Stamp = filter.Kind == QLatin1String("DTA-Datei") ? cDTAStamp : cSEPAStamp;
    TRecordSet selection(fDb);
    Bookings().SelectBatchBookings(selection, filter);
    EXPECT_EQ(GetParam().Expected, Names(selection, QStringLiteral("EmpfaengerName")));
}

// With the day set to 10 January, bfOpenOn and bfOpenUntil both give only the early booking,
// because the late one lies on the 20th; bfAllOpen gives both.
INSTANTIATE_TEST_SUITE_P(
    Filters, BatchBookingsTest,
    ::testing::Values(
        TFilterCase{"AllOpen", TAccountBookings::TBatchFilter::bfAllOpen, "",
                    {QStringLiteral("Offen früh"), QStringLiteral("Offen spät")}},
        TFilterCase{"OpenOn", TAccountBookings::TBatchFilter::bfOpenOn, "",
                    {QStringLiteral("Offen früh")}},
        TFilterCase{"OpenUntil", TAccountBookings::TBatchFilter::bfOpenUntil, "",
                    {QStringLiteral("Offen früh")}},
        TFilterCase{"DTAFile", TAccountBookings::TBatchFilter::bfExecuted, "DTA-Datei",
                    {QStringLiteral("DTA alt"), QStringLiteral("DTA neu")}},
        TFilterCase{"SEPAFile", TAccountBookings::TBatchFilter::bfExecuted, "SEPA-Datei",
                    {QStringLiteral("SEPA")}},
        // A kind the program never writes matches every kind of that second.
        TFilterCase{"UnknownKind", TAccountBookings::TBatchFilter::bfExecuted, "'; DROP",
                    {QStringLiteral("SEPA"), QStringLiteral("Von Hand")}}),
    [](const auto& pInfo) { return std::string(pInfo.param.Name); });

TEST_F(AccountBookingsTest, OpenBookingIsReadWithThePrintColumns)
{
    const qint64 open = Insert({QStringLiteral("Anna")}, 0);
    const qint64 done =
        Insert({QStringLiteral("Bernd"), 100, QDate(2026, 1, 15), false, QStringLiteral("SEPA-Datei")},
               0);
    TRecordSet booking(fDb);
    // Selected by id, the row comes with print columns such as RcptName and PrnVerw14.
    TAccountBookings::SelectOpenBooking(booking, open);
    EXPECT_EQ(QStringList{QStringLiteral("Anna")}, Names(booking, QStringLiteral("RcptName")));
    EXPECT_GE(booking.FieldIndex(QStringLiteral("PrnVerw14")), 0);
    // An executed booking yields no row.
    TAccountBookings::SelectOpenBooking(booking, done);
    EXPECT_TRUE(Names(booking, QStringLiteral("RcptName")).isEmpty());
}

TEST_F(AccountBookingsTest, OpenBookingsAreShownSortedAndExportedInIdOrder)
{
    Insert({QStringLiteral("Carl"), 100}, 0);
    Insert({QStringLiteral("Anna"), 0}, 0);
    Insert({QStringLiteral("Bernd"), 250}, 0);
    Insert({QStringLiteral("Dora"), 100, QDate(2026, 1, 15), false, QStringLiteral("SEPA-Datei")},
           0);
    const TAccountBookings bookings = Bookings();
    TRecordSet set(fDb);
    // Sorted by recipient name; Dora is executed and is not listed.
    bookings.SelectOpenWithMandates(set, QStringLiteral("EmpfaengerName"));
    EXPECT_EQ((QStringList{QStringLiteral("Anna"), QStringLiteral("Bernd"), QStringLiteral("Carl")}),
              Names(set, QStringLiteral("EmpfaengerName")));
    // The export follows insertion id order, and with false the zero-amount booking Anna is left
    // out.
    bookings.SelectOpenWithMandatesForExport(set, true);
    EXPECT_EQ((QStringList{QStringLiteral("Carl"), QStringLiteral("Anna"), QStringLiteral("Bernd")}),
              Names(set, QStringLiteral("EmpfaengerName")));
    bookings.SelectOpenWithMandatesForExport(set, false);
    EXPECT_EQ((QStringList{QStringLiteral("Carl"), QStringLiteral("Bernd")}),
              Names(set, QStringLiteral("EmpfaengerName")));
    // A sort field is one identifier, however it is spelt.
    bookings.SelectOpenWithMandates(set, QStringLiteral("ID\"; DELETE FROM Buchungen; --"));
    // Opening with that sort field must throw, and the table still holds all four bookings.
    EXPECT_ANY_THROW(set.Open());
    EXPECT_EQ(4, Count(QStringLiteral("SELECT COUNT(*) FROM Buchungen")));
}

// Read on demand, the open bookings come in the order and with the values of the whole reading,
// from both print sides, also when ordered by a column that is not held; each tells the last
// purpose line it uses.
TEST_F(AccountBookingsTest, OpenBookingsReadOnDemandComeAsReadWhole)
{
    qint64 sevenLines = 0;
    for (int i = 0; i < 12; ++i)
    {
        // The names (i*5)%12 run through 0 to 11 once each, because 5 and 12 share no factor, so
        // name order differs from id order; dates cycle over three days and every fourth booking
        // is a debit.
        const qint64 id = Insert(
            {QStringLiteral("Name %1").arg((i * 5) % 12), 100 * i, QDate(2026, 1, 1 + i % 3)},
            i % 4 == 0 ? 1 : 0);
        // Every third booking from i = 1 is set to print option 1, so both print sides occur.
        if (i % 3 == 1)
            TQuorSqlQuery::Execute(
                fDb, QStringLiteral("UPDATE Buchungen SET PrintOptions = 1 WHERE ID = %1").arg(id));
        if (i == 7)
            sevenLines = id;
    }
    TQuorSqlQuery::Execute(
        fDb, QStringLiteral("UPDATE Buchungen SET Vwz7 = 'Zeile 7' WHERE ID = %1").arg(sevenLines));
    // An executed booking that neither reading may return.
    Insert({QStringLiteral("Erledigt"), 100, QDate(2026, 1, 15), false}, 0);
    const TAccountBookings bookings = Bookings();
    TRecordSet whole(fDb);
    bookings.SelectOpenWithMandates(whole);
    whole.Open();
    TRecordSet onDemand(fDb);
    // The on-demand reading holds only these columns; RcptName, by which it is sorted below, is
    // not among them.
    bookings.SelectOpenWithMandatesOnDemand(
        onDemand, {QStringLiteral("Lastschrift"), QStringLiteral("Datum"), QStringLiteral("Multi"),
                   QStringLiteral("PurposeLinesUsed")});
    onDemand.Open();
    // Every value of the whole reading's fields, row by row, as text.
    const QStringList fields = whole.FieldNames();
    // Turns each row into the text of every whole-reading field, looked up by name in the given
    // set.
    const auto rows = [&fields](const TRecordSet& pSet) {
        QList<QStringList> values;
        for (int row = 0; row < pSet.RecordCount(); ++row)
        {
            QStringList cells;
            for (const QString& field : fields)
                cells << pSet.RowValue(row, pSet.FieldIndex(field)).toString();
            values << cells;
        }
        return values;
    };
    ASSERT_EQ(12, whole.RecordCount());
    EXPECT_EQ(rows(whole), rows(onDemand));
    // Both sorts must give the same rows in the same order.
    for (const char* field : {"RcptName", "Datum"})
    {
        whole.SortRows(whole.FieldIndex(QString::fromLatin1(field)));
        onDemand.SortRows(onDemand.FieldIndex(QString::fromLatin1(field)));
        EXPECT_EQ(rows(whole), rows(onDemand)) << field;
    }
    const int used = onDemand.FieldIndex(QStringLiteral("PurposeLinesUsed"));
    const int id = onDemand.FieldIndex(QStringLiteral("ID"));
    // PurposeLinesUsed is 7 for booking 7 and not 7 for any other booking.
    for (int row = 0; row < onDemand.RecordCount(); ++row)
        EXPECT_EQ(onDemand.RowValue(row, id).toLongLong() == sevenLines,
                  onDemand.RowValue(row, used).toInt() == 7);
}

TEST_F(AccountBookingsTest, ExecutionDatesMoveForwardOnly)
{
    const qint64 early = Insert({QStringLiteral("Anna"), 100, QDate(2026, 1, 10)}, 0);
    const qint64 late = Insert({QStringLiteral("Bernd"), 100, QDate(2026, 3, 1)}, 0);
    // Moving to 1 February advances the 10 January booking and leaves the 1 March one where it is.
    TOpenBookingChanges(fDb).MoveExecutionDatesTo({early, late}, QDate(2026, 2, 1));
    EXPECT_EQ(QStringLiteral("2026-02-01"), Text(early, QStringLiteral("Datum")).left(10));
    EXPECT_EQ(QStringLiteral("2026-03-01"), Text(late, QStringLiteral("Datum")).left(10));
}

TEST_F(AccountBookingsTest, UnsetDatesOfOpenBookingsAndTheirMandatesBecomeToday)
{
    // Dates before this limit count as unset, and 30 December 1899 is one of them.
    const QDate limit(1900, 1, 1);
    const QDate today(2026, 5, 20);
    const qint64 unset = Insert({QStringLiteral("Anna"), 100, QDate(1899, 12, 30)}, 1);
    const qint64 done =
        Insert({QStringLiteral("Bernd"), 100, QDate(1899, 12, 30), false, QStringLiteral("SEPA-Datei")},
               1);
    // Both bookings get the unset mandate date, but only the open one's is repaired.
    TQuorSqlQuery::Execute(fDb, QStringLiteral("UPDATE Buchungen SET SEPAMandateDate = :date"),
                           {{QStringLiteral("date"), QDate(1899, 12, 30)}});
    // Only M-1 is given a date at insertion; both mandates then get the unset grant date.
    InsertMandate(QStringLiteral("M-1"), QStringLiteral("DE98ZZZ09999999999"), QDate(1899, 12, 30));
    InsertMandate(QStringLiteral("M-2"), QStringLiteral("DE98ZZZ09999999999"));
    TQuorSqlQuery::Execute(fDb, QStringLiteral("UPDATE Mandates SET grant_date = :date"),
                           {{QStringLiteral("date"), QDate(1899, 12, 30)}});

    TOpenBookingChanges(fDb).CorrectDatesBefore(limit, today);
    EXPECT_EQ(QStringLiteral("2026-05-20"), Text(unset, QStringLiteral("Datum")).left(10));
    EXPECT_EQ(QStringLiteral("2026-05-20"), Text(unset, QStringLiteral("SEPAMandateDate")).left(10));
    EXPECT_EQ(QStringLiteral("1899-12-30"), Text(done, QStringLiteral("Datum")).left(10));
    // Both mandates get today as their grant date and an expiry three years later, 2029-05-20.
    EXPECT_EQ(2, Count(QStringLiteral("SELECT COUNT(*) FROM Mandates WHERE substr(grant_date, 1, "
                                      "10) = '2026-05-20' AND substr(expiry_date, 1, 10) = "
                                      "'2029-05-20'")));
    // One mandate gets today as its first date while the other keeps NULL.
    EXPECT_EQ(1, Count(QStringLiteral("SELECT COUNT(*) FROM Mandates WHERE substr(frst_date, 1, "
                                      "10) = '2026-05-20'")));
    EXPECT_EQ(1, Count(QStringLiteral("SELECT COUNT(*) FROM Mandates WHERE frst_date IS NULL")));
}

// A date an import could not read is stored on a day before any a booking may carry: the repair
// never gives it one, and counts it for the user.
TEST_F(AccountBookingsTest, AnUnreadDateIsNeverRepairedButCounted)
{
    // 1800-01-01 lies before the unset date 1899-12-30.
    const qint64 unread = Insert({QStringLiteral("Anna"), 100, QDate(1800, 1, 1)}, 0);
    const qint64 unset = Insert({QStringLiteral("Bernd"), 100, QDate(1899, 12, 30)}, 0);
    // With one booking of each kind the call returns 1.
    EXPECT_EQ(1,
              TOpenBookingChanges(fDb).CorrectDatesBefore(QDate(1900, 1, 1), QDate(2026, 5, 20)));
    EXPECT_EQ(QStringLiteral("1800-01-01"), Text(unread, QStringLiteral("Datum")).left(10));
    EXPECT_EQ(QStringLiteral("2026-05-20"), Text(unset, QStringLiteral("Datum")).left(10));
}

TEST_F(AccountBookingsTest, MandatesStayWhenNoBookingHadAnUnsetMandateDate)
{
    InsertMandate(QStringLiteral("M-1"), QStringLiteral("DE98ZZZ09999999999"));
    TQuorSqlQuery::Execute(fDb, QStringLiteral("UPDATE Mandates SET grant_date = :date"),
                           {{QStringLiteral("date"), QDate(1899, 12, 30)}});
    // No booking here carries an unset mandate date, so the mandate's unset grant date stays.
    TOpenBookingChanges(fDb).CorrectDatesBefore(QDate(1900, 1, 1), QDate(2026, 5, 20));
    EXPECT_EQ(1, Count(QStringLiteral("SELECT COUNT(*) FROM Mandates WHERE substr(grant_date, 1, "
                                      "10) = '1899-12-30'")));
}
} // namespace

// One purpose case: the column and value set on the open transfer, the line limit, and the
// expected count.
struct TPurposeLineCase
{
    const char* Name;
    const char* Column;
    QVariant Value;
    int Lines;
    int Expected;
};

class PurposeBeyondTest : public AccountBookingsTest,
                          public ::testing::WithParamInterface<TPurposeLineCase>
{
};

// Only a line with text beyond the limit counts: an empty or missing line is no used line, in
// whatever column and case it stands.
TEST_P(PurposeBeyondTest, OpenTransfersWithTextBeyondTheLimitAreCounted)
{
    const TPurposeLineCase& c = GetParam();
    const qint64 id = Insert({QStringLiteral("Anna")}, 0, QStringLiteral("51000"));
    // A debit with text in every line is of the other kind and never counted here.
    const qint64 debit = Insert({QStringLiteral("Bernd")}, 1, QStringLiteral("05000"));
    for (int line = 1; line <= 14; ++line)
        TQuorSqlQuery::Execute(
            fDb, QStringLiteral("UPDATE Buchungen SET Vwz%1 = 'x' WHERE ID = :id").arg(line),
            {{QStringLiteral("id"), debit}});
    // Column names come from the table above.
    TQuorSqlQuery::Execute(fDb,
                           QStringLiteral("UPDATE Buchungen SET %1 = :value WHERE ID = :id")
                               .arg(QLatin1String(c.Column)),
                           {{QStringLiteral("value"), c.Value}, {QStringLiteral("id"), id}});
    // Only transfers are counted here, so the debit with all 14 lines filled never adds to the
    // count.
    EXPECT_EQ(c.Expected, Bookings().OpenWithPurposeBeyondCount(false, c.Lines));
    // The reading for a write, which counts both warnings at once, counts the same.
    const TAccountBookings::TWriteWarningCounts counts = Bookings().WriteWarningCounts(
        QStringLiteral("DE02120300000000202051"), QStringLiteral("BYLADEM1001"), false, c.Lines);
    EXPECT_EQ(c.Expected, counts.PurposeBeyond);
    // The transfer and the debit both count as payments to the own account, whatever their purpose
    // lines hold.
    EXPECT_EQ(2, counts.ToOwnAccount);
}

INSTANTIATE_TEST_SUITE_P(
    Bookings, PurposeBeyondTest,
    ::testing::Values(TPurposeLineCase{"TextInTheSixthLine", "Vwz6", QStringLiteral("Miete"), 5, 1},
                      TPurposeLineCase{"TextInTheLastLine", "Vwz14", QStringLiteral("m"), 5, 1},
                      TPurposeLineCase{"SpaceInTheSixthLine", "Vwz6", QStringLiteral(" "), 5, 1},
                      TPurposeLineCase{"EmptySixthLine", "Vwz6", QStringLiteral(""), 5, 0},
                      TPurposeLineCase{"NullSixthLine", "Vwz6", QVariant(), 5, 0},
                      TPurposeLineCase{"TextWithinTheLimit", "Vwz5", QStringLiteral("Miete"), 5, 0},
                      TPurposeLineCase{"LimitOfAllLines", "Vwz14", QStringLiteral("Miete"), 14, 0},
                      TPurposeLineCase{"NoLimit", "Vwz1", QStringLiteral("Miete"), 0, 1}),
    [](const auto& pInfo) { return std::string(pInfo.param.Name); });
