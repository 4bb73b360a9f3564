/*
 * Runs the own-account processor on a copy of an account record, with settings chosen per caller,
 * and forwards contact work to the object GetBankingOnline returns. Check and EnsureOnlineBanking
 * each build a fresh TSettingsAccountSettings and hand it, with the account, to the shared Run.
 * Run copies the record, processes the copy, and returns the processor's output together with its
 * faults. EnsureOnlineBanking may first ask the user, through OfferExistingContact, whether a
 * contact already set up at the same bank should be attached to the copy. The remaining functions
 * pass a contact or an account's contact on to the banking component.
 */
#include "app/settings/TOwnAccountCheck.h"

#include "core/utils/TDialog.h"
#include "files/banking/TBankingOnline.h"
#include "payments/records/ISettingsAccountData.h"
#include "payments/records/TDullSettingsaccountData.h"
#include "payments/records/TProcessingSettings.h"
#include "payments/rules/TSettingsAccountProcessor.h"
#include "platform/bac/IBACCustomer4.h"
#include "platform/bac/TBACBanking.h"

#include <QApplication>

namespace
{
// The settings object passed in is changed here. Both callers make a fresh one for each call, so
// the change does not carry over between runs.
std::shared_ptr<ISettingsAccountData> Run(const std::shared_ptr<ISettingsAccountData>& pAccount,
                                          const std::shared_ptr<TSettingsAccountSettings>& pSettings,
                                          TErrors& pFaults)
{
    // The processor works on a copy, so a cancelled question leaves the caller's record as it was.
    auto input = std::make_shared<TDullSettingsaccountData>();
    input->AssignWithDBInfo(pAccount);
    // Set on the caller's settings object, so Check and EnsureOnlineBanking both run with
    // abort-on-errors switched off.
    pSettings->SetAbortOnErrors(false);
    TSettingsAccountProcessor processor;
    // The input and the settings are handed over before Process, which works on what FillRawData
    // received.
    processor.FillRawData(input, pSettings);
    processor.Process();
    // Any faults the caller passed in are replaced, not merged.
    pFaults = processor.GetErrors();
    // Removes from pFaults, one at a time, each error kind below cErrorCount that the settings
    // mark as ignorable. Example: with deBankUnknown ignorable, processor faults {deBankUnknown,
    // deIBAN} leave {deIBAN}. EnsureOnlineBanking sets no ignorable kinds, so for it the list
    // stays whole.
    for (int kind = 0; kind < int(cErrorCount); ++kind)
        if (pSettings->GetIgnorableErrors().Contains(TError(kind)))
            pFaults.Exclude(TError(kind));
    // The processed record comes back even when faults remain; callers decide by pFaults whether
    // to use it.
    return processor.GetOutput();
}
} // namespace

namespace TOwnAccountCheck
{
// Only the ignorable set is configured. Every other processor setting keeps the default of a new
// TSettingsAccountSettings.
std::shared_ptr<ISettingsAccountData> Check(const std::shared_ptr<ISettingsAccountData>& pAccount,
                                            TErrors pIgnored, TErrors& pFaults)
{
    auto settings = std::make_shared<TSettingsAccountSettings>();
    settings->SetIgnorableErrors(pIgnored);
    return Run(pAccount, settings, pFaults);
}

// The faults of this run are collected into a local and then dropped, so the caller learns only
// from the returned record what the step did.
std::shared_ptr<ISettingsAccountData>
EnsureOnlineBanking(const std::shared_ptr<ISettingsAccountData>& pAccount,
                    TOnlineBankingEnsurance pEnsurance, bool pAutoCorrectDebitType)
{
    // A contact at the account's bank may exist already (another account of the same user): it
    // is offered before a new one is made.
    std::shared_ptr<ISettingsAccountData> account = pAccount;
    // Only the wizard-style ensurance asks about an existing contact, and only when an account is
    // given that has no contact yet.
    if (pEnsurance == oeWizardUI && pAccount && !pAccount->GetHBCIContact())
        if (const auto existing = OfferExistingContact(*pAccount))
        {
            // The contact goes onto a fresh copy, so pAccount itself is left as it was. Type 1 is
            // the kind the settings dialog shows as PIN / TAN.
            auto withContact = std::make_shared<TDullSettingsaccountData>();
            withContact->AssignWithDBInfo(pAccount);
            withContact->SetHBCIContact(existing);
            withContact->SetHBCIType(1);
            account = withContact;
        }
    auto settings = std::make_shared<TSettingsAccountSettings>();
    settings->SetAutoCorrectAccountDataUI(true);
    settings->SetAutoCorrectDebitType(pAutoCorrectDebitType);
    settings->SetOnlineBankingEnsurance(pEnsurance);
    settings->SetSyncIfNeededUI(true);
    TErrors faults;
    return Run(account, settings, faults);
}

std::shared_ptr<IBACCustomer4> OfferExistingContact(const ISettingsAccountData& pAccount)
{
    const auto contacts = GetBankingOnline()->Contacts();
    // A missing contact list gives no offer. The loop then ends at once and none is returned.
    for (int i = 0; contacts && i < contacts->Count(); ++i)
    {
        const auto contact = contacts->Item(i);
        const QString bank = contact->BankCode();
        // Contacts with no bank code are skipped. A case-insensitive match of the code against
        // either the account's BLZ or its BIC counts as the same bank.
        if (bank.isEmpty() || (bank.compare(pAccount.GetBLZ(), Qt::CaseInsensitive) != 0 &&
                               bank.compare(pAccount.GetBIC(), Qt::CaseInsensitive) != 0))
            continue;
        const QString name = contact->GetProperty(QStringLiteral("Contact"));
        // The first custom button, using the existing contact, is the default answer of the
        // question.
        const TModalResult answer = TDialog::ShowTaskDialog(
            QStringLiteral("Für die Bankleitzahl %1 ist bereits der Kontakt \"%2\" "
                           "(Benutzerkennung %3) eingerichtet. Möchten Sie ihn für dieses Konto "
                           "verwenden?")
                .arg(bank, name, contact->UserID()),
            QStringLiteral("Vorhandener Online-Banking-Kontakt"), QApplication::applicationName(),
            diQuestion, {},
            {QStringLiteral("Vorhandenen Kontakt verwenden"),
             QStringLiteral("Neuen Kontakt anlegen")},
            {}, mrFirstCustomButton);
        if (answer == mrFirstCustomButton)
            return contact;
        // One question only: who wants a new contact is not asked about the next one.
        return nullptr;
    }
    return nullptr;
}

void DeleteContact(const std::shared_ptr<ISettingsAccountData>& pAccount)
{
    if (pAccount)
        DeleteBankContact(pAccount->GetHBCIContact());
}

void SynchronizeContact(const std::shared_ptr<ISettingsAccountData>& pAccount)
{
    if (pAccount && pAccount->GetHBCIContact())
        GetBankingOnline()->SynchronizeContact(pAccount->GetHBCIContact());
}

void RunContactsPanel()
{
    GetBankingOnline()->RunContactsCPL();
}

// Compares all bank contacts and returns the first that matches. Only the given user id is trimmed
// before the comparison; the contact's id is compared as it is.
std::shared_ptr<IBACCustomer4> FindClashingContact(const QString& pAccountName,
                                                   const QString& pBankCode, const QString& pBIC,
                                                   const QString& pUserID)
{
    const auto contacts = GetBankingOnline()->Contacts();
    for (int i = 0; i < contacts->Count(); ++i)
    {
        const auto contact = contacts->Item(i);
        const QString bank = contact->BankCode();
        const bool sameBank = bank.compare(pBankCode, Qt::CaseInsensitive) == 0 ||
                              bank.compare(pBIC, Qt::CaseInsensitive) == 0;
        // A clash needs all three conditions: same bank, same contact name, and a user id that
        // differs. A contact with the same id is the account's own and does not clash.
        if (sameBank &&
            contact->GetProperty(QStringLiteral("Contact"))
                    .compare(pAccountName, Qt::CaseInsensitive) == 0 &&
            contact->UserID().compare(pUserID.trimmed(), Qt::CaseInsensitive) != 0)
            return contact;
    }
    return nullptr;
}

void DeleteBankContact(std::shared_ptr<IBACCustomer4> pContact)
{
    if (pContact)
        GetBankingOnline()->DeleteContact(pContact);
}
} // namespace TOwnAccountCheck
