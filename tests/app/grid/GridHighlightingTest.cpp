/*
 * Checks the verdicts TXDBGridHelper gives on a single stored booking: IsFaultyRow together with
 * the fault list it fills, ValidationImageIndex for that list, and BookingTypeImageIndex for the
 * payment key. Each case inserts exactly one booking, built by Transfer and changed by With, then
 * opens the bookings record set and inspects row 0. SetUp stores the mandate M-STORED, so debit
 * cases can refer either to a stored mandate or to an unknown one.
 */
#include "app/grid/TXDBGridHelper.h"

#include "payments/records/TCurrentAccount.h"
#include "payments/storage/TDatamodBookings.h"
#include "payments/storage/TRecordSet.h"
#include "tests/app/mainform/AppTestSupport.h"

#include <optional>

namespace
{
// IgnoreEmptyAmount is passed straight to IsFaultyRow. ValidationImage is compared only when
// Faulty is true.
struct THighlightCase
{
    const char* Name;
    TAppDatabaseTest::TBooking Booking;
    bool IgnoreEmptyAmount;
    bool Faulty;
    int ValidationImage; // checked for faulty rows only
};

TAppDatabaseTest::TBooking Transfer(const QString& pName)
{
    return TAppDatabaseTest::TBooking(pName);
}

// The booking is taken by value, changed and returned, so every case starts from a fresh Transfer
// and no case changes another.
TAppDatabaseTest::TBooking With(TAppDatabaseTest::TBooking pBooking,
                                const std::function<void(TAppDatabaseTest::TBooking&)>& pChange)
{
    pChange(pBooking);
    return pBooking;
}

// Turns the fault list into comma-separated numbers, for the message shown when the verdict is
// wrong.
QString FaultList(const TErrors& pFaults)
{
    QStringList names;
    pFaults.ForEach([&](TError pError) { names << QString::number(int(pError)); });
    return names.join(u',');
}

class GridHighlightingTest : public TAppDatabaseTest,
                             public ::testing::WithParamInterface<THighlightCase>
{
protected:
    void SetUp() override
    {
        // The base set-up runs first. After it, M-STORED is stored for every case, with its IBAN.
        TAppDatabaseTest::SetUp();
        InsertMandate(QStringLiteral("M-STORED"), QStringLiteral("DE48100205002345678901"));
    }
};

TEST_P(GridHighlightingTest, MarksFaultyRowsByTheBookingRules)
{
    const THighlightCase& row = GetParam();
    InsertBooking(row.Booking);
    TRecordSet& bookings = fDatamod->BetterADODataSetBuchungen();
    bookings.Open();
    // Makes sure that row 0 really is the booking inserted above.
    ASSERT_EQ(1, bookings.RecordCount());

    TErrors faults;
    // IsFaultyRow fills faults through the pointer, and that list is then handed to
    // ValidationImageIndex.
    EXPECT_EQ(row.Faulty, TXDBGridHelper::IsFaultyRow(bookings, 0, row.IgnoreEmptyAmount, &faults))
        << "faults: " << FaultList(faults).toStdString();
    if (row.Faulty)
    {
        EXPECT_EQ(row.ValidationImage, TXDBGridHelper::ValidationImageIndex(faults));
    }
}

// In the expected results a date in the past maps to image 1, while a wrong IBAN, an unknown
// mandate or a zero amount maps to image 2. A zero amount is accepted only when IgnoreEmptyAmount
// is set. The empty row is not marked even though its date lies 30 days in the past, which alone
// marks the DateInThePast case.
INSTANTIATE_TEST_SUITE_P(
    Rows, GridHighlightingTest,
    ::testing::Values(
        THighlightCase{"ValidTransfer", Transfer(QStringLiteral("Anna Abel")), false, false, 0},
        THighlightCase{"WrongIBAN",
                       With(Transfer(QStringLiteral("Anna Abel")),
                            [](auto& b) { b.IBAN = QStringLiteral("DE48100205002345678902"); }),
                       false, true, 2},
        THighlightCase{
            "DateInThePast",
            With(Transfer(QStringLiteral("Anna Abel")), [](auto& b) { b.DaysAhead = -3; }), false,
            true, 1},
        THighlightCase{"DebitWithStoredMandate",
                       With(Transfer(QStringLiteral("Carl Clemens")),
                            [](auto& b) {
                                b.Debit = true;
                                b.MandateReference = QStringLiteral("M-STORED");
                            }),
                       false, false, 0},
        THighlightCase{"DebitWithoutStoredMandate",
                       With(Transfer(QStringLiteral("Carl Clemens")),
                            [](auto& b) {
                                b.Debit = true;
                                b.MandateReference = QStringLiteral("M-UNKNOWN");
                            }),
                       false, true, 2},
        THighlightCase{"ZeroAmount",
                       With(Transfer(QStringLiteral("Anna Abel")), [](auto& b) { b.Cents = 0; }),
                       false, true, 2},
        THighlightCase{"ZeroAmountIgnored",
                       With(Transfer(QStringLiteral("Anna Abel")), [](auto& b) { b.Cents = 0; }),
                       true, false, 0},
        THighlightCase{"EmptyRowIsNeverMarked",
                       With(Transfer(QString()),
                            [](auto& b) {
                                b.Cents = 0;
                                b.IBAN.clear();
                                b.BIC.clear();
                                b.Purpose.clear();
                                b.DaysAhead = -30;
                            }),
                       false, false, 0}),
    [](const ::testing::TestParamInfo<THighlightCase>& pInfo) { return pInfo.param.Name; });

// Debit and Key set the booking's kind. Image is the expected icon index, where -1 means no icon.
struct TTypeCase
{
    const char* Name;
    bool Debit;
    QString Key;
    int Image;
};

class GridTypeIconTest : public TAppDatabaseTest, public ::testing::WithParamInterface<TTypeCase>
{
};

TEST_P(GridTypeIconTest, PaymentKeyChoosesTheIcon)
{
    const TTypeCase& row = GetParam();
    TBooking booking = Transfer(QStringLiteral("Anna Abel"));
    booking.Debit = row.Debit;
    booking.Key = row.Key;
    InsertBooking(booking);
    TRecordSet& bookings = fDatamod->BetterADODataSetBuchungen();
    bookings.Open();
    // In the expected results a debit with no key gets icon 0. The transfer keys 51000, 53000 and
    // 54002 get icons 1, 2 and 3, and an unknown key gets -1.
    EXPECT_EQ(row.Image, TXDBGridHelper::BookingTypeImageIndex(bookings, 0));
}

INSTANTIATE_TEST_SUITE_P(
    Keys, GridTypeIconTest,
    ::testing::Values(TTypeCase{"Debit", true, QString(), 0},
                      TTypeCase{"Transfer", false, QStringLiteral("51000"), 1},
                      TTypeCase{"Salary", false, QStringLiteral("53000"), 2},
                      TTypeCase{"CapitalForming", false, QStringLiteral("54002"), 3},
                      TTypeCase{"UnknownKeyShowsNone", false, QStringLiteral("99999"), -1}),
    [](const ::testing::TestParamInfo<TTypeCase>& pInfo) { return pInfo.param.Name; });
} // namespace
