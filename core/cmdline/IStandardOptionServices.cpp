#include "core/cmdline/IStandardOptionServices.h"

#include "core/log/TApplicationHelper.h"
#include "core/rtl/FormatSettings.h"
#include "system/mail/TMapiMessage.h"

#include <QMutex>

namespace
{
// Until the program installs its services, the standard options change the application's state
// and its format settings and take up a mail handed over: the shortcut and the logon belong to
// parts above this one.
class TDefaultStandardOptionServices : public IStandardOptionServices
{
public:
    bool SetShortcutRunAsAdministrator(const QString&) override { return false; }
    void EndWithoutMainWindow() override
    {
        TApplicationHelper::SetShowMainForm(false);
        TApplicationHelper::Terminate();
    }
    void SetShortDateFormat(const QString& pFormat, const QString& pDateSeparator) override
    {
        SetUserShortDateFormat(pFormat, pDateSeparator);
    }
    void SupplyUser(const QString&, const QString&) override {}
    void ProcessMailCommandLineOptions() override { TMapiMessage::ProcessCommandLineOptions(); }
};

struct TServicesSlot
{
    QMutex lock;
    std::shared_ptr<IStandardOptionServices> services;
};

TServicesSlot& Slot()
{
    static TServicesSlot slot;
    return slot;
}
} // namespace

std::shared_ptr<IStandardOptionServices> IStandardOptionServices::Get()
{
    TServicesSlot& slot = Slot();
    QMutexLocker locker(&slot.lock);
    if (!slot.services)
        slot.services = std::make_shared<TDefaultStandardOptionServices>();
    return slot.services;
}

void IStandardOptionServices::Install(const std::shared_ptr<IStandardOptionServices>& pServices)
{
    TServicesSlot& slot = Slot();
    QMutexLocker locker(&slot.lock);
    slot.services = pServices;
}
