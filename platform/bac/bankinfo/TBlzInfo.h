#pragma once

#include "platform/bac/bankinfo/IBACBankInfo.h"

#include <QString>

#include <memory>

class TBankDirectory;
class TXPathDocument;
struct TBankRecord;

// The bank-information object over our bank directory. Lookups by bank code, BIC and card number
// that the program asks for are answered from the directory's hash indexes; any other XPath is
// evaluated on the whole list, parsed once on first need. Like every component object it is used
// on one thread; the directory below it may be shared.
class TBlzInfo : public IBACBankInfo
{
public:
    explicit TBlzInfo(std::shared_ptr<const TBankDirectory> pDirectory);
    ~TBlzInfo() override;

    QString GetBankInfoXML(const QString& pBLZ) override;
    QString QueryBanksXML(const QString& pXPath) override;
    QString GetXPathText(const QString& pXML, const QString& pXPath) override;
    QString CreateIBAN(const QString& pCountryCode, const QString& pBankCode,
                       const QString& pAccountNo, const QString& pValue3,
                       const QString& pValue4) override;
    QString GetBIC(const QString& pIBAN_BLZ) override;
    bool IsValidIBAN(const QString& pIBAN) override;
    std::shared_ptr<const TBankDirectory> Directory() const override { return fDirectory; }

    static void AppendBankXML(QString& pOut, const TBankRecord& pBank);

private:
    bool TryIndexedQuery(const QString& pXPath, QString& pResult) const;
    QString WholeListXML();

    std::shared_ptr<const TBankDirectory> fDirectory;
    QString fWholeList;                                 // "<BANKS>...</BANKS>", made on first need
    std::unique_ptr<TXPathDocument> fWholeListDocument; // parsed on the first general XPath
};
