#pragma once

#include "platform/bac/sepa/TSepaElement.h"

#include <QString>

#include <vector>

// The parts of a payment that few payments carry. A transaction holds them only when one of them
// is set, so that each of the hundreds of thousands of orders of a large file takes little more
// memory than its common fields.
struct TSepaTransactionDetails
{
    QString fInstrId;
    QString fChargeBearer;
    QString fUltimateDebtor;
    QString fUltimateCreditor;
    QString fPurposeCode;
    QString fCreditorReference; // structured remittance: the creditor's reference
    QString fCreditorReferenceIssuer;
    // A date of signature the file held that is no date, kept so that a reader of the mandate
    // can refuse it rather than take it for a mandate without one.
    QString fUnreadSignatureDate;
    std::vector<TSepaElement> fExtras; // of the parties, carried through

    bool operator==(const TSepaTransactionDetails&) const = default;
};
