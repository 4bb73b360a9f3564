#pragma once

#include "core/rtl/DateTime.h"
#include "payments/records/ICreditorAccountData.h"
#include "payments/records/TBookingType.h"
#include "payments/records/TSEPAStandard.h"

#include <QByteArray>
#include <QString>

#include <memory>

class IBACAccount1;
class IBACCustomer4;

// An own account of the user: the creditor account plus everything needed to produce payment
// files and send them: display name, export settings, execution-date rules, e-mail settings,
// online-banking settings with the banking component's contact and account, and the pain
// versions the account writes and its bank accepts.
class ISettingsAccountData : public virtual ICreditorAccountData
{
public:
    const ISettingsAccountData* AsSettingsAccount() const override { return this; }
    // The name the account is shown and found by.
    virtual QString GetAccountName() const = 0;
    virtual bool GetBatchBooking() const = 0;
    // An empty BIC is acceptable: the account works with IBAN and writes a pain version later
    // than 001.00X.03.
    virtual bool GetBICCanBeOmitted() const = 0;
    // The account works with IBAN and BIC rather than account number and bank code.
    virtual bool GetConvertToIBAN() const = 0;
    virtual QString GetCreditorAddress() const = 0;
    // The id of the account's row in the database; -1 when not stored.
    virtual int GetDBID() const = 0;
    virtual TBookingType GetDefaultBookingType() const = 0;
    virtual bool GetEMailSend() const = 0;
    // The password of the zip archive sent by e-mail, as plain text.
    virtual QString GetEMailPassword() const = 0;
    // The same password in the scrambled form in which it is kept and stored.
    virtual QByteArray GetEMailPasswordEncrypted() const = 0;
    virtual bool GetEndToEndIdEditable() const = 0;
    virtual bool GetExecutionDateAutoCorrection() const = 0;
    // The bank's daily cut-off time (a time of day).
    virtual TDateTime GetExecutionDateDeadline() const = 0;
    // Business days between today and the earliest execution date.
    virtual int GetExecutionDateOffset() const = 0;
    virtual QString GetExportFileName() const = 0;
    virtual QString GetExportFileNameDTA() const = 0;
    virtual QString GetExportPath() const = 0;
    // The banking component's account and contact, looked up on first request; none when the
    // component has none.
    virtual std::shared_ptr<IBACAccount1> GetHBCIAccount() const = 0;
    virtual std::shared_ptr<IBACCustomer4> GetHBCIContact() const = 0;
    // 0 no online banking, 1 PIN/TAN, 2 key file or chip card.
    virtual int GetHBCIType() const = 0;
    virtual QString GetHBCIUserID() const = 0;
    virtual bool GetIsHBCI() const = 0;
    virtual QString GetLogPath() const = 0;
    // 0: no limit.
    virtual int GetMaximumAmountOfBookingsToExportAtOnce() const = 0;
    // The furthest execution date accepted, in days from today.
    virtual int GetMaximumExecutionDateMeasuredInDays() const = 0;
    virtual TSEPAStandard GetPAINVersion() const = 0;
    // The pain versions the bank accepts, from its parameter data or the defaults.
    virtual TSEPAStandards GetSupportedPAINVersions() const = 0;
    // Credit transfers without an execution date carry today's date instead of 1999-01-01.
    virtual bool GetTransferExecutionDateNOT1999() const = 0;
    // Copies only the creditor-account part.
    virtual void AssignCreditorAccount(const std::shared_ptr<ICreditorAccountData>& pAccount) = 0;
    // Assign, keeping the source's database id.
    virtual void AssignWithDBInfo(const std::shared_ptr<ISettingsAccountData>& pAccount) = 0;
    // Forgets the online-banking look-ups: contact, account and supported pain versions.
    virtual void HBCIReset() = 0;
};
