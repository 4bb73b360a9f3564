/*
 * Supplies the payment-file importer's shared helpers. The execution date starts as the record
 * clock's today. Account naming checks every stored own account's name, ignoring case. Switching
 * to the file's ordering account hands it to the import host before that account's defaults are
 * applied.
 */
#include "files/import/TTransactionFileImporter.h"

#include "core/rtl/DateTime.h"
#include "files/import/IImportHost.h"
#include "files/import/IImportSettings.h"
#include "payments/records/ISettingsAccountData.h"
#include "payments/records/TRecordClock.h"
#include "payments/storage/TStorageDB.h"

TTransactionFileImporter::TTransactionFileImporter(std::shared_ptr<IImportSettings> pImportSettings)
    : TFileImporter(std::move(pImportSettings)), fExecutionDate(Today())
{}

QDate TTransactionFileImporter::Today()
{
    return DateTimeToQDate(TRecordClock::Today());
}

QString TTransactionFileImporter::UniqueAccountName(const QString& pName)
{
    QStringList taken;
    for (const auto& account : TStorageDB::GetInstance()->SelectAccounts())
        taken.append(account->GetAccountName().toUpper());
    QString name = pName;
    // Each try prefixes the original pName, not the last try. With "Main" and "1 - MAIN" stored,
    // "Main" is taken, then "1 - Main" is taken (compared upper-case), so "2 - Main" is returned.
    for (int number = 1; taken.contains(name.toUpper()); ++number)
        name = QStringLiteral("%1 - %2").arg(number).arg(pName);
    return name;
}

void TTransactionFileImporter::SwitchToInitiatorAccount()
{
    TImportHost::Get()->SetImportAccount(fInitiatorAccount);
    // This runs after the host holds fInitiatorAccount, so the defaults applied are those of the
    // new account.
    ApplyAccountDefaults();
}
