#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

// What one element of an item-id chain names.
enum class TNamespaceItemKind : quint8
{
    Computer,     // the mounted file systems
    Root,         // the file-system root "/" below Computer
    Entry,        // a file or folder name below its parent
    Trash,        // the user's trash (freedesktop trash)
    Recent,       // the recently used files
    RecentItem,   // an object named by its full path: a recently used file, a bookmark or a hit
    Network,      // the mounted network file systems
    Server,       // a server below Network
    Share,        // a share below its server
    QuickAccess,  // the user's bookmarked folders; its items are RecentItem elements
    SearchResults // the objects below its parent whose names match the query that is its name;
                  // its items are RecentItem elements
};

// One element of an item-id chain: the namespace's own identifier of one step from the desktop.
struct TNamespaceItemId
{
    TNamespaceItemKind fKind = TNamespaceItemKind::Entry;
    QString fName;

    bool operator==(const TNamespaceItemId& pOther) const = default;
};

// A chain of item ids: absolute from the desktop (the empty chain), or relative to a folder.
using TItemIdChain = QList<TNamespaceItemId>;
