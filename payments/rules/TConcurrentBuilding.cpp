#include "payments/rules/TConcurrentBuilding.h"

#include "payments/records/ESelectAccountDBException.h"
#include "payments/records/TBaseData.h"
#include "payments/records/TCurrentAccount.h"
#include "payments/records/TGlobalOptions.h"
#include "payments/rules/IBankingBridge.h"
#include "payments/rules/TBankData.h"

bool TConcurrentBuilding::Prepare()
{
    // Asking for the options once also settles the one change that asking makes to them.
    TGlobalOptions::GetInstance();
    GetBankingBridge();
    TBaseData::BuildCountryTable();
    TBankData::WaitForBankList();
    try
    {
        // The account remembers its validity when first asked; asked here, a worker only reads
        // it.
        const std::shared_ptr<ISettingsAccountData> account = TCurrentAccount::GetInstance();
        account->GetIsValidDTA();
        account->GetIsValidSEPA();
    }
    catch (const ESelectAccountDBException&)
    {
        return false;
    }
    return true;
}
