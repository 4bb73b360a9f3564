#pragma once

#include <QString>
#include <QStringList>
#include <Qt>

class QFont;
class QLineEdit;
class QMimeData;
class QTreeView;
class QWidget;

// Helpers that give the browsing controls the desktop's look and settings, and move file lists
// between the program and the clipboard or drag and drop. A class without instances.
class TShellControlHelper
{
public:
    TShellControlHelper() = delete;

    // Completion of typed paths from the file system; all false switches it off.
    static bool EnableAutoComplete(QLineEdit* pEdit, bool pFileSystem, bool pURL);
    static QStringList GetFilenamesFromClipboard();
    // The file list as drag-and-drop data (URLs and the file managers' own form).
    static QMimeData* GetDataObjectForMultiFiles(const QStringList& pFiles);
    static QStringList GetFileNamesFromDataObject(const QMimeData* pData);
    static void ApplyExplorerFont(QFont& pFont);
    static void ApplyExplorerStyle(QTreeView* pTreeView);
    static int ScaledPixels(int pPixels);
    static QWidget* GetOwningWindowHandle();
    // 0 when the folder can be listed, 3 when not.
    static quint32 Authenticate(const QString& pPath);
    static int GetTextWidth(const QString& pText, const QWidget* pControl);
    // Gives files of the extension ("xyz" or ".xyz") the picture pIconIndex of the icon file
    // (the whole file for a negative index) in the user's own desktop data: the picture as
    // theme icon, a mime package naming it (a type of our own for an extension the mime database
    // does not know), then the desktop's mime database is updated. The extension's icon index
    // afterwards; -1 when the picture cannot be read or the data cannot be written.
    // Types a key into a window of the program as the user would (press and release, with the
    // modifier keys of pShift held), then lets the window handle it; nothing without a window.
    // pExtended marks a key of the keypad block.
    static void PostKeyPress(QWidget* pWindow, int pKey, Qt::KeyboardModifiers pShift,
                             bool pExtended);
    static int AssociateIconWithExtension(const QString& pFileExtension, const QString& pIconFile,
                                          int pIconIndex);

    // The desktop's settings as the views ask them; this platform shows extensions and has no
    // confirmation setting of its own for the trash.
    static bool ShellShowExtensions() { return true; }
    static bool ShellNoConfirmRecycle() { return true; }
    static bool ShellShowInfoTip() { return true; }
    static bool ShellSingleClickActivate() { return false; }
    static bool ShellShowLibraries() { return false; }
    static bool ShellShowOneDrive() { return false; }
    static bool ShellShowAllFolders() { return false; }
    static bool ShellExpandToCurrentFolder() { return true; }
    // Quick access (the bookmarks) is always there.
    static bool ShellShowFavorites() { return true; }
};
