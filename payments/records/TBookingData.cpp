#include "payments/records/TBookingData.h"

#include "core/errors/Exceptions.h"
#include "payments/records/TAccountData.h"
#include "payments/records/TCreditorAccountData.h"
#include "payments/records/TMandateData.h"

namespace
{
// The other party's account of a copied booking.
std::shared_ptr<IAccountData> NewOtherAccount()
{
    return std::make_shared<TAccountData>();
}
} // namespace

TBookingData::TBookingData()
{
    Reset();
}

void TBookingData::Assign(const std::shared_ptr<IBaseData>& pData)
{
    const auto booking = std::dynamic_pointer_cast<IBookingData>(pData);
    if (pData && !booking)
        throw EInvalidArgumentValue(QStringLiteral("TBookingData.Assign: pData is not a booking"));
    TBaseData::Assign(pData);
    fDBID = -1;
    fAmount = booking->GetAmount();
    fBookingKind = booking->GetBookingKind();
    fBookingType = booking->GetBookingType();
    fExecutionDate = booking->GetExecutionDate();
    fEndToEndId = booking->GetEndToEndId();
    fLeapTime = booking->GetLeapTime();
    fModality = booking->GetModality();

    // Accounts and mandate are copied into new objects of our own. A booking holds them by
    // reference, and the one it holds may be the current own account or a cached mandate;
    // copying into it would change them for everyone.
    if (const auto otherAccount = booking->GetOtherAccount())
    {
        auto copy = NewOtherAccount();
        copy->Assign(otherAccount);
        fOtherAccount = std::move(copy);
    }
    else
    {
        fOtherAccount.reset();
    }
    if (const auto ownAccount = booking->GetOwnAccount())
    {
        // An own account with its settings is copied as the creditor account it also is.
        auto copy = std::make_shared<TCreditorAccountData>();
        copy->Assign(ownAccount);
        fOwnAccount = std::move(copy);
    }
    else
    {
        fOwnAccount.reset();
    }

    fPurposeSEPA = booking->GetPurposeSEPA();
    fPurposeDTA = booking->GetPurposeDTA();

    if (const auto mandate = booking->GetMandate())
    {
        auto copy = std::make_shared<TMandateData>();
        copy->Assign(mandate);
        fMandate = std::move(copy);
    }
    else
    {
        fMandate.reset();
    }
}

void TBookingData::Reset()
{
    TBaseData::Reset();
    fAmount = Currency::FromCents(-100);
    fBookingKind = bkBooking;
    fBookingType = btTransfer;
    fDBID = -1;
    fEndToEndId.clear();
    fExecutionDate = NoDateTime;
    fLeapTime = 0;
    fMandate.reset();
    fModality = QStringLiteral("Unbekannt");
    fOtherAccount.reset();
    fOwnAccount.reset();
    fPurposeSEPA.clear();
    fPurposeDTA = QStringList();
}
