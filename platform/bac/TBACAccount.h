/*
 * Holds one account's bank data as plain text fields with setters, plus a map from each business
 * transaction to the version the bank allows. The getters are read by the JSON writer of the
 * contact file, and the setters by its reader. BankCode and AllowedTransaction are the only
 * members with logic, and they live in the source file. The link back to the owning contact is
 * weak, so Contact() returns nothing once that contact is gone.
 */
#pragma once

#include "platform/bac/IBACAccount1.h"

#include <QMap>

// The banking layer's account object (created through CoBACAccount, or kept by a contact).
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
    QString AccountNumber() const override { return fAccountNumber; }
    void SetAccountNumber(const QString& pAccountNumber) override
    {
        fAccountNumber = pAccountNumber;
    }
    QString SubAccountNumber() const override { return fSubAccountNumber; }
    QString CountryCode() const override { return fCountryCode; }
    QString CustomerID() const override { return fCustomerID; }
    QString Currency() const override { return fCurrency; }
    QString AcctName() const override { return fAcctName; }
    bool IsSepa() const override { return fIsSepa; }
    std::shared_ptr<IBACCustomer4> Contact() const override { return fContact.lock(); }
    void SetContact(const std::shared_ptr<IBACCustomer4>& pContact) override
    {
        fContact = pContact;
    }
    std::shared_ptr<IBACSegment3> AllowedTransaction(const QString& pSegmentType,
                                                     int pReserved) const override;

    void SetSubAccountNumber(const QString& pValue) { fSubAccountNumber = pValue; }
    void SetCountryCode(const QString& pValue) { fCountryCode = pValue; }
    void SetCustomerID(const QString& pValue) { fCustomerID = pValue; }
    void SetCurrency(const QString& pValue) { fCurrency = pValue; }
    void SetAcctName(const QString& pValue) { fAcctName = pValue; }
    void SetIsSepa(bool pValue) { fIsSepa = pValue; }
    // Business transaction -> version, as the bank's user parameter data allow them.
    const QMap<QString, int>& AllowedTransactions() const { return fAllowed; }
    void SetAllowedTransactions(const QMap<QString, int>& pAllowed) { fAllowed = pAllowed; }

private:
    QString fIBAN;
    QString fBIC;
    // When this is empty, BankCode() derives the code from a German IBAN instead.
    QString fBankCode;
    QString fName1;
    QString fName2;
    QString fAccountNumber;
    QString fSubAccountNumber;
    // Default kept when the stored country code is empty.
    QString fCountryCode = QStringLiteral("280");
    QString fCustomerID;
    // Default kept when the stored currency is empty.
    QString fCurrency = QStringLiteral("EUR");
    QString fAcctName;
    // False for a new account. When read from the contact file without a "sepa" key, it becomes
    // true if the account has an IBAN.
    bool fIsSepa = false;
    // Weak: the contact keeps its accounts.
    std::weak_ptr<IBACCustomer4> fContact;
    // AllowedTransaction looks keys up in upper case. SetAllowedTransactions does not uppercase
    // them itself.
    QMap<QString, int> fAllowed;
};
