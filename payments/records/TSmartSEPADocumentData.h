#pragma once

#include "payments/records/ISmartSEPADocumentData.h"
#include "payments/records/TSEPADocumentData.h"

// The raw-input SEPA document: checks and repairs the payment-information id.
class TSmartSEPADocumentData : public TSEPADocumentData, public virtual ISmartSEPADocumentData
{
public:
    TSmartSEPADocumentData() = default;

    // A repaired id is still reported; one beyond repair is stored empty.
    void FillRawData(const QString& pPaymentInformationID) override;
};
