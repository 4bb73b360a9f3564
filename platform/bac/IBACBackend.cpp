#include "platform/bac/IBACBackend.h"

#include "platform/bac/TBACContact.h"
#include "platform/bac/TBACSimulatedBank.h"
#include "platform/bac/aqbanking/TBACAqBankingBackend.h"

std::shared_ptr<IBACBackend> BackendForContact(const TBACContact& pContact)
{
    if (pContact.GetProperty(QStringLiteral("Backend")).compare(TBACSimulatedBank::BackendName(),
                                                               Qt::CaseInsensitive) == 0)
        return std::make_shared<TBACSimulatedBank>(pContact.GetProperty(QStringLiteral("ScenarioFile")));
    // Everything else is a real bank; contacts of older versions carry no backend and were
    // meant for their bank's server.
    return std::make_shared<TBACAqBankingBackend>();
}
