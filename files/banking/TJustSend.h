#pragma once

#include <QString>

#include <memory>

class IBACAccount1;
class IBACCustomer4;

// Sends an existing SEPA file unchanged and tells the user the bank's answer: success (unless
// silenced under "OnlineBankingSuccess"), the bank's notice or warning, or the failure. The
// SEPA sender window and the command "justsend" share it.
class TJustSend
{
public:
    // False for a failed or cancelled send.
    static bool Execute(const std::shared_ptr<IBACCustomer4>& pContact,
                        const std::shared_ptr<IBACAccount1>& pAccount, const QString& pFilePath);
};
