/*
 * Builds the right-click menu for the empty area of a shell list: view style, sort column,
 * refresh, paste, paste as link, new folder, link or file from a template, and folder properties.
 * The constructor builds the fixed items once. UpdateItems, run by Popup before each showing,
 * enables the paste entries, rebuilds the sort submenu from the list's current columns and checks
 * the view entry matching the list. New files and links are created in the list's current path,
 * after which the list is refreshed and the new item selected.
 */
#include "shell/list/TQuorBackgroundContextMenu.h"

#include "core/files/FileCopy.h"
#include "shell/dialogs/TQuorNewLinkDialog.h"
#include "shell/list/TQuorShellList.h"
#include "shellui/TQuorSystemImageList.h"
#include "shellui/TShellContextMenu.h"
#include "system/shell/TNamespaceProvider.h"
#include "system/shell/TNodewalk.h"

#include <QActionGroup>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QMessageBox>
#include <QMimeData>

// One entry of the New submenu built from a template file; NewFile creates an empty file when the
// template path is empty.
TQuorNewFileMenuItem::TQuorNewFileMenuItem(QObject* pOwner, const QString& pTemplate,
                                           const QString& pExtension, const QString& pName)
    : QAction(pName, pOwner), fName(pName), fExtension(pExtension), fTemplate(pTemplate)
{}

TQuorBackgroundContextMenu::TQuorBackgroundContextMenu(TQuorShellList* pListView)
    : QMenu(pListView), fListView(pListView)
{
    QMenu* view = addMenu(QStringLiteral("Ansicht"));
    auto* viewGroup = new QActionGroup(this);
    // ExclusiveOptional lets UpdateItems leave every view entry unchecked, which it does for the
    // larger icon sizes.
    viewGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    // This order fixes the indexes 0 to 3 of fMenuItemsView that UpdateItems checks. The -1 is not
    // a view style; it marks the thumbnail entry.
    const std::pair<const char*, int> views[] = {
        {"Miniaturansichten", -1}, {"Symbole", vsIcon}, {"Liste", vsList}, {"Details", vsReport}};
    for (const auto& [caption, style] : views)
    {
        QAction* action = view->addAction(QString::fromUtf8(caption));
        action->setCheckable(true);
        viewGroup->addAction(action);
        fMenuItemsView << action;
        connect(action, &QAction::triggered, this, [this, style = style] {
            if (style < 0)
                fListView->SetThumbnails(true);
            else
            {
                // Leaving thumbnails also turns off jumbo and extra-large icons, so only the
                // chosen style applies.
                fListView->SetThumbnails(false);
                fListView->SetShowJumboIcons(false);
                fListView->SetShowExtraLargeIcons(false);
                fListView->SetViewStyle(static_cast<TViewStyle>(style));
            }
        });
    }
    addSeparator();
    fMenuItemSort = addMenu(QStringLiteral("Sortieren nach"));
    connect(addAction(QStringLiteral("Aktualisieren")), &QAction::triggered, fListView,
            &TQuorShellList::FullRefresh);
    addSeparator();
    fMenuItemFilePaste = addAction(QStringLiteral("Einfügen"));
    connect(fMenuItemFilePaste, &QAction::triggered, this,
            [this] { fListView->InvokeCommandOnFolder(QStringLiteral("paste")); });
    fMenuItemFilePasteShortcut = addAction(QStringLiteral("Verknüpfung einfügen"));
    connect(fMenuItemFilePasteShortcut, &QAction::triggered, this,
            &TQuorBackgroundContextMenu::PasteShortcuts);
    addSeparator();
    fMenuItemNew = addMenu(QStringLiteral("Neu"));
    QAction* folder = fMenuItemNew->addAction(TQuorSystemImageList::GetInstance(si_small)->Icon(
                                                  TQuorSystemImageList::GetFolderIconNumber(false)),
                                              QStringLiteral("Ordner"));
    connect(folder, &QAction::triggered, this, [this] { fListView->CreateDir(QString(), true); });
    QAction* link = fMenuItemNew->addAction(
        QIcon::fromTheme(QStringLiteral("emblem-symbolic-link")), QStringLiteral("Verknüpfung"));
    connect(link, &QAction::triggered, this, &TQuorBackgroundContextMenu::NewLink);
    BuildNewFileItems();
    addSeparator();
    connect(addAction(QStringLiteral("Eigenschaften")), &QAction::triggered, this,
            [this] { fListView->InvokeCommandOnFolder(QStringLiteral("properties")); });
}

void TQuorBackgroundContextMenu::BuildNewFileItems()
{
    // Every file of the user's templates folder offers a new file of its kind.
    const QString templates = TNamespaceProvider::SpecialFolderLocation(SF_TEMPLATES);
    // Without a templates folder, or with no readable files in it, the New submenu keeps only
    // folder and link and gets no separator.
    if (templates.isEmpty() || !QFileInfo(templates).isDir())
        return;
    const QFileInfoList files =
        QDir(templates).entryInfoList(QDir::Files | QDir::Readable, QDir::Name | QDir::IgnoreCase);
    if (files.isEmpty())
        return;
    fMenuItemNew->addSeparator();
    for (const QFileInfo& file : files)
    {
        // Example: "Letter.odt" gives name "Letter" and extension ".odt", and "archive.tar.gz"
        // gives "archive.tar" and ".gz". "Notes", which has no suffix, keeps its whole name and no
        // extension.
        const QString suffix = file.suffix();
        const QString extension = suffix.isEmpty() ? QString() : u'.' + suffix;
        const QString name = suffix.isEmpty() ? file.fileName() : file.completeBaseName();
        auto* item =
            new TQuorNewFileMenuItem(fMenuItemNew, file.absoluteFilePath(), extension, name);
        item->setIcon(TQuorSystemImageList::GetInstance(si_small)->Icon(
            TQuorSystemImageList::GetIndexFromExtension(extension)));
        connect(item, &QAction::triggered, this, [this, item] { NewFile(*item); });
        fMenuItemNew->addAction(item);
        fNewFileDropDownItems << item;
    }
}

QString TQuorBackgroundContextMenu::NewFile(const TQuorNewFileMenuItem& pItem)
{
    const QString folder = fListView->Path();
    if (folder.isEmpty())
        return {};
    QString path;
    // At most five names are tried: "Letter.odt", then "Letter (1).odt" up to "Letter (4).odt". A
    // broken symbolic link counts as taken, because exists() follows links.
    for (int number = 0; number < 5 && path.isEmpty(); ++number)
    {
        const QString candidate = folder + u'/' + pItem.getName() +
                                  (number == 0 ? QString() : QStringLiteral(" (%1)").arg(number)) +
                                  pItem.getExtension();
        if (!QFileInfo::exists(candidate) && !QFileInfo(candidate).isSymLink())
            path = candidate;
    }
    if (path.isEmpty())
    {
        if (fListView->ShowErrorMessages())
            QMessageBox::warning(fListView, QString(),
                                 QStringLiteral("Die Datei existiert bereits."));
        return {};
    }
    bool made = false;
    if (!pItem.getTemplate().isEmpty())
        made = CopyFile(pItem.getTemplate(), path, true, false, false) == 0;
    else
    {
        QFile file(path);
        // NewOnly makes the open fail if a file has appeared at the path since the check above.
        made = file.open(QIODevice::NewOnly | QIODevice::WriteOnly);
    }
    if (!made)
    {
        if (fListView->ShowErrorMessages())
            QMessageBox::warning(fListView, QString(),
                                 QStringLiteral("„%1“ konnte nicht angelegt werden.").arg(path));
        return {};
    }
    // The list is refreshed before selecting so the new file is in it, and then the file's name is
    // opened for editing.
    fListView->SmartRefresh();
    fListView->SetSelectedFiles({path.section(u'/', -1)});
    fListView->EditSelected();
    return path;
}

void TQuorBackgroundContextMenu::PasteShortcuts()
{
    const QString folder = fListView->Path();
    // Each clipboard file gets a link in the current folder through the shell context menu; the
    // list is refreshed once, after all of them.
    for (const QString& file : GetFilenamesFromClipboard())
    {
        TNodewalk cursor(file);
        TShellContextMenu(cursor, fListView).AddLinkTo(folder);
    }
    fListView->SmartRefresh();
}

QString TQuorBackgroundContextMenu::NewLink()
{
    const QString folder = fListView->Path();
    if (folder.isEmpty())
        return {};
    TQuorNewLinkDialog dialog(folder, fListView);
    // A cancelled dialog returns an empty path and leaves the list untouched.
    if (dialog.exec() != QDialog::Accepted)
        return {};
    fListView->SmartRefresh();
    fListView->SetSelectedFiles({dialog.CreatedPath().section(u'/', -1)});
    return dialog.CreatedPath();
}

void TQuorBackgroundContextMenu::UpdateItems()
{
    const QString folder = fListView->Path();
    // New is offered only when the path is an existing directory.
    fMenuItemNew->menuAction()->setVisible(!folder.isEmpty() && QFileInfo(folder).isDir());
    const QMimeData* clip = QGuiApplication::clipboard()->mimeData();
    // Pasting is possible when the clipboard holds URLs or the copied-files format. Both paste
    // entries stay disabled for a read-only list.
    const bool canPaste = clip && (clip->hasUrls() ||
                                   clip->hasFormat(QStringLiteral("x-special/gnome-copied-files")));
    fMenuItemFilePaste->setEnabled(canPaste && !fListView->ReadOnly());
    fMenuItemFilePasteShortcut->setEnabled(canPaste && !fListView->ReadOnly());

    // The sort submenu is rebuilt on every showing so that it follows the list's current columns.
    fMenuItemSort->clear();
    auto* sortGroup = new QActionGroup(fMenuItemSort);
    const QList<TShellColumnId> columns = fListView->Model()->Columns();
    fMenuItemSort->menuAction()->setVisible(!columns.isEmpty());
    for (int column = 0; column < columns.size(); ++column)
    {
        QAction* action = fMenuItemSort->addAction(fListView->Model()->ColumnCaption(column));
        action->setObjectName(QStringLiteral("_SortColumnPopupMenuItem%1").arg(column));
        action->setCheckable(true);
        // The mark goes on the column the list sorts by, wherever the user moved it.
        action->setChecked(column == fListView->SortColumn());
        sortGroup->addAction(action);
        connect(action, &QAction::triggered, fListView,
                [this, column] { fListView->SetSortColumn(column); });
    }

    // All view marks are cleared first. Icon view with thumbnails marks the first entry; without
    // jumbo or extra-large icons it marks the icon entry; with either of those it marks none.
    // Small icons also mark the icon entry.
    for (QAction* action : fMenuItemsView)
        action->setChecked(false);
    switch (fListView->ViewStyle())
    {
    case vsIcon:
        if (fListView->Thumbnails())
            fMenuItemsView[0]->setChecked(true);
        else if (!fListView->ShowJumboIcons() && !fListView->ShowExtraLargeIcons())
            fMenuItemsView[1]->setChecked(true);
        break;
    case vsSmallIcon:
        fMenuItemsView[1]->setChecked(true);
        break;
    case vsList:
        fMenuItemsView[2]->setChecked(true);
        break;
    case vsReport:
        fMenuItemsView[3]->setChecked(true);
        break;
    }
}

void TQuorBackgroundContextMenu::Popup(int pX, int pY)
{
    // The items are updated just before showing, so they match the list's state at that moment.
    UpdateItems();
    popup(QPoint(pX, pY));
}
