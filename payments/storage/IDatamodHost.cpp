/*
 * Holds the one installed IDatamodHost in a function-local static, which starts as a silent host
 * until Install replaces it.
 */
#include "payments/storage/IDatamodHost.h"

#include "core/log/TMessageManager.h"

namespace
{
class TSilentDatamodHost : public IDatamodHost
{
public:
    void HideSplash() override {}
    bool PromptForDBOnStartup() override { return false; }
    void RestoreAccessDB() override {}
    bool IsTerminating() const override { return fTerminating; }
    void Terminate() override
    {
        fTerminating = true;
        TMessageManager::Write(QStringLiteral("TDatamodHost.Terminate: the program has to end"),
                               mlDebug);
    }

private:
    bool fTerminating = false;
};

std::shared_ptr<IDatamodHost>& Current()
{
    // Created on first use, so Get works before any Install.
    static std::shared_ptr<IDatamodHost> host = std::make_shared<TSilentDatamodHost>();
    return host;
}
} // namespace

std::shared_ptr<IDatamodHost> TDatamodHost::Get()
{
    return Current();
}

void TDatamodHost::Install(std::shared_ptr<IDatamodHost> pHost)
{
    // A null host installs a fresh silent one, so Get never returns null.
    Current() = pHost ? std::move(pHost) : std::make_shared<TSilentDatamodHost>();
}

void TDatamodHost::Reset()
{
    Current() = std::make_shared<TSilentDatamodHost>();
}
