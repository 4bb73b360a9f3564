#include "core/utils/TDialog.h"

#include "core/log/TWindowsEventLog.h"
#include "core/options/TQUORCommonGlobalOptions.h"
#include "platform/eventlog/IEventLogService.h"

#include <cstdio>
#include <mutex>

namespace
{
// Answers with the default button and writes the text to standard error; in silent runs also to
// the system's event log, where an administrator looks for what an unattended run met.
class TConsoleDialogService final : public IQuorDialogService
{
public:
    explicit TConsoleDialogService(bool pToEventLog) : fToEventLog(pToEventLog) {}

    TQuorDialogResult Show(const QString& pUpperText, const QString& pLowerText,
                           TQuorDialogType pDlgType, TQuorDialogButtons pButtons,
                           TQuorDialogResult pDefaultButton) override
    {
        QString text = pUpperText;
        if (!text.isEmpty() && !pLowerText.isEmpty())
            text += u'\n';
        Write(text + pLowerText, pDlgType);
        return pDefaultButton;
    }

    TQuorDialogResult ShowError(const QString& pMessage, TQuorDialogType pDlgType,
                                TQuorDialogButtons pButtons,
                                TQuorDialogResult pDefaultButton) override
    {
        Write(pMessage, pDlgType);
        return pDefaultButton;
    }

private:
    static quint16 EventType(TQuorDialogType pDlgType)
    {
        switch (pDlgType)
        {
        case dtError:
            return EVENTLOG_ERROR_TYPE;
        case dtWarning:
            return EVENTLOG_WARNING_TYPE;
        case dtInformation:
        case dtConfirmation:
        case dtCustom:
            return EVENTLOG_INFORMATION_TYPE;
        }
        return EVENTLOG_INFORMATION_TYPE;
    }

    void Write(const QString& pText, TQuorDialogType pDlgType) const
    {
        static std::mutex outputLock;
        const QByteArray bytes = (pText + u'\n').toUtf8();
        {
            std::lock_guard guard(outputLock);
            std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
            std::fflush(stderr);
        }
        if (fToEventLog)
            TWindowsEventLog::LogError(pText, EventType(pDlgType));
    }

    bool fToEventLog;
};

std::mutex& ServiceLock()
{
    static std::mutex lock;
    return lock;
}

std::shared_ptr<IQuorDialogService>& InstalledService()
{
    static std::shared_ptr<IQuorDialogService> service;
    return service;
}

// A silent run never asks, whichever service is installed: a confirmation such as "delete a
// whole drive?" must get its default answer even when a windowed service is in place.
std::shared_ptr<IQuorDialogService> AskingService()
{
    static const std::shared_ptr<IQuorDialogService> silent =
        std::make_shared<TConsoleDialogService>(true);
    return SilentMode() ? silent : TDialog::Service();
}
} // namespace

TQuorDialogResult TDialog::Show(const QString& pUpperText, const QString& pLowerText,
                                TQuorDialogType pDlgType, TQuorDialogButtons pButtons,
                                TQuorDialogResult pDefaultButton)
{
    return AskingService()->Show(pUpperText, pLowerText, pDlgType, pButtons, pDefaultButton);
}

TQuorDialogResult TDialog::ShowError(const QString& pMessage, TQuorDialogType pDlgType,
                                     TQuorDialogButtons pButtons, TQuorDialogResult pDefaultButton)
{
    return AskingService()->ShowError(pMessage, pDlgType, pButtons, pDefaultButton);
}

void TDialog::SetService(std::shared_ptr<IQuorDialogService> pService)
{
    std::lock_guard guard(ServiceLock());
    InstalledService() = std::move(pService);
}

std::shared_ptr<IQuorDialogService> TDialog::Service()
{
    std::lock_guard guard(ServiceLock());
    if (!InstalledService())
        InstalledService() = std::make_shared<TConsoleDialogService>(false);
    return InstalledService();
}
