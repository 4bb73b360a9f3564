#pragma once

#include "payments/records/ISEPADocumentData.h"
#include "payments/records/TBaseData.h"

// A SEPA-document record that holds and copies its payment-information id.
class TSEPADocumentData : public TBaseData, public virtual ISEPADocumentData
{
public:
    TSEPADocumentData();

    void Assign(const std::shared_ptr<IBaseData>& pData) override;
    void Reset() override;

    QString GetPaymentInformationID() const override { return fPaymentInformationID; }

protected:
    QString fPaymentInformationID;
};
