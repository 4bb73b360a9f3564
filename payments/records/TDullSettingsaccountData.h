/*
 * Holds an own account's settings as plain stored values: every setter writes its field and does
 * nothing more, except that the e-mail password is stored encrypted. Checks and derived values
 * come only from Revalidate. It clears the faults and rebuilds them from IBAN, BIC, name, creditor
 * data and pain version, and it overwrites the bank name and the DTA and SEPA validity flags.
 */
#pragma once

#include "payments/records/IDullSettingsAccountData.h"
#include "payments/records/TSettingsAccountData.h"

// The plain own account: every setter stores its value and nothing else, so an account loaded
// from the database or edited in a dialog keeps what it was given; Revalidate says what is wrong
// with it. A new one has the defaults of an own account and no faults.
class TDullSettingsaccountData : public TSettingsAccountData,
                                 public virtual IDullSettingsAccountData
{
public:
    TDullSettingsaccountData();

    // Revalidate wants a name of 1 to 50 characters.
    void SetAccountName(const QString& pAccountName) override { fAccountName = pAccountName; }
    void SetBatchBooking(bool pBatchBooking) override { fBatchBooking = pBatchBooking; }
    // Revalidate reads this only when the account takes the plain-account path.
    void SetConvertToIBAN(bool pConvertToIBAN) override { fConvertToIBAN = pConvertToIBAN; }
    // Revalidate requires an address whenever the creditor path is taken.
    void SetCreditorAddress(const QString& pCreditorAddress) override
    {
        fCreditorAddress = pCreditorAddress;
    }
    void SetDBID(int pDBID) override { fDBID = pDBID; }
    void SetDefaultBookingType(TBookingType pBookingType) override
    {
        fDefaultBookingType = pBookingType;
    }
    void SetEMailSend(bool pEMailSend) override { fEMailSend = pEMailSend; }
    // Stores the encrypted form. SetEMailPasswordEncrypted below takes bytes already in that form
    // and stores them unchanged.
    void SetEMailPassword(const QString& pEMailPassword) override
    {
        fEMailPassword = EncryptEMailPassword(pEMailPassword);
    }
    void SetEMailPasswordEncrypted(const QByteArray& pEMailPassword) override
    {
        fEMailPassword = pEMailPassword;
    }
    void SetEndToEndIdEditable(bool pEndToEndIdEditable) override
    {
        fEndToEndIdEditable = pEndToEndIdEditable;
    }
    void SetExecutionDateAutoCorrection(bool pExecutionDateAutoCorrection) override
    {
        fExecutionDateAutoCorrection = pExecutionDateAutoCorrection;
    }
    void SetExecutionDateDeadline(TDateTime pBankClosingTime) override
    {
        fExecutionDateDeadline = pBankClosingTime;
    }
    void SetExecutionDateOffset(int pBankExecutionDateOffset) override
    {
        fExecutionDateOffset = pBankExecutionDateOffset;
    }
    void SetExportFileName(const QString& pExportFileName) override
    {
        fExportFileName = pExportFileName;
    }
    void SetExportFileNameDTA(const QString& pExportFileNameDTA) override
    {
        fExportFileNameDTA = pExportFileNameDTA;
    }
    void SetExportPath(const QString& pExportPath) override { fExportPath = pExportPath; }
    void SetHBCIAccount(const std::shared_ptr<IBACAccount1>& pHBCIAccount) override
    {
        fHBCIAccount = pHBCIAccount;
    }
    void SetHBCIContact(const std::shared_ptr<IBACCustomer4>& pHBCICotact) override
    {
        fHBCIContact = pHBCICotact;
    }
    void SetHBCIType(int pHBCIType) override { fHBCIType = pHBCIType; }
    void SetHBCIUserID(const QString& pHBCIUserID) override { fHBCIUserID = pHBCIUserID; }
    void SetLogPath(const QString& pLogPath) override { fLogPath = pLogPath; }
    void SetMaximumAmountOfBookingsToExportAtOnce(int pMaximum) override
    {
        fMaximumAmountOfBookingsToExportAtOnce = pMaximum;
    }
    void SetMaximumExecutionDateMeasuredInDays(int pDays) override
    {
        fMaximumExecutionDateMeasuredInDays = pDays;
    }
    void SetPAINVersion(TSEPAStandard pPAINVersion) override { fPAINVersion = pPAINVersion; }
    void SetSupportedPAINVersions(TSEPAStandards pSupportedPAINVersions) override
    {
        fSupportedPAINVersions = pSupportedPAINVersions;
    }
    void SetTransferExecutionDateNOT1999(bool pTransferExecutionDateNOT1999) override
    {
        fTransferExecutionDateNOT1999 = pTransferExecutionDateNOT1999;
    }
    void Revalidate() override;
    // Revalidate replaces this with the bank name that the filled account gives.
    void SetBankName(const QString& pBankName) override { fBankName = pBankName; }
    void SetBIC(const QString& pBIC) override { fBIC = pBIC; }
    // Revalidate does not read the account number or the bank code.
    void SetBLZ(const QString& pBLZ) override { fBLZ = pBLZ; }
    void SetCreditorID(const QString& pCreditorID) override { fCreditorID = pCreditorID; }
    // The debit type picks Revalidate's path. A SEPA type such as 2, or any creditor ID, checks a
    // creditor account; 255 without a creditor ID checks a plain account. Type 4 also needs pain
    // version ss00100303 or ss00800302.
    void SetDebitType(TDebitType pDebitType) override { fDebitType = pDebitType; }
    // The IBAN is kept as given, but Revalidate checks it against its normalised form, so an IBAN
    // with blanks or small letters counts as a fault.
    void SetIBAN(const QString& pIBAN) override { fIBAN = pIBAN; }
    void SetKTO(const QString& pKTO) override { fKTO = pKTO; }
    void SetName(const QString& pName) override { fName = pName; }
};
