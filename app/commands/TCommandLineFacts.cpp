/*
 * Answers the command checks' questions through lambdas that ask the storage and current-account
 * singletons at each call. This way each answer comes from the data as it is when the check runs.
 */
#include "app/commands/TCommandLineFacts.h"

#include "payments/records/ISettingsAccountData.h"
#include "payments/records/TCurrentAccount.h"
#include "payments/storage/TStorageDB.h"

TCommandLineFacts TCommandLineFacts::FromDatabase()
{
    TCommandLineFacts facts;
    facts.AccountExists = [](const QString& pName) {
        // Scans every stored account on each call, matching names without regard to case, so
        // "main" finds "Main".
        for (const auto& account : TStorageDB::GetInstance()->SelectAccounts())
            if (account->GetAccountName().compare(pName, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    facts.CurrentAccountConvertsToIBAN = [] {
        return TCurrentAccount::GetInstance()->GetConvertToIBAN();
    };
    facts.ExportFileName = [] { return TCurrentAccount::GetInstance()->GetExportFileName(); };
    facts.ExportFileNameDTA = [] { return TCurrentAccount::GetInstance()->GetExportFileNameDTA(); };
    return facts;
}
