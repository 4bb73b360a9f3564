#pragma once

#include "platform/bac/IBACUserInterface.h"

class QWidget;

// The banking layer's windows on screen: the PIN and TAN questions, the new-contact wizard and
// the contact panel. The program installs it when it runs with a user.
class TBankingUserInterface : public IBACUserInterface
{
public:
    bool AskPIN(const QString& pContactText, QString& pPIN) override;
    bool AskTAN(const TBACTanChallenge& pChallenge, QString& pTAN) override;
    std::shared_ptr<IBACCustomer4> RunNewContactWizard(const QString& pBankCode) override;
    void RunContactsPanel() override;

private:
    static QWidget* Parent();
};
