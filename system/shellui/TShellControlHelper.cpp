/*
 * Small static helpers for shell-style Qt controls. They install file-path completion on a line
 * edit, move file lists in and out of QMimeData as local-file URLs, apply the system font and a
 * row-based tree style, and scale pixel sizes from a 96-dpi base. They also return the active
 * window and test whether a folder can be walked with TNodewalk.
 */
#include "system/shellui/TShellControlHelper.h"

#include "system/shell/ENodewalkError.h"
#include "system/shell/TNodewalk.h"
#include "system/shellui/TShellContextMenu.h"

#include <QApplication>
#include <QCompleter>
#include <QFileSystemModel>
#include <QFontDatabase>
#include <QLineEdit>
#include <QMimeData>
#include <QScreen>
#include <QTreeView>
#include <QUrl>

// A null edit returns false. With both flags off the edit loses its completer and the call still
// returns true. Either flag installs the same file system completer.
bool TShellControlHelper::EnableAutoComplete(QLineEdit* pEdit, bool pFileSystem, bool pURL)
{
    if (!pEdit)
        return false;
    if (!pFileSystem && !pURL)
    {
        pEdit->setCompleter(nullptr);
        return true;
    }
    // The completer is parented to the edit and the model to the completer, so both are deleted
    // along with the edit.
    auto* completer = new QCompleter(pEdit);
    auto* model = new QFileSystemModel(completer);
    // An empty root path lets the model list from the top of the file system instead of one
    // folder.
    model->setRootPath(QString());
    completer->setModel(model);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    pEdit->setCompleter(completer);
    return true;
}

QStringList TShellControlHelper::GetFilenamesFromClipboard()
{
    return ::GetFilenamesFromClipboard();
}

QMimeData* TShellControlHelper::GetDataObjectForMultiFiles(const QStringList& pFiles)
{
    // The QMimeData has no parent, so the caller owns it or must pass it to something that takes
    // ownership.
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const QString& file : pFiles)
        urls << QUrl::fromLocalFile(file);
    data->setUrls(urls);
    return data;
}

QStringList TShellControlHelper::GetFileNamesFromDataObject(const QMimeData* pData)
{
    QStringList files;
    if (!pData)
        return files;
    // URLs that are not local files are dropped silently, so the result can be shorter than the
    // URL list.
    for (const QUrl& url : pData->urls())
        if (url.isLocalFile())
            files << url.toLocalFile();
    return files;
}

void TShellControlHelper::ApplyExplorerFont(QFont& pFont)
{
    pFont = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
}

void TShellControlHelper::ApplyExplorerStyle(QTreeView* pTreeView)
{
    if (!pTreeView)
        return;
    pTreeView->setRootIsDecorated(true);
    pTreeView->setUniformRowHeights(true);
    pTreeView->setSelectionBehavior(QAbstractItemView::SelectRows);
}

// Scales by logical dpi over 96. For example, 16 pixels at 144 dpi gives 24, and 10 pixels at 120
// dpi gives 12.5, truncated to 12. Without a primary screen the value comes back unchanged.
int TShellControlHelper::ScaledPixels(int pPixels)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const qreal dpi = screen ? screen->logicalDotsPerInch() : 96.0;
    return static_cast<int>(pPixels * dpi / 96.0);
}

QWidget* TShellControlHelper::GetOwningWindowHandle()
{
    return QApplication::activeWindow();
}

// Setting the folder and reading its first entry is the test of access. Only ENodewalkError maps
// to 3, and any other exception passes through to the caller.
quint32 TShellControlHelper::Authenticate(const QString& pPath)
{
    try
    {
        TNodewalk cursor(static_cast<const TNodewalk*>(nullptr));
        cursor.SetFolder(pPath);
        cursor.Next();
        return 0;
    }
    catch (const ENodewalkError&)
    {
        return 3;
    }
}

int TShellControlHelper::GetTextWidth(const QString& pText, const QWidget* pControl)
{
    // Without a control there is no font to measure, so the width is 0.
    return pControl ? pControl->fontMetrics().horizontalAdvance(pText) : 0;
}
