#pragma once

#include "payments/records/IBookingData.h"
#include "payments/records/IProcessingSettings.h"
#include "payments/rules/IBaseProcessor.h"

// The processor that applies a booking's rules: type and kind, the direct-debit mandate and the
// execution date.
class IBookingProcessor : public virtual IBaseProcessor<IBookingData, IBookingSettings>
{
};
