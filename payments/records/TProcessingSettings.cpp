#include "payments/records/TProcessingSettings.h"

// The banks' usual closing time for orders of the day. Made from its parts rather than read from
// the text "15:30:00", so that a locale with another time separator cannot make it fail.
TBookingSettings::TBookingSettings() : fExecutionDateDeadline(EncodeTime(15, 30, 0, 0)) {}

void TBookingSettings::SetExecutionDateAutoCorrection(bool pExecutionDateAutoCorrection)
{
    fExecutionDateAutoCorrection = pExecutionDateAutoCorrection;
}

void TBookingSettings::SetExecutionDateDeadline(TDateTime pBankClosingTime)
{
    fExecutionDateDeadline = pBankClosingTime;
}

void TBookingSettings::SetExecutionDateOffset(int pBankExecutionDateOffset)
{
    fExecutionDateOffset = pBankExecutionDateOffset;
}

void TBookingSettings::SetMandateHandling(TMandateHandling pMandateHandling)
{
    fMandateHandling = pMandateHandling;
    // Without looking mandates up, a booking is not held back because its own account lacks a
    // usable creditor identifier.
    if (pMandateHandling == mhIgnore || pMandateHandling == mhFindOnly)
        fIgnorableErrors.Include(deCreditorID);
}

void TBookingSettings::SetMultiMandate(bool pMultiMandate)
{
    fMultiMandate = pMultiMandate;
}

void TBookingSettings::SetOverwriteBookingKindFlag(bool pOverwriteBookingKindFlag)
{
    fOverwriteBookingKindFlag = pOverwriteBookingKindFlag;
}

void TBookingSettings::SetOverwriteBookingKindValue(TBookingKind pOverwriteBookingKindValue)
{
    fOverwriteBookingKindValue = pOverwriteBookingKindValue;
    fOverwriteBookingKindFlag = true;
}

void TBookingSettings::SetOverwriteBookingTypeFlag(bool pOverwriteBookingTypeFlag)
{
    fOverwriteBookingTypeFlag = pOverwriteBookingTypeFlag;
}

void TBookingSettings::SetOverwriteBookingTypeValue(TBookingType pOverwriteBookingTypeValue)
{
    fOverwriteBookingTypeValue = pOverwriteBookingTypeValue;
    fOverwriteBookingTypeFlag = true;
}

void TBookingSettings::SetResolveVars(bool pResolveVars)
{
    fResolveVars = pResolveVars;
}
