#include "platform/bac/sepa/TSepaTransaction.h"

TSepaTransaction::TSepaTransaction(const TSepaTransaction& pOther)
    : fInstrId(pOther.fInstrId), fEndToEndId(pOther.fEndToEndId), fAmount(pOther.fAmount),
      fCurrency(pOther.fCurrency), fChargeBearer(pOther.fChargeBearer), fAgentBic(pOther.fAgentBic),
      fName(pOther.fName), fIban(pOther.fIban), fUltimateDebtor(pOther.fUltimateDebtor),
      fUltimateCreditor(pOther.fUltimateCreditor), fPurposeCode(pOther.fPurposeCode),
      fRemittance(pOther.fRemittance), fCreditorReference(pOther.fCreditorReference),
      fCreditorReferenceIssuer(pOther.fCreditorReferenceIssuer), fMandateId(pOther.fMandateId),
      fSignatureDate(pOther.fSignatureDate), fAmendmentIndicator(pOther.fAmendmentIndicator),
      fCreditorId(pOther.fCreditorId),
      fAmendment(pOther.fAmendment ? std::make_unique<TSepaAmendment>(*pOther.fAmendment)
                                   : nullptr),
      fExtras(pOther.fExtras)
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
