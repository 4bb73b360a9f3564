/*
 * Turns an input booking into the output booking. DoProcess takes type and kind from the settings
 * or the input. For a SEPA debit, ApplyMandateHandling checks, finds or creates the mandate in the
 * creditor's mandate store, and the booking is rebuilt when that mandate differs. The execution
 * date is then moved to the earliest allowed working day and the final booking is built. After
 * each build, CollectErrors takes all faults of the output records but only the change notices of
 * the input records. The store is fetched lazily and dropped when the creditor changes.
 */
#include "payments/rules/TBookingProcessor.h"

#include "core/rtl/SameText.h"
#include "payments/records/IAccountData.h"
#include "payments/records/ICreditorAccountData.h"
#include "payments/records/IMandateData.h"
#include "payments/records/ISmartBookingData.h"
#include "payments/records/TCurrentAccountFacts.h"
#include "payments/records/TDebitType.h"
#include "payments/records/TRecordClock.h"
#include "payments/records/TSmartBookingData.h"
#include "payments/records/TSmartMandateData.h"
#include "payments/rules/TDatesLib.h"
#include "payments/rules/TMandateManager.h"

#include <array>
#include <limits>

namespace
{
QString CreditorIDOf(const std::shared_ptr<IBookingData>& pBooking)
{
    if (!pBooking || !pBooking->GetOwnAccount())
        return {};
    return pBooking->GetOwnAccount()->GetCreditorID();
}

TDateTime NextWorkingDay(TDateTime pDate)
{
    // Always advances at least one day, even from a working day, so each call counts exactly one
    // working day.
    TDateTime result = IncDay(pDate, 1);
    while (TDatesLib::IsWeekendOrHolliday(result))
        result = IncDay(result, 1);
    return result;
}

TDateTime SkipHolidays(TDateTime pDate)
{
    // Unlike NextWorkingDay, returns pDate itself when it is already a working day.
    TDateTime result = pDate;
    while (TDatesLib::IsWeekendOrHolliday(result))
        result = IncDay(result, 1);
    return result;
}

// The first working day from pStart on, then pLeapTime and pOffset working days later. Every
// booking of a run asks for the same few (one per lead time), and walking the calendar day by
// day costs more than the rest of the date check; the calendar rule is fixed, so an answer
// stays right.
TDateTime WorkingDaysAfter(TDateTime pStart, int pLeapTime, int pOffset)
{
    struct TAnswer
    {
        TDateTime Start = std::numeric_limits<TDateTime>::quiet_NaN(); // equals no day
        int LeapTime = 0;
        int Offset = 0;
        TDateTime Result = 0;
    };
    // Each thread has its own four slots, so workers never share the cache. Slots are overwritten
    // round-robin through next, the oldest answer first.
    thread_local std::array<TAnswer, 4> answers;
    thread_local std::size_t next = 0;
    // Keys match on the exact TDateTime, so the same day at another time of day is a separate
    // entry. The one caller here passes whole days.
    for (const TAnswer& answer : answers)
        if (answer.Start == pStart && answer.LeapTime == pLeapTime && answer.Offset == pOffset)
            return answer.Result;
    TDateTime result = SkipHolidays(pStart);
    // Both the lead time and the offset are counted in working days after the first working day.
    // Example: from a working Friday with lead time 1 and offset 1, the Friday is kept, the lead
    // time reaches Monday and the offset Tuesday, provided neither is a holiday.
    for (int i = 0; i < pLeapTime; ++i)
        result = NextWorkingDay(result);
    for (int i = 0; i < pOffset; ++i)
        result = NextWorkingDay(result);
    answers[next] = TAnswer{pStart, pLeapTime, pOffset, result};
    next = (next + 1) % answers.size();
    return result;
}

std::shared_ptr<IMandateData> NewMandate(const QString& pCreditorID, const QString& pIBAN,
                                         const QString& pReference, TMandateType pType,
                                         TDateTime pGrant, TDateTime pFirst, TDateTime pExpiry)
{
    auto mandate = std::make_shared<TSmartMandateData>();
    mandate->FillRawData(pCreditorID, pIBAN, pReference, pType, pGrant, pFirst, pExpiry);
    return mandate;
}

// A mandate whose validity ended before today: 36 months without a debit.
bool IsExpired(const std::shared_ptr<IMandateData>& pMandate)
{
    const TDateTime expiry = pMandate->GetExpiryDate();
    // An expiry of zero or less means there is none. Only the date part is compared, so a mandate
    // that expires today is still valid.
    return expiry > 0 && DateOf(expiry) < TRecordClock::Today();
}
} // namespace

TMandateManager* TBookingProcessor::MandateManager()
{
    // Fetched once and then reused. DoProcess clears the pointer when the input's creditor
    // differs, so the next call fetches the store for the current creditor.
    if (!fMandateManager)
        fMandateManager = TMandateManager::GetInstance(CreditorIDOf(fInput));
    return fMandateManager;
}

TDateTime TBookingProcessor::GetEarliestExecutionDate(int pLeapTime) const
{
    const TDateTime now = TRecordClock::Now();
    TDateTime result = DateOf(now);
    // The cut-off applies only on a working day. On a weekend or holiday, WorkingDaysAfter moves
    // to the next working day anyway. Only the times of day are compared, so the date part of the
    // deadline setting is ignored. Example: on a working Tuesday at 15:00 with a 14:00 cut-off,
    // lead time 1 and offset 0, the start becomes Wednesday and the result Thursday.
    if (!TDatesLib::IsWeekendOrHolliday(result) &&
        DateTimeToQTime(TimeOf(now)) >
            DateTimeToQTime(TimeOf(fSettings->GetExecutionDateDeadline())))
        result = IncDay(result, 1);
    return WorkingDaysAfter(result, pLeapTime, fSettings->GetExecutionDateOffset());
}

std::shared_ptr<TSmartBookingData> TBookingProcessor::NewBooking(
    const std::shared_ptr<IBookingData>& pSource, TBookingType pBookingType,
    const std::shared_ptr<IMandateData>& pMandate, TDateTime pExecutionDate) const
{
    auto booking = std::make_shared<TSmartBookingData>();
    const ISmartBookingData* const smart = pSource->AsSmartBooking();
    // For a smart booking not read from DTA, the SEPA purpose goes first and the DTA purpose
    // second. For any other source, including non-smart ones, the DTA purpose goes first.
    if (smart && !smart->GetRawDataWasDTA())
        booking->FillRawData(pSource->GetOwnAccount(), pSource->GetOtherAccount(),
                             pSource->GetAmount(), pExecutionDate, pSource->GetPurposeSEPA(),
                             pBookingType, pMandate, pSource->GetEndToEndId(),
                             fSettings->GetResolveVars(), pSource->GetPurposeDTA());
    else
        booking->FillRawData(pSource->GetOwnAccount(), pSource->GetOtherAccount(),
                             pSource->GetAmount(), pExecutionDate, pSource->GetPurposeDTA(),
                             pBookingType, pMandate, pSource->GetEndToEndId(),
                             fSettings->GetResolveVars(), pSource->GetPurposeSEPA());
    return booking;
}

void TBookingProcessor::DoProcess()
{
    // The store serves one creditor. When this input belongs to another creditor (names compared
    // case-insensitively), the pointer is dropped and MandateManager fetches the right store on
    // next use.
    if (fMandateManager && !SameText(fMandateManager->CreditorId(), CreditorIDOf(fInput)))
        fMandateManager = nullptr;

    const TBookingType bookingType = fSettings->GetOverwriteBookingTypeFlag()
                                         ? fSettings->GetOverwriteBookingTypeValue()
                                         : fInput->GetBookingType();
    const TBookingKind bookingKind = fSettings->GetOverwriteBookingKindFlag()
                                         ? fSettings->GetOverwriteBookingKindValue()
                                         : fInput->GetBookingKind();

    std::shared_ptr<IMandateData> mandate;
    const auto ownAccount = fInput->GetOwnAccount();
    // Only debits whose own account has a SEPA debit type go through mandate handling. For any
    // other debit, mandate stays null, so a mandate carried by the input differs from it and the
    // booking is rebuilt without one.
    if (bookingType == btDebit && ownAccount && IsSEPADebitType(ownAccount->GetDebitType()))
        mandate = ApplyMandateHandling();

    if (bookingType == btDebit && mandate != fInput->GetMandate())
    {
        // The booking's own faults depend on its mandate, so they are taken from a booking that
        // carries the new one.
        fOutput = NewBooking(fInput, bookingType, mandate, fInput->GetExecutionDate());
        // The faults of this intermediate booking are collected now. The rebuilt booking then
        // becomes the input, so later only its change notices are taken.
        CollectErrors();
        fInput = fOutput;
        fOutput.reset();
    }

    const TDateTime given = fInput->GetExecutionDate();
    const TDateTime givenDay = DateOf(given);
    const TDateTime today = TRecordClock::Today();
    TDateTime date = today;
    // Credits dated today or earlier use today as the floor. Debits, and credits dated in the
    // future, use the earliest allowed date, or their own day moved past weekends and holidays
    // when that is later.
    if (bookingType == btDebit || givenDay > today)
    {
        date = GetEarliestExecutionDate(fInput->GetLeapTime());
        if (givenDay > date)
            date = SkipHolidays(givenDay);
    }
    // A given day on a holiday ends up here as well, because SkipHolidays moved the floor past it.
    // A date on or after the floor is kept with its time of day. Example: a credit dated yesterday
    // becomes today when auto-correction is on, or keeps yesterday and records deExecutionDate
    // when it is off.
    if (givenDay < date)
    {
        if (!fSettings->GetExecutionDateAutoCorrection())
        {
            AddError(deExecutionDate);
            date = given;
        }
    }
    else
        date = given;

    const std::shared_ptr<TSmartBookingData> output =
        NewBooking(fInput, bookingType, mandate, date);
    output->SetBookingKind(bookingKind);
    fOutput = output;
    CollectErrors();

    const auto otherAccount = fOutput->GetOtherAccount();
    const auto outputMandate = fOutput->GetMandate();
    // CollectErrors may have brought in deEmpty from the records. It stays only when the booking,
    // its other account and its mandate (if any) all report empty; otherwise it is removed.
    if (fOutput->GetErrors().Contains(deEmpty) && otherAccount &&
        otherAccount->GetErrors().Contains(deEmpty) &&
        (!outputMandate || outputMandate->GetErrors().Contains(deEmpty)))
        AddError(deEmpty);
    else
        RemoveError(deEmpty);
}

void TBookingProcessor::CollectErrors()
{
    // Input records contribute only their change notices, output records all their faults. An
    // input mandate's notices are read only when the output booking also carries a mandate.
    AddChangeNotices(fInput->GetErrors());
    AddErrors(fOutput->GetErrors());

    if (const auto other = fInput->GetOtherAccount())
        AddChangeNotices(other->GetErrors());
    if (const auto other = fOutput->GetOtherAccount())
        AddErrors(other->GetErrors());

    if (const auto outputMandate = fOutput->GetMandate())
    {
        if (const auto inputMandate = fInput->GetMandate())
            AddChangeNotices(inputMandate->GetErrors());
        AddErrors(outputMandate->GetErrors());
    }
}

std::shared_ptr<IMandateData> TBookingProcessor::ApplyMandateHandling()
{
    // Returns the mandate the booking should carry. mhIgnore passes the given one through
    // unchanged. mhCheckProvided checks only the given one. mhUpdate stores a given mandate, or
    // otherwise searches like the find modes. The find modes look a mandate up by the given
    // reference or, with multi mandates and none given, by the debtor's IBAN or account number.
    // Only mhFindOrInsert and mhUpdate go on to build and store a mandate when none passes.
    const TMandateHandling handling = fSettings->GetMandateHandling();
    const bool multiMandate = fSettings->GetMultiMandate();
    const std::shared_ptr<IMandateData> given = fInput->GetMandate();
    const auto ownAccount = fInput->GetOwnAccount();
    const auto otherAccount = fInput->GetOtherAccount();
    const QString creditorID = ownAccount ? ownAccount->GetCreditorID() : QString();
    const QString otherIBAN = otherAccount ? otherAccount->GetIBAN() : QString();
    const QString otherKTO = otherAccount ? otherAccount->GetKTO() : QString();

    std::shared_ptr<IMandateData> stored;
    std::shared_ptr<IMandateData> result;
    QString reference;
    // Set to false only for lookups by debtor account, where no mandate was given, so rejecting
    // such a match records no fault.
    bool report = true;
    // A stored mandate that passed every check is kept as it is, dates and all.
    bool keepStored = false;

    switch (handling)
    {
    case mhIgnore:
        return given;
    case mhCheckProvided:
        stored = given;
        break;
    case mhUpdate:
        if (given)
        {
            // A given mandate with an IBAN fault is still returned but is not written to the
            // store.
            if (!given->GetErrors().Contains(deIBAN))
                MandateManager()->InsertOrUpdateMandate(given, true, true);
            return given;
        }
        [[fallthrough]];
    case mhFindOnly:
    case mhFindOrInsert:
        if (given)
        {
            stored = MandateManager()->GetMandateByRef(given->GetReference());
            if (stored)
            {
                // Reads the mandate again after the reference capitalization is aligned, so stored
                // holds the store's current record.
                MandateManager()->UpdateCapitalizationOfExistingMandateReference(given, stored);
                stored = MandateManager()->GetMandateByRef(given->GetReference());
            }
        }
        else if (multiMandate)
        {
            report = false;
            // Tried by IBAN first, then by account number. A found reference whose mandate cannot
            // be read is kept and reused for the new mandate below.
            if (!otherIBAN.isEmpty() && MandateManager()->TryFindMandate(otherIBAN, reference))
                stored = MandateManager()->GetMandateByRef(reference);
            else if (!otherKTO.isEmpty() && MandateManager()->TryFindMandate(otherKTO, reference))
            {
                stored = MandateManager()->GetMandateByRef(reference);
                // Mandates of the DTA days were filed under the account number; they move to
                // the IBAN the first time the debtor's IBAN is known.
                if (stored && SameText(stored->GetCreditorID(), creditorID) &&
                    stored->GetDebitorIBAN().length() < 11)
                {
                    MandateManager()->ModifyMandate(reference, QStringLiteral("iban"), otherIBAN,
                                                    false);
                    stored = MandateManager()->GetMandateByRef(reference);
                }
                else
                {
                    stored.reset();
                    reference.clear();
                }
            }
        }
        break;
    }

    if (stored)
    {
        // The checks run in order and the first failure decides: a single mandate already used
        // (its first date set) or a single/multi mismatch with the given mandate, then a creditor
        // or debtor IBAN mismatch, then expiry. Each failure clears reference, so a fresh one is
        // generated later.
        if ((!stored->GetIsMulti() && stored->GetFirstDate() > 0) ||
            (given && given->GetIsMulti() != stored->GetIsMulti()))
        {
            reference.clear();
            if (report)
                AddError(deMandateUsedSingle);
        }
        else if (!SameText(stored->GetCreditorID(), creditorID) ||
                 !SameText(stored->GetDebitorIBAN(), otherIBAN))
        {
            reference.clear();
            if (report)
                AddError(deMandateDoesNotMatch);
        }
        else if (IsExpired(stored))
        {
            // Debits on a lapsed mandate are returned by the bank; a found one is replaced.
            reference.clear();
            if (report)
                AddError(deMandateExpired);
        }
        else
        {
            // A grant date that differs from the stored one is only a notice; the stored mandate
            // is used with its own dates.
            if (given && DateOf(given->GetGrantDate()) != DateOf(stored->GetGrantDate()))
                AddError(deMandateDateCorrected);
            result = stored;
            // Under mhUpdate the accepted mandate is written back below. The find modes return it
            // at once, except a one-off mandate found by IBAN in a multi-mandate run.
            if (handling == mhUpdate)
                keepStored = true;
            else if (stored->GetMandateType() != mtOneOff || !multiMandate || given)
                return result;
            else
            {
                // A one-off mandate found by the debtor's IBAN cannot serve a series.
                reference.clear();
                AddError(deMandateUsedSingle);
            }
        }
    }

    // mhCheckProvided and mhFindOnly end here, returning null when no stored mandate passed.
    if (handling != mhFindOrInsert && handling != mhUpdate)
        return result;

    if (!keepStored)
    {
        // A given mandate whose stored twin was rejected is copied under a new reference, keeping
        // its type and dates. A given mandate not in the store is used as it is. With none given,
        // a new undated mandate is made.
        if (given && stored)
            result =
                NewMandate(creditorID, otherIBAN, MandateManager()->GenerateReference(otherIBAN),
                           given->GetMandateType(), given->GetGrantDate(), given->GetFirstDate(),
                           given->GetExpiryDate());
        else if (given)
            result = given;
        else
        {
            const TMandateType type = !multiMandate ? mtOneOff
                                      : TCurrentAccountFacts::UsesPain00100103(ownAccount)
                                          ? mtRecurrent
                                          : mtFirst;
            if (reference.isEmpty())
                reference = MandateManager()->GenerateReference(otherIBAN);
            result = NewMandate(creditorID, otherIBAN, reference, type, NoDateTime, NoDateTime,
                                NoDateTime);
        }
    }

    // A mandate that reports single use gets a fresh reference and no dates, and both faults are
    // recorded for the booking.
    if (result->GetErrors().Contains(deMandateUsedSingle))
    {
        result = NewMandate(result->GetCreditorID(), result->GetDebitorIBAN(),
                            MandateManager()->GenerateReference(result->GetDebitorIBAN()),
                            result->GetMandateType(), NoDateTime, NoDateTime, NoDateTime);
        AddError(deMandateReference);
        AddError(deMandateUsedSingle);
    }

    const TErrors faults = result->GetErrors();
    const bool unused = result->GetFirstDate() == 0;
    // Stored when there are no faults, or only deMandateFirstBeforeGrant. A mandate never used
    // (first date zero) is also stored when deMandateUsedSingle is its only other fault. Example:
    // faults {deMandateUsedSingle} with a first date of zero are stored; the same faults with a
    // first date set are not.
    const bool storable =
        faults.IsEmpty() || faults == TErrors{deMandateFirstBeforeGrant} ||
        (unused && (faults == TErrors{deMandateUsedSingle} ||
                    faults == TErrors{deMandateFirstBeforeGrant, deMandateUsedSingle}));
    if (storable)
    {
        // mhUpdate inserts or overwrites; mhFindOrInsert only inserts.
        if (handling == mhUpdate)
            MandateManager()->InsertOrUpdateMandate(result, true, true);
        else
            MandateManager()->InsertMandate(result);
    }
    return result;
}
