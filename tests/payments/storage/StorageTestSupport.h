#pragma once

#include "payments/records/TAccountData.h"
#include "payments/records/TBookingData.h"
#include "payments/records/TCreditorAccountData.h"
#include "payments/records/TMandateData.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

// Records filled field by field, as the raw-input records leave them.
class TTestAccount : public TAccountData
{
public:
    TTestAccount(const QString& pName, const QString& pIBAN, const QString& pBIC,
                 const QString& pBLZ, const QString& pKTO, const QString& pBankName,
                 bool pValidSEPA, bool pValidDTA)
    {
        fName = pName;
        fIBAN = pIBAN;
        fBIC = pBIC;
        fBLZ = pBLZ;
        fKTO = pKTO;
        fBankName = pBankName;
        fIsValidSEPA = pValidSEPA;
        fIsValidDTA = pValidDTA;
        ClearErrors();
    }
};

class TTestOwnAccount : public TCreditorAccountData
{
public:
    explicit TTestOwnAccount(TDebitType pDebitType)
    {
        fName = QStringLiteral("Müller & Söhne");
        fIBAN = QStringLiteral("DE89370400440532013000");
        fCreditorID = QStringLiteral("DE98ZZZ09999999999");
        fDebitType = pDebitType;
        ClearErrors();
    }
};

class TTestMandate : public TMandateData
{
public:
    TTestMandate(const QString& pCreditorID, const QString& pIBAN, const QString& pReference,
                 TMandateType pType, TDateTime pGrant, TDateTime pFirst, TDateTime pExpiry)
    {
        fCreditorID = pCreditorID;
        fDebitorIBAN = pIBAN;
        fReference = pReference;
        fMandateType = pType;
        fGrantDate = pGrant;
        fFirstDate = pFirst;
        fExpiryDate = pExpiry;
        ClearErrors();
    }
};

class TTestBooking : public TBookingData
{
public:
    TTestBooking(TBookingType pType, TBookingKind pKind, Currency pAmount,
                 std::shared_ptr<ICreditorAccountData> pOwn, std::shared_ptr<IAccountData> pOther,
                 std::shared_ptr<IMandateData> pMandate, const QStringList& pPurpose)
    {
        fBookingType = pType;
        fBookingKind = pKind;
        fAmount = pAmount;
        fOwnAccount = std::move(pOwn);
        fOtherAccount = std::move(pOther);
        fMandate = std::move(pMandate);
        fPurposeDTA = pPurpose;
        fEndToEndId = QStringLiteral("E2E-\"1\"");
        fExecutionDate = 46387.0; // 2026-12-31
        fModality = QStringLiteral("SEPA-Datei");
        ClearErrors();
    }

    // The booking's text as its SEPA order says it, beside the lines.
    void SetPurposeSEPA(const QString& pText) { fPurposeSEPA = pText; }
};

// A private database folder below the test's HOME with a new, current database in it, the
// options pointing there and the data module connected. Singletons are reset afterwards.
class TStorageTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The folder of this test's database.
    QString Folder() const { return fFolder; }
    QString DatabaseFile() const;
    // Writes a new database at version 9 into pFile.
    static void CreateDatabase(const QString& pFile);
    // An own-account row with only a name and number, enough to file bookings under.
    static void InsertAccountRow(const QString& pName, int pNr);

private:
    QString fFolder;
};
