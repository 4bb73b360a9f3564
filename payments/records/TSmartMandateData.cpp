/*
 * Fills a mandate from raw input in a fixed order. The text-date overload parses each date and
 * hands it to the date overload. That overload clears the record, turns the legacy expiry marker
 * into a real date and repairs an implausible grant date. It then normalises the three
 * identifiers, completes the missing dates from the mandate type, and finally checks the completed
 * state for faults.
 */
#include "payments/records/TSmartMandateData.h"

#include "core/log/TCommonMessageManager.h"
#include "payments/records/TCurrentAccountFacts.h"
#include "payments/records/TRecordClock.h"

namespace
{
// A mandate is valid for 36 months after its last use.
constexpr int cValidityMonths = 36;

// The date "not used yet" of a one-off or first mandate.
constexpr TDateTime cNotUsed = 0;

// Stored by earlier versions for "no expiry date": it means 36 months from now.
TDateTime NoExpiryMarker()
{
    return EncodeDate(1902, 12, 30);
}

TDateTime DateFromText(const QString& pText)
{
    // Empty or unreadable text gives NoDateTime, so the date is treated as not given.
    TDateTime date = NoDateTime;
    return TBaseData::NormalizeDate(pText, date) ? date : NoDateTime;
}

int YearOf(TDateTime pDate)
{
    int year = 0, month = 0, day = 0;
    DecodeDate(pDate, year, month, day);
    return year;
}
} // namespace

void TSmartMandateData::FillRawData(const QString& pCreditorID, const QString& pDebitorIBAN,
                                    const QString& pReference, TMandateType pMandateType,
                                    const QString& pGrantDate, const QString& pFirstDate,
                                    const QString& pExpiryDate)
{
    FillRawData(pCreditorID, pDebitorIBAN, pReference, pMandateType, DateFromText(pGrantDate),
                DateFromText(pFirstDate), DateFromText(pExpiryDate));
}

void TSmartMandateData::FillRawData(const QString& pCreditorID, const QString& pDebitorIBAN,
                                    const QString& pReference, TMandateType pMandateType,
                                    TDateTime pGrantDate, TDateTime pFirstDate,
                                    TDateTime pExpiryDate)
{
    Reset();
    ClearErrors();
    const TDateTime today = TRecordClock::Today();

    if (pCreditorID.isEmpty() && pDebitorIBAN.isEmpty() && pReference.isEmpty() &&
        pGrantDate == NoDateTime && pFirstDate == NoDateTime && pExpiryDate == NoDateTime)
        AddError(deEmpty);

    // The legacy marker becomes today plus 36 months; any other value, NoDateTime included, is
    // kept for CompleteDates.
    fExpiryDate = pExpiryDate == NoExpiryMarker() ? IncMonth(today, cValidityMonths) : pExpiryDate;
    fFirstDate = pFirstDate;
    fGrantDate = pGrantDate;
    // A zero grant date, or one before 1898, becomes today; NoDateTime is left for CompleteDates.
    if (fGrantDate == 0 || (fGrantDate != NoDateTime && YearOf(fGrantDate) < 1898))
        fGrantDate = today;

    fMandateType = pMandateType;
    // pain.001.001.03 has no first debits: a first mandate is used as a recurrent one from today.
    if (fMandateType == mtFirst && TCurrentAccountFacts::CurrentAccountUsesPain00100103())
    {
        fMandateType = mtRecurrent;
        // Zero is cNotUsed, so a first mandate that was never used starts its recurrent use today.
        if (fFirstDate <= 0)
            fFirstDate = today;
    }

    // The order matters: CompleteDates reads the settled mandate type, and AddStateFaults reads
    // the completed dates and normalised identifiers.
    SetIdentifiers(pCreditorID, pDebitorIBAN, pReference);
    CompleteDates(today);
    AddStateFaults(today);
}

void TSmartMandateData::SetIdentifiers(const QString& pCreditorID, const QString& pDebitorIBAN,
                                       const QString& pReference)
{
    // On failure the normalised output is replaced by the raw value passed through CrippleValue
    // with limit 35.
    if (!NormalizeCreditorID(pCreditorID, fCreditorID))
    {
        AddError(deCreditorID);
        fCreditorID = CrippleValue(pCreditorID, 35);
    }
    if (!NormalizeIBAN(pDebitorIBAN, fDebitorIBAN))
    {
        AddError(deIBAN);
        fDebitorIBAN = CrippleValue(pDebitorIBAN, 34);
        // Only a non-empty IBAN is logged, so an empty one adds the error quietly.
        if (!pDebitorIBAN.isEmpty())
            TCommonMessageManager::WriteDebug(
                QStringLiteral(
                    "deIBAN error was added in TSmartMandateData.FillRawData. pDebitorIBAN=") +
                pDebitorIBAN + QStringLiteral(" - fDebitorIBAN=") + fDebitorIBAN);
    }
    if (!NormalizeMandateReference(pReference, fReference))
    {
        AddError(deMandateReference);
        fReference = CrippleValue(pReference, 35);
    }
}

void TSmartMandateData::CompleteDates(TDateTime pToday)
{
    if (fGrantDate == NoDateTime)
        fGrantDate = pToday;

    if (fFirstDate != NoDateTime)
    {
        // A first mandate used before today has served its first debit.
        if (pToday > fFirstDate && fFirstDate != cNotUsed && fMandateType == mtFirst)
            fMandateType = mtRecurrent;
    }
    else
    {
        // With no first date, one-off and first mandates count as not used yet, and recurrent and
        // final mandates count as used from their grant date.
        switch (fMandateType)
        {
        case mtOneOff:
        case mtFirst:
            fFirstDate = cNotUsed;
            break;
        case mtRecurrent:
        case mtFinal:
            fFirstDate = fGrantDate;
            break;
        }
    }

    if (fExpiryDate == NoDateTime)
    {
        // Validity runs from first use when the mandate was used and is not one-off, else from the
        // grant date. For example, a recurrent mandate granted 40 months ago with no first date
        // gets first date equal to the grant date and expiry 36 months after that, 4 months ago.
        // The grant is older than 36 months, so the expiry becomes today plus 36 months.
        fExpiryDate = fFirstDate != cNotUsed && fMandateType != mtOneOff
                          ? IncMonth(fFirstDate, cValidityMonths)
                          : IncMonth(fGrantDate, cValidityMonths);
        // An old mandate that nobody told us has lapsed is taken as used recently.
        if (pToday > fExpiryDate && fGrantDate < IncMonth(pToday, -cValidityMonths))
            fExpiryDate = IncMonth(pToday, cValidityMonths);
    }

    // Also replaces a given expiry date, which is recomputed from the moved first date.
    if ((fMandateType == mtRecurrent || fMandateType == mtFinal) && fFirstDate < fGrantDate)
    {
        fFirstDate = fGrantDate;
        fExpiryDate = IncMonth(fFirstDate, cValidityMonths);
        AddError(deMandateFirstBeforeGrant);
    }
}

void TSmartMandateData::AddStateFaults(TDateTime pToday)
{
    // The expiry is final here, so an expired mandate is reported even after the repairs above.
    if (pToday > fExpiryDate)
        AddError(deMandateExpired);
    // A one-off mandate with any first date other than cNotUsed has already been used.
    if (fMandateType == mtOneOff && fFirstDate != cNotUsed)
        AddError(deMandateUsedSingle);
    if (fGrantDate > pToday)
        AddError(deMandateGrantDateInFuture);
    // Checks the normalised values, so raw input that normalised to empty also counts.
    if (fCreditorID.isEmpty() && fDebitorIBAN.isEmpty() && fReference.isEmpty())
        AddError(deEmpty);
}
