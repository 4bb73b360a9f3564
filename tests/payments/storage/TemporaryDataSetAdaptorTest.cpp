/*
 * Tests TTemporaryDataSetAdaptor against a bookings database of 25 rows, with process parameters,
 * the current account name, an in-memory account store and a record set over all bookings prepared
 * per test and undone in reverse. The cases cover copying a source up to the account's export
 * limit, editing the copy without touching the database, and filling a bank-name column through a
 * banking bridge. Others convert account data to national or SEPA form against a small bank
 * directory, and build bookings from a set's columns or from rows taken for worker threads. The
 * last compare row dates with the set's own reading and map payment keys and debit flags to
 * booking types.
 */
#include "payments/storage/TTemporaryDataSetAdaptor.h"

#include "core/cmdline/TProcessParameters.h"
#include "core/errors/SysUtilsExceptions.h"
#include "core/rtl/EConvertError.h"
#include "payments/records/IAccountData.h"
#include "payments/records/IBookingData.h"
#include "payments/records/TCurrentAccount.h"
#include "payments/records/TGlobalOptions.h"
#include "payments/records/TMemoryAccountStore.h"
#include "payments/rules/IBankingBridge.h"
#include "payments/rules/TBankData.h"
#include "payments/storage/TQuorSqlQuery.h"
#include "platform/bac/bankinfo/CoBlzInfo.h"
#include "platform/bac/bankinfo/TBankDirectory.h"
#include "tests/payments/records/SettingsAccountTestSupport.h"
#include "tests/payments/storage/BookingsTestSupport.h"
#include "tests/support/PrintQString.h"

#include <optional>
#include <thread>

namespace
{
// A settings account whose export limit is fixed at construction; UseLimit files it in the store
// under the current account name.
class TLimitedAccount : public TTestSettingsAccount
{
public:
    explicit TLimitedAccount(int pLimit) : fLimit(pLimit) {}
    int GetMaximumAmountOfBookingsToExportAtOnce() const override { return fLimit; }
    int fLimit;
};

class TNamingBridge : public IBankingBridge
{
public:
    // Only getBankName matters to these tests; every other bridge call answers empty or false.
    QString GenerateBLZ(const QString&) override { return {}; }
    QString GenerateKTO(const QString&) override { return {}; }
    bool EnsureBICforIBAN(const QString&, QString&) override { return false; }
    QString getBankName(const QString& pBicOrBlz) override
    {
        // Only BYLADEM1001 has a name, so a row whose code was changed to XXXXDEXX gets an empty
        // string.
        return pBicOrBlz == QStringLiteral("BYLADEM1001") ? QStringLiteral("Bayerische Bank")
                                                          : QString();
    }
    bool IsKnownBIC(const QString&) override { return false; }
};

class TemporaryDataSetAdaptorTest : public TBookingsDatabaseTest
{
protected:
    void SetUp() override
    {
        TBookingsDatabaseTest::SetUp();
        TProcessParameters::Set({QStringLiteral("remitra"), QStringLiteral("/ForgetSettings")});
        TGlobalOptions::GetInstance()->SetKontoAktuell(QStringLiteral("Testkonto"));
        fStore = std::make_shared<TMemoryAccountStore>();
        SetAccountStore(fStore);
        // Names are zero-padded, "Name 01" to "Name 25", and fIds keeps the inserted IDs in
        // insertion order; the tests rely on fIds[i] being the i-th row of the source ordered by
        // ID.
        for (int row = 1; row <= 25; ++row)
            fIds << InsertBooking({QStringLiteral("Name %1").arg(row, 2, 10, QChar(u'0'))});
        // The source only gets its statement here and stays closed; each test decides whether to
        // open it before handing it over.
        fSource = std::make_unique<TRecordSet>(fDb);
        fSource->SetCommandText(QStringLiteral("SELECT * FROM Buchungen ORDER BY ID"));
    }
    void TearDown() override
    {
        // The bridge, current account and store are cleared before the global options and process
        // parameters, and the database fixture goes last, the reverse of SetUp.
        SetBankingBridge(nullptr);
        TCurrentAccount::DestroyInstance();
        SetAccountStore(nullptr);
        TGlobalOptions::DestroyInstance();
        TProcessParameters::Reset();
        TBookingsDatabaseTest::TearDown();
    }

    // Destroying TCurrentAccount afterwards means the next use starts afresh instead of keeping an
    // account created before this one was added.
    void UseLimit(int pLimit)
    {
        auto account = std::make_shared<TLimitedAccount>(pLimit);
        account->fAccountName = QStringLiteral("Testkonto");
        fStore->Add(account);
        TCurrentAccount::DestroyInstance();
    }

    std::shared_ptr<TMemoryAccountStore> fStore;
    std::unique_ptr<TRecordSet> fSource;
    QList<qint64> fIds;
};

// Expected is both the record count after opening and, minus one, the index into fIds of the last
// copied row.
struct TLimitCase
{
    const char* Name;
    bool OnlySpecificAmount;
    int Limit;
    int Expected;
};

class AdaptorLimitTest : public TemporaryDataSetAdaptorTest,
                         public ::testing::WithParamInterface<TLimitCase>
{
};

// Example: with a limit of 10 and the limit asked for, the copy holds 10 of the 25 rows and its
// last row carries fIds[9].
TEST_P(AdaptorLimitTest, CopiesUpToTheAccountsLimit)
{
    UseLimit(GetParam().Limit);
    TTemporaryDataSetAdaptor adaptor(*fSource, GetParam().OnlySpecificAmount);
    // Constructing the adaptor opens nothing: neither it nor the closed source is active until
    // Open.
    EXPECT_FALSE(adaptor.Active());
    EXPECT_FALSE(fSource->Active());
    adaptor.Open();
    EXPECT_EQ(GetParam().Expected, adaptor.RecordCount());
    adaptor.Last();
    EXPECT_EQ(fIds[GetParam().Expected - 1], adaptor.AsInteger(QStringLiteral("ID")));
}

// Traced: 25 rows with limit 10 give 10; limit 0 counts as no limit and gives 25; with
// OnlySpecificAmount false the limit of 10 is ignored and all 25 are copied.
INSTANTIATE_TEST_SUITE_P(Cases, AdaptorLimitTest,
                         ::testing::Values(TLimitCase{"LimitOfTen", true, 10, 10},
                                           TLimitCase{"NoLimit", true, 0, 25},
                                           TLimitCase{"LimitNotAsked", false, 10, 25}),
                         [](const auto& pInfo) { return std::string(pInfo.param.Name); });

TEST_F(TemporaryDataSetAdaptorTest, CopyIsEditableWithoutTouchingTheDatabase)
{
    fSource->Open();
    TTemporaryDataSetAdaptor adaptor(*fSource);
    // A source that was open stays open.
    EXPECT_TRUE(fSource->Active());
    adaptor.Open();
    // The copy keeps the source's columns and, once open, stands on the first row.
    EXPECT_EQ(fSource->FieldNames(), adaptor.FieldNames());
    EXPECT_EQ(QStringLiteral("Name 01"), adaptor.AsString(QStringLiteral("EmpfaengerName")));
    adaptor.Edit();
    adaptor.SetValue(QStringLiteral("EmpfaengerKtoNr"), QStringLiteral("1234"));
    adaptor.Post();
    // Edit, Post and Delete act on the copy only; InvalidIDList returns the adaptor's own list, so
    // appending to it changes what the adaptor reports.
    adaptor.Delete();
    adaptor.InvalidIDList() << fIds[0];
    EXPECT_EQ(24, adaptor.RecordCount());
    // All 25 database rows still hold the original account number, so the edit of "1234" never
    // reached the database.
    EXPECT_EQ(25, Count(QStringLiteral("SELECT COUNT(*) FROM Buchungen WHERE EmpfaengerKtoNr = "
                                       "'DE02120300000000202051'")));
    EXPECT_EQ(TDatasetIDList{fIds[0]}, adaptor.InvalidIDList());
}

TEST_F(TemporaryDataSetAdaptorTest, FillsTheBankNameColumn)
{
    SetBankingBridge(std::make_shared<TNamingBridge>());
    // Only the second row gets the unknown code; the first keeps the code the bridge names.
    TQuorSqlQuery::Execute(fDb,
                           QStringLiteral("UPDATE Buchungen SET EmpfaengerBLZ = 'XXXXDEXX' "
                                          "WHERE ID = :id"),
                           {{QStringLiteral("id"), fIds[1]}});
    TTemporaryDataSetAdaptor adaptor(*fSource);
    // The first argument is the column to fill and the second the column holding the code; the
    // call leaves the adaptor closed, and the names appear once it is opened.
    adaptor.FillBankNameField(QStringLiteral("Ausfuehrungsart"), QStringLiteral("EmpfaengerBLZ"));
    EXPECT_FALSE(adaptor.Active());
    adaptor.Open();
    EXPECT_EQ(QStringLiteral("Bayerische Bank"),
              adaptor.AsString(QStringLiteral("Ausfuehrungsart")));
    adaptor.Next();
    EXPECT_EQ(QString(), adaptor.AsString(QStringLiteral("Ausfuehrungsart")));
}

// An in-memory bookings source with the account columns of the joined export queries.
void AddRow(TRecordSet& pSet, qint64 pId, const QString& pRecipientAccount,
            const QString& pRecipientBank)
{
    // Every row gets the same sender account and bank code; only ID and recipient differ.
    pSet.Append();
    pSet.SetValue(QStringLiteral("ID"), pId);
    pSet.SetValue(QStringLiteral("RcptKto"), pRecipientAccount);
    pSet.SetValue(QStringLiteral("RcptBLZ"), pRecipientBank);
    pSet.SetValue(QStringLiteral("SendKto"), QStringLiteral("532013000"));
    pSet.SetValue(QStringLiteral("SendBLZ"), QStringLiteral("37040044"));
    pSet.Post();
}

// The accounts are checked against a small bank directory that knows the German banks used.
class TSmallBankDirectory
{
public:
    TSmallBankDirectory()
    {
        // Shutting down first drops any bank information built from an earlier source, so the
        // factory set below takes effect.
        TBankData::Shutdown();
        const auto directory = TBankDirectory::LoadFromFile(
            QStringLiteral(REMITRA_SOURCE_DIR "/tests/data/banking/directory.tsv"));
        // The lambda holds its own copy of the loaded directory, so it outlives the constructor;
        // the destructor clears the factory again so later tests do not use this directory.
        TBankData::SetBankInfoFactory([directory] { return CoBlzInfo::Create(directory); });
    }
    ~TSmallBankDirectory()
    {
        TBankData::Shutdown();
        TBankData::SetBankInfoFactory({});
    }
};

TEST_F(TemporaryDataSetAdaptorTest, NationalConversionDropsAccountsThatAreSEPAOnly)
{
    const TSmallBankDirectory banks;
    UseLimit(0);
    TRecordSet source;
    source.AddFieldDef(QStringLiteral("ID"), QMetaType::LongLong);
    for (const char* field : {"RcptKto", "RcptBLZ", "SendKto", "SendBLZ"})
        source.AddFieldDef(QString::fromLatin1(field), QMetaType::QString);
    // The set is opened only to append rows and closed again, so the conversions below receive a
    // closed source.
    source.Open();
    AddRow(source, 1, QStringLiteral("202051"), QStringLiteral("12030000"));
    // An Austrian account has no German account number and bank code.
    AddRow(source, 2, QStringLiteral("AT611904300234573201"), QStringLiteral("BKAUATWW"));
    AddRow(source, 3, QStringLiteral("532013000"), QStringLiteral("37040044"));
    source.Close();

    // National form: row 2 has no German account number and bank code, so its ID goes into
    // InvalidIDList and it is left out; rows 1 and 3 stay with their numbers unchanged.
    const auto national = TTemporaryDataSetAdaptor::GetConvertedBankData(source, false, false);
    EXPECT_EQ(TDatasetIDList{2}, national->InvalidIDList());
    national->Open();
    ASSERT_EQ(2, national->RecordCount());
    EXPECT_EQ(QStringLiteral("202051"), national->AsString(QStringLiteral("RcptKto")));
    national->Last();
    EXPECT_EQ(3, national->AsInteger(QStringLiteral("ID")));
    EXPECT_EQ(QStringLiteral("37040044"), national->AsString(QStringLiteral("RcptBLZ")));

    // SEPA form keeps all three rows: for example 202051 at 12030000 becomes
    // DE02120300000000202051 with BYLADEM1001, the Austrian account is kept as given, and the
    // sender account is converted as well.
    const auto sepa = TTemporaryDataSetAdaptor::GetConvertedBankData(source, true, false);
    EXPECT_TRUE(sepa->InvalidIDList().isEmpty());
    sepa->Open();
    ASSERT_EQ(3, sepa->RecordCount());
    const QList<QStringList> expected{{"DE02120300000000202051", "BYLADEM1001"},
                                      {"AT611904300234573201", "BKAUATWW"},
                                      {"DE89370400440532013000", "COBADEFFXXX"}};
    for (const QStringList& row : expected)
    {
        EXPECT_EQ(row.at(0), sepa->AsString(QStringLiteral("RcptKto")));
        EXPECT_EQ(row.at(1), sepa->AsString(QStringLiteral("RcptBLZ")));
        EXPECT_EQ(QStringLiteral("DE89370400440532013000"),
                  sepa->AsString(QStringLiteral("SendKto")));
        sepa->Next();
    }
}

// A walk reads its columns by where they stand, found once per set: a set is read at its own
// places, also when it was read before with other columns, and a missing column is refused by
// its name.
TEST_F(TemporaryDataSetAdaptorTest, ReadsABookingWhereverTheSetHoldsItsColumns)
{
    const TSmallBankDirectory banks;
    UseLimit(0);
    // With two purpose lines set, the SEPA purpose expected below joins Vwz1 and Vwz2 with a
    // space.
    TGlobalOptions::GetInstance()->SetAnzVwz(2);
    TQuorSqlQuery::Execute(fDb, QStringLiteral("UPDATE Buchungen SET Vwz1 = 'Beitrag ' || ID, "
                                               "Vwz2 = 'Jahr 2026', EndToEndId = 'E2E-' || ID, "
                                               "Zahlungsschluessel = '51000', Lastschrift = 0"));
    // The second statement puts the columns in another order and leaves many out; the same set
    // object reads both, so column positions found for the first must not be reused for the
    // second.
    const QStringList statements{
        QStringLiteral("SELECT * FROM Buchungen ORDER BY ID"),
        QStringLiteral("SELECT Vwz2, Vwz1, EndToEndId, Datum, Betrag, Lastschrift, "
                       "Zahlungsschluessel, EmpfaengerName, EmpfaengerBLZ, EmpfaengerKtoNr, ID "
                       "FROM Buchungen ORDER BY ID")};
    TRecordSet set(fDb);
    for (const QString& statement : statements)
    {
        SCOPED_TRACE(statement.toStdString());
        set.Close();
        set.SetCommandText(statement);
        set.Open();
        // Next moves to the second row, which is why the expected values use fIds[1] and "Name
        // 02".
        set.Next();
        const auto booking = TTemporaryDataSetAdaptor::GetBookingFromDataset(set, false);
        const QString id = QString::number(fIds[1]);
        EXPECT_EQ(QStringLiteral("Name 02"), booking->GetOtherAccount()->GetName());
        EXPECT_EQ(QStringLiteral("DE02120300000000202051"), booking->GetOtherAccount()->GetIBAN());
        EXPECT_EQ(btTransfer, booking->GetBookingType());
        EXPECT_EQ(Currency::FromRaw(10000), booking->GetAmount());
        EXPECT_EQ(QStringLiteral("Beitrag %1 Jahr 2026").arg(id), booking->GetPurposeSEPA());
        EXPECT_EQ(QStringLiteral("E2E-") + id, booking->GetEndToEndId());
    }

    // This set lacks EndToEndId as well as ID, and reading it must throw an EInvalidOpException
    // whose message names the column in quotes.
    TRecordSet partial(fDb);
    partial.SetCommandText(QStringLiteral("SELECT EmpfaengerKtoNr, EmpfaengerBLZ, EmpfaengerName, "
                                          "Vwz1, Vwz2, Zahlungsschluessel, Lastschrift, Betrag, "
                                          "Datum FROM Buchungen"));
    partial.Open();
    try
    {
        TTemporaryDataSetAdaptor::GetBookingFromDataset(partial, false);
        // Reached only when no exception was thrown.
        ADD_FAILURE() << "a set without EndToEndId was read";
    }
    catch (const EInvalidOpException& e)
    {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("'EndToEndId'")))
            << e.what();
    }
}

// A row taken for a worker keeps a stored date as its text; the booking made of it on another
// thread has the date the set reads, whatever the column holds.
TEST_F(TemporaryDataSetAdaptorTest, ABookingOfATakenRowHasTheSetsDateOnAnyThread)
{
    const TSmallBankDirectory banks;
    UseLimit(0);
    TGlobalOptions::GetInstance()->SetAnzVwz(2);
    TQuorSqlQuery::Execute(fDb, QStringLiteral("UPDATE Buchungen SET Zahlungsschluessel = '51000', "
                                               "Lastschrift = 0, EndToEndId = 'E2E'"));
    // One value per row in ID order: ISO text with T, with a space, a date alone, null, text that
    // is no date, an empty string, an integer, and a repeat of the first text.
    const QList<QVariant> stored{QStringLiteral("2026-03-04T05:06:07"),
                                 QStringLiteral("2026-03-04 05:06:07"),
                                 QStringLiteral("2026-03-04"),
                                 QVariant(),
                                 QStringLiteral("kein Datum"),
                                 QString(""),
                                 qint64(20260304),
                                 QStringLiteral("2026-03-04T05:06:07")};
    for (qsizetype i = 0; i < stored.size(); ++i)
        TQuorSqlQuery::Execute(fDb, QStringLiteral("UPDATE Buchungen SET Datum = :datum WHERE ID = :id"),
                               {{QStringLiteral("datum"), stored[i]},
                                {QStringLiteral("id"), fIds[i]}});
    // Preparation must succeed before any row is taken, and the set is read forward only.
    ASSERT_TRUE(TTemporaryDataSetAdaptor::PrepareBuildingOnWorkers());
    TRecordSet set(fDb);
    set.SetForwardOnly(true);
    set.SetCommandText(QStringLiteral("SELECT * FROM Buchungen ORDER BY ID"));
    set.Open();
    ASSERT_TRUE(TTemporaryDataSetAdaptor::CanTakeBookingRows(set));
    TTemporaryDataSetAdaptor::TBookingRow row;
    for (qsizetype i = 0; i < stored.size(); ++i, set.Next())
    {
        SCOPED_TRACE(stored[i].toString().toStdString());
        // The same row object is refilled on each pass, so the worker sees only the current row's
        // values.
        TTemporaryDataSetAdaptor::TakeBookingRow(set, row);
        // The expected date is read from the set on this thread for the same row, so the test
        // compares two readings rather than fixed dates.
        const TDateTime expected =
            TTemporaryDataSetAdaptor::GetBookingFromDataset(set, false)->GetExecutionDate();
        std::optional<TDateTime> made;
        // The lambda captures row and made by reference; join finishes before either is read or
        // changed again.
        std::thread worker([&] {
            made = TTemporaryDataSetAdaptor::GetBookingFromRow(row, false, false)
                       ->GetExecutionDate();
        });
        worker.join();
        ASSERT_TRUE(made.has_value());
        EXPECT_EQ(*made, expected);
    }
}

// A walk reads each row's date off the text it last saw: more texts than it keeps, one seen
// again after others pushed it out, and values that are no date text all read as the set reads
// them.
TEST_F(TemporaryDataSetAdaptorTest, AWalksRowDateIsTheSetsDate)
{
    // Twelve distinct date texts, then repeats of the first and last and four values that are no
    // such text, 19 in all; the assertion below keeps them within the 25 rows.
    QList<QVariant> stored;
    for (int day = 1; day <= 12; ++day)
        stored << QStringLiteral("2026-03-%1T08:00:00").arg(day, 2, 10, QChar(u'0'));
    stored << QStringLiteral("2026-03-01T08:00:00") << QStringLiteral("2026-03-12T08:00:00")
           << QStringLiteral("2026-03-04 05:06:07") << QVariant() << QStringLiteral("kein Datum")
           << QString("") << qint64(20260304);
    ASSERT_LE(stored.size(), fIds.size());
    for (qsizetype i = 0; i < stored.size(); ++i)
        TQuorSqlQuery::Execute(
            fDb, QStringLiteral("UPDATE Buchungen SET Datum = :datum WHERE ID = :id"),
            {{QStringLiteral("datum"), stored[i]}, {QStringLiteral("id"), fIds[i]}});
    // Both a forward-only and a scrollable set are walked, and each must agree with AsDateTime on
    // every row.
    for (const bool forwardOnly : {true, false})
    {
        TRecordSet set(fDb);
        set.SetForwardOnly(forwardOnly);
        set.SetCommandText(QStringLiteral("SELECT * FROM Buchungen ORDER BY ID"));
        set.Open();
        for (qsizetype i = 0; i < stored.size(); ++i, set.Next())
        {
            SCOPED_TRACE(stored[i].toString().toStdString());
            const QDateTime read = TTemporaryDataSetAdaptor::RowDateTime(set);
            const QDateTime expected = set.AsDateTime(QStringLiteral("Datum"));
            EXPECT_EQ(read, expected);
            EXPECT_EQ(read.isNull(), expected.isNull());
        }
    }
}

// Debit is the value written to the Lastschrift column; a missing Expected marks a key that must
// throw.
struct TKeyCase
{
    const char* Name;
    const char* Key;
    int Debit;
    std::optional<TBookingType> Expected; // none: the key is refused
};

class BookingTypeOfKeyTest : public ::testing::TestWithParam<TKeyCase>
{
};

TEST_P(BookingTypeOfKeyTest, FollowsKeyAndDebitFlag)
{
    const TKeyCase& c = GetParam();
    // Refused keys only check the throw; no dataset is built for them.
    if (!c.Expected)
    {
        EXPECT_THROW(TTemporaryDataSetAdaptor::BookingTypeOf(QString::fromLatin1(c.Key), c.Debit),
                     EConvertError);
        return;
    }
    EXPECT_EQ(*c.Expected,
              TTemporaryDataSetAdaptor::BookingTypeOf(QString::fromLatin1(c.Key), c.Debit));

    // The same row in a dataset: ContainsTransactionType finds exactly that type.
    TRecordSet set;
    set.AddFieldDef(QStringLiteral("Zahlungsschluessel"), QMetaType::QString);
    set.AddFieldDef(QStringLiteral("Lastschrift"), QMetaType::Int);
    set.Open();
    set.Append();
    set.SetValue(QStringLiteral("Zahlungsschluessel"), QString::fromLatin1(c.Key));
    set.SetValue(QStringLiteral("Lastschrift"), c.Debit);
    set.Post();
    set.Close();
    // The one-row set must report the expected type and none of the other three, the remaining
    // three being the four known types minus the expected one.
    EXPECT_TRUE(TTemporaryDataSetAdaptor::ContainsTransactionType(set, {*c.Expected}));
    QSet<TBookingType> others{btTransfer, btDebit, btSalary, btCapitalForming};
    others.remove(*c.Expected);
    EXPECT_FALSE(TTemporaryDataSetAdaptor::ContainsTransactionType(set, others));
    // ContainsTransactionType leaves the closed set closed.
    EXPECT_FALSE(set.Active());
}

// Traced: 51000 gives a transfer even with the debit flag 1; 53000 gives a debit with the flag and
// a salary without; an empty key and 05000 give a debit; 54006 is capital-forming; 99999 throws.
INSTANTIATE_TEST_SUITE_P(Cases, BookingTypeOfKeyTest,
                         ::testing::Values(TKeyCase{"Transfer", "51000", 0, btTransfer},
                                           TKeyCase{"TransferKeyWinsOverDebitFlag", "51000", 1,
                                                    btTransfer},
                                           TKeyCase{"DebitFlag", "53000", 1, btDebit},
                                           TKeyCase{"EmptyKeyIsDebit", "", 0, btDebit},
                                           TKeyCase{"DebitKey", "05000", 0, btDebit},
                                           TKeyCase{"Salary", "53000", 0, btSalary},
                                           TKeyCase{"CapitalForming", "54006", 0, btCapitalForming},
                                           TKeyCase{"UnknownKey", "99999", 0, std::nullopt}),
                         [](const auto& pInfo) { return std::string(pInfo.param.Name); });

TEST(TemporaryDataSetAdaptorKeyTest, EmptyDatasetContainsNoType)
{
    // The set has its column defined but is never opened and holds no rows, so no type can be
    // found.
    TRecordSet set;
    set.AddFieldDef(QStringLiteral("Zahlungsschluessel"), QMetaType::QString);
    EXPECT_FALSE(TTemporaryDataSetAdaptor::ContainsTransactionType(set, {btDebit}));
}
} // namespace
