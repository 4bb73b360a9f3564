/*
 * Tests placeholder resolution in booking texts. TResolveVariables::ForBooking replaces /+NAME+/
 * markers, written in any letter case, with values from a fixed debit booking, the fixture's clock
 * and its random source. MakeBooking builds that booking with or without an own account and a
 * mandate. The table drives one case per placeholder, and two more tests check how random numbers
 * are drawn and what happens to markers whose record part is absent. The expected texts depend on
 * RecordsTest's fixed date and random value.
 */
#include "payments/records/TResolveVariables.h"

#include "payments/records/TDullMandateData.h"
#include "payments/records/TSmartAccountData.h"
#include "payments/records/TSmartBookingData.h"
#include "payments/records/TSmartCreditorAccountData.h"
#include "tests/payments/records/RecordsTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// A debit of 12,50 from a club's account, with both purpose forms given so that the fill resolves
// nothing itself.
std::shared_ptr<TSmartBookingData> MakeBooking(bool pWithOwnAccount, bool pWithMandate)
{
    // Stays null when pWithOwnAccount is false, so the OWN placeholders find no account to read.
    std::shared_ptr<TSmartCreditorAccountData> own;
    if (pWithOwnAccount)
    {
        own = std::make_shared<TSmartCreditorAccountData>();
        own->FillRawData("DE89370400440532013000", "", 2, "DE98ZZZ09999999999", "Verein e.V.",
                         true);
    }
    auto other = std::make_shared<TSmartAccountData>();
    other->FillRawData("DE02120300000000202051", "", "Max Mustermann", true, false);
    std::shared_ptr<TDullMandateData> mandate;
    if (pWithMandate)
    {
        mandate = std::make_shared<TDullMandateData>();
        mandate->SetReference("MANDAT-1");
        // Taken from the other account so the mandate's debtor IBAN and the booking's agree.
        mandate->SetDebitorIBAN(other->GetIBAN());
        mandate->SetCreditorID("DE98ZZZ09999999999");
    }
    auto booking = std::make_shared<TSmartBookingData>();
    // The amount is 1250 cents; /+AMOUNT+/ renders it as 12,5 in the table below.
    booking->FillRawData(own, other, Currency::FromCents(1250), EncodeDate(2017, 4, 10),
                         QString("Beitrag"), btDebit, mandate, "RE-2017-1", false,
                         QStringList{"BEITRAG"});
    return booking;
}

struct TVariableCase
{
    const char* Name;
    const char* Text;
    const char* Expected;
};

std::ostream& operator<<(std::ostream& pStream, const TVariableCase& pCase)
{
    return pStream << pCase.Name;
}

// Expected values under the fixture's clock (03.04.2017 10:15) and random source (42). RANDOMLZ
// pads 42 to five digits, 00042. The KTO and BLZ values are cut from the IBANs by the directory
// bridge, e.g. 0000202051 becomes 202051. The BICs come from the directory, since the accounts are
// filled without one.
const TVariableCase cVariableCases[] = {
    {"Date", "/+DATE+/", "03.04.2017"},
    {"Time", "/+TIME+/", "10.15"},
    {"Random", "/+RANDOM+/", "42"},
    {"RandomWithLeadingZeros", "/+RANDOMLZ+/", "00042"},
    {"Amount", "/+AMOUNT+/", "12,5"},
    {"EndToEndId", "/+ENDTOENDID+/", "RE-2017-1"},
    {"MandateReference", "/+MANDATEREF+/", "MANDAT-1"},
    {"OtherName", "/+OTHERNAME+/", "Max Mustermann"},
    {"OtherIBAN", "/+OTHERIBAN+/", "DE02120300000000202051"},
    {"OtherBIC", "/+OTHERBIC+/", "BYLADEM1001"},
    {"OtherAccountNumber", "/+OTHERKTO+/", "202051"},
    {"OtherBankCode", "/+OTHERBLZ+/", "12030000"},
    {"OwnCreditorId", "/+OWNCREDITORID+/", "DE98ZZZ09999999999"},
    {"OwnName", "/+OWNNAME+/", "Verein e.V."},
    {"OwnIBAN", "/+OWNIBAN+/", "DE89370400440532013000"},
    {"OwnBIC", "/+OWNBIC+/", "COBADEFFXXX"},
    {"OwnAccountNumber", "/+OWNKTO+/", "532013000"},
    {"OwnBankCode", "/+OWNBLZ+/", "37040044"},
    {"SmallLettersInText", "Rechnung /+date+/", "Rechnung 03.04.2017"},
    {"EveryOccurrence", "/+OWNBLZ+/ und /+OwnBlz+/", "37040044 und 37040044"},
    {"NoPlaceholderStart", "Rechnung 12 +/ bezahlt", "Rechnung 12 +/ bezahlt"},
    {"UnknownName", "Kunde /+KUNDENNR+/", "Kunde /+KUNDENNR+/"},
};

class ResolveVariables : public RecordsTest, public ::testing::WithParamInterface<TVariableCase>
{
};

TEST_P(ResolveVariables, Replaces)
{
    const auto booking = MakeBooking(true, true);
    EXPECT_EQ(TResolveVariables::ForBooking(GetParam().Text, *booking), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(Variables, ResolveVariables, ::testing::ValuesIn(cVariableCases),
                         [](const auto& pInfo) { return std::string(pInfo.param.Name); });

// Each ForBooking call on a text holding /+ draws twice: the first draw feeds every RANDOM, the
// second every RANDOMLZ. With draws 7 and 8 this gives 7-00008-7-00008.
TEST_F(RecordsTest, RandomIsTheSameWithinOneTextAndDiffersBetweenItsTwoForms)
{
    int draws = 0;
    TResolveVariables::SetRandomSource([&draws](int pUpperBound) {
        // Every draw must ask for this exact bound.
        EXPECT_EQ(pUpperBound, 32767);
        return 7 + draws++;
    });
    const auto booking = MakeBooking(true, true);
    EXPECT_EQ(
        TResolveVariables::ForBooking("/+RANDOM+/-/+RANDOMLZ+/-/+RANDOM+/-/+randomlz+/", *booking),
        "7-00008-7-00008");
    // Both numbers are drawn whenever the text holds "/+", whatever it names.
    EXPECT_EQ(TResolveVariables::ForBooking("/+OWNBLZ+/", *booking), "37040044");
    // Two calls on texts with /+ made four draws, even though the second text names no random
    // value. The text without /+ below adds none.
    EXPECT_EQ(draws, 4);
    EXPECT_EQ(TResolveVariables::ForBooking("ohne", *booking), "ohne");
    EXPECT_EQ(draws, 4);
}

TEST_F(RecordsTest, MissingRecordPartsLeaveTheirPlaceholders)
{
    // With no own account and no mandate, OWNNAME and OWNCREDITORID stay as written, while
    // MANDATEREF resolves to empty text, as the expected string shows.
    const auto booking = MakeBooking(false, false);
    EXPECT_EQ(TResolveVariables::ForBooking(
                  "/+OWNNAME+/ /+OWNCREDITORID+/ /+MANDATEREF+/|/+OTHERNAME+/", *booking),
              "/+OWNNAME+/ /+OWNCREDITORID+/ |Max Mustermann");
}
} // namespace
