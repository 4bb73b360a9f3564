/*
 * Builds the item and background context menus for a TNodewalk cursor's selection and carries out
 * the chosen verb. BuildMenu merges the caller's own actions with the verbs of cVerbs, and each
 * action holds its verb in its data. ChooseAndRun and ShowBackgroundMenu run the menu through
 * MenuRunner; ChooseAndRun also passes the verb through the cursor's OnBeforeShellCommand and
 * OnContextMenuSelect hooks. Both hand the verb to RunVerb, and InvokeContextMenuCommand does the
 * same without a menu. RunVerb dispatches on the lower-cased verb to clipboard, trash, copy,
 * desktop entry and properties helpers and leaves a German message in fLastError when it fails.
 */
#include "shellui/TShellContextMenu.h"

#include "core/paths/TPath.h"
#include "core/paths/TQuorPathList.h"
#include "shellui/TDesktopEntries.h"
#include "shellui/TShellPropertiesDialog.h"
#include "system/shell/TMultiObjects.h"
#include "system/shell/TNamespaceProvider.h"
#include "system/shell/TNodewalk.h"
#include "system/shell/TQuorTrash.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QUrl>

#include <cstdio>

namespace
{
// Returned by ShowContextMenu for an invalid cursor, to tell that case from an empty verb, which
// means nothing ran.
const char* const cErrorMarker = "__ERROR__";
// Prefix of each Öffnen mit entry's data; the rest is the desktop id handed to
// TDesktopEntries::Find.
const QString cOpenWith = QStringLiteral("openwith:");

struct TVerb
{
    // The lower-case verb stored as the action's data and matched in BuildMenu and RunVerb.
    const char* verb;
    const char* caption;
};

// Our verbs in menu order; an empty verb is a separator.
const TVerb cVerbs[] = {{"open", "Ö&ffnen"},
                        {"openwith", "Öffnen &mit"},
                        {"", ""},
                        {"cut", "&Ausschneiden"},
                        {"copy", "&Kopieren"},
                        {"paste", "&Einfügen"},
                        {"", ""},
                        {"link", "&Verknüpfung erstellen"},
                        {"delete", "&Löschen"},
                        {"rename", "&Umbenennen"},
                        {"", ""},
                        {"copypath", "&Pfad kopieren"},
                        {"properties", "&Eigenschaften"}};

bool IsLocalFile(const QString& pPath)
{
    // Only absolute paths count, and a leading "//" marks a network path, which is excluded.
    return pPath.startsWith(u'/') && !pPath.startsWith(QLatin1String("//"));
}

// Copies a file, a link (as link) or a folder with everything in it.
bool CopyTree(const QString& pSource, const QString& pTarget)
{
    const QFileInfo info(pSource);
    // The link test comes before isDir, so a link to a folder is recreated as a link instead of
    // being descended into.
    if (info.isSymLink())
        return QFile::link(info.symLinkTarget(), pTarget);
    if (!info.isDir())
        return QFile::copy(pSource, pTarget);
    // mkdir fails when the target exists, so callers pass a free name. The first entry that fails
    // stops the copy with false.
    if (!QDir().mkdir(pTarget))
        return false;
    for (const QString& name : QDir(pSource).entryList(QDir::AllEntries | QDir::NoDotAndDotDot |
                                                       QDir::Hidden | QDir::System))
        if (!CopyTree(pSource + u'/' + name, pTarget + u'/' + name))
            return false;
    return true;
}

QString ShellVerbOf(const QAction* pAction)
{
    // A null action, a separator or the submenu's own action has no data and gives an empty verb.
    return pAction ? pAction->data().toString() : QString();
}
} // namespace

QString ShellActionToVerb(TShellAction pAction)
{
    // The standard verbs are upper case but "copypath" is lower case; RunVerb accepts both because
    // it lower-cases every verb. saDefault gives an empty string, which InvokeContextMenuCommand
    // turns into "default".
    switch (pAction)
    {
    case saDefault:
        return {};
    case saOpen:
        return QStringLiteral("OPEN");
    case saExplore:
        return QStringLiteral("EXPLORE");
    case saCopy:
        return QStringLiteral("COPY");
    case saCut:
        return QStringLiteral("CUT");
    case saPaste:
        return QStringLiteral("PASTE");
    case saDelete:
        return QStringLiteral("DELETE");
    case saRename:
        return QStringLiteral("RENAME");
    case saProperties:
        return QStringLiteral("PROPERTIES");
    case saCopyPath:
        return QStringLiteral("copypath");
    case saPinToHome:
        return QStringLiteral("PINTOHOME");
    }
    return {};
}

QStringList GetFilenamesFromClipboard(bool* pCut)
{
    // The file list comes only from local-file URLs, and the cut flag only from the first line of
    // the GNOME copied-files format.
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    QStringList files;
    if (pCut)
        *pCut = false;
    if (!data)
        return files;
    const QByteArray special = data->data(QStringLiteral("x-special/gnome-copied-files"));
    if (pCut && special.startsWith("cut\n"))
        *pCut = true;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            files << url.toLocalFile();
    return files;
}

void SetFilenamesToClipboard(const QStringList& pFiles, bool pCut)
{
    // The clipboard takes ownership of this QMimeData.
    auto* data = new QMimeData;
    QList<QUrl> urls;
    QByteArray special = pCut ? "cut" : "copy";
    for (const QString& file : pFiles)
    {
        urls << QUrl::fromLocalFile(file);
        special += '\n' + QUrl::fromLocalFile(file).toEncoded();
    }
    data->setUrls(urls);
    data->setData(QStringLiteral("x-special/gnome-copied-files"), special);
    data->setText(pFiles.join(u'\n'));
    QGuiApplication::clipboard()->setMimeData(data);
}

// MenuRunner runs a menu and returns the chosen action; by default this is the blocking
// QMenu::exec at the position.
TShellContextMenu::TShellContextMenu(TNodewalk& pNodewalk, QWidget* pOwner)
    : MenuRunner([](QMenu& pMenu, const QPoint& pPosition) { return pMenu.exec(pPosition); }),
      fNodewalk(pNodewalk), fOwner(pOwner)
{}

TShellContextMenu::~TShellContextMenu() = default;

QStringList TShellContextMenu::SelectedPaths() const
{
    return fNodewalk.SelectedPaths()->ToStringList();
}

QString TShellContextMenu::TargetFolder() const
{
    // A single selected folder is itself the target. Otherwise the cursor's folder is used, with a
    // trailing slash dropped except for the root "/".
    if (!fNodewalk.HasMultiObjects() && fNodewalk.IsFolder())
        return fNodewalk.FullPath();
    const QString folder = fNodewalk.GetFolder();
    return folder.endsWith(u'/') && folder.size() > 1 ? folder.chopped(1) : folder;
}

std::unique_ptr<QMenu> TShellContextMenu::BuildMenu(QMenu* pOwnMenu, QAction* pAnchor)
{
    auto menu = std::make_unique<QMenu>(fOwner);
    // The caller's actions are only referenced here and keep their owner.
    if (pOwnMenu)
        menu->addActions(pOwnMenu->actions());
    QList<QAction*> shell;
    const QStringList paths = SelectedPaths();
    const bool several = paths.size() > 1;
    // Only the first path decides whether the selection counts as local files.
    const bool fileSystem = !paths.isEmpty() && IsLocalFile(paths.first());
    for (const TVerb& verb : cVerbs)
    {
        const QString name = QString::fromLatin1(verb.verb);
        if (name.isEmpty())
        {
            auto* separator = new QAction(menu.get());
            separator->setSeparator(true);
            shell << separator;
            continue;
        }
        if (name == QLatin1String("openwith"))
        {
            // Öffnen mit is left out for several items, non-local paths and folders, and an empty
            // program list gives a disabled submenu.
            if (several || !fileSystem || fNodewalk.IsFolder())
                continue;
            auto* submenu = new QMenu(QString::fromUtf8(verb.caption), menu.get());
            for (const TDesktopEntry& program : TDesktopEntries::ProgramsFor(paths.first()))
                submenu->addAction(program.fName)->setData(cOpenWith + program.fId);
            submenu->setEnabled(!submenu->isEmpty());
            shell << submenu->menuAction();
            continue;
        }
        auto* action = new QAction(QString::fromUtf8(verb.caption), menu.get());
        action->setData(name);
        // Changing verbs are disabled on a read-only cursor before any other rule. Open, copypath
        // and properties otherwise stay enabled, and link, copy and cut need local files.
        const bool changes = name == QLatin1String("cut") || name == QLatin1String("paste") ||
                             name == QLatin1String("delete") || name == QLatin1String("rename");
        if (changes && fNodewalk.ReadOnly)
            action->setEnabled(false);
        else if (name == QLatin1String("delete"))
            action->setEnabled(several || fNodewalk.GetAttributes(SFGAO_CANDELETE) != 0);
        else if (name == QLatin1String("rename"))
            action->setEnabled(!several && fNodewalk.CanRename() && fNodewalk.OnRename);
        else if (name == QLatin1String("paste"))
            action->setEnabled(!GetFilenamesFromClipboard().isEmpty() && !TargetFolder().isEmpty());
        else if (name != QLatin1String("copypath") && name != QLatin1String("properties") &&
                 name != QLatin1String("open"))
            action->setEnabled(fileSystem);
        if (name == QLatin1String("open"))
        {
            QFont font = action->font();
            font.setBold(true);
            action->setFont(font);
        }
        shell << action;
    }
    QAction* before = nullptr;
    // With ShowContextMenuOnTop the shell verbs go before the caller's first action. Otherwise
    // they follow pAnchor, and with no anchor, or an anchor that is last, insertActions with null
    // appends them.
    if (fNodewalk.ShowContextMenuOnTop && !menu->actions().isEmpty())
        before = menu->actions().first();
    else if (pAnchor)
    {
        const qsizetype index = menu->actions().indexOf(pAnchor);
        if (index >= 0 && index + 1 < menu->actions().size())
            before = menu->actions().at(index + 1);
    }
    // The separator goes after the verbs when they are inserted before a caller's action, and
    // before them when they are appended after the caller's actions.
    if (pOwnMenu && !pOwnMenu->isEmpty())
    {
        auto* separator = new QAction(menu.get());
        separator->setSeparator(true);
        if (before)
            shell << separator;
        else
            shell.prepend(separator);
    }
    menu->insertActions(before, shell);
    return menu;
}

QString TShellContextMenu::ChooseAndRun(QMenu& pMenu, const QPoint& pPosition, QMenu* pOwnMenu)
{
    QAction* chosen = MenuRunner(pMenu, pPosition);
    QString verb = ShellVerbOf(chosen);
    const bool own = chosen && pOwnMenu && pOwnMenu->actions().contains(chosen);
    // Nothing runs for a dismissed menu, one of the caller's own actions, a separator or the
    // Öffnen mit header.
    if (!chosen || own || verb.isEmpty())
    {
        fNodewalk.MultiObjects()->Clear();
        return {};
    }
    if (fNodewalk.OnBeforeShellCommand)
    {
        bool allow = true;
        const std::unique_ptr<TQuorPathList> paths = fNodewalk.SelectedPaths();
        fNodewalk.OnBeforeShellCommand(&fNodewalk, verb, paths.get(), allow);
        if (!allow)
        {
            fNodewalk.MultiObjects()->Clear();
            // A vetoed verb is still returned, so the caller sees what was chosen although nothing
            // ran.
            return verb;
        }
    }
    bool execute = true;
    if (fNodewalk.OnContextMenuSelect)
        fNodewalk.OnContextMenuSelect(verb, execute);
    const QString upper = verb.toUpper();
    // Read-only cursors refuse delete, cut and paste whatever the hook decided.
    if (fNodewalk.ReadOnly && (upper == QLatin1String("DELETE") || upper == QLatin1String("CUT") ||
                               upper == QLatin1String("PASTE")))
        execute = false;
    if (!execute)
    {
        fNodewalk.MultiObjects()->Clear();
        return {};
    }
    // Rename goes to the cursor's handler when there is one. Otherwise RunVerb gets it and reports
    // it as unavailable, and the verb is returned either way.
    if (upper == QLatin1String("RENAME") && fNodewalk.OnRename)
        fNodewalk.OnRename(&fNodewalk);
    else
        RunVerb(verb);
    fNodewalk.MultiObjects()->Clear();
    return verb;
}

QString TShellContextMenu::ShowContextMenu(const QPoint& pPosition, QMenu* pOwnMenu,
                                           QAction* pAnchor)
{
    if (!fNodewalk.CheckIfValid(false))
    {
        // An invalid cursor still shows the caller's own menu without shell verbs. The choice made
        // there is dropped and the error marker is returned.
        if (pOwnMenu)
            MenuRunner(*pOwnMenu, pPosition);
        return QString::fromLatin1(cErrorMarker);
    }
    const std::unique_ptr<QMenu> menu = BuildMenu(pOwnMenu, pAnchor);
    return ChooseAndRun(*menu, pPosition, pOwnMenu);
}

QString TShellContextMenu::ShowBackgroundMenu(const QPoint& pPosition, QMenu* pOwnMenu)
{
    if (!fNodewalk.CheckIfValid(true))
        return {};
    QMenu menu(fOwner);
    if (pOwnMenu)
        menu.addActions(pOwnMenu->actions());
    QList<QAction*> shell;
    const auto add = [&](const char* pVerb, const char* pCaption, bool pEnabled) {
        auto* action = new QAction(QString::fromUtf8(pCaption), &menu);
        action->setData(QString::fromLatin1(pVerb));
        action->setEnabled(pEnabled);
        shell << action;
    };
    const bool fileSystem = fNodewalk.IsFileSystemFolder();
    add("refresh", "A&ktualisieren", true);
    add("paste", "&Einfügen",
        fileSystem && !fNodewalk.ReadOnly && !GetFilenamesFromClipboard().isEmpty());
    add("newfolder", "&Neuer Ordner", fileSystem && !fNodewalk.ReadOnly);
    add("copypath", "&Pfad kopieren", fileSystem);
    // Unlike BuildMenu there is no separator or anchor here: the verbs go on top or at the end.
    QAction* first = fNodewalk.ShowContextMenuOnTop && !menu.actions().isEmpty()
                         ? menu.actions().first()
                         : nullptr;
    menu.insertActions(first, shell);
    // The background menu acts on the folder itself.
    fNodewalk.SetItemIdList(nullptr);
    QAction* chosen = MenuRunner(menu, pPosition);
    const QString verb = ShellVerbOf(chosen);
    // Unlike ChooseAndRun, no hooks run before RunVerb, and a verb that fails gives an empty
    // result.
    if (verb.isEmpty() || (pOwnMenu && pOwnMenu->actions().contains(chosen)))
        return {};
    return RunVerb(verb) ? verb : QString();
}

bool TShellContextMenu::InvokeContextMenuCommand(const QString& pCommand)
{
    fLastError.clear();
    bool execute = true;
    if (fNodewalk.OnContextMenuSelect)
        fNodewalk.OnContextMenuSelect(pCommand, execute);
    if (!execute)
        return false;
    const QString command = pCommand.isEmpty() ? QStringLiteral("default") : pCommand;
    const QString upper = command.toUpper();
    // Deleting a single item needs its can-delete attribute; with several items the check is left
    // to Delete.
    if (upper == QLatin1String("DELETE") && !fNodewalk.HasMultiObjects() &&
        fNodewalk.GetAttributes(SFGAO_CANDELETE) == 0)
        return false;
    if (fNodewalk.ReadOnly && (upper == QLatin1String("DELETE") || upper == QLatin1String("CUT") ||
                               upper == QLatin1String("PASTE")))
        return false;
    if (fNodewalk.OnBeforeShellCommand)
    {
        bool allow = true;
        const std::unique_ptr<TQuorPathList> paths = fNodewalk.SelectedPaths();
        fNodewalk.OnBeforeShellCommand(&fNodewalk, command, paths.get(), allow);
        if (!allow)
            return false;
    }
    bool result;
    // On a multi-selection the default verb runs once per path, each through its own cursor, so
    // folders are browsed and files opened item by item.
    if (upper == QLatin1String("DEFAULT") && fNodewalk.HasMultiObjects())
    {
        result = InvokeDefaultContextMenuCommand(SelectedPaths());
    }
    else if (upper == QLatin1String("RENAME"))
    {
        // The handler's outcome is not reported, so the result is true whenever a handler is set.
        result = static_cast<bool>(fNodewalk.OnRename);
        if (result)
            fNodewalk.OnRename(&fNodewalk);
    }
    else
        result = RunVerb(command);
    fNodewalk.MultiObjects()->Clear();
    return result;
}

bool TShellContextMenu::InvokeDefaultContextMenuCommand(const QStringList& pPaths)
{
    bool any = false;
    for (const QString& path : pPaths)
    {
        // Each path gets a fresh cursor carrying only the pre-command hook, and a path that cannot
        // be set is skipped.
        TNodewalk cursor(static_cast<const TNodewalk*>(nullptr));
        cursor.OnBeforeShellCommand = fNodewalk.OnBeforeShellCommand;
        try
        {
            cursor.SetObjectName(path);
        }
        catch (const std::exception&)
        {
            continue;
        }
        TShellContextMenu menu(cursor, fOwner);
        // The last failure's message is kept, and the result is true if any path succeeded.
        if (menu.InvokeContextMenuCommand(QString()))
            any = true;
        else
            fLastError = menu.LastError();
    }
    return any;
}

bool TShellContextMenu::RunVerb(const QString& pVerb)
{
    const QString verb = pVerb.toLower();
    const QStringList paths = SelectedPaths();
    if (verb == QLatin1String("copypath"))
    {
        QGuiApplication::clipboard()->setText(paths.join(u'\n'));
        // One path per line; true only when something was selected.
        return !paths.isEmpty();
    }
    if (verb == QLatin1String("refresh"))
        return true;
    if (verb == QLatin1String("properties"))
        return ShowProperties();
    if (verb == QLatin1String("paste"))
        return Paste();
    if (verb == QLatin1String("newfolder"))
    {
        const QString folder = TargetFolder();
        return !folder.isEmpty() &&
               QDir().mkdir(TPath::GetUniqueFileName(QStringLiteral("Neuer Ordner"), folder));
    }
    // Every verb from here on needs a selection.
    if (paths.isEmpty())
        return false;
    if (verb == QLatin1String("default") || verb == QLatin1String("open") ||
        verb == QLatin1String("explore"))
    {
        // A single folder is browsed into instead of being opened with a program.
        if (verb == QLatin1String("default") && fNodewalk.IsFolder() &&
            !fNodewalk.HasMultiObjects())
            return fNodewalk.BrowseObject();
        QStringList local;
        for (const QString& path : paths)
            if (IsLocalFile(path))
                local << path;
        if (local.isEmpty())
        {
            fLastError =
                QStringLiteral("Dieses Objekt kann nicht mit einem Programm geöffnet werden.");
            return false;
        }
        return TDesktopEntries::Open(local, &fLastError);
    }
    if (verb.startsWith(cOpenWith))
        return TDesktopEntries::Launch(TDesktopEntries::Find(pVerb.mid(cOpenWith.size())), paths,
                                       &fLastError);
    if (verb == QLatin1String("copy") || verb == QLatin1String("cut"))
    {
        SetFilenamesToClipboard(paths, verb == QLatin1String("cut"));
        return true;
    }
    if (verb == QLatin1String("delete"))
        return Delete(paths);
    // The link is made in the cursor's folder, next to the item.
    if (verb == QLatin1String("link"))
        return AddLinkTo(fNodewalk.GetFolder());
    if (verb == QLatin1String("pintohome"))
    {
        // Adds the first path as a file URL line to GTK's bookmarks file, creating its folder
        // first.
        const QString bookmarks = TNamespaceProvider::SpecialFolderLocation(SF_APPDATA) +
                                  QStringLiteral("/gtk-3.0/bookmarks");
        QDir().mkpath(bookmarks.section(u'/', 0, -2));
        QFile file(bookmarks);
        if (!file.open(QIODevice::ReadWrite | QIODevice::Text))
            return false;
        const QByteArray line = QUrl::fromLocalFile(paths.first()).toEncoded();
        const QByteArray content = file.readAll();
        // A URL already present as a whole line, or followed by a space and a label, is not added
        // twice. Either way the result is true once the file opens.
        if (!content.split('\n').contains(line) && !content.contains(line + ' '))
        {
            // readAll leaves the position at the end, so these writes append. A missing final
            // newline is written first so the entry starts on its own line.
            if (!content.isEmpty() && !content.endsWith('\n'))
                file.write("\n");
            file.write(line + '\n');
        }
        return true;
    }
    // Unknown verbs end here, including rename without a handler.
    fLastError = QStringLiteral("Der Befehl „%1“ ist hier nicht verfügbar.").arg(pVerb);
    return false;
}

bool TShellContextMenu::Delete(const QStringList& pPaths)
{
    const QString home = TNamespaceProvider::SpecialFolderLocation(SF_PROFILE);
    // All paths are checked before any is moved, so one forbidden item stops the whole delete with
    // nothing trashed.
    for (const QString& path : pPaths)
    {
        const QString clean = QDir::cleanPath(path);
        // The root, the system's folders and the home folder itself never go.
        if (!IsLocalFile(clean) || clean == QLatin1String("/") || clean == home ||
            TPath::IsSystemFolder(clean))
        {
            fLastError = QStringLiteral("„%1“ kann nicht gelöscht werden.").arg(clean);
            return false;
        }
    }
    for (const QString& path : pPaths)
        if (const quint32 code = TQuorTrash::MoveToTrash(path); code != 0)
        {
            fLastError = QStringLiteral("„%1“ konnte nicht in den Papierkorb verschoben werden.")
                             .arg(QFileInfo(path).fileName());
            return false;
        }
    return true;
}

bool TShellContextMenu::Paste()
{
    bool cut = false;
    const QStringList files = GetFilenamesFromClipboard(&cut);
    const QString folder = TargetFolder();
    if (files.isEmpty() || folder.isEmpty() || !QFileInfo(folder).isDir())
        return false;
    for (const QString& file : files)
    {
        const QFileInfo source(file);
        // Vanished sources are skipped without a message; a dangling link still counts, because
        // exists() follows links.
        if (!source.exists() && !source.isSymLink())
            continue;
        // A folder pasted into itself or below itself, e.g. /a into /a/b, stops the paste with a
        // message.
        if (source.isDir() && (QDir::cleanPath(folder) == QDir::cleanPath(file) ||
                               TQuorPathList::IsSubPathOf(file, folder)))
        {
            fLastError = QStringLiteral("Ein Ordner kann nicht in sich selbst eingefügt werden.");
            return false;
        }
        // Nothing already there is replaced: a taken name gets a number.
        const QString target = TPath::GetUniqueFileName(source.fileName(), folder);
        bool done;
        // A move tries rename first. If rename fails, for example across file systems, the tree is
        // copied and the source is moved to the trash rather than deleted.
        if (cut)
            done = ::rename(QFile::encodeName(file).constData(),
                            QFile::encodeName(target).constData()) == 0 ||
                   (CopyTree(file, target) && TQuorTrash::MoveToTrash(file) == 0);
        else
            done = CopyTree(file, target);
        if (!done)
        {
            fLastError =
                QStringLiteral("„%1“ konnte nicht eingefügt werden.").arg(source.fileName());
            return false;
        }
    }
    // After a move the clipboard is emptied, since the files it names have moved.
    if (cut)
        QGuiApplication::clipboard()->clear();
    return true;
}

bool TShellContextMenu::AddLinkTo(const QString& pDestinationFolder)
{
    if (!fNodewalk.CheckIfValid(false))
        return false;
    const QString target = fNodewalk.FullPath();
    if (target.isEmpty() || pDestinationFolder.isEmpty())
        return false;
    // For example "Verknüpfung mit bericht.txt", numbered when the name is taken; the link points
    // at the item's full path.
    const QString name = QStringLiteral("Verknüpfung mit ") + QFileInfo(target).fileName();
    return QFile::link(target, TPath::GetUniqueFileName(name, pDestinationFolder));
}

bool TShellContextMenu::ShowProperties()
{
    TShellPropertiesDialog dialog(fNodewalk, fOwner);
    // The dialog runs modally, and the result is true whatever it returns.
    dialog.exec();
    return true;
}
