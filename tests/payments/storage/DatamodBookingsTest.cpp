#include "payments/storage/TDatamodBookings.h"

#include "core/cmdline/TProcessParameters.h"
#include "core/utils/TDialog.h"
#include "payments/records/TCurrentAccount.h"
#include "payments/records/TGlobalOptions.h"
#include "payments/records/TMemoryAccountStore.h"
#include "payments/storage/TQuorSqlQuery.h"
#include "tests/payments/records/SettingsAccountTestSupport.h"
#include "tests/payments/storage/BookingsTestSupport.h"
#include "tests/support/PrintQString.h"

namespace
{
class TMarkingAccount : public TTestSettingsAccount
{
public:
    using TCreditorAccountData::fCreditorID;
    using TCreditorAccountData::fDebitType;
};

class TRecordingDialogs : public IQuorDialogService
{
public:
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

const QString cCreditor = QStringLiteral("DE98ZZZ09999999999");

class DatamodBookingsTest : public TBookingsDatabaseTest
{
protected:
    void SetUp() override
    {
        TBookingsDatabaseTest::SetUp();
        TProcessParameters::Set({QStringLiteral("remitra"), QStringLiteral("/ForgetSettings")});
        TGlobalOptions::GetInstance()->SetKontoAktuell(QStringLiteral("Testkonto"));
        auto account = std::make_shared<TMarkingAccount>();
        account->fAccountName = QStringLiteral("Testkonto");
        account->fCreditorID = cCreditor;
        account->fDebitType = 2;
        fStore = std::make_shared<TMemoryAccountStore>();
        fStore->Add(account);
        SetAccountStore(fStore);
        TCurrentAccount::DestroyInstance();
        fDialogs = std::make_shared<TRecordingDialogs>();
        TDialog::SetService(fDialogs);
    }
    void TearDown() override
    {
        TDialog::SetService(nullptr);
        TCurrentAccount::DestroyInstance();
        SetAccountStore(nullptr);
        TGlobalOptions::DestroyInstance();
        TProcessParameters::Reset();
        TBookingsDatabaseTest::TearDown();
    }

    QVariant MandateFirstDate(const QString& pReference) const
    {
        return Value(fDb, QStringLiteral("SELECT frst_date FROM Mandates WHERE mandate_ref = '%1'")
                              .arg(pReference));
    }

    std::shared_ptr<TMemoryAccountStore> fStore;
    std::shared_ptr<TRecordingDialogs> fDialogs;
};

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
        const QString reference = QStringLiteral("REF-%1").arg(row, 3, 10, QChar(u'0'));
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
    EXPECT_FALSE(bookings.Active());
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
        while (row > marking.BatchLastRows[batch])
            ++batch;
        const QDate expected = QDate(2026, 1, 1).addDays(marking.BatchLastRows[batch]);
        EXPECT_EQ(expected.toString(Qt::ISODate), MandateFirstDate(reference).toString().left(10))
            << reference.toStdString();
    }
    EXPECT_EQ(marking.Bookings - marking.InvalidRows.size(),
              Count(QStringLiteral("SELECT COUNT(*) FROM Mandates WHERE expiry_date = '%1'")
                        .arg(QDate::currentDate().addMonths(36).toString(Qt::ISODate))));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MarkAsProcessedTest,
    ::testing::Values(TMarkCase{"TwoHundredFifty", 250, {}, {100, 200, 250}},
                      // Left-out ids do not count towards a batch, so the first one reaches
                      // further.
                      TMarkCase{"LeftOutIdsAreNotCounted", 250, {3, 50, 120}, {102, 203, 250}},
                      TMarkCase{"FewerThanABatch", 7, {7}, {6}}),
    [](const auto& pInfo) { return std::string(pInfo.param.Name); });

TEST_F(DatamodBookingsTest, DtaMarkingKeepsFirstUseDatesAndRecordsTheKind)
{
    InsertBooking({QStringLiteral("A"), 100, QDate(2026, 2, 1), true, QStringLiteral("Unbekannt"),
                   QStringLiteral("M1")});
    InsertMandate(QStringLiteral("M1"), cCreditor);
    InsertMandate(QStringLiteral("M2"), cCreditor, QDate(2025, 5, 5));
    InsertBooking({QStringLiteral("B"), 100, QDate(2026, 2, 1), true, QStringLiteral("Unbekannt"),
                   QStringLiteral("M2")});
    TDatamodBookings datamod(fDb);
    datamod.MarkAsProcessed(datamod.BetterADODataSetBuchungen(), teDTAFile, {}, false);
    EXPECT_TRUE(MandateFirstDate(QStringLiteral("M1")).isNull());
    EXPECT_EQ(QStringLiteral("2025-05-05"), MandateFirstDate(QStringLiteral("M2")).toString());
    EXPECT_EQ(2,
              Count(QStringLiteral("SELECT COUNT(*) FROM Buchungen WHERE Offen = 0 AND "
                                   "Ausfuehrungsart = 'DTA-Datei' AND Erstelldatum IS NOT NULL")));
}

TEST_F(DatamodBookingsTest, RefusedMarkingShowsTheErrorAndMarksNothing)
{
    for (int row = 0; row < 150; ++row)
        InsertBooking({QStringLiteral("N%1").arg(row)});
    // The second batch fails: the first one must not stay marked on its own.
    TQuorSqlQuery::Execute(fDb, QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON Buchungen "
                                               "WHEN NEW.EmpfaengerName = 'N99' BEGIN SELECT "
                                               "RAISE(ABORT, 'kaputt'); END"));
    TDatamodBookings datamod(fDb);
    datamod.MarkAsProcessed(datamod.BetterADODataSetBuchungen(), teSEPAFile, {}, false);
    ASSERT_EQ(1, fDialogs->Messages.size());
    EXPECT_TRUE(fDialogs->Messages[0].startsWith(QStringLiteral(
        "Es ist ein Fehler beim Markieren der Buchungen als getätigt aufgetreten.")));
    EXPECT_EQ(150, Count(QStringLiteral("SELECT COUNT(*) FROM Buchungen WHERE Offen = 1")));
}

TEST_F(DatamodBookingsTest, ClearingKeepsTemplatesAndOtherAccounts)
{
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
    EXPECT_TRUE(datamod.BetterADODataSetBuchungen().Active());
    EXPECT_TRUE(datamod.BetterADODataSetVorlagen().Active());

    datamod.ClearOpen();
    EXPECT_EQ((QStringList{"Vorlage", "fremd erledigt", "fremd offen"}), names());
    EXPECT_TRUE(datamod.BetterADODataSetBuchungen().IsEmpty());
    EXPECT_EQ(1, datamod.BetterADODataSetVorlagen().RecordCount());
    EXPECT_TRUE(fDialogs->Messages.isEmpty());
}

TEST_F(DatamodBookingsTest, OpenBookingsKeepTheSumAndTheirRules)
{
    InsertBooking({QStringLiteral("Adler"), 1000});
    InsertBooking({QStringLiteral("Erledigt"), 5000, QDate(2026, 1, 1), false});
    TQuorSqlQuery::Execute(fDb,
                           QStringLiteral("UPDATE Buchungen SET EmpfaengerBLZ = 'BYLA DEM1 001'"));
    TDatamodBookings datamod(fDb);
    QList<double> sums;
    datamod.OnTransactionsSumChanged = [&](double pSum) { sums << pSum; };
    datamod.OpenDatasets();
    TRecordSet& bookings = datamod.BetterADODataSetBuchungen();
    EXPECT_EQ(QList<double>{10.0}, sums);
    // Blanks in the bank code are removed when the bookings are opened.
    EXPECT_EQ(QStringLiteral("BYLADEM1001"), bookings.AsString(QStringLiteral("EmpfaengerBLZ")));

    bookings.Append();
    EXPECT_EQ(QStringLiteral("Testkonto"), bookings.AsString(QStringLiteral("KontoID")));
    EXPECT_EQ(QDate::currentDate(), bookings.AsDateTime(QStringLiteral("Datum")).date());
    bookings.SetValue(QStringLiteral("EmpfaengerName"), QStringLiteral("Neu"));
    bookings.SetValue(QStringLiteral("SEPAMandateReference"), QStringLiteral("  REF 1  "));
    bookings.SetCurrency(QStringLiteral("Betrag"), Currency::FromCents(250));
    bookings.Post();
    EXPECT_EQ(QStringLiteral("REF 1"),
              Value(fDb, QStringLiteral("SELECT SEPAMandateReference FROM Buchungen WHERE "
                                        "EmpfaengerName = 'Neu'"))
                  .toString());
    EXPECT_DOUBLE_EQ(12.5, datamod.TransactionsSum());

    // An edit that leaves the amount alone does not sum again.
    const int sumsBefore = int(sums.size());
    bookings.Edit();
    bookings.SetValue(QStringLiteral("EmpfaengerName"), QStringLiteral("Neuer"));
    bookings.Post();
    EXPECT_EQ(sumsBefore, sums.size());
    bookings.Delete();
    EXPECT_DOUBLE_EQ(10.0, datamod.TransactionsSum());
}

TEST_F(DatamodBookingsTest, UnknownCurrentAccountGivesWayToTheFirst)
{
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
    EXPECT_EQ(QStringLiteral("Remitra"), TGlobalOptions::GetInstance()->KontoAktuell());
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
    InsertBooking({QStringLiteral("markiert"),
                   100,
                   QDate(2026, 1, 1),
                   true,
                   QStringLiteral("Unbekannt"),
                   {},
                   QStringLiteral("Testkonto"),
                   true});
    InsertBooking(
        {QStringLiteral("keine"), 100, QDate(2026, 1, 1), false, QStringLiteral("SEPA-Datei")});
    TDatamodBookings datamod(fDb);
    datamod.OpenDatasets();
    // All rows share one recipient account: only the newest template row remains.
    TRecordSet& templates = datamod.BetterADODataSetVorlagen();
    ASSERT_EQ(1, templates.RecordCount());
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
        EXPECT_EQ(fitting.Expected.isNull(), result.time() != QTime(0, 0));
        EXPECT_EQ(fitting.Days.last() > 0, TDatamodBookings::HasTransactionDateInFuture(set));
        EXPECT_TRUE(TDatamodBookings::HasDifferentDates(set, QStringLiteral("Datum")));
    }
    TRecordSet empty;
    empty.AddFieldDef(QStringLiteral("Datum"), QMetaType::QString);
    EXPECT_EQ(today, TDatamodBookings::GetFittingTransactionDate(empty, true).date());
    EXPECT_FALSE(empty.Active());
}

TEST_F(DatamodBookingsTest, FindBankFallsBackToManualBankCodes)
{
    TQuorSqlQuery::Execute(fDb, QStringLiteral("INSERT INTO BLZ (BLZ, BTX, Manual) VALUES "
                                               "('1234567A', 'Hausbank', 1)"));
    TDatamodBookings datamod(fDb);
    QString name = QStringLiteral("alt");
    EXPECT_FALSE(datamod.FindBank(QStringLiteral("1234567a"), name));
    EXPECT_EQ(QString(), name);
    datamod.OpenDatasets();
    EXPECT_TRUE(datamod.FindBank(QStringLiteral("1234567a"), name));
    EXPECT_EQ(QStringLiteral("Hausbank"), name);
    EXPECT_FALSE(datamod.FindBank(QStringLiteral("00000000"), name));
}

TEST_F(DatamodBookingsTest, PrintFieldsAlwaysHaveFourteenPurposeColumns)
{
    TGlobalOptions::GetInstance()->SetAnzVwz(2);
    QString expected = QStringLiteral("*,Vwz1, Vwz1 as PrnVerw1,Vwz2, Vwz2 as PrnVerw2");
    for (int j = 3; j <= 14; ++j)
        expected += QStringLiteral(",'' as PrnVerw%1").arg(j);
    EXPECT_EQ(expected, TDatamodBookings::GetBuchungsFields());

    TGlobalOptions::GetInstance()->SetAnzVwz(14);
    const QString all = TDatamodBookings::GetBuchungsFields();
    EXPECT_FALSE(all.contains(QStringLiteral("''")));
    EXPECT_TRUE(all.endsWith(QStringLiteral(",Vwz14, Vwz14 as PrnVerw14")));
    // The list is valid SQL over the bookings table.
    TQuorSqlQuery query(fDb);
    EXPECT_NO_THROW(query.Exec(QStringLiteral("SELECT %1 FROM Buchungen").arg(all)));
}
} // namespace
