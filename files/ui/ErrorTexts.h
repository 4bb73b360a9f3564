#pragma once

#include "payments/records/TError.h"

#include <QList>
#include <QString>

#include <memory>

class IBaseData;

// The German text the error list shows for a fault kind. Raises EInvalidCast "Unknown Error in
// Enum." for a kind without a text (the payment-information id) or a value outside the kinds.
QString ErrorText(TError pError);

// One line of the error list: a fault of a record with the record's account or IBAN, name and
// bank code or BIC ("-" where the record has none).
struct TErrorListEntry
{
    TError Error;
    QString Text;
    QString Account;
    QString Name;
    QString Bank;
};

// The lines of the faults pErrors of pData, from the lowest fault kind up: bank-code faults are
// left out for an account that works with IBAN, IBAN faults for one that works with account
// number and bank code, and of two altered purposes only the one the account writes is kept.
QList<TErrorListEntry> ErrorListEntries(const std::shared_ptr<IBaseData>& pData, TErrors pErrors,
                                        bool pConvertToIBAN);

// The heading above a list of pCount entries.
QString ErrorListHeading(qsizetype pCount);
// The line under a list of faults that tells of pCount faulty bookings not listed one by one.
QString UnlistedFaultsText(qsizetype pCount);
