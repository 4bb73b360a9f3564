#pragma once

#include "core/rtl/TSet.h"

#include <QtGlobal>

// The kinds of fault a payment record can carry. Records never reject content: they note one of
// these and keep the best value they could make; processors and the error list act on them. The
// ordinal is the stored value, so new kinds go at the end.
enum TError : quint8
{
    deBankUnknown,
    deBIC,
    deBLZ,
    deCreditorID,
    deIBAN,
    deKTO,
    deName,
    deNameAltered,
    deIBANBICMismatch,
    deAccountNameInvalid,
    deUnsupportedSEPAVersionForCOR1,
    deCreditorAddress,
    deAmount,
    deEndToEndId,
    deExecutionDateNotRecognized,
    deMandateMismatch,
    dePurposeMissing,
    dePurposeDTAAltered,
    dePurposeSEPAAltered,
    deUnknownVariable,
    deMandateExpired,
    deMandateFirstBeforeGrant,
    deMandateGrantDateInFuture,
    deMandateReference,
    deMandateUsedSingle,
    deMandateNotRecurring,
    dePaymentInformationID,
    deMandateDateCorrected,
    deMandateDoesNotMatch,
    deExecutionDate,
    deMandateTypeNotRecognized,
    deDebitTypeInvalidReset,
    deOnlineBankingNotSupported,
    deBankUnsupportedSEPAVersionAltered,
    deEmpty,
};

constexpr std::size_t cErrorCount = deEmpty + 1;

// A record's faults; member n is bit n.
using TErrors = TSet<TError, cErrorCount>;
