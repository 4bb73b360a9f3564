#pragma once

#include <QString>

#include <memory>

// The bank functions of the banking bridge that the payment records call: bank code and account
// number out of a German IBAN, the BIC check for an IBAN, and bank names. The bridge lives in a
// library above this one, so the program installs its implementation at start-up.
class IBankingBridge
{
public:
    virtual ~IBankingBridge() = default;

    // Characters 5 to 12 of an IBAN that starts with "DE" (any case); empty for other countries.
    virtual QString GenerateBLZ(const QString& pIBAN) = 0;
    // Characters 13 to 22 of a German IBAN without leading zeros; empty for other countries.
    virtual QString GenerateKTO(const QString& pIBAN) = 0;
    // True when pBIC is the BIC of the IBAN's bank. When the directory knows another BIC for it,
    // pBIC is replaced by that one and the result is false; when it knows none pBIC stays.
    virtual bool EnsureBICforIBAN(const QString& pIBAN, QString& pBIC) = 0;
    // The name of the bank with this bank code, else with this BIC; empty when unknown.
    virtual QString getBankName(const QString& pBicOrBlz) = 0;
    // True when the directory knows a bank whose BIC is pBIC or starts with it.
    virtual bool IsKnownBIC(const QString& pBIC) = 0;
};

// The bridge installed by the program. Until one is installed the records get no answers: no
// bank code, account number or bank name is derived and no BIC is confirmed, so they report the
// faults that follow from that.
std::shared_ptr<IBankingBridge> GetBankingBridge();
// Installs the bridge; an empty pointer goes back to the bridge without answers.
void SetBankingBridge(std::shared_ptr<IBankingBridge> pBridge);
