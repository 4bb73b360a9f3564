#include "payments/records/TSmartBookingData.h"

#include "core/rtl/SameText.h"
#include "payments/records/ICreditorAccountData.h"
#include "payments/records/IMandateData.h"
#include "payments/records/TCurrentAccountFacts.h"
#include "payments/records/TPurposeLines.h"
#include "payments/records/TRecordClock.h"
#include "payments/records/TResolveVariables.h"

#include <QRegularExpression>

#include <limits>

namespace
{
// DTA purpose lines: 27 characters each, 14 lines at most.
constexpr int cDTALineLength = TPurposeLines::cLineLength;
constexpr int cDTALineCount = 14;
// Lines read by the line form; one more than the DTA lines, so the SEPA text gets the 15th.
constexpr int cPurposeLinesRead = 15;
constexpr int cSEPAPurposeLength = 140;
constexpr int cNoLengthLimit = std::numeric_limits<int>::max();

const QString& NotProvided()
{
    static const QString text = QStringLiteral("NOTPROVIDED");
    return text;
}

// The latest execution date a booking may carry: a hundred years from pToday. Every booking of a
// run asks with the same day, and the month arithmetic costs more than the rest of the check.
TDateTime LatestExecutionDate(TDateTime pToday)
{
    // Not a number until the first ask: it equals no day.
    thread_local TDateTime day = std::numeric_limits<TDateTime>::quiet_NaN();
    thread_local TDateTime latest = 0;
    if (pToday != day)
    {
        latest = IncMonth(pToday, 1200);
        day = pToday;
    }
    return latest;
}

// What is left of a placeholder the resolver did not know.
bool HasPlaceholder(const QString& pText)
{
    static const QRegularExpression pattern(QStringLiteral("/\\+\\w+\\+/"));
    return TResolveVariables::MayHoldPlaceholder(pText) && pText.contains(pattern);
}
} // namespace

TSmartBookingData::TSmartBookingData() = default;

void TSmartBookingData::FillCommon(const std::shared_ptr<ICreditorAccountData>& pOwnAccount,
                                   const std::shared_ptr<IAccountData>& pOtherAccount,
                                   Currency pAmount, TDateTime pExecutionDate,
                                   TBookingType pBookingType,
                                   const std::shared_ptr<IMandateData>& pMandate,
                                   const QString& pEndToEndId)
{
    Reset();
    ClearErrors();
    fOwnAccount = pOwnAccount;
    fOtherAccount = pOtherAccount;
    fBookingType = pBookingType;
    fMandate = pMandate;

    CheckMandate();

    Currency amount;
    if (NormalizeAmount(pAmount, amount))
    {
        fAmount = amount;
    }
    else
    {
        fAmount = Currency();
        AddError(deAmount);
    }

    SetEndToEndId(pEndToEndId);
    SetExecutionDate(pExecutionDate);
    fLeapTime = LeadTime();
}

void TSmartBookingData::CheckMandate()
{
    if (!fMandate)
        return;
    if (!fOwnAccount || !fOtherAccount)
    {
        AddError(deMandateMismatch);
        return;
    }
    if (!SameText(fMandate->GetDebitorIBAN(), fOtherAccount->GetIBAN()) ||
        !SameText(fMandate->GetCreditorID(), fOwnAccount->GetCreditorID()))
        AddError(deMandateMismatch);
}

void TSmartBookingData::SetEndToEndId(const QString& pEndToEndId)
{
    QString id;
    if (NormalizeEndToEndId(pEndToEndId, id))
    {
        fEndToEndId = id;
        return;
    }
    // The repaired id when the repair worked, else the given one marked; reported either way.
    fEndToEndId = IsValidEndToEndId(id) ? id : CrippleValue(pEndToEndId, 35);
    AddError(deEndToEndId);
}

TDateTime TSmartBookingData::EarliestExecutionDate()
{
    static const TDateTime earliest = EncodeDate(1898, 1, 1);
    return earliest;
}

bool TSmartBookingData::RecognizedExecutionDate(TDateTime pDate)
{
    return pDate >= EarliestExecutionDate() && pDate <= LatestExecutionDate(TRecordClock::Today());
}

void TSmartBookingData::SetExecutionDate(TDateTime pExecutionDate)
{
    fExecutionDate = pExecutionDate;
    if (pExecutionDate == NoDateTime)
        return;
    // The standard date of SEPA files, worked out once: every booking of an export asks.
    static const TDateTime standardDate = EncodeDate(1999, 1, 1);
    const TDateTime today = TRecordClock::Today();
    if (!RecognizedExecutionDate(pExecutionDate))
    {
        fExecutionDate = today;
        AddError(deExecutionDateNotRecognized);
    }
    // A transfer without its own date: the standard date of SEPA files and day zero mean "as soon
    // as possible". A debit keeps its date, the processor corrects it with the lead time.
    if (fBookingType != btDebit &&
        (DateOf(fExecutionDate) == 0 || DateOf(fExecutionDate) == standardDate))
        fExecutionDate = today;
}

int TSmartBookingData::LeadTime() const
{
    if (fBookingType != btDebit)
        return 0;
    if (!fOwnAccount)
        return 5;
    const TDebitType debitType = fOwnAccount->GetDebitType();
    if (!IsSEPADebitType(debitType))
        return 0;
    if (debitType != 2) // B2B and COR1
        return 1;
    if (TCurrentAccountFacts::UsesPain00100103(fOwnAccount))
        return 1;
    if (!fMandate)
        return 5;
    switch (fMandate->GetMandateType())
    {
    case mtRecurrent:
    case mtFinal:
        return 2;
    case mtOneOff:
    case mtFirst:
        return 5;
    }
    return 5;
}

void TSmartBookingData::FillRawData(const std::shared_ptr<ICreditorAccountData>& pOwnAccount,
                                    const std::shared_ptr<IAccountData>& pOtherAccount,
                                    Currency pAmount, TDateTime pExecutionDate,
                                    const QString& pPurpose, TBookingType pBookingType,
                                    const std::shared_ptr<IMandateData>& pMandate,
                                    const QString& pEndToEndId, bool pResolveVars,
                                    const QStringList& pPurposeDTA)
{
    FillCommon(pOwnAccount, pOtherAccount, pAmount, pExecutionDate, pBookingType, pMandate,
               pEndToEndId);
    if (!pPurposeDTA.isEmpty())
    {
        // Both forms given: taken as they are.
        fPurposeDTA = pPurposeDTA;
        fPurposeSEPA = pPurpose;
    }
    else
    {
        BuildPurposeFromText(pPurpose);
    }
    AddEmptyFault();
}

void TSmartBookingData::FillRawData(const std::shared_ptr<ICreditorAccountData>& pOwnAccount,
                                    const std::shared_ptr<IAccountData>& pOtherAccount,
                                    Currency pAmount, TDateTime pExecutionDate,
                                    const QStringList& pPurpose, TBookingType pBookingType,
                                    const std::shared_ptr<IMandateData>& pMandate,
                                    const QString& pEndToEndId, bool pResolveVars,
                                    const QString& pPurposeSEPA)
{
    FillCommon(pOwnAccount, pOtherAccount, pAmount, pExecutionDate, pBookingType, pMandate,
               pEndToEndId);
    if (!pPurposeSEPA.trimmed().isEmpty())
    {
        fPurposeSEPA = pPurposeSEPA;
        fPurposeDTA = pPurpose;
    }
    else
    {
        BuildPurposeFromLines(pPurpose, pResolveVars);
    }
    AddEmptyFault();
}

namespace
{
// The amount and date of the text forms; false when the text was not usable.
bool AmountFromText(const QString& pText, Currency& pAmount)
{
    if (TBaseData::NormalizeAmount(pText, pAmount))
        return true;
    pAmount = Currency();
    return false;
}

bool DateFromText(const QString& pText, TDateTime& pDate)
{
    if (TBaseData::NormalizeDate(pText, pDate))
        return true;
    pDate = TRecordClock::Today();
    return false;
}
} // namespace

template <typename TFill>
void TSmartBookingData::FillFromTexts(const QString& pAmount, const QString& pExecutionDate,
                                      TFill pFill)
{
    Currency amount;
    TDateTime date = NoDateTime;
    const bool amountUsable = AmountFromText(pAmount, amount);
    const bool dateUsable = DateFromText(pExecutionDate, date);
    pFill(amount, date);
    if (!amountUsable)
        AddError(deAmount);
    if (!dateUsable)
        AddError(deExecutionDateNotRecognized);
}

void TSmartBookingData::FillRawData(const std::shared_ptr<ICreditorAccountData>& pOwnAccount,
                                    const std::shared_ptr<IAccountData>& pOtherAccount,
                                    const QString& pAmount, const QString& pExecutionDate,
                                    const QString& pPurpose, TBookingType pBookingType,
                                    const std::shared_ptr<IMandateData>& pMandate,
                                    const QString& pEndToEndId, bool pResolveVars,
                                    const QStringList& pPurposeDTA)
{
    FillFromTexts(pAmount, pExecutionDate, [&](Currency pAmountValue, TDateTime pDate) {
        FillRawData(pOwnAccount, pOtherAccount, pAmountValue, pDate, pPurpose, pBookingType,
                    pMandate, pEndToEndId, pResolveVars, pPurposeDTA);
    });
}

void TSmartBookingData::FillRawData(const std::shared_ptr<ICreditorAccountData>& pOwnAccount,
                                    const std::shared_ptr<IAccountData>& pOtherAccount,
                                    const QString& pAmount, const QString& pExecutionDate,
                                    const QStringList& pPurpose, TBookingType pBookingType,
                                    const std::shared_ptr<IMandateData>& pMandate,
                                    const QString& pEndToEndId, bool pResolveVars,
                                    const QString& pPurposeSEPA)
{
    FillFromTexts(pAmount, pExecutionDate, [&](Currency pAmountValue, TDateTime pDate) {
        FillRawData(pOwnAccount, pOtherAccount, pAmountValue, pDate, pPurpose, pBookingType,
                    pMandate, pEndToEndId, pResolveVars, pPurposeSEPA);
    });
}

void TSmartBookingData::AddDTALine(const QString& pLine)
{
    QString line;
    if (!NormalizeDTAText(pLine, line))
        AddError(dePurposeDTAAltered);
    fPurposeDTA << line;
}

void TSmartBookingData::BuildPurposeFromText(const QString& pPurpose)
{
    fRawDataWasSEPA = true;
    fRawDataWasDTA = false;

    if (!NormalizeText(pPurpose, cSEPAPurposeLength, fPurposeSEPA))
        AddError(dePurposeSEPAAltered);

    // The lines come from the text as given, broken at the last blank that keeps a line within
    // 27 characters; a word longer than a line is cut.
    for (const QString& line : TPurposeLines::Split(pPurpose, cDTALineLength))
        AddDTALine(line);

    if (fPurposeSEPA.isEmpty())
        AddError(dePurposeMissing);
}

void TSmartBookingData::BuildPurposeFromLines(const QStringList& pPurpose, bool pResolveVars)
{
    fRawDataWasDTA = true;
    fRawDataWasSEPA = false;
    fPurposeSEPA.clear();

    if (pPurpose.size() > cDTALineCount)
        AddError(dePurposeDTAAltered);

    // The SEPA text joins the non-empty normalised lines, resolved or as given; only the one
    // that becomes the purpose is built.
    QString text;
    text.reserve(cSEPAPurposeLength + 10);
    QString previousLine;
    const qsizetype linesRead = qMin<qsizetype>(pPurpose.size(), cPurposeLinesRead);
    // A line gives one DTA line as a rule: the list is made once, not grown line by line.
    fPurposeDTA.reserve(fPurposeDTA.size() + linesRead);
    for (qsizetype i = 0; i < linesRead; ++i)
    {
        const QString& line = pPurpose.at(i);
        const QString resolvedLine = TResolveVariables::ForBooking(line, *this);
        if (HasPlaceholder(resolvedLine))
            AddError(deUnknownVariable);

        // A line longer than a DTA line (an imported purpose) is cut where the text road cuts,
        // so that no word is torn apart for the bank or when the lines are joined again. An
        // empty line gives none.
        const QString& dtaSource = pResolveVars ? resolvedLine : line;
        if (!dtaSource.isEmpty() && dtaSource.size() <= cDTALineLength)
            AddDTALine(dtaSource); // a line that fits is its one piece
        else if (!dtaSource.isEmpty())
        {
            QStringList pieces = TPurposeLines::Split(dtaSource, cDTALineLength);
            if (pieces.size() > 1 && pieces.last().isEmpty())
                pieces.removeLast();
            for (const QString& piece : pieces)
                AddDTALine(piece);
        }

        QString normalized;
        if (!NormalizeText(resolvedLine, cNoLengthLimit, normalized))
            AddError(dePurposeSEPAAltered);
        // Most lines hold no placeholder: the resolved line is then the given one.
        if (!pResolveVars && resolvedLine != line)
            normalized = NormalizedText(line, cNoLengthLimit);
        // Stored lines were cut at blanks; only a long word cut in two goes on without one.
        TPurposeLines::Append(text, previousLine, normalized);
        if (!normalized.isEmpty())
            previousLine = pResolveVars ? resolvedLine : line;
    }
    // Lines past those read are lost to the SEPA text as well; say so there too.
    for (qsizetype i = linesRead; i < pPurpose.size(); ++i)
        if (!pPurpose.at(i).trimmed().isEmpty())
        {
            AddError(dePurposeSEPAAltered);
            break;
        }

    while (fPurposeDTA.size() > cDTALineCount)
    {
        fPurposeDTA.removeLast();
        AddError(dePurposeDTAAltered);
    }

    // The text that becomes the purpose is judged, and it keeps all 140 characters SEPA allows.
    if (text.size() > cSEPAPurposeLength)
        AddError(dePurposeSEPAAltered);
    fPurposeSEPA = text.left(cSEPAPurposeLength);

    if (fPurposeSEPA.isEmpty())
        AddError(dePurposeMissing);
}

void TSmartBookingData::AddEmptyFault()
{
    if (fAmount <= Currency() && (fEndToEndId.isEmpty() || fEndToEndId == NotProvided()) &&
        fPurposeSEPA.isEmpty())
        AddError(deEmpty);
}
