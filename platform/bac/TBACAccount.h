#pragma once

#include "platform/bac/IBACAccount1.h"

// The banking layer's account object (created through CoBACAccount).
class TBACAccount : public IBACAccount1
{
public:
    QString IBAN() const override { return fIBAN; }
    void SetIBAN(const QString& pIBAN) override { fIBAN = pIBAN; }
    QString BIC() const override { return fBIC; }
    void SetBIC(const QString& pBIC) override { fBIC = pBIC; }
    QString BankCode() const override;
    void SetBankCode(const QString& pBankCode) override { fBankCode = pBankCode; }
    QString Name1() const override { return fName1; }
    void SetName1(const QString& pName) override { fName1 = pName; }
    QString Name2() const override { return fName2; }
    void SetName2(const QString& pName) override { fName2 = pName; }

private:
    QString fIBAN;
    QString fBIC;
    QString fBankCode;
    QString fName1;
    QString fName2;
};
