#pragma once

#include "payments/records/IProcessingSettings.h"
#include "payments/records/TError.h"

#include <QString>

#include <memory>

class IBACCustomer4;
class ISettingsAccountData;

// The own-account processor and the banking bridge as the settings dialog and the account
// wizard use them: each run works on a copy of the account and gives back the checked one.
namespace TOwnAccountCheck
{
// The check before an account is stored: no online-banking step beyond keeping what the account
// has, no abort on faults. pFaults receives the faults left after pIgnored.
std::shared_ptr<ISettingsAccountData> Check(const std::shared_ptr<ISettingsAccountData>& pAccount,
                                            TErrors pIgnored, TErrors& pFaults);
// The online-banking step: the account's contact found, created, synchronised or reset as
// pEnsurance says, with the bank's account data offered. pAutoCorrectDebitType lets the
// processor fit the debit type to the bank's SEPA versions.
std::shared_ptr<ISettingsAccountData>
EnsureOnlineBanking(const std::shared_ptr<ISettingsAccountData>& pAccount,
                    TOnlineBankingEnsurance pEnsurance, bool pAutoCorrectDebitType);
// The contact of the banking component at the account's bank (bank code or BIC) when there is
// one and the user chooses it over a new contact; none otherwise.
std::shared_ptr<IBACCustomer4> OfferExistingContact(const ISettingsAccountData& pAccount);
// Removes the account's contact from the banking component; nothing without one.
void DeleteContact(const std::shared_ptr<ISettingsAccountData>& pAccount);
void SynchronizeContact(const std::shared_ptr<ISettingsAccountData>& pAccount);
void RunContactsPanel();

// The contact of the banking component that stands in the way of a new account: same bank
// (bank code or BIC), same contact name, another user id (all without regard to case). None
// when there is none.
std::shared_ptr<IBACCustomer4> FindClashingContact(const QString& pAccountName,
                                                   const QString& pBankCode, const QString& pBIC,
                                                   const QString& pUserID);
void DeleteBankContact(std::shared_ptr<IBACCustomer4> pContact);
} // namespace TOwnAccountCheck
