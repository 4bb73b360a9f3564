#pragma once

#include <QString>

#include <memory>

class IBACBankParameterData;

// An online-banking contact of the banking component: the access data of one user at one bank.
class IBACCustomer4
{
public:
    virtual ~IBACCustomer4() = default;

    virtual QString UserID() const = 0;
    virtual QString BankCode() const = 0;
    // The parameter data the bank sent this contact.
    virtual std::shared_ptr<IBACBankParameterData> BankParameterData() const = 0;
};
