#pragma once

#include "payments/storage/IUpdateDBServices.h"

// The schema updater's services where nobody can be asked: names stay as they are, a German IBAN
// comes by the standard rule without BIC, the sample own account gets an own account's defaults,
// legacy import layouts are dropped with a log line, errors and progress go to the log only. The
// program's interactive services derive from it and replace what needs the layers above.
class TSilentUpdateDBServices : public IUpdateDBServices
{
public:
    QString NormaliseAccountHolderName(const QString& pName, bool pSEPA) override;
    bool DeriveIBANAndBIC(const QString& pAccountNumber, const QString& pBankCode, QString& pIBAN,
                          QString& pBIC) override;
    void InsertSampleAccount(const QSqlDatabase& pDatabase) override;
    bool ConvertImportLayout(const QSqlDatabase& pDatabase, const QSqlRecord& pLayout,
                             const TUpdateDBOptions& pOptions) override;
    void ShowError(const QString& pTitle, const QString& pText) override;
    void BeginProgress(const QString& pCaption, int pMaximum) override;
    void StepProgress() override;
    void EndProgress() override;
};
