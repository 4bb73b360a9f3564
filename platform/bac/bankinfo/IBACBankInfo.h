#pragma once

#include <QString>

#include <memory>

class TBankDirectory;

// The banking component's bank information: German banks by bank code, BIC and card number as
// XML, queries on that XML, and the IBAN rules. The bank XML is made of BANK elements with the
// children BLZ, BIC, NAME, CITY, PAN, CHECKMETHOD, SUCCESSOR, HBCI (IP, VER, ID) and PTAN (URL,
// VER, USR, ID). Failures raise EOleException (EOleSysError when the component cannot work).
class IBACBankInfo
{
public:
    virtual ~IBACBankInfo() = default;

    // The BANK element of a bank code; empty when the directory does not know the code.
    virtual QString GetBankInfoXML(const QString& pBLZ) = 0;
    // The nodes that an XPath selects in the whole bank list, inside one enclosing element
    // "<BAC>...</BAC>"; "/*" gives the list itself ("<BANKS>" with every bank). Empty when
    // nothing is selected, so that an empty answer always means "no bank".
    virtual QString QueryBanksXML(const QString& pXPath) = 0;
    // The XPath string value of an expression inside the given XML; empty for an empty XML.
    virtual QString GetXPathText(const QString& pXML, const QString& pXPath) = 0;
    // An IBAN from country code, bank code and account number; the two further values are for
    // countries whose BBAN has more parts. Only German IBANs are made; empty otherwise and for a
    // bank code or account number that cannot form one.
    virtual QString CreateIBAN(const QString& pCountryCode, const QString& pBankCode,
                               const QString& pAccountNo, const QString& pValue3,
                               const QString& pValue4) = 0;
    // The BIC for a bank code or a German IBAN (blanks allowed); empty when there is none.
    virtual QString GetBIC(const QString& pIBAN_BLZ) = 0;
    // True for a valid IBAN in electronic form (no blanks, upper case).
    virtual bool IsValidIBAN(const QString& pIBAN) = 0;
    // The directory the answers come from, when the object holds one in memory: a caller that
    // needs every bank reads its records instead of the whole list as XML. Null otherwise.
    virtual std::shared_ptr<const TBankDirectory> Directory() const { return nullptr; }
};
