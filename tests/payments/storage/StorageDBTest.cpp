/*
 * Tests TStorageDB against the database reached through TDatamod. The tests cover booking rows in
 * Buchungen, queued bookings and rows made ahead, how refusals are reported, mandates, import
 * settings, own accounts and the parsing of stored mandate dates. Before each test, the
 * StorageDBTest fixture sets the current account name and creditor and inserts that account under
 * number 2. The helpers in the anonymous namespaces build parties and mandates and read rows back
 * through TQuorSqlQuery. Each parameterized suite runs one test body once per table row, and the
 * row's Name becomes the test's name.
 */
#include "tests/payments/storage/StorageTestSupport.h"

#include "core/errors/Exceptions.h"
#include "core/errors/SysUtilsExceptions.h"
#include "core/rtl/DateTime.h"
#include "payments/records/ESelectAccountDBException.h"
#include "payments/records/TSettingsAccountData.h"
#include "payments/storage/EDatabaseError.h"
#include "payments/storage/EMultiUserDatabaseException.h"
#include "payments/storage/TDatamod.h"
#include "payments/storage/TQuorSqlQuery.h"
#include "payments/storage/TStorageDB.h"
#include "payments/storage/TStorageOptions.h"
#include "payments/storage/TTransactionGuard.h"

#include <QDate>
#include <QSqlRecord>

#include <optional>

namespace
{
// Current creditor set in SetUp. Mandate() gives every mandate it builds this id, so lookups that
// stay with the current creditor find them.
const QString cCreditor = QStringLiteral("DE98ZZZ09999999999");
// Holds quotes, umlauts and a percent sign, so a stored purpose line must keep characters that SQL
// literals and LIKE patterns treat specially.
const QString cText = QStringLiteral("Zahlung \"Jänner\" 100% Größe");

// A party with IBAN and BIC. Its name holds an apostrophe, quotes and a percent sign. With IBAN
// conversion on, the booking test expects its BIC and IBAN in the bank and account columns; with
// conversion off, it expects the bank code 12030000 and account 202051.
std::shared_ptr<IAccountData> SEPAParty()
{
    return std::make_shared<TTestAccount>(
        QStringLiteral("O'Brien \"Bäcker\" 50%"), QStringLiteral("DE02120300000000202051"),
        QStringLiteral("BYLADEM1001"), QStringLiteral("12030000"), QStringLiteral("202051"),
        QStringLiteral("Deutsche Kreditbank"), true, true);
}

// A party with only a bank code and account number and no IBAN, BIC or bank name. The booking test
// expects both numbers kept as they are and BLZUnknown set to 1.
std::shared_ptr<IAccountData> DTAOnlyParty()
{
    return std::make_shared<TTestAccount>(QStringLiteral("Ärger GmbH"), QString(), QString(),
                                          QStringLiteral("37040044"), QStringLiteral("532013000"),
                                          QString(), false, true);
}

// The grant date is date value 46023, which the booking test reads back as 2026-01-01. Only a
// recurrent mandate gets a first date (46054); the others get 0. None has an expiry date.
std::shared_ptr<IMandateData> Mandate(const QString& pReference, TMandateType pType)
{
    return std::make_shared<TTestMandate>(cCreditor, QStringLiteral("DE02120300000000202051"),
                                          pReference, pType, 46023.0 /* 2026-01-01 */,
                                          pType == mtRecurrent ? 46054.0 : 0.0, NoDateTime);
}

// Reads the single row of Buchungen. The checks are non-fatal, so the calling test still compares
// columns after a missing or extra row has been flagged.
QSqlRecord OnlyBooking()
{
    TQuorSqlQuery query(TDatamod::GetInstance().Connection(),
                        QStringLiteral("SELECT * FROM Buchungen"));
    query.Exec();
    EXPECT_TRUE(query.Next());
    QSqlRecord record = query.Record();
    EXPECT_FALSE(query.Next()) << "more than one row";
    return record;
}

// Converts the first column of the first result row with toInt. A group_concat result therefore
// only counts as a number when it lists a single value: the text "2" gives 2, while "1,2" would
// give 0.
int Count(const QString& pStatement)
{
    return TQuorSqlQuery::SelectValue(TDatamod::GetInstance().Connection(), pStatement).toInt();
}

// Builds import settings text with the file type and the given element. The padding lengthens it;
// the unpadded "<short/>" stored in the import test does not replace the settings before it.
QString ImportXML(const QString& pElement, int pFileType)
{
    return QStringLiteral("<ImportSettings><FileType>%1</FileType>%2<Table>Tabelle1</Table>"
                          "<Padding>................................................</Padding>"
                          "</ImportSettings>")
        .arg(pFileType)
        .arg(pElement);
}
} // namespace

class StorageDBTest : public TStorageTest
{
protected:
    // Each test starts from this state. Account 2 is the row that later tests rename through Nr =
    // 2 and delete through DeleteAccount(2), and the name holds an ampersand and umlauts to test
    // quoting.
    void SetUp() override
    {
        TStorageTest::SetUp();
        // Assumes the options object is a TStorageOptions; if it is not, the cast yields null and
        // the next call dereferences it.
        auto options = std::dynamic_pointer_cast<TStorageOptions>(TStorageOptions::Get());
        options->SetKontoAktuell(QStringLiteral("Müller & Söhne"));
        options->SetCurrentCreditorID(cCreditor);
        InsertAccountRow(options->GetKontoAktuell(), 2);
    }

    // The one TStorageDB instance shared by all tests; every call below goes through it.
    TStorageDB& Storage() { return *TStorageDB::GetInstance(); }
};

// --- bookings ---

struct TBookingCase
{
    const char* Name;
    TBookingType Type;
    // Passed to TTestOwnAccount. The cases use cNoDebitType for transfers and 1, 2 and 3 for the
    // debit kinds.
    TDebitType OwnDebitType;
    bool WithMandate;
    bool DTAOnlyParty;
    // Stored as the current option before the booking is inserted. It decides whether the party's
    // BIC and IBAN or its bank code and account number reach the row.
    bool ConvertToIBAN;
    // The expected Zahlungsschluessel text.
    QString PaymentKey;
    // The expected Abbuchungsauftrag flag.
    bool DebitOrder;
    QString PartyBank;    // EmpfaengerBLZ
    QString PartyAccount; // EmpfaengerKtoNr
};

class StorageDBBookingTest : public StorageDBTest,
                             public ::testing::WithParamInterface<TBookingCase>
{
};

// Inserts one booking of raw amount 1234567 and compares every column that depends on the case
// row. It also compares the columns every booking gets: today's creation date, the end-to-end id
// with quotes, and the open, non-template state.
TEST_P(StorageDBBookingTest, StoresTheBookingAsARow)
{
    const TBookingCase& row = GetParam();
    std::dynamic_pointer_cast<TStorageOptions>(TStorageOptions::Get())
        ->SetCurrentConvertToIBAN(row.ConvertToIBAN);
    // The reference holds apostrophes and a percent sign, so it must be stored as a value and not
    // spliced into SQL text.
    const auto mandate = row.WithMandate ? Mandate(QStringLiteral("M-'1'%"), mtFirst) : nullptr;
    const auto party = row.DTAOnlyParty ? DTAOnlyParty() : SEPAParty();
    // The third line is empty and the fourth is "4". Vwz4 must still hold "4", and Vwz14, beyond
    // the given lines, reads empty.
    const QStringList purpose{cText, QStringLiteral("Zeile 2"), QString(), QStringLiteral("4")};
    Storage().InsertBooking(std::make_shared<TTestBooking>(
        row.Type, bkBooking, Currency::FromRaw(1234567),
        std::make_shared<TTestOwnAccount>(row.OwnDebitType), party, mandate, purpose));

    const QSqlRecord stored = OnlyBooking();
    EXPECT_EQ(stored.value("KontoID").toString(), QStringLiteral("Müller & Söhne"));
    // Betrag holds the currency's raw value, not cents.
    EXPECT_EQ(stored.value("Betrag").toLongLong(), 1234567);
    EXPECT_EQ(stored.value("EmpfaengerName").toString(), party->GetName());
    EXPECT_EQ(stored.value("EmpfaengerBLZ").toString(), row.PartyBank);
    EXPECT_EQ(stored.value("EmpfaengerKtoNr").toString(), row.PartyAccount);
    EXPECT_EQ(stored.value("Zahlungsschluessel").toString(), row.PaymentKey);
    // Lastschrift is 1 only for btDebit, whatever the own account's debit type.
    EXPECT_EQ(stored.value("Lastschrift").toInt(), row.Type == btDebit ? 1 : 0);
    EXPECT_EQ(stored.value("Abbuchungsauftrag").toInt(), row.DebitOrder ? 1 : 0);
    EXPECT_EQ(stored.value("BLZUnknown").toInt(), row.DTAOnlyParty ? 1 : 0);
    EXPECT_EQ(stored.value("SEPAMandateReference").toString(),
              row.WithMandate ? QStringLiteral("M-'1'%") : QString());
    EXPECT_EQ(stored.value("SEPAMandateDate").toString(),
              row.WithMandate ? QStringLiteral("2026-01-01") : QStringLiteral("1899-12-30"));
    EXPECT_EQ(stored.value("Datum").toString(), QStringLiteral("2026-12-31"));
    EXPECT_EQ(stored.value("Erstelldatum").toString(), QDate::currentDate().toString(Qt::ISODate));
    EXPECT_EQ(stored.value("EndToEndId").toString(), QStringLiteral("E2E-\"1\""));
    // A plain booking's row is marked "SEPA-Datei". The template row of a booking that is also a
    // template is marked "Vorlage" instead.
    EXPECT_EQ(stored.value("Ausfuehrungsart").toString(), QStringLiteral("SEPA-Datei"));
    EXPECT_EQ(stored.value("Vwz1").toString(), cText);
    EXPECT_EQ(stored.value("Vwz2").toString(), QStringLiteral("Zeile 2"));
    EXPECT_EQ(stored.value("Vwz4").toString(), QStringLiteral("4"));
    EXPECT_EQ(stored.value("Vwz14").toString(), QString());
    EXPECT_EQ(stored.value("Offen").toInt(), 1);
    EXPECT_EQ(stored.value("Vorlage").toInt(), 0);
}

// Payment keys by kind: transfer 51000; debit order (own type 1) 04000 with Abbuchungsauftrag; B2B
// (type 3) also 04000 but without that flag; core debit (type 2) 05000 with or without a mandate;
// salary 53000. Capital forming ends in the year's last digit, so 2026 gives 54006. Both parties
// without IBAN use keep their bank code and account number.
INSTANTIATE_TEST_SUITE_P(
    Kinds, StorageDBBookingTest,
    ::testing::Values(
        TBookingCase{"TransferToSEPAParty", btTransfer, cNoDebitType, false, false, true, "51000",
                     false, "BYLADEM1001", "DE02120300000000202051"},
        TBookingCase{"DebitOrderWithMandate", btDebit, 1, true, false, true, "04000", true,
                     "BYLADEM1001", "DE02120300000000202051"},
        TBookingCase{"B2BDebitIsADebitOrderKey", btDebit, 3, true, false, true, "04000", false,
                     "BYLADEM1001", "DE02120300000000202051"},
        TBookingCase{"CoreDebit", btDebit, 2, true, false, true, "05000", false, "BYLADEM1001",
                     "DE02120300000000202051"},
        TBookingCase{"DebitWithoutMandate", btDebit, 2, false, false, true, "05000", false,
                     "BYLADEM1001", "DE02120300000000202051"},
        TBookingCase{"Salary", btSalary, cNoDebitType, false, false, true, "53000", false,
                     "BYLADEM1001", "DE02120300000000202051"},
        TBookingCase{"CapitalForming", btCapitalForming, cNoDebitType, false, false, true,
                     QStringLiteral("5400") + QString::number(QDate::currentDate().year() % 10),
                     false, "BYLADEM1001", "DE02120300000000202051"},
        TBookingCase{"DTAOnlyPartyKeepsBankCode", btTransfer, cNoDebitType, false, true, true,
                     "51000", false, "37040044", "532013000"},
        TBookingCase{"AccountWithoutIBANKeepsBankCode", btTransfer, cNoDebitType, false, false,
                     false, "51000", false, "12030000", "202051"}),
    [](const ::testing::TestParamInfo<TBookingCase>& pInfo) { return pInfo.param.Name; });

// A SEPA account's booking keeps its lines where they say what its SEPA text says, in capitals,
// blanks aside or with umlauts the text spells out; lines that lost a sign of the text are replaced
// by the text's own, in capitals.
struct TPurposeCase
{
    // The test name suffix.
    const char* Name;
    // Purpose lines given to the booking.
    QStringList Lines;
    // Text set with SetPurposeSEPA.
    QString SEPAText;
    // Expected Vwz1 to Vwz3. A line past the list's end is expected to be empty.
    QStringList Stored;
};

class StorageDBPurposeTest : public StorageDBTest,
                             public ::testing::WithParamInterface<TPurposeCase>
{
};

// Compares only the first three purpose columns. expected.value(line) yields an empty string past
// the list's end, so lines that were not given must be stored empty.
TEST_P(StorageDBPurposeTest, KeepsTheLinesUnlessTheyLostASign)
{
    // Turned on so the booking counts as a SEPA one, which is when its lines are compared with its
    // SEPA text.
    std::dynamic_pointer_cast<TStorageOptions>(TStorageOptions::Get())
        ->SetCurrentConvertToIBAN(true);
    auto booking = std::make_shared<TTestBooking>(btTransfer, bkBooking, Currency::FromRaw(100),
                                                  std::make_shared<TTestOwnAccount>(cNoDebitType),
                                                  SEPAParty(), nullptr, GetParam().Lines);
    booking->SetPurposeSEPA(GetParam().SEPAText);
    Storage().InsertBooking(booking);

    const QSqlRecord stored = OnlyBooking();
    const QStringList& expected = GetParam().Stored;
    for (int line = 0; line < 3; ++line)
        EXPECT_EQ(stored.value(QStringLiteral("Vwz%1").arg(line + 1)).toString(),
                  expected.value(line))
            << "line " << line + 1;
}

// Differences in letter case, blanks, tabs, newlines, or "ue" written for "Ü" keep the lines as
// given, including lines in small letters. In LostASign the parentheses of "Rechnung (12)" are
// missing from "RECHNUNG 12", so the line is replaced by the text in capitals, "RECHNUNG (12)".
INSTANTIATE_TEST_SUITE_P(
    Texts, StorageDBPurposeTest,
    ::testing::Values(
        TPurposeCase{"SameInCapitals",
                     {"RECHNUNG 12", "KUNDE 7"},
                     "Rechnung 12 Kunde 7",
                     {"RECHNUNG 12", "KUNDE 7"}},
        TPurposeCase{"BlanksAside",
                     {" RECHNUNG\t12 ", "KUNDE  7"},
                     "rechnung 12\nkunde 7 ",
                     {" RECHNUNG\t12 ", "KUNDE  7"}},
        TPurposeCase{"LinesInSmallLetters", {"rechnung 12"}, "Rechnung 12", {"rechnung 12"}},
        TPurposeCase{"UmlautsTheTextSpellsOut", {"MÜLLER 12"}, "Mueller 12", {"MÜLLER 12"}},
        TPurposeCase{"LostASign", {"RECHNUNG 12"}, "Rechnung (12)", {"RECHNUNG (12)"}}),
    [](const ::testing::TestParamInfo<TPurposeCase>& pInfo) { return pInfo.param.Name; });

// A booking that is also a template takes two rows in ID order. The first is open and marked
// "SEPA-Datei"; the second is not open, is marked "Vorlage" and has the same purpose. Both rows
// have Vorlage set to 1.
TEST_F(StorageDBTest, BookingAndTemplateIsStoredOpenAndAsTemplate)
{
    Storage().InsertBooking(std::make_shared<TTestBooking>(
        btTransfer, bkBookingAndTemplate, Currency::FromCents(500),
        std::make_shared<TTestOwnAccount>(cNoDebitType), SEPAParty(), nullptr, QStringList{cText}));

    TQuorSqlQuery query(TDatamod::GetInstance().Connection(),
                        QStringLiteral("SELECT Offen, Vorlage, Ausfuehrungsart, Vwz1 FROM "
                                       "Buchungen ORDER BY ID"));
    query.Exec();
    ASSERT_TRUE(query.Next());
    EXPECT_EQ(query.Value(0).toInt(), 1);
    EXPECT_EQ(query.Value(1).toInt(), 1);
    EXPECT_EQ(query.Value(2).toString(), QStringLiteral("SEPA-Datei"));
    ASSERT_TRUE(query.Next());
    EXPECT_EQ(query.Value(0).toInt(), 0);
    EXPECT_EQ(query.Value(1).toInt(), 1);
    EXPECT_EQ(query.Value(2).toString(), QStringLiteral("Vorlage"));
    EXPECT_EQ(query.Value(3).toString(), cText);
    EXPECT_FALSE(query.Next());
}

// IDs start at 1 in the empty table, so the four bookings get IDs 1 to 4.
TEST_F(StorageDBTest, DeleteBookingsTakesOnlyIds)
{
    for (int i = 0; i < 4; ++i)
        Storage().InsertBooking(std::make_shared<TTestBooking>(
            btTransfer, bkBooking, Currency::FromCents(100 + i),
            std::make_shared<TTestOwnAccount>(cNoDebitType), SEPAParty(), nullptr, QStringList{}));

    // Text that is not a list of IDs is refused before anything is deleted, so all four rows
    // remain.
    EXPECT_THROW(Storage().DeleteBookings(QStringLiteral("1) OR (1=1")), EInvalidArgumentValue);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM Buchungen")), 4);

    // A blank after the comma is accepted. Deleting IDs 1 and 3 leaves 2 and 4, which sum to 6.
    Storage().DeleteBookings(QStringLiteral("1, 3"));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM Buchungen")), 2);
    EXPECT_EQ(Count(QStringLiteral("SELECT SUM(ID) FROM Buchungen")), 6);
}

// Open debits: the five FIVE debits, the open row of the TEMPLATE booking and the ONE debit make
// 7; the transfer and the template row do not count. Bookings per mandate stop counting at two, so
// FIVE's five bookings give 2 while ONE and TEMPLATE give 1.
TEST_F(StorageDBTest, CountsOpenDebitsAndBookingsPerMandate)
{
    const auto own = std::make_shared<TTestOwnAccount>(2);
    const auto mandate = Mandate(QStringLiteral("FIVE"), mtRecurrent);
    for (int i = 0; i < 5; ++i)
        Storage().InsertBooking(
            std::make_shared<TTestBooking>(btDebit, bkBooking, Currency::FromCents(100), own,
                                           SEPAParty(), mandate, QStringList{}));
    // Stored open and as a template: the template does not count.
    Storage().InsertBooking(std::make_shared<TTestBooking>(
        btDebit, bkBookingAndTemplate, Currency::FromCents(100), own, SEPAParty(),
        Mandate(QStringLiteral("TEMPLATE"), mtRecurrent), QStringList{}));
    Storage().InsertBooking(std::make_shared<TTestBooking>(
        btDebit, bkBooking, Currency::FromCents(100), own, SEPAParty(),
        Mandate(QStringLiteral("ONE"), mtRecurrent), QStringList{}));
    Storage().InsertBooking(std::make_shared<TTestBooking>(
        btTransfer, bkBooking, Currency::FromCents(100), own, SEPAParty(), nullptr, QStringList{}));

    EXPECT_EQ(Storage().NumberOfOpenDebits(QStringLiteral("Müller & Söhne")), 7);
    // An account with no bookings gives 0, and no exception is thrown.
    EXPECT_EQ(Storage().NumberOfOpenDebits(QStringLiteral("Anderes Konto")), 0);
    EXPECT_EQ(Storage().NumberOfBookingsPerMandate(QStringLiteral("FIVE")), 2);
    EXPECT_EQ(Storage().NumberOfBookingsPerMandate(QStringLiteral("ONE")), 1);
    EXPECT_EQ(Storage().NumberOfBookingsPerMandate(QStringLiteral("TEMPLATE")), 1);
    EXPECT_EQ(Storage().NumberOfBookingsPerMandate(QStringLiteral("NONE")), 0);
}

namespace
{
// Every column of every booking row but the id, in the order stored.
QStringList BookingRows()
{
    // Ordered by ID, so two runs compare equal only if they store the rows in the same order.
    TQuorSqlQuery query(TDatamod::GetInstance().Connection(),
                        QStringLiteral("SELECT * FROM Buchungen ORDER BY ID"));
    query.Exec();
    QStringList rows;
    while (query.Next())
    {
        QStringList values;
        const QSqlRecord record = query.Record();
        for (int i = 0; i < record.count(); ++i)
            if (record.fieldName(i) != QLatin1String("ID"))
                values << (record.isNull(i) ? QStringLiteral("<null>")
                                            : record.value(i).toString());
        rows << values.join(u'|');
    }
    return rows;
}

// The rows QueueBooking stores for pBookings, deleted again once read.
QStringList QueuedRowsOf(const QList<std::shared_ptr<IBookingData>>& pBookings)
{
    // The flush stores what is left in the queue, and the delete empties the table for the test's
    // next step. IDs keep counting after the delete.
    for (const auto& booking : pBookings)
        TStorageDB::GetInstance()->QueueBooking(booking);
    TStorageDB::GetInstance()->FlushQueuedBookings();
    const QStringList rows = BookingRows();
    TQuorSqlQuery::Execute(TDatamod::GetInstance().Connection(),
                           QStringLiteral("DELETE FROM Buchungen"));
    return rows;
}

// Bookings of every kind, varied row by row; a booking that is also a template takes two rows,
// the first of them at the last place of a full statement. Runs of bookings with one or two
// purpose lines, with up to four and with up to all of them (and more) follow each other.
QList<std::shared_ptr<IBookingData>> VariedBookings(int pCount)
{
    QList<std::shared_ptr<IBookingData>> bookings;
    for (int i = 0; i < pCount; ++i)
    {
        // Every third booking from index 1 is a debit. Debits have own debit type 2 and alternate
        // between mandates M-0 and M-1, so every row repeats at most two mandates.
        const bool debit = i % 3 == 1;
        // Index 7 is only a template (one row). Indexes 15 and 30 are bookings that are also
        // templates (two rows each), so 135 bookings give 137 rows.
        const TBookingKind kind =
            i == 15 || i == 30 ? bkBookingAndTemplate : (i == 7 ? bkTemplate : bkBooking);
        // The amount 100 + i cents and this first line tell the bookings apart.
        QStringList purpose{QStringLiteral("Rechnung %1").arg(i)};
        if (i % 4 == 0)
            purpose << cText;
        // The run changes every 32 bookings: 0 to 31 is run 0, 32 to 63 run 1, 64 to 95 run 2, 96
        // to 127 run 3, and 128 to 134 run 0 again.
        const int run = i / 32 % 4;
        // In run 1, every third booking gets an empty third line and a fourth line, for 3 or 4
        // lines in all.
        if (run == 1 && i % 3 == 0)
            purpose << QString() << QStringLiteral("Zeile 4");
        // In run 2, every fifth booking is filled up to 14 lines (even index) or 16 lines (odd
        // index). Index 70 gets 14 lines and index 65 gets 16.
        if (run == 2 && i % 5 == 0)
            while (purpose.size() < (i % 2 == 0 ? 14 : 16))
                purpose << QStringLiteral("Zeile %1").arg(purpose.size() + 1);
        bookings << std::make_shared<TTestBooking>(
            debit ? btDebit : btTransfer, kind, Currency::FromCents(100 + i),
            std::make_shared<TTestOwnAccount>(debit ? 2 : cNoDebitType),
            i % 5 == 2 ? DTAOnlyParty() : SEPAParty(),
            debit ? Mandate(QStringLiteral("M-%1").arg(i % 2), mtRecurrent) : nullptr, purpose);
    }
    return bookings;
}
} // namespace

// Inserts the varied bookings one by one, empties the table, then queues and flushes the same
// bookings. The rows must match column for column.
TEST_F(StorageDBTest, QueuedBookingsAreStoredAsInsertedOnes)
{
    // Full statements and a rest, which is stored with the flush.
    const QList<std::shared_ptr<IBookingData>> bookings = VariedBookings(135);
    for (const auto& booking : bookings)
        Storage().InsertBooking(booking);
    const QStringList inserted = BookingRows();
    // 135 bookings plus the second rows of bookings 15 and 30.
    ASSERT_EQ(inserted.size(), 137);
    TQuorSqlQuery::Execute(TDatamod::GetInstance().Connection(),
                           QStringLiteral("DELETE FROM Buchungen"));

    for (const auto& booking : bookings)
        Storage().QueueBooking(booking);
    Storage().FlushQueuedBookings();
    EXPECT_EQ(BookingRows(), inserted);
    // IDs are not reused after the delete: the first queued row gets 138, just after the 137
    // inserted rows.
    EXPECT_EQ(Count(QStringLiteral("SELECT MIN(ID) FROM Buchungen")), 138);
}

TEST_F(StorageDBTest, RowsMadeAheadAreStoredAsTheBookingsOwnRows)
{
    const QList<std::shared_ptr<IBookingData>> bookings = VariedBookings(135);
    const QStringList queued = QueuedRowsOf(bookings);

    // Made with the current account, with another one, with the other conversion setting or for
    // another booking: only the first is taken, the others are made anew. One row ahead serves
    // one booking after the other, as an import's do.
    const auto options = TStorageOptions::Get();
    // Read once so the second of every four rows can be made with the opposite setting.
    const bool convert = options->GetCurrentConvertToIBAN();
    TBookingRowAhead ahead;
    // Cycle by i % 4: 0 is made right, 1 for another account, 2 with the other conversion setting,
    // 3 for the booking before. The three mismatching rows must not be stored as they are.
    for (qsizetype i = 0; i < bookings.size(); ++i)
    {
        // i % 4 == 3 never holds at i = 0, so i - 1 is always a valid index. At i = 3 the row is
        // made for booking 2.
        const IBookingData& madeFor = *bookings.at(i % 4 == 3 ? i - 1 : i);
        TStorageDB::TakeRowAhead(madeFor,
                                 i % 4 == 1 ? QStringLiteral("Anderes") : options->GetKontoAktuell(),
                                 i % 4 == 2 ? !convert : convert, ahead);
        Storage().QueueBooking(bookings.at(i), false, &ahead);
    }
    Storage().FlushQueuedBookings();
    EXPECT_EQ(BookingRows(), queued);
}

// After LetBookingGo, the row ahead alone must give the same rows that queueing the bookings
// gives.
TEST_F(StorageDBTest, RowsMadeAheadAreStoredWithoutTheirBookings)
{
    const QList<std::shared_ptr<IBookingData>> bookings = VariedBookings(135);
    const QStringList queued = QueuedRowsOf(bookings);

    // Each row is made, its booking let go, and the row queued without it: the same rows,
    // templates included.
    const auto options = TStorageOptions::Get();
    TBookingRowAhead ahead;
    for (const auto& booking : bookings)
    {
        TStorageDB::TakeRowAhead(*booking, options->GetKontoAktuell(),
                                 options->GetCurrentConvertToIBAN(), ahead);
        ahead.LetBookingGo();
        // A row made for the current account and setting must still be usable without its booking.
        ASSERT_TRUE(Storage().RowAheadHolds(ahead));
        // The row ahead alone cannot tell that its booking is also a template, so the caller
        // passes it. This flag makes bookings 15 and 30 take their second row.
        Storage().QueueRowAhead(ahead, booking->GetBookingKind() == bkBookingAndTemplate);
    }
    Storage().FlushQueuedBookings();
    EXPECT_EQ(BookingRows(), queued);

    // A row made for another account, or not made at all, cannot go without its booking: it is
    // refused and nothing is queued.
    TQuorSqlQuery::Execute(TDatamod::GetInstance().Connection(),
                           QStringLiteral("DELETE FROM Buchungen"));
    // Made for an account other than the current one. Without its booking, the row cannot be made
    // anew, so it is not held.
    TStorageDB::TakeRowAhead(*bookings.first(), QStringLiteral("Anderes"),
                             options->GetCurrentConvertToIBAN(), ahead);
    ahead.LetBookingGo();
    EXPECT_FALSE(Storage().RowAheadHolds(ahead));
    // Refused with an exception. The flush below shows that nothing was queued.
    EXPECT_THROW(Storage().QueueRowAhead(ahead, false), EInvalidOpException);
    // A cleared row ahead is not held either and is refused the same way.
    ahead.Clear();
    EXPECT_FALSE(Storage().RowAheadHolds(ahead));
    EXPECT_THROW(Storage().QueueRowAhead(ahead, false), EInvalidOpException);
    Storage().FlushQueuedBookings();
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM Buchungen")), 0);
}

// Reading through the class stores the queued bookings first. The mandate count sees the three
// queued debits (capped at 2), and the table holds all 3.
TEST_F(StorageDBTest, QueuedBookingsAreStoredBeforeAnotherStatementReadsThem)
{
    const auto own = std::make_shared<TTestOwnAccount>(2);
    for (int i = 0; i < 3; ++i)
        Storage().QueueBooking(std::make_shared<TTestBooking>(
            btDebit, bkBooking, Currency::FromCents(100), own, SEPAParty(),
            Mandate(QStringLiteral("QUEUED"), mtRecurrent), QStringList{}));
    EXPECT_EQ(Storage().NumberOfBookingsPerMandate(QStringLiteral("QUEUED")), 2);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM Buchungen")), 3);

    // A booking stored on its own comes after the queued ones.
    Storage().QueueBooking(std::make_shared<TTestBooking>(
        btTransfer, bkBooking, Currency::FromCents(1), own, SEPAParty(), nullptr, QStringList{}));
    // InsertBooking also stores the queue before its own row. The row with the highest ID is
    // therefore the 2-cent booking, not the 1-cent one queued before it.
    Storage().InsertBooking(std::make_shared<TTestBooking>(
        btTransfer, bkBooking, Currency::FromCents(2), own, SEPAParty(), nullptr, QStringList{}));
    EXPECT_EQ(Count(QStringLiteral("SELECT Betrag FROM Buchungen ORDER BY ID DESC LIMIT 1")),
              Currency::FromCents(2).Raw());
}

TEST_F(StorageDBTest, DiscardedBookingsAreNeverStored)
{
    for (int i = 0; i < 20; ++i)
        Storage().QueueBooking(std::make_shared<TTestBooking>(
            btTransfer, bkBooking, Currency::FromCents(100 + i),
            std::make_shared<TTestOwnAccount>(cNoDebitType), SEPAParty(), nullptr, QStringList{}));
    // Taken while bookings are still queued. Fewer than 20 rows are stored at that point, so some
    // are still waiting.
    const int stored = Count(QStringLiteral("SELECT COUNT(*) FROM Buchungen"));
    // Drops what is still queued, so the flush after it adds nothing.
    Storage().DiscardQueuedBookings();
    Storage().FlushQueuedBookings();
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM Buchungen")), stored);
    EXPECT_LT(stored, 20);
}

// A booking the database refuses, in a full statement or among the rows stored with the flush:
// whether SQLite checks the account key or the class does while it leaves the key to the queue,
// the refused booking is named with the database's words, the bookings before it are stored once
// each and none after it. The fourth booking is also a template and takes two rows.
struct TQueueRefusalCase
{
    const char* Name;
    // "account": the booking names an account that does not exist; otherwise a trigger refuses
    // it with RAISE(FAIL), which keeps the statement's rows before it, or RAISE(ABORT).
    const char* Refusal;
    // Index of the refused booking. Its amount, 100 + Booking cents, is what the trigger matches.
    int Booking;
    // Its place among the bookings queued when it was refused.
    int Place;
    // Expected driver text of the EDatabaseError.
    const char* Said;
};

class StorageDBRefusalTest : public StorageDBTest,
                             public ::testing::WithParamInterface<TQueueRefusalCase>
{
};

// Runs twice: once with SQLite checking the account key, and once with a TAccountKeyCheck alive so
// the class checks it. Each round runs inside a transaction that is rolled back, so the second
// round starts from the same empty table.
TEST_P(StorageDBRefusalTest, NamesTheRefusedBookingAndKeepsOnlyThoseBefore)
{
    const TQueueRefusalCase& row = GetParam();
    const QSqlDatabase connection = TDatamod::GetInstance().Connection();
    const bool missingAccount = QByteArray(row.Refusal) == "account";
    // The trigger refuses only the row whose raw amount equals the refused booking's, with the
    // case's RAISE kind and the text "abgelehnt".
    if (!missingAccount)
        TQuorSqlQuery::Execute(connection,
                               QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Buchungen "
                                              "WHEN NEW.Betrag = %1 BEGIN SELECT RAISE(%2, "
                                              "'abgelehnt'); END")
                                   .arg(Currency::FromCents(100 + row.Booking).Raw())
                                   .arg(QString::fromLatin1(row.Refusal)));
    // Expected raw amounts of the rows before the refused booking. Booking 3 appears twice because
    // it is also a template. For booking 20 that gives 21 amounts.
    QStringList before;
    for (int i = 0; i < row.Booking; ++i)
        for (int rows = i == 3 ? 2 : 1; rows > 0; --rows)
            before << QString::number(Currency::FromCents(100 + i).Raw());
    const auto options = std::dynamic_pointer_cast<TStorageOptions>(TStorageOptions::Get());
    const QString account = options->GetKontoAktuell();
    for (const bool checkedHere : {false, true})
    {
        SCOPED_TRACE(checkedHere ? "key checked by the class" : "key checked by SQLite");
        // Emplaced only in the second round. It is declared before the transaction guard, so it
        // outlives the guard within the round.
        std::optional<TStorageDB::TAccountKeyCheck> keys;
        if (checkedHere)
            keys.emplace();
        TTransactionGuard transaction(connection);
        QString said;
        try
        {
            for (int i = 0; i < 40; ++i)
            {
                // Only the refused booking names the account "Anderes", which has no row. The
                // account is set back after the loop even when an exception leaves it early.
                options->SetKontoAktuell(
                    missingAccount && i == row.Booking ? QStringLiteral("Anderes") : account);
                Storage().QueueBooking(std::make_shared<TTestBooking>(
                    btTransfer, i == 3 ? bkBookingAndTemplate : bkBooking,
                    Currency::FromCents(100 + i), std::make_shared<TTestOwnAccount>(cNoDebitType),
                    SEPAParty(), nullptr, QStringList{}));
            }
            // The exception may come from a QueueBooking call, when a full statement is stored, or
            // from this flush, which stores the rest.
            Storage().FlushQueuedBookings();
        }
        catch (const EDatabaseError& e)
        {
            said = e.DriverText();
        }
        options->SetKontoAktuell(account);
        EXPECT_EQ(said, QString::fromLatin1(row.Said));
        // The refused booking's place among those still queued when it was refused.
        EXPECT_EQ(Storage().RefusedQueuedBooking(), row.Place);
        EXPECT_EQ(TQuorSqlQuery::SelectValue(connection,
                                             QStringLiteral("SELECT group_concat(Betrag) FROM "
                                                            "(SELECT Betrag FROM Buchungen "
                                                            "ORDER BY ID)"))
                      .toString(),
                  before.join(u','));
        // Drops what the refusal left in the queue before the rollback, so nothing carries over
        // into the next round.
        Storage().DiscardQueuedBookings();
        transaction.Rollback();
    }
    // After the key check has ended, foreign keys are on again.
    EXPECT_EQ(Count(QStringLiteral("PRAGMA foreign_keys")), 1) << "SQLite checks the key again";
}

// In every case, the bookings before the refused one are stored once each, whichever RAISE kind
// the trigger uses. A booking refused within a full statement has place 20; booking 35, refused
// among the rest stored by the flush, has place 4.
INSTANTIATE_TEST_SUITE_P(
    Refusals, StorageDBRefusalTest,
    ::testing::Values(TQueueRefusalCase{"MissingAccountInAStatement", "account", 20, 20,
                                        "FOREIGN KEY constraint failed"},
                      TQueueRefusalCase{"MissingAccountAmongTheRest", "account", 35, 4,
                                        "FOREIGN KEY constraint failed"},
                      TQueueRefusalCase{"KeptRowsInAStatement", "FAIL", 20, 20, "abgelehnt"},
                      TQueueRefusalCase{"KeptRowsAmongTheRest", "FAIL", 35, 4, "abgelehnt"},
                      TQueueRefusalCase{"UndoneStatement", "ABORT", 20, 20, "abgelehnt"}),
    [](const ::testing::TestParamInfo<TQueueRefusalCase>& pInfo) { return pInfo.param.Name; });

// The key check must notice when the account the queued bookings name no longer exists under that
// name.
TEST_F(StorageDBTest, AnAccountGoneWhileTheQueueChecksItsKeyFailsTheVerification)
{
    const QSqlDatabase connection = TDatamod::GetInstance().Connection();
    TStorageDB::TAccountKeyCheck keys;
    TTransactionGuard transaction(connection);
    for (int i = 0; i < 3; ++i)
        Storage().QueueBooking(std::make_shared<TTestBooking>(
            btTransfer, bkBooking, Currency::FromCents(100 + i),
            std::make_shared<TTestOwnAccount>(cNoDebitType), SEPAParty(), nullptr, QStringList{}));
    // Passes while account 2 still has the current name.
    keys.Verify();

    // SQLite's key would have taken the new name to the bookings.
    TQuorSqlQuery::Execute(connection,
                           QStringLiteral("UPDATE Kontos SET Konto = 'Umbenannt' WHERE Nr = 2"));
    // The queued bookings still name the old account, so verification fails with EDatabaseError.
    EXPECT_THROW(keys.Verify(), EDatabaseError);
    transaction.Rollback();
}

// --- mandates ---

struct TMandateCase
{
    const char* Name;
    TMandateType Type;
    // Type expected after reading the mandate back. Here it always matches the stored type.
    TMandateType ReadType;
};

class StorageDBMandateTest : public StorageDBTest,
                             public ::testing::WithParamInterface<TMandateCase>
{
};

TEST_P(StorageDBMandateTest, ReadsBackWhatWasStored)
{
    const TMandateCase& row = GetParam();
    // The reference holds quotes, an umlaut, a percent sign and an underscore, which are LIKE
    // wildcards, followed by the case name so each case stores its own reference.
    const QString reference = QStringLiteral("Ref \"Ö\" 100%_") + row.Name;
    const auto mandate = Mandate(reference, row.Type);
    ASSERT_TRUE(Storage().InsertMandate(mandate));

    const auto read = Storage().GetMandateByRef(reference);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->GetReference(), reference);
    EXPECT_EQ(read->GetCreditorID(), cCreditor);
    EXPECT_EQ(read->GetDebitorIBAN(), mandate->GetDebitorIBAN());
    EXPECT_EQ(read->GetGrantDate(), mandate->GetGrantDate());
    EXPECT_EQ(read->GetFirstDate(), mandate->GetFirstDate());
    // Mandate() sets no expiry date, so none must come back.
    EXPECT_EQ(read->GetExpiryDate(), NoDateTime);
    EXPECT_EQ(read->GetMandateType(), row.ReadType);
    // A reference differing only by a wildcard character is another mandate.
    EXPECT_FALSE(Storage().GetMandateByRef(QStringLiteral("Ref \"Ö\" 100%%") + row.Name));
}

INSTANTIATE_TEST_SUITE_P(Types, StorageDBMandateTest,
                         ::testing::Values(TMandateCase{"OneOff", mtOneOff, mtOneOff},
                                           TMandateCase{"FirstNotUsedYet", mtFirst, mtFirst},
                                           TMandateCase{"Recurrent", mtRecurrent, mtRecurrent}),
                         [](const ::testing::TestParamInfo<TMandateCase>& pInfo) {
                             return pInfo.param.Name;
                         });

// Two mandates of the current creditor and one of another creditor share the IBAN. Lookups by IBAN
// or reference see only the current creditor's.
TEST_F(StorageDBTest, MandateLookupsStayWithTheCurrentCreditor)
{
    const QString iban = QStringLiteral("DE02120300000000202051");
    ASSERT_TRUE(Storage().InsertMandate(Mandate(QStringLiteral("ABC"), mtFirst)));
    ASSERT_TRUE(Storage().InsertMandate(Mandate(QStringLiteral("XYZ"), mtFirst)));
    ASSERT_TRUE(Storage().InsertMandate(std::make_shared<TTestMandate>(
        QStringLiteral("DE11ZZZ00000000001"), iban, QStringLiteral("OTHER"), mtOneOff, 46023.0, 0.0,
        NoDateTime)));

    QStringList references;
    // The order of the references found is not fixed, so they are sorted before comparing.
    ASSERT_TRUE(Storage().TryFindMandate(iban, references));
    references.sort();
    EXPECT_EQ(references, (QStringList{QStringLiteral("ABC"), QStringLiteral("XYZ")}));
    EXPECT_TRUE(references.contains(QStringLiteral("abc"), Qt::CaseInsensitive));
    // An IBAN without mandates gives false and leaves the list empty, even though it held two
    // references before.
    EXPECT_FALSE(Storage().TryFindMandate(QStringLiteral("DE89370400440532013000"), references));
    EXPECT_TRUE(references.isEmpty());
    // The other creditor's mandate exists, but this lookup does not find it.
    EXPECT_FALSE(Storage().GetMandateByRef(QStringLiteral("OTHER")));
}

// Expected order: IBAN DE02… before DE89…, and by insertion within one IBAN. That gives B-2, B-1,
// then A-1. The other creditor's mandate is left out.
TEST_F(StorageDBTest, AllMandatesOfTheCreditorAreReadByIBANThenAsStored)
{
    const QString later = QStringLiteral("DE89370400440532013000");
    ASSERT_TRUE(Storage().InsertMandate(std::make_shared<TTestMandate>(
        cCreditor, later, QStringLiteral("A-1"), mtRecurrent, 46023.0, 46054.0, 47000.0)));
    ASSERT_TRUE(Storage().InsertMandate(Mandate(QStringLiteral("B-2"), mtFirst)));
    ASSERT_TRUE(Storage().InsertMandate(Mandate(QStringLiteral("B-1"), mtOneOff)));
    ASSERT_TRUE(Storage().InsertMandate(std::make_shared<TTestMandate>(
        QStringLiteral("DE11ZZZ00000000001"), later, QStringLiteral("OTHER"), mtOneOff, 46023.0,
        0.0, NoDateTime)));

    const auto mandates = Storage().SelectMandates(3);
    QStringList references;
    for (const auto& mandate : mandates)
    {
        references << mandate->GetReference();
        // The same record as the lookup by reference reads.
        const auto single = Storage().GetMandateByRef(mandate->GetReference());
        ASSERT_TRUE(single);
        EXPECT_EQ(mandate->ToString(), single->ToString());
    }
    EXPECT_EQ(references,
              (QStringList{QStringLiteral("B-2"), QStringLiteral("B-1"), QStringLiteral("A-1")}));
    // A-1 was stored with a first date and an expiry date 47000; both must come back through
    // SelectMandates.
    EXPECT_EQ(mandates.last()->GetMandateType(), mtRecurrent);
    EXPECT_EQ(mandates.last()->GetExpiryDate(), 47000.0);
    // One more than asked for, and the caller gets none rather than a part.
    EXPECT_TRUE(Storage().SelectMandates(2).isEmpty());
}

// Both mandates are named DUP. Update and delete must touch only the one with the lowest id.
TEST_F(StorageDBTest, DeleteAndUpdateMandateTakeTheOldestDuplicate)
{
    ASSERT_TRUE(Storage().InsertMandate(Mandate(QStringLiteral("DUP"), mtFirst)));
    ASSERT_TRUE(Storage().InsertMandate(Mandate(QStringLiteral("DUP"), mtRecurrent)));

    Storage().UpdateMandate(std::make_shared<TTestMandate>(
        cCreditor, QStringLiteral("DE89370400440532013000"), QStringLiteral("DUP"), mtRecurrent,
        46024.0, 46055.0, 47000.0));
    // Only id 1 took the new IBAN, and multi became 1.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM Mandates WHERE id = 1 AND iban = "
                                   "'DE89370400440532013000' AND multi = 1")),
              1);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM Mandates WHERE id = 2 AND iban = "
                                   "'DE02120300000000202051'")),
              1);

    Storage().DeleteMandate(QStringLiteral("DUP"));
    // Only id 2 is left, so group_concat gives the single value 2.
    EXPECT_EQ(Count(QStringLiteral("SELECT group_concat(id) FROM Mandates")), 2);
    // Deleting or updating a reference that does not exist changes nothing and throws nothing.
    Storage().DeleteMandate(QStringLiteral("NONE"));
    Storage().UpdateMandate(Mandate(QStringLiteral("NONE"), mtFirst));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM Mandates")), 1);
}

// --- import settings ---

TEST_F(StorageDBTest, ImportSettingsOfTheSameFileReplaceTheOlderOnes)
{
    // The lookalike path has X where the real one has an underscore, so a LIKE match would confuse
    // the two.
    const QString path = QStringLiteral("/home/anna/Kunden_2024 & Co.csv");
    const QString lookalike = QStringLiteral("/home/anna/KundenX2024 & Co.csv");
    const QString first = ImportXML(QStringLiteral("<FilePath>/home/anna/Kunden_2024 &amp; "
                                                   "Co.csv</FilePath><Version>1</Version>"),
                                    ftFile);
    const QString second = ImportXML(QStringLiteral("<FilePath>/home/anna/Kunden_2024 &amp; "
                                                    "Co.csv</FilePath><Version>2</Version>"),
                                     ftFile);
    const QString other = ImportXML(
        QStringLiteral("<FilePath>/home/anna/KundenX2024 &amp; Co.csv</FilePath>"), ftFile);
    const QString database = ImportXML(
        QStringLiteral("<DBConnection>Driver=QPSQL;Host=db</DBConnection>"), ftDBConnection);

    Storage().InsertOrUpdateImportSettings(first, ftFile, path);
    Storage().InsertOrUpdateImportSettings(other, ftFile, lookalike);
    Storage().InsertOrUpdateImportSettings(database, ftDBConnection,
                                           QStringLiteral("Driver=QPSQL;Host=db"));
    // Replaces the first settings of the same path instead of adding a row.
    Storage().InsertOrUpdateImportSettings(second, ftFile, path);
    // Too short to be taken: it neither replaces the second settings nor adds a row, which leaves
    // 3 rows.
    Storage().InsertOrUpdateImportSettings(QStringLiteral("<short/>"), ftFile, path);

    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM Imports")), 3);
    EXPECT_EQ(Storage().GetImportSettingsForFilePathOrDBConnection(path), second);
    EXPECT_EQ(Storage().GetImportSettingsForFilePathOrDBConnection(lookalike), other);
    EXPECT_EQ(Storage().GetImportSettingsForFilePathOrDBConnection(
                  QStringLiteral("Driver=QPSQL;Host=db")),
              database);
    EXPECT_EQ(Storage().GetImportSettingsForFilePathOrDBConnection(QStringLiteral("/none")),
              QString());
    EXPECT_EQ(Storage().GetLatestImportSettings(), second);
    EXPECT_EQ(Storage().GetLatestImportSettingsForFileType(ftDBConnection), database);
    EXPECT_EQ(Storage().GetLatestImportSettingsForFileType(ftSEPA), QString());
    // Latest first, with one entry per file.
    EXPECT_EQ(Storage().GetTOP10LatestImportSettingsForFileType(ftFile),
              (QStringList{second, other}));
}

// An empty table gives an empty list. Of twelve saves, only the ten latest are listed, newest
// first.
TEST_F(StorageDBTest, TopTenListsTheLatestTenFirst)
{
    EXPECT_TRUE(Storage().GetTOP10LatestImportSettings().isEmpty());
    QStringList saved;
    for (int i = 0; i < 12; ++i)
    {
        const QString path = QStringLiteral("/daten/datei%1.csv").arg(i);
        // Prepended, so saved.first() is always the latest.
        saved.prepend(ImportXML(QStringLiteral("<FilePath>%1</FilePath>").arg(path), ftFile));
        Storage().InsertOrUpdateImportSettings(saved.first(), ftFile, path);
    }
    EXPECT_EQ(Storage().GetTOP10LatestImportSettings(), saved.mid(0, 10));
}

// --- own accounts ---

namespace
{
// An own account with every stored field set away from its default.
class TTestSettingsAccount : public TSettingsAccountData
{
public:
    TTestSettingsAccount(const QString& pName, int pDBID, TDebitType pDebitType,
                         TSEPAStandard pPAINVersion)
    {
        fAccountName = pName;
        fDBID = pDBID;
        fDebitType = pDebitType;
        fPAINVersion = pPAINVersion;
        fName = QStringLiteral("Jörg \"Kassenwart\" 100% e.V.");
        fBankName = QStringLiteral("Sparkasse Köln_Bonn");
        fBIC = QStringLiteral("COLSDE33XXX");
        fBLZ = QStringLiteral("37050198");
        fKTO = QStringLiteral("1234567");
        fIBAN = QStringLiteral("DE29370501980001234567");
        fCentralBank = true;
        fCreditorID = cCreditor;
        fBatchBooking = false;
        fConvertToIBAN = false;
        fCreditorAddress = QStringLiteral("Hauptstraße 1\r\n50667 Köln");
        fDefaultBookingType = btDebit;
        fEMailSend = true;
        // Bytes outside ASCII, which must be read back unchanged.
        fEMailPassword = QByteArray("\x01\xfe\x80scrambled", 12);
        fEndToEndIdEditable = true;
        fExecutionDateAutoCorrection = false;
        // A time of day stored as a fraction of a day, which is why ExpectSameAccount compares it
        // within 1e-9.
        fExecutionDateDeadline = EncodeTime(14, 45, 0, 0);
        fExecutionDateOffset = 3;
        fExportFileName = QStringLiteral("sepa 'Jänner'.xml");
        fExportFileNameDTA = QStringLiteral("DTAUS1.txt");
        fExportPath = QStringLiteral("/home/anna/Zahlungen");
        fHBCIType = 1;
        fHBCIUserID = QStringLiteral("kunde%1");
        fLogPath = QStringLiteral("/home/anna/log.xlsx");
        fMaximumAmountOfBookingsToExportAtOnce = 250;
        fMaximumExecutionDateMeasuredInDays = 30;
        fTransferExecutionDateNOT1999 = true;
        ClearErrors();
    }
};

// Compares every stored field except the PAIN version. The account test checks that version
// separately, because it can be read back as a different value.
void ExpectSameAccount(const ISettingsAccountData& pRead, const ISettingsAccountData& pStored)
{
    EXPECT_EQ(pRead.GetAccountName(), pStored.GetAccountName());
    EXPECT_EQ(pRead.GetDBID(), pStored.GetDBID());
    EXPECT_EQ(pRead.GetDebitType(), pStored.GetDebitType());
    EXPECT_EQ(pRead.GetName(), pStored.GetName());
    EXPECT_EQ(pRead.GetBankName(), pStored.GetBankName());
    EXPECT_EQ(pRead.GetBIC(), pStored.GetBIC());
    EXPECT_EQ(pRead.GetBLZ(), pStored.GetBLZ());
    EXPECT_EQ(pRead.GetKTO(), pStored.GetKTO());
    EXPECT_EQ(pRead.GetIBAN(), pStored.GetIBAN());
    EXPECT_EQ(pRead.GetCentralBank(), pStored.GetCentralBank());
    EXPECT_EQ(pRead.GetCreditorID(), pStored.GetCreditorID());
    EXPECT_EQ(pRead.GetBatchBooking(), pStored.GetBatchBooking());
    EXPECT_EQ(pRead.GetConvertToIBAN(), pStored.GetConvertToIBAN());
    EXPECT_EQ(pRead.GetCreditorAddress(), pStored.GetCreditorAddress());
    EXPECT_EQ(pRead.GetDefaultBookingType(), pStored.GetDefaultBookingType());
    EXPECT_EQ(pRead.GetEMailSend(), pStored.GetEMailSend());
    EXPECT_EQ(pRead.GetEMailPasswordEncrypted(), pStored.GetEMailPasswordEncrypted());
    EXPECT_EQ(pRead.GetEndToEndIdEditable(), pStored.GetEndToEndIdEditable());
    EXPECT_EQ(pRead.GetExecutionDateAutoCorrection(), pStored.GetExecutionDateAutoCorrection());
    EXPECT_NEAR(pRead.GetExecutionDateDeadline(), pStored.GetExecutionDateDeadline(), 1e-9);
    EXPECT_EQ(pRead.GetExecutionDateOffset(), pStored.GetExecutionDateOffset());
    EXPECT_EQ(pRead.GetExportFileName(), pStored.GetExportFileName());
    EXPECT_EQ(pRead.GetExportFileNameDTA(), pStored.GetExportFileNameDTA());
    EXPECT_EQ(pRead.GetExportPath(), pStored.GetExportPath());
    EXPECT_EQ(pRead.GetHBCIType(), pStored.GetHBCIType());
    EXPECT_EQ(pRead.GetHBCIUserID(), pStored.GetHBCIUserID());
    EXPECT_EQ(pRead.GetLogPath(), pStored.GetLogPath());
    EXPECT_EQ(pRead.GetMaximumAmountOfBookingsToExportAtOnce(),
              pStored.GetMaximumAmountOfBookingsToExportAtOnce());
    EXPECT_EQ(pRead.GetMaximumExecutionDateMeasuredInDays(),
              pStored.GetMaximumExecutionDateMeasuredInDays());
    EXPECT_EQ(pRead.GetTransferExecutionDateNOT1999(), pStored.GetTransferExecutionDateNOT1999());
}
} // namespace

struct TAccountCase
{
    const char* Name;
    TDebitType DebitType;
    // PAIN version written by InsertAccount.
    TSEPAStandard Stored;
    // SEPA3 option set before inserting.
    bool SEPA3Enabled;
    // PAIN version expected when reading the account back.
    TSEPAStandard Read;
};

class StorageDBAccountTest : public StorageDBTest,
                             public ::testing::WithParamInterface<TAccountCase>
{
};

// The account is inserted under number 5 and must read back the same by name and by number.
TEST_P(StorageDBAccountTest, ReadsBackWhatWasStored)
{
    const TAccountCase& row = GetParam();
    std::dynamic_pointer_cast<TStorageOptions>(TStorageOptions::Get())
        ->SetSEPA3Enabled(row.SEPA3Enabled);
    const auto account = std::make_shared<TTestSettingsAccount>(
        QStringLiteral("Verein \"Ö\" 50%_") + row.Name, 5, row.DebitType, row.Stored);
    Storage().InsertAccount(account);

    const auto byName = Storage().SelectAccountByName(account->GetAccountName());
    ExpectSameAccount(*byName, *account);
    EXPECT_EQ(byName->GetPAINVersion(), row.Read);
    ExpectSameAccount(*Storage().SelectAccountByID(5), *account);
}

// For debit type 2, the stored version is replaced: ss008X01 reads back as ss00100303 with SEPA3
// off, and ss00800102 as ss00100103 with SEPA3 on. In the other cases, the version reads back as
// stored.
INSTANTIATE_TEST_SUITE_P(
    Kinds, StorageDBAccountTest,
    ::testing::Values(TAccountCase{"NoDebits", cNoDebitType, ss001X02, false, ss001X02},
                      TAccountCase{"B2B", 3, ss00100103, false, ss00100103},
                      TAccountCase{"DTADebitOrder", 1, ss001X03, true, ss001X03},
                      TAccountCase{"DebitVersionWritesTheDefault", 2, ss008X01, false, ss00100303},
                      TAccountCase{"DebitVersionWritesTheNewerDefault", 2, ss00800102, true,
                                   ss00100103}),
    [](const ::testing::TestParamInfo<TAccountCase>& pInfo) { return pInfo.param.Name; });

// Number -1 asks for the next free number. The empty table gives 1; after row 7 is added, the next
// is 8, so the gap from 2 to 6 is not filled.
TEST_F(StorageDBTest, NewAccountsTakeTheNextFreeNumber)
{
    TQuorSqlQuery::Execute(TDatamod::GetInstance().Connection(),
                           QStringLiteral("DELETE FROM Kontos"));
    Storage().InsertAccount(
        std::make_shared<TTestSettingsAccount>(QStringLiteral("Erstes"), -1, 2, ss00100303));
    EXPECT_EQ(Storage().SelectAccountByName(QStringLiteral("Erstes"))->GetDBID(), 1);

    InsertAccountRow(QStringLiteral("Sieben"), 7);
    Storage().InsertAccount(
        std::make_shared<TTestSettingsAccount>(QStringLiteral("Neues"), -1, 2, ss00100303));
    EXPECT_EQ(Storage().SelectAccountByName(QStringLiteral("Neues"))->GetDBID(), 8);

    // The list is not in number order (1, 8, 7): Erstes comes first and Sieben last, as in name
    // order.
    const auto accounts = Storage().SelectAccounts();
    ASSERT_EQ(accounts.size(), 3);
    EXPECT_EQ(accounts.at(0)->GetAccountName(), QStringLiteral("Erstes"));
    EXPECT_EQ(accounts.at(2)->GetAccountName(), QStringLiteral("Sieben"));
}

// Name and number lookups of a missing account throw. An update that meets no row throws with the
// count of updated rows, here 0.
TEST_F(StorageDBTest, AccountLookupsAndUpdatesMeetExactlyOneRow)
{
    EXPECT_THROW(Storage().SelectAccountByName(QStringLiteral("Fehlt")), ESelectAccountDBException);
    EXPECT_THROW(Storage().SelectAccountByID(99), ESelectAccountDBException);
    try
    {
        Storage().UpdateAccount(
            std::make_shared<TTestSettingsAccount>(QStringLiteral("Fehlt"), 99, 2, ss00100303));
        ADD_FAILURE() << "no exception";
    }
    catch (const ESelectAccountDBException& e)
    {
        EXPECT_EQ(e.Message(), QStringLiteral("Not exactly one account was updated: 0"));
    }

    // Renaming the account renames its bookings' account; deleting it deletes them.
    Storage().InsertBooking(std::make_shared<TTestBooking>(btTransfer, bkBooking,
                                                           Currency::FromCents(100), nullptr,
                                                           SEPAParty(), nullptr, QStringList{}));
    // Renaming account 2 carries the new name into its bookings' KontoID.
    Storage().UpdateAccount(
        std::make_shared<TTestSettingsAccount>(QStringLiteral("Umbenannt"), 2, 2, ss00100303));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM Buchungen WHERE KontoID = 'Umbenannt'")),
              1);
    // Deleting the account also deletes its bookings.
    Storage().DeleteAccount(2);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM Buchungen")), 0);
    EXPECT_THROW(Storage().SelectAccountByID(2), ESelectAccountDBException);
}

TEST_F(StorageDBTest, MandateWritesReportWhatTheDatabaseRefused)
{
    ASSERT_TRUE(Storage().InsertMandate(Mandate(QStringLiteral("WEG"), mtFirst)));
    // Another program deleting the row between the lookup and the update looks like this.
    TQuorSqlQuery::Execute(TDatamod::GetInstance().Connection(),
                           QStringLiteral("CREATE TRIGGER Gone BEFORE UPDATE ON Mandates BEGIN "
                                          "SELECT RAISE(IGNORE); END"));
    try
    {
        // An update that changed no row is reported as EMultiUserDatabaseException with this
        // message and source.
        Storage().UpdateMandate(Mandate(QStringLiteral("WEG"), mtRecurrent));
        ADD_FAILURE() << "no exception";
    }
    catch (const EMultiUserDatabaseException& e)
    {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Dieser Datensatz wurde bereits durch einen anderen Benutzer "
                                 "gelöscht."));
        EXPECT_EQ(e.Source(), QStringLiteral("Exception updating mandate"));
    }

    // RAISE(ABORT) refuses every insert. InsertMandate reports this by returning false, not by
    // throwing.
    TQuorSqlQuery::Execute(TDatamod::GetInstance().Connection(),
                           QStringLiteral("CREATE TRIGGER Refused BEFORE INSERT ON Mandates BEGIN "
                                          "SELECT RAISE(ABORT, 'refused'); END"));
    EXPECT_FALSE(Storage().InsertMandate(Mandate(QStringLiteral("NEU"), mtFirst)));
}

// A stored date reads as its day whatever the column holds after it; text that is no ISO date
// reads as no date, and a stored mandate's type follows from its use.
struct TStoredDateCase
{
    const char* Name;
    QVariant Stored;
    QDate Expected;
};

// No database fixture: StoredMandate builds the mandate from the values alone.
class StorageDBStoredDateTest : public ::testing::TestWithParam<TStoredDateCase>
{
};

TEST_P(StorageDBStoredDateTest, ReadsTheDay)
{
    // The same stored value is passed for all three dates, so each case tests one text for every
    // date.
    const auto mandate = TStorageDB::StoredMandate(
        cCreditor, QStringLiteral("DE02120300000000202051"), QStringLiteral("REF"), 1,
        GetParam().Stored, GetParam().Stored, GetParam().Stored);
    const TDateTime expected =
        GetParam().Expected.isValid() ? QDateToDateTime(GetParam().Expected) : NoDateTime;
    EXPECT_EQ(expected, mandate->GetGrantDate());
    EXPECT_EQ(expected, mandate->GetExpiryDate());
    // A read date above 0 makes the mandate recurrent; without a date it is mtFirst.
    EXPECT_EQ(expected > 0 ? mtRecurrent : mtFirst, mandate->GetMandateType());
}

// A valid day followed by a time reads as that day. An impossible day such as February 30,
// single-digit month or day parts, words, empty text and null all read as no date.
INSTANTIATE_TEST_SUITE_P(
    Texts, StorageDBStoredDateTest,
    ::testing::Values(TStoredDateCase{"Day", QStringLiteral("2025-03-01"), QDate(2025, 3, 1)},
                      TStoredDateCase{"WithTime", QStringLiteral("2025-03-01T10:20:30"),
                                      QDate(2025, 3, 1)},
                      TStoredDateCase{"NoDay", QStringLiteral("2025-02-30"), QDate()},
                      TStoredDateCase{"ShortParts", QStringLiteral("2025-3-1"), QDate()},
                      TStoredDateCase{"Text", QStringLiteral("gestern"), QDate()},
                      TStoredDateCase{"Empty", QString(), QDate()},
                      TStoredDateCase{"Null", QVariant(), QDate()}),
    [](const auto& pInfo) { return std::string(pInfo.param.Name); });
