#pragma once

#include "core/rtl/Currency.h"
#include "platform/bac/sepa/TSepaAmendment.h"
#include "platform/bac/sepa/TSepaTransactionDetails.h"

#include <QDate>
#include <QString>

#include <memory>

// One payment of a SEPA document: a credit transfer ("CdtTrfTxInf") or a direct debit
// ("DrctDbtTxInf"). The counter-party is the creditor of a transfer and the debtor of a debit.
// Empty texts are elements left out; the writer fills in what the schema requires.
struct TSepaTransaction
{
    TSepaTransaction() = default;
    TSepaTransaction(const TSepaTransaction& pOther);
    TSepaTransaction& operator=(const TSepaTransaction& pOther);
    TSepaTransaction(TSepaTransaction&&) noexcept = default;
    TSepaTransaction& operator=(TSepaTransaction&&) noexcept = default;

    QString fEndToEndId;
    Currency fAmount;
    QString fCurrency = QStringLiteral("EUR");
    QString fAgentBic; // empty: the agent is not provided
    QString fName;
    QString fIban;
    QString fRemittance; // unstructured remittance text
    // Direct debits only.
    QString fMandateId;
    QDate fSignatureDate;
    QString fAmendmentIndicator; // "true", "false" or empty
    QString fCreditorId;         // creditor identifier given with the transaction
    std::unique_ptr<TSepaAmendment> fAmendment;
    std::unique_ptr<TSepaTransactionDetails> fDetails;

    TSepaAmendment& Amendment();
    TSepaTransactionDetails& Details();
    // The details, or empty ones when the transaction has none.
    const TSepaTransactionDetails& DetailsOrEmpty() const;
};
