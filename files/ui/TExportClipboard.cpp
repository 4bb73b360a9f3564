/*
 * Copies export text to the system clipboard only when a graphical application object exists;
 * otherwise it writes a debug note and drops the text.
 */
#include "files/ui/TExportClipboard.h"

#include "core/log/TCommonMessageManager.h"
#include "ui/graphics/Clipboard.h"

#include <QGuiApplication>

void TExportClipboard::SetText(const QString& pText)
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    {
        TCommonMessageManager::WriteDebug(
            QStringLiteral("TExportClipboard.SetText: no graphical application, text not copied"));
        return;
    }
    ClipboardSetText(QGuiApplication::clipboard(), pText);
}
