#pragma once

#include "core/rtl/Currency.h"
#include "platform/bac/sepa/TSepaElement.h"
#include "platform/bac/sepa/TSepaTransaction.h"

#include <QDate>
#include <QString>

#include <optional>
#include <vector>

// One payment-information block ("PmtInf"): the ordering party's side of a group of payments
// that share an execution or collection date, a scheme and a sequence type. The own party is the
// debtor of a transfer and the creditor of a debit.
struct TSepaPaymentInfo
{
    QString fPmtInfId;
    std::optional<bool> fBatchBooking;
    std::optional<qint64> fNbOfTxs; // as set, or as computed by the completion
    std::optional<Currency> fCtrlSum;
    QString fInstructionPriority;
    QString fServiceLevel;
    QString fLocalInstrument; // debits: "CORE", "COR1" or "B2B"
    QString fSequenceType;    // debits: "OOFF", "FRST", "RCUR" or "FNAL"
    QString fCategoryPurpose;
    QDate fRequestedDate; // execution (transfer) or collection (debit) date; invalid when absent
    QString fName;
    QString fIban;
    QString fAccountCurrency;
    QString fAgentBic; // empty: the agent is not provided
    QString fUltimateName;
    QString fChargeBearer;
    QString fCreditorId;               // debits: the creditor identifier of the whole block
    std::vector<TSepaElement> fExtras; // of the own and the ultimate party, carried through
    std::vector<TSepaTransaction> fTransactions;

    // Sum of the amounts as written, each rounded to cents.
    Currency ComputedControlSum() const;
};
