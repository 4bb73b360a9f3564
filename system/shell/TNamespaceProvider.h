#pragma once

#include "core/paths/TQuorShellFolder.h"
#include "system/shell/TNamespaceItemId.h"

#include <QString>
#include <QStringList>

#include <optional>

// The namespace of this platform: the desktop as root, Computer with the file system below its
// root, the trash and the recently used files as virtual folders, and Network with the computers
// of the network neighbourhood and the servers of mounted shares, each server with its shares.
// It turns paths into item-id chains and back, names their elements and lists children. Listing
// Network or a server asks the network, so views read those folders on a worker (they are slow).
// Special folders come from the XDG base and user directories.
class TNamespaceProvider
{
public:
    // The chain of an existing object; nullopt when the path names nothing. "" is Computer.
    // A network path resolves only while its share is mounted; nothing here asks the network.
    static std::optional<TItemIdChain> ParsePath(const QString& pPath);
    // The chain of pName (one or more segments) below pFolder when that object exists.
    static std::optional<TItemIdChain> ParseRelative(const TItemIdChain& pFolder,
                                                     const QString& pName);
    // The chain of a local or network path by its text alone, without asking whether it exists.
    static TItemIdChain ChainOfPath(const QString& pPath);

    // The file-system path of an absolute chain; empty for virtual objects and relative chains.
    static QString PathOf(const TItemIdChain& pChain);
    // The local folder whose entries are the folder's objects: the path, the mount point's
    // folder of a network path, the trash's files; empty for virtual folders.
    static QString LocalFolderOf(const TItemIdChain& pChain);
    // The name of the last element as shown in its folder ("Papierkorb", "Dokumente", "x.txt").
    static QString InFolderNameOf(const TItemIdChain& pChain);
    // The desktop-absolute editing name: the path, "//server" for a server, a "search-ms:" text
    // for search results, else the names of the elements joined with "/".
    static QString EditingNameOf(const TItemIdChain& pChain);

    static bool IsFolder(const TItemIdChain& pChain);
    static bool IsLink(const TItemIdChain& pChain);
    static bool IsNetwork(const TItemIdChain& pChain);
    static QList<TItemIdChain> Children(const TItemIdChain& pFolder);

    // The search-results folder of a query over a folder; nullopt for a blank query.
    static std::optional<TItemIdChain> SearchFolderChain(const TItemIdChain& pScope,
                                                         const QString& pQuery);

    // The chain of a special folder; nullopt when this platform has no such folder.
    static std::optional<TItemIdChain> SpecialFolderChain(TQuorShellFolder pFolder);
    // The file-system folder of a special folder; empty for virtual folders and missing ones.
    static QString SpecialFolderLocation(TQuorShellFolder pFolder);

    static QString TrashFilesFolder();
    static QStringList RecentFiles();
    // The bookmarked folders of the desktop, shown as quick access.
    static QStringList Bookmarks();
};
