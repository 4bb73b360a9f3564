/*
 * Makes the own account that an imported file's creditor account names the current one, creating
 * or changing a stored account when needed. SetImportAccount first looks for a stored account with
 * the file's IBAN, then one with its account number and bank code. Among several matches it
 * prefers one that collects the file's kind of debits. It switches debits on when the chosen
 * account has none, or stores a new account built from the file. It then hands the account's name
 * to SwitchAccount, which must run last so that the current account and its mandates are built
 * again for that name.
 */
#include "files/import/TImportAccountSwitch.h"

#include "core/errors/Exceptions.h"
#include "core/log/TMessageManager.h"
#include "files/import/EImportException.h"
#include "payments/records/IDullSettingsAccountData.h"
#include "payments/records/TCurrentAccount.h"
#include "payments/records/TDullSettingsaccountData.h"
#include "payments/records/TGlobalOptions.h"
#include "payments/rules/TMandateManager.h"
#include "payments/storage/TStorageDB.h"

namespace
{
const QString& AddressPlaceholder()
{
    // A function-local static builds the text once, on first use, and every caller gets the same
    // instance.
    static const QString text = QStringLiteral("BITTE ADRESSE EINTRAGEN");
    return text;
}

bool HasDebits(TDebitType pDebitType)
{
    return pDebitType != cNoDebitType;
}

bool IsDTADebit(TDebitType pDebitType)
{
    return pDebitType == 0 || pDebitType == 1;
}

bool SameText(const QString& pLeft, const QString& pRight)
{
    return pLeft.compare(pRight, Qt::CaseInsensitive) == 0;
}

// An own account is the file's account by IBAN, or by account number and bank code; empty values
// never match, so two accounts without IBAN are not the same one.
bool MatchesByIBAN(const ISettingsAccountData& pStored, const ICreditorAccountData& pFile)
{
    // Case-insensitive, so an IBAN stored in lower case still matches the file's.
    return !pFile.GetIBAN().isEmpty() && SameText(pStored.GetIBAN(), pFile.GetIBAN());
}

bool MatchesByNumber(const ISettingsAccountData& pStored, const ICreditorAccountData& pFile)
{
    return !pFile.GetKTO().isEmpty() && !pFile.GetBLZ().isEmpty() &&
           SameText(pStored.GetKTO(), pFile.GetKTO()) && SameText(pStored.GetBLZ(), pFile.GetBLZ());
}
} // namespace

void TImportAccountSwitch::SwitchAccount(const QString& pAccountName)
{
    // The option is set before the singletons are destroyed, so that they are rebuilt for the new
    // account name the next time they are requested.
    TGlobalOptions::GetInstance()->SetKontoAktuell(pAccountName);
    TCurrentAccount::DestroyInstance();
    TMandateManager::DestroyInstance();
}

void TImportAccountSwitch::SetImportAccount(const std::shared_ptr<ICreditorAccountData>& pAccount)
{
    // A null account leaves the current account and storage unchanged.
    if (!pAccount)
        return;
    const std::shared_ptr<ISettingsAccountData> current = TCurrentAccount::GetInstance();
    // Nothing changes when the current account already has the file's IBAN and debit type. Unlike
    // MatchesByIBAN, this comparison also treats two empty IBANs as equal.
    if (SameText(current->GetIBAN(), pAccount->GetIBAN()) &&
        current->GetDebitType() == pAccount->GetDebitType())
        return;
    TMessageManager::Write(QStringLiteral("Set Import Accout for %1 %2 %3")
                               .arg(pAccount->GetIBAN(), pAccount->GetBIC(), pAccount->GetName()),
                           mlDebug);

    TStorageDB* storage = TStorageDB::GetInstance();
    const QList<std::shared_ptr<ISettingsAccountData>> accounts = storage->SelectAccounts();
    std::shared_ptr<ISettingsAccountData> found;
    for (const auto& account : accounts)
        if (MatchesByIBAN(*account, *pAccount))
        {
            found = account;
            break;
        }
    // The account-number search runs only when no stored account matched by IBAN, so an IBAN match
    // always wins.
    if (!found)
        for (const auto& account : accounts)
            if (MatchesByNumber(*account, *pAccount))
            {
                found = account;
                break;
            }
    TMessageManager::Write(QStringLiteral("Found accout: %1").arg(found ? -1 : 0), mlDebug);

    const TDebitType fileDebitType = pAccount->GetDebitType();
    QString accountName;
    if (found)
    {
        std::shared_ptr<ISettingsAccountData> taken = found;
        // The search runs only when the file carries debits, the first match collects a different
        // kind and there is more than one stored account. If no matching account has debits, the
        // first match is kept.
        if (HasDebits(fileDebitType) && found->GetDebitType() != fileDebitType &&
            accounts.size() > 1)
        {
            // Of the own accounts for the file's account, the one that collects the file's kind of
            // debits, else the one with the highest kind.
            int highest = -1;
            for (const auto& account : accounts)
            {
                if (!HasDebits(account->GetDebitType()) ||
                    !(MatchesByIBAN(*account, *pAccount) || MatchesByNumber(*account, *pAccount)))
                    continue;
                if (account->GetDebitType() == fileDebitType)
                {
                    taken = account;
                    break;
                }
                // For example, if matching accounts have types 1 and 3 and the file has type 2,
                // the loop keeps the account with type 3. An account with type 2 would end the
                // loop at once.
                if (int(account->GetDebitType()) > highest)
                {
                    highest = account->GetDebitType();
                    taken = account;
                }
            }
        }
        if (HasDebits(fileDebitType) && !HasDebits(taken->GetDebitType()))
        {
            // This check comes before any write, so the exception leaves storage untouched.
            if (taken->GetConvertToIBAN() && IsDTADebit(fileDebitType))
                throw EImportOfDTADebitsIntoSEPAAccountWithDebitsDisabledException(
                    QStringLiteral("Cannot import DTA debits into SEPA account with debits "
                                   "disabled: ") +
                    taken->GetAccountName());
            // The account is read again by name because only the stored dull-settings object
            // offers the setters used below.
            auto settable = std::dynamic_pointer_cast<IDullSettingsAccountData>(
                storage->SelectAccountByName(taken->GetAccountName()));
            if (!settable)
                throw EQuorException(QStringLiteral("The ISettingsAccountData returned by "
                                                    "SelectAccountByName has to be "
                                                    "TDullSettingsAccountData"));
            settable->SetDebitType(fileDebitType);
            // The account is set to convert to IBAN exactly when the file's debits do not count as
            // DTA debits.
            settable->SetConvertToIBAN(!IsDTADebit(fileDebitType));
            if (IsSEPADebitType(fileDebitType))
            {
                settable->SetCreditorID(pAccount->GetCreditorID());
                settable->SetCreditorAddress(AddressPlaceholder());
            }
            // The change is written back before the switch, so the rebuilt current account reads
            // the enabled debits.
            storage->UpdateAccount(settable);
        }
        accountName = taken->GetAccountName();
    }
    else
    {
        // With no match, the new account copies the file's creditor data and takes the file's
        // account name as its own name.
        auto created = std::make_shared<TDullSettingsaccountData>();
        created->AssignCreditorAccount(pAccount);
        created->SetAccountName(pAccount->GetName());
        created->SetConvertToIBAN(!IsDTADebit(fileDebitType));
        // The placeholder address is set only when the copied data brought a creditor ID.
        if (!created->GetCreditorID().isEmpty())
            created->SetCreditorAddress(AddressPlaceholder());
        storage->InsertAccount(created);
        accountName = created->GetAccountName();
    }
    SwitchAccount(accountName);
}
