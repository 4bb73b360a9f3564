/*
 * Decides whether a day is a bank working day. IsWeekendOrHolliday checks weekends and the
 * fixed-date holidays first, and computes Easter only for Mondays and Fridays in March and April.
 * EasterSunday supplies the Easter date. The earlier-date search steps back one day at a time
 * until it reaches a working day.
 */
#include "payments/rules/TDatesLib.h"

namespace
{
// Days of the week as DayOfWeek numbers them.
constexpr int cSunday = 1;
constexpr int cMonday = 2;
constexpr int cFriday = 6;
constexpr int cSaturday = 7;

// Good Friday is found by stepping back from Easter Saturday, which takes one step; Easter Monday
// is the day after Easter.
bool IsEasterHoliday(int pYear, int pMonth, int pDay)
{
    int easterMonth = 0;
    int easterDay = 0;
    TDatesLib::EasterSunday(pYear, easterMonth, easterDay);
    const QDate easter(pYear, easterMonth, easterDay);
    const QDate monday = easter.addDays(1);
    QDate friday = easter.addDays(-1);
    while (friday.dayOfWeek() != Qt::Friday)
        friday = friday.addDays(-1);
    const QDate day(pYear, pMonth, pDay);
    return day == monday || day == friday;
}
} // namespace

void TDatesLib::EasterSunday(int pYear, int& pMonth, int& pDay)
{
    // Gauss's rule for the Gregorian calendar with its two exceptions.
    const int a = pYear % 19;
    const int k = pYear / 100;
    const int q = pYear / 400;
    const int d = (19 * a + k - q - (8 * k + 13) / 25 + 15) % 30;
    const int e = (2 * (pYear % 4) + 4 * (pYear % 7) + 6 * d + k - q + 4) % 7;
    if (d == 28 && e == 6 && a > 10)
    {
        pMonth = 4;
        pDay = 18;
        return;
    }
    // Example for 2019: a=5, k=20, q=5, d=29 and e=1, so n=52 and Easter falls on 52-31, 21 April.
    const int n = d + e + 22;
    if (n < 32)
    {
        pMonth = 3;
        pDay = n;
        return;
    }
    pMonth = 4;
    // n reaches 57 only with d=29 and e=6, which would give 26 April; that case becomes 19 April.
    pDay = n == 57 ? 19 : n - 31;
}

bool TDatesLib::IsWeekendOrHolliday(TDateTime pDate)
{
    const int dayOfWeek = DayOfWeek(pDate);
    if (dayOfWeek == cSunday || dayOfWeek == cSaturday)
        return true;
    int year = 0;
    int month = 0;
    int day = 0;
    DecodeDate(pDate, year, month, day);
    if (month == 12 && (day == 25 || day == 26))
        return true;
    if (month == 1 && day == 1)
        return true;
    if (month == 5 && day == 1)
        return true;
    // Good Friday and Easter Monday fall only in these months and only on these weekdays.
    if ((month == 3 || month == 4) && (dayOfWeek == cMonday || dayOfWeek == cFriday))
        return IsEasterHoliday(year, month, day);
    return false;
}

TDateTime TDatesLib::GetEarlierDateThatIsNoWeekendOrHoliday(TDateTime pDate)
{
    TDateTime result = pDate;
    while (IsWeekendOrHolliday(result))
        result = IncDay(result, -1);
    return result;
}
