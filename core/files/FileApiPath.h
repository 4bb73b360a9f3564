#pragma once

#include <QByteArray>
#include <QString>

// The one road from a path as callers write it to the path a file-system call gets. A network
// path "//server/share/x" is resolved by TPath::GetUnicodeAPICallPath to its place below the
// mount point of its share, or, when the share is not mounted, to a path on which every call
// fails cleanly; it never reaches "/server/share/x" on the local disk. Every routine of the file
// helpers hands its paths to the system through these functions.

// The path for Qt's file classes and for other helpers that call the system themselves.
QString ApiPath(const QString& pPath);
// The path for the C library's file calls.
QByteArray NativePath(const QString& pPath);
// The absolute folder that holds pPath, in the caller's own form: "//server/share" stays a
// network path (Qt's absolutePath() would make it "/server/share" on the local disk), a relative
// path is taken below the current folder. A trailing delimiter of pPath is ignored.
QString AbsoluteFolderOf(const QString& pPath);

// A drive (mount point) or share root, or the file system's root however it is written ("/",
// "/..", a mounted share's path): what the deletions delete only after the user confirmed it. A
// symbolic link is none of these: it is removed as a link, never walked. The last test needs no
// mount table, so that an unreadable table can never let a walk of the whole system through.
bool IsWholeDrive(const QString& pPath);
