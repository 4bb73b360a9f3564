/*
 * Supplies the process-wide user interface to the banking layer. A function-local static pointer
 * holds whatever SetBACUserInterface installed. GetBACUserInterface falls back to a refusing
 * implementation, whose every method raises the component's error instead of showing a window.
 */
#include "platform/bac/IBACUserInterface.h"

#include "platform/bac/BACError.h"

namespace
{
class TSilentUserInterface : public IBACUserInterface
{
public:
    bool AskPIN(const QString&, QString&) override
    {
        RaiseBACError(QStringLiteral("Die PIN kann ohne Benutzeroberfläche nicht abgefragt werden."));
    }
    bool AskTAN(const TBACTanChallenge&, QString&) override
    {
        RaiseBACError(QStringLiteral("Die TAN kann ohne Benutzeroberfläche nicht abgefragt werden."));
    }
    std::shared_ptr<IBACCustomer4> RunNewContactWizard(const QString&) override
    {
        RaiseBACError(QStringLiteral(
            "Der Assistent für neue Kontakte kann ohne Benutzeroberfläche nicht gezeigt werden."));
    }
    void RunContactsPanel() override
    {
        RaiseBACError(QStringLiteral(
            "\"Homebanking Kontakte\" kann ohne Benutzeroberfläche nicht gezeigt werden."));
    }
};

std::shared_ptr<IBACUserInterface>& Installed()
{
    // Kept as a function-local static, so the pointer is created on first use, whatever order
    // other files are initialised in.
    static std::shared_ptr<IBACUserInterface> installed;
    return installed;
}
} // namespace

std::shared_ptr<IBACUserInterface> GetBACUserInterface()
{
    // Made lazily. After an empty pointer is set, the next call installs a new refusing instance.
    if (!Installed())
        Installed() = std::make_shared<TSilentUserInterface>();
    return Installed();
}

void SetBACUserInterface(std::shared_ptr<IBACUserInterface> pInterface)
{
    Installed() = std::move(pInterface);
}
