/*
 * Tests TRecordSet, a dataset over a SQLite connection, and TRecordSetModel on top of it. The
 * fixture adds three open bookings and one done one. Most tests open a set over the open bookings
 * ordered by name, with Buchungen as update table so edits are written back by ID, and check the
 * result both through the set and by reading the table directly. The tests cover the state machine
 * and its events, posting and its failures, navigation, Locate, filters, requery, forward-only
 * walks, rows read on demand by key, in-memory sets, sorting and the model's signals. Several
 * suites run the same checks once with all rows held and once with rows read on demand.
 */
#include "payments/storage/TRecordSet.h"

#include "core/errors/SysUtilsExceptions.h"
#include "payments/storage/EDatabaseError.h"
#include "payments/storage/ERowDeletedError.h"
#include "payments/storage/TQuorSqlQuery.h"
#include "payments/storage/TRecordSetModel.h"
#include "tests/payments/storage/BookingsTestSupport.h"
#include "tests/support/PrintQString.h"

#include <sqlite3.h>

namespace
{
class RecordSetTest : public TBookingsDatabaseTest
{
protected:
    void SetUp() override
    {
        TBookingsDatabaseTest::SetUp();
        // Betrag stores a raw value a hundred times the amount given here: 300 is located as
        // 30000, and 1050 shows as 10,50 through the model's formatter.
        fMueller = InsertBooking({QStringLiteral("Müller"), 1050});
        fOezdemir = InsertBooking({QStringLiteral("Özdemir"), 2000});
        fAdler = InsertBooking({QStringLiteral("Adler"), 300});
        // The done booking lies outside OpenBookings but counts in sets over the whole table,
        // which is why those sets show 4 rows.
        InsertBooking({QStringLiteral("Erledigt"), 400, QDate(2026, 1, 1), false});
    }

    // The open bookings ordered by name: Adler, Müller, Özdemir.
    std::unique_ptr<TRecordSet> OpenBookings()
    {
        // :open is bound to true. With the update table set, Post and Delete write to Buchungen.
        auto set = std::make_unique<TRecordSet>(fDb);
        set->SetCommandText(QStringLiteral("SELECT * FROM Buchungen WHERE Offen = :open ORDER BY "
                                           "EmpfaengerName"),
                            {{QStringLiteral("open"), true}});
        set->SetUpdateTable(QStringLiteral("Buchungen"));
        set->Open();
        return set;
    }

    // Reads the name straight from the table, so a check sees what was written and not the set's
    // buffer.
    QString StoredName(qint64 pId) const
    {
        return Value(fDb,
                     QStringLiteral("SELECT EmpfaengerName FROM Buchungen WHERE ID = %1").arg(pId))
            .toString();
    }

    qint64 fMueller = 0;
    qint64 fOezdemir = 0;
    qint64 fAdler = 0;
};

TEST_F(RecordSetTest, StatesFollowEditInsertPostCancelAndClose)
{
    TRecordSet set(fDb);
    set.SetCommandText(QStringLiteral("SELECT * FROM Buchungen"));
    set.SetUpdateTable(QStringLiteral("Buchungen"));
    QStringList events;
    // Each hook appends its name, so the list records which events fire and in what order.
    set.AfterOpen = [&](TRecordSet&) { events << QStringLiteral("AfterOpen"); };
    set.BeforeEdit = [&](TRecordSet&) { events << QStringLiteral("BeforeEdit"); };
    set.AfterInsert = [&](TRecordSet&) { events << QStringLiteral("AfterInsert"); };
    set.BeforePost = [&](TRecordSet&) { events << QStringLiteral("BeforePost"); };
    set.AfterPost = [&](TRecordSet&) { events << QStringLiteral("AfterPost"); };
    set.AfterCancel = [&](TRecordSet&) { events << QStringLiteral("AfterCancel"); };
    set.AfterClose = [&](TRecordSet&) { events << QStringLiteral("AfterClose"); };

    EXPECT_EQ(TRecordSet::dsInactive, set.State());
    // Edit on a closed set throws, and SetValue in browse state throws as well, so a value can
    // change only after Edit or Insert.
    EXPECT_THROW(set.Edit(), EInvalidOpException);
    set.Open();
    EXPECT_EQ(TRecordSet::dsBrowse, set.State());
    EXPECT_EQ(4, set.RecordCount());
    EXPECT_THROW(set.SetValue(QStringLiteral("EmpfaengerName"), QStringLiteral("x")),
                 EInvalidOpException);

    set.Edit();
    EXPECT_EQ(TRecordSet::dsEdit, set.State());
    set.SetValue(QStringLiteral("EmpfaengerName"), QStringLiteral("Geändert"));
    // Cancel drops the buffered change, so the first row shows its stored name again.
    set.Cancel();
    EXPECT_EQ(TRecordSet::dsBrowse, set.State());
    EXPECT_EQ(QStringLiteral("Müller"), set.AsString(QStringLiteral("EmpfaengerName")));

    set.Insert();
    EXPECT_EQ(TRecordSet::dsInsert, set.State());
    // The inserted row has no record number until it is posted.
    EXPECT_EQ(-1, set.RecNo());
    // KontoID must name an existing account for the insert to pass the foreign key.
    set.SetValue(QStringLiteral("KontoID"), QStringLiteral("Testkonto"));
    set.SetValue(QStringLiteral("EmpfaengerName"), QStringLiteral("Neu"));
    set.Post();
    EXPECT_EQ(TRecordSet::dsBrowse, set.State());
    EXPECT_EQ(5, set.RecordCount());
    set.Close();
    EXPECT_EQ(TRecordSet::dsInactive, set.State());

    // Only hooks with handlers appear. Edit fires BeforeEdit, Cancel fires AfterCancel and Insert
    // fires AfterInsert. Post fires BeforePost and AfterPost, and Close fires AfterClose.
    EXPECT_EQ((QStringList{"AfterOpen", "BeforeEdit", "AfterCancel", "AfterInsert", "BeforePost",
                           "AfterPost", "AfterClose"}),
              events);
}

TEST_F(RecordSetTest, PostWritesBackByIdAndInsertReadsDefaultsAndKey)
{
    auto set = OpenBookings();
    // Locate makes the row current, and Post then writes only that row, matched by ID, leaving the
    // others as they were.
    ASSERT_TRUE(set->Locate(QStringLiteral("ID"), fOezdemir));
    set->Edit();
    set->SetValue(QStringLiteral("EmpfaengerName"), QStringLiteral("Özdemir GmbH"));
    set->SetCurrency(QStringLiteral("Betrag"), Currency::FromCents(2500));
    set->Post();
    EXPECT_EQ(QStringLiteral("Özdemir GmbH"), StoredName(fOezdemir));
    EXPECT_EQ(QStringLiteral("Müller"), StoredName(fMueller));
    EXPECT_EQ(Currency::FromCents(2500), set->AsCurrency(QStringLiteral("Betrag")));

    // After Post, the set reads back the new key and the columns the insert left to the table.
    set->Append();
    set->SetValue(QStringLiteral("KontoID"), QStringLiteral("Testkonto"));
    set->SetValue(QStringLiteral("EmpfaengerName"), QStringLiteral("Zander"));
    set->SetValue(QStringLiteral("Datum"), QDate(2026, 3, 4));
    set->Post();
    const qint64 newId = set->AsInteger(QStringLiteral("ID"));
    EXPECT_GT(newId, fAdler);
    EXPECT_EQ(QStringLiteral("Zander"), StoredName(newId));
    // Offen was not set: the table's default came back with the row.
    EXPECT_TRUE(set->AsBoolean(QStringLiteral("Offen")));
    EXPECT_EQ(QDate(2026, 3, 4), set->AsDateTime(QStringLiteral("Datum")).date());

    // Delete removes the new row from both the table and the set, leaving the three open bookings.
    set->Delete();
    EXPECT_EQ(0, Count(QStringLiteral("SELECT COUNT(*) FROM Buchungen WHERE ID = %1").arg(newId)));
    EXPECT_EQ(3, set->RecordCount());
}

TEST_F(RecordSetTest, FailedPostStaysInEditStateWithTheBuffer)
{
    auto set = OpenBookings();
    set->Edit();
    // The booking's account must exist: the foreign key refuses the change.
    set->SetValue(QStringLiteral("KontoID"), QStringLiteral("Gibt es nicht"));
    set->SetValue(QStringLiteral("EmpfaengerName"), QStringLiteral("Adler neu"));
    // The failed Post throws EDatabaseError and keeps the set in edit state with the typed values,
    // while the table keeps the old name.
    EXPECT_THROW(set->Post(), EDatabaseError);
    EXPECT_EQ(TRecordSet::dsEdit, set->State());
    EXPECT_EQ(QStringLiteral("Adler neu"), set->AsString(QStringLiteral("EmpfaengerName")));
    EXPECT_EQ(QStringLiteral("Adler"), StoredName(fAdler));

    // After the account is corrected, the same buffer posts.
    set->SetValue(QStringLiteral("KontoID"), QStringLiteral("Testkonto"));
    set->SetValue(QStringLiteral("Offen"), true);
    set->Post();
    EXPECT_EQ(TRecordSet::dsBrowse, set->State());
    EXPECT_EQ(QStringLiteral("Adler neu"), StoredName(fAdler));
}

// Another program instance deletes the row while this one shows it: neither an edit nor a delete
// may pass as written.
TEST_F(RecordSetTest, ChangesToARowDeletedMeanwhileAreRefused)
{
    auto set = OpenBookings();
    ASSERT_TRUE(set->Locate(QStringLiteral("ID"), fMueller));
    set->Edit();
    set->SetValue(QStringLiteral("EmpfaengerName"), QStringLiteral("Müller neu"));
    // The row is deleted behind the set's back between Edit and Post.
    TQuorSqlQuery::Execute(fDb, QStringLiteral("DELETE FROM Buchungen WHERE ID = :id"),
                           {{QStringLiteral("id"), fMueller}});
    EXPECT_THROW(set->Post(), ERowDeletedError);
    EXPECT_EQ(TRecordSet::dsEdit, set->State());
    EXPECT_EQ(QStringLiteral("Müller neu"), set->AsString(QStringLiteral("EmpfaengerName")));

    set->Cancel();
    // After Cancel, the stale row is still held. Deleting it throws too, and the set keeps it
    // current among its three rows.
    EXPECT_THROW(set->Delete(), ERowDeletedError);
    EXPECT_EQ(3, set->RecordCount());
    EXPECT_EQ(fMueller, set->AsInteger(QStringLiteral("ID")));
}

TEST_F(RecordSetTest, EmptyLastColumnsReadAsNullAndTakeValues)
{
    auto set = OpenBookings();
    // A column left empty in the table reads as null.
    EXPECT_TRUE(set->IsNull(QStringLiteral("Vwz14")));
    set->Edit();
    set->SetValue(QStringLiteral("Vwz14"), QStringLiteral("Zeile 14"));
    set->Post();
    // Requery reads the posted text back from the table.
    set->Requery();
    EXPECT_EQ(QStringLiteral("Zeile 14"), set->AsString(QStringLiteral("Vwz14")));
    // The case-insensitive locate finds the first row, which is the one just edited.
    EXPECT_TRUE(set->Locate(QStringLiteral("Vwz14"), QStringLiteral("zeile 14"),
                            TRecordSet::loCaseInsensitive));
    EXPECT_EQ(fAdler, set->AsInteger(QStringLiteral("ID")));
    set->Next();
    // The next row's column is still null, so the value did not spread to other rows.
    EXPECT_TRUE(set->RowValue(set->RecNo(), set->FieldIndex(QStringLiteral("Vwz14"))).isNull());
}

TEST_F(RecordSetTest, NavigationReportsBofAndEof)
{
    auto set = OpenBookings();
    QStringList names;
    // The loop stops when Next moves past the last row: Eof turns true while RecNo stays on the
    // last row, 2.
    for (set->First(); !set->Eof(); set->Next())
        names << set->AsString(QStringLiteral("EmpfaengerName"));
    EXPECT_EQ((QStringList{"Adler", "Müller", "Özdemir"}), names);
    EXPECT_EQ(2, set->RecNo());
    set->Prior();
    EXPECT_EQ(1, set->RecNo());
    set->First();
    EXPECT_TRUE(set->Bof());
    // Prior on the first row keeps the set there with Bof true.
    set->Prior();
    EXPECT_TRUE(set->Bof());
    EXPECT_EQ(0, set->RecNo());
    // Record numbers run from 0 to 2 here, so 3 is out of range.
    EXPECT_THROW(set->MoveTo(3), EArgumentOutOfRangeException);
}

struct TLocateCase
{
    const char* Name;
    const char* Field;
    // A QVariant, so a case can search with text, a number, a date or a null value.
    QVariant Value;
    // A combination of TRecordSet flags such as loCaseInsensitive and loPartialKey.
    int Options;
    const char* Expected; // empty: not found
};

class RecordSetLocateTest : public RecordSetTest, public ::testing::WithParamInterface<TLocateCase>
{
};

TEST_P(RecordSetLocateTest, FindsTheFirstMatchingRow)
{
    const TLocateCase& row = GetParam();
    auto set = OpenBookings();
    set->MoveTo(1);
    const bool found = set->Locate(QString::fromUtf8(row.Field), row.Value, row.Options);
    EXPECT_EQ(*row.Expected != 0, found);
    // A failed search leaves the current row where it was.
    EXPECT_EQ(QString::fromUtf8(*row.Expected ? row.Expected : "Müller"),
              set->AsString(QStringLiteral("EmpfaengerName")));
}

// Field names match without regard to case. Values match by case unless loCaseInsensitive is set,
// which also folds umlauts, and a prefix matches only with loPartialKey. The number 30000 is
// compared with the stored integer, the date with the ISO text in Datum, and a null value matches
// no name.
INSTANTIATE_TEST_SUITE_P(
    Cases, RecordSetLocateTest,
    ::testing::Values(
        TLocateCase{"ExactUmlaut", "EmpfaengerName", QStringLiteral("Özdemir"), 0, "Özdemir"},
        TLocateCase{"CaseMattersWithoutOption", "EmpfaengerName", QStringLiteral("özdemir"), 0, ""},
        TLocateCase{"UpperUmlautsIgnoringCase", "EmpfaengerName", QStringLiteral("MÜLLER"),
                    TRecordSet::loCaseInsensitive, "Müller"},
        TLocateCase{"LowerUmlautsIgnoringCase", "empfaengername", QStringLiteral("özdemir"),
                    TRecordSet::loCaseInsensitive, "Özdemir"},
        TLocateCase{"PartialKey", "EmpfaengerName", QStringLiteral("öz"),
                    TRecordSet::loCaseInsensitive | TRecordSet::loPartialKey, "Özdemir"},
        TLocateCase{"PartialNeedsTheOption", "EmpfaengerName", QStringLiteral("Öz"),
                    TRecordSet::loCaseInsensitive, ""},
        TLocateCase{"NumberAgainstStoredInteger", "Betrag", 30000, 0, "Adler"},
        TLocateCase{"DateAgainstIsoText", "Datum", QDate(2026, 1, 15), 0, "Adler"},
        TLocateCase{"NullFindsNoText", "EmpfaengerName", QVariant(), 0, ""}),
    [](const auto& pInfo) { return std::string(pInfo.param.Name); });

TEST_F(RecordSetTest, FilterShowsOnlyAcceptedRowsAndEditsReEvaluateIt)
{
    auto set = OpenBookings();
    // The filter keeps amounts of at least FromCents(1000). Of 300, 1050 and 2000, only the last
    // two pass, and the current row becomes the first accepted one.
    set->SetFilter([](const TRecordSet& pSet) {
        return pSet.AsCurrency(QStringLiteral("Betrag")) >= Currency::FromCents(1000);
    });
    EXPECT_TRUE(set->Filtered());
    EXPECT_EQ(2, set->RecordCount());
    EXPECT_EQ(QStringLiteral("Müller"), set->AsString(QStringLiteral("EmpfaengerName")));
    // Locate cannot find a row the filter hides.
    EXPECT_FALSE(set->Locate(QStringLiteral("EmpfaengerName"), QStringLiteral("Adler")));

    // A row changed so that the filter refuses it leaves the visible rows.
    set->Edit();
    set->SetCurrency(QStringLiteral("Betrag"), Currency::FromCents(10));
    set->Post();
    // After the post, the edited row is gone from the visible rows and the next accepted row
    // becomes current.
    EXPECT_EQ(1, set->RecordCount());
    EXPECT_EQ(QStringLiteral("Özdemir"), set->AsString(QStringLiteral("EmpfaengerName")));

    // Clearing the filter shows all three rows again, the edited one included.
    set->ClearFilter();
    EXPECT_EQ(3, set->RecordCount());
}

// A forward-only set holds no rows: each walk reads the statement again, so it sees rows changed
// since the last one, and only what a walk can do is allowed.
TEST_F(RecordSetTest, ForwardOnlySetReadsEachWalkFromTheStatement)
{
    // Forward-only mode is chosen while the set is closed. Changing it on an open set throws, as
    // checked near the end.
    auto set = std::make_unique<TRecordSet>(fDb);
    set->SetForwardOnly(true);
    set->SetCommandText(QStringLiteral("SELECT * FROM Buchungen WHERE Offen = :open ORDER BY "
                                       "EmpfaengerName"),
                        {{QStringLiteral("open"), true}});
    set->SetFilter([](const TRecordSet& pSet) {
        return pSet.AsCurrency(QStringLiteral("Betrag")) >= Currency::FromCents(1000);
    });
    set->Open();
    ASSERT_TRUE(set->ForwardOnly());
    // Open stands on the first accepted row.
    EXPECT_FALSE(set->IsEmpty());
    EXPECT_EQ(QStringLiteral("Müller"), set->AsString(QStringLiteral("EmpfaengerName")));
    const auto walk = [&set] {
        QStringList names;
        for (set->First(); !set->Eof(); set->Next())
            names << QStringLiteral("%1 %2")
                         .arg(set->RecNo())
                         .arg(set->AsString(QStringLiteral("EmpfaengerName")));
        return names;
    };
    // RecNo counts the accepted rows of the walk, 0 and 1, skipping the filtered row.
    EXPECT_EQ((QStringList{"0 Müller", "1 Özdemir"}), walk());
    // Past the last row there is nothing to read.
    EXPECT_THROW(set->Value(QStringLiteral("EmpfaengerName")), EInvalidOpException);

    // Counting runs on its own and leaves the walk where it is.
    set->First();
    EXPECT_EQ(2, set->RecordCount());
    EXPECT_EQ(QStringLiteral("Müller"), set->AsString(QStringLiteral("EmpfaengerName")));
    set->Next();
    EXPECT_EQ(QStringLiteral("Özdemir"), set->AsString(QStringLiteral("EmpfaengerName")));

    // Betrag = 500000 lifts the first name above the filter's limit, and the next walk lists that
    // row at 0 without any Requery.
    TQuorSqlQuery::Execute(
        fDb, QStringLiteral("UPDATE Buchungen SET Betrag = 500000 WHERE ID = %1").arg(fAdler));
    EXPECT_EQ((QStringList{"0 Adler", "1 Müller", "2 Özdemir"}), walk());
    set->Requery();
    EXPECT_EQ(3, set->RecordCount());

    // A filter that refuses every row makes the set empty in all three views: IsEmpty, RecordCount
    // and a walk.
    set->SetFilter([](const TRecordSet&) { return false; });
    EXPECT_TRUE(set->IsEmpty());
    EXPECT_EQ(0, set->RecordCount());
    EXPECT_TRUE(walk().isEmpty());

    set->ClearFilter();
    // Anything that would need held rows or a step backwards throws: Edit, Append, Delete, Prior,
    // Last, MoveTo, Locate and RowValue. The mode itself can change only while the set is closed.
    EXPECT_THROW(set->Edit(), EInvalidOpException);
    EXPECT_THROW(set->Append(), EInvalidOpException);
    EXPECT_THROW(set->Delete(), EInvalidOpException);
    EXPECT_THROW(set->Prior(), EInvalidOpException);
    EXPECT_THROW(set->Last(), EInvalidOpException);
    EXPECT_THROW(set->MoveTo(1), EInvalidOpException);
    EXPECT_THROW(set->Locate(QStringLiteral("EmpfaengerName"), QStringLiteral("Adler")),
                 EInvalidOpException);
    EXPECT_THROW(set->RowValue(0, 0), EInvalidOpException);
    EXPECT_THROW(set->SetForwardOnly(false), EInvalidOpException);
    set->Close();
    set->SetForwardOnly(false);
    set->Open();
    EXPECT_EQ(3, set->RecordCount());
}

// A forward-only walk reads texts, integers and dates straight from the statement; each must
// be what the held rows give through their values, for every type SQLite may store, and a
// column's text shared from the row before must not leak into a row that differs from it.
TEST_F(RecordSetTest, ForwardOnlyTypedReadsMatchTheValues)
{
    // Each cell becomes one row of the statement. Equal neighbours, followed by one differing only
    // in its last character or in length, check that a typed read does not reuse the previous
    // row's text. The other cells cover null, empty text, leading zeros, large and real numbers, a
    // blob, dates in several forms and text that is no date.
    const QStringList cells{
        "NULL",         "''",          "'05000'",          "'05000'",          "'05001'",
        "'0500'",       "'050000'",    "'Müller'",         "'Müller'",         "'Mülles'",
        "'M'",          "42",          "'42'",             "' 42'",            "'42abc'",
        "-7",           "9223372036854775807",             "3.5",              "1e20",
        "x'4142'",      "'2026-03-01'", "'2026-03-01'",    "'2026-03-01 10:20:30'",
        "'2026-03-01T10:20:30'",       "'kein Datum'",     "20260301",         "NULL"};
    QStringList rows;
    for (const QString& cell : cells)
        rows << QStringLiteral("SELECT %1 AS V").arg(cell);
    // UNION ALL keeps duplicate rows, so both equal neighbours remain.
    const QString statement = rows.join(QStringLiteral(" UNION ALL "));

    // The same statement is opened twice: the held set gives the reference values through
    // QVariant, and the forward-only set gives the direct reads.
    TRecordSet held(fDb);
    held.SetCommandText(statement);
    held.Open();
    TRecordSet walked(fDb);
    walked.SetForwardOnly(true);
    walked.SetCommandText(statement);
    walked.Open();
    ASSERT_EQ(cells.size(), held.RecordCount());
    const QString field = QStringLiteral("V");
    int row = 0;
    for (held.First(), walked.First(); !held.Eof(); held.Next(), walked.Next(), ++row)
    {
        SCOPED_TRACE(cells[row].toStdString());
        ASSERT_FALSE(walked.Eof());
        const QVariant value = held.Value(0);
        EXPECT_EQ(value.toString(), walked.Text(0));
        // A null and an empty QString compare equal, so isNull is checked on its own to keep null
        // and empty text apart.
        EXPECT_EQ(value.toString().isNull(), walked.Text(0).isNull());
        EXPECT_EQ(value.toLongLong(), walked.Integer(0));
        EXPECT_EQ(held.AsInteger(field), walked.AsInteger(field));
        EXPECT_EQ(held.AsCurrency(field), walked.AsCurrency(field));
        EXPECT_EQ(held.AsDateTime(field), walked.AsDateTime(field));
        EXPECT_EQ(held.AsDateTime(field).isValid(), walked.AsDateTime(field).isValid());
        EXPECT_EQ(held.AsString(field), walked.AsString(field));
    }
    EXPECT_TRUE(walked.Eof());
    // Past the last row there is nothing to read, typed or not.
    EXPECT_THROW(walked.Text(0), EInvalidOpException);
    EXPECT_THROW(walked.Integer(0), EInvalidOpException);
    EXPECT_THROW(walked.AsDateTime(field), EInvalidOpException);
    walked.First();
    // The statement has one column and -1 is never a column, so both reads throw even on a valid
    // row.
    EXPECT_THROW(walked.Text(1), EInvalidOpException);
    EXPECT_THROW(walked.Integer(-1), EInvalidOpException);
}

// A filter set on a forward-only set that stands on its first row judges that row and the
// ones after it; once rows were passed, the statement is read from its start again.
TEST_F(RecordSetTest, ForwardOnlyFilterChangeStartsAtTheFirstRow)
{
    auto set = std::make_unique<TRecordSet>(fDb);
    set->SetForwardOnly(true);
    set->SetCommandText(QStringLiteral("SELECT * FROM Buchungen WHERE Offen = 1 AND Betrag >= "
                                       ":least ORDER BY EmpfaengerName"),
                        {{QStringLiteral("least"), 0}});
    set->Open();
    // With no filter, the first row by name is current.
    EXPECT_EQ(QStringLiteral("Adler"), set->AsString(QStringLiteral("EmpfaengerName")));
    const auto named = [](const QString& pName) {
        return [pName](const TRecordSet& pSet) {
            return pSet.AsString(QStringLiteral("EmpfaengerName")) == pName;
        };
    };
    // The set stands on its first row, so the new filter is judged from there and lands on the
    // matching row.
    set->SetFilter(named(QStringLiteral("Müller")));
    EXPECT_EQ(QStringLiteral("Müller"), set->AsString(QStringLiteral("EmpfaengerName")));
    // The Adler row lies before the current row, so finding it shows that the statement was read
    // from its start.
    set->SetFilter(named(QStringLiteral("Adler")));
    EXPECT_EQ(QStringLiteral("Adler"), set->AsString(QStringLiteral("EmpfaengerName")));
    set->ClearFilter();
    QStringList names;
    for (set->First(); !set->Eof(); set->Next())
        names << set->AsString(QStringLiteral("EmpfaengerName"));
    EXPECT_EQ((QStringList{"Adler", "Müller", "Özdemir"}), names);

    set->Close();
    // The parameter is replaced while the set is closed, reusing the same statement text, and no
    // row reaches the new bound value.
    set->SetCommandText(set->CommandText(), {{QStringLiteral("least"), 1000000000}});
    set->Open();
    EXPECT_TRUE(set->IsEmpty());
    set->SetFilter(named(QStringLiteral("Adler")));
    // A filter on an empty set keeps it empty with a count of 0.
    EXPECT_TRUE(set->IsEmpty());
    EXPECT_EQ(0, set->RecordCount());
}

TEST_F(RecordSetTest, RequeryKeepsTheCurrentRowByKey)
{
    auto set = OpenBookings();
    ASSERT_TRUE(set->Locate(QStringLiteral("ID"), fOezdemir));
    // fOezdemir's row is third by name, at RecNo 2.
    EXPECT_EQ(2, set->RecNo());
    // A row sorted before the current one appears and a name changes behind the set's back.
    InsertBooking({QStringLiteral("Becker"), 700});
    TQuorSqlQuery::Execute(fDb, QStringLiteral("UPDATE Buchungen SET Betrag = 1 WHERE ID = :id"),
                           {{QStringLiteral("id"), fOezdemir}});
    set->Requery();
    EXPECT_EQ(4, set->RecordCount());
    EXPECT_EQ(3, set->RecNo());
    EXPECT_EQ(fOezdemir, set->AsInteger(QStringLiteral("ID")));
    EXPECT_EQ(1, set->AsInteger(QStringLiteral("Betrag")));

    // When the current row is gone, the same row number stays current.
    TQuorSqlQuery::Execute(fDb, QStringLiteral("DELETE FROM Buchungen WHERE ID = :id"),
                           {{QStringLiteral("id"), fOezdemir}});
    set->Requery();
    // RecNo was 3 before. With only three rows left, it ends on 2, the last row.
    EXPECT_EQ(2, set->RecNo());

    // When every row is gone there is no current row left to read.
    TQuorSqlQuery::Execute(fDb, QStringLiteral("DELETE FROM Buchungen"));
    set->Requery();
    // -1 marks that no row is current.
    EXPECT_EQ(-1, set->RecNo());
    EXPECT_TRUE(set->IsEmpty());
}

// Opening a set that reads its rows whole runs its statement once: a grouped or ordered
// statement does all its work when it runs, which a second run for the rows would repeat.
TEST_F(RecordSetTest, OpeningRunsTheStatementOnce)
{
    int calls = 0;
    // SqliteHandle gives the raw connection, so a counting function can be registered on it.
    sqlite3* handle = SqliteHandle(fDb);
    // The lambda captures nothing, so it converts to the plain function pointer SQLite expects.
    // The counter is reached through the user data pointer, and the function returns its argument
    // unchanged.
    ASSERT_EQ(SQLITE_OK, sqlite3_create_function_v2(
                             handle, "counted", 1, SQLITE_UTF8, &calls,
                             [](sqlite3_context* pContext, int, sqlite3_value** pValues) {
                                 ++*static_cast<int*>(sqlite3_user_data(pContext));
                                 sqlite3_result_value(pContext, pValues[0]);
                             },
                             nullptr, nullptr, nullptr));
    TRecordSet set(fDb);
    set.SetCommandText(QStringLiteral("SELECT counted(ID) AS ID, EmpfaengerName FROM Buchungen "
                                      "WHERE Offen = 1 ORDER BY EmpfaengerName"));
    set.Open();
    // Three open rows and three calls show that the statement ran once for opening and reading the
    // rows.
    EXPECT_EQ(3, calls);
    ASSERT_EQ(3, set.RecordCount());
    EXPECT_EQ(fAdler, set.AsInteger(QStringLiteral("ID")));
    set.Last();
    EXPECT_EQ(QStringLiteral("Özdemir"), set.AsString(QStringLiteral("EmpfaengerName")));
    set.Close();
    // Registering the name again with no function removes it, so the connection keeps no pointer
    // to the local counter after the test.
    sqlite3_create_function_v2(handle, "counted", 1, SQLITE_UTF8, nullptr, nullptr, nullptr,
                               nullptr, nullptr);
}

TEST_F(RecordSetTest, NavigationPostsAPendingEdit)
{
    auto set = OpenBookings();
    set->Edit();
    set->SetValue(QStringLiteral("EmpfaengerName"), QStringLiteral("Adler AG"));
    // Moving with a pending edit posts it first, so the name reaches the table and the set is back
    // in browse state.
    set->Next();
    EXPECT_EQ(TRecordSet::dsBrowse, set->State());
    EXPECT_EQ(QStringLiteral("Adler AG"), StoredName(fAdler));
}

TEST_F(RecordSetTest, ReadOnlySetRefusesChanges)
{
    // Without an update table, Edit and SetValue still work on the buffer, but Post and Delete
    // throw and the table keeps its 4 rows.
    TRecordSet set(fDb);
    set.SetCommandText(QStringLiteral("SELECT * FROM Buchungen"));
    set.Open();
    set.Edit();
    set.SetValue(QStringLiteral("EmpfaengerName"), QStringLiteral("x"));
    EXPECT_THROW(set.Post(), EInvalidOpException);
    set.Cancel();
    EXPECT_THROW(set.Delete(), EInvalidOpException);
    EXPECT_EQ(4, Count(QStringLiteral("SELECT COUNT(*) FROM Buchungen")));
}

TEST_F(RecordSetTest, AStatementTheDatabaseRefusesLeavesTheSetClosed)
{
    TRecordSet set(fDb);
    set.SetCommandText(QStringLiteral("SELECT * FROM GibtEsNicht"));
    // Open throws EDatabaseError, and the set stays inactive.
    EXPECT_THROW(set.Open(), EDatabaseError);
    EXPECT_FALSE(set.Active());
}

TEST(RecordSetInMemoryTest, KeepsRowsAcrossCloseAndEnforcesReadOnlyFields)
{
    // With no connection, the set holds its rows in memory, built from its field definitions.
    TRecordSet set;
    // The third argument marks ID read-only, so SetValue on it throws.
    set.AddFieldDef(QStringLiteral("ID"), QMetaType::LongLong, true);
    set.AddFieldDef(QStringLiteral("Name"), QMetaType::QString);
    set.Open();
    // Opened with no rows, the set is empty and at Eof at once.
    EXPECT_TRUE(set.IsEmpty());
    EXPECT_TRUE(set.Eof());
    set.Append();
    EXPECT_THROW(set.SetValue(QStringLiteral("ID"), 1), EInvalidOpException);
    set.SetValue(QStringLiteral("Name"), QStringLiteral("a"));
    set.Post();
    set.Append();
    set.SetValue(QStringLiteral("Name"), QStringLiteral("b"));
    set.Post();
    set.First();
    // Insert on the first row puts the new row before it, whereas Append adds at the end.
    set.Insert();
    set.SetValue(QStringLiteral("Name"), QStringLiteral("vor a"));
    set.Post();
    set.Close();
    // Close and Open keep the rows in memory, as there is no statement to read again.
    set.Open();
    QStringList names;
    for (set.First(); !set.Eof(); set.Next())
        names << set.AsString(QStringLiteral("Name"));
    EXPECT_EQ((QStringList{"vor a", "a", "b"}), names);
    set.MoveTo(1);
    // Deleting row 1 makes the following row current.
    set.Delete();
    EXPECT_EQ(QStringLiteral("b"), set.AsString(QStringLiteral("Name")));
}

TEST_F(RecordSetTest, ModelShowsRowsAndFollowsChangesUnlessControlsAreDisabled)
{
    auto set = OpenBookings();
    TRecordSetModel model(*set);
    // The label replaces the header text. The formatter turns the raw Betrag into text with a
    // comma and two decimals, 10,50 for the second row.
    model.SetDisplayLabel(QStringLiteral("EmpfaengerName"), QStringLiteral("Empfänger"));
    model.SetDisplayFormatter(QStringLiteral("Betrag"), [](const QVariant& pValue) {
        return Currency::FromRaw(pValue.toLongLong()).ToString(u',', QChar(), 2);
    });
    const int nameColumn = set->FieldIndex(QStringLiteral("EmpfaengerName"));
    const int amountColumn = set->FieldIndex(QStringLiteral("Betrag"));
    EXPECT_EQ(3, model.rowCount());
    EXPECT_EQ(set->FieldNames().size(), model.columnCount());
    EXPECT_EQ(QStringLiteral("Empfänger"), model.headerData(nameColumn, Qt::Horizontal).toString());
    EXPECT_EQ(QStringLiteral("Müller"), model.index(1, nameColumn).data().toString());
    EXPECT_EQ(QStringLiteral("10,50"), model.index(1, amountColumn).data().toString());

    int resets = 0;
    int changes = 0;
    int current = 0;
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { ++resets; });
    QObject::connect(&model, &QAbstractItemModel::dataChanged, [&] { ++changes; });
    QObject::connect(&model, &TRecordSetModel::CurrentRowChanged, [&] { ++current; });
    // Moving emits CurrentRowChanged once. A post emits dataChanged once, and the model shows the
    // new value.
    set->Next();
    EXPECT_EQ(1, current);
    set->Edit();
    set->SetValue(QStringLiteral("EmpfaengerName"), QStringLiteral("Müller KG"));
    set->Post();
    EXPECT_EQ(1, changes);
    EXPECT_EQ(QStringLiteral("Müller KG"), model.index(1, nameColumn).data().toString());

    // While controls are disabled, filter and requery emit no reset. EnableControls then emits a
    // single one.
    set->DisableControls();
    set->SetFilter([](const TRecordSet&) { return false; });
    set->Requery();
    EXPECT_EQ(0, resets);
    set->EnableControls();
    EXPECT_EQ(1, resets);
    EXPECT_EQ(0, model.rowCount());
}
// Rows read as a whole and rows read on demand (a window at a time, by key) must behave alike;
// 300 rows span several windows, so reads and changes far from the first window are covered.
struct TRowsCase
{
    const char* Name;
    bool OnDemand;
};

class RecordSetManyRowsTest : public RecordSetTest, public ::testing::WithParamInterface<TRowsCase>
{
protected:
    static constexpr int cRows = 300;

    void SetUp() override
    {
        RecordSetTest::SetUp();
        // BEGIN and COMMIT make the 300 inserts one transaction instead of one each. Because 7 and
        // 300 share no factor, (i * 7) % 300 takes each value from 0 to 299 exactly once. Every
        // name thus appears once while IDs follow another order, and the amounts run from 100 to
        // 399.
        TQuorSqlQuery::Execute(fDb, QStringLiteral("BEGIN"));
        // Inserted out of name order, so the key order is not the statement's.
        for (int i = 0; i < cRows; ++i)
            InsertBooking({Name((i * 7) % cRows), 100 + i});
        TQuorSqlQuery::Execute(fDb, QStringLiteral("COMMIT"));
    }

    // Three digits padded with zeros make text order match number order, so Name(5) is Z005.
    static QString Name(int pNumber) { return QStringLiteral("Z%1").arg(pNumber, 3, 10, QChar(u'0')); }

    std::unique_ptr<TRecordSet> Open()
    {
        auto set = std::make_unique<TRecordSet>(fDb);
        set->SetCommandText(QStringLiteral("SELECT * FROM Buchungen WHERE Offen = 1 ORDER BY "
                                           "EmpfaengerName, ID"));
        set->SetUpdateTable(QStringLiteral("Buchungen"));
        // The on-demand choice is made before Open.
        set->SetRowsOnDemand(GetParam().OnDemand);
        set->Open();
        return set;
    }

    static QString NameAt(const TRecordSet& pSet, int pRow)
    {
        return pSet.RowValue(pRow, pSet.FieldIndex(QStringLiteral("EmpfaengerName"))).toString();
    }

    // The names of every visible row, read without moving.
    static QStringList Names(const TRecordSet& pSet)
    {
        QStringList names;
        for (int row = 0; row < pSet.RecordCount(); ++row)
            names << NameAt(pSet, row);
        return names;
    }

    // Adler, Müller, Z000 … Z299 at rows 2 … 301, Özdemir.
    static QStringList Expected()
    {
        // The last name comes after every Z name because its first letter sorts after Z in the
        // statement's byte order.
        QStringList names{QStringLiteral("Adler"), QStringLiteral("Müller")};
        for (int i = 0; i < cRows; ++i)
            names << Name(i);
        return names << QStringLiteral("Özdemir");
    }
};

TEST_P(RecordSetManyRowsTest, ReadsEveryRowInTheStatementsOrder)
{
    auto set = Open();
    EXPECT_EQ(Expected(), Names(*set));
    // Walking reads the same, backwards from the end as well.
    QStringList walked;
    for (set->First(); !set->Eof(); set->Next())
        walked << set->AsString(QStringLiteral("EmpfaengerName"));
    EXPECT_EQ(Expected(), walked);
    // Last and then Prior reach Z299, the last Z row.
    set->Last();
    set->Prior();
    EXPECT_EQ(Name(cRows - 1), set->AsString(QStringLiteral("EmpfaengerName")));
}

TEST_P(RecordSetManyRowsTest, EditsInsertsAndDeletesFarDownKeepTheirPlaces)
{
    auto set = Open();
    // Row 250 holds Z248, since each Z row sits two places below its number.
    set->MoveTo(250);
    const qint64 id = set->AsInteger(QStringLiteral("ID"));
    set->Edit();
    set->SetValue(QStringLiteral("EmpfaengerName"), QStringLiteral("Geändert"));
    // The new name would sort elsewhere in the statement's order, yet the row keeps RecNo 250.
    set->Post();
    EXPECT_EQ(250, set->RecNo());
    EXPECT_EQ(QStringLiteral("Geändert"), NameAt(*set, 250));
    EXPECT_EQ(QStringLiteral("Geändert"), StoredName(id));
    // Reading rows elsewhere and coming back still shows the posted row.
    EXPECT_EQ(Name(11), NameAt(*set, 13));
    EXPECT_EQ(QStringLiteral("Geändert"), set->AsString(QStringLiteral("EmpfaengerName")));

    set->MoveTo(200);
    set->Insert();
    set->SetValue(QStringLiteral("EmpfaengerName"), QStringLiteral("Neu"));
    set->SetValue(QStringLiteral("KontoID"), QStringLiteral("Testkonto"));
    set->SetValue(QStringLiteral("Offen"), true);
    set->Post();
    // The inserted row takes RecNo 200, and the row that stood there, Z198, moves to 201. The
    // count becomes 304, and the new ID is read back.
    EXPECT_EQ(200, set->RecNo());
    EXPECT_EQ(cRows + 4, set->RecordCount());
    EXPECT_EQ(QStringLiteral("Neu"), NameAt(*set, 200));
    EXPECT_EQ(Name(198), NameAt(*set, 201));
    EXPECT_FALSE(set->Value(QStringLiteral("ID")).isNull());

    set->MoveTo(280);
    // After the insert, each row r from 201 on holds Name(r - 3). Deleting row 280 brings Z278 up
    // from 281, leaving 303 open rows in the set and in the table.
    set->Delete();
    EXPECT_EQ(cRows + 3, set->RecordCount());
    EXPECT_EQ(Name(278), NameAt(*set, 280));
    EXPECT_EQ(cRows + 3, Count(QStringLiteral("SELECT COUNT(*) FROM Buchungen WHERE Offen = 1")));

    // The current row moves to another place, the rows between shift by one.
    set->MoveTo(5);
    // Row 5 holds Z003 and moves to 290. Row 290 held Z288, which moves up to 289, and Z004 moves
    // from 6 to 5.
    set->MoveCurrentRowTo(290);
    EXPECT_EQ(290, set->RecNo());
    EXPECT_EQ(Name(3), set->AsString(QStringLiteral("EmpfaengerName")));
    EXPECT_EQ(Name(288), NameAt(*set, 289));
    EXPECT_EQ(Name(4), NameAt(*set, 5));
}

TEST_P(RecordSetManyRowsTest, FilterLocateAndRequeryWorkOnEveryRow)
{
    auto set = Open();
    ASSERT_TRUE(set->Locate(QStringLiteral("EmpfaengerName"), Name(260)));
    // Z260 sits at 262, two places below its number.
    EXPECT_EQ(262, set->RecNo());
    const qint64 id = set->AsInteger(QStringLiteral("ID"));
    set->First();
    ASSERT_TRUE(set->Locate(QStringLiteral("ID"), id));
    EXPECT_EQ(262, set->RecNo());
    // An ID that is not there is not found, and row 262 stays current.
    EXPECT_FALSE(set->Locate(QStringLiteral("ID"), qint64(999999)));
    EXPECT_EQ(262, set->RecNo());

    // Rows added before the current one move it down; it stays current by its key.
    InsertBooking({QStringLiteral("Aaron"), 1});
    set->Requery();
    // The name Aaron comes before Adler, so every row moves one down and the Z260 row is found
    // again at 263.
    EXPECT_EQ(263, set->RecNo());
    EXPECT_EQ(Name(260), set->AsString(QStringLiteral("EmpfaengerName")));

    set->SetFilter([](const TRecordSet& pSet) {
        return pSet.AsString(QStringLiteral("EmpfaengerName")).endsWith(u'5');
    });
    // The Z names ending in 5 are Z005, Z015 … Z295, thirty rows, and none of the other names ends
    // in 5.
    EXPECT_EQ(cRows / 10, set->RecordCount());
    EXPECT_EQ(Name(295), NameAt(*set, cRows / 10 - 1));
    // A row changed so that the filter refuses it leaves; the others stay.
    set->MoveTo(20);
    set->Edit();
    set->SetValue(QStringLiteral("EmpfaengerName"), QStringLiteral("Weg"));
    set->Post();
    EXPECT_EQ(cRows / 10 - 1, set->RecordCount());
    // Visible row k holds Z(10k + 5), so row 20 was Z205. Once renamed it leaves, and Z215 moves
    // up to 20.
    EXPECT_EQ(Name(215), NameAt(*set, 20));
    set->ClearFilter();
    // All 304 rows return, the renamed one included.
    EXPECT_EQ(cRows + 4, set->RecordCount());
}

// A statement that renames and computes columns, with a bound value: read on demand, its rows
// come from the statement itself, and the held amount must stay beside the right row wherever
// the other values are read from.
TEST_P(RecordSetManyRowsTest, AStatementOfItsOwnColumnsReadsAlikeWholeOrByKey)
{
    TRecordSet set(fDb);
    set.SetCommandText(QStringLiteral("SELECT b.*, b.EmpfaengerName AS RcptName, b.Betrag * 2 AS "
                                      "Doubled FROM Buchungen AS b WHERE b.Offen = :open ORDER BY "
                                      "b.EmpfaengerName, b.ID"),
                       {{QStringLiteral("open"), true}});
    if (GetParam().OnDemand)
        set.SetRowsOnDemandByKey(QStringLiteral("ID"), {QStringLiteral("Betrag")});
    set.Open();
    EXPECT_EQ(Expected(), Names(set));
    const int amount = set.FieldIndex(QStringLiteral("Betrag"));
    const int doubled = set.FieldIndex(QStringLiteral("Doubled"));
    // The rows are read from the end backwards, so the first reads come from far down the
    // statement.
    for (int row = set.RecordCount() - 1; row >= 0; --row)
        ASSERT_EQ(2 * set.RowValue(row, amount).toLongLong(),
                  set.RowValue(row, doubled).toLongLong())
            << row;

    // A walk reads the held field and the others of the same row.
    qint64 sum = 0;
    for (set.First(); !set.Eof(); set.Next())
    {
        ASSERT_EQ(2 * set.AsInteger(QStringLiteral("Betrag")),
                  set.AsInteger(QStringLiteral("Doubled")));
        sum += set.AsInteger(QStringLiteral("Betrag"));
    }
    // The sum over the walk must equal SUM(Betrag) in the table, so no row was skipped or read
    // twice.
    EXPECT_EQ(Count(QStringLiteral("SELECT SUM(Betrag) FROM Buchungen WHERE Offen = 1")), sum);

    // A filter on a held and another field.
    set.SetFilter([](const TRecordSet& pSet) {
        return pSet.AsInteger(QStringLiteral("Betrag")) % 2 == 0 &&
               pSet.AsString(QStringLiteral("RcptName")).endsWith(u'5');
    });
    // The count from SQL with the same two conditions gives the expected number.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM Buchungen WHERE Offen = 1 AND Betrag % 2 "
                                   "= 0 AND EmpfaengerName LIKE '%5'")),
              set.RecordCount());
    set.ClearFilter();

    // Ordered by a held and by another field, the current row kept; read again, the statement's
    // order returns.
    set.MoveTo(150);
    const qint64 id = set.AsInteger(QStringLiteral("ID"));
    // Sorting descending by Doubled puts the largest amount, fOezdemir's 2000, first, and the
    // current row stays by its ID.
    set.SortRows(doubled, true);
    EXPECT_EQ(QStringLiteral("Özdemir"), NameAt(set, 0));
    EXPECT_EQ(id, set.AsInteger(QStringLiteral("ID")));
    // Sorted ascending by Betrag, the first and last rows carry the table's minimum and maximum.
    set.SortRows(amount);
    EXPECT_EQ(Count(QStringLiteral("SELECT MIN(Betrag) FROM Buchungen WHERE Offen = 1")),
              set.RowValue(0, amount).toLongLong());
    EXPECT_EQ(Count(QStringLiteral("SELECT MAX(Betrag) FROM Buchungen WHERE Offen = 1")),
              set.RowValue(set.RecordCount() - 1, amount).toLongLong());
    // Requery reads the statement again, and its ORDER BY returns.
    set.Requery();
    EXPECT_EQ(Expected(), Names(set));
}

INSTANTIATE_TEST_SUITE_P(Rows, RecordSetManyRowsTest,
                         ::testing::Values(TRowsCase{"ReadWhole", false},
                                           TRowsCase{"OnDemand", true}),
                         [](const auto& pInfo) { return std::string(pInfo.param.Name); });

TEST_F(RecordSetTest, RowsOnDemandAreSetWhileClosedAndNeedATableWithAKey)
{
    TRecordSet set(fDb);
    set.SetCommandText(QStringLiteral("SELECT * FROM Buchungen WHERE Offen = 1"));
    set.SetUpdateTable(QStringLiteral("Buchungen"));
    // The mode is set before Open. Changing it on an open set throws, and the set still reports
    // the 3 open rows.
    set.SetRowsOnDemand(true);
    set.Open();
    EXPECT_THROW(set.SetRowsOnDemand(false), EInvalidOpException);
    EXPECT_EQ(3, set.RecordCount());

    // Without a table to read rows from, the set reads them whole.
    TRecordSet plain(fDb);
    // In byte order, the done booking's name falls between Adler and Müller, so it appears at row
    // 1 among the 4 rows read.
    plain.SetCommandText(QStringLiteral("SELECT EmpfaengerName FROM Buchungen ORDER BY 1"));
    plain.SetRowsOnDemand(true);
    plain.Open();
    EXPECT_EQ(4, plain.RecordCount());
    EXPECT_EQ(QStringLiteral("Erledigt"), plain.RowValue(1, 0).toString());
}

struct TSortCase
{
    // Field and Descending feed both SortRows and the ORDER BY it is compared against.
    const char* Name;
    const char* Field;
    bool Descending;
};

// Sorting the rows held must give the order the statement's ORDER BY gives: the grids sort by a
// column that way instead of reading every row again.
class RecordSetSortTest : public RecordSetTest, public ::testing::WithParamInterface<TSortCase>
{
protected:
    void SetUp() override
    {
        RecordSetTest::SetUp();
        // Case, umlauts, a missing name and purpose, equal dates and amounts; names alike in
        // their first sixteen characters, and a sign that folds to a plain letter.
        InsertBooking({QStringLiteral("Lieferant 0000000001b"), 1, QDate(2026, 4, 1)});
        InsertBooking({QStringLiteral("lieferant 0000000001A"), 2, QDate(2026, 4, 2)});
        InsertBooking({QStringLiteral("karlb"), 3, QDate(2026, 4, 3)});
        InsertBooking({QStringLiteral("\u212Aarl"), 4, QDate(2026, 4, 4)});
        InsertBooking({QStringLiteral("Karla"), 5, QDate(2026, 4, 5)});
        InsertBooking({QStringLiteral("müllers"), 1050, QDate(2026, 3, 1)});
        InsertBooking({QStringLiteral("adlers"), 99, QDate(2025, 12, 31)});
        InsertBooking({QStringLiteral("Zander"), 100000, QDate(2026, 1, 15)});
        InsertBooking({QStringLiteral("bäcker"), -5, QDate(2026, 2, 1)});
        // This booking's name is set to NULL afterwards, so sorting must place a null among the
        // names.
        const qint64 unnamed = InsertBooking({QStringLiteral("x"), 7, QDate(2024, 6, 30)});
        TQuorSqlQuery::Execute(
            fDb, QStringLiteral("UPDATE Buchungen SET EmpfaengerName = NULL WHERE ID = %1")
                     .arg(unnamed));
        // Only even IDs get a purpose, so Vwz1 holds text on some rows and null on the rest.
        TQuorSqlQuery::Execute(
            fDb, QStringLiteral("UPDATE Buchungen SET Vwz1 = 'Rechnung ' || ID WHERE ID % 2 = 0"));
    }

    // pOrder is appended to the statement unchanged.
    std::unique_ptr<TRecordSet> Open(const QString& pOrder)
    {
        auto set = std::make_unique<TRecordSet>(fDb);
        set->SetCommandText(
            QStringLiteral("SELECT * FROM Buchungen WHERE Offen = 1 ORDER BY ") + pOrder);
        set->SetUpdateTable(QStringLiteral("Buchungen"));
        set->Open();
        return set;
    }

    // Collects the column's values over the visible rows in their current order.
    static QVariantList Column(const TRecordSet& pSet, const QString& pField)
    {
        QVariantList values;
        for (int row = 0; row < pSet.RecordCount(); ++row)
            values << pSet.RowValue(row, pSet.FieldIndex(pField));
        return values;
    }
};

TEST_P(RecordSetSortTest, RowsTakeTheStatementsOrder)
{
    const QString field = QString::fromLatin1(GetParam().Field);
    // The set is read in ID order first, so SortRows must produce the field's order itself.
    auto sorted = Open(QStringLiteral("ID"));
    sorted->SortRows(sorted->FieldIndex(field), GetParam().Descending);
    // The field is quoted as an identifier, and the direction is written as ASC or DESC.
    auto expected =
        Open(QStringLiteral("\"%1\" %2").arg(field, GetParam().Descending ? "DESC" : "ASC"));
    // Rows equal in the field may come in any order; the values show the order.
    EXPECT_EQ(Column(*expected, field), Column(*sorted, field));
}

INSTANTIATE_TEST_SUITE_P(Fields, RecordSetSortTest,
                         ::testing::Values(TSortCase{"Name", "EmpfaengerName", false},
                                           TSortCase{"NameDescending", "EmpfaengerName", true},
                                           TSortCase{"Amount", "Betrag", false},
                                           TSortCase{"Date", "Datum", false},
                                           TSortCase{"DateDescending", "Datum", true},
                                           TSortCase{"Purpose", "Vwz1", false}),
                         [](const auto& pInfo) { return std::string(pInfo.param.Name); });

// Read on demand by key, the rows take the same order, also sorted again by another field, with
// equal values in the order of the sort before.
TEST_F(RecordSetSortTest, RowsReadOnDemandByKeyTakeTheOrderOfRowsHeld)
{
    // Both sets read the same statement, and the on-demand set holds only Datum for each row.
    auto held = Open(QStringLiteral("ID"));
    TRecordSet onDemand(fDb);
    onDemand.SetCommandText(held->CommandText());
    onDemand.SetRowsOnDemandByKey(QStringLiteral("ID"), {QStringLiteral("Datum")});
    onDemand.Open();
    for (const char* field : {"EmpfaengerName", "Datum", "Betrag", "Vwz1"})
    {
        const QString name = QString::fromLatin1(field);
        // Comparing IDs rather than values makes the order of tied rows count after each step.
        held->SortRows(held->FieldIndex(name));
        onDemand.SortRows(onDemand.FieldIndex(name));
        EXPECT_EQ(Column(*held, QStringLiteral("ID")), Column(onDemand, QStringLiteral("ID")))
            << field;
    }
}

TEST_F(RecordSetSortTest, FilterAndCurrentRowStayAndEqualRowsKeepTheirOrder)
{
    auto set = Open(QStringLiteral("ID"));
    // The filter hides the booking whose name was set to NULL.
    set->SetFilter(
        [](const TRecordSet& pSet) { return !pSet.IsNull(QStringLiteral("EmpfaengerName")); });
    ASSERT_TRUE(set->Locate(QStringLiteral("EmpfaengerName"), QStringLiteral("Zander")));
    int resets = 0;
    // The listener counts only reset notifications, and SortRows must send exactly one.
    set->AddListener([&resets](TRecordSet::TChangeKind pKind, int) {
        if (pKind == TRecordSet::ckReset)
            ++resets;
    });
    set->SortRows(set->FieldIndex(QStringLiteral("Datum")));
    EXPECT_EQ(1, resets);
    // 12 is the three open fixture rows plus the ten added rows, minus the unnamed one.
    EXPECT_EQ(12, set->RecordCount()) << "the filter still hides the row without a name";
    // The current row stays on Zander after the sort.
    EXPECT_EQ(QStringLiteral("Zander"), set->AsString(QStringLiteral("EmpfaengerName")));
    // Müller, Özdemir, Adler and Zander share a date; they keep the order of their ids.
    const QStringList names = [&] {
        QStringList result;
        for (const QVariant& name : Column(*set, QStringLiteral("EmpfaengerName")))
            result << name.toString();
        return result;
    }();
    // Ascending by date, adlers on 2025-12-31 comes first, then the four rows on 2026-01-15. After
    // them follow bäcker in February, müllers in March and the April rows by their dates.
    EXPECT_EQ(QStringList({QStringLiteral("adlers"), QStringLiteral("Müller"),
                           QStringLiteral("Özdemir"), QStringLiteral("Adler"),
                           QStringLiteral("Zander"), QStringLiteral("bäcker"),
                           QStringLiteral("müllers"), QStringLiteral("Lieferant 0000000001b"),
                           QStringLiteral("lieferant 0000000001A"), QStringLiteral("karlb"),
                           QStringLiteral("\u212Aarl"), QStringLiteral("Karla")}),
              names);
}
} // namespace
