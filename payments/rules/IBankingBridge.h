#pragma once

#include <QString>

#include <memory>

class IBACAccount1;
class IBACCustomer4;

// The bank functions of the banking bridge that the payment records call: bank code and account
// number out of a German IBAN, the BIC check for an IBAN, and bank names. The bridge lives in a
// library above this one, so the program installs its implementation at start-up.
class IBankingBridge
{
public:
    virtual ~IBankingBridge() = default;

    // Characters 5 to 12 of an IBAN that starts with "DE" (any case); empty for other countries.
    virtual QString GenerateBLZ(const QString& pIBAN) = 0;
    // Characters 13 to 22 of a German IBAN without leading zeros; empty for other countries.
    virtual QString GenerateKTO(const QString& pIBAN) = 0;
    // True when pBIC is the BIC of the IBAN's bank. When the directory knows another BIC for it,
    // pBIC is replaced by that one and the result is false; when it knows none pBIC stays.
    virtual bool EnsureBICforIBAN(const QString& pIBAN, QString& pBIC) = 0;
    // The name of the bank with this bank code, else with this BIC; empty when unknown.
    virtual QString getBankName(const QString& pBicOrBlz) = 0;
    // True when the directory knows a bank whose BIC is pBIC or starts with it.
    virtual bool IsKnownBIC(const QString& pBIC) = 0;

    // Online banking: contacts and their accounts in the banking component. A bridge without the
    // component knows none, which is what these answer unless overridden.

    // The contact of the user at the bank, found by bank code and user id, else by name, else by
    // one of its accounts; with pCreateNonExisting one is made (pDTASecurityType 1 PIN/TAN, 2 the
    // new-contact wizard). None when not found or not made.
    virtual std::shared_ptr<IBACCustomer4>
    getContact(const QString& pBankCode, const QString& pUserID, const QString& pContactName,
               const QString& pAccountNo, bool pCreateNonExisting, int pDTASecurityType)
    {
        return {};
    }
    // The contact's account with this account number or IBAN (pAccountNo) at the bank with this
    // bank code or BIC (pBankCode); none when the contact has no such account.
    virtual std::shared_ptr<IBACAccount1>
    GetContactAccount(const std::shared_ptr<IBACCustomer4>& pContact, const QString& pAccountNo,
                      const QString& pBankCode)
    {
        return {};
    }
    // The account among all contacts' accounts, by IBAN and BIC, else by account number and bank
    // code; pContact becomes its contact, or none with the result.
    virtual std::shared_ptr<IBACAccount1>
    TryGetAccountWithoutContact(std::shared_ptr<IBACCustomer4>& pContact, const QString& pIBAN,
                                const QString& pBIC, const QString& pKTO, const QString& pBLZ)
    {
        pContact.reset();
        return {};
    }
    // The account with these bank data added to the contact by a bank that holds whichever
    // account its customer names (the offline test bank); none from a bank that reports its
    // accounts at the synchronisation.
    virtual std::shared_ptr<IBACAccount1>
    OpenContactAccount(const std::shared_ptr<IBACCustomer4>& pContact, const QString& pIBAN,
                       const QString& pBIC, const QString& pKTO, const QString& pBLZ)
    {
        return {};
    }
    // A new PIN/TAN contact (pDTASecurityType 1), a plain one, or with 2 the one the user makes
    // in the new-contact wizard; with pSearchForExisting an existing contact of that user is
    // taken instead. None when nothing was made.
    virtual std::shared_ptr<IBACCustomer4>
    CreateContact(const QString& pBankCode, const QString& pUserID, const QString& pContactName,
                  const QString& pAccountNo, int pDTASecurityType, bool pSearchForExisting)
    {
        return {};
    }
    // The new-contact wizard with pBankCode already filled in; none when cancelled.
    virtual std::shared_ptr<IBACCustomer4> RunNewContactWizard(const QString& pBankCode)
    {
        return {};
    }
    // Removes the contact from the component and clears the reference.
    virtual void DeleteContact(std::shared_ptr<IBACCustomer4>& pContact) { pContact.reset(); }
    // Fetches the bank's parameter data and accounts into the contact without saving it; false
    // when the bank refused.
    virtual bool SynchronizeCustomer(const std::shared_ptr<IBACCustomer4>& pContact)
    {
        return false;
    }
};

// The bridge installed by the program. Until one is installed the records get no answers: no
// bank code, account number or bank name is derived and no BIC is confirmed, so they report the
// faults that follow from that. The reference is this thread's own and stays until the thread
// takes a newer bridge; a caller that keeps the bridge beyond that copies it.
const std::shared_ptr<IBankingBridge>& GetBankingBridge();
// Installs the bridge; an empty pointer goes back to the bridge without answers.
void SetBankingBridge(std::shared_ptr<IBankingBridge> pBridge);
