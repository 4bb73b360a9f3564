#pragma once

#include "core/rtl/Currency.h"

#include <QByteArray>
#include <QDate>
#include <QString>

#include <memory>

class IBACAccount1;

// One order (transaction) of a SEPA message. It stays part of its message: what is set here is
// what the message writes.
class IBACSepaOrder
{
public:
    virtual ~IBACSepaOrder() = default;

    // The counter-party: creditor of a transfer, debtor of a debit. Setting copies IBAN, BIC
    // and the name lines; reading gives a new account object with the order's values.
    virtual std::shared_ptr<IBACAccount1> OtherAccount() const = 0;
    virtual void SetOtherAccount(const std::shared_ptr<IBACAccount1>& pAccount) = 0;
    virtual Currency Amount() const = 0;
    virtual void SetAmount(Currency pAmount) = 0;
    virtual QString CurrencyCode() const = 0;
    virtual void SetCurrencyCode(const QString& pCode) = 0;
    // The unstructured remittance text.
    virtual QString Purpose() const = 0;
    virtual void SetPurpose(const QString& pPurpose) = 0;
    // Values by element path below the transaction element ("/PmtId/EndToEndId"); a path the
    // version does not define reads as empty and is not set.
    virtual QString GetValue(const QString& pPath) const = 0;
    virtual void SetValue(const QString& pPath, const QString& pValue) = 0;
    // What a file sets for every order, without a path: "/PmtId/EndToEndId", and of a direct
    // debit "/DrctDbtTx/MndtRltdInf/MndtId" and "DtOfSgntr" (a transfer ignores them). A date
    // the schema cannot hold raises as it does when set as text.
    virtual void SetEndToEndId(const QString& pId) = 0;
    virtual void SetMandate(const QString& pReference, const QDate& pSignatureDate) = 0;
    // The order's transaction element alone, on one line.
    virtual QString XML() const = 0;
    // The same as UTF-8, as a file takes it: a streamed file writes one for every booking.
    virtual QByteArray XMLUtf8() const { return XML().toUtf8(); }
};
