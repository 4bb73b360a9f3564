#pragma once

#include <QString>

#include <memory>

class IBACCustomer4;
class IBACSegment3;

// An account object of the banking component: the counter-party of an order, the ordering
// account of a SEPA message, or one account of an online-banking contact. Holds texts only;
// checking them is the callers' business.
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

    virtual QString AccountNumber() const = 0;
    virtual void SetAccountNumber(const QString& pAccountNumber) = 0;
    virtual QString SubAccountNumber() const = 0;
    // "280" for Germany unless set otherwise.
    virtual QString CountryCode() const = 0;
    virtual QString CustomerID() const = 0;
    // "EUR" unless set otherwise.
    virtual QString Currency() const = 0;
    // The bank's name of the account ("Girokonto").
    virtual QString AcctName() const = 0;
    virtual bool IsSepa() const = 0;
    // The contact the account belongs to; none for a free account object.
    virtual std::shared_ptr<IBACCustomer4> Contact() const = 0;
    virtual void SetContact(const std::shared_ptr<IBACCustomer4>& pContact) = 0;
    // The user parameter segment by which the bank allows this business transaction on the
    // account; none when the bank named no such permission. pReserved is always 0.
    virtual std::shared_ptr<IBACSegment3> AllowedTransaction(const QString& pSegmentType,
                                                             int pReserved) const = 0;
};
