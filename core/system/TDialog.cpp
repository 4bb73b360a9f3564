/*
 * Sends dialog requests to one process-wide service installed with SetService. Service returns a
 * shared reference taken under a lock, so a call keeps its service alive while another one is
 * installed. When none is installed, the first call installs a console service that writes the
 * text to standard error and answers with the default button, asking nobody.
 */
#include "core/system/TDialog.h"

#include <cstdio>
#include <mutex>

namespace
{
// Answers with the default button and writes the text to standard error.
class TConsoleDialogService final : public IQuorDialogService
{
public:
    TQuorDialogResult Show(const QString& pUpperText, const QString& pLowerText,
                           TQuorDialogType pDlgType, TQuorDialogButtons pButtons,
                           TQuorDialogResult pDefaultButton) override
    {
        QString text = pUpperText;
        // Joins with a line break only when both texts have content: "Title" and "" give "Title".
        if (!text.isEmpty() && !pLowerText.isEmpty())
            text += u'\n';
        Write(text + pLowerText);
        return pDefaultButton;
    }

    TQuorDialogResult ShowError(const QString& pMessage, TQuorDialogType pDlgType,
                                TQuorDialogButtons pButtons,
                                TQuorDialogResult pDefaultButton) override
    {
        Write(pMessage);
        return pDefaultButton;
    }

private:
    static void Write(const QString& pText)
    {
        static std::mutex outputLock;
        // Converted before locking, so the lock covers only the write; the trailing line break
        // keeps messages of different threads on separate lines.
        const QByteArray bytes = (pText + u'\n').toUtf8();
        std::lock_guard guard(outputLock);
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
        std::fflush(stderr);
    }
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
} // namespace

TQuorDialogResult TDialog::Show(const QString& pUpperText, const QString& pLowerText,
                                TQuorDialogType pDlgType, TQuorDialogButtons pButtons,
                                TQuorDialogResult pDefaultButton)
{
    return Service()->Show(pUpperText, pLowerText, pDlgType, pButtons, pDefaultButton);
}

TQuorDialogResult TDialog::ShowError(const QString& pMessage, TQuorDialogType pDlgType,
                                     TQuorDialogButtons pButtons, TQuorDialogResult pDefaultButton)
{
    return Service()->ShowError(pMessage, pDlgType, pButtons, pDefaultButton);
}

void TDialog::SetService(std::shared_ptr<IQuorDialogService> pService)
{
    std::lock_guard guard(ServiceLock());
    InstalledService() = std::move(pService);
}

std::shared_ptr<IQuorDialogService> TDialog::Service()
{
    std::lock_guard guard(ServiceLock());
    // Installing null with SetService brings the console service back on the next call.
    if (!InstalledService())
        InstalledService() = std::make_shared<TConsoleDialogService>();
    return InstalledService();
}
