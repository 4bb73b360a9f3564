/*
 * Gives the payment value semantics although its two optional parts live behind unique_ptr: a copy
 * clones the amendment and details only where they exist, and assignment builds a full copy before
 * moving it in, so a failing clone leaves the target unchanged. Amendment and Details create their
 * part on first use; DetailsOrEmpty reads without creating one.
 */
#include "platform/bac/sepa/TSepaTransaction.h"

TSepaTransaction::TSepaTransaction(const TSepaTransaction& pOther)
    : fEndToEndId(pOther.fEndToEndId), fAmount(pOther.fAmount), fCurrency(pOther.fCurrency),
      fAgentBic(pOther.fAgentBic), fName(pOther.fName), fIban(pOther.fIban),
      fRemittance(pOther.fRemittance), fMandateId(pOther.fMandateId),
      fSignatureDate(pOther.fSignatureDate), fAmendmentIndicator(pOther.fAmendmentIndicator),
      fCreditorId(pOther.fCreditorId),
      fAmendment(pOther.fAmendment ? std::make_unique<TSepaAmendment>(*pOther.fAmendment)
                                   : nullptr),
      fDetails(pOther.fDetails ? std::make_unique<TSepaTransactionDetails>(*pOther.fDetails)
                               : nullptr)
{}

TSepaTransaction& TSepaTransaction::operator=(const TSepaTransaction& pOther)
{
    if (this != &pOther)
    {
        TSepaTransaction copy(pOther);
        *this = std::move(copy);
    }
    return *this;
}

TSepaAmendment& TSepaTransaction::Amendment()
{
    if (!fAmendment)
        fAmendment = std::make_unique<TSepaAmendment>();
    return *fAmendment;
}

TSepaTransactionDetails& TSepaTransaction::Details()
{
    if (!fDetails)
        fDetails = std::make_unique<TSepaTransactionDetails>();
    return *fDetails;
}

const TSepaTransactionDetails& TSepaTransaction::DetailsOrEmpty() const
{
    // One shared empty instance, so reading a transaction without details allocates nothing.
    static const TSepaTransactionDetails none;
    return fDetails ? *fDetails : none;
}
