#pragma once

#include "core/rtl/DateTime.h"
#include "payments/records/TBookingType.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

// Rules the older parts of the program share: the booking type a DTA payment key or a SEPA purpose
// code stands for, the splitting of long purpose lines, recognising a database connection string
// and counting working days.
class TDeprecatedStuffContainer
{
public:
    TDeprecatedStuffContainer() = delete;

    // The longest purpose line of the DTA format.
    static constexpr int MaxPurposeLineLength = 27;

    // EConvertError for a non-empty key the table does not know.
    static TBookingType GetBookingTypeFromDTAKey(const QString& pKey);
    // EConvertError for any code other than "CBFF" and "SALA".
    static TBookingType GetBookingTypeFromSEPAKey(const QString& pPurposeCode);
    // Splits lines longer than MaxPurposeLineLength in place at blanks (a longer word is cut),
    // keeping the order of the text.
    static void ReArrangePurposes(QStringList& pPurposes);
    // The data module's open bookings: the current row takes pType as its DTA fields, unposted.
    static void SetTransactiontype(TBookingType pType);
    // One column of the current account's row, written through the data module's accounts.
    static void UpdateBetterADODataSetEinst(const QString& pColumn, const QVariant& pValue);
    static bool IsADOConnectionString(const QString& pText);
    // The date pNumberOfDays working days after pNow: a working day to start from, one day more
    // when pNow is past the deadline (a time of day), and pOffset days more. Weekends, the fixed
    // holidays and Good Friday and Easter Monday are not working days.
    static QDate WorkdaysFromToday(int pNumberOfDays, TDateTime pDeadline, int pOffset,
                                   const QDateTime& pNow);
    // Easter Sunday by Gauss's formula.
    static QDate EasterSunday(int pYear);
    static bool IsWorkingDay(const QDate& pDate);
};
