/*
 * Checks the booking, mandate and SEPA document records. TFilledBooking, TFilledAccount and
 * TFilledMandate write protected fields directly, and MakeBooking joins them into a booking that
 * holds its two accounts and its mandate through shared pointers. A new booking carries fixed
 * defaults. Assign gives the target new copies of the accounts and mandate instead of writing into
 * the objects the target already held, and it leaves the database id at -1. Reset clears
 * everything the booking holds. Mandates are checked for their text form, for which types form a
 * series, and for refusing an unknown type.
 */
#include "payments/records/TAccountData.h"
#include "payments/records/TBookingData.h"
#include "payments/records/TCreditorAccountData.h"
#include "payments/records/TMandateData.h"
#include "payments/records/TSEPADocumentData.h"

#include "core/errors/SysUtilsExceptions.h"

#include <gtest/gtest.h>

namespace
{
class TFilledMandate : public TMandateData
{
public:
    TFilledMandate(TMandateType pType, const QString& pReference)
    {
        fCreditorID = QStringLiteral("DE98ZZZ09999999999");
        fDebitorIBAN = QStringLiteral("DE89370400440532013000");
        // Dates are stored as day counts; 45306.0 is also what NormalizeDate returns for the
        // matching German text in the field rules test.
        fGrantDate = 45306.0;  // 15.01.2024
        fFirstDate = 45337.0;  // 15.02.2024
        fExpiryDate = 46402.0; // 15.01.2027
        fReference = pReference;
        fMandateType = pType;
        // The mandate carries a fault of its own, so the tests can see that Assign copies mandate
        // faults.
        fErrors = TErrors{deMandateExpired};
    }
};

class TFilledAccount : public TCreditorAccountData
{
public:
    explicit TFilledAccount(const QString& pName)
    {
        fName = pName;
        fIBAN = QStringLiteral("DE89370400440532013000");
        fCreditorID = QStringLiteral("DE98ZZZ09999999999");
        fDebitType = 2;
        // Clears the deEmpty fault so the account counts as fault-free.
        ClearErrors();
    }
};

// A booking as the raw-input booking leaves it: accounts and mandate held by reference.
class TFilledBooking : public TBookingData
{
public:
    TFilledBooking(std::shared_ptr<ICreditorAccountData> pOwn, std::shared_ptr<IAccountData> pOther,
                   std::shared_ptr<IMandateData> pMandate)
    {
        // The set is cleared before adding, so the booking holds dePurposeDTAAltered alone instead
        // of next to deEmpty.
        ClearErrors();
        AddError(dePurposeDTAAltered);
        fAmount = Currency::FromCents(12345);
        fBookingKind = bkBookingAndTemplate;
        fBookingType = btDebit;
        fDBID = 17;
        fEndToEndId = QStringLiteral("E2E-1");
        fExecutionDate = 45310.0;
        fLeapTime = 5;
        fModality = QStringLiteral("SEPA-Datei");
        fOwnAccount = std::move(pOwn);
        fOtherAccount = std::move(pOther);
        fMandate = std::move(pMandate);
        fPurposeSEPA = QStringLiteral("Beitrag 2024");
        fPurposeDTA = QStringList{QStringLiteral("BEITRAG"), QStringLiteral("2024")};
    }
};

// Own account "Verein", other account "Mitglied", recurrent mandate "M-1". Each call makes new
// objects, so two bookings built from it share nothing.
std::shared_ptr<TFilledBooking> MakeBooking()
{
    return std::make_shared<TFilledBooking>(
        std::make_shared<TFilledAccount>(QStringLiteral("Verein")),
        std::make_shared<TFilledAccount>(QStringLiteral("Mitglied")),
        std::make_shared<TFilledMandate>(mtRecurrent, QStringLiteral("M-1")));
}
} // namespace

TEST(BookingData, NewBookingHasTheDefaults)
{
    const TBookingData booking;
    // A new booking's amount is -100 cents, the same value that a failed amount read in the field
    // rules test leaves behind.
    EXPECT_EQ(booking.GetAmount(), Currency::FromCents(-100));
    EXPECT_EQ(booking.GetExecutionDate(), NoDateTime);
    EXPECT_EQ(booking.GetModality(), QStringLiteral("Unbekannt"));
    EXPECT_EQ(booking.GetDBID(), -1);
    EXPECT_EQ(booking.GetLeapTime(), 0);
    EXPECT_EQ(booking.GetBookingType(), btTransfer);
    EXPECT_EQ(booking.GetBookingKind(), bkBooking);
    EXPECT_TRUE(booking.GetPurposeDTA().isEmpty());
    EXPECT_FALSE(booking.GetOtherAccount());
    EXPECT_FALSE(booking.GetOwnAccount());
    EXPECT_FALSE(booking.GetMandate());
    EXPECT_TRUE(booking.GetHasErrors());
    EXPECT_EQ(booking.GetErrors(), TErrors{deEmpty});
}

TEST(BookingData, AssignCopiesIntoDistinctObjectsAndDropsTheDatabaseId)
{
    const auto source = MakeBooking();
    TBookingData copy;
    copy.Assign(source);

    // The source's database id 17 is not copied, so the copy keeps -1.
    EXPECT_EQ(copy.GetDBID(), -1);
    EXPECT_EQ(copy.GetErrors(), TErrors{dePurposeDTAAltered});
    EXPECT_EQ(copy.GetAmount(), Currency::FromCents(12345));
    EXPECT_EQ(copy.GetBookingKind(), bkBookingAndTemplate);
    EXPECT_EQ(copy.GetBookingType(), btDebit);
    EXPECT_EQ(copy.GetEndToEndId(), QStringLiteral("E2E-1"));
    EXPECT_EQ(copy.GetExecutionDate(), 45310.0);
    EXPECT_EQ(copy.GetLeapTime(), 5);
    EXPECT_EQ(copy.GetModality(), QStringLiteral("SEPA-Datei"));
    EXPECT_EQ(copy.GetPurposeSEPA(), QStringLiteral("Beitrag 2024"));
    EXPECT_EQ(copy.GetPurposeDTA(), source->GetPurposeDTA());

    ASSERT_TRUE(copy.GetOtherAccount());
    ASSERT_TRUE(copy.GetOwnAccount());
    ASSERT_TRUE(copy.GetMandate());
    // Distinct pointers show that Assign builds new account and mandate objects instead of sharing
    // the source's.
    EXPECT_NE(copy.GetOtherAccount(), source->GetOtherAccount());
    EXPECT_NE(copy.GetOwnAccount(), source->GetOwnAccount());
    EXPECT_NE(copy.GetMandate(), source->GetMandate());
    EXPECT_EQ(copy.GetOtherAccount()->GetName(), QStringLiteral("Mitglied"));
    EXPECT_EQ(copy.GetOwnAccount()->GetName(), QStringLiteral("Verein"));
    // The copied own account still has a creditor ID and a debit type, so it remains a creditor
    // account with its creditor part copied too.
    EXPECT_EQ(copy.GetOwnAccount()->GetCreditorID(), QStringLiteral("DE98ZZZ09999999999"));
    EXPECT_EQ(copy.GetOwnAccount()->GetDebitType(), 2);
    EXPECT_EQ(copy.GetMandate()->GetReference(), QStringLiteral("M-1"));
    EXPECT_EQ(copy.GetMandate()->GetErrors(), TErrors{deMandateExpired});
}

TEST(BookingData, AssignNeverWritesIntoObjectsTheTargetShares)
{
    // The target holds the current own account and a cached mandate by reference.
    const auto sharedOwn = std::make_shared<TFilledAccount>(QStringLiteral("Aktuelles Konto"));
    const auto sharedMandate = std::make_shared<TFilledMandate>(mtFirst, QStringLiteral("CACHE"));
    TFilledBooking target(sharedOwn, std::make_shared<TFilledAccount>(QStringLiteral("X")),
                          sharedMandate);
    target.Assign(MakeBooking());
    // The objects the target held before Assign keep their values; the target now points at new
    // copies instead.
    EXPECT_EQ(sharedOwn->GetName(), QStringLiteral("Aktuelles Konto"));
    EXPECT_EQ(sharedMandate->GetReference(), QStringLiteral("CACHE"));
    EXPECT_EQ(target.GetOwnAccount()->GetName(), QStringLiteral("Verein"));
}

TEST(BookingData, AssignFromABookingWithoutMandateOrAccountsReleasesThem)
{
    TFilledBooking target(std::make_shared<TFilledAccount>(QStringLiteral("A")),
                          std::make_shared<TFilledAccount>(QStringLiteral("B")),
                          std::make_shared<TFilledMandate>(mtOneOff, QStringLiteral("M")));
    // A source whose accounts and mandate are null makes the target release its own, and the
    // target's fault set becomes the source's deEmpty.
    target.Assign(std::make_shared<TBookingData>());
    EXPECT_FALSE(target.GetMandate());
    EXPECT_FALSE(target.GetOwnAccount());
    EXPECT_FALSE(target.GetOtherAccount());
    EXPECT_EQ(target.GetErrors(), TErrors{deEmpty});
}

TEST(BookingData, ResetReleasesEverything)
{
    const auto booking = MakeBooking();
    // The reference is bound before Reset. Finding it empty afterwards shows that GetPurposeDTA
    // hands out the member itself, which Reset clears in place.
    const QStringList& lines = booking->GetPurposeDTA();
    booking->Reset();
    EXPECT_TRUE(lines.isEmpty());
    EXPECT_FALSE(booking->GetMandate());
    EXPECT_EQ(booking->GetDBID(), -1);
    EXPECT_EQ(booking->GetModality(), QStringLiteral("Unbekannt"));
}

// --- Mandates ---

struct MandateTypeCase
{
    const char* name;
    TMandateType type;
    const char* typeName;
    // Whether the type belongs to a series; only OneOff is expected to be false.
    bool isMulti;
};

class MandateTypes : public ::testing::TestWithParam<MandateTypeCase>
{
};

TEST_P(MandateTypes, NameAndSeries)
{
    const MandateTypeCase& tc = GetParam();
    const TFilledMandate mandate(tc.type, QStringLiteral("REF-7"));
    EXPECT_EQ(mandate.GetIsMulti(), tc.isMulti);
    // ToString lists the fields in a fixed order and writes the dates as German day.month.year;
    // only the type text changes from case to case.
    EXPECT_EQ(mandate.ToString().toStdString(),
              std::string("Reference: REF-7, Creditor ID: DE98ZZZ09999999999, Debitor IBAN: "
                          "DE89370400440532013000, Type: ") +
                  tc.typeName +
                  ", Grant Date: 15.01.2024, First Date: 15.02.2024, Expiry Date: 15.01.2027");
}

INSTANTIATE_TEST_SUITE_P(Cases, MandateTypes,
                         ::testing::Values(MandateTypeCase{"OneOff", mtOneOff, "OneOff", false},
                                           MandateTypeCase{"First", mtFirst, "First", true},
                                           MandateTypeCase{"Recurrent", mtRecurrent, "Recurrent",
                                                           true},
                                           MandateTypeCase{"Final", mtFinal, "Final", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MandateData, NewMandateHasTheDefaultsAndPrintsUnsetDates)
{
    const TMandateData mandate;
    EXPECT_EQ(mandate.GetMandateType(), mtOneOff);
    EXPECT_EQ(mandate.GetGrantDate(), NoDateTime);
    EXPECT_EQ(mandate.GetFirstDate(), NoDateTime);
    EXPECT_EQ(mandate.GetExpiryDate(), NoDateTime);
    EXPECT_EQ(mandate.GetErrors(), TErrors{deEmpty});
    // Unset dates are still printed as a day, not left blank or skipped.
    EXPECT_EQ(mandate.ToString(),
              QStringLiteral("Reference: , Creditor ID: , Debitor IBAN: , Type: OneOff, Grant "
                             "Date: 29.12.1899, First Date: 29.12.1899, Expiry Date: 29.12.1899"));
}

TEST(MandateData, UnknownTypeIsRefusedBeforeAnythingIsFormatted)
{
    class TBrokenMandate : public TMandateData
    {
    public:
        TBrokenMandate()
        {
            // 7 lies outside the four known mandate types.
            fMandateType = static_cast<TMandateType>(7);
            fGrantDate = 1e12; // not a date: formatting it would raise something else
        }
    };
    try
    {
        TBrokenMandate().ToString();
        FAIL() << "no exception";
    }
    catch (const EArgumentOutOfRangeException& e)
    {
        // The message carries the raw number. Getting this exception type shows that the type was
        // checked before the out-of-range grant date was formatted.
        EXPECT_EQ(e.Message(), QStringLiteral("Unknown mandate type: 7"));
    }
}

TEST(MandateData, AssignCopiesEverything)
{
    const auto source = std::make_shared<TFilledMandate>(mtFinal, QStringLiteral("R"));
    TMandateData copy;
    copy.Assign(source);
    // Equal text forms cover every field that ToString prints. The fault set is compared
    // separately because ToString leaves it out.
    EXPECT_EQ(copy.ToString(), source->ToString());
    EXPECT_EQ(copy.GetErrors(), TErrors{deMandateExpired});
}

TEST(SEPADocumentData, ResetAndAssign)
{
    class TFilledDocument : public TSEPADocumentData
    {
    public:
        TFilledDocument()
        {
            fPaymentInformationID = QStringLiteral("PMT-1");
            // Clearing the faults makes the source fault-free, so Assign must replace the target's
            // deEmpty with an empty set.
            ClearErrors();
        }
    };
    TSEPADocumentData document;
    EXPECT_TRUE(document.GetPaymentInformationID().isEmpty());
    EXPECT_EQ(document.GetErrors(), TErrors{deEmpty});
    document.Assign(std::make_shared<TFilledDocument>());
    EXPECT_EQ(document.GetPaymentInformationID(), QStringLiteral("PMT-1"));
    EXPECT_FALSE(document.GetHasErrors());
}
