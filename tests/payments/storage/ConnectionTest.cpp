/*
 * Tests the storage layer on an SQLite file opened through TDatabaseConnection. It covers text
 * that compares and sorts without case (umlauts included), UCASE, foreign keys that are enforced
 * and cascade, the text EDatabaseError carries, both binding paths of TQuorSqlQuery, ToStorage
 * conversions and TTransactionGuard. ConnectionTest opens a fresh file in SetUp and runs TUpdateDB
 * on it, so every test starts from the same schema, and all helpers share that one fDb. The
 * direct-binding tests write one row through the driver's binding and one through
 * BindDirect/ExecDirect, then compare SQLite's typeof and quote of both. ConnectionOpenTest keeps
 * the bare fixture to check opening a missing file and file permissions.
 */
#include "payments/storage/EDatabaseError.h"
#include "payments/storage/TDatabaseConnection.h"
#include "payments/storage/TQuorSqlQuery.h"
#include "payments/storage/TTransactionGuard.h"
#include "payments/storage/TUpdateDB.h"
#include "tests/payments/storage/DatabaseTestSupport.h"

#include <QDate>
#include <QFileInfo>
#include <QSqlQuery>

#include <algorithm>

namespace
{
class ConnectionTest : public TDatabaseTest
{
protected:
    // The order matters: the base SetUp creates the temporary folder, Open needs that folder for
    // its path, and TUpdateDB needs the open connection to build the tables every test uses.
    void SetUp() override
    {
        TDatabaseTest::SetUp();
        fDb = Open();
        TUpdateDB().Execute(fDb);
    }

    // Reads the statement's single value through TDatabaseTest::Value (TQuorSqlQuery::SelectValue)
    // and converts it with QVariant::toInt.
    int Count(const QString& pStatement) { return Value(fDb, pStatement).toInt(); }

    void InsertAccount(int pNr, const QString& pName)
    {
        // The number and name go in as named placeholders, so any quotes or semicolons in a name
        // stay data, as BoundTextStaysText checks. A refused insert raises EDatabaseError, which
        // the duplicate-name tests rely on.
        TQuorSqlQuery::Execute(fDb,
                               QStringLiteral("INSERT INTO Kontos (Nr, Konto) VALUES (:nr, :name)"),
                               {{QStringLiteral("nr"), pNr}, {QStringLiteral("name"), pName}});
    }

    // Only a handle: the connection behind it belongs to the base fixture, which closes it in
    // TearDown.
    QSqlDatabase fDb;
};

TEST_F(ConnectionTest, TextComparesWithoutCaseForUmlautsToo)
{
    InsertAccount(2, QStringLiteral("Müller & Söhne"));
    // The stored text is mixed case but the literal is all capitals, including Ü and Ö, so one row
    // matches only if '=' folds case beyond ASCII.
    EXPECT_EQ(
        1, Value(fDb, QStringLiteral("SELECT COUNT(*) FROM Kontos WHERE Konto = 'MÜLLER & SÖHNE'"))
               .toInt());
    // The unique account name holds across case, as the former Jet file did.
    EXPECT_THROW(InsertAccount(3, QStringLiteral("MÜLLER & SÖHNE")), EDatabaseError);
}

TEST_F(ConnectionTest, TextSortsInOneOrderWhetherAsciiOrNot)
{
    // The file keeps UTF-8, which takes a faster road for plain ASCII; mixed texts must still sort
    // exactly as the Unicode comparison does, or an index would disagree with a sort.
    const QStringList names = {
        QStringLiteral("abc"), QStringLiteral("ABD"), QStringLiteral("ab"), QStringLiteral("Ab_"),
        QStringLiteral("äbc"), QStringLiteral("Zeta"), QStringLiteral("zeta2"),
        QStringLiteral("Müller"), QStringLiteral("MUller"), QStringLiteral("a"),
        QStringLiteral("ab\u00e9"), QStringLiteral("[x]"),
        // A shared leading part with umlauts, then texts that part inside one character
        // ("ä" and "Ä", "ü" and "ö" differ in their second byte).
        QStringLiteral("Äbd"), QStringLiteral("Müller 2"), QStringLiteral("müller 10"),
        QStringLiteral("MÜLLERß"), QStringLiteral("Mö"),
        // Leads longer than a word, parting right after one, inside the next one and inside a
        // character beyond it.
        QStringLiteral("DE98ZZZ09999999999-R1"), QStringLiteral("de98zzz09999999999-r10"),
        QStringLiteral("DE98ZZZ0"), QStringLiteral("DE98ZZZ1"), QStringLiteral("Mitgliedsnummer ü"),
        QStringLiteral("Mitgliedsnummer ö"), QStringLiteral("Mitgliedsnummer Ü1"),
        QStringLiteral("Mitgliedsnummer_ab")};
    // Numbering from 10 and reading back with Nr >= 10 keeps any account row put in by the schema
    // setup out of the comparison.
    int nr = 10;
    for (const QString& name : names)
        InsertAccount(nr++, name);
    QSqlQuery query(fDb);
    // The database's ORDER BY Konto has to match a plain case-insensitive QString comparison for
    // every pair of names in the list.
    ASSERT_TRUE(
        query.exec(QStringLiteral("SELECT Konto FROM Kontos WHERE Nr >= 10 ORDER BY Konto")));
    QStringList sorted;
    while (query.next())
        sorted << query.value(0).toString();
    QStringList expected = names;
    // The unique name rule refuses names that differ only in case, so no two names here tie, and
    // the unstable std::sort still gives one order. Qt folds case toward small letters, so "Ab_"
    // comes before "abc": after folding, '_' sorts below 'c'.
    std::sort(expected.begin(), expected.end(), [](const QString& pLeft, const QString& pRight) {
        return pLeft.compare(pRight, Qt::CaseInsensitive) < 0;
    });
    // Comparing whole lists means a single misplaced name fails the test.
    EXPECT_EQ(expected, sorted);
}

TEST_F(ConnectionTest, UCaseUpperCasesEveryLetter)
{
    EXPECT_EQ(QStringLiteral("DE98ZZZ09999999999 ÄÖÜ"),
              Value(fDb, QStringLiteral("SELECT UCASE('de98zzz09999999999 äöü')")).toString());
    // A NULL argument gives NULL back, not an empty text.
    EXPECT_TRUE(Value(fDb, QStringLiteral("SELECT UCASE(NULL)")).isNull());
}

TEST_F(ConnectionTest, ForeignKeysAreEnforcedAndCascade)
{
    InsertAccount(2, QStringLiteral("Zweites"));
    // Buchungen.KontoID must name an existing account. No account 'Unbekannt' exists, so the
    // insert is refused with EDatabaseError.
    EXPECT_THROW(TQuorSqlQuery::Execute(
                     fDb, QStringLiteral("INSERT INTO Buchungen (KontoID) VALUES ('Unbekannt')")),
                 EDatabaseError);
    // 'zweites' is accepted for the account 'Zweites': the foreign key check uses the same
    // case-insensitive comparison as the column.
    TQuorSqlQuery::Execute(fDb,
                           QStringLiteral("INSERT INTO Buchungen (KontoID) VALUES ('zweites')"));
    TQuorSqlQuery::Execute(fDb, QStringLiteral("UPDATE Kontos SET Konto = 'Neu' WHERE Nr = 2"));
    EXPECT_EQ(1, Count(QStringLiteral("SELECT COUNT(*) FROM Buchungen WHERE KontoID = 'Neu'")));
    // Deleting the account also deletes its booking. The table holds only that one row, so the
    // count drops to 0.
    TQuorSqlQuery::Execute(fDb, QStringLiteral("DELETE FROM Kontos WHERE Nr = 2"));
    EXPECT_EQ(0, Count(QStringLiteral("SELECT COUNT(*) FROM Buchungen")));
}

TEST_F(ConnectionTest, ErrorCarriesStatementAndDriverText)
{
    const QString statement = QStringLiteral("SELECT Nothing FROM Kontos");
    try
    {
        // The column does not exist, so Execute must throw; FAIL runs only if it returns normally.
        TQuorSqlQuery::Execute(fDb, statement);
        FAIL() << "no error";
    }
    catch (const EDatabaseError& e)
    {
        EXPECT_EQ(statement, e.Statement());
        // The driver's own text names the unknown column. It is printed on failure to show what
        // the driver actually said.
        EXPECT_TRUE(e.DriverText().contains(QStringLiteral("Nothing")))
            << e.DriverText().toStdString();
        // The message shown to users embeds the whole failing statement.
        EXPECT_TRUE(e.Message().contains(statement));
    }
}

TEST_F(ConnectionTest, BoundTextStaysText)
{
    // Holds an apostrophe, double quotes, a percent sign, semicolons and a comment marker. Read
    // back unchanged, it shows the value went in only as a bound parameter.
    const QString name = QStringLiteral("O'Brien \"%\" ; DROP TABLE Kontos; --");
    InsertAccount(2, name);
    EXPECT_EQ(name, Value(fDb, QStringLiteral("SELECT Konto FROM Kontos WHERE Nr = 2")).toString());
}

// A statement run often binds its values on the driver's statement itself; what lands in the
// file must be exactly what the driver's own binding stores.
struct TDirectCase
{
    // Becomes the suffix of each instantiated test's name.
    const char* Name;
    // Bound both through the driver and directly; the two stored forms must match.
    QVariant Value;
};

// Combines the connection fixture (fresh schema, fDb) with one TDirectCase per instantiation.
class DirectBindingTest : public ConnectionTest, public ::testing::WithParamInterface<TDirectCase>
{
};

TEST_P(DirectBindingTest, StoresWhatTheDriverStores)
{
    // Value has no declared type, so SQLite gives it no affinity and stores each value in the
    // storage class its binding chose. That lets typeof tell integer, real, text, blob and null
    // apart. Way numbers the rows.
    TQuorSqlQuery::Execute(fDb, QStringLiteral("CREATE TEMP TABLE Bound (Way INTEGER, Value)"));
    const QString insert = QStringLiteral("INSERT INTO Bound (Way, Value) VALUES (?, ?)");
    // Row 1: the driver's own positional binding, taken as the reference.
    TQuorSqlQuery driver(fDb, insert);
    driver.BindAt(0, 1);
    driver.BindAt(1, GetParam().Value);
    driver.Exec();
    // Row 2: the same statement with values bound directly; Way is bound as qint64, as in the
    // later rows.
    TQuorSqlQuery direct(fDb, insert);
    direct.BindDirect(0, qint64(2));
    direct.BindDirect(1, GetParam().Value);
    direct.ExecDirect();
    // Texts and dates also have forms of their own that skip the variant. The statement runs
    // for more rows: a buffer reused from the row before must not leak into the next, and a
    // value equal to the row before's stays bound. A text also comes as UTF-8 made beforehand and
    // bound without a copy (6 and 7): bound again the usual way (8), the place holds the other
    // text, not the one the usual way bound last.
    const QVariant& value = GetParam().Value;
    const bool text = value.typeId() == QMetaType::QString;
    // Only texts and dates run the extra rows 3 to 8, since only they have binding forms of their
    // own.
    const bool typed = text || value.typeId() == QMetaType::QDate;
    const QString other = QStringLiteral("a longer text than the value");
    // Declared outside the loop because BindDirectKept binds these bytes without copying them.
    // They must stay alive until ExecDirect has run, and row 7 overwrites them with the other
    // text.
    std::string bytes;
    if (typed)
    {
        // Rows per case: 3 binds a different value (the longer text, or 1999-12-31 for dates), 4
        // binds the case value again, 5 repeats it unchanged. Rows 6 and 7 bind prepared UTF-8 of
        // the value and of the other text, and 8 binds the value the usual way. Dates stop after
        // row 5.
        for (const qint64 way : {3, 4, 5, 6, 7, 8})
        {
            if (!text && way > 5)
                break;
            direct.BindDirect(0, way);
            if (!text)
                direct.BindDirect(1, way == 3 ? QDate(1999, 12, 31) : value.toDate());
            else if (way == 6 || way == 7)
            {
                const QString kept = way == 7 ? other : value.toString();
                TQuorSqlQuery::AssignUtf8(kept, bytes);
                // A null QString has no bytes to keep, so it is bound as nullptr. This lets the
                // NullText case store NULL on this path as well.
                direct.BindDirectKept(1, kept.isNull() ? nullptr : &bytes);
            }
            else
                direct.BindDirect(1, way == 3 ? other : value.toString());
            direct.ExecDirect();
        }
    }
    // Gives the storage class and quoted value, e.g. "integer:-7" for an integer -7 or
    // "null:NULL", so equal text in different storage classes does not compare equal.
    const auto stored = [this](int pWay) {
        return Value(fDb, QStringLiteral("SELECT typeof(Value) || ':' || quote(Value) FROM Bound "
                                         "WHERE Way = %1")
                              .arg(pWay))
            .toString();
    };
    EXPECT_EQ(stored(1), stored(2));
    // Keeps the equality above from passing when both reads come back empty.
    EXPECT_FALSE(stored(2).isEmpty());
    if (typed)
    {
        // Row 3 is left out on purpose: it holds the other value, which only serves to dirty any
        // reused buffer before rows 4 and 5.
        EXPECT_EQ(stored(1), stored(4));
        EXPECT_EQ(stored(1), stored(5));
    }
    if (text)
    {
        EXPECT_EQ(stored(1), stored(6));
        // Row 7 must hold the other text, bound from the same byte buffer that row 6 used for the
        // value.
        EXPECT_EQ(stored(3), stored(7));
        // Row 8 binds the value the usual way after a kept binding. It must store the value, not
        // the other text the kept bytes held last.
        EXPECT_EQ(stored(1), stored(8));
    }
}

// Covers null against null text against empty text, ASCII against non-ASCII text, bool, int,
// 64-bit integer, double, valid, invalid and early dates, a date-time and bytes with an embedded
// NUL. The lambda turns each case's Name into the test name.
INSTANTIATE_TEST_SUITE_P(
    Values, DirectBindingTest,
    ::testing::Values(TDirectCase{"Null", QVariant()},
                      TDirectCase{"NullText", QVariant(QString())},
                      TDirectCase{"EmptyText", QVariant(QStringLiteral(""))},
                      TDirectCase{"Text", QVariant(QStringLiteral("Müller & Söhne €"))},
                      TDirectCase{"AsciiText", QVariant(QStringLiteral("DE02120300000000202051"))},
                      TDirectCase{"True", QVariant(true)},
                      TDirectCase{"Int", QVariant(-7)},
                      TDirectCase{"Money", QVariant(qint64(123456789012))},
                      TDirectCase{"Double", QVariant(2.5)},
                      TDirectCase{"Date", QVariant(QDate(2024, 2, 29))},
                      TDirectCase{"InvalidDate", QVariant(QDate())},
                      TDirectCase{"EarlyDate", QVariant(QDate(1899, 12, 30))},
                      TDirectCase{"DateTime", QVariant(QDateTime(QDate(2017, 4, 3), QTime(14, 5)))},
                      TDirectCase{"Bytes", QVariant(QByteArray("\0\1x", 3))}),
    [](const auto& pInfo) { return std::string(pInfo.param.Name); });

// A text bound again after the place held another value in between is bound anew, however the
// value in between was bound.
TEST_F(ConnectionTest, DirectTextBoundAgainAfterAnotherValue)
{
    TQuorSqlQuery::Execute(fDb, QStringLiteral("CREATE TEMP TABLE Bound (Way INTEGER, Value)"));
    TQuorSqlQuery direct(fDb, QStringLiteral("INSERT INTO Bound (Way, Value) VALUES (?, ?)"));
    // Generic over the value type, so each call picks the BindDirect overload for its argument:
    // QString, QVariant or qint64.
    const auto run = [&direct](qint64 pWay, const auto& pValue) {
        direct.BindDirect(0, pWay);
        direct.BindDirect(1, pValue);
        direct.ExecDirect();
    };
    run(1, QStringLiteral("Verein"));
    // The same place now gets a different text, bound as a QVariant rather than a QString.
    run(2, QVariant(QStringLiteral("Kasse")));
    // Equals the text of row 1 but not row 2's, so the QString path must bind again and not treat
    // "Verein" as still bound.
    run(3, QStringLiteral("Verein"));
    run(4, qint64(7));
    // After an integer in between, the same text has to be bound again, even though it matches the
    // last QString bound.
    run(5, QStringLiteral("Verein"));
    EXPECT_EQ("Verein|Kasse|Verein|7|Verein",
              Value(fDb, QStringLiteral("SELECT group_concat(Value, '|') FROM (SELECT Value FROM "
                                        "Bound ORDER BY Way)"))
                  .toString());
}

TEST_F(ConnectionTest, DirectRunRaisesTheRefusalAndRunsAgain)
{
    // Nr and Konto are positional here; the unique account name is what refuses the second run.
    const QString statement = QStringLiteral("INSERT INTO Kontos (Nr, Konto) VALUES (?, ?)");
    TQuorSqlQuery insert(fDb, statement);
    insert.BindDirect(0, qint64(2));
    insert.BindDirect(1, QStringLiteral("Verein"));
    insert.ExecDirect();
    // Only Nr changes, so the name "Verein" stays bound from the first run. That makes the second
    // run a duplicate name.
    insert.BindDirect(0, qint64(3));
    try
    {
        insert.ExecDirect();
        FAIL() << "a second account of one name was stored";
    }
    catch (const EDatabaseError& e)
    {
        // The refusal from a direct run carries the statement text just as a driver-path error
        // does.
        EXPECT_EQ(statement, e.Statement());
        EXPECT_FALSE(e.DriverText().isEmpty());
    }
    // Only the name is bound again: Nr 3 is still bound from before the refusal. The run succeeds,
    // so the statement stays usable after a failed step.
    insert.BindDirect(1, QStringLiteral("Haushalt"));
    insert.ExecDirect();
    EXPECT_EQ(2, Count(QStringLiteral("SELECT COUNT(*) FROM Kontos WHERE Nr IN (2, 3)")));
}

// A lookup read on the driver's own statement gives each column as the driver does, row by row;
// a run read to its end, or ended early, leaves the statement ready to run again from its first
// row.
TEST_F(ConnectionTest, DirectRowsReadAsTheDriverReadsThem)
{
    TQuorSqlQuery::Execute(fDb, QStringLiteral("CREATE TEMP TABLE Stored (Way INTEGER, Value)"));
    // One row per storage class (integer, real, text with umlauts, blob, NULL) plus a date-like
    // text, in Way order.
    TQuorSqlQuery::Execute(fDb, QStringLiteral("INSERT INTO Stored VALUES (1, 42), (2, 2.5), (3, "
                                               "'Müller & Söhne'), (4, x'00ff'), (5, NULL), "
                                               "(6, '2026-01-15')"));
    const QString select =
        QStringLiteral("SELECT Way, Value FROM Stored WHERE Way >= ? ORDER BY Way");
    // The driver's own reading gives the reference value for each row; Finish releases the
    // statement before the direct one runs.
    TQuorSqlQuery driver(fDb, select);
    driver.BindAt(0, 1);
    driver.Exec();
    QList<QVariant> expected;
    while (driver.Next())
        expected << driver.Value(1);
    driver.Finish();
    ASSERT_EQ(6, expected.size());

    TQuorSqlQuery direct(fDb, select);
    // The second pass reads the same statement again after the first read to the end. It must
    // start again from the first row and find all six.
    for (int run = 0; run < 2; ++run)
    {
        direct.BindDirect(0, qint64(1));
        QList<QVariant> read;
        while (direct.StepDirect())
            read << direct.DirectValue(1);
        ASSERT_EQ(expected.size(), read.size());
        for (int row = 0; row < read.size(); ++row)
        {
            // Nullness and text form are compared on every row, the full QVariant only where the
            // value is not null.
            EXPECT_EQ(expected[row].isNull(), read[row].isNull()) << row;
            EXPECT_EQ(expected[row].toString(), read[row].toString()) << row;
            if (!expected[row].isNull())
            {
                EXPECT_EQ(expected[row], read[row]) << row;
            }
        }
    }
    // Reads a single row (Way 3) and ends the run early with FinishDirect.
    direct.BindDirect(0, qint64(3));
    ASSERT_TRUE(direct.StepDirect());
    direct.FinishDirect();
    // After the early end, a new bound value starts a fresh run: its first row is Way 5, not the
    // row after 3.
    direct.BindDirect(0, qint64(5));
    ASSERT_TRUE(direct.StepDirect());
    EXPECT_EQ(5, direct.DirectValue(0).toLongLong());
    direct.FinishDirect();
}

// One conversion case: Input goes through TQuorSqlQuery::ToStorage and must come out equal to
// Stored.
struct TStorageCase
{
    const char* Name;
    QVariant Input;
    QVariant Stored;
};

// No database fixture: ToStorage is static and needs no connection.
class StorageFormTest : public ::testing::TestWithParam<TStorageCase>
{
};

TEST_P(StorageFormTest, ValueIsStoredInTheFileConvention)
{
    EXPECT_EQ(GetParam().Stored, TQuorSqlQuery::ToStorage(GetParam().Input));
}

// Booleans become 1 and 0, dates ISO "yyyy-MM-dd", date-times "yyyy-MM-dd hh:mm:ss" with a space,
// times "hh:mm:ss". A 64-bit amount passes through unchanged.
INSTANTIATE_TEST_SUITE_P(
    Values, StorageFormTest,
    ::testing::Values(
        TStorageCase{"True", QVariant(true), QVariant(1)},
        TStorageCase{"False", QVariant(false), QVariant(0)},
        TStorageCase{"Date", QVariant(QDate(2024, 2, 29)), QVariant(QStringLiteral("2024-02-29"))},
        TStorageCase{"DateTime", QVariant(QDateTime(QDate(2017, 4, 3), QTime(14, 5, 0))),
                     QVariant(QStringLiteral("2017-04-03 14:05:00"))},
        TStorageCase{"Time", QVariant(QTime(15, 30)), QVariant(QStringLiteral("15:30:00"))},
        TStorageCase{"Money", QVariant(qint64(123456789)), QVariant(qint64(123456789))}),
    [](const auto& pInfo) { return std::string(pInfo.param.Name); });

class TransactionGuardTest : public ConnectionTest
{
};

TEST_F(TransactionGuardTest, RollsBackUnlessCommitted)
{
    {
        // Leaving the scope without Commit rolls the insert back, so no row 2 remains.
        TTransactionGuard transaction(fDb);
        InsertAccount(2, QStringLiteral("Verworfen"));
    }
    EXPECT_EQ(0, Count(QStringLiteral("SELECT COUNT(*) FROM Kontos WHERE Nr = 2")));
    {
        // With Commit before the scope ends, the row outlives the guard.
        TTransactionGuard transaction(fDb);
        InsertAccount(2, QStringLiteral("Behalten"));
        transaction.Commit();
    }
    EXPECT_EQ(1, Count(QStringLiteral("SELECT COUNT(*) FROM Kontos WHERE Nr = 2")));
}

TEST_F(TransactionGuardTest, MovedGuardOwnsTheTransaction)
{
    // Returning the guard hands its open transaction to the caller's object; the inner object must
    // not roll it back when the lambda ends.
    auto begin = [this] {
        TTransactionGuard transaction(fDb);
        InsertAccount(2, QStringLiteral("Bewegt"));
        return transaction;
    };
    {
        TTransactionGuard moved = begin();
        EXPECT_TRUE(moved.IsActive());
        // The insert is visible on the same connection while the moved guard still holds the
        // transaction.
        EXPECT_EQ(1, Count(QStringLiteral("SELECT COUNT(*) FROM Kontos WHERE Nr = 2")));
    }
    // The moved-to guard is destroyed uncommitted, so its destructor rolls the insert back.
    EXPECT_EQ(0, Count(QStringLiteral("SELECT COUNT(*) FROM Kontos WHERE Nr = 2")));
}

TEST_F(TransactionGuardTest, SecondTransactionOnOneConnectionIsAnError)
{
    TTransactionGuard outer(fDb);
    // A transaction is already open on fDb, so a second guard's construction throws.
    EXPECT_THROW(TTransactionGuard inner(fDb), EDatabaseError);
}

TEST_F(TransactionGuardTest, GuardsInsideANestingGuardAreUndoneWithIt)
{
    const auto count = [this] { return Count(QStringLiteral("SELECT COUNT(*) FROM Kontos WHERE Nr > 1")); };
    {
        // A guard made with a name and true lets later guards on the same connection sit inside it
        // rather than being refused.
        TTransactionGuard outer(fDb, QStringLiteral("outer"), true);
        {
            TTransactionGuard kept(fDb);
            InsertAccount(2, QStringLiteral("Zwei"));
            kept.Commit();
        }
        {
            TTransactionGuard undone(fDb);
            InsertAccount(3, QStringLiteral("Drei"));
        }
        // Row 2 was committed inside, row 3 undone by its own guard, so one row counts.
        EXPECT_EQ(1, count()) << "the inner rollback undoes only its own part";
        // Rolling the outer guard back also removes row 2, which its inner guard had committed.
        outer.Rollback();
    }
    EXPECT_EQ(0, count()) << "the outer rollback undoes the committed inner part too";

    {
        // Here both levels commit, so row 4 stays; rows 2 and 3 are already gone, giving a count
        // of 1.
        TTransactionGuard outer(fDb, QStringLiteral("outer"), true);
        TTransactionGuard inner(fDb);
        InsertAccount(4, QStringLiteral("Vier"));
        inner.Commit();
        outer.Commit();
    }
    EXPECT_EQ(1, count());
    // Once the nesting guard is gone, a second transaction is an error again.
    TTransactionGuard plain(fDb);
    // Only the plain guard on the line above is open, and no nesting guard is active any more, so
    // this second guard is refused.
    EXPECT_THROW(TTransactionGuard second(fDb), EDatabaseError);
}

// Uses the bare fixture: SetUp makes only the folder, so each test decides how, or whether, the
// file is opened.
class ConnectionOpenTest : public TDatabaseTest
{
};

TEST_F(ConnectionOpenTest, ReadOnlyNeverCreatesTheFile)
{
    // Opening a file that does not exist in read-only mode fails with EDatabaseError instead of
    // creating it.
    EXPECT_THROW(TDatabaseConnection(DatabasePath(), TDatabaseConnection::omReadOnly),
                 EDatabaseError);
    EXPECT_FALSE(QFileInfo::exists(DatabasePath()));
}

TEST_F(ConnectionOpenTest, ExistingFileLosesAccessOfOthers)
{
    {
        // Creates an empty file that the group and others can read, before any connection opens
        // it.
        QFile file(DatabasePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                            QFileDevice::ReadGroup | QFileDevice::ReadOther);
    }
    Open();
    // The mask limits the check to the four bits in question, so other permission bits do not
    // matter. After Open, only the owner's read and write remain.
    EXPECT_EQ(QFileDevice::ReadOwner | QFileDevice::WriteOwner,
              QFileInfo(DatabasePath()).permissions() &
                  (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                   QFileDevice::ReadOther));
}
} // namespace
