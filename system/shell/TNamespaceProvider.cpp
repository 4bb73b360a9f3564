/*
 * Maps item-id chains to and from paths and shown names, and lists the children of folders. Chains
 * start at the desktop (the empty chain) and descend through Computer and Root to file-system
 * entries, through Network, Server and Share to network files, or into virtual folders whose items
 * carry full paths as RecentItem elements. PathOf is the common step: most functions derive a path
 * from it, map network paths to local mounts and then ask the file system. The code keeps no state
 * of its own.
 */
#include "system/shell/TNamespaceProvider.h"

#include "core/errors/Exceptions.h"
#include "core/log/TMessageManager.h"
#include "core/paths/Nodewalk.h"
#include "core/paths/TMountTable.h"
#include "system/network/NetworkEnumerators.h"
#include "system/shell/TQuorTrash.h"
#include "system/shell/TShellSearch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstdlib>

namespace
{
using K = TNamespaceItemKind;

TNamespaceItemId Item(K pKind, const QString& pName = {})
{
    return TNamespaceItemId{pKind, pName};
}

bool ExistsLocally(const QString& pPath)
{
    const QFileInfo info(pPath);
    // A dangling symbolic link counts as existing, since QFileInfo::exists follows the link and
    // reports false for it.
    return info.exists() || info.isSymLink();
}

// "//server/share/rest" as Network, Server, Share and Entry elements.
TItemIdChain NetworkChain(const QString& pNetworkPath)
{
    TItemIdChain chain{Item(K::Network)};
    // Example: "//srv/sh/dir" gives Network, Server srv, Share sh and Entry dir; empty segments
    // from doubled slashes are skipped.
    const QStringList parts = pNetworkPath.mid(2).split(u'/', Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < parts.size(); ++i)
        chain.append(Item(i == 0 ? K::Server : i == 1 ? K::Share : K::Entry, parts[i]));
    return chain;
}

// The index of the last element that names its object by full path; -1 when there is none.
qsizetype FullPathAnchor(const TItemIdChain& pChain)
{
    for (qsizetype i = pChain.size() - 1; i >= 0; --i)
        if (pChain[i].fKind == K::RecentItem)
            return i;
    return -1;
}

bool HasSearchResults(const TItemIdChain& pChain)
{
    return std::any_of(pChain.cbegin(), pChain.cend(), [](const TNamespaceItemId& pItem) {
        return pItem.fKind == K::SearchResults;
    });
}

QString Encoded(const QString& pText)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(pText));
}

// "search-ms:query=<query>&crumb=location:<folder>" with both parts percent-encoded.
std::optional<TItemIdChain> ParseSearchMs(const QString& pText)
{
    QString text = pText.trimmed();
    if (text.startsWith(u'\''))
        text.remove(0, 1);
    if (text.endsWith(u'\''))
        text.chop(1);
    text = text.trimmed().mid(static_cast<qsizetype>(qstrlen("search-ms:")));
    QString query;
    std::optional<QString> location;
    for (const QString& part : text.split(u'&'))
    {
        const QString key = part.section(u'=', 0, 0);
        const QString value = QUrl::fromPercentEncoding(part.section(u'=', 1).toUtf8());
        if (key.compare(QLatin1String("query"), Qt::CaseInsensitive) == 0)
            query = value;
        else if (key.compare(QLatin1String("crumb"), Qt::CaseInsensitive) == 0 &&
                 value.startsWith(QLatin1String("location:"), Qt::CaseInsensitive))
            location = value.mid(9);
    }
    // Without a location crumb there is no scope to search, so the text names nothing; an empty
    // query fails later in SearchFolderChain.
    if (!location)
        return std::nullopt;
    // The location is first tried as a path. Failing that, it is compared with the editing name of
    // each top virtual folder, which for these chains is their shown name, so a changed shown name
    // in InFolderNameOf stops search texts written by EditingNameOf from reading back.
    std::optional<TItemIdChain> scope = TNamespaceProvider::ParsePath(*location);
    // A virtual folder is named by its shown name.
    if (!scope)
        for (K kind : {K::QuickAccess, K::Computer, K::Network, K::Trash, K::Recent})
            if (TNamespaceProvider::EditingNameOf({Item(kind)}) == *location)
                scope = TItemIdChain{Item(kind)};
    if (!scope)
        return std::nullopt;
    return TNamespaceProvider::SearchFolderChain(*scope, query);
}

// The servers of the mounted network file systems, each once.
QStringList MountedServers()
{
    QStringList servers;
    for (const TMountEntry& entry : TMountTable::Entries())
    {
        // The server is the first segment after "//"; entries that yield no server are skipped,
        // and duplicates are dropped ignoring case.
        const QString server = entry.NetworkPath().mid(2).section(u'/', 0, 0);
        if (!server.isEmpty() && !servers.contains(server, Qt::CaseInsensitive))
            servers.append(server);
    }
    return servers;
}

bool ServerIsMounted(const QString& pServer)
{
    return MountedServers().contains(pServer, Qt::CaseInsensitive);
}

// The names an enumerator of the network lists, each once (names compare as the network
// compares them, ignoring case), each cut to its first segment: an NFS export "export/backup"
// is the share "export" with the folder "backup" below it. A server or network that cannot be
// asked leaves a log line and the names found so far; the window never sees the failure.
QStringList NetworkNames(IHierarchicalEnumerator& pEnumerator, const QString& pWhat)
{
    QStringList names;
    try
    {
        while (pEnumerator.Next())
        {
            const QString name = pEnumerator.GetObjectName().section(u'/', 0, 0);
            if (!name.isEmpty() && !names.contains(name, Qt::CaseInsensitive))
                names.append(name);
        }
    }
    catch (const Exception& e)
    {
        TMessageManager::Write(QStringLiteral("TNamespaceProvider.Children: %1 could not be "
                                              "listed: %2")
                                   .arg(pWhat, e.Message()),
                               mlWarning);
    }
    return names;
}
} // namespace

TItemIdChain TNamespaceProvider::ChainOfPath(const QString& pPath)
{
    // An empty path is taken as the Computer folder, not the desktop.
    if (pPath.isEmpty())
        return {Item(K::Computer)};
    if (pPath.startsWith(QLatin1String("//")))
        return NetworkChain(pPath);
    // Example: "/home/./a/" cleans to "/home/a" and gives Computer, Root "/", Entry home and Entry
    // a; "/" alone gives Computer and Root. Nothing is checked on disk.
    TItemIdChain chain{Item(K::Computer), Item(K::Root, QStringLiteral("/"))};
    for (const QString& part : QDir::cleanPath(pPath).split(u'/', Qt::SkipEmptyParts))
        chain.append(Item(K::Entry, part));
    return chain;
}

std::optional<TItemIdChain> TNamespaceProvider::ParsePath(const QString& pPath)
{
    if (pPath.isEmpty())
        return TItemIdChain{Item(K::Computer)};
    if (IsSearchMsPath(pPath))
        return ParseSearchMs(pPath);
    if (pPath.startsWith(QLatin1String("//")))
    {
        QString path = pPath;
        // Trailing slashes are trimmed but never the leading "//", so "//" alone leaves no parts
        // and names nothing.
        while (path.size() > 2 && path.endsWith(u'/'))
            path.chop(1);
        const QStringList parts = path.mid(2).split(u'/', Qt::SkipEmptyParts);
        if (parts.isEmpty())
            return std::nullopt;
        // A bare server has no local path to test, so it is accepted only when something from it
        // is mounted here.
        if (parts.size() == 1)
            return ServerIsMounted(parts[0]) ? std::optional(NetworkChain(path)) : std::nullopt;
        const QString local = TMountTable::NetworkToLocal(path);
        if (local.isEmpty() || !ExistsLocally(local))
            return std::nullopt;
        return NetworkChain(path);
    }
    if (!pPath.startsWith(u'/') || !ExistsLocally(pPath))
        return std::nullopt;
    return ChainOfPath(pPath);
}

std::optional<TItemIdChain> TNamespaceProvider::ParseRelative(const TItemIdChain& pFolder,
                                                              const QString& pName)
{
    // An empty name means the folder itself, which also ends the recursion over shown names below.
    if (pName.isEmpty())
        return pFolder;
    const QString folderPath = PathOf(pFolder);
    // The file-system route applies to folders that have a path and to Computer, whose base is
    // taken to be "/".
    if (!folderPath.isEmpty() || (pFolder.size() == 1 && pFolder[0].fKind == K::Computer))
    {
        const QString base = folderPath.isEmpty() ? QStringLiteral("/") : folderPath;
        const QString full = base.endsWith(u'/') ? base + pName : base + u'/' + pName;
        if (!ExistsLocally(full))
            return std::nullopt;
        if (pFolder.isEmpty())
            return ChainOfPath(full); // the desktop's own files live in the desktop folder
        TItemIdChain chain = pFolder;
        // Example: folder Computer and name "home/a" check "/home/a", then gain Root "/", Entry
        // home and Entry a; a folder that already holds Root only gains entries.
        if (chain.size() == 1)
            chain.append(Item(K::Root, QStringLiteral("/")));
        for (const QString& part : pName.split(u'/', Qt::SkipEmptyParts))
            chain.append(Item(K::Entry, part));
        return chain;
    }
    // Virtual folders: match the children by their shown names.
    const QString first = pName.section(u'/', 0, 0);
    const QString rest = pName.section(u'/', 1);
    // Each virtual level matches the first segment exactly against the children's shown names,
    // case included, and resolves the rest below the first match.
    for (const TItemIdChain& child : Children(pFolder))
        if (InFolderNameOf(child) == first)
            return ParseRelative(child, rest);
    return std::nullopt;
}

QString TNamespaceProvider::PathOf(const TItemIdChain& pChain)
{
    // The desktop chain maps to the desktop folder, so the desktop's own files can be listed and
    // resolved.
    if (pChain.isEmpty())
        return SpecialFolderLocation(SF_DESKTOPDIRECTORY);
    // Objects in the recent, quick-access and search-results folders carry their own path; what
    // was opened below them continues from there.
    if (const qsizetype anchor = FullPathAnchor(pChain); anchor >= 0)
    {
        // Example: QuickAccess, RecentItem "/home/u/docs", Entry "x" gives "/home/u/docs/x"; a
        // separator is added only when the path does not already end in one.
        QString path = pChain[anchor].fName;
        for (qsizetype i = anchor + 1; i < pChain.size(); ++i)
            path += (path.endsWith(u'/') ? QString() : QStringLiteral("/")) + pChain[i].fName;
        return path;
    }
    // A search-results folder has no path, and neither does anything below it that is not a hit.
    if (HasSearchResults(pChain))
        return {};
    switch (pChain[0].fKind)
    {
    case K::Computer: {
        if (pChain.size() < 2 || pChain[1].fKind != K::Root)
            return {};
        // Example: Computer, Root, Entry home, Entry a gives "/home/a"; the first entry takes no
        // extra slash after the root.
        QString path = QStringLiteral("/");
        for (qsizetype i = 2; i < pChain.size(); ++i)
            path += (i > 2 ? QStringLiteral("/") : QString()) + pChain[i].fName;
        return path;
    }
    case K::Network: {
        // Network alone and a bare server have no path; Network, Server srv, Share sh gives
        // "//srv/sh".
        if (pChain.size() < 3)
            return {};
        QString path = QStringLiteral("/");
        for (qsizetype i = 1; i < pChain.size(); ++i)
            path += u'/' + pChain[i].fName;
        return path;
    }
    case K::Trash: {
        // The trash itself has no path here, while items below it map into its files folder;
        // LocalFolderOf supplies that folder for the trash alone.
        if (pChain.size() < 2)
            return {};
        QString path = TrashFilesFolder();
        for (qsizetype i = 1; i < pChain.size(); ++i)
            path += u'/' + pChain[i].fName;
        return path;
    }
    case K::Recent:
    case K::QuickAccess:
    case K::SearchResults:
        return {};
    case K::Root:
    case K::Entry:
    case K::RecentItem:
    case K::Server:
    case K::Share:
        return {}; // relative chains have no path of their own
    }
    return {};
}

QString TNamespaceProvider::LocalFolderOf(const TItemIdChain& pChain)
{
    if (pChain.isEmpty())
        return {};
    // The trash alone is handled here because PathOf returns nothing for it.
    if (pChain.size() == 1 && pChain[0].fKind == K::Trash)
        return TrashFilesFolder();
    const QString path = PathOf(pChain);
    if (path.startsWith(QLatin1String("//")))
        return TMountTable::NetworkToLocal(path);
    return path;
}

std::optional<TItemIdChain> TNamespaceProvider::SearchFolderChain(const TItemIdChain& pScope,
                                                                  const QString& pQuery)
{
    // A blank query makes no search folder; the query is stored untrimmed as the new element's
    // name.
    if (pQuery.trimmed().isEmpty())
        return std::nullopt;
    return pScope + TItemIdChain{Item(K::SearchResults, pQuery)};
}

QString TNamespaceProvider::InFolderNameOf(const TItemIdChain& pChain)
{
    // The desktop and the virtual folders have fixed shown names, and ParseRelative matches path
    // segments against these exact texts.
    if (pChain.isEmpty())
        return QStringLiteral("Desktop");
    const TNamespaceItemId& last = pChain.last();
    switch (last.fKind)
    {
    case K::Computer:
        return QStringLiteral("Computer");
    case K::Trash:
        return QStringLiteral("Papierkorb");
    case K::Recent:
        return QStringLiteral("Zuletzt verwendet");
    case K::Network:
        return QStringLiteral("Netzwerk");
    case K::QuickAccess:
        return QStringLiteral("Schnellzugriff");
    case K::SearchResults:
        // A search folder's shown name ends with the shown name of its scope, found by recursing
        // on the chain without its last element.
        return QStringLiteral("Suchergebnisse in ") +
               InFolderNameOf(pChain.first(pChain.size() - 1));
    case K::RecentItem:
        // A full-path item shows only its file name, so two hits of the same name in different
        // folders show alike.
        return QFileInfo(last.fName).fileName();
    case K::Root:
    case K::Entry:
    case K::Server:
    case K::Share:
        return last.fName;
    }
    return last.fName;
}

QString TNamespaceProvider::EditingNameOf(const TItemIdChain& pChain)
{
    // Order matters: a real path wins, then a bare server as "//srv", then a search text, and only
    // then the joined shown names.
    const QString path = PathOf(pChain);
    if (!path.isEmpty())
        return path;
    if (pChain.size() == 2 && pChain[0].fKind == K::Network)
        return QStringLiteral("//") + pChain[1].fName;
    // Example: query "a b" in /home gives "search-ms:query=a%20b&crumb=location:%2Fhome"; the
    // scope's own editing name is percent-encoded, and ParseSearchMs decodes it back.
    if (!pChain.isEmpty() && pChain.last().fKind == K::SearchResults)
        return QStringLiteral("search-ms:query=") + Encoded(pChain.last().fName) +
               QStringLiteral("&crumb=location:") +
               Encoded(EditingNameOf(pChain.first(pChain.size() - 1)));
    QStringList names;
    // Example: Recent alone gives just its shown name; each prefix of the chain adds one shown
    // name, joined by slashes.
    for (qsizetype i = 1; i <= pChain.size(); ++i)
        names.append(InFolderNameOf(pChain.first(i)));
    return names.join(u'/');
}

bool TNamespaceProvider::IsFolder(const TItemIdChain& pChain)
{
    if (pChain.isEmpty())
        return true;
    switch (pChain.last().fKind)
    {
    case K::Computer:
    case K::Root:
    case K::Trash:
    case K::Recent:
    case K::Network:
    case K::Server:
    case K::Share:
    case K::QuickAccess:
    case K::SearchResults:
        return true;
    case K::Entry:
    case K::RecentItem: {
        // Files and full-path items are folders only when their local target is a directory; an
        // unmapped network path or a missing file gives false.
        const QString path = PathOf(pChain);
        if (path.isEmpty())
            return false;
        const QString local =
            path.startsWith(QLatin1String("//")) ? TMountTable::NetworkToLocal(path) : path;
        return !local.isEmpty() && QFileInfo(local).isDir();
    }
    }
    return false;
}

bool TNamespaceProvider::IsLink(const TItemIdChain& pChain)
{
    const QString path = PathOf(pChain);
    if (path.isEmpty())
        return false;
    const QString local =
        path.startsWith(QLatin1String("//")) ? TMountTable::NetworkToLocal(path) : path;
    return !local.isEmpty() && QFileInfo(local).isSymLink();
}

bool TNamespaceProvider::IsNetwork(const TItemIdChain& pChain)
{
    return !pChain.isEmpty() && pChain[0].fKind == K::Network;
}

QList<TItemIdChain> TNamespaceProvider::Children(const TItemIdChain& pFolder)
{
    QList<TItemIdChain> result;
    if (pFolder.isEmpty())
    {
        // The desktop lists its five virtual folders in this fixed order, then the desktop
        // folder's entries as absolute file-system chains, hidden ones included.
        for (K kind : {K::QuickAccess, K::Computer, K::Network, K::Trash, K::Recent})
            result.append(TItemIdChain{Item(kind)});
        const QString desktop = PathOf(pFolder);
        for (const QString& name :
             QDir(desktop).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
            result.append(ChainOfPath(desktop + u'/' + name));
        return result;
    }
    if (pFolder.size() == 1 && pFolder[0].fKind == K::Computer)
    {
        // The mount points, each as its file-system chain.
        QStringList seen;
        // A mount point listed more than once in the mount table appears only once.
        for (const TMountEntry& entry : TMountTable::Entries())
            if (!seen.contains(entry.fMountPoint))
            {
                seen.append(entry.fMountPoint);
                result.append(ChainOfPath(entry.fMountPoint));
            }
        return result;
    }
    if (pFolder.size() == 1 && pFolder[0].fKind == K::Recent)
    {
        // Recent files become RecentItem elements under Recent, in the order of the history file.
        for (const QString& file : RecentFiles())
            result.append(TItemIdChain{Item(K::Recent), Item(K::RecentItem, file)});
        return result;
    }
    // A null result from TShellSearch::Start leaves the list empty; each hit becomes a full-path
    // element directly below the search folder.
    if (!pFolder.isEmpty() && pFolder.last().fKind == K::SearchResults)
    {
        // The hits found so far; the walk goes on in the background and announces more.
        if (const std::shared_ptr<TShellSearch> search = TShellSearch::Start(pFolder))
            for (const TShellSearch::THit& hit : search->Hits())
                result.append(pFolder + TItemIdChain{Item(K::RecentItem, hit.fPath)});
        return result;
    }
    if (pFolder.size() == 1 && pFolder[0].fKind == K::QuickAccess)
    {
        // Bookmarks become full-path elements below QuickAccess, so PathOf reads their path
        // straight from the element.
        for (const QString& folder : Bookmarks())
            result.append(TItemIdChain{Item(K::QuickAccess), Item(K::RecentItem, folder)});
        return result;
    }
    if (pFolder.size() == 1 && pFolder[0].fKind == K::Network)
    {
        // The computers of the network neighbourhood, then the servers of mounted shares that
        // it does not name (one mounted as "localhost", say).
        TNetworkComputerEnumerator computers;
        QStringList servers = NetworkNames(computers, QStringLiteral("the network"));
        for (const QString& server : MountedServers())
            if (!servers.contains(server, Qt::CaseInsensitive))
                servers.append(server);
        for (const QString& server : std::as_const(servers))
            result.append(TItemIdChain{Item(K::Network), Item(K::Server, server)});
        return result;
    }
    if (pFolder.size() == 2 && pFolder[0].fKind == K::Network)
    {
        // The shares as the server reports them, and those mounted here from it.
        TShareEnumerator shares(pFolder[1].fName);
        for (const QString& share :
             NetworkNames(shares, QStringLiteral("the shares of //") + pFolder[1].fName))
            result.append(pFolder + TItemIdChain{Item(K::Share, share)});
        return result;
    }
    // Everything else lists the local directory behind the chain, the trash and mounted network
    // folders included; a chain with no local directory gives an empty list.
    const QString local = LocalFolderOf(pFolder);
    if (local.isEmpty())
        return result;
    for (const QString& name :
         QDir(local).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
        result.append(pFolder + TItemIdChain{Item(K::Entry, name)});
    return result;
}

QString TNamespaceProvider::SpecialFolderLocation(TQuorShellFolder pFolder)
{
    return ::SpecialFolderLocation(pFolder);
}

std::optional<TItemIdChain> TNamespaceProvider::SpecialFolderChain(TQuorShellFolder pFolder)
{
    if (pFolder == SF_DESKTOP)
        return TItemIdChain{};
    if (pFolder == SF_DRIVES || pFolder == SF_UNKNOWN)
        return TItemIdChain{Item(K::Computer)};
    if (pFolder == SF_BITBUCKET)
        return TItemIdChain{Item(K::Trash)};
    if (pFolder == SF_RECENT)
        return TItemIdChain{Item(K::Recent)};
    if (pFolder == SF_NETWORK)
        return TItemIdChain{Item(K::Network)};
    if (pFolder == SF_LINKS || pFolder == SF_QUICKACCESS)
        return TItemIdChain{Item(K::QuickAccess)};
    const QString location = SpecialFolderLocation(pFolder);
    if (location.isEmpty())
        return std::nullopt;
    // Known folders have their place even before the folder is first created.
    return ChainOfPath(location);
}

QString TNamespaceProvider::TrashFilesFolder()
{
    // Trashed files live in the files subfolder of the trash directory, as the freedesktop trash
    // layout places them.
    return TQuorTrash::TrashDir() + QStringLiteral("/files");
}

QStringList TNamespaceProvider::RecentFiles()
{
    QStringList result;
    // A missing or unreadable history file gives an empty list; a parse error ends reading with
    // the files found so far.
    QFile file(XdgDataHome() + QStringLiteral("/recently-used.xbel"));
    if (!file.open(QIODevice::ReadOnly))
        return result;
    QXmlStreamReader reader(&file);
    while (!reader.atEnd() && !reader.hasError())
    {
        // Only the href of bookmark elements counts; URLs that are not local files are skipped,
        // and each file appears once, in first-seen order.
        if (reader.readNext() != QXmlStreamReader::StartElement ||
            reader.name() != QLatin1String("bookmark"))
            continue;
        const QUrl url(reader.attributes().value(QLatin1String("href")).toString());
        if (url.isLocalFile() && !result.contains(url.toLocalFile()))
            result.append(url.toLocalFile());
    }
    return result;
}

QStringList TNamespaceProvider::Bookmarks()
{
    // The bookmarks of the desktop's file dialogs: "file:///path Label" per line.
    QStringList result;
    QFile file(XdgConfigHome() + QStringLiteral("/gtk-3.0/bookmarks"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return result;
    while (!file.atEnd())
    {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        // Only the first blank-separated token is the URL; the label after it is ignored.
        const QUrl url(line.section(u' ', 0, 0));
        if (url.isLocalFile() && !result.contains(url.toLocalFile()))
            result.append(QDir::cleanPath(url.toLocalFile()));
    }
    return result;
}
