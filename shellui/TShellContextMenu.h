#pragma once

#include <QPoint>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QWidget;
class TNodewalk;

enum TShellAction : quint8
{
    saDefault,
    saOpen,
    saExplore,
    saCopy,
    saCut,
    saPaste,
    saDelete,
    saRename,
    saProperties,
    saCopyPath,
    saPinToHome
};

// "" for saDefault, "OPEN", "EXPLORE", ..., "copypath", "PINTOHOME".
QString ShellActionToVerb(TShellAction pAction);

// The context menu of a shell cursor's current object (or of its multi-selection) and the verbs
// behind it, our own on this platform: open, open with, cut, copy, paste, delete to the trash,
// rename, link, properties and copy path. Programs come from the desktop entries; nothing needs a
// desktop session. A caller's own menu is merged in.
class TShellContextMenu
{
public:
    explicit TShellContextMenu(TNodewalk& pNodewalk, QWidget* pOwner = nullptr);
    ~TShellContextMenu();

    // The menu with our verbs (each action's data is its verb) and, when given, the caller's own
    // items: our verbs after pAnchor, at the top with the cursor's ShowContextMenuOnTop, else at
    // the end.
    std::unique_ptr<QMenu> BuildMenu(QMenu* pOwnMenu = nullptr, QAction* pAnchor = nullptr);
    // Shows the menu and runs what was chosen. Returns the verb run, empty when none was (or when
    // the choice was refused), "__ERROR__" when there is nothing to show a menu for (the caller's
    // own menu is shown instead).
    QString ShowContextMenu(const QPoint& pPosition, QMenu* pOwnMenu = nullptr,
                            QAction* pAnchor = nullptr);
    // The menu of the folder itself: paste, refresh, new folder, properties.
    QString ShowBackgroundMenu(const QPoint& pPosition, QMenu* pOwnMenu = nullptr);
    // Runs a verb without menu; false (and LastError) when it could not.
    bool InvokeContextMenuCommand(const QString& pCommand);
    // The default verb on each path; true when any succeeded.
    bool InvokeDefaultContextMenuCommand(const QStringList& pPaths);
    // A link to the current object in the folder.
    bool AddLinkTo(const QString& pDestinationFolder);

    QString LastError() const { return fLastError; }
    // Shows a menu and returns the chosen action; tests choose without showing.
    std::function<QAction*(QMenu& pMenu, const QPoint& pPosition)> MenuRunner;

private:
    QStringList SelectedPaths() const;
    QString TargetFolder() const;
    bool RunVerb(const QString& pVerb);
    bool Delete(const QStringList& pPaths);
    bool Paste();
    bool ShowProperties();
    QString ChooseAndRun(QMenu& pMenu, const QPoint& pPosition, QMenu* pOwnMenu);

    TNodewalk& fNodewalk;
    QWidget* fOwner;
    QString fLastError;
};

// The file list of the clipboard (copied or cut by any file manager); pCut tells which.
QStringList GetFilenamesFromClipboard(bool* pCut = nullptr);
// Puts files on the clipboard as a file manager does.
void SetFilenamesToClipboard(const QStringList& pFiles, bool pCut);
