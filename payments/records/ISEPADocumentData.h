#pragma once

#include "payments/records/IBaseData.h"

#include <QString>

// What one SEPA file carries beyond its bookings.
class ISEPADocumentData : public virtual IBaseData
{
public:
    virtual QString GetPaymentInformationID() const = 0;
};
