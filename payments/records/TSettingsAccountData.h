#pragma once

#include "payments/records/ISettingsAccountData.h"
#include "payments/records/TCreditorAccountData.h"

class IBACBankParameterData;

// An own account as the program keeps it: the creditor account with its settings. The banking
// component's contact and account and the pain versions the bank accepts are looked up through
// the banking bridge on first request and kept until HBCIReset or Reset; the validity flags are
// computed on first request and, once true, stay true.
class TSettingsAccountData : public TCreditorAccountData, public virtual ISettingsAccountData
{
public:
    TSettingsAccountData();

    // From another own account; the copy is tied to no database row (id -1).
    void Assign(const std::shared_ptr<IBaseData>& pData) override;
    void Reset() override;

    QString GetBIC() const override { return fBIC; }
    QString GetIBAN() const override { return fIBAN; }
    bool GetIsValidDTA() const override;
    bool GetIsValidSEPA() const override;

    QString GetAccountName() const override { return fAccountName; }
    bool GetBatchBooking() const override { return fBatchBooking; }
    bool GetBICCanBeOmitted() const override;
    bool GetConvertToIBAN() const override { return fConvertToIBAN; }
    QString GetCreditorAddress() const override { return fCreditorAddress; }
    int GetDBID() const override { return fDBID; }
    TBookingType GetDefaultBookingType() const override { return fDefaultBookingType; }
    bool GetEMailSend() const override { return fEMailSend; }
    QString GetEMailPassword() const override;
    QByteArray GetEMailPasswordEncrypted() const override { return fEMailPassword; }
    bool GetEndToEndIdEditable() const override { return fEndToEndIdEditable; }
    bool GetExecutionDateAutoCorrection() const override { return fExecutionDateAutoCorrection; }
    TDateTime GetExecutionDateDeadline() const override { return fExecutionDateDeadline; }
    int GetExecutionDateOffset() const override { return fExecutionDateOffset; }
    QString GetExportFileName() const override { return fExportFileName; }
    QString GetExportFileNameDTA() const override { return fExportFileNameDTA; }
    QString GetExportPath() const override { return fExportPath; }
    std::shared_ptr<IBACAccount1> GetHBCIAccount() const override;
    std::shared_ptr<IBACCustomer4> GetHBCIContact() const override;
    int GetHBCIType() const override { return fHBCIType; }
    QString GetHBCIUserID() const override { return fHBCIUserID; }
    bool GetIsHBCI() const override { return fHBCIType > 0; }
    QString GetLogPath() const override { return fLogPath; }
    int GetMaximumAmountOfBookingsToExportAtOnce() const override
    {
        return fMaximumAmountOfBookingsToExportAtOnce;
    }
    int GetMaximumExecutionDateMeasuredInDays() const override
    {
        return fMaximumExecutionDateMeasuredInDays;
    }
    TSEPAStandard GetPAINVersion() const override { return fPAINVersion; }
    TSEPAStandards GetSupportedPAINVersions() const override;
    bool GetTransferExecutionDateNOT1999() const override { return fTransferExecutionDateNOT1999; }
    void AssignCreditorAccount(const std::shared_ptr<ICreditorAccountData>& pAccount) override;
    void AssignWithDBInfo(const std::shared_ptr<ISettingsAccountData>& pAccount) override;
    void HBCIReset() override;

protected:
    // The scrambled form of a plain e-mail password, as it is kept and stored.
    static QByteArray EncryptEMailPassword(const QString& pPassword);
    // The pain versions assumed when the bank's are not known.
    static TSEPAStandards DefaultPAINVersions();

    QString fAccountName;
    bool fBatchBooking = true;
    bool fConvertToIBAN = true;
    QString fCreditorAddress;
    int fDBID = -1;
    TBookingType fDefaultBookingType = btTransfer;
    bool fEMailSend = false;
    QByteArray fEMailPassword; // scrambled
    bool fEndToEndIdEditable = false;
    bool fExecutionDateAutoCorrection = true;
    TDateTime fExecutionDateDeadline = 0.0; // time of day
    int fExecutionDateOffset = 1;
    QString fExportFileName;
    QString fExportFileNameDTA;
    QString fExportPath;
    // Caches of the online-banking look-ups.
    mutable std::shared_ptr<IBACAccount1> fHBCIAccount;
    mutable std::shared_ptr<IBACCustomer4> fHBCIContact;
    int fHBCIType = 0;
    QString fHBCIUserID;
    QString fLogPath;
    int fMaximumAmountOfBookingsToExportAtOnce = 0;
    int fMaximumExecutionDateMeasuredInDays = 15;
    TSEPAStandard fPAINVersion = ss00100303;
    // Empty: not determined yet.
    mutable TSEPAStandards fSupportedPAINVersions;
    bool fTransferExecutionDateNOT1999 = false;

private:
    // The versions named in the segment of the bank parameter data at pSegment.
    static void AddPAINVersionsOfSegment(IBACBankParameterData& pData, int pSegment,
                                         bool pDebitsOnly, TSEPAStandards& pVersions);
};
