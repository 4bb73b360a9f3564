#pragma once

#include <QList>
#include <QString>

// One line of the mount table.
struct TMountEntry
{
    QString fSource;         // "//server/share" for cifs, "server:/export" for nfs, a device else
    QString fMountPoint;     // absolute, without trailing "/" except for the root itself
    QString fFileSystemType; // "ext4", "cifs", "nfs4", ...

    bool IsNetwork() const;
    // The network form of the mounted source ("//server/share", "//server/export/path"); empty for
    // local file systems.
    QString NetworkPath() const;
};

// The mounted file systems, read from the kernel's mount table. On this platform a "drive" is a
// mount point, and a network path "//server/share" is local only while a network file system of
// that source is mounted; nothing here ever touches the network.
class TMountTable
{
public:
    static QList<TMountEntry> Entries();

    // The entry whose mount point holds pAbsolutePath (longest mount point at a segment boundary);
    // an empty entry for a relative path or an unreadable table.
    static TMountEntry MountOf(const QString& pAbsolutePath);

    // "//server/share/rest" to the local path below its mount point; empty when not mounted.
    static QString NetworkToLocal(const QString& pNetworkPath);
    // A local path below a network mount to "//server/share/rest"; empty for local file systems.
    static QString LocalToNetwork(const QString& pLocalPath);

    // The table file; tests point it to a file of their own. Empty restores the default: the file
    // the environment variable REMITRA_MOUNT_TABLE names (for a test's run of the program), else
    // the kernel's table.
    static void SetSourceFile(const QString& pFileName);
    static QString SourceFile();

    static bool IsNetworkFileSystem(const QString& pFileSystemType);
};
