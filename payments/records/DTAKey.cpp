/*
 * Maps a booking type to its five-character DTA payment key; only the debit and capital-forming
 * keys depend on the other arguments.
 */
#include "payments/records/DTAKey.h"

QString DTAKeyForBookingType(TBookingType pType, TDebitType pOwnDebitType, int pYear)
{
    switch (pType)
    {
    case btTransfer:
        return QStringLiteral("51000");
    case btDebit:
        // Debit types 1 and 3 take key 04000; any other debit type takes 05000.
        return pOwnDebitType == 1 || pOwnDebitType == 3 ? QStringLiteral("04000")
                                                        : QStringLiteral("05000");
    case btSalary:
        return QStringLiteral("53000");
    case btCapitalForming:
        // The year's last digit completes the key: 2024 gives 54004.
        return QStringLiteral("5400") + QString::number(pYear % 10);
    }
    // A booking type not listed above yields an empty string.
    return {};
}
