#pragma once

#include "payments/records/ISEPADocumentData.h"

#include <QString>

// A SEPA document's data filled from loose input.
class ISmartSEPADocumentData : public virtual ISEPADocumentData
{
public:
    virtual void FillRawData(const QString& pPaymentInformationID) = 0;
};
