/*
 * Standalone helpers: booking types from DTA and SEPA keys, splitting of over-long purpose lines,
 * and forwards to the bookings of TDatamod's instance. They also include a connection-string test
 * and a working-day count that skips weekends, four fixed holidays and the two days around a
 * computed Easter Sunday.
 */
#include "files/dta/TDeprecatedStuffContainer.h"

#include "core/rtl/EConvertError.h"
#include "payments/records/TPurposeLines.h"
#include "payments/storage/TDatamod.h"
#include "payments/storage/TDatamodBookings.h"

#include <QRegularExpression>

TBookingType TDeprecatedStuffContainer::GetBookingTypeFromDTAKey(const QString& pKey)
{
    const QString key = pKey.toUpper();
    // An empty key counts as a debit; unknown keys raise EConvertError.
    if (key.isEmpty() || key == u"04000" || key == u"05000" || key == u"05008" || key == u"05019")
        return btDebit;
    if (key == u"51000")
        return btTransfer;
    if (key == u"53000")
        return btSalary;
    // Any five-character key beginning with 5400, such as 54001, is capital forming.
    if (key.size() == 5 && key.startsWith(QStringLiteral("5400")))
        return btCapitalForming;
    throw EConvertError(QStringLiteral("Unknown DTA type-key value"));
}

TBookingType TDeprecatedStuffContainer::GetBookingTypeFromSEPAKey(const QString& pPurposeCode)
{
    // Only two purpose codes are known, compared ignoring case; any other raises EConvertError
    // naming it.
    if (pPurposeCode.compare(QStringLiteral("CBFF"), Qt::CaseInsensitive) == 0)
        return btCapitalForming;
    if (pPurposeCode.compare(QStringLiteral("SALA"), Qt::CaseInsensitive) == 0)
        return btSalary;
    throw EConvertError(QStringLiteral("Unknown SEPA key value for /Purp/Cd: ") + pPurposeCode);
}

void TDeprecatedStuffContainer::ReArrangePurposes(QStringList& pPurposes)
{
    for (int i = 0; i < pPurposes.size(); ++i)
    {
        const QString line = pPurposes.at(i);
        if (line.size() <= MaxPurposeLineLength)
            continue;
        // Cut at a blank, as every purpose is, so that the word stays whole in one line.
        const QStringList pieces = TPurposeLines::Split(line, MaxPurposeLineLength);
        // The remainder goes in right after and is checked in the next round, so a line far above
        // the limit is cut as often as needed.
        pPurposes[i] = pieces.first().trimmed();
        pPurposes.insert(i + 1, line.mid(pieces.first().size()).trimmed());
    }
}

void TDeprecatedStuffContainer::SetTransactiontype(TBookingType pType)
{
    TDatamod::GetInstance().Bookings().SetTransactiontype(pType);
}

void TDeprecatedStuffContainer::UpdateBetterADODataSetEinst(const QString& pColumn,
                                                            const QVariant& pValue)
{
    TDatamod::GetInstance().Bookings().UpdateBetterADODataSetEinst(pColumn, pValue);
}

bool TDeprecatedStuffContainer::IsADOConnectionString(const QString& pText)
{
    // match finds the pattern anywhere, so any text with an equals sign followed later by a
    // semicolon counts, as "Data Source=x;" does.
    static const QRegularExpression connectionString(QStringLiteral(".*=.*;"));
    return connectionString.match(pText).hasMatch();
}

QDate TDeprecatedStuffContainer::EasterSunday(int pYear)
{
    const int y = pYear;
    // Example: for 2025, c is 23, d is 6 and day is 51, giving 20 April; for 2024, c is 4, d is 5
    // and day is 31, giving 31 March.
    const int c = (19 * (y % 19) + y / 100 - y / 400 - (8 * (y / 100) + 13) / 25 + 15) % 30;
    const int d = (2 * (y % 4) + 4 * (y % 7) + 6 * c + y / 100 - y / 400 + 4) % 7;
    const int day = (c == 28 && d == 6 && y % 19 > 10) ? 49 : d + c + 22;
    if (day <= 31)
        return QDate(y, 3, day);
    if (day == 56 && c == 28 && y % 19 > 10)
        return QDate(y, 4, 18);
    // A day of 57, which would be 26 April, is moved to 19 April.
    if (day == 57)
        return QDate(y, 4, 19);
    return QDate(y, 4, day - 31);
}

bool TDeprecatedStuffContainer::IsWorkingDay(const QDate& pDate)
{
    // Qt numbers Saturday 6 and Sunday 7, so both are excluded.
    if (pDate.dayOfWeek() >= Qt::Saturday)
        return false;
    const int month = pDate.month();
    const int day = pDate.day();
    if ((month == 1 && day == 1) || (month == 5 && day == 1) ||
        (month == 12 && (day == 25 || day == 26)))
        return false;
    if (month == 3 || month == 4)
    {
        // Easter of the date's own year, so that a count into the next spring finds its Easter.
        const QDate easter = EasterSunday(pDate.year());
        // These are Good Friday and Easter Monday; both fall in March or April, so other months
        // skip the Easter calculation.
        if (pDate == easter.addDays(-2) || pDate == easter.addDays(1))
            return false;
    }
    return true;
}

QDate TDeprecatedStuffContainer::WorkdaysFromToday(int pNumberOfDays, TDateTime pDeadline,
                                                   int pOffset, const QDateTime& pNow)
{
    QDate day = pNow.date();
    // A start on a weekend or holiday first moves to the next working day.
    while (!IsWorkingDay(day))
        day = day.addDays(1);
    int count = pNumberOfDays;
    // Example: a Friday at 14:00 with a 12:00 deadline and one day counts two and gives Tuesday,
    // while at 10:00 it gives Monday. A count of zero or less returns the start day itself.
    if (pNow.time() > DateTimeToQTime(pDeadline))
        ++count;
    count += pOffset;
    for (int i = 0; i < count; ++i)
    {
        day = day.addDays(1);
        while (!IsWorkingDay(day))
            day = day.addDays(1);
    }
    return day;
}
