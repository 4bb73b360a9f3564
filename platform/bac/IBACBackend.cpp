#include "platform/bac/IBACBackend.h"

#include "platform/bac/BACError.h"
#include "platform/bac/TBACContact.h"
#include "platform/bac/TBACSimulatedBank.h"

namespace
{
// Stands for the FinTS servers of real banks until a backend for them exists: every use says so
// plainly instead of pretending a connection.
class TNoFinTSBackend : public IBACBackend
{
public:
    bool NeedsPIN() const override { return false; }
    void Synchronize(TBACContact&) override { Refuse(); }
    std::shared_ptr<IBACDialog> OpenDialog(const std::shared_ptr<TBACContact>&,
                                           const QString&) override
    {
        Refuse();
    }

private:
    [[noreturn]] static void Refuse()
    {
        RaiseBACError(QStringLiteral(
            "Die Verbindung zum FinTS-Server einer Bank ist in dieser Version noch nicht "
            "enthalten. Wählen Sie für den Kontakt die Offline-Testbank."));
    }
};
} // namespace

std::shared_ptr<IBACBackend> BackendForContact(const TBACContact& pContact)
{
    if (pContact.GetProperty(QStringLiteral("Backend")).compare(TBACSimulatedBank::BackendName(),
                                                               Qt::CaseInsensitive) == 0)
        return std::make_shared<TBACSimulatedBank>(pContact.GetProperty(QStringLiteral("ScenarioFile")));
    return std::make_shared<TNoFinTSBackend>();
}
