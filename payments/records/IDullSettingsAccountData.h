#pragma once

#include "core/rtl/DateTime.h"
#include "payments/records/ISettingsAccountData.h"

#include <QByteArray>
#include <QString>

#include <memory>

class IBACAccount1;
class IBACCustomer4;

// An own account whose values are set one by one, as the storage layer, the settings dialog and
// the account wizard do; its faults are computed on request by Revalidate.
class IDullSettingsAccountData : public virtual ISettingsAccountData
{
public:
    virtual void SetAccountName(const QString& pAccountName) = 0;
    virtual void SetBatchBooking(bool pBatchBooking) = 0;
    virtual void SetConvertToIBAN(bool pConvertToIBAN) = 0;
    virtual void SetCreditorAddress(const QString& pCreditorAddress) = 0;
    virtual void SetDBID(int pDBID) = 0;
    virtual void SetDefaultBookingType(TBookingType pBookingType) = 0;
    virtual void SetEMailSend(bool pEMailSend) = 0;
    // Plain text; kept scrambled.
    virtual void SetEMailPassword(const QString& pEMailPassword) = 0;
    // Already scrambled, as the database keeps it.
    virtual void SetEMailPasswordEncrypted(const QByteArray& pEMailPassword) = 0;
    virtual void SetEndToEndIdEditable(bool pEndToEndIdEditable) = 0;
    virtual void SetExecutionDateAutoCorrection(bool pExecutionDateAutoCorrection) = 0;
    // A time of day.
    virtual void SetExecutionDateDeadline(TDateTime pBankClosingTime) = 0;
    virtual void SetExecutionDateOffset(int pBankExecutionDateOffset) = 0;
    virtual void SetExportFileName(const QString& pExportFileName) = 0;
    virtual void SetExportFileNameDTA(const QString& pExportFileNameDTA) = 0;
    virtual void SetExportPath(const QString& pExportPath) = 0;
    virtual void SetHBCIAccount(const std::shared_ptr<IBACAccount1>& pHBCIAccount) = 0;
    virtual void SetHBCIContact(const std::shared_ptr<IBACCustomer4>& pHBCICotact) = 0;
    virtual void SetHBCIType(int pHBCIType) = 0;
    virtual void SetHBCIUserID(const QString& pHBCIUserID) = 0;
    virtual void SetLogPath(const QString& pLogPath) = 0;
    virtual void SetMaximumAmountOfBookingsToExportAtOnce(int pMaximum) = 0;
    virtual void SetMaximumExecutionDateMeasuredInDays(int pDays) = 0;
    virtual void SetPAINVersion(TSEPAStandard pPAINVersion) = 0;
    virtual void SetSupportedPAINVersions(TSEPAStandards pSupportedPAINVersions) = 0;
    virtual void SetTransferExecutionDateNOT1999(bool pTransferExecutionDateNOT1999) = 0;
    // Computes the faults of the current values; changes only the bank name and the validity.
    virtual void Revalidate() = 0;
    virtual void SetBankName(const QString& pBankName) = 0;
    virtual void SetBIC(const QString& pBIC) = 0;
    virtual void SetBLZ(const QString& pBLZ) = 0;
    virtual void SetCreditorID(const QString& pCreditorID) = 0;
    virtual void SetDebitType(TDebitType pDebitType) = 0;
    virtual void SetIBAN(const QString& pIBAN) = 0;
    virtual void SetKTO(const QString& pKTO) = 0;
    virtual void SetName(const QString& pName) = 0;
};
