#pragma once

#include "payments/rules/IBankingBridge.h"

#include <QString>

#include <memory>

// The program's door to the banking component. So far it offers the bank functions that the
// payment records and the data module call, answered from the bank directory; the program
// installs the shared instance as the payments library's banking bridge.
class TBankingOnline : public IBankingBridge
{
public:
    TBankingOnline() = default;
    ~TBankingOnline() override = default;

    QString GenerateBLZ(const QString& pIBAN) override;
    QString GenerateKTO(const QString& pIBAN) override;
    bool EnsureBICforIBAN(const QString& pIBAN, QString& pBIC) override;
    QString getBankName(const QString& pBicOrBlz) override;
    bool IsKnownBIC(const QString& pBIC) override;
};

// The shared instance, made on first call and kept until the end of the program.
std::shared_ptr<TBankingOnline> GetBankingOnline();
