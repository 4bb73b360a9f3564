/*
 * Checks a raw payment-information id, reports an invalid one, and stores its normalised form.
 */
#include "payments/records/TSmartSEPADocumentData.h"

void TSmartSEPADocumentData::FillRawData(const QString& pPaymentInformationID)
{
    ClearErrors();
    if (!IsValidPaymentInformationID(pPaymentInformationID))
        AddError(dePaymentInformationID);
    fPaymentInformationID = NormalizedPaymentInformationID(pPaymentInformationID);
}
