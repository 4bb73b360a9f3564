#pragma once

#include <QString>

// What changed in a direct-debit mandate since its last collection: the original mandate id,
// creditor, debtor account or debtor agent. Rare, so transactions hold it only when present.
struct TSepaAmendment
{
    QString fOriginalMandateId;
    QString fOriginalCreditorName;
    QString fOriginalCreditorId;
    // An IBAN, or "SMNDA" (same mandate, new debtor account) where the version allows it.
    QString fOriginalDebtorAccount;
    // "SMNDA" (same mandate, new debtor agent), or a BIC in pain.008.001.02.
    QString fOriginalDebtorAgent;

    bool IsEmpty() const
    {
        return fOriginalMandateId.isEmpty() && fOriginalCreditorName.isEmpty() &&
               fOriginalCreditorId.isEmpty() && fOriginalDebtorAccount.isEmpty() &&
               fOriginalDebtorAgent.isEmpty();
    }
    bool operator==(const TSepaAmendment&) const = default;
};
