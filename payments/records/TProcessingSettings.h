/*
 * TBaseSettings holds the abort flag and the set of ignorable errors used by both derived settings
 * classes. TBookingSettings adds booking options; most setters only store their value, but some
 * change other fields, as noted below. TSettingsAccountSettings only stores what it is given.
 * Order of calls matters for one case: SetMandateHandling can add deCreditorID to the ignorable
 * errors, and a later SetIgnorableErrors replaces the whole set.
 */
#pragma once

#include "payments/records/IProcessingSettings.h"

// The settings objects of the processors, made with their defaults and filled by the caller:
// TBaseSettings for any processor, TBookingSettings for the booking processor and
// TSettingsAccountSettings for the own-account processor.
class TBaseSettings : public virtual IBaseSettings
{
public:
    bool GetAbortOnErrors() const override { return fAbortOnErrors; }
    // Returns the set by value, so changing the result does not change the settings; use
    // SetIgnorableErrors to change them.
    TErrors GetIgnorableErrors() const override { return fIgnorableErrors; }
    void SetAbortOnErrors(bool pAbortOnErrors) override { fAbortOnErrors = pAbortOnErrors; }
    // Replaces the whole set, including a deCreditorID that SetMandateHandling added, so call this
    // before SetMandateHandling.
    void SetIgnorableErrors(const TErrors& pErrors) override { fIgnorableErrors = pErrors; }

protected:
    bool fAbortOnErrors = false;
    TErrors fIgnorableErrors;
};

class TBookingSettings : public TBaseSettings, public IBookingSettings
{
public:
    TBookingSettings();

    bool GetExecutionDateAutoCorrection() const override { return fExecutionDateAutoCorrection; }
    TDateTime GetExecutionDateDeadline() const override { return fExecutionDateDeadline; }
    int GetExecutionDateOffset() const override { return fExecutionDateOffset; }
    TMandateHandling GetMandateHandling() const override { return fMandateHandling; }
    bool GetMultiMandate() const override { return fMultiMandate; }
    bool GetOverwriteBookingKindFlag() const override { return fOverwriteBookingKindFlag; }
    TBookingKind GetOverwriteBookingKindValue() const override
    {
        return fOverwriteBookingKindValue;
    }
    bool GetOverwriteBookingTypeFlag() const override { return fOverwriteBookingTypeFlag; }
    TBookingType GetOverwriteBookingTypeValue() const override
    {
        return fOverwriteBookingTypeValue;
    }
    bool GetResolveVars() const override { return fResolveVars; }
    void SetExecutionDateAutoCorrection(bool pExecutionDateAutoCorrection) override;
    void SetExecutionDateDeadline(TDateTime pBankClosingTime) override;
    void SetExecutionDateOffset(int pBankExecutionDateOffset) override;
    void SetMandateHandling(TMandateHandling pMandateHandling) override;
    void SetMultiMandate(bool pMultiMandate) override;
    void SetOverwriteBookingKindFlag(bool pOverwriteBookingKindFlag) override;
    void SetOverwriteBookingKindValue(TBookingKind pOverwriteBookingKindValue) override;
    void SetOverwriteBookingTypeFlag(bool pOverwriteBookingTypeFlag) override;
    void SetOverwriteBookingTypeValue(TBookingType pOverwriteBookingTypeValue) override;
    void SetResolveVars(bool pResolveVars) override;

private:
    bool fExecutionDateAutoCorrection = false;
    // Has no initializer here; the constructor sets it to 15:30.
    TDateTime fExecutionDateDeadline;
    int fExecutionDateOffset = 1;
    // This default does not go through SetMandateHandling, so a new object does not have
    // deCreditorID in its ignorable errors until the setter is called explicitly.
    TMandateHandling fMandateHandling = mhIgnore;
    bool fMultiMandate = false;
    // SetOverwriteBookingKindValue also sets this flag to true; calling
    // SetOverwriteBookingKindFlag(false) afterwards clears the flag but keeps the value.
    bool fOverwriteBookingKindFlag = false;
    TBookingKind fOverwriteBookingKindValue = bkBooking;
    // As with the kind, SetOverwriteBookingTypeValue also sets this flag to true, and clearing the
    // flag afterwards keeps the stored value.
    bool fOverwriteBookingTypeFlag = false;
    TBookingType fOverwriteBookingTypeValue = btTransfer;
    bool fResolveVars = false;
};

// Every setter stores exactly the value it is given, with no effect on any other field.
class TSettingsAccountSettings : public TBaseSettings, public ISettingsAccountSettings
{
public:
    bool GetAutoCorrectAccountDataUI() const override { return fAutoCorrectAccountDataUI; }
    bool GetAutoCorrectDebitType() const override { return fAutoCorrectDebitType; }
    TOnlineBankingEnsurance GetOnlineBankingEnsurance() const override
    {
        return fOnlineBankingEnsurance;
    }
    bool GetSyncIfNeededUI() const override { return fSyncIfNeededUI; }
    void SetAutoCorrectAccountDataUI(bool pAutoCorrectAccountData) override
    {
        fAutoCorrectAccountDataUI = pAutoCorrectAccountData;
    }
    void SetAutoCorrectDebitType(bool pAutoCorrectSEPAVersion) override
    {
        fAutoCorrectDebitType = pAutoCorrectSEPAVersion;
    }
    void SetOnlineBankingEnsurance(TOnlineBankingEnsurance pOnlineBankingEnsurance) override
    {
        fOnlineBankingEnsurance = pOnlineBankingEnsurance;
    }
    void SetSyncIfNeededUI(bool pSyncIfNeededUI) override { fSyncIfNeededUI = pSyncIfNeededUI; }

private:
    bool fAutoCorrectAccountDataUI = false;
    bool fAutoCorrectDebitType = false;
    TOnlineBankingEnsurance fOnlineBankingEnsurance = oeExisting;
    bool fSyncIfNeededUI = false;
};
