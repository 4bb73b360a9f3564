#pragma once

#include <QString>
#include <QStringList>

// Hands a written file to the desktop: opening it with its program, or showing it selected in its
// folder through the file manager's D-Bus interface (org.freedesktop.FileManager1), else by
// opening the folder.
class TFileManager
{
public:
    TFileManager() = delete;

    static void OpenFile(const QString& pFilePath);
    // True when the file manager took the request; false when only the folder was opened.
    static bool ShowInFolder(const QString& pFilePath);
    // The item list of the ShowItems call: the file's URI, blanks and all encoded.
    static QStringList ShowItemsUris(const QString& pFilePath);
};
