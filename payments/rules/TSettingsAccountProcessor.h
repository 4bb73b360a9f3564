#pragma once

#include "payments/rules/ISettingsAccountProcessor.h"
#include "payments/rules/TBaseProcessor.h"

class IDullSettingsAccountData;
class ISmartAccountData;

// Checks an own account in both account forms (account number with bank code, IBAN with BIC)
// and its creditor data, makes sure of its online-banking contact as the settings ask (creating
// one, running the new-contact wizard with the bank code filled in, synchronising, offering the
// bank's account data), settles a pain version the bank supports and resets a debit type that
// does not fit. The output is a plain own account with every correction applied.
class TSettingsAccountProcessor
    : public TBaseProcessor<ISettingsAccountData, ISettingsAccountSettings>,
      public ISettingsAccountProcessor
{
protected:
    void DoProcess() override;

private:
    std::shared_ptr<ISmartAccountData> GetSmartAccount();
    void HandleOnlineBanking();
    void ResetOnlineBanking();
    void CorrectSEPAVersionAndDebitType();
    void LogState(const QString& pWhen) const;

    std::shared_ptr<ISmartAccountData> fSmartAccount;
    std::shared_ptr<IDullSettingsAccountData> fPreOutput;
};
