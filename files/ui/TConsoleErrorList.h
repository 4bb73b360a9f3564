#pragma once

#include "payments/records/TError.h"

#include <QString>
#include <QStringList>

class TImportErrors;

// The error list as a command-line run reports it: the same faults as the window's list, one line
// each on standard error, naming the booking, the field and the fault, so that a script or cron
// job learns why an import or a write left bookings out without opening the program.
class TConsoleErrorList
{
public:
    // The heading and one line per fault, for instance
    // "Buchung 3 (Max Muster, DE02120300000000202051, BYLADEM1001), BIC: IBAN und BIC passen nicht
    // zueinander."; pBookingCaption names the booking from its number ("Buchung %1"). No lines
    // when no record has a fault.
    static QStringList Lines(const TImportErrors& pErrors, const QString& pBookingCaption,
                             bool pConvertToIBAN);
    // Writes Lines to standard error in a silent run, with the current account's choice of IBAN
    // or account numbers; a run with windows shows its list there instead.
    static void Write(const TImportErrors& pErrors, const QString& pBookingCaption);

    // The booking field a fault kind concerns, as the user knows it.
    static QString FieldOf(TError pError);
};
