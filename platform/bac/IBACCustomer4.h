#pragma once

#include <QString>

#include <memory>

class IBACBankParameterData;
class IBACDialog;

// An online-banking contact of the banking component: the access data of one user at one bank.
// Its settings are text properties read and written by name ("Contact", "UserID",
// "SecurityMediaType", "NeedSynchronisation", ...); a PIN is never one of them.
class IBACCustomer4
{
public:
    virtual ~IBACCustomer4() = default;

    virtual QString UserID() const = 0;
    virtual QString BankCode() const = 0;
    // The parameter data the bank sent this contact.
    virtual std::shared_ptr<IBACBankParameterData> BankParameterData() const = 0;

    // An unknown property reads as an empty text.
    virtual QString GetProperty(const QString& pName) const = 0;
    virtual void SetProperty(const QString& pName, const QString& pValue) = 0;

    // A FinTS dialogue with the bank, opened with the PIN given; none when the bank cannot be
    // reached for this contact.
    virtual std::shared_ptr<IBACDialog> NewDialog(const QString& pPassphrase) = 0;
    // The same, asking the user for the PIN first; none when the user cancels. Raises when no
    // user can be asked (silent mode).
    virtual std::shared_ptr<IBACDialog> NewDialogUI() = 0;
};
