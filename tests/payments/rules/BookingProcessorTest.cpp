/*
 * Tests TBookingProcessor, which takes a raw booking and settings through FillRawData, works in
 * Process, and hands back the result through GetOutput while collecting faults in GetErrors. The
 * fixture extends TRulesTest, whose own account, creditor, debtor IBAN, clock and mandate-store
 * helpers are used throughout, with a fixed counter account and settings that collect faults and
 * may find or insert mandates. Table-driven cases cover how the execution date is checked or
 * moved; the rest cover each mandate handling mode, when stored mandates are reused, replaced or
 * moved, and that a run leaves its input as it was and repeats exactly.
 */
#include "payments/rules/TBookingProcessor.h"

#include "payments/records/TProcessingSettings.h"
#include "payments/records/TSmartBookingData.h"
#include "payments/records/TSmartMandateData.h"
#include "tests/payments/rules/RulesTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Shortens the many TDateTime dates the tests pass.
TDateTime D(int pYear, int pMonth, int pDay)
{
    return EncodeDate(pYear, pMonth, pDay);
}

// Expectations compare calendar days only, so the time part of a result is dropped.
QDate Day(TDateTime pValue)
{
    return DateTimeToQDate(pValue);
}
} // namespace

class BookingProcessorTest : public TRulesTest
{
protected:
    void SetUp() override
    {
        TRulesTest::SetUp();
        // Faults are collected instead of thrown, so tests can read GetErrors and GetOutput after
        // a run; the last test turns aborting back on.
        fSettings->SetAbortOnErrors(false);
        // By default the processor may look up and store mandates; tests that expect no stored
        // rows switch to another mode.
        fSettings->SetMandateHandling(mhFindOrInsert);
        // Bank code 12030000 and account number 202051 reappear in generated mandate references
        // and in a mandate stored under the bare account number.
        fOther = std::make_shared<TTestAccount>(
            QStringLiteral("Bäcker Meier"), DebtorIBAN(), QStringLiteral("BYLADEM1001"),
            QStringLiteral("12030000"), QStringLiteral("202051"), QString(), true, true);
    }

    // Each call builds a new raw booking of 25 units from the own account to the counter account;
    // the mandate defaults to none.
    std::shared_ptr<IBookingData> Booking(TBookingType pType, TDateTime pDate,
                                          const std::shared_ptr<IMandateData>& pMandate = {})
    {
        auto booking = std::make_shared<TSmartBookingData>();
        booking->FillRawData(fOwnAccount, fOther, Currency::FromUnits(25), pDate,
                             QStringLiteral("Rechnung 4711"), pType, pMandate,
                             QStringLiteral("E2E-1"), false, QStringList());
        return booking;
    }

    // A series mandate used before: two working days of lead time.
    std::shared_ptr<IMandateData>
    RecurrentMandate(const QString& pReference = QStringLiteral("R-1"))
    {
        auto mandate = std::make_shared<TSmartMandateData>();
        mandate->FillRawData(Creditor(), DebtorIBAN(), pReference, mtRecurrent, D(2026, 1, 1),
                             D(2026, 2, 2), NoDateTime);
        return mandate;
    }

    // FillRawData must come before Process, and GetOutput is read after it; because fProcessor is
    // reused, GetErrors afterwards describes the last run only.
    std::shared_ptr<IBookingData> Run(const std::shared_ptr<IBookingData>& pBooking)
    {
        fProcessor.FillRawData(pBooking, fSettings);
        fProcessor.Process();
        return fProcessor.GetOutput();
    }

    std::shared_ptr<TBookingSettings> fSettings = std::make_shared<TBookingSettings>();
    std::shared_ptr<IAccountData> fOther;
    // One processor serves every Run in a test; the repeat test relies on it keeping its last
    // output.
    TBookingProcessor fProcessor;
};

// --- execution dates ---

struct TDateCase
{
    // One row: its test name, the clock, the booking type, the date on the booking, whether auto
    // correction is on, the date expected afterwards and whether deExecutionDate is expected.
    const char* fName;
    QDateTime fNow;
    TBookingType fType;
    QDate fGiven;
    bool fAutoCorrection;
    QDate fExpected;
    bool fFault;
};

class BookingDateTest : public BookingProcessorTest, public ::testing::WithParamInterface<TDateCase>
{
};

// Going by the rows below, a debit needs two working days, counted from today when it is a working
// day before the cut-off and otherwise from the next working day; a date that is earlier or on a
// holiday is moved to the first allowed working day when correction is on, and otherwise kept and
// reported.
TEST_P(BookingDateTest, MovesTheDateToTheEarliestWorkingDayOrReportsIt)
{
    const TDateCase& row = GetParam();
    // The clock returns the row's moment, which the cut-off check reads.
    const TDateTime now = QDateTimeToDateTime(row.fNow);
    TRecordClock::SetNow([now] { return now; });
    // Mandate handling is off and the offset is 0, so only the date rules act; debits get
    // RecurrentMandate, transfers no mandate.
    fSettings->SetMandateHandling(mhIgnore);
    fSettings->SetExecutionDateOffset(0);
    fSettings->SetExecutionDateAutoCorrection(row.fAutoCorrection);
    const auto output = Run(Booking(row.fType, QDateToDateTime(row.fGiven),
                                    row.fType == btDebit ? RecurrentMandate() : nullptr));
    ASSERT_TRUE(output);
    EXPECT_EQ(row.fExpected, Day(output->GetExecutionDate()));
    EXPECT_EQ(row.fFault, fProcessor.GetErrors().Contains(deExecutionDate));
}

// Traced: Monday 14 December at 15:30 counts from Monday, giving Tuesday 15 and Wednesday 16; at
// 15:31 it counts from Tuesday and gives Thursday 17. From Thursday 25 March 2027 the two working
// days are 30 and 31 March. Transfers have no lead time: yesterday becomes today, today stays even
// on a Saturday, and Christmas Day, a Friday, moves to Monday 28 December.
INSTANTIATE_TEST_SUITE_P(
    Scenarios, BookingDateTest,
    ::testing::Values(
        // Monday 14 December 2026; lead time 2, cut-off 15:30.
        TDateCase{"DebitBeforeCutOff", QDateTime(QDate(2026, 12, 14), QTime(15, 30)), btDebit,
                  QDate(2026, 12, 14), true, QDate(2026, 12, 16), false},
        TDateCase{"DebitAfterCutOff", QDateTime(QDate(2026, 12, 14), QTime(15, 31)), btDebit,
                  QDate(2026, 12, 14), true, QDate(2026, 12, 17), false},
        TDateCase{"DebitTooEarlyReported", QDateTime(QDate(2026, 12, 14), QTime(10, 0)), btDebit,
                  QDate(2026, 12, 15), false, QDate(2026, 12, 15), true},
        TDateCase{"DebitLateEnoughKept", QDateTime(QDate(2026, 12, 14), QTime(10, 0)), btDebit,
                  QDate(2026, 12, 18), false, QDate(2026, 12, 18), false},
        // On a Saturday the cut-off does not count: the count starts on Monday.
        TDateCase{"DebitOnSaturdayEvening", QDateTime(QDate(2026, 12, 12), QTime(18, 0)), btDebit,
                  QDate(2026, 12, 12), true, QDate(2026, 12, 16), false},
        // Good Friday and Easter Monday 2027 (26 and 29 March) are skipped.
        TDateCase{"DebitOverEaster", QDateTime(QDate(2027, 3, 25), QTime(10, 0)), btDebit,
                  QDate(2027, 3, 25), true, QDate(2027, 3, 31), false},
        TDateCase{"DebitOnGoodFriday", QDateTime(QDate(2027, 3, 1), QTime(10, 0)), btDebit,
                  QDate(2027, 3, 26), true, QDate(2027, 3, 30), false},
        TDateCase{"DebitOnEasterMondayCorrected", QDateTime(QDate(2027, 3, 1), QTime(10, 0)),
                  btDebit, QDate(2027, 3, 29), true, QDate(2027, 3, 30), false},
        TDateCase{"DebitOnEasterMondayReported", QDateTime(QDate(2027, 3, 1), QTime(10, 0)),
                  btDebit, QDate(2027, 3, 29), false, QDate(2027, 3, 29), true},
        // 24 December is a working day, the two Christmas days are not.
        TDateCase{"DebitOverChristmas", QDateTime(QDate(2026, 12, 23), QTime(10, 0)), btDebit,
                  QDate(2026, 12, 23), true, QDate(2026, 12, 28), false},
        TDateCase{"DebitOnChristmasEve", QDateTime(QDate(2026, 12, 14), QTime(10, 0)), btDebit,
                  QDate(2026, 12, 24), false, QDate(2026, 12, 24), false},
        // New Year's Eve after the cut-off: New Year's Day and the weekend are skipped.
        TDateCase{"DebitOverTheTurnOfTheYear", QDateTime(QDate(2026, 12, 31), QTime(16, 0)),
                  btDebit, QDate(2026, 12, 31), true, QDate(2027, 1, 6), false},
        TDateCase{"DebitOnNewYearsEve", QDateTime(QDate(2026, 12, 14), QTime(10, 0)), btDebit,
                  QDate(2026, 12, 31), false, QDate(2026, 12, 31), false},
        TDateCase{"TransferYesterdayCorrected", QDateTime(QDate(2026, 12, 14), QTime(10, 0)),
                  btTransfer, QDate(2026, 12, 13), true, QDate(2026, 12, 14), false},
        TDateCase{"TransferYesterdayReported", QDateTime(QDate(2026, 12, 14), QTime(10, 0)),
                  btTransfer, QDate(2026, 12, 13), false, QDate(2026, 12, 13), true},
        TDateCase{"TransferTodayOnSaturday", QDateTime(QDate(2026, 12, 12), QTime(18, 0)),
                  btTransfer, QDate(2026, 12, 12), false, QDate(2026, 12, 12), false},
        TDateCase{"TransferOnChristmasDayCorrected", QDateTime(QDate(2026, 12, 14), QTime(10, 0)),
                  btTransfer, QDate(2026, 12, 25), true, QDate(2026, 12, 28), false}),
    [](const ::testing::TestParamInfo<TDateCase>& pInfo) {
        // Each generated test is named after its row.
        return std::string(pInfo.param.fName);
    });

// With the clock on Monday 14 December, the bare lead time gives Wednesday 16 and an argument of 2
// adds two working days, giving Friday 18. The argument decides, not the settings' offset of 2,
// and a negative argument does not shorten the lead time: -3 still gives the 16th.
TEST_F(BookingProcessorTest, TheOffsetAddsWorkingDaysToTheLeadTime)
{
    fSettings->SetExecutionDateOffset(2);
    SetNow(2026, 12, 14);
    fProcessor.FillRawData(Booking(btDebit, D(2026, 12, 14), RecurrentMandate()), fSettings);
    EXPECT_EQ(QDate(2026, 12, 18), Day(fProcessor.GetEarliestExecutionDate(2)));
    EXPECT_EQ(QDate(2026, 12, 16), Day(fProcessor.GetEarliestExecutionDate(0)));
    EXPECT_EQ(QDate(2026, 12, 16), Day(fProcessor.GetEarliestExecutionDate(-3)));
}

// --- type, kind and the mandate of non-SEPA debits ---

TEST_F(BookingProcessorTest, TypeAndKindAreOverwrittenWhenTheSettingsSaySo)
{
    // A debit with a mandate goes in, and the settings force it to a transfer with booking and
    // template as its kind.
    fSettings->SetOverwriteBookingTypeValue(btTransfer);
    fSettings->SetOverwriteBookingKindValue(bkBookingAndTemplate);
    const auto output = Run(Booking(btDebit, D(2026, 12, 20), RecurrentMandate()));
    EXPECT_EQ(btTransfer, output->GetBookingType());
    EXPECT_EQ(bkBookingAndTemplate, output->GetBookingKind());
    // A transfer carries no mandate and stores none.
    EXPECT_FALSE(output->GetMandate());
    EXPECT_EQ(0, MandateRows());
}

class NonSEPADebitTypeTest : public BookingProcessorTest,
                             public ::testing::WithParamInterface<TDebitType>
{
};

// For each debit type listed below, a debit given a mandate comes out without one and nothing is
// stored.
TEST_P(NonSEPADebitTypeTest, AnOwnAccountWithoutSEPADebitsGivesNoMandate)
{
    fOwnAccount->SetDebitType(GetParam());
    const auto output = Run(Booking(btDebit, D(2026, 12, 20), RecurrentMandate()));
    EXPECT_FALSE(output->GetMandate());
    EXPECT_EQ(0, MandateRows());
}

INSTANTIATE_TEST_SUITE_P(DebitTypes, NonSEPADebitTypeTest,
                         ::testing::Values(TDebitType(0), TDebitType(1), cNoDebitType));

// --- mandate handling ---

TEST_F(BookingProcessorTest, IgnorePassesTheGivenMandateAndStoresNothing)
{
    // The output holds the very mandate object passed in, and the store stays empty.
    fSettings->SetMandateHandling(mhIgnore);
    const auto mandate = RecurrentMandate();
    const auto output = Run(Booking(btDebit, D(2026, 12, 20), mandate));
    EXPECT_EQ(mandate, output->GetMandate());
    EXPECT_EQ(0, MandateRows());
}

// No mandate is given and multi-mandate stays off, so each booking gets a new one-off mandate with
// its own reference, and both are stored.
TEST_F(BookingProcessorTest, OneOffMandatesAreMadeForEveryBookingWithoutSeries)
{
    const auto first = Run(Booking(btDebit, D(2026, 12, 28)));
    const auto second = Run(Booking(btDebit, D(2026, 12, 28)));
    ASSERT_TRUE(first->GetMandate());
    ASSERT_TRUE(second->GetMandate());
    EXPECT_EQ(mtOneOff, first->GetMandate()->GetMandateType());
    // The prefix joins bank code 12030000 and account number 202051 padded with zeros to ten
    // digits; the rest of the reference differs between the two bookings.
    EXPECT_TRUE(first->GetMandate()->GetReference().startsWith(
        QStringLiteral("120300000000202051/141220261015/")));
    EXPECT_NE(first->GetMandate()->GetReference(), second->GetMandate()->GetReference());
    EXPECT_EQ(2, MandateRows());
    EXPECT_FALSE(fProcessor.GetHasErrors()) << ::testing::PrintToString(fProcessor.GetErrors());
}

struct TSeriesCase
{
    // One row: the test name, whether UseSEPA3 is on, and the mandate type and lead time a new
    // series mandate must get.
    const char* fName;
    bool fSEPA3;
    TMandateType fExpected;
    int fLeadTime;
};

class NewSeriesMandateTest : public BookingProcessorTest,
                             public ::testing::WithParamInterface<TSeriesCase>
{
};

// With multi-mandate on and nothing stored, the processor makes and stores one new series mandate
// and marks its reference as a multi-mandate; UseSEPA3 off gives mtFirst with a lead time of 5, on
// gives mtRecurrent with 1.
TEST_P(NewSeriesMandateTest, ANewSeriesStartsFirstOrRecurrentByPainVersion)
{
    UseSEPA3(GetParam().fSEPA3);
    fSettings->SetMultiMandate(true);
    const auto output = Run(Booking(btDebit, D(2026, 12, 28)));
    ASSERT_TRUE(output->GetMandate());
    EXPECT_EQ(GetParam().fExpected, output->GetMandate()->GetMandateType());
    EXPECT_EQ(GetParam().fLeadTime, output->GetLeapTime());
    EXPECT_EQ(1, MandateRows());
    EXPECT_TRUE(
        TMandateManager::GetInstance({})->IsMultiMandate(output->GetMandate()->GetReference()));
}

INSTANTIATE_TEST_SUITE_P(Versions, NewSeriesMandateTest,
                         ::testing::Values(TSeriesCase{"Pain00100303", false, mtFirst, 5},
                                           TSeriesCase{"Pain00100103", true, mtRecurrent, 1}),
                         [](const ::testing::TestParamInfo<TSeriesCase>& pInfo) {
                             return std::string(pInfo.param.fName);
                         });

// StoreMandate's third argument is true in the series cases and false in the one-off ones. A
// stored series mandate of the debtor is taken over as recurrent with a lead time of 2, and no
// second row appears.
TEST_F(BookingProcessorTest, AStoredSeriesMandateOfTheDebtorIsReusedAsRecurrent)
{
    StoreMandate(QStringLiteral("SERIE-1"), DebtorIBAN(), true, D(2025, 1, 1), D(2025, 2, 3),
                 D(2028, 2, 3));
    fSettings->SetMultiMandate(true);
    const auto output = Run(Booking(btDebit, D(2026, 12, 28)));
    ASSERT_TRUE(output->GetMandate());
    EXPECT_EQ(QStringLiteral("SERIE-1"), output->GetMandate()->GetReference());
    EXPECT_EQ(mtRecurrent, output->GetMandate()->GetMandateType());
    EXPECT_EQ(2, output->GetLeapTime());
    EXPECT_EQ(1, MandateRows());
    EXPECT_FALSE(fProcessor.GetHasErrors()) << ::testing::PrintToString(fProcessor.GetErrors());
}

// ALT-1 has no second date, and its last date, 1 October 2026, lies 36 months after its first and
// before the booking's 28 December 2026; a new mtFirst mandate is made beside it, giving two rows.
TEST_F(BookingProcessorTest, ASeriesMandateUnusedFor36MonthsIsNotReused)
{
    StoreMandate(QStringLiteral("ALT-1"), DebtorIBAN(), true, D(2023, 10, 1), NoDateTime,
                 D(2026, 10, 1));
    fSettings->SetMultiMandate(true);
    const auto output = Run(Booking(btDebit, D(2026, 12, 28)));
    ASSERT_TRUE(output->GetMandate());
    EXPECT_NE(QStringLiteral("ALT-1"), output->GetMandate()->GetReference());
    EXPECT_EQ(mtFirst, output->GetMandate()->GetMandateType());
    EXPECT_EQ(2, MandateRows());
}

// A stored one-off of the same debtor is not reused for a series: a new mtFirst mandate is stored
// beside it and deMandateUsedSingle is reported.
TEST_F(BookingProcessorTest, AStoredOneOffMandateCannotServeASeries)
{
    StoreMandate(QStringLiteral("EINMAL-1"), DebtorIBAN(), false, D(2026, 1, 1), NoDateTime,
                 D(2029, 1, 1));
    fSettings->SetMultiMandate(true);
    const auto output = Run(Booking(btDebit, D(2026, 12, 28)));
    ASSERT_TRUE(output->GetMandate());
    EXPECT_NE(QStringLiteral("EINMAL-1"), output->GetMandate()->GetReference());
    EXPECT_EQ(mtFirst, output->GetMandate()->GetMandateType());
    EXPECT_TRUE(fProcessor.GetErrors().Contains(deMandateUsedSingle));
    EXPECT_EQ(2, MandateRows());
}

// The row stored under the bare account number 202051 is found for the booking, and its debtor
// IBAN is rewritten in the store as well, without adding a row.
TEST_F(BookingProcessorTest, AMandateStoredUnderTheAccountNumberMovesToTheIBAN)
{
    StoreMandate(QStringLiteral("DTA-1"), QStringLiteral("202051"), true, D(2025, 1, 1),
                 D(2025, 2, 3), D(2028, 2, 3));
    fSettings->SetMultiMandate(true);
    const auto output = Run(Booking(btDebit, D(2026, 12, 28)));
    ASSERT_TRUE(output->GetMandate());
    EXPECT_EQ(QStringLiteral("DTA-1"), output->GetMandate()->GetReference());
    EXPECT_EQ(DebtorIBAN(), output->GetMandate()->GetDebitorIBAN());
    EXPECT_EQ(DebtorIBAN(), TMandateManager::GetInstance({})
                                ->GetMandateByRef(QStringLiteral("DTA-1"))
                                ->GetDebitorIBAN());
    EXPECT_EQ(1, MandateRows());
}

// The booking's mandate R-1 is stored for another IBAN: the processor reports
// deMandateDoesNotMatch, makes a new reference for the booking's debtor and keeps the foreign row,
// giving two rows.
TEST_F(BookingProcessorTest, AReferenceOfAnotherDebtorIsReplacedByANewOne)
{
    StoreMandate(QStringLiteral("R-1"), QStringLiteral("DE75512108001245126199"), true,
                 D(2026, 1, 1), D(2026, 2, 2), D(2029, 2, 2));
    const auto output = Run(Booking(btDebit, D(2026, 12, 28), RecurrentMandate()));
    EXPECT_TRUE(fProcessor.GetErrors().Contains(deMandateDoesNotMatch));
    ASSERT_TRUE(output->GetMandate());
    EXPECT_NE(QStringLiteral("R-1"), output->GetMandate()->GetReference());
    EXPECT_EQ(DebtorIBAN(), output->GetMandate()->GetDebitorIBAN());
    EXPECT_EQ(2, MandateRows());
}

// The given one-off EINMAL-1 is already stored for this debtor with its second date set:
// deMandateUsedSingle is reported and the output carries a new reference.
TEST_F(BookingProcessorTest, AUsedSingleMandateIsReplacedAndReported)
{
    StoreMandate(QStringLiteral("EINMAL-1"), DebtorIBAN(), false, D(2026, 1, 1), D(2026, 2, 2),
                 D(2029, 2, 2));
    auto given = std::make_shared<TSmartMandateData>();
    given->FillRawData(Creditor(), DebtorIBAN(), QStringLiteral("EINMAL-1"), mtOneOff,
                       D(2026, 1, 1), D(2026, 2, 2), NoDateTime);
    const auto output = Run(Booking(btDebit, D(2026, 12, 28), given));
    EXPECT_TRUE(fProcessor.GetErrors().Contains(deMandateUsedSingle));
    ASSERT_TRUE(output->GetMandate());
    EXPECT_NE(QStringLiteral("EINMAL-1"), output->GetMandate()->GetReference());
}

// Find-only neither stores nor creates: with nothing stored the booking gets no mandate.
TEST_F(BookingProcessorTest, FindOnlyStoresNothing)
{
    fSettings->SetMandateHandling(mhFindOnly);
    fSettings->SetMultiMandate(true);
    const auto output = Run(Booking(btDebit, D(2026, 12, 28)));
    EXPECT_FALSE(output->GetMandate());
    EXPECT_EQ(0, MandateRows());
}

// Update stores the given mandate under its reference, keeping its recurrent type, and passes the
// same object on.
TEST_F(BookingProcessorTest, UpdateStoresTheGivenMandate)
{
    fSettings->SetMandateHandling(mhUpdate);
    const auto mandate = RecurrentMandate(QStringLiteral("NEU-1"));
    const auto output = Run(Booking(btDebit, D(2026, 12, 28), mandate));
    EXPECT_EQ(mandate, output->GetMandate());
    const auto stored = TMandateManager::GetInstance({})->GetMandateByRef(QStringLiteral("NEU-1"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(mtRecurrent, stored->GetMandateType());
}

// Update without a given mandate finds the stored series, keeps it recurrent and leaves its 3
// February 2025 date, StoreMandate's fifth argument, as it was.
TEST_F(BookingProcessorTest, UpdateWithoutMandateKeepsTheSeriesOfAStoredOne)
{
    StoreMandate(QStringLiteral("SERIE-1"), DebtorIBAN(), true, D(2025, 1, 1), D(2025, 2, 3),
                 D(2028, 2, 3));
    fSettings->SetMandateHandling(mhUpdate);
    fSettings->SetMultiMandate(true);
    const auto output = Run(Booking(btDebit, D(2026, 12, 28)));
    ASSERT_TRUE(output->GetMandate());
    EXPECT_EQ(QStringLiteral("SERIE-1"), output->GetMandate()->GetReference());
    const auto stored =
        TMandateManager::GetInstance({})->GetMandateByRef(QStringLiteral("SERIE-1"));
    EXPECT_EQ(mtRecurrent, stored->GetMandateType());
    EXPECT_EQ(D(2025, 2, 3), stored->GetFirstDate());
}

// The same input goes through Run twice; the second run finds the mandate the first one stored, so
// reference, type, date and faults match and only one row exists.
TEST_F(BookingProcessorTest, TheSameBookingProcessedTwiceGivesTheSameResult)
{
    fSettings->SetMultiMandate(true);
    const auto booking = Booking(btDebit, D(2026, 12, 14));
    const auto first = Run(booking);
    const TErrors firstErrors = fProcessor.GetErrors();
    const auto second = Run(booking);

    // The caller's booking stays as it was, still without mandate and still on the 14th; the
    // changes show only in the output.
    EXPECT_FALSE(booking->GetMandate()) << "the caller's booking was changed";
    EXPECT_EQ(D(2026, 12, 14), booking->GetExecutionDate());
    ASSERT_TRUE(first->GetMandate());
    ASSERT_TRUE(second->GetMandate());
    EXPECT_EQ(first->GetMandate()->GetReference(), second->GetMandate()->GetReference());
    EXPECT_EQ(first->GetMandate()->GetMandateType(), second->GetMandate()->GetMandateType());
    EXPECT_EQ(first->GetExecutionDate(), second->GetExecutionDate());
    EXPECT_EQ(firstErrors, fProcessor.GetErrors());
    EXPECT_EQ(1, MandateRows());

    // Processing the processor's own result again changes nothing either.
    fProcessor.Process();
    EXPECT_EQ(first->GetMandate()->GetReference(),
              fProcessor.GetOutput()->GetMandate()->GetReference());
    EXPECT_EQ(first->GetExecutionDate(), fProcessor.GetOutput()->GetExecutionDate());
}

// A BIC of KAPUTT makes the own account report faults; with mandates ignored and a transfer
// booked, none of them show up in the processor's errors.
TEST_F(BookingProcessorTest, TheOwnAccountsFaultsAreNotCollected)
{
    fOwnAccount->SetBIC(QStringLiteral("KAPUTT"));
    fOwnAccount->Revalidate();
    ASSERT_TRUE(fOwnAccount->GetHasErrors());
    fSettings->SetMandateHandling(mhIgnore);
    Run(Booking(btTransfer, D(2026, 12, 14)));
    EXPECT_FALSE(fProcessor.GetHasErrors()) << ::testing::PrintToString(fProcessor.GetErrors());
}

// With aborting on and correction off, the debit dated 14 December gets deExecutionDate and
// Process throws ECanNotProcessException; the faults stay readable, there is no output, and the
// one-off mandate inserted before the throw stays in the store.
TEST_F(BookingProcessorTest, AbortOnFaultsRaisesButTheMandateStaysStored)
{
    fSettings->SetAbortOnErrors(true);
    fSettings->SetExecutionDateAutoCorrection(false);
    EXPECT_THROW(Run(Booking(btDebit, D(2026, 12, 14))), ECanNotProcessException);
    EXPECT_TRUE(fProcessor.GetErrors().Contains(deExecutionDate));
    EXPECT_FALSE(fProcessor.GetOutput());
    EXPECT_EQ(1, MandateRows());
}
