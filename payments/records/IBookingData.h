#pragma once

#include "core/rtl/Currency.h"
#include "core/rtl/DateTime.h"
#include "payments/records/IBaseData.h"
#include "payments/records/TBookingKind.h"
#include "payments/records/TBookingType.h"

#include <QString>
#include <QStringList>

#include <memory>

class IAccountData;
class ICreditorAccountData;
class IMandateData;
class ISmartBookingData;

// One payment: a credit transfer or a direct debit between the ordering own account and another
// party, with amount, execution date, purpose in its SEPA and DTA forms, and the mandate of a
// debit.
class IBookingData : public virtual IBaseData
{
public:
    // In euro; -1.00 when not set.
    virtual Currency GetAmount() const = 0;
    virtual TBookingKind GetBookingKind() const = 0;
    virtual TBookingType GetBookingType() const = 0;
    // The booking row's id; -1 when not stored.
    virtual int GetDBID() const = 0;
    virtual QString GetEndToEndId() const = 0;
    virtual TDateTime GetExecutionDate() const = 0;
    // Presentation lead time of a direct debit in business days; 0 for other bookings.
    virtual int GetLeapTime() const = 0;
    virtual std::shared_ptr<IMandateData> GetMandate() const = 0;
    // How the booking was executed, as kept in column Ausfuehrungsart.
    virtual QString GetModality() const = 0;
    virtual std::shared_ptr<IAccountData> GetOtherAccount() const = 0;
    virtual std::shared_ptr<ICreditorAccountData> GetOwnAccount() const = 0;
    // Up to 140 characters.
    virtual QString GetPurposeSEPA() const = 0;
    // The record's own lines of up to 27 characters; valid while the record lives.
    virtual const QStringList& GetPurposeDTA() const = 0;
    // The booking as one filled from loose input, or null. The processor asks for every booking;
    // a cast across the virtual bases costs more than what it then asks.
    virtual const ISmartBookingData* AsSmartBooking() const { return nullptr; }
};
