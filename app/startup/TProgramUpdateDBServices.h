#pragma once

#include "payments/storage/TSilentUpdateDBServices.h"

#include <memory>
#include <vector>

class TProgressDialog;

// The schema updater's services in the program: holder names by the record rules, IBAN and BIC
// from the bank directory, former import layouts turned into stored import settings, errors in a
// dialog and the progress of a long update in the progress window. The sample account is the
// silent one.
class TProgramUpdateDBServices : public TSilentUpdateDBServices
{
public:
    TProgramUpdateDBServices();
    ~TProgramUpdateDBServices() override;

    QString NormaliseAccountHolderName(const QString& pName, bool pSEPA) override;
    bool DeriveIBANAndBIC(const QString& pAccountNumber, const QString& pBankCode, QString& pIBAN,
                          QString& pBIC) override;
    bool ConvertImportLayout(const QSqlDatabase& pDatabase, const QSqlRecord& pLayout,
                             const TUpdateDBOptions& pOptions) override;
    void ShowError(const QString& pTitle, const QString& pText) override;
    void BeginProgress(const QString& pCaption, int pMaximum) override;
    void StepProgress() override;
    void EndProgress() override;

private:
    // The step that removes duplicate mandates shows its own progress inside the update's.
    std::vector<std::unique_ptr<TProgressDialog>> fProgress;
};
