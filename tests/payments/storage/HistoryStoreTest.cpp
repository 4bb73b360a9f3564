/*
 * Checks THistoryStore against a freshly upgraded database that holds exactly two accounts,
 * "Testkonto" and "Zweitkonto". Each case inserts bookings through Insert, InsertFixture or
 * InsertMany. It then either runs a statement built by THistoryStore through a record set and
 * compares the set of payee names it returns, or counts the rows left after deleting or reopening.
 * The filter cases are parameterised over TFilterCase values built by Filter and Dated.
 * MandateStoreTest reuses the same fixture and adds Mandates rows and direct debits.
 * CountingProgress records the StepBy deltas so the part-wise deletion can be observed and
 * cancelled.
 */
#include "payments/storage/THistoryStore.h"

#include "core/utils/IQuorProgressControl.h"
#include "payments/storage/EDatabaseError.h"
#include "payments/storage/TQuorSqlQuery.h"
#include "payments/storage/TRecordSet.h"
#include "payments/storage/TTransactionGuard.h"
#include "payments/storage/TUpdateDB.h"
#include "tests/payments/storage/DatabaseTestSupport.h"

#include <QSet>

namespace
{
// These are the kinds a filter uses unless told otherwise. "Vorlage" and "Benutzer" are not among
// them, so the default filter case expects those rows to drop out. The list is a function-local
// static, so the returned reference stays valid for the whole run.
const QStringList& DefaultKinds()
{
    static const QStringList kinds{QStringLiteral("DTA-Datei"), QStringLiteral("SEPA-Datei"),
                                   QStringLiteral("HBCI-Übertragung"), QStringLiteral("Ausdruck")};
    return kinds;
}

// Executed bookings of "Testkonto" unless the row says otherwise, keyed by name.
class HistoryStoreTest : public TDatabaseTest
{
protected:
    // The defaults describe an executed SEPA booking of "Testkonto". The designated initializers
    // in InsertFixture override only the fields a case depends on.
    struct TRow
    {
        QString Name{};
        QString Completed{};
        QString Kind = QStringLiteral("SEPA-Datei");
        QString AccountNumber = QStringLiteral("DE02120300000000202051");
        QString BankCode = QStringLiteral("BYLADEM1001");
        QString Purpose1{};
        QString Purpose3{};
        QString Account = QStringLiteral("Testkonto");
        bool Open = false;
    };

    // The schema is upgraded before Kontos is emptied and refilled, because the tables must exist
    // first. After this, only "Testkonto" and "Zweitkonto" are valid account names.
    void SetUp() override
    {
        TDatabaseTest::SetUp();
        fDb = Open();
        TUpdateDB().Execute(fDb);
        TQuorSqlQuery::Execute(fDb, QStringLiteral("DELETE FROM Kontos"));
        TQuorSqlQuery::Execute(fDb, QStringLiteral("INSERT INTO Kontos (Nr, Konto) VALUES (2, "
                                                   "'Testkonto'), (3, 'Zweitkonto')"));
    }

    // The amount is fixed at 10000 and Lastschrift at 0, so every row is a transfer. The returned
    // row id lets InsertMany hand out ids in insertion order.
    qint64 Insert(const TRow& pRow)
    {
        TQuorSqlQuery query(fDb);
        query.Exec(QStringLiteral("INSERT INTO Buchungen (KontoID, EmpfaengerName, Betrag, Offen, "
                                  "Ausfuehrungsart, EmpfaengerKtoNr, EmpfaengerBLZ, Vwz1, Vwz3, "
                                  "ErstellDatum, Lastschrift) VALUES (:konto, :name, 10000, "
                                  ":offen, :kind, :kto, :blz, :vwz1, :vwz3, :done, 0)"),
                   {{QStringLiteral("konto"), pRow.Account},
                    {QStringLiteral("name"), pRow.Name},
                    {QStringLiteral("offen"), pRow.Open},
                    {QStringLiteral("kind"), pRow.Kind},
                    {QStringLiteral("kto"), pRow.AccountNumber},
                    {QStringLiteral("blz"), pRow.BankCode},
                    {QStringLiteral("vwz1"), pRow.Purpose1},
                    {QStringLiteral("vwz3"), pRow.Purpose3},
                    {QStringLiteral("done"), pRow.Completed}});
        return query.LastInsertId().toLongLong();
    }

    // Ids of the bookings are not known to the cases; names are.
    void InsertFixture()
    {
        // Its bank code 37040044 is the whole-number search term. Its third purpose line holds
        // 12345678901, which is too large for 32 bits.
        Insert({.Name = QStringLiteral("Bäckerei Korn"),
                .Completed = QStringLiteral("2026-03-01 09:00:00"),
                .AccountNumber = QStringLiteral("1234567"),
                .BankCode = QStringLiteral("37040044"),
                .Purpose1 = QStringLiteral("Rechnung 17"),
                .Purpose3 = QStringLiteral("Kunde 12345678901")});
        // Its IBAN contains 37040044, so the whole-number search also hits the account number. The
        // 23:30 time on 5 March tests that the last day of a range is included. "50%" tests that a
        // percent sign is matched as text.
        Insert({.Name = QStringLiteral("Stadtwerke"),
                .Completed = QStringLiteral("2026-03-05 23:30:00"),
                .Kind = QStringLiteral("DTA-Datei"),
                .AccountNumber = QStringLiteral("DE89370400440532013000"),
                .Purpose3 = QStringLiteral("Abschlag 50% März")});
        // Completed exactly at midnight on 6 March. It therefore falls outside a range ending on 5
        // March and inside a range covering only 6 March.
        Insert({.Name = QStringLiteral("O'Brien \"Ltd\""),
                .Completed = QStringLiteral("2026-03-06 00:00:00"),
                .Kind = QStringLiteral("HBCI-Übertragung")});
        // The "Vorlage" kind is left out by the default filter and also by WholeHistory.
        Insert({.Name = QStringLiteral("Miete"),
                .Completed = QStringLiteral("2026-03-02 10:00:00"),
                .Kind = QStringLiteral("Vorlage")});
        // The "Benutzer" kind is left out by the default filter but kept by WholeHistory.
        Insert({.Name = QStringLiteral("Handeingabe"),
                .Completed = QStringLiteral("2026-03-03 10:00:00"),
                .Kind = QStringLiteral("Benutzer")});
        // This kind is in no kind list, yet the cases expect the row even with an empty list. Its
        // January date keeps it out of both March ranges.
        Insert({.Name = QStringLiteral("Altlast"),
                .Completed = QStringLiteral("2026-01-01 10:00:00"),
                .Kind = QStringLiteral("unbekannt")});
        Insert({.Name = QStringLiteral("Druckerei"),
                .Completed = QStringLiteral("2026-03-04 10:00:00"),
                .Kind = QStringLiteral("Ausdruck")});
        Insert({.Name = QStringLiteral("Anwalt"),
                .Completed = QStringLiteral("2026-03-04 11:00:00"),
                .Purpose1 = QStringLiteral("Honorar 500 Euro")});
        // Bookings of an account deleted before the accounts and bookings were linked.
        TQuorSqlQuery::Execute(fDb, QStringLiteral("PRAGMA foreign_keys = OFF"));
        Insert({.Name = QStringLiteral("Fremd"),
                .Completed = QStringLiteral("2026-03-04 12:00:00"),
                .Account = QStringLiteral("Altkonto")});
        TQuorSqlQuery::Execute(fDb, QStringLiteral("PRAGMA foreign_keys = ON"));
        // This row is still open and has no completion time, so no filter case and no WholeHistory
        // result lists it.
        Insert({.Name = QStringLiteral("Noch offen"), .Open = true});
    }

    // The statement text is opened together with its bindings. Names go into a set, so row order
    // does not matter. This works because every fixture name is unique.
    QSet<QString> Names(const THistoryStore::TStatement& pStatement)
    {
        TRecordSet set(fDb);
        set.SetCommandText(pStatement.Text, pStatement.Bindings);
        set.Open();
        QSet<QString> names;
        for (set.First(); !set.Eof(); set.Next())
            names << set.AsString(QStringLiteral("EmpfaengerName"));
        return names;
    }

    // Counts every booking, whatever its account or state.
    int Remaining() const
    {
        return TQuorSqlQuery::SelectValue(fDb, QStringLiteral("SELECT COUNT(*) FROM Buchungen"))
            .toInt();
    }

    // fDb is reset before the base teardown, so this fixture no longer holds a handle to the
    // database at that point.
    void TearDown() override
    {
        fDb = {};
        TDatabaseTest::TearDown();
    }

    // All rows go in under one transaction. The ids come back in insertion order, so the cases can
    // split them with mid.
    QList<qint64> InsertMany(int pCount)
    {
        TTransactionGuard transaction(fDb);
        QList<qint64> ids;
        for (int i = 0; i < pCount; ++i)
            ids << Insert({.Name = QStringLiteral("Zeile %1").arg(i),
                           .Completed = QStringLiteral("2026-03-01 09:00:00")});
        transaction.Commit();
        return ids;
    }

    QSqlDatabase fDb;
};

// Name becomes the gtest parameter name through the lambda passed to INSTANTIATE_TEST_SUITE_P.
struct TFilterCase
{
    const char* Name;
    THistoryStore::THistoryFilter Filter;
    QSet<QString> Expected;
};

QSet<QString> Set(std::initializer_list<const char*> pNames)
{
    QSet<QString> set;
    for (const char* name : pNames)
        set << QString::fromUtf8(name);
    return set;
}

// With no arguments, the filter has no search text, uses the default kinds and covers only
// "Testkonto".
THistoryStore::THistoryFilter Filter(const QString& pText = {}, QStringList pKinds = DefaultKinds(),
                                     QStringList pAccounts = {QStringLiteral("Testkonto")})
{
    THistoryStore::THistoryFilter filter;
    filter.Accounts = pAccounts;
    filter.SearchText = pText;
    filter.Kinds = pKinds;
    return filter;
}

// Adds a date range to the default filter. The cases treat From and Until as whole days, both
// included.
THistoryStore::THistoryFilter Dated(QDate pFrom, QDate pUntil)
{
    THistoryStore::THistoryFilter filter = Filter();
    filter.UseDateRange = true;
    filter.From = pFrom;
    filter.Until = pUntil;
    return filter;
}

class HistoryFilterTest : public HistoryStoreTest, public ::testing::WithParamInterface<TFilterCase>
{
};

// Each parameter gets a fresh fixture, so the bookings are inserted anew for every case.
TEST_P(HistoryFilterTest, ReturnsTheExpectedBookings)
{
    InsertFixture();
    EXPECT_EQ(Names(THistoryStore::FilteredHistory(GetParam().Filter)), GetParam().Expected);
}

// This list holds the six named kinds. "unbekannt" is still not among them, yet "Altlast" is
// expected in the EveryKind case.
const QStringList& AllKinds()
{
    static const QStringList kinds =
        DefaultKinds() + QStringList{QStringLiteral("Vorlage"), QStringLiteral("Benutzer")};
    return kinds;
}

// Traces for the range 1–5 March: Stadtwerke at 23:30 on the 5th is in, O'Brien at 00:00 on the
// 6th is out, and Altlast in January is out. Miete and Handeingabe drop for their kind.
// 12345678901 exceeds 2147483647, so the number search reaches only the purposes. 37040044 fits,
// so it matches both Bäckerei's bank code and Stadtwerke's IBAN. An empty account list yields no
// rows.
INSTANTIATE_TEST_SUITE_P(
    Filters, HistoryFilterTest,
    ::testing::Values(
        TFilterCase{"DefaultKindsLeaveOutTemplatesAndManual", Filter(),
                    Set({"Bäckerei Korn", "Stadtwerke", "O'Brien \"Ltd\"", "Altlast", "Druckerei",
                         "Anwalt"})},
        TFilterCase{"EveryKind", Filter({}, AllKinds()),
                    Set({"Bäckerei Korn", "Stadtwerke", "O'Brien \"Ltd\"", "Miete", "Handeingabe",
                         "Altlast", "Druckerei", "Anwalt"})},
        TFilterCase{"NoKindStillShowsUnknown", Filter({}, {}), Set({"Altlast"})},
        TFilterCase{"DateRangeHoldsTheWholeLastDay", Dated(QDate(2026, 3, 1), QDate(2026, 3, 5)),
                    Set({"Bäckerei Korn", "Stadtwerke", "Druckerei", "Anwalt"})},
        TFilterCase{"DateRangeAlsoBindsUnknownRows", Dated(QDate(2026, 3, 6), QDate(2026, 3, 6)),
                    Set({"O'Brien \"Ltd\""})},
        TFilterCase{"WholeNumberSearchesAccountNumberAndBankCode",
                    Filter(QStringLiteral("37040044")), Set({"Bäckerei Korn", "Stadtwerke"})},
        TFilterCase{"NumberBeyond32BitsSearchesPurposes", Filter(QStringLiteral("12345678901")),
                    Set({"Bäckerei Korn"})},
        TFilterCase{"TextSearchIgnoresCase", Filter(QStringLiteral("korn")),
                    Set({"Bäckerei Korn"})},
        TFilterCase{"QuotesAreText", Filter(QStringLiteral("O'Brien \"Ltd")),
                    Set({"O'Brien \"Ltd\""})},
        TFilterCase{"PercentIsText", Filter(QStringLiteral("50%")), Set({"Stadtwerke"})},
        TFilterCase{"DeletedAccount", Filter({}, DefaultKinds(), {QStringLiteral("Altkonto")}),
                    Set({"Fremd"})},
        TFilterCase{"NoAccountNoRows", Filter({}, DefaultKinds(), {}), Set({})}),
    [](const auto& pInfo) { return std::string(pInfo.param.Name); });

// The expected set keeps Handeingabe ("Benutzer") but drops Miete ("Vorlage"). Fremd belongs to
// another account and Noch offen is still open.
TEST_F(HistoryStoreTest, WholeHistoryLeavesOutTemplatesOnly)
{
    InsertFixture();
    EXPECT_EQ(Names(THistoryStore::WholeHistory({QStringLiteral("Testkonto")})),
              Set({"Bäckerei Korn", "Stadtwerke", "O'Brien \"Ltd\"", "Handeingabe", "Altlast",
                   "Druckerei", "Anwalt"}));
}

// AccountNames is expected to list the Kontos rows in name order. AccountNamesOnlyInBookings lists
// account names used by bookings but absent from Kontos.
TEST_F(HistoryStoreTest, AccountListsOwnAndDeletedAccounts)
{
    InsertFixture();
    THistoryStore store(fDb);
    EXPECT_EQ(store.AccountNames(),
              (QStringList{QStringLiteral("Testkonto"), QStringLiteral("Zweitkonto")}));
    EXPECT_EQ(store.AccountNamesOnlyInBookings(), QStringList{QStringLiteral("Altkonto")});
}

// Only StepBy and the cancel state do anything. Every other member is an empty override.
class CountingProgress : public IQuorProgressControl
{
public:
    int GetMax() const override { return 0; }
    QString GetCaption() const override { return {}; }
    void SetMax(int) override {}
    void SetCaption(const QString&) override {}
    void StepIt() override {}
    void StepIt(int, const QString&, const QString&) override {}
    // Each call adds its delta. It then overwrites the cancel state with CancelAfterFirstStep, so
    // a set flag reports cancellation right after the first part.
    void StepBy(int pDelta) override
    {
        Steps += pDelta;
        fCancelled = CancelAfterFirstStep;
    }
    void Show() override {}
    void Close() override {}
    void Cancel() override { fCancelled = true; }
    bool IsCancelled() const override { return fCancelled; }

    int Steps = 0;
    bool CancelAfterFirstStep = false;

private:
    bool fCancelled = false;
};

// Trace: 50 ids fit in one part, leaving 100 rows. The other 100 ids also take one part. The next
// 150 ids take two parts, 100 and 50.
TEST_F(HistoryStoreTest, DeletesInPartsOfAHundred)
{
    const QList<qint64> ids = InsertMany(150);
    THistoryStore store(fDb);
    EXPECT_EQ(store.DeleteBookings(ids.mid(0, 50)), 1);
    EXPECT_EQ(Remaining(), 100);
    CountingProgress progress;
    EXPECT_EQ(store.DeleteBookings(ids.mid(50), &progress), 1);
    EXPECT_EQ(Remaining(), 0);

    const QList<qint64> more = InsertMany(150);
    EXPECT_EQ(store.DeleteBookings(more, &progress), 2);
    EXPECT_EQ(Remaining(), 0);
    // 100 + 150 = 300. The first deletion passed no progress, and each part steps by its own row
    // count.
    EXPECT_EQ(progress.Steps, 300);
}

// Of 250 ids, the first part of 100 is deleted. The cancel seen after its step stops the loop, so
// one part is reported and 150 rows remain.
TEST_F(HistoryStoreTest, CancelKeepsThePartsDone)
{
    const QList<qint64> ids = InsertMany(250);
    CountingProgress progress;
    progress.CancelAfterFirstStep = true;
    EXPECT_EQ(THistoryStore(fDb).DeleteBookings(ids, &progress), 1);
    EXPECT_EQ(Remaining(), 150);
}

// 250 ids give parts of 100, 100 and 50. The id deleted beforehand raises no error. The other 249
// rows must end up open in "Zweitkonto" with ErstellDatum cleared.
TEST_F(HistoryStoreTest, ReopensInThreeStatementsIntoTheTargetAccount)
{
    QList<qint64> ids = InsertMany(250);
    // A row deleted meanwhile does not keep the others from being reopened.
    TQuorSqlQuery::Execute(fDb, QStringLiteral("DELETE FROM Buchungen WHERE ID = :id"),
                           {{QStringLiteral("id"), ids.last()}});
    int failures = 0;
    EXPECT_EQ(THistoryStore(fDb).ReopenBookings(QStringLiteral("Zweitkonto"), ids,
                                                [&](const EDatabaseError&) { ++failures; }),
              3);
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(TQuorSqlQuery::SelectValue(fDb, QStringLiteral("SELECT COUNT(*) FROM Buchungen WHERE "
                                                             "Offen = 1 AND KontoID = 'Zweitkonto' "
                                                             "AND ErstellDatum IS NULL"))
                  .toInt(),
              249);
}

TEST_F(HistoryStoreTest, AFailedReopeningHoldsTheRestForOneLastStatement)
{
    const QList<qint64> ids = InsertMany(250);
    // The trigger aborts any update of the first row, so every statement that contains that id
    // fails.
    TQuorSqlQuery::Execute(fDb, QStringLiteral("CREATE TRIGGER Locked BEFORE UPDATE ON Buchungen "
                                               "WHEN OLD.ID = %1 BEGIN SELECT RAISE(ABORT, "
                                               "'gesperrt'); END")
                                    .arg(ids.first()));
    int failures = 0;
    // The expected counts trace as follows. The first part of 100 fails. The rest then go into one
    // last statement, which must still contain the locked id, because it fails too. The result is
    // two statements, two reported errors and no row reopened.
    EXPECT_EQ(THistoryStore(fDb).ReopenBookings(QStringLiteral("Testkonto"), ids,
                                                [&](const EDatabaseError&) { ++failures; }),
              2);
    EXPECT_EQ(failures, 2);
    EXPECT_EQ(TQuorSqlQuery::SelectValue(fDb, QStringLiteral("SELECT COUNT(*) FROM Buchungen "
                                                             "WHERE Offen = 1"))
                  .toInt(),
              0);
}

class MandateStoreTest : public HistoryStoreTest
{
protected:
    // Every mandate is stored as recurring (multi 1) with a fixed grant date. The new id is
    // returned.
    qint64 Mandate(const QString& pReference, const QString& pCreditor,
                   const QString& pIBAN = QStringLiteral("DE02120300000000202051"))
    {
        TQuorSqlQuery query(fDb);
        query.Exec(QStringLiteral("INSERT INTO Mandates (mandate_ref, creditor_id, iban, multi, "
                                  "grant_date) VALUES (:ref, :creditor, :iban, 1, '2026-01-01')"),
                   {{QStringLiteral("ref"), pReference},
                    {QStringLiteral("creditor"), pCreditor},
                    {QStringLiteral("iban"), pIBAN}});
        return query.LastInsertId().toLongLong();
    }

    // Stores a direct debit (Lastschrift 1) for the mandate reference without a completion date.
    // pOpen chooses between an open and an executed booking.
    void Debit(const QString& pName, const QString& pReference, bool pOpen,
               const QString& pAccount = QStringLiteral("Testkonto"))
    {
        TQuorSqlQuery::Execute(
            fDb,
            QStringLiteral("INSERT INTO Buchungen (KontoID, EmpfaengerName, EmpfaengerKtoNr, "
                           "EmpfaengerBLZ, SEPAMandateReference, Offen, Lastschrift) VALUES "
                           "(:konto, :name, 'DE02120300000000202051', 'BYLADEM1001', :ref, :offen, "
                           "1)"),
            {{QStringLiteral("konto"), pAccount},
             {QStringLiteral("name"), pName},
             {QStringLiteral("ref"), pReference},
             {QStringLiteral("offen"), pOpen}});
    }

    // The creditor id is passed in lower case while the mandates store it in upper case. The
    // expected results therefore rely on a case-insensitive match. The map is keyed by
    // mandate_ref, and a mandate without a matching booking gives an empty name.
    QMap<QString, QString> NamesByReference(THistoryStore::TMandateScope pScope)
    {
        const auto statement = THistoryStore::Mandates(pScope, QStringLiteral("de98zzz09999999999"),
                                                       QStringLiteral("Testkonto"));
        TRecordSet set(fDb);
        set.SetCommandText(statement.Text, statement.Bindings);
        set.Open();
        QMap<QString, QString> result;
        for (set.First(); !set.Eof(); set.Next())
            result.insert(set.AsString(QStringLiteral("mandate_ref")),
                          set.AsString(QStringLiteral("EmpfaengerName")));
        return result;
    }
};

// Trace: msAll lists every mandate, X-1 of the other creditor included. M-1 takes the name of the
// earlier-inserted booking. msAccount keeps only this creditor's mandates, and M-3 has no name
// because its booking is on "Zweitkonto". msOpenBookings keeps mandates with an open booking on
// "Testkonto" and names M-1 after that open booking.
TEST_F(MandateStoreTest, ScopesListTheirMandatesWithTheFirstBookingsName)
{
    Mandate(QStringLiteral("M-1"), QStringLiteral("DE98ZZZ09999999999"));
    Mandate(QStringLiteral("M-2"), QStringLiteral("DE98ZZZ09999999999"));
    Mandate(QStringLiteral("M-3"), QStringLiteral("DE98ZZZ09999999999"));
    Mandate(QStringLiteral("X-1"), QStringLiteral("DE11ZZZ00000000001"));
    Debit(QStringLiteral("Erster Zahler"), QStringLiteral("M-1"), false);
    Debit(QStringLiteral("Späterer Zahler"), QStringLiteral("M-1"), true);
    Debit(QStringLiteral("Offener Zahler"), QStringLiteral("M-2"), true);
    Debit(QStringLiteral("Anderes Konto"), QStringLiteral("M-3"), true,
          QStringLiteral("Zweitkonto"));

    EXPECT_EQ(NamesByReference(THistoryStore::msAll),
              (QMap<QString, QString>{{QStringLiteral("M-1"), QStringLiteral("Erster Zahler")},
                                      {QStringLiteral("M-2"), QStringLiteral("Offener Zahler")},
                                      {QStringLiteral("M-3"), QStringLiteral("Anderes Konto")},
                                      {QStringLiteral("X-1"), QString()}}));
    EXPECT_EQ(NamesByReference(THistoryStore::msAccount),
              (QMap<QString, QString>{{QStringLiteral("M-1"), QStringLiteral("Erster Zahler")},
                                      {QStringLiteral("M-2"), QStringLiteral("Offener Zahler")},
                                      {QStringLiteral("M-3"), QString()}}));
    EXPECT_EQ(NamesByReference(THistoryStore::msOpenBookings),
              (QMap<QString, QString>{{QStringLiteral("M-1"), QStringLiteral("Späterer Zahler")},
                                      {QStringLiteral("M-2"), QStringLiteral("Offener Zahler")}}));
}

TEST_F(MandateStoreTest, TypeChangesAndExpiry)
{
    const qint64 first = Mandate(QStringLiteral("M-1"), QStringLiteral("DE98ZZZ09999999999"));
    const qint64 second = Mandate(QStringLiteral("M-2"), QStringLiteral("DE98ZZZ09999999999"));
    THistoryStore store(fDb);
    // Renders multi/first-date/expiry, with "-" for NULL, so each step can be checked in one
    // string.
    const auto row = [&](qint64 pId) {
        return TQuorSqlQuery::SelectValue(
                   fDb,
                   QStringLiteral("SELECT multi || '/' || IFNULL(frst_date, '-') || '/' || "
                                  "IFNULL(expiry_date, '-') FROM Mandates WHERE id = :id"),
                   {{QStringLiteral("id"), pId}})
            .toString();
    };
    // The expected strings trace the steps. Recurrent sets multi 1 and the first date. OneOff sets
    // multi 0 and clears the first date. First keeps multi 1 but clears the first date. Expiry
    // sets only the expiry date.
    store.SetMandatesRecurrent({first, second}, QDate(2026, 12, 12));
    EXPECT_EQ(row(first), QStringLiteral("1/2026-12-12/-"));
    store.SetMandatesOneOff({second});
    EXPECT_EQ(row(second), QStringLiteral("0/-/-"));
    store.SetMandatesFirst({first});
    EXPECT_EQ(row(first), QStringLiteral("1/-/-"));
    store.SetMandatesExpiry({first}, QDate(2029, 12, 12));
    EXPECT_EQ(row(first), QStringLiteral("1/-/2029-12-12"));
    store.DeleteMandates({first, second});
    EXPECT_EQ(
        TQuorSqlQuery::SelectValue(fDb, QStringLiteral("SELECT COUNT(*) FROM Mandates")).toInt(),
        0);
}

// ABC-1 and abc-1 of the same creditor count as duplicates and come back in id order. ABC-1 of the
// other creditor and the single EINZELN do not.
TEST_F(MandateStoreTest, DuplicatesDisregardLetterCaseButNotTheCreditor)
{
    const qint64 upper = Mandate(QStringLiteral("ABC-1"), QStringLiteral("DE98ZZZ09999999999"));
    const qint64 lower = Mandate(QStringLiteral("abc-1"), QStringLiteral("DE98ZZZ09999999999"));
    Mandate(QStringLiteral("ABC-1"), QStringLiteral("DE11ZZZ00000000001"));
    Mandate(QStringLiteral("EINZELN"), QStringLiteral("DE98ZZZ09999999999"));
    const auto duplicates =
        THistoryStore(fDb).DuplicateMandates(QStringLiteral("DE98ZZZ09999999999"));
    ASSERT_EQ(duplicates.size(), 2);
    EXPECT_EQ(duplicates[0].Id, upper);
    EXPECT_EQ(duplicates[1].Id, lower);
}
} // namespace
