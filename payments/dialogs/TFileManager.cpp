/*
 * Hands a file to the desktop. OpenFile opens it with its default program through
 * QDesktopServices. ShowInFolder asks the freedesktop FileManager1 service on the session D-Bus to
 * show the file selected. If the bus, the service or the call fails, it opens the containing
 * folder instead.
 */
#include "payments/dialogs/TFileManager.h"

#include "core/log/TMessageManager.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

void TFileManager::OpenFile(const QString& pFilePath)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(pFilePath));
}

QStringList TFileManager::ShowItemsUris(const QString& pFilePath)
{
    // The path is made absolute, so a relative path still gives a full file URI. FullyEncoded
    // turns a blank into "%20".
    return {
        QUrl::fromLocalFile(QFileInfo(pFilePath).absoluteFilePath()).toString(QUrl::FullyEncoded)};
}

bool TFileManager::ShowInFolder(const QString& pFilePath)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected())
    {
        QDBusInterface fileManager(QStringLiteral("org.freedesktop.FileManager1"),
                                   QStringLiteral("/org/freedesktop/FileManager1"),
                                   QStringLiteral("org.freedesktop.FileManager1"), bus);
        if (fileManager.isValid())
        {
            const QDBusReply<void> reply =
                fileManager.call(QStringLiteral("ShowItems"), ShowItemsUris(pFilePath), QString());
            if (reply.isValid())
                return true;
            TMessageManager::Write(
                QStringLiteral("TFileManager.ShowInFolder: ") + reply.error().message(), mlDebug);
        }
    }
    // The fallback opens the folder without selecting the file, and returning false tells the
    // caller that only the folder was opened.
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(pFilePath).absolutePath()));
    return false;
}
