#pragma once

#include "payments/records/TBookingKind.h"
#include "payments/records/TBookingType.h"
#include "payments/records/TError.h"

#include "core/rtl/DateTime.h"

#include <QtGlobal>

// How the booking processor treats the mandate of a direct debit.
enum TMandateHandling : quint8
{
    mhIgnore,
    mhCheckProvided,
    mhFindOnly,
    mhFindOrInsert,
    mhUpdate
};

// How the own-account processor makes sure that an online-banking contact exists.
enum TOnlineBankingEnsurance : quint8
{
    oeReset,
    oeExisting,
    oeCreatePINTAN,
    oeWizardUI
};

// The settings every processor takes: whether faults left after processing abort it, and which
// fault kinds it ignores. A caller makes one settings object per run and hands it to one
// processor.
class IBaseSettings
{
public:
    virtual ~IBaseSettings() = default;

    virtual bool GetAbortOnErrors() const = 0;
    virtual TErrors GetIgnorableErrors() const = 0;
    virtual void SetAbortOnErrors(bool pAbortOnErrors) = 0;
    virtual void SetIgnorableErrors(const TErrors& pErrors) = 0;
};

// The rule switches of the booking processor.
class IBookingSettings : public virtual IBaseSettings
{
public:
    virtual bool GetExecutionDateAutoCorrection() const = 0;
    // A time of day as the fractional part of a serial date.
    virtual TDateTime GetExecutionDateDeadline() const = 0;
    // Working days between the order and its execution.
    virtual int GetExecutionDateOffset() const = 0;
    virtual TMandateHandling GetMandateHandling() const = 0;
    virtual bool GetMultiMandate() const = 0;
    virtual bool GetOverwriteBookingKindFlag() const = 0;
    virtual TBookingKind GetOverwriteBookingKindValue() const = 0;
    virtual bool GetOverwriteBookingTypeFlag() const = 0;
    virtual TBookingType GetOverwriteBookingTypeValue() const = 0;
    virtual bool GetResolveVars() const = 0;
    virtual void SetExecutionDateAutoCorrection(bool pExecutionDateAutoCorrection) = 0;
    virtual void SetExecutionDateDeadline(TDateTime pBankClosingTime) = 0;
    virtual void SetExecutionDateOffset(int pBankExecutionDateOffset) = 0;
    // mhIgnore and mhFindOnly also make deCreditorID ignorable; no handling takes it back.
    virtual void SetMandateHandling(TMandateHandling pMandateHandling) = 0;
    virtual void SetMultiMandate(bool pMultiMandate) = 0;
    virtual void SetOverwriteBookingKindFlag(bool pOverwriteBookingKindFlag) = 0;
    // Also sets the flag: a value given is a value to apply.
    virtual void SetOverwriteBookingKindValue(TBookingKind pOverwriteBookingKindValue) = 0;
    virtual void SetOverwriteBookingTypeFlag(bool pOverwriteBookingTypeFlag) = 0;
    // Also sets the flag.
    virtual void SetOverwriteBookingTypeValue(TBookingType pOverwriteBookingTypeValue) = 0;
    virtual void SetResolveVars(bool pResolveVars) = 0;
};

// The rule switches of the own-account processor.
class ISettingsAccountSettings : public virtual IBaseSettings
{
public:
    virtual bool GetAutoCorrectAccountDataUI() const = 0;
    virtual bool GetAutoCorrectDebitType() const = 0;
    virtual TOnlineBankingEnsurance GetOnlineBankingEnsurance() const = 0;
    virtual bool GetSyncIfNeededUI() const = 0;
    virtual void SetAutoCorrectAccountDataUI(bool pAutoCorrectAccountData) = 0;
    virtual void SetAutoCorrectDebitType(bool pAutoCorrectSEPAVersion) = 0;
    virtual void SetOnlineBankingEnsurance(TOnlineBankingEnsurance pOnlineBankingEnsurance) = 0;
    virtual void SetSyncIfNeededUI(bool pSyncIfNeededUI) = 0;
};
