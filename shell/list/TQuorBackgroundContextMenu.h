#pragma once

#include <QAction>
#include <QMenu>

class TQuorShellList;

// One entry of the New submenu: a file type offered by a template of the user's templates
// folder. A new file starts as a copy of the template.
class TQuorNewFileMenuItem : public QAction
{
    Q_OBJECT

public:
    TQuorNewFileMenuItem(QObject* pOwner, const QString& pTemplate, const QString& pExtension,
                         const QString& pName);
    QString getName() const { return fName; }
    QString getExtension() const { return fExtension; }
    QString getTemplate() const { return fTemplate; }

private:
    QString fName;
    QString fExtension;
    QString fTemplate;
};

// The menu of a right click on the empty background of the shell list: view, sort, refresh,
// paste, paste as link, New (folder and one entry per template) and the folder's properties.
class TQuorBackgroundContextMenu : public QMenu
{
    Q_OBJECT

public:
    explicit TQuorBackgroundContextMenu(TQuorShellList* pListView);

    // Brings the entries up to date for the list's folder and state and shows the menu.
    void Popup(int pX, int pY);
    // Only brings the entries up to date (for tests and screenshots).
    void UpdateItems();
    // Creates a new file of that type in the list's folder and starts its renaming; the new
    // path, or empty when none could be made.
    QString NewFile(const TQuorNewFileMenuItem& pItem);
    // The view entries: thumbnails, icons, list, details.
    QList<QAction*> ViewItems() const { return fMenuItemsView; }
    QMenu* SortMenu() const { return fMenuItemSort; }
    QMenu* NewMenu() const { return fMenuItemNew; }
    QAction* PasteItem() const { return fMenuItemFilePaste; }
    QAction* PasteShortcutItem() const { return fMenuItemFilePasteShortcut; }
    QList<TQuorNewFileMenuItem*> NewFileItems() const { return fNewFileDropDownItems; }

private:
    void BuildNewFileItems();
    void PasteShortcuts();
    // Asks for the target and name of a new link and makes it in the list's folder; answers its
    // path, empty when cancelled.
    QString NewLink();

    TQuorShellList* fListView;
    QList<QAction*> fMenuItemsView;
    QMenu* fMenuItemSort;
    QAction* fMenuItemFilePaste;
    QAction* fMenuItemFilePasteShortcut;
    QMenu* fMenuItemNew;
    QList<TQuorNewFileMenuItem*> fNewFileDropDownItems;
};
