#pragma once

#include "platform/bac/TBACTanChallenge.h"

#include <QString>

#include <memory>

class IBACCustomer4;

// The windows of the banking component: the PIN and TAN questions, the new-contact wizard and
// the contact panel. The component itself has no windows; the program installs a widget
// implementation, and without one (silent mode, tests) every question is refused with the
// component's error, so nothing waits for a user who is not there.
class IBACUserInterface
{
public:
    virtual ~IBACUserInterface() = default;

    // False when the user cancels.
    virtual bool AskPIN(const QString& pContactText, QString& pPIN) = 0;
    // For a decoupled challenge, true means the user confirmed in the app and pTAN stays empty.
    virtual bool AskTAN(const TBACTanChallenge& pChallenge, QString& pTAN) = 0;
    // A new contact made and saved by the user, with pBankCode filled in at the start; none when
    // the user cancels.
    virtual std::shared_ptr<IBACCustomer4> RunNewContactWizard(const QString& pBankCode) = 0;
    // The contact panel "Homebanking Kontakte"; returns when it closes.
    virtual void RunContactsPanel() = 0;
};

std::shared_ptr<IBACUserInterface> GetBACUserInterface();
// An empty pointer goes back to the refusing implementation.
void SetBACUserInterface(std::shared_ptr<IBACUserInterface> pInterface);
