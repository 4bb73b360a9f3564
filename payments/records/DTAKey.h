#pragma once

#include "payments/records/TBookingType.h"
#include "payments/records/TDebitType.h"

#include <QString>

// The DTA payment key ("Zahlungsschluessel") a booking of pType carries: debits take the key of
// the own account's debit kind (pre-authorised for the DTA debit order and SEPA B2B), a
// capital-forming payment ends in the last digit of pYear.
QString DTAKeyForBookingType(TBookingType pType, TDebitType pOwnDebitType, int pYear);
