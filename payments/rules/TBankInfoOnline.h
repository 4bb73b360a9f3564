/*
 * Declares a bank directory entry holding ten strings. Most IBankInfoOnline getters return a field
 * unchanged; only the two Required checks and ToString compute anything. No member changes a field
 * after construction.
 */
#pragma once

#include "payments/rules/IBankInfoOnline.h"

#include <QString>

// A bank directory entry whose values are fixed when it is made.
class TBankInfoOnline : public IBankInfoOnline
{
public:
    // The empty entry of a bank the directory does not know.
    TBankInfoOnline() = default;
    // Copies each value as given, placeholders included. The parameters come in a different order
    // from the field declarations below, so callers must follow this parameter order.
    TBankInfoOnline(const QString& pBLZ, const QString& pBIC, const QString& pName,
                    const QString& pHBCI_IP, const QString& pHBCI_Ver, const QString& pHBCI_ID,
                    const QString& pPTAN_URL, const QString& pPTAN_Ver, const QString& pPTAN_Usr,
                    const QString& pPTAN_ID);

    QString BLZ() const override { return fBlz; }
    QString BIC() const override { return fBIC; }
    QString HBCI_ID() const override { return fHBCI_Id; }
    QString HBCI_IP() const override { return fHBCI_IP; }
    QString HBCI_Ver() const override { return fHBCI_Ver; }
    QString Name() const override { return fName; }
    QString PTAN_ID() const override { return fPTAN_Id; }
    QString PTAN_URL() const override { return fPTAN_URL; }
    QString PTAN_Usr() const override { return fPTAN_Usr; }
    QString PTAN_Ver() const override { return fPTAN_Ver; }
    // True only when the field holds a real value, neither empty nor the bank lists' placeholder;
    // PTan_ID_Required applies the same test to fPTAN_Id.
    bool PTan_Usr_Required() const override;
    bool PTan_ID_Required() const override;
    QString ToString() const override;

private:
    // Every field is empty on an entry made by the default constructor, which is how an unknown
    // bank is represented.
    QString fBlz;
    QString fBIC;
    QString fName;
    QString fHBCI_Id;
    QString fHBCI_IP;
    QString fHBCI_Ver;
    QString fPTAN_Id;
    QString fPTAN_URL;
    QString fPTAN_Usr;
    QString fPTAN_Ver;
};
