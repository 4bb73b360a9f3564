/*
 * Tests static helpers of TDeprecatedStuffContainer: turning DTA and SEPA keys into booking types,
 * splitting long purpose lines, recognising connection strings, computing Easter Sunday and
 * counting working days. Unknown keys are expected to raise EConvertError with a fixed message,
 * which the tests check after catching it.
 */
#include "files/dta/TDeprecatedStuffContainer.h"

#include "core/rtl/DateTime.h"
#include "core/rtl/EConvertError.h"

#include <gtest/gtest.h>

namespace
{

struct TKeyCase
{
    const char* Key;
    TBookingType Type;
};

class DTAKeyTest : public ::testing::TestWithParam<TKeyCase>
{
};

TEST_P(DTAKeyTest, KeyGivesItsBookingType)
{
    EXPECT_EQ(GetParam().Type, TDeprecatedStuffContainer::GetBookingTypeFromDTAKey(
                                   QString::fromUtf8(GetParam().Key)));
}

// The listed cases expect an empty key and the 04000 and 05xxx keys to give a debit, 51000 a
// transfer, 53000 salary, and 54001 and 54009 capital forming.
INSTANTIATE_TEST_SUITE_P(
    Table, DTAKeyTest,
    ::testing::Values(TKeyCase{"", btDebit}, TKeyCase{"04000", btDebit}, TKeyCase{"05000", btDebit},
                      TKeyCase{"05008", btDebit}, TKeyCase{"05019", btDebit},
                      TKeyCase{"51000", btTransfer}, TKeyCase{"53000", btSalary},
                      TKeyCase{"54001", btCapitalForming}, TKeyCase{"54009", btCapitalForming}));

TEST(DeprecatedStuffContainerTest, UnknownKeysRaiseTheirTexts)
{
    // Neighbours of valid keys, a key one digit too short or too long, and non-digits must all
    // throw; ADD_FAILURE only runs when no exception came.
    for (const char* key : {"51001", "5400", "540012", "abc"})
    {
        try
        {
            TDeprecatedStuffContainer::GetBookingTypeFromDTAKey(QString::fromUtf8(key));
            ADD_FAILURE() << key;
        }
        catch (const EConvertError& e)
        {
            EXPECT_EQ(QStringLiteral("Unknown DTA type-key value"), e.Message());
        }
    }
    // "cbff" in lower case is expected to map like its upper-case form, while an unknown SEPA key
    // names itself in the message.
    EXPECT_EQ(btCapitalForming,
              TDeprecatedStuffContainer::GetBookingTypeFromSEPAKey(QStringLiteral("cbff")));
    EXPECT_EQ(btSalary,
              TDeprecatedStuffContainer::GetBookingTypeFromSEPAKey(QStringLiteral("SALA")));
    try
    {
        TDeprecatedStuffContainer::GetBookingTypeFromSEPAKey(QStringLiteral("GDDS"));
        ADD_FAILURE();
    }
    catch (const EConvertError& e)
    {
        EXPECT_EQ(QStringLiteral("Unknown SEPA key value for /Purp/Cd: GDDS"), e.Message());
    }
}

TEST(DeprecatedStuffContainerTest, LongPurposeLinesAreSplitInOrder)
{
    // The 60 characters contain no blank, so they are expected to be cut hard into 27, 27 and 6
    // characters, with the pieces taking the line's place between its neighbours.
    const QString sixty = QStringLiteral("abcdefghijklmnopqrstuvwxyzA"
                                         "BCDEFGHIJKLMNOPQRSTUVWXYZ0"
                                         "1234567");
    ASSERT_EQ(60, sixty.size());
    QStringList purposes{QStringLiteral("kurz"), sixty, QStringLiteral("Ende")};
    TDeprecatedStuffContainer::ReArrangePurposes(purposes);
    EXPECT_EQ((QStringList{QStringLiteral("kurz"), sixty.left(27), sixty.mid(27, 27), sixty.mid(54),
                           QStringLiteral("Ende")}),
              purposes);

    // Words stay whole: a line ends at the last blank that keeps it within 27 characters.
    QStringList words{QStringLiteral("Rechnung 4711 vom 03.04.2017 Lieferung")};
    TDeprecatedStuffContainer::ReArrangePurposes(words);
    EXPECT_EQ((QStringList{QStringLiteral("Rechnung 4711 vom"),
                           QStringLiteral("03.04.2017 Lieferung")}),
              words);

    // The cut pieces are trimmed, so a blank at the cut does not open the next line.
    QStringList blanks{QString(26, u'x') + QStringLiteral("  rest")};
    TDeprecatedStuffContainer::ReArrangePurposes(blanks);
    EXPECT_EQ((QStringList{QString(26, u'x'), QStringLiteral("rest")}), blanks);
}

TEST(DeprecatedStuffContainerTest, ConnectionStringsAreRecognised)
{
    // Key=value pairs separated by semicolons count, while a file path or a single pair such as
    // "a=b" does not.
    EXPECT_TRUE(TDeprecatedStuffContainer::IsADOConnectionString(
        QStringLiteral("Provider=X;Data Source=Y;")));
    EXPECT_FALSE(
        TDeprecatedStuffContainer::IsADOConnectionString(QStringLiteral("/home/kunde/legaro.db")));
    EXPECT_FALSE(TDeprecatedStuffContainer::IsADOConnectionString(QStringLiteral("a=b")));
}

TEST(DeprecatedStuffContainerTest, EasterByGauss)
{
    // The years run from 1954 to 2049 and include an early Easter in March 2016 and a late one on
    // 25 April 2038.
    EXPECT_EQ(QDate(2016, 3, 27), TDeprecatedStuffContainer::EasterSunday(2016));
    EXPECT_EQ(QDate(2019, 4, 21), TDeprecatedStuffContainer::EasterSunday(2019));
    EXPECT_EQ(QDate(1981, 4, 19), TDeprecatedStuffContainer::EasterSunday(1981));
    EXPECT_EQ(QDate(1954, 4, 18), TDeprecatedStuffContainer::EasterSunday(1954));
    EXPECT_EQ(QDate(2049, 4, 18), TDeprecatedStuffContainer::EasterSunday(2049));
    EXPECT_EQ(QDate(2038, 4, 25), TDeprecatedStuffContainer::EasterSunday(2038));
}

TEST(DeprecatedStuffContainerTest, WorkingDaysSkipWeekendsHolidaysAndTheDeadline)
{
    // The deadline is a time of day, 15:30, built with EncodeTime.
    const TDateTime deadline = EncodeTime(15, 30, 0, 0);
    // Friday 16:00: weekend skipped, one day for the deadline, one for the offset, one asked.
    EXPECT_EQ(QDate(2016, 6, 15), TDeprecatedStuffContainer::WorkdaysFromToday(
                                      1, deadline, 1, QDateTime(QDate(2016, 6, 10), QTime(16, 0))));
    // Friday at 9:00 is before the deadline, so with no offset the one working day asked for lands
    // on Monday the 13th.
    EXPECT_EQ(QDate(2016, 6, 13), TDeprecatedStuffContainer::WorkdaysFromToday(
                                      1, deadline, 0, QDateTime(QDate(2016, 6, 10), QTime(9, 0))));
    // Maundy Thursday: Good Friday, the weekend and Easter Monday 2016 are no working days.
    EXPECT_EQ(QDate(2016, 3, 29), TDeprecatedStuffContainer::WorkdaysFromToday(
                                      1, deadline, 0, QDateTime(QDate(2016, 3, 24), QTime(9, 0))));
    // Christmas Eve on a Saturday: the 26th is a holiday, the count starts on the 27th.
    EXPECT_EQ(QDate(2016, 12, 28),
              TDeprecatedStuffContainer::WorkdaysFromToday(
                  1, deadline, 0, QDateTime(QDate(2016, 12, 24), QTime(9, 0))));
    // May Day and New Year's Day must not count as working days even when, as in 2017 and 2018,
    // they fall on a Monday.
    EXPECT_FALSE(TDeprecatedStuffContainer::IsWorkingDay(QDate(2017, 5, 1)));
    EXPECT_FALSE(TDeprecatedStuffContainer::IsWorkingDay(QDate(2018, 1, 1)));
}

} // namespace
