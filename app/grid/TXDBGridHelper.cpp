/*
 * Decides a grid row's booking-type icon and whether the booking rules find it faulty. For the
 * fault check, each row is read into a booking from the given record and passed to one shared
 * processor. The processor's settings are rewritten from the current own account on every call and
 * its errors are read afterwards. Because the processor and settings are a single static pair,
 * calls must run one after another.
 */
#include "app/grid/TXDBGridHelper.h"

#include "app/grid/TBookingRowReader.h"
#include "files/dta/TDeprecatedStuffContainer.h"
#include "payments/records/IBookingData.h"
#include "payments/records/TCurrentAccount.h"
#include "payments/records/TProcessingSettings.h"
#include "payments/rules/TBookingProcessor.h"
#include "payments/storage/TRecordSet.h"

#include <memory>

namespace
{
// One settings object and one processor for every painted cell, so painting creates no
// processor per cell; they are reconfigured on each call.
struct TSharedChecker
{
    std::shared_ptr<TBookingSettings> Settings = std::make_shared<TBookingSettings>();
    std::shared_ptr<TBookingProcessor> Processor = std::make_shared<TBookingProcessor>();
};

TSharedChecker& Checker()
{
    static TSharedChecker checker;
    return checker;
}
} // namespace

int TXDBGridHelper::BookingTypeImageIndex(const TRecordSet& pDataSet, int pRecNo)
{
    const auto value = [&](const QString& pField) {
        const int index = pDataSet.FieldIndex(pField);
        return index < 0 ? QVariant() : pDataSet.RowValue(pRecNo, index);
    };
    // A row whose Lastschrift field holds 1 gets image 0 before its payment key is looked at. A
    // missing field reads as a null variant, which converts to 0.
    if (value(QStringLiteral("Lastschrift")).toLongLong() == 1)
        return 0;
    try
    {
        switch (TDeprecatedStuffContainer::GetBookingTypeFromDTAKey(
            value(QStringLiteral("Zahlungsschluessel")).toString()))
        {
        case btTransfer:
            return 1;
        case btSalary:
            return 2;
        case btCapitalForming:
            return 3;
        case btDebit:
            return -1;
        }
    }
    catch (const std::exception&)
    {
        // An unknown key shows no icon rather than breaking the grid's painting.
    }
    return -1;
}

bool TXDBGridHelper::IsFaultyRow(const TRecordSet& pDataSet, int pRecNo, bool pIgnoreEmptyAmount,
                                 TErrors* pFaults)
{
    const auto account = TCurrentAccount::GetInstance();
    const bool convertToIBAN = account && account->GetConvertToIBAN();

    TSharedChecker& checker = Checker();
    TErrors ignored;
    // The creditor identifier fault is always ignored. Of the two purpose-altered faults, the one
    // for the format the account is not converting to is ignored as well.
    ignored += deCreditorID;
    if (pIgnoreEmptyAmount)
        ignored += deAmount;
    ignored += convertToIBAN ? dePurposeDTAAltered : dePurposeSEPAAltered;
    checker.Settings->SetIgnorableErrors(ignored);
    // With auto-correction off, the execution date is checked as the row holds it.
    checker.Settings->SetExecutionDateAutoCorrection(false);
    // Without an account, the deadline and offset keep whatever an earlier call set, because the
    // settings object is shared.
    if (account)
    {
        checker.Settings->SetExecutionDateDeadline(account->GetExecutionDateDeadline());
        checker.Settings->SetExecutionDateOffset(account->GetExecutionDateOffset());
    }

    checker.Processor->FillRawData(
        TBookingRowReader::GetBookingFromRow(pDataSet, pRecNo, account, true), checker.Settings);
    checker.Processor->Process();
    const TErrors faults = checker.Processor->GetErrors();
    if (pFaults)
        *pFaults = faults;
    // An empty row is never faulty, even if other faults came with it; pFaults still receives the
    // full set.
    if (faults.Contains(deEmpty))
        return false;
    if (!faults.IsEmpty())
        return true;
    const auto output = checker.Processor->GetOutput();
    // Only a clean row reaches this point. With no output, or when not converting to IBAN, the row
    // is not faulty.
    return convertToIBAN && output && output->GetBookingType() == btDebit && !output->GetMandate();
}

int TXDBGridHelper::ValidationImageIndex(const TErrors& pFaults)
{
    // An execution-date fault decides the icon even when other faults are present.
    return pFaults.Contains(deExecutionDate) ? 1 : 2;
}
