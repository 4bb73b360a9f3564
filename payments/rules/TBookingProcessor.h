#pragma once

#include "payments/rules/IBookingProcessor.h"
#include "payments/rules/TBaseProcessor.h"

class IMandateData;
class TMandateManager;
class TSmartBookingData;

// Turns a booking into the one that is stored or exported: type and kind overwritten when the
// settings say so, the mandate of a SEPA debit checked, found or created in the mandate store,
// and the execution date moved to the earliest bank working day the bank can still serve. The
// clock is the records' clock, so "today" and the cut-off time are the same for both.
class TBookingProcessor : public TBaseProcessor<IBookingData, IBookingSettings>,
                          public virtual IBookingProcessor
{
public:
    // The earliest execution date allowed now for a booking with pLeapTime working days of lead
    // time: after the settings' cut-off time on a working day, today no longer counts.
    TDateTime GetEarliestExecutionDate(int pLeapTime) const;

protected:
    void DoProcess() override;

private:
    TMandateManager* MandateManager();
    std::shared_ptr<IMandateData> ApplyMandateHandling();
    void CollectErrors();
    std::shared_ptr<TSmartBookingData> NewBooking(const std::shared_ptr<IBookingData>& pSource,
                                             TBookingType pBookingType,
                                             const std::shared_ptr<IMandateData>& pMandate,
                                             TDateTime pExecutionDate) const;

    // Not owned: the process-wide mandate store of the creditor last processed.
    TMandateManager* fMandateManager = nullptr;
};
