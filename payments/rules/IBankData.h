#pragma once

#include <QString>

#include <memory>

class IBankInfoOnline;

// The bank directory: German banks by bank code, BIC and card number, the BIC of an IBAN, the
// IBAN of a German account, and the IBAN check. Lookups never raise for a bank they cannot find:
// they give the empty entry, an empty text or false.
class IBankData
{
public:
    virtual ~IBankData() = default;

    // Makes the directory's in-memory bank list from the bank XML (GetXMLBankInformation).
    virtual void LoadBankDataFromXML(const QString& pXML) = 0;
    // The banking component's whole bank list as XML: a BANKS element with one BANK per bank.
    virtual QString GetXMLBankInformation() = 0;
    virtual std::shared_ptr<IBankInfoOnline> GetInfomationForBLZ(const QString& pBLZ) = 0;
    virtual std::shared_ptr<IBankInfoOnline> GetInfomationForBIC(const QString& pBIC) = 0;
    // The BIC for a bank code or a German IBAN (blanks allowed); empty when there is none.
    virtual QString FindBIC(const QString& pIBAN_BLZ) = 0;
    // The IBAN of an account; the account number is padded with leading zeros to 10 digits.
    // Empty when the component cannot make one.
    virtual QString GenerateIBAN(const QString& pCountryCode, const QString& pValue1_BLZ,
                                 const QString& pValue2_KTO, const QString& pValue3,
                                 const QString& pValue4) = 0;
    virtual bool IsIBANValid(const QString& pIBAN) = 0;
    // Bank code, BIC and bank name of a card's short bank number; false (and empty outputs) when
    // no bank has it.
    virtual bool GetBankDataForPAN(const QString& pPAN, QString& pBLZ, QString& pBIC,
                                   QString& pBankName) = 0;
};
