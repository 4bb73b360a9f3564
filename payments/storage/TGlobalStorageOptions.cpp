/*
 * Implements IStorageOptions by forwarding each call to one of two program singletons, keeping no
 * state of its own. The database path, writing the options, the current account name and the SEPA3
 * flag go to TGlobalOptions. The creditor identifier and the IBAN conversion flag come from
 * TCurrentAccount.
 */
#include "payments/storage/TGlobalStorageOptions.h"

#include "payments/records/TCurrentAccount.h"
#include "payments/records/TGlobalOptions.h"

QString TGlobalStorageOptions::GetDBPath() const
{
    return TGlobalOptions::GetInstance()->DBPath();
}

void TGlobalStorageOptions::SetDBPath(const QString& pDBPath)
{
    TGlobalOptions::GetInstance()->SetDBPath(pDBPath);
}

void TGlobalStorageOptions::WriteOptions()
{
    TGlobalOptions::GetInstance()->WriteOptions();
}

QString TGlobalStorageOptions::GetKontoAktuell() const
{
    return TGlobalOptions::GetInstance()->KontoAktuell();
}

bool TGlobalStorageOptions::GetSEPA3Enabled() const
{
    return TGlobalOptions::GetInstance()->SEPA3Enabled();
}

QString TGlobalStorageOptions::GetCurrentCreditorID() const
{
    return TCurrentAccount::GetInstance()->GetCreditorID();
}

bool TGlobalStorageOptions::GetCurrentConvertToIBAN() const
{
    return TCurrentAccount::GetInstance()->GetConvertToIBAN();
}
