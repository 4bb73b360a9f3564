/*
 * Test records whose constructors write the protected fields of the payment record bases directly,
 * so SEPA file tests can build accounts, mandates and bookings in code. TTestOwnAccount answers
 * GetSupportedPAINVersions from its own set, which starts with every standard and can be narrowed.
 * TTestBooking creates its own TTestAccount as counter-party, taking only the BIC from the caller,
 * and may share a mandate with other bookings. The ForTest setters change one field after
 * construction, so a test can set up a single failure case.
 */
#pragma once

#include "core/rtl/DateTime.h"
#include "payments/records/TAccountData.h"
#include "payments/records/TBookingData.h"
#include "payments/records/TMandateData.h"
#include "payments/records/TSettingsAccountData.h"

// Records for the SEPA file tests, filled directly: an own account that accepts every pain
// version, counter-party accounts, mandates and bookings.
class TTestOwnAccount : public TSettingsAccountData
{
public:
    TTestOwnAccount(TSEPAStandard pVersion, const QString& pBIC)
    {
        fName = QStringLiteral("Verein Lindenhof e.V.");
        fIBAN = QStringLiteral("DE89370400440532013000");
        fBIC = pBIC;
        fCreditorID = QStringLiteral("DE98ZZZ09999999999");
        fDebitType = 2;
        fPAINVersion = pVersion;
    }
    void SetCreditorIDForTest(const QString& pID) { fCreditorID = pID; }
    void SetIBANForTest(const QString& pIBAN) { fIBAN = pIBAN; }
    void SetSupportedForTest(TSEPAStandards pSupported) { fSupported = pSupported; }
    // Answers from fSupported, so whatever set was given to SetSupportedForTest is what callers
    // see, instead of a value derived from the other fields.
    TSEPAStandards GetSupportedPAINVersions() const override { return fSupported; }

private:
    TSEPAStandards fSupported = TSEPAStandards::All();
};

class TTestAccount : public TAccountData
{
public:
    TTestAccount(const QString& pIBAN, const QString& pBIC, const QString& pName)
    {
        fIBAN = pIBAN;
        fBIC = pBIC;
        fName = pName;
        // Counter-party accounts start as valid SEPA accounts; SetInvalidForTest is the only way
        // here to clear the flag.
        fIsValidSEPA = true;
    }
    void SetInvalidForTest() { fIsValidSEPA = false; }
};

class TTestMandate : public TMandateData
{
public:
    TTestMandate(const QString& pReference, TMandateType pType)
    {
        fReference = pReference;
        fMandateType = pType;
        // Every mandate built here gets the same grant date; the first-use date stays unset until
        // SetFirstDateForTest is called.
        fGrantDate = EncodeDate(2029, 6, 30);
    }
    void SetFirstDateForTest(TDateTime pDate) { fFirstDate = pDate; }
};

class TTestBooking : public TBookingData
{
public:
    TTestBooking(int pId, qint64 pCents, const QString& pBIC,
                 std::shared_ptr<IMandateData> pMandate = nullptr,
                 const QString& pEndToEndId = QString())
    {
        fDBID = pId;
        fAmount = Currency::FromCents(pCents);
        // Each booking gets its own new counter-party with the same IBAN and name; only the BIC
        // comes from the caller.
        fOtherAccount = std::make_shared<TTestAccount>(QStringLiteral("DE02120300000000202051"),
                                                       pBIC, QStringLiteral("Mitglied Müller"));
        // Defaults to no mandate and an empty end-to-end id, so credit-transfer style bookings
        // need only id, amount and BIC.
        fMandate = std::move(pMandate);
        fEndToEndId = pEndToEndId;
        // The purpose carries the id, so bookings with different ids differ in purpose, e.g. id 7
        // gives "Beitrag 7".
        fPurposeSEPA = QStringLiteral("Beitrag %1").arg(pId);
    }
    void SetBookingTypeForTest(TBookingType pType) { fBookingType = pType; }
    void SetExecutionDateForTest(TDateTime pDate) { fExecutionDate = pDate; }
};
