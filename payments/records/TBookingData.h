#pragma once

#include "payments/records/IBookingData.h"
#include "payments/records/TBaseData.h"

// A booking record that holds and copies values; the raw-input booking fills it, the storage
// layer and the data module build it from rows. Mandate and accounts are held by reference.
class TBookingData : public TBaseData, public virtual IBookingData
{
public:
    TBookingData();

    // A copy of another booking that is tied to no database row and shares no account or mandate
    // object with anyone.
    void Assign(const std::shared_ptr<IBaseData>& pData) override;
    // Defaults; releases mandate and accounts and starts a new, empty DTA purpose.
    void Reset() override;

    Currency GetAmount() const override { return fAmount; }
    TBookingKind GetBookingKind() const override { return fBookingKind; }
    TBookingType GetBookingType() const override { return fBookingType; }
    int GetDBID() const override { return fDBID; }
    QString GetEndToEndId() const override { return fEndToEndId; }
    TDateTime GetExecutionDate() const override { return fExecutionDate; }
    int GetLeapTime() const override { return fLeapTime; }
    std::shared_ptr<IMandateData> GetMandate() const override { return fMandate; }
    QString GetModality() const override { return fModality; }
    std::shared_ptr<IAccountData> GetOtherAccount() const override { return fOtherAccount; }
    std::shared_ptr<ICreditorAccountData> GetOwnAccount() const override { return fOwnAccount; }
    QString GetPurposeSEPA() const override { return fPurposeSEPA; }
    const QStringList& GetPurposeDTA() const override { return fPurposeDTA; }

protected:
    Currency fAmount;
    TBookingKind fBookingKind = bkBooking;
    TBookingType fBookingType = btTransfer;
    int fDBID = -1;
    QString fEndToEndId;
    TDateTime fExecutionDate = NoDateTime;
    int fLeapTime = 0;
    std::shared_ptr<IMandateData> fMandate;
    QString fModality;
    std::shared_ptr<IAccountData> fOtherAccount;
    std::shared_ptr<ICreditorAccountData> fOwnAccount;
    QString fPurposeSEPA;
    QStringList fPurposeDTA;
};
