/*
 * Replaces the "/+NAME+/" placeholders of a text with values from a booking, the clock or a random
 * draw. A table pairs each placeholder with a function of the booking. ForBooking first asks
 * MayHoldPlaceholder whether the text can hold one at all. It then runs every function in table
 * order and replaces, without regard to case, each placeholder whose function gave a value. Random
 * numbers come from a source that can be swapped, so tests can fix them.
 */
#include "payments/records/TResolveVariables.h"

#include "core/rtl/DateTimeText.h"
#include "core/rtl/Format.h"
#include "core/rtl/NumberText.h"
#include "payments/records/IBookingData.h"
#include "payments/records/ICreditorAccountData.h"
#include "payments/records/IMandateData.h"
#include "payments/records/TRecordClock.h"

#include <QRandomGenerator>

#include <optional>

namespace
{
// Holds the function set by SetRandomSource; it is empty until one is set, and an empty one set
// later empties it again.
std::function<int(int)>& RandomSource()
{
    static std::function<int(int)> random;
    return random;
}

// Random numbers below this bound, the range users know from the placeholders: 0 to 32766.
constexpr int cRandomBound = 32767;

int Random()
{
    const std::function<int(int)>& random = RandomSource();
    // A set source gets the bound as its argument; without one, QRandomGenerator's bounded gives 0
    // to 32766.
    return random ? random(cRandomBound) : int(QRandomGenerator::global()->bounded(cRandomBound));
}

// No value: the record part it comes from is missing, so the placeholder stays.
using TValue = std::optional<QString>;

// Reads one field of an optional account through a member pointer of IAccountData. A missing
// account gives no value, so the placeholder stays; an account with an empty field gives an empty
// string, so the placeholder is removed.
template <typename TAccount>
TValue OfAccount(const std::shared_ptr<TAccount>& pAccount,
                 QString (IAccountData::*pGetter)() const)
{
    if (!pAccount)
        return std::nullopt;
    return ((*pAccount).*pGetter)();
}

// One table entry: the placeholder as written, matched without regard to case, and the function
// that gives its value for a booking.
struct TVariable
{
    const char16_t* Name;
    TValue (*Value)(const IBookingData& pBooking);
};

// In this order: a value that holds a later placeholder's name is replaced again by that one.
const TVariable cVariables[] = {
    {u"/+DATE+/",
     [](const IBookingData&) -> TValue {
         return FormatDateTime(QStringLiteral("dd.mm.yyyy"), TRecordClock::Now());
     }},
    {u"/+TIME+/",
     [](const IBookingData&) -> TValue {
         return FormatDateTime(QStringLiteral("hh.nn"), TRecordClock::Now());
     }},
    {u"/+RANDOM+/", [](const IBookingData&) -> TValue { return QString::number(Random()); }},
    {u"/+RANDOMLZ+/",
     [](const IBookingData&) -> TValue { return Format(QStringLiteral("%.5d"), {Random()}); }},
    {u"/+AMOUNT+/",
     [](const IBookingData& pBooking) -> TValue { return CurrToStr(pBooking.GetAmount()); }},
    {u"/+ENDTOENDID+/",
     [](const IBookingData& pBooking) -> TValue { return pBooking.GetEndToEndId(); }},
    {u"/+MANDATEREF+/",
     [](const IBookingData& pBooking) -> TValue {
         const std::shared_ptr<IMandateData> mandate = pBooking.GetMandate();
         // A booking without a mandate yields an empty string, not "no value", so "/+MANDATEREF+/"
         // is removed rather than kept.
         return mandate ? mandate->GetReference() : QString();
     }},
    {u"/+OTHERNAME+/",
     [](const IBookingData& pBooking) {
         return OfAccount(pBooking.GetOtherAccount(), &IAccountData::GetName);
     }},
    {u"/+OTHERIBAN+/",
     [](const IBookingData& pBooking) {
         return OfAccount(pBooking.GetOtherAccount(), &IAccountData::GetIBAN);
     }},
    {u"/+OTHERBIC+/",
     [](const IBookingData& pBooking) {
         return OfAccount(pBooking.GetOtherAccount(), &IAccountData::GetBIC);
     }},
    {u"/+OTHERKTO+/",
     [](const IBookingData& pBooking) {
         return OfAccount(pBooking.GetOtherAccount(), &IAccountData::GetKTO);
     }},
    {u"/+OTHERBLZ+/",
     [](const IBookingData& pBooking) {
         return OfAccount(pBooking.GetOtherAccount(), &IAccountData::GetBLZ);
     }},
    {u"/+OWNCREDITORID+/",
     [](const IBookingData& pBooking) -> TValue {
         const std::shared_ptr<ICreditorAccountData> own = pBooking.GetOwnAccount();
         // Without an own account the placeholder stays in the text.
         return own ? TValue(own->GetCreditorID()) : std::nullopt;
     }},
    {u"/+OWNNAME+/",
     [](const IBookingData& pBooking) {
         return OfAccount(pBooking.GetOwnAccount(), &IAccountData::GetName);
     }},
    {u"/+OWNIBAN+/",
     [](const IBookingData& pBooking) {
         return OfAccount(pBooking.GetOwnAccount(), &IAccountData::GetIBAN);
     }},
    {u"/+OWNBIC+/",
     [](const IBookingData& pBooking) {
         return OfAccount(pBooking.GetOwnAccount(), &IAccountData::GetBIC);
     }},
    {u"/+OWNKTO+/",
     [](const IBookingData& pBooking) {
         return OfAccount(pBooking.GetOwnAccount(), &IAccountData::GetKTO);
     }},
    {u"/+OWNBLZ+/",
     [](const IBookingData& pBooking) {
         return OfAccount(pBooking.GetOwnAccount(), &IAccountData::GetBLZ);
     }},
};
} // namespace

QString TResolveVariables::ForBooking(const QString& pString, const IBookingData& pBooking)
{
    // A text without "/+" comes back unchanged, and then no value is computed and no random number
    // is drawn.
    if (!MayHoldPlaceholder(pString))
        return pString;
    QString result = pString;
    // Every value is computed, also for placeholders the text lacks, so each call draws the same
    // two random numbers whatever the text holds.
    for (const TVariable& variable : cVariables)
        if (const TValue value = variable.Value(pBooking))
            result.replace(QString::fromUtf16(variable.Name), *value, Qt::CaseInsensitive);
    return result;
}

// Looks only for the two-character opening "/+". The scan starts at index 1 so that i - 1 is
// valid, which means a text shorter than two characters never qualifies.
bool TResolveVariables::MayHoldPlaceholder(QStringView pText)
{
    for (qsizetype i = 1; i < pText.size(); ++i)
        if (pText.at(i) == u'+' && pText.at(i - 1) == u'/')
            return true;
    return false;
}

void TResolveVariables::SetRandomSource(std::function<int(int pUpperBound)> pRandom)
{
    // Random() reads this on every draw, so a new source takes effect on the next ForBooking.
    RandomSource() = std::move(pRandom);
}
