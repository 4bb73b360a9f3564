/*
 * Reads and writes the clipboard with retries while another program holds it; the two
 * system-clipboard functions wrap their call in a lambda and hand it to the generic retry helpers.
 */
#include "ui/graphics/Clipboard.h"

#include "core/utils/TSystem.h"

#include <QClipboard>

void ClipboardGetText(QClipboard* pClipboard, QString& pText)
{
    pText = ClipboardReadWithRetry([pClipboard] { return pClipboard->text(); });
}

void ClipboardSetText(QClipboard* pClipboard, const QString& pText)
{
    ClipboardWriteWithRetry([pClipboard, &pText] { pClipboard->setText(pText); });
}

QString ClipboardReadWithRetry(const std::function<QString()>& pRead, quint32 pWaitMilliseconds,
                               int pAttempts)
{
    for (int attempt = 1;; ++attempt)
    {
        try
        {
            return pRead();
        }
        catch (const EClipboardException&)
        {
            // With 10 attempts the tenth EClipboardException is rethrown; earlier ones wait and
            // loop.
            if (attempt >= pAttempts)
                throw;
            TSystem::Delay(pWaitMilliseconds);
        }
    }
}

void ClipboardWriteWithRetry(const std::function<void()>& pWrite, quint32 pWaitMilliseconds)
{
    try
    {
        pWrite();
    }
    catch (const EClipboardException&)
    {
        TSystem::Delay(pWaitMilliseconds);
        // A failure of this second write reaches the caller.
        pWrite();
    }
}
