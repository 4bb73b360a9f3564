#pragma once

#include <QString>

// An account object of the banking component: the counter-party of an order or the ordering
// account of a SEPA message. Holds texts only; checking them is the callers' business.
class IBACAccount1
{
public:
    virtual ~IBACAccount1() = default;

    virtual QString IBAN() const = 0;
    virtual void SetIBAN(const QString& pIBAN) = 0;
    virtual QString BIC() const = 0;
    virtual void SetBIC(const QString& pBIC) = 0;
    // The German bank code: as set, else the one inside a German IBAN, else empty.
    virtual QString BankCode() const = 0;
    virtual void SetBankCode(const QString& pBankCode) = 0;
    // First and second name line of the holder.
    virtual QString Name1() const = 0;
    virtual void SetName1(const QString& pName) = 0;
    virtual QString Name2() const = 0;
    virtual void SetName2(const QString& pName) = 0;
};
