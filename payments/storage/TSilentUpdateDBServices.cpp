/*
 * Fills the schema updater's callbacks for runs with no user to ask. Names pass through unchanged,
 * the IBAN comes from a fixed rule, a sample account row is written with fixed values, and errors
 * and dropped layouts go to the message log.
 */
#include "payments/storage/TSilentUpdateDBServices.h"

#include "core/log/TCommonMessageManager.h"
#include "payments/records/TDullSettingsaccountData.h"
#include "payments/storage/TStorageDB.h"
#include "platform/bac/bankinfo/TIbanRules.h"

#include <QVariant>

QString TSilentUpdateDBServices::NormaliseAccountHolderName(const QString& pName, bool)
{
    // The second argument is ignored, and the name always comes back as given.
    return pName;
}

bool TSilentUpdateDBServices::DeriveIBANAndBIC(const QString& pAccountNumber,
                                               const QString& pBankCode, QString& pIBAN,
                                               QString& pBIC)
{
    // The BIC needs the bank directory, which lies above this layer.
    pIBAN = TIbanRules::GenerateGermanIBAN(pBankCode.trimmed(), pAccountNumber.trimmed());
    // The BIC is always left empty here, so callers get only an IBAN.
    pBIC.clear();
    // True only when the rule produced an IBAN.
    return !pIBAN.isEmpty();
}

void TSilentUpdateDBServices::InsertSampleAccount(const QSqlDatabase& pDatabase)
{
    // Every other setting is an own account's default (export file names and folder, log path),
    // so that a user who skips the first-start wizard can still export.
    auto account = std::make_shared<TDullSettingsaccountData>();
    // Fixed values only; the account is a sample for the user to replace.
    account->SetName(QStringLiteral("Remitra"));
    account->SetIBAN(QStringLiteral("DE00100000000000123456"));
    account->SetBIC(QStringLiteral("INVALIDEBIC"));
    account->SetKTO(QStringLiteral("123456"));
    account->SetBLZ(QStringLiteral("99999999"));
    // Written on the given connection with the id fixed at 1, not the next free one, so it can run
    // while the database is still being updated.
    TStorageDB::InsertAccountOn(pDatabase, account, 1);
}

bool TSilentUpdateDBServices::ConvertImportLayout(const QSqlDatabase&, const QSqlRecord& pLayout,
                                                  const TUpdateDBOptions&)
{
    // The log line names the layout's "dateipfad" value, and false tells the updater nothing was
    // converted.
    TCommonMessageManager::WriteWarning(
        QStringLiteral("TUpdateDB.UpgradeToVersion9: no import conversion installed, layout "
                       "dropped: ") +
        pLayout.value(QStringLiteral("dateipfad")).toString());
    return false;
}

void TSilentUpdateDBServices::ShowError(const QString& pTitle, const QString& pText)
{
    TCommonMessageManager::WriteError(pTitle + QStringLiteral(": ") + pText);
}

// The progress calls do nothing, so they may come in any order or not at all.
void TSilentUpdateDBServices::BeginProgress(const QString&, int) {}

void TSilentUpdateDBServices::StepProgress() {}

void TSilentUpdateDBServices::EndProgress() {}
