/*
 * Keeps a SEPA document's payment-information id on top of the base record. The constructor and
 * Reset clear it, and Assign copies it from another SEPA document after the base fields.
 */
#include "payments/records/TSEPADocumentData.h"

#include "core/errors/Exceptions.h"

TSEPADocumentData::TSEPADocumentData()
{
    Reset();
}

void TSEPADocumentData::Assign(const std::shared_ptr<IBaseData>& pData)
{
    const auto document = std::dynamic_pointer_cast<ISEPADocumentData>(pData);
    if (pData && !document)
        throw EInvalidArgumentValue(
            QStringLiteral("TSEPADocumentData.Assign: pData is not a SEPA document"));
    TBaseData::Assign(pData);
    fPaymentInformationID = document->GetPaymentInformationID();
}

void TSEPADocumentData::Reset()
{
    TBaseData::Reset();
    fPaymentInformationID.clear();
}
