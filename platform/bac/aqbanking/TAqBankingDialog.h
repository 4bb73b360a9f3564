#pragma once

#include "platform/bac/IBACDialog.h"

#include <memory>

class TBACContact;

// A dialogue with a real bank through AqBanking: each executed segment becomes AqBanking's
// commands (the orders of a SEPA message, or a balance query), sent in one FinTS dialogue of
// AqBanking's; the bank's return codes come back as the component's answer.
class TAqBankingDialog : public IBACDialog
{
public:
    TAqBankingDialog(std::shared_ptr<TBACContact> pContact, QString pPIN);
    ~TAqBankingDialog() override;

    int State() const override { return fState; }
    QString HBCIResult() const override { return fHBCIResult; }
    int ResultCode() const override { return fResultCode; }
    std::shared_ptr<IBACMessage2> BeginDialog(int pReserved, const QString& pID,
                                              int pReserved2) override;
    std::shared_ptr<IBACMessage2> ExecuteSegment(const std::shared_ptr<IBACSegment3>& pSegment) override;
    std::shared_ptr<IBACMessage2> EndDialog() override;

private:
    std::shared_ptr<TBACContact> fContact;
    QString fPIN;
    int fState;
    int fResultCode = 0;
    QString fHBCIResult;
};
