/*
 * Tests how TSmartMandateData.FillRawData checks and completes a mandate and reports errors. It
 * covers the creditor ID, debitor IBAN, reference, type, and the grant, first-use and expiry
 * dates, given either as typed dates or as texts. A table of date cases sets the fixture's today
 * and a current account before each fill, then compares type, dates by calendar day, and errors.
 * Further tests cover text normalising, a first mandate under UseCurrentAccount(true, true), an
 * empty mandate, TDullMandateData storing values unchecked, and how TSmartSEPADocumentData cleans
 * a payment information ID.
 */
#include "payments/records/TSmartMandateData.h"

#include "payments/records/TDullMandateData.h"
#include "payments/records/TSmartSEPADocumentData.h"
#include "tests/payments/records/RecordsTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Marks a date as not given. The GrantDateZeroIsToday row shows a grant of 0 is handled the same
// way, and 0 is the expected first date of an unused mandate.
constexpr TDateTime cNone = NoDateTime;

TDateTime D(int pYear, int pMonth, int pDay)
{
    return EncodeDate(pYear, pMonth, pDay);
}

struct TMandateCase
{
    const char* Name;
    TDateTime Today;
    TMandateType Type;
    TDateTime Grant;
    TDateTime First;
    TDateTime Expiry;
    TMandateType ExpectedType;
    TDateTime ExpectedGrant;
    TDateTime ExpectedFirst;
    TDateTime ExpectedExpiry;
    TErrors Errors;
};

std::ostream& operator<<(std::ostream& pStream, const TMandateCase& pCase)
{
    return pStream << pCase.Name;
}

// Dates are made on use: EncodeDate is no constant expression.
std::vector<TMandateCase> MandateCases()
{
    // Worked rows: a one-off granted 03.04.2017 expires 03.04.2020, 36 months after the grant. A
    // recurrent mandate counts from its first use, and 29.02.2016 gives 28.02.2019 because the day
    // is clamped. A first mandate used on 10.01.2017 becomes recurrent. A computed expiry before
    // today, such as 31.01.2017 seen on 01.02.2017, becomes 36 months from today. A given past
    // expiry of 30.01.2017 is kept and reported with deMandateExpired.
    return {
        {"OneOffGrantedToday",
         D(2017, 4, 3),
         mtOneOff,
         D(2017, 4, 3),
         cNone,
         cNone,
         mtOneOff,
         D(2017, 4, 3),
         0,
         D(2020, 4, 3),
         {}},
        {"GrantDateMissingIsToday",
         D(2017, 4, 3),
         mtOneOff,
         cNone,
         cNone,
         cNone,
         mtOneOff,
         D(2017, 4, 3),
         0,
         D(2020, 4, 3),
         {}},
        {"GrantDateZeroIsToday",
         D(2017, 4, 3),
         mtRecurrent,
         0,
         cNone,
         cNone,
         mtRecurrent,
         D(2017, 4, 3),
         D(2017, 4, 3),
         D(2020, 4, 3),
         {}},
        {"FirstUsedInThePastBecomesRecurrent",
         D(2017, 4, 3),
         mtFirst,
         D(2016, 1, 10),
         D(2017, 1, 10),
         cNone,
         mtRecurrent,
         D(2016, 1, 10),
         D(2017, 1, 10),
         D(2020, 1, 10),
         {}},
        {"FirstNotUsedYet",
         D(2017, 4, 3),
         mtFirst,
         D(2017, 3, 1),
         cNone,
         cNone,
         mtFirst,
         D(2017, 3, 1),
         0,
         D(2020, 3, 1),
         {}},
        {"RecurrentFirstUseBeforeGrant", D(2017, 4, 3), mtRecurrent, D(2016, 5, 10), D(2016, 1, 1),
         D(2018, 1, 1), mtRecurrent, D(2016, 5, 10), D(2016, 5, 10), D(2019, 5, 10),
         TErrors{deMandateFirstBeforeGrant}},
        {"OneOffAlreadyUsed", D(2017, 4, 3), mtOneOff, D(2017, 1, 1), D(2017, 2, 1), cNone,
         mtOneOff, D(2017, 1, 1), D(2017, 2, 1), D(2020, 1, 1), TErrors{deMandateUsedSingle}},
        {"GrantedTomorrow", D(2017, 4, 3), mtOneOff, D(2017, 4, 4), cNone, cNone, mtOneOff,
         D(2017, 4, 4), 0, D(2020, 4, 4), TErrors{deMandateGrantDateInFuture}},
        {"OldRecurrentMandateIsTakenAsUsedRecently",
         D(2017, 4, 3),
         mtRecurrent,
         D(2013, 4, 3),
         D(2013, 10, 3),
         cNone,
         mtRecurrent,
         D(2013, 4, 3),
         D(2013, 10, 3),
         D(2020, 4, 3),
         {}},
        {"GivenExpiryInThePast", D(2017, 1, 31), mtRecurrent, D(2015, 1, 31), D(2015, 1, 31),
         D(2017, 1, 30), mtRecurrent, D(2015, 1, 31), D(2015, 1, 31), D(2017, 1, 30),
         TErrors{deMandateExpired}},
        // Month ends: the day is clamped to the end of the target month.
        {"GrantOn31January",
         D(2017, 1, 31),
         mtOneOff,
         D(2017, 1, 31),
         cNone,
         cNone,
         mtOneOff,
         D(2017, 1, 31),
         0,
         D(2020, 1, 31),
         {}},
        {"FirstUseOnLeapDay",
         D(2017, 1, 31),
         mtRecurrent,
         D(2016, 2, 29),
         D(2016, 2, 29),
         cNone,
         mtRecurrent,
         D(2016, 2, 29),
         D(2016, 2, 29),
         D(2019, 2, 28),
         {}},
        {"ExpiryOn31JanuaryIsStillValidThatDay",
         D(2017, 1, 31),
         mtOneOff,
         D(2014, 1, 31),
         cNone,
         cNone,
         mtOneOff,
         D(2014, 1, 31),
         0,
         D(2017, 1, 31),
         {}},
        {"ExpiryOn31JanuaryOfAnOldMandateIsRenewedNextDay",
         D(2017, 2, 1),
         mtOneOff,
         D(2014, 1, 31),
         cNone,
         cNone,
         mtOneOff,
         D(2014, 1, 31),
         0,
         D(2020, 2, 1),
         {}},
        {"ThirtyOneMarchPlus36MonthsIsThirtyOneMarch",
         D(2017, 1, 31),
         mtRecurrent,
         D(2015, 3, 31),
         cNone,
         cNone,
         mtRecurrent,
         D(2015, 3, 31),
         D(2015, 3, 31),
         D(2018, 3, 31),
         {}},
        {"OldExpiryMarkerMeans36MonthsFromToday",
         D(2017, 1, 31),
         mtRecurrent,
         D(2016, 1, 1),
         D(2016, 1, 1),
         D(1902, 12, 30),
         mtRecurrent,
         D(2016, 1, 1),
         D(2016, 1, 1),
         D(2020, 1, 31),
         {}},
    };
}

// One fixture per table row. RecordsTest supplies SetToday and UseCurrentAccount.
class SmartMandateDates : public RecordsTest, public ::testing::WithParamInterface<TMandateCase>
{
};

TEST_P(SmartMandateDates, Fill)
{
    const TMandateCase& c = GetParam();
    // Today drives the default for a missing grant date and the renewal of expired dates, so it
    // must be set before filling.
    SetToday(c.Today);
    // A first mandate asks the current account whether it writes first debits; this one does.
    UseCurrentAccount(true);
    TSmartMandateData mandate;
    mandate.FillRawData("DE98ZZZ09999999999", "DE89370400440532013000", "MANDAT-1", c.Type, c.Grant,
                        c.First, c.Expiry);
    EXPECT_EQ(mandate.GetMandateType(), c.ExpectedType);
    // Compared as QDate, so only the calendar day counts.
    EXPECT_EQ(DateTimeToQDate(mandate.GetGrantDate()), DateTimeToQDate(c.ExpectedGrant));
    EXPECT_EQ(DateTimeToQDate(mandate.GetFirstDate()), DateTimeToQDate(c.ExpectedFirst));
    EXPECT_EQ(DateTimeToQDate(mandate.GetExpiryDate()), DateTimeToQDate(c.ExpectedExpiry));
    EXPECT_EQ(mandate.GetErrors(), c.Errors);
}

// MandateCases() is called when the suite is registered, so the dates are built at run time.
INSTANTIATE_TEST_SUITE_P(Cases, SmartMandateDates, ::testing::ValuesIn(MandateCases()),
                         [](const auto& pInfo) { return std::string(pInfo.param.Name); });

TEST_F(RecordsTest, MandateFromTextsNormalisesAndMarks)
{
    TSmartMandateData mandate;
    // Blanks are removed from the creditor ID, IBAN and reference, and the IBAN is upper-cased.
    // The reference keeps its case, giving MandatNr.1.
    mandate.FillRawData("DE98 ZZZ0 9999 9999 99", "de89 3704 0044 0532 0130 00", "Mandat Nr. 1",
                        mtRecurrent, "31.01.2016", "kein Datum", "");
    EXPECT_EQ(mandate.GetCreditorID(), "DE98ZZZ09999999999");
    EXPECT_EQ(mandate.GetDebitorIBAN(), "DE89370400440532013000");
    EXPECT_EQ(mandate.GetReference(), "MandatNr.1");
    // An unusable date text counts as not given.
    EXPECT_EQ(DateTimeToQDate(mandate.GetFirstDate()), QDate(2016, 1, 31));
    // The first date falls back to the grant, 31.01.2016, and the expiry is 36 months later.
    EXPECT_EQ(DateTimeToQDate(mandate.GetExpiryDate()), QDate(2019, 1, 31));
    EXPECT_TRUE(mandate.GetErrors().IsEmpty());

    // Values that fail their checks are kept as given, and each is reported. DE88 differs from the
    // valid IBAN only in its check digits.
    mandate.FillRawData("kein Glaeubiger", "DE88370400440532013000", "<>", mtOneOff, QString(),
                        QString(), QString());
    EXPECT_EQ(mandate.GetCreditorID(), "kein Glaeubiger");
    EXPECT_EQ(mandate.GetDebitorIBAN(), "DE88370400440532013000");
    EXPECT_EQ(mandate.GetReference(), "<>");
    EXPECT_EQ(mandate.GetErrors(), (TErrors{deCreditorID, deIBAN, deMandateReference}));
}

TEST_F(RecordsTest, FirstMandateOnAnAccountWithoutFirstDebitsIsRecurrentFromToday)
{
    // The second flag changes the current account so that an unused first mandate granted
    // 01.03.2017 becomes recurrent. Its first date becomes 03.04.2017 and its expiry 36 months
    // later.
    UseCurrentAccount(true, true);
    TSmartMandateData mandate;
    mandate.FillRawData("DE98ZZZ09999999999", "DE89370400440532013000", "MANDAT-1", mtFirst,
                        EncodeDate(2017, 3, 1), cNone, cNone);
    EXPECT_EQ(mandate.GetMandateType(), mtRecurrent);
    EXPECT_EQ(DateTimeToQDate(mandate.GetFirstDate()), QDate(2017, 4, 3));
    EXPECT_EQ(DateTimeToQDate(mandate.GetExpiryDate()), QDate(2020, 4, 3));
    EXPECT_TRUE(mandate.GetErrors().IsEmpty());
}

TEST_F(RecordsTest, EmptyMandate)
{
    TSmartMandateData mandate;
    // An empty mandate gets deEmpty together with the per-field errors. The grant date still
    // defaults, here to 03.04.2017.
    mandate.FillRawData("", "", "", mtOneOff, cNone, cNone, cNone);
    EXPECT_EQ(mandate.GetErrors(), (TErrors{deEmpty, deCreditorID, deIBAN, deMandateReference}));
    EXPECT_EQ(DateTimeToQDate(mandate.GetGrantDate()), QDate(2017, 4, 3));
}

TEST(DullMandateData, SettersStoreAndComputeNoFaults)
{
    TDullMandateData mandate;
    EXPECT_TRUE(mandate.GetErrors().IsEmpty());
    // The reference holds <> and an umlaut, which the smart type would report. The dull type
    // stores it verbatim, and GetErrors stays empty.
    mandate.SetReference("kein <gültiger> Wert");
    mandate.SetMandateType(mtFinal);
    mandate.SetGrantDate(EncodeDate(2016, 1, 1));
    EXPECT_EQ(mandate.GetReference(), "kein <gültiger> Wert");
    EXPECT_EQ(mandate.GetMandateType(), mtFinal);
    EXPECT_EQ(mandate.GetGrantDate(), EncodeDate(2016, 1, 1));
    EXPECT_TRUE(mandate.GetErrors().IsEmpty());
}

struct TDocumentCase
{
    const char* Name;
    const char* Id;
    const char* Expected;
    TErrors Errors;
};

std::ostream& operator<<(std::ostream& pStream, const TDocumentCase& pCase)
{
    return pStream << pCase.Name;
}

// A leading slash is removed and umlauts are spelled out, each reported with
// dePaymentInformationID. An empty ID stays empty and is reported too.
const TDocumentCase cDocumentCases[] = {
    {"Valid", "ZAHLUNG-2017-04", "ZAHLUNG-2017-04", {}},
    {"LeadingSlashIsRepairedAndReported", "/ZAHLUNG-1", "ZAHLUNG-1",
     TErrors{dePaymentInformationID}},
    {"Umlaut", "Zahlung-März", "Zahlung-Maerz", TErrors{dePaymentInformationID}},
    {"Empty", "", "", TErrors{dePaymentInformationID}},
};

// Derives from TestWithParam alone, without the records fixture.
class SmartSEPADocument : public ::testing::TestWithParam<TDocumentCase>
{
};

TEST_P(SmartSEPADocument, Fill)
{
    TSmartSEPADocumentData document;
    document.FillRawData(GetParam().Id);
    EXPECT_EQ(document.GetPaymentInformationID(), GetParam().Expected);
    EXPECT_EQ(document.GetErrors(), GetParam().Errors);
}

INSTANTIATE_TEST_SUITE_P(Cases, SmartSEPADocument, ::testing::ValuesIn(cDocumentCases),
                         [](const auto& pInfo) { return std::string(pInfo.param.Name); });
} // namespace
